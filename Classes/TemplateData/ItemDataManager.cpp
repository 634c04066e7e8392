/*
 * Loads the item table into rows kept in file order, plus an index sorted by template id that
 * FindItemData binary-searches. Each row's id is also filed under its level in drop lists, which
 * are kept across loads. The star table is a separate static map keyed by star count. Pointers
 * from FindItemData point into m_items, so the next load, which clears it, invalidates them.
 */
#include "Classes/TemplateData/ItemDataManager.h"

#include <algorithm>

std::map<unsigned short, SEquipStarConfig> SEquipStarConfig::s_equipStarConfig;

bool ItemDataManager::LoadDataFromFile(const char* path)
{
    // Only items and index are cleared, so a second load appends to the old drop lists, and a file
    // that cannot be read leaves no items.
    m_items.clear();
    m_index.clear();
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
    // Reserving room for every row means emplace_back never reallocates while d is in use.
    m_items.reserve(rows);
    m_index.reserve(rows);
    bool ordered = true; // the ids so far rise strictly
    for (unsigned int i = 0; i < rows; ++i) {
        const TFReader::Row row = r.row(i);
        unsigned int id = 0;
        r.Read(row, templateId, id);
        // A row without an id is still read, into m_spare, so its level reaches the drop lists,
        // where it adds a 0; it adds no item and no index entry.
        ItemDataStruct& d = id != 0 ? m_items.emplace_back() : m_spare;
        d.templateId = id;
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
        // The map is searched only when the level changes: levels 5, 5, 5, 6 cost two searches.
        // The pointer stays valid because inserting into a std::map moves no existing node.
        if (!dropList || d.level != dropLevel) {
            dropLevel = d.level;
            dropList = &m_dropLists[dropLevel];
        }
        dropList->push_back(id);
        if (id == 0) continue;
        // Any id not above the previous one, a repeat included, forces the sort below.
        if (!m_index.empty() && id <= m_index.back().id) ordered = false;
        m_index.push_back({id, static_cast<unsigned int>(m_items.size() - 1)});
    }
    m_spare = ItemDataStruct();
    if (!ordered) {
        // Tables list their items by id; for one that does not, the index
        // is put in order, and of rows with the same id the first counts.
        std::stable_sort(m_index.begin(), m_index.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
        // Ids 7, 3, 7 at rows 0, 1, 2 sort to (3,1), (7,0), (7,2), and unique keeps (3,1), (7,0).
        // The second 7 stays in m_items but no lookup reaches it, and size() reports 2.
        m_index.erase(std::unique(m_index.begin(), m_index.end(),
                                  [](const Entry& a, const Entry& b) { return a.id == b.id; }),
                      m_index.end());
    }
    return true;
}

const ItemDataStruct* ItemDataManager::FindItemData(unsigned int templateId) const
{
    // lower_bound gives the first entry whose id is not below templateId, so a miss is either the
    // end or an entry with another id.
    auto it = std::lower_bound(m_index.begin(), m_index.end(), templateId,
                               [](const Entry& entry, unsigned int id) { return entry.id < id; });
    return it == m_index.end() || it->id != templateId ? nullptr : &m_items[it->item];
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
