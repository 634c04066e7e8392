/*
 * Stores the gem tables in one GemTableRows block and answers lookups on it. The coin and gem
 * tables are maps keyed by VIP level and by gem id, so a later row with the same key replaces an
 * earlier one. The three threshold tables are lists kept in file order, and every load appends to
 * them. The reached and nextAbove helpers serve all three threshold lookups. They give the highest
 * row reached only when the file lists thresholds in ascending order.
 */
#include "Classes/TemplateData/GemTables.h"

#include <list>
#include <map>

#include "Classes/gdefine.h"

namespace {

struct GemTableRows {
    std::map<unsigned int, SMallBuyCoinConfig> coins;
    std::map<unsigned int, SGemConfig> gems;
    std::list<SGemLevelConfig> levels;
    std::list<SGemCountConfig> counts;
    std::list<SGemEquipConfig> equips;
};

gdefine<GemTableRows> g_gemTables;

// Walks the rows in list order and keeps the last one whose threshold is at most value, stopping
// at the first row that exceeds it. With thresholds 3, 6, 9: value 7 gives the 6 row, 9 gives the
// 9 row, and 2 gives null, as does an empty list.
template <class Row, class Threshold>
const Row* reached(const std::list<Row>& rows, unsigned int value, Threshold threshold)
{
    const Row* last = nullptr;
    for (const Row& r : rows) {
        if (threshold(r) > value) break;
        last = &r;
    }
    return last;
}

// Gives the first row in list order whose threshold exceeds value. With thresholds 3, 6, 9: value
// 7 gives the 9 row, 2 gives the 3 row, and 9 or more gives null.
template <class Row, class Threshold>
const Row* nextAbove(const std::list<Row>& rows, unsigned int value, Threshold threshold)
{
    for (const Row& r : rows)
        if (threshold(r) > value) return &r;
    return nullptr;
}

} // namespace

bool SMallBuyCoinConfig::LoadFromFile(const char* path)
{
    TFReader r;
    if (!openTable(r, path)) return false;
    for (unsigned int row = 0; row < r.GetItemCount(); ++row) {
        SMallBuyCoinConfig c;
        r.Read(row, "vip", c.vip);
        r.Read(row, "buyTimes", c.buyTimes);
        r.Read(row, "coin", c.coin);
        r.Read(row, "crystal", c.crystal);
        // Keyed by vip after the whole row is read, so a repeated VIP level keeps the last row.
        g_gemTables->coins[c.vip] = c;
    }
    return true;
}

const SMallBuyCoinConfig* SMallBuyCoinConfig::GetConfig(unsigned int vipLevel)
{
    auto& m = g_gemTables->coins;
    auto it = m.find(vipLevel);
    // The pointer goes into the map node and stays valid while that key stays stored; it is null
    // for an unknown level.
    return it == m.end() ? nullptr : &it->second;
}

bool SGemConfig::LoadFromFile(const char* path)
{
    TFReader r;
    if (!openTable(r, path)) return false;
    for (unsigned int row = 0; row < r.GetItemCount(); ++row) {
        SGemConfig c;
        r.Read(row, "id", c.id);
        r.Read(row, "nextid", c.nextid);
        r.Read(row, "costid", c.costid);
        r.Read(row, "costnum", c.costnum);
        r.Read(row, "costmoney", c.costmoney);
        r.Read(row, "cricost", c.cricost);
        r.Read(row, "mluck", c.mluck);
        r.Read(row, "power", c.power);
        r.Read(row, "agile", c.agile);
        r.Read(row, "intelligence", c.intelligence);
        r.Read(row, "endurance", c.endurance);
        r.Read(row, "level", c.level);
        r.Read(row, "type", c.type);
        r.Read(row, "fluck", c.fluck);
        r.Read(row, "fluck2", c.fluck2);
        // Keyed by id, so a later row with the same id replaces the earlier one.
        g_gemTables->gems[c.id] = c;
    }
    return true;
}

const SGemConfig* SGemConfig::GetConfig(unsigned int gemId)
{
    auto& m = g_gemTables->gems;
    auto it = m.find(gemId);
    return it == m.end() ? nullptr : &it->second;
}

bool SGemLevelConfig::LoadFromFile(const char* path)
{
    TFReader r;
    if (!openTable(r, path)) return false;
    for (unsigned int row = 0; row < r.GetItemCount(); ++row) {
        SGemLevelConfig c;
        r.Read(row, "tip", c.tip);
        r.Read(row, "level", c.level);
        r.Read(row, "name", c.name);
        // Rows with level 0 are dropped. Otherwise their zero threshold would be reached by every
        // value.
        if (c.level != 0) g_gemTables->levels.push_back(c);
    }
    return true;
}

const SGemLevelConfig* SGemLevelConfig::GetConfig(unsigned int value)
{
    return reached(g_gemTables->levels, value, [](const SGemLevelConfig& c) { return c.level; });
}

const SGemLevelConfig* SGemLevelConfig::GetNextConfig(unsigned int value)
{
    return nextAbove(g_gemTables->levels, value, [](const SGemLevelConfig& c) { return c.level; });
}

bool SGemCountConfig::LoadFromFile(const char* path)
{
    TFReader r;
    if (!openTable(r, path)) return false;
    for (unsigned int row = 0; row < r.GetItemCount(); ++row) {
        SGemCountConfig c;
        r.Read(row, "tip", c.tip);
        r.Read(row, "num", c.num);
        r.Read(row, "name", c.name);
        // Rows with num 0 are dropped, for the same reason as the level table.
        if (c.num != 0) g_gemTables->counts.push_back(c);
    }
    return true;
}

const SGemCountConfig* SGemCountConfig::GetConfig(unsigned int value)
{
    return reached(g_gemTables->counts, value, [](const SGemCountConfig& c) { return c.num; });
}

const SGemCountConfig* SGemCountConfig::GetNextConfig(unsigned int value)
{
    return nextAbove(g_gemTables->counts, value, [](const SGemCountConfig& c) { return c.num; });
}

bool SGemEquipConfig::LoadFromFile(const char* path)
{
    TFReader r;
    if (!openTable(r, path)) return false;
    for (unsigned int row = 0; row < r.GetItemCount(); ++row) {
        SGemEquipConfig c;
        r.Read(row, "tip", c.tip);
        r.Read(row, "level", c.level);
        r.Read(row, "ratio", c.ratio);
        // Rows with level 0 are dropped, as in the other threshold tables.
        if (c.level != 0) g_gemTables->equips.push_back(c);
    }
    return true;
}

const SGemEquipConfig* SGemEquipConfig::GetConfig(unsigned int value)
{
    return reached(g_gemTables->equips, value, [](const SGemEquipConfig& c) { return c.level; });
}

const SGemEquipConfig* SGemEquipConfig::GetNextConfig(unsigned int value)
{
    return nextAbove(g_gemTables->equips, value, [](const SGemEquipConfig& c) { return c.level; });
}
