/*
 * Reads the VIP table into a level-keyed map held in a global block. The map is created on first
 * access, and every load adds to it. readLaba splits the "laba" cell into three counts. GetVIPSet
 * returns a pointer into the map, or null for a level no load has added.
 */
#include "Classes/TemplateData/TemplateVIPSet.h"

#include <cstdlib>
#include <map>
#include <string>

#include "Classes/gdefine.h"

namespace {

struct VIPSetTableRows {
    std::map<unsigned int, VIPSet> rows;
};

// After gdefine_base::destoryAll, the next access builds an empty map again, so earlier loads are
// lost.
gdefine<VIPSetTableRows> g_vipSetTables;

// "a,b,c": the first number before the first comma, then the second and
// third around the next one. Without two commas the later counts stay 0.
void readLaba(const std::string& cell, VIPSet& set)
{
    // Example "3,5,7" gives labaFirst 3, then rest "5,7" gives labaSecond 5 and labaThird 7. A
    // cell with no comma leaves labaFirst 0 too, and atoi turns a non-numeric piece into 0.
    size_t comma = cell.find(',');
    if (comma == std::string::npos) return;
    set.labaFirst = static_cast<unsigned int>(std::atoi(cell.substr(0, comma).c_str()));
    const std::string rest = cell.substr(comma + 1);
    comma = rest.find(',');
    if (comma == std::string::npos) return;
    set.labaSecond = static_cast<unsigned int>(std::atoi(rest.substr(0, comma).c_str()));
    set.labaThird = static_cast<unsigned int>(std::atoi(rest.c_str() + comma + 1));
}

} // namespace

bool TemplateVIPSet::LoadDataFromFile(const char* path)
{
    TFReader r;
    r.create(path);
    if (!r.valid()) return false;
    for (unsigned int row = 0; row < r.GetItemCount(); ++row) {
        // Each row starts from the struct's defaults, never from the previous row's values.
        VIPSet s;
        r.Read(row, "lv", s.lv);
        r.Read(row, "diamond", s.diamond);
        r.Read(row, "quickBattle", s.quickBattle);
        r.Read(row, "bossChallenge", s.bossChallenge);
        r.Read(row, "buyGold", s.buyGold);
        r.Read(row, "advancedInventory", s.advancedInventory);
        r.Read(row, "additionalBossAward", s.additionalBossAward);
        r.Read(row, "mercenaryCulture", s.mercenaryCulture);
        r.Read(row, "remark", s.remark);
        r.Read(row, "tenmercenaryCulture", s.tenmercenaryCulture);
        r.Read(row, "remark_essence", s.remark_essence);
        r.Read(row, "function_boss", s.function_boss);
        r.Read(row, "vipgift", s.vipgift);
        r.Read(row, "arena_award", s.arena_award);
        r.Read(row, "shop_refresh", s.shop_refresh);
        r.Read(row, "eliteChallenge", s.eliteChallenge);
        std::string laba;
        r.Read(row, "laba", laba);
        readLaba(laba, s);
        // Assigning to an existing key changes the stored element in place. A pointer already
        // returned for that level then sees the new row.
        g_vipSetTables->rows[s.lv] = s;
    }
    return true;
}

const VIPSet* TemplateVIPSet::GetVIPSet(unsigned int level)
{
    // The arrow creates the block when needed, so a lookup before any load returns null instead of
    // failing.
    auto& m = g_vipSetTables->rows;
    auto it = m.find(level);
    return it == m.end() ? nullptr : &it->second;
}
