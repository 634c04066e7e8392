/*
 * Stores the guild, skill, buff, mercenary and VIP tables in one GuildSkillVipTableRows block;
 * each loader fills its part and the getters read it. Tables keyed by id or level are maps, where
 * a repeated key keeps the last row. The skill cells, mercenaries and per-race skill lists are
 * lists in file order that grow with each load. The guild creation terms are four scalars taken
 * from row 0, and the mercenary enforcement costs are a fixed array of four slots indexed by type.
 * Rows whose race or type is out of range are logged and skipped.
 */
#include "Classes/TemplateData/GuildSkillVipTables.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "Classes/gdefine.h"
#include "engine/platform/CCCommon.h"

namespace {

// Races 0 to 2: this sets the size of skillLists and the bound checked by LoadSkillFromFile and
// GetSkillList.
constexpr unsigned int kRaceCount = 3;
// Enforcement types 0 to 3: this sets the size of enForce and the bound of its loader and getter.
constexpr unsigned int kEnForceTypes = 4;

struct GuildSkillVipTableRows {
    unsigned int createLevel, createDiamond, createItemId, createItemCount;
    std::map<unsigned int, SFactionLevelConfig> factionLevels;
    std::map<unsigned int, SFactionManorConfig> manors;
    std::map<unsigned int, RemarkVipConfig> remarks;
    std::map<unsigned int, VipAwardConfig> awards;
    std::map<unsigned int, SSkillCfg> skills;
    std::map<unsigned int, SBuffCfg> buffs;
    std::list<SSkillCellCfg> skillCells;
    std::list<SMercenaryCfg> mercenaries;
    std::list<unsigned int> skillLists[kRaceCount];
    // Nothing adds to this list. GetSkillList returns it for a race outside 0 to 2, so callers
    // still get a list.
    std::list<unsigned int> noSkills;
    SMercenaryEnForceCfg enForce[kEnForceTypes];
};

gdefine<GuildSkillVipTableRows> g_guildSkillVipTables;

// The pointer goes into the map node and stays valid while that key stays in the map; it is null
// when the key is absent.
template <class Map>
const typename Map::mapped_type* findIn(const Map& map, unsigned int key)
{
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

} // namespace

// --- Guild ----------------------------------------------------------------------------

bool SFactionCreateConfig::LoadFromFile(const char* path)
{
    TFReader r;
    if (!openTable(r, path)) return false;
    GuildSkillVipTableRows* t = g_guildSkillVipTables.get();
    // Only row 0 is read; any further rows are ignored.
    r.Read(0, "level", t->createLevel);
    r.Read(0, "diamond", t->createDiamond);
    r.Read(0, "itemId", t->createItemId);
    r.Read(0, "itemCount", t->createItemCount);
    return true;
}

unsigned int SFactionCreateConfig::getRequireLevel() { return g_guildSkillVipTables->createLevel; }
unsigned int SFactionCreateConfig::getRequireDiamond() { return g_guildSkillVipTables->createDiamond; }
unsigned int SFactionCreateConfig::getRequireItemTemplateId() { return g_guildSkillVipTables->createItemId; }
unsigned int SFactionCreateConfig::getRequireItemCount() { return g_guildSkillVipTables->createItemCount; }

bool SFactionLevelConfig::LoadFromFile(const char* path)
{
    TFReader r;
    if (!openTable(r, path)) return false;
    for (unsigned int row = 0; row < r.GetItemCount(); ++row) {
        SFactionLevelConfig c;
        r.Read(row, "level", c.level);
        r.Read(row, "exp", c.exp);
        r.Read(row, "memberCount", c.memberCount);
        g_guildSkillVipTables->factionLevels[c.level] = c;
    }
    return true;
}

const SFactionLevelConfig* SFactionLevelConfig::GetConfig(unsigned int level)
{
    return findIn(g_guildSkillVipTables->factionLevels, level);
}

// The number of level rows. It equals the top level only when the levels run from 1 to N without
// gaps; with levels 1, 2 and 5 it gives 3.
unsigned int SFactionLevelConfig::GetMaxLevel()
{
    return static_cast<unsigned int>(g_guildSkillVipTables->factionLevels.size());
}

bool SFactionManorConfig::LoadFromFile(const char* path)
{
    TFReader r;
    if (!openTable(r, path)) return false;
    for (unsigned int row = 0; row < r.GetItemCount(); ++row) {
        SFactionManorConfig c;
        r.Read(row, "type", c.type);
        r.Read(row, "name", c.name);
        r.Read(row, "money", c.money);
        r.Read(row, "money_rate", c.money_rate);
        r.Read(row, "cristal", c.cristal);
        r.Read(row, "cristal_rate", c.cristal_rate);
        r.Read(row, "en_ess", c.en_ess);
        r.Read(row, "en_ess_rate", c.en_ess_rate);
        r.Read(row, "back_path", c.back_path);
        g_guildSkillVipTables->manors[c.type] = c;
    }
    return true;
}

const SFactionManorConfig* SFactionManorConfig::GetConfig(unsigned int type)
{
    return findIn(g_guildSkillVipTables->manors, type);
}

// --- Skills and buffs -----------------------------------------------------------------

bool SkillAndBuffManager::LoadSkillFromFile(const char* path)
{
    TFReader r;
    if (!openTable(r, path)) return false;
    GuildSkillVipTableRows* t = g_guildSkillVipTables.get();
    for (unsigned int row = 0; row < r.GetItemCount(); ++row) {
        unsigned int id = 0;
        SSkillCfg c;
        r.Read(row, "id", id);
        r.Read(row, "race", c.race);
        // The race is read and checked first because it indexes skillLists, so a row with a race
        // out of range is not stored at all.
        if (c.race >= kRaceCount) {
            engine::CCLog("%s: skill %u has race %u, which is none of 0 to 2; the row is skipped", path, id, c.race);
            continue;
        }
        r.Read(row, "name", c.name);
        r.Read(row, "icon", c.icon);
        r.Read(row, "effect", c.effect);
        r.Read(row, "costMp", c.costMp);
        r.Read(row, "skillsLv", c.skillsLv);
        r.Read(row, "mecuse", c.mecuse);
        // A repeated id is appended to its race list again, while the map keeps only the last row.
        t->skillLists[c.race].push_back(id);
        t->skills[id] = c;
    }
    return true;
}

bool SkillAndBuffManager::LoadBuffFromFile(const char* path)
{
    TFReader r;
    if (!openTable(r, path)) return false;
    for (unsigned int row = 0; row < r.GetItemCount(); ++row) {
        unsigned int id = 0;
        SBuffCfg c;
        r.Read(row, "id", id);
        r.Read(row, "name", c.name);
        g_guildSkillVipTables->buffs[id] = c;
    }
    return true;
}

bool SkillAndBuffManager::LoadSkillCellFromFile(const char* path)
{
    TFReader r;
    if (!openTable(r, path)) return false;
    for (unsigned int row = 0; row < r.GetItemCount(); ++row) {
        SSkillCellCfg c;
        r.Read(row, "lv", c.lv);
        r.Read(row, "cellNum", c.cellNum);
        g_guildSkillVipTables->skillCells.push_back(c);
    }
    return true;
}

const SSkillCfg* SkillAndBuffManager::GetSkillCfg(unsigned int id) { return findIn(g_guildSkillVipTables->skills, id); }
const SBuffCfg* SkillAndBuffManager::GetBuffCfg(unsigned int id) { return findIn(g_guildSkillVipTables->buffs, id); }

const std::list<unsigned int>& SkillAndBuffManager::GetSkillList(unsigned int race)
{
    GuildSkillVipTableRows* t = g_guildSkillVipTables.get();
    return race < kRaceCount ? t->skillLists[race] : t->noSkills;
}

// Gives the cells of the last row, in file order, whose lv is at most level, stopping at the first
// row above it. With rows (lv 1, 2 cells), (10, 3), (20, 4): level 15 gives 3 and level 0 gives 0.
unsigned int SkillAndBuffManager::GetSkillCellNum(unsigned int level)
{
    unsigned int cells = 0;
    for (const SSkillCellCfg& c : g_guildSkillVipTables->skillCells) {
        if (c.lv > level) break;
        cells = c.cellNum;
    }
    return cells;
}

// Reverse lookup: the lv of the first row with exactly this cell count, or 0 when there is none.
unsigned int SkillAndBuffManager::GetSkillCellNum2Lv(unsigned int cellNum)
{
    for (const SSkillCellCfg& c : g_guildSkillVipTables->skillCells)
        if (c.cellNum == cellNum) return c.lv;
    return 0;
}

// --- Mercenaries ----------------------------------------------------------------------

bool SMercenaryManager::LoadMercenaryFromFile(const char* path)
{
    TFReader r;
    if (!openTable(r, path)) return false;
    for (unsigned int row = 0; row < r.GetItemCount(); ++row) {
        SMercenaryCfg c;
        r.Read(row, "id", c.id);
        r.Read(row, "race", c.race);
        r.Read(row, "name", c.name);
        r.Read(row, "openLv", c.openLv);
        r.Read(row, "skill", c.skill);
        // Rows stay in file order, a repeated id included: the lookup by id finds the first.
        g_guildSkillVipTables->mercenaries.push_back(c);
    }
    return true;
}

bool SMercenaryManager::LoadEnForceFromFile(const char* path)
{
    TFReader r;
    if (!openTable(r, path)) return false;
    for (unsigned int row = 0; row < r.GetItemCount(); ++row) {
        unsigned int type = 0;
        SMercenaryEnForceCfg c;
        r.Read(row, "type", type);
        if (type >= kEnForceTypes) {
            engine::CCLog("%s: row %u has type %u, which is none of 0 to 3; the row is skipped", path, row + 1, type);
            continue;
        }
        r.Read(row, "vip", c.vip);
        r.Read(row, "cost", c.cost);
        r.Read(row, "moneytype", c.moneytype);
        r.Read(row, "name", c.name);
        // A later row of the same type replaces the earlier one. A type with no row keeps its
        // default-built entry.
        g_guildSkillVipTables->enForce[type] = c;
    }
    return true;
}

const SMercenaryCfg* SMercenaryManager::GetMercenaryCfg(unsigned int id)
{
    for (const SMercenaryCfg& c : g_guildSkillVipTables->mercenaries)
        if (c.id == id) return &c;
    return nullptr;
}

// Position in file order, counted from 0; null past the end.
const SMercenaryCfg* SMercenaryManager::GetMercenaryCfgIndex(unsigned int index)
{
    unsigned int i = 0;
    for (const SMercenaryCfg& c : g_guildSkillVipTables->mercenaries)
        if (i++ == index) return &c;
    return nullptr;
}

// Gives the lowest openLv of all mercenaries. With no rows loaded, the start value comes back,
// which is the largest 32-bit unsigned value.
unsigned int SMercenaryManager::GetMercenaryOpenLv()
{
    unsigned int lowest = 4294967295u;
    for (const SMercenaryCfg& c : g_guildSkillVipTables->mercenaries)
        if (c.openLv < lowest) lowest = c.openLv;
    return lowest;
}

// Non-null for any type from 0 to 3, whether or not a row was loaded for it.
const SMercenaryEnForceCfg* SMercenaryManager::GetMercenaryEnForceCfg(int type)
{
    if (type < 0 || type >= static_cast<int>(kEnForceTypes)) return nullptr;
    return &g_guildSkillVipTables->enForce[type];
}

// --- VIP remarks and awards -----------------------------------------------------------

bool RemarkVipConfig::LoadFromFile(const char* path)
{
    TFReader r;
    if (!openTable(r, path)) return false;
    for (unsigned int row = 0; row < r.GetItemCount(); ++row) {
        RemarkVipConfig c;
        r.Read(row, "viplv", c.viplv);
        r.Read(row, "value", c.value);
        r.Read(row, "tip", c.tip);
        g_guildSkillVipTables->remarks[c.viplv] = c;
    }
    return true;
}

// Level 0 gives null. Otherwise it gives the row with the highest viplv at most the level, or the
// lowest row when every viplv is above the level. With rows 2, 5, 8: level 6 gives 5, level 1
// gives 2, and level 9 gives 8. The empty check comes first, so std::prev always has a row to step
// back to.
const RemarkVipConfig* RemarkVipConfig::GetConfig(unsigned int vipLevel)
{
    const auto& m = g_guildSkillVipTables->remarks;
    if (m.empty() || vipLevel == 0) return nullptr;
    auto it = m.upper_bound(vipLevel);  // first row above the level
    if (it == m.begin()) return &it->second;
    return &std::prev(it)->second;
}

// Level 0 gives the lowest row. Otherwise it gives the first row whose viplv is above the level,
// or the highest row when there is none. With rows 2, 5, 8: level 5 gives 8, level 1 gives 2, and
// level 8 gives 8.
const RemarkVipConfig* RemarkVipConfig::GetConfigEx(unsigned int vipLevel)
{
    const auto& m = g_guildSkillVipTables->remarks;
    if (m.empty()) return nullptr;
    if (vipLevel == 0) return &m.begin()->second;
    auto it = m.upper_bound(vipLevel);
    if (it == m.end()) return &m.rbegin()->second;
    return &it->second;
}

bool VipAwardConfig::LoadFromFile(const char* path)
{
    TFReader r;
    if (!openTable(r, path)) return false;
    for (unsigned int row = 0; row < r.GetItemCount(); ++row) {
        VipAwardConfig c;
        r.Read(row, "lv", c.lv);
        r.Read(row, "list_rate", c.list_rate);
        r.Read(row, "list_count", c.list_count);
        r.Read(row, "essence_tip", c.essence_tip);
        r.Read(row, "arena_times", c.arena_times);
        r.Read(row, "battle_contribute", c.battle_contribute);
        r.Read(row, "chatinfo_size", c.chatinfo_size);
        // Keyed by lv. The walks in GetConfigEx read these keys as a run starting at 0.
        g_guildSkillVipTables->awards[c.lv] = c;
    }
    return true;
}

const VipAwardConfig* VipAwardConfig::GetConfig(unsigned int vipLevel)
{
    return findIn(g_guildSkillVipTables->awards, vipLevel);
}

namespace {

// Two award rows match when their list_rate texts are equal. The same pointer matches, both null
// included; a null against a non-null does not.
bool sameAward(const VipAwardConfig& a, const VipAwardConfig& b)
{
    const char* x = a.list_rate.c_str();
    const char* y = b.list_rate.c_str();
    if (x == y) return true;
    if (!x || !y) return false;
    return std::strcmp(x, y) == 0;
}

} // namespace

// vipLevel must be an exact row. The walks assume rows at levels 0 to count - 1 and give null at
// the first gap. With next set, the walk goes from vipLevel upward and gives the first row whose
// list_rate differs from self's. Without it, the walk goes from 0 upward and gives the first row
// sharing self's list_rate, which is the lowest level of self's award group. With list_rate a, a,
// b, b at levels 0 to 3: (1, true) gives level 2, (3, false) gives level 2, and (2, true) gives
// null.
const VipAwardConfig* VipAwardConfig::GetConfigEx(unsigned int vipLevel, bool next)
{
    const auto& m = g_guildSkillVipTables->awards;
    const VipAwardConfig* self = findIn(m, vipLevel);
    if (m.empty() || !self) return nullptr;
    const unsigned int count = static_cast<unsigned int>(m.size());
    if (next) {
        // A level at or past the row count has no rows above it. The loop starts at vipLevel
        // itself, which matches self and is passed over.
        if (vipLevel >= count) return nullptr;
        for (unsigned int level = vipLevel; level < count; ++level) {
            const VipAwardConfig* c = findIn(m, level);
            if (!c) return nullptr;  // levels with gaps: no answer
            if (!sameAward(*c, *self)) return c;
        }
        return nullptr;
    }
    for (unsigned int level = 0; level < count; ++level) {
        const VipAwardConfig* c = findIn(m, level);
        if (!c) return nullptr;
        if (sameAward(*c, *self)) return c;
    }
    return nullptr;
}
