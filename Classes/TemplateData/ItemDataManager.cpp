#include "Classes/TemplateData/ItemDataManager.h"

std::map<unsigned short, SEquipStarConfig> SEquipStarConfig::s_equipStarConfig;

bool ItemDataManager::LoadDataFromFile(const char* path)
{
    m_items.clear();
    TFReader r;
    r.create(path);
    if (!r.valid()) return false;
    // The item table is the largest by far: its columns are resolved once.
    const TFReader::Column templateId = r.column("templateId"), name = r.column("name"),
                           itemDescription = r.column("itemDescription"), textureImage = r.column("textureImage"),
                           itemClass = r.column("itemClass"), equipType = r.column("equipType"),
                           level = r.column("level"), requireRace = r.column("requireRace"),
                           power = r.column("power"), agile = r.column("agile"),
                           intelligence = r.column("intelligence"), endurance = r.column("endurance"),
                           damageMin = r.column("damageMin"), damageMax = r.column("damageMax"),
                           armor = r.column("armor"), accuracy = r.column("accuracy"), dodge = r.column("dodge"),
                           physicalResistance = r.column("physicalResistance"),
                           magicResistance = r.column("magicResistance"), hp = r.column("hp"), mp = r.column("mp"),
                           mpRestore = r.column("mpRestore"), critical = r.column("critical"),
                           decCritical = r.column("decCritical"), price = r.column("price");
    std::vector<unsigned int>* dropList = nullptr;
    unsigned int dropLevel = 0;
    const unsigned int rows = r.GetItemCount();
    for (unsigned int row = 0; row < rows; ++row) {
        ItemDataStruct d;
        r.Read(row, templateId, d.templateId);
        r.Read(row, name, d.name);
        r.Read(row, itemDescription, d.itemDescription);
        r.Read(row, textureImage, d.textureImage);
        r.Read(row, itemClass, d.itemClass);
        r.Read(row, equipType, d.equipType);
        r.Read(row, level, d.level);
        r.Read(row, requireRace, d.requireRace);
        r.Read(row, power, d.power);
        r.Read(row, agile, d.agile);
        r.Read(row, intelligence, d.intelligence);
        r.Read(row, endurance, d.endurance);
        r.Read(row, damageMin, d.damageMin);
        r.Read(row, damageMax, d.damageMax);
        r.Read(row, armor, d.armor);
        r.Read(row, accuracy, d.accuracy);
        r.Read(row, dodge, d.dodge);
        r.Read(row, physicalResistance, d.physicalResistance);
        r.Read(row, magicResistance, d.magicResistance);
        r.Read(row, hp, d.hp);
        r.Read(row, mp, d.mp);
        r.Read(row, mpRestore, d.mpRestore);
        r.Read(row, critical, d.critical);
        r.Read(row, decCritical, d.decCritical);
        r.Read(row, price, d.price);
        const unsigned int id = d.templateId;
        if (!dropList || d.level != dropLevel) {
            dropLevel = d.level;
            dropList = &m_dropLists[dropLevel];
        }
        if (id != 0) m_items.emplace_hint(m_items.end(), id, std::move(d));
        dropList->push_back(id);
    }
    return true;
}

const ItemDataStruct* ItemDataManager::FindItemData(unsigned int templateId) const
{
    auto it = m_items.find(templateId);
    return it == m_items.end() ? nullptr : &it->second;
}

const std::vector<unsigned int>* ItemDataManager::FindDropLvList(unsigned int level) const
{
    auto it = m_dropLists.find(level);
    return it == m_dropLists.end() ? nullptr : &it->second;
}

bool SEquipStarConfig::LoadFromFile(const char* path)
{
    TFReader r;
    r.create(path);
    if (!r.valid()) return false;
    for (unsigned int row = 0; row < r.GetItemCount(); ++row) {
        SEquipStarConfig c;
        r.Read(row, "star", c.star);
        r.Read(row, "BASE_ATTR", c.BASE_ATTR);
        s_equipStarConfig[c.star] = c;
    }
    return true;
}

const SEquipStarConfig* SEquipStarConfig::GetConfig(unsigned short star)
{
    auto it = s_equipStarConfig.find(star);
    return it == s_equipStarConfig.end() ? nullptr : &it->second;
}
