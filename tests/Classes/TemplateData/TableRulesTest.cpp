// The rules of the individual table loaders and lookups, on small crafted
// tables: duplicate keys, threshold walks, out-of-range cells.
#include <gtest/gtest.h>

#include <string>

#include "Classes/TemplateData/GemTables.h"
#include "Classes/TemplateData/GuildSkillVipTables.h"
#include "Classes/TemplateData/ItemDataManager.h"
#include "Classes/TemplateData/PlayerAndSceneTables.h"
#include "Classes/TemplateData/TemplateVIPSet.h"
#include "tests/Classes/TableTestSupport.h"
#include "tests/support/LogCapture.h"

namespace table_rules_test {

using tabletest::TableDir;

// Expects a missing file to fail the load and leave lookups null; after that, the first row of a
// repeated templateId wins, a row with an empty id cell is not stored, and an empty numeric cell
// reads as 0.
TEST(ItemTable, DuplicateAndEmptyIdsAndDropLists)
{
    TableDir dir;
    ItemDataManager items;
    // The directory only holds files written through table(), so this path names no file and the
    // load returns false.
    EXPECT_FALSE(items.LoadDataFromFile((dir.path() + "none.txt").c_str()));
    EXPECT_EQ(items.FindItemData(5), nullptr);
    // Id 5 appears twice, the first time with an empty price cell; one row has no id; id 6 is the
    // only row of level 4.
    ASSERT_TRUE(items.LoadDataFromFile(dir.table("item.txt",
                                                 "$templateId\tname\tlevel\tprice\tmpRestore\n"
                                                 "5\tfirst\t3\t\t1.5\n"
                                                 "5\tsecond\t3\t9\n"
                                                 "\tnameless\t3\t1\n"
                                                 "6\tother\t4\t2\n")
                                           .c_str()));
    ASSERT_NE(items.FindItemData(5), nullptr);
    EXPECT_STREQ(items.FindItemData(5)->name.c_str(), "first");
    // The first row's price cell is empty, so the price is 0, not the second row's 9.
    EXPECT_EQ(items.FindItemData(5)->price, 0);
    EXPECT_FLOAT_EQ(items.FindItemData(5)->mpRestore, 1.5f);
    // The nameless row would have id 0, yet no item is found under 0.
    EXPECT_EQ(items.FindItemData(0), nullptr);
    // The drop list of level 3 is 5, 5, 0: every row of that level in file order, the repeated and
    // nameless rows too, although only one item 5 is stored.
    EXPECT_EQ(*items.FindDropLvList(3), (std::vector<unsigned int>{5, 5, 0}));
    // Drop lists are keyed by level, and no row has level 5, even though item 5 exists.
    EXPECT_EQ(items.FindDropLvList(5), nullptr);
    // Only ids 5 and 6 are counted.
    EXPECT_EQ(items.size(), 2u);

    // Ids out of order, the repeated one apart: each id still finds its
    // first row, and a reload forgets the items of the last file.
    ASSERT_TRUE(items.LoadDataFromFile(dir.table("unordered.txt",
                                                 "$templateId\tname\tlevel\n"
                                                 "9\tnine\t1\n"
                                                 "5\tfive\t1\n"
                                                 "12\ttwelve\t2\n"
                                                 "9\tlater nine\t2\n"
                                                 "7\tseven\t2\n")
                                           .c_str()));
    // The expected names are the first row of each id, checked in sorted order although the file
    // is not sorted.
    const std::pair<unsigned, const char*> found[] = {{5, "five"}, {7, "seven"}, {9, "nine"}, {12, "twelve"}};
    for (const auto& [id, name] : found) {
        ASSERT_NE(items.FindItemData(id), nullptr) << id;
        EXPECT_STREQ(items.FindItemData(id)->name.c_str(), name) << id;
        EXPECT_EQ(items.FindItemData(id)->templateId, id);
    }
    // These ids fall in the gaps, below the smallest and above the largest id; none of them is
    // found.
    for (const unsigned missing : {4u, 6u, 8u, 13u})
        EXPECT_EQ(items.FindItemData(missing), nullptr) << missing;
    // Five rows give four items, because the second 9 is not counted.
    EXPECT_EQ(items.size(), 4u);
    // Level 2 lists 12, 9, 7 in file order. The 9 here comes from the "later nine" row, while item
    // 9 keeps the level 1 row "nine".
    EXPECT_EQ(*items.FindDropLvList(2), (std::vector<unsigned int>{12, 9, 7}));

    // In the star table a repeated star takes the last row (300), unlike the item table.
    ASSERT_TRUE(SEquipStarConfig::LoadFromFile(dir.table("star.txt", "$star\tBASE_ATTR\n2\t100\n2\t300\n").c_str()));
    EXPECT_EQ(SEquipStarConfig::GetConfig(2)->BASE_ATTR, 300u);
}

// Threshold lookups, rows skipped for out-of-range enum cells, and which row wins on repeated keys
// in the guild, skill, mercenary and VIP tables.
TEST(GuildSkillVipTables, RulesOfTheSmallTables)
{
    TableDir dir;
    // Captures log output so the test can count the skipped-row messages below.
    testsupport::LogCapture log;
    // Thresholds: level 1 gives 1 cell, level 10 gives 2, level 20 gives 3.
    ASSERT_TRUE(SkillAndBuffManager::LoadSkillCellFromFile(dir.table("c.txt", "$lv\tcellNum\n1\t1\n10\t2\n20\t3\n").c_str()));
    // Each level takes the cellNum of the greatest threshold not above it. 9 falls under threshold
    // 1, so 1. 25 is past 20, so 3. 10 matches exactly, so 2. 0 is below the first threshold, so
    // 0.
    const std::pair<unsigned, unsigned> cells[] = {{9, 1}, {25, 3}, {0, 0}, {10, 2}};
    for (auto [level, count] : cells) EXPECT_EQ(SkillAndBuffManager::GetSkillCellNum(level), count) << level;
    // The reverse lookup maps cell count 2 to level 10 and gives 0 for a count that no row has.
    EXPECT_EQ(SkillAndBuffManager::GetSkillCellNum2Lv(2), 10u);
    EXPECT_EQ(SkillAndBuffManager::GetSkillCellNum2Lv(5), 0u);

    // Skills of a race beyond the three lists, and enhancement types beyond
    // the four entries, are skipped with a log line.
    ASSERT_TRUE(SkillAndBuffManager::LoadSkillFromFile(
        dir.table("s.txt", "$id\trace\tname\n7\t0\ta\n8\t3\tbad\n9\t4294967295\tbad\n7\t1\tb\n").c_str()));
    EXPECT_EQ(log.count("which is none of 0 to 2; the row is skipped"), 2);
    EXPECT_EQ(SkillAndBuffManager::GetSkillCfg(8), nullptr);
    EXPECT_EQ(SkillAndBuffManager::GetSkillCfg(7)->name, "b");
    EXPECT_EQ(SkillAndBuffManager::GetSkillList(0), std::list<unsigned int>{7});
    EXPECT_EQ(SkillAndBuffManager::GetSkillList(1), std::list<unsigned int>{7});
    // Type 4 is skipped with one log line. Type 1 repeats and its cost comes from the later row
    // (20). Type 0 has no row, yet the lookup returns an entry with cost 0 rather than null.
    ASSERT_TRUE(SMercenaryManager::LoadEnForceFromFile(
        dir.table("f.txt", "$type\tvip\tcost\tmoneytype\tname\n1\t1\t10\t0\ta\n4\t9\t9\t9\tbad\n1\t2\t20\t1\tb\n").c_str()));
    EXPECT_EQ(log.count("which is none of 0 to 3; the row is skipped"), 1);
    EXPECT_EQ(SMercenaryManager::GetMercenaryEnForceCfg(1)->cost, 20u);
    EXPECT_EQ(SMercenaryManager::GetMercenaryEnForceCfg(0)->cost, 0u);
    // Before any mercenary table has loaded, the open level is the maximum unsigned value.
    EXPECT_EQ(SMercenaryManager::GetMercenaryOpenLv(), 4294967295u) << "no mercenary rows";
    // Mercenary rows stay in file order, a repeated id too: the id finds the first, the index counts all.
    ASSERT_TRUE(SMercenaryManager::LoadMercenaryFromFile(
        dir.table("m.txt", "$id\trace\tname\topenLv\tskill\n1\t0\ta\t15\t0\n2\t1\tb\t20\t0\n1\t0\tc\t16\t0\n").c_str()));
    EXPECT_EQ(SMercenaryManager::GetMercenaryCfg(1)->name, "a");
    // Index lookups follow row position: 0 gives the first row "a", 2 gives the repeated id's row
    // "c", and 3 is one past the end, so null.
    EXPECT_EQ(SMercenaryManager::GetMercenaryCfgIndex(0)->name, "a");
    ASSERT_NE(SMercenaryManager::GetMercenaryCfgIndex(2), nullptr);
    EXPECT_EQ(SMercenaryManager::GetMercenaryCfgIndex(2)->name, "c");
    EXPECT_EQ(SMercenaryManager::GetMercenaryCfgIndex(3), nullptr);
    // The openLv cells are 15, 20 and 16, and the expected open level is 15.
    EXPECT_EQ(SMercenaryManager::GetMercenaryOpenLv(), 15u);

    // Both rows have level 4. GetMaxLevel reports 1, while the lookup of level 4 sees the last
    // row's memberCount of 20.
    ASSERT_TRUE(SFactionLevelConfig::LoadFromFile(dir.table("l.txt", "$level\texp\tmemberCount\n4\t1\t10\n4\t2\t20\n").c_str()));
    EXPECT_EQ(SFactionLevelConfig::GetMaxLevel(), 1u);
    EXPECT_EQ(SFactionLevelConfig::GetConfig(4)->memberCount, 20u);

    // A lookup before the table has loaded gives null.
    EXPECT_EQ(RemarkVipConfig::GetConfigEx(3), nullptr) << "empty table";
    // The VIP levels are 1, 3 and 6.
    ASSERT_TRUE(RemarkVipConfig::LoadFromFile(dir.table("r.txt", "$viplv\tvalue\ttip\n1\ta\t\n3\tb\t\n6\tc\t\n").c_str()));
    struct RemarkCase {
        unsigned level;
        bool ex;
        int expected;  // viplv, or -1 for null
    };
    // GetConfig takes the greatest viplv not above the level: 4 gives 3, 9 gives 6, and 0 gives
    // null. GetConfigEx takes the first viplv above the level, or the last row when none is above:
    // 3 gives 6, 2 gives 3, 0 gives 1, and 9 gives 6.
    const RemarkCase remarks[] = {{4, false, 3}, {0, false, -1}, {1, false, 1}, {9, false, 6},
                                  {3, true, 6},  {9, true, 6},   {0, true, 1},  {2, true, 3}};
    for (const RemarkCase& c : remarks) {
        const RemarkVipConfig* r = c.ex ? RemarkVipConfig::GetConfigEx(c.level) : RemarkVipConfig::GetConfig(c.level);
        EXPECT_EQ(r ? static_cast<int>(r->viplv) : -1, c.expected) << c.level << (c.ex ? " ex" : "");
    }

    EXPECT_EQ(VipAwardConfig::GetConfigEx(0, true), nullptr) << "empty table";
    // Levels 0 to 5 fall into list_rate groups A (0, 1), B (2 to 4) and C (5).
    ASSERT_TRUE(VipAwardConfig::LoadFromFile(
        dir.table("a.txt", "$lv\tlist_rate\n0\tA\n1\tA\n2\tB\n3\tB\n4\tB\n5\tC\n").c_str()));
    struct AwardCase {
        unsigned level;
        bool next;
        int expected;
    };
    // With next, the result is the first row of the group after the level's group: 1 (A) gives 2,
    // 4 (B) gives 5, 5 (C, the last group) gives null. Without next, it is the first row of the
    // level's own group: 3 gives 2, 0 gives 0. An absent level (9) gives null.
    const AwardCase awards[] = {{1, true, 2}, {3, false, 2}, {5, true, -1}, {0, false, 0}, {9, true, -1}, {4, true, 5}};
    for (const AwardCase& c : awards) {
        const VipAwardConfig* a = VipAwardConfig::GetConfigEx(c.level, c.next);
        EXPECT_EQ(a ? static_cast<int>(a->lv) : -1, c.expected) << c.level << (c.next ? " next" : " first");
    }
}

// Threshold lookups in the gem level and gem count tables, whose rows are unsorted and include a
// zero row.
TEST(GemTables, ThresholdWalks)
{
    TableDir dir;
    // The level rows are 3, 6, 9 and then 0, with the zero row last.
    ASSERT_TRUE(SGemLevelConfig::LoadFromFile(dir.table("lv.txt", "$tip\tlevel\tname\nt\t3\ta\nt\t6\tb\nt\t9\tc\nt\t0\tz\n").c_str()));
    // The num rows are 5, empty (0), 2 and 8, out of order.
    ASSERT_TRUE(SGemCountConfig::LoadFromFile(dir.table("c.txt", "$tip\tnum\tname\nt\t5\ta\nt\t\tb\nt\t2\tc\nt\t8\td\n").c_str()));
    struct Case {
        const char* table;
        unsigned value;
        bool next;
        int expected;
    };
    // The cases fit a walk in file order that keeps the last nonzero row not above the value and
    // stops at the first row above it. For count 7 the walk takes 5, then 2, and stops at 8,
    // giving 2 rather than 5. For level 100 it ends at 9, not at the zero row. The next lookups
    // return the row the walk stops at: level 6 gives 9, count 4 gives 5, and level 9 gives none.
    const Case cases[] = {
        {"lv", 2, false, -1}, {"lv", 6, false, 6}, {"lv", 100, false, 9}, {"lv", 6, true, 9}, {"lv", 9, true, -1},
        {"count", 4, false, -1}, {"count", 4, true, 5}, {"count", 7, false, 2}, {"count", 100, false, 8},
    };
    for (const Case& c : cases) {
        int got = -1;
        if (std::string(c.table) == "lv") {
            const SGemLevelConfig* r = c.next ? SGemLevelConfig::GetNextConfig(c.value) : SGemLevelConfig::GetConfig(c.value);
            if (r) got = static_cast<int>(r->level);
        } else {
            const SGemCountConfig* r = c.next ? SGemCountConfig::GetNextConfig(c.value) : SGemCountConfig::GetConfig(c.value);
            if (r) got = static_cast<int>(r->num);
        }
        EXPECT_EQ(got, c.expected) << c.table << " " << c.value << (c.next ? " next" : "");
    }
    // A repeated gem id takes the last row (power 2).
    ASSERT_TRUE(SGemConfig::LoadFromFile(dir.table("g.txt", "$id\tpower\n4\t1\n4\t2\n").c_str()));
    EXPECT_EQ(SGemConfig::GetConfig(4)->power, 2u);
    // This test never loads the mall coin table, and the expected result for id 3 is null.
    EXPECT_EQ(SMallBuyCoinConfig::GetConfig(3), nullptr);
}

// The laba cell is split on commas into three loudspeaker fields, and a repeated level takes the
// later row.
TEST(VipSetTable, LoudspeakerCellsAndDuplicates)
{
    TableDir dir;
    // Level 3 appears twice, level 2 has a single number with no comma, and level 4 has an empty
    // laba cell.
    ASSERT_TRUE(TemplateVIPSet::LoadDataFromFile(dir.table("v.txt",
                                                           "$lv\tdiamond\tlaba\n"
                                                           "1\t10\t4,5,6\n"
                                                           "2\t20\t7\n"
                                                           "3\t30\t8,9\n"
                                                           "3\t31\t1,2,3\n"
                                                           "4\t40\t\n")
                                                     .c_str()));
    struct Case {
        unsigned level;
        unsigned first, second, third;
    };
    // "4,5,6" fills all three fields. A lone "7" leaves all three at 0. Level 3 takes the later
    // "1,2,3". An empty cell gives zeros.
    const Case cases[] = {{1, 4, 5, 6}, {2, 0, 0, 0}, {3, 1, 2, 3}, {4, 0, 0, 0}};
    for (const Case& c : cases) {
        const VIPSet* s = TemplateVIPSet::GetVIPSet(c.level);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->labaFirst, c.first) << c.level;
        EXPECT_EQ(s->labaSecond, c.second) << c.level;
        EXPECT_EQ(s->labaThird, c.third) << c.level;
    }
    // The later level 3 row also supplies the diamond value.
    EXPECT_EQ(TemplateVIPSet::GetVIPSet(3)->diamond, 31u);
    EXPECT_EQ(TemplateVIPSet::GetVIPSet(5), nullptr);

    // Two numbers and one comma: only the first is taken.
    TableDir other;
    // This table has no diamond column, and the load still succeeds.
    ASSERT_TRUE(TemplateVIPSet::LoadDataFromFile(other.table("v.txt", "$lv\tlaba\n9\t8,9\n").c_str()));
    EXPECT_EQ(TemplateVIPSet::GetVIPSet(9)->labaFirst, 8u);
    EXPECT_EQ(TemplateVIPSet::GetVIPSet(9)->labaSecond, 0u);
}

// Arena rank bands, the per-race level table with out-of-range races, the one-row friend limit,
// and repeated scene ids.
TEST(PlayerAndSceneTables, ArenaBandsLevelsAndFriendLimit)
{
    TableDir dir;
    // The band upper ranks are 1, 10 and 100.
    ASSERT_TRUE(SAreanAwardConfig::LoadFromFile(dir.table("a.txt", "$rank\ttip\n1\ta\n10\tb\n100\tc\n").c_str()));
    // Each ranking takes the first band whose rank is not below it: 5 gives 10, 100 matches
    // exactly, 0 gives 1, and 101 is past every band, so null.
    const std::pair<unsigned, int> ranks[] = {{1, 1}, {5, 10}, {100, 100}, {101, -1}, {0, 1}};
    for (auto [ranking, rank] : ranks) {
        const AreanAward* a = SAreanAwardConfig::GetConfig(ranking);
        EXPECT_EQ(a ? static_cast<int>(a->rank) : -1, rank) << ranking;
    }
    TemplatePlayerLevelManager levels;
    testsupport::LogCapture log;
    // A race 3 row makes the load return false and logs once. Afterwards the hunter's level 1 has
    // needExpPoints 30, while the mage has no level 1 row.
    EXPECT_FALSE(levels.LoadFromFile(
        dir.table("l.txt", "$race\tlevel\tneedExpPoints\n0\t1\t10\n2\t1\t30\n3\t1\t40\n1\t1\t20\n").c_str()));
    EXPECT_EQ(log.count("has race 3"), 1);
    EXPECT_EQ(levels.GetLevelData(protocol::game_server::RACE_TYPE_HUNTER, 1)->needExpPoints, 30u);
    EXPECT_EQ(levels.GetLevelData(protocol::game_server::RACE_TYPE_MAGE, 1), nullptr);
    // A race number the server or a table sent that names no race: no row,
    // one log line each.
    EXPECT_EQ(levels.GetLevelData(3, 1), nullptr);
    EXPECT_EQ(levels.GetLevelData(4294967295u, 1), nullptr);
    EXPECT_EQ(log.count("race 3 is none of 0 to 2"), 1);
    EXPECT_EQ(log.count("race 4294967295 is none of 0 to 2"), 1);
    TemplatePlayerLevelManager negative;
    // A race cell of -1 also makes the load fail.
    EXPECT_FALSE(negative.LoadFromFile(dir.table("n.txt", "$race\tlevel\tneedExpPoints\n-1\t1\t10\n").c_str()));

    // Two rows fail the load and leave m_data at level 0. A file with exactly one row loads, and
    // m_data takes its values.
    EXPECT_FALSE(TemplateFriendLimit::LoadFromFile(dir.table("f.txt", "$level\taddtimes\tapply\n5\t1\t1\n6\t1\t1\n").c_str()));
    EXPECT_EQ(TemplateFriendLimit::m_data.level, 0u);
    EXPECT_TRUE(TemplateFriendLimit::LoadFromFile(dir.table("f1.txt", "$level\taddtimes\tapply\n5\t1\t2\n").c_str()));
    EXPECT_EQ(TemplateFriendLimit::m_data.apply, 2u);

    // Id 1 repeats and the later row's name "B" wins. The first row lacks its dec cell and the
    // load still succeeds.
    ASSERT_TRUE(TemplateScene::LoadDataFromFile(dir.table("s.txt", "$id\tname\tdec\n1\tA\n1\tB\tb\n").c_str()));
    EXPECT_EQ(TemplateScene::GetScene(1)->name, "B");
    EXPECT_EQ(TemplateScene::GetScene(2), nullptr);
}

} // namespace table_rules_test
