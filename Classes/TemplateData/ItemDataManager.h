#pragma once

// The item templates of "item.txt" by template id, and the template ids
// grouped by item level (the drop-level lists).
#include <vector>
#include <map>

#include "Classes/utility/TFReader.h"

struct ItemDataStruct {
    unsigned int templateId = 0;
    TFReader::const_ref_string name;
    TFReader::const_ref_string itemDescription;
    TFReader::const_ref_string textureImage;
    unsigned short itemClass = 0;  // ITEM_CLASS
    unsigned short equipType = 0;  // EQUIPMENT_TYPE
    unsigned int level = 0;
    unsigned short requireRace = 0;
    unsigned short power = 0;
    unsigned short agile = 0;
    unsigned short intelligence = 0;
    unsigned short endurance = 0;
    unsigned short damageMin = 0;
    unsigned short damageMax = 0;
    unsigned short armor = 0;
    unsigned short accuracy = 0;
    unsigned short dodge = 0;
    unsigned short physicalResistance = 0;
    unsigned short magicResistance = 0;
    unsigned short hp = 0;
    unsigned short mp = 0;
    float mpRestore = 0;
    unsigned short critical = 0;
    unsigned short decCritical = 0;
    unsigned short price = 0;
};

class ItemDataManager {
public:
    // Replaces the items by the file's; the drop lists grow. A row with
    // template id 0 is no item; a repeated id keeps its first row. Every row
    // lists its id under its level.
    bool LoadDataFromFile(const char* path);
    const ItemDataStruct* FindItemData(unsigned int templateId) const;
    const std::vector<unsigned int>* FindDropLvList(unsigned int level) const;
    unsigned int size() const { return static_cast<unsigned int>(m_index.size()); }

private:
    // The items in the file's order, and an index of them sorted by
    // template id with one entry per id: a table of twenty thousand items
    // loads as two arrays rather than as as many tree nodes.
    struct Entry {
        unsigned int id;
        unsigned int item; // in m_items
    };
    std::vector<ItemDataStruct> m_items;
    std::vector<Entry> m_index;
    ItemDataStruct m_spare; // what a row without an id is read into
    std::map<unsigned int, std::vector<unsigned int>> m_dropLists;
};

// "equip_star_config.txt": per star count, a base attribute value in
// ten-thousandths.
struct SEquipStarConfig {
    unsigned short star = 0;
    unsigned int BASE_ATTR = 0;

    // Adds the file's rows; a later row of a star count replaces the earlier.
    static bool LoadFromFile(const char* path);
    static const SEquipStarConfig* GetConfig(unsigned short star);

    static std::map<unsigned short, SEquipStarConfig> s_equipStarConfig;
};
