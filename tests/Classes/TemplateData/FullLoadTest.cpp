// The start-up and full table loads over the generated sample set: the load
// order, the once-per-process rule, the failure message boxes, and one table
// of lookups per table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Classes/TemplateData.h"
#include "Classes/TemplateData/GemTables.h"
#include "Classes/TemplateData/GlobalStringDefineTableManager.h"
#include "Classes/TemplateData/GuildSkillVipTables.h"
#include "Classes/TemplateData/MessageTexts.h"
#include "Classes/TemplateData/TemplateVIPSet.h"
#include "Classes/network/NetServices.h"
#include "Classes/utility/AudioServices.h"
#include "Classes/DPlayerData.h"
#include "engine/base/CCString.h"
#include "tests/Classes/GameDataTestSupport.h"
#include "tests/support/LogCapture.h"

namespace full_load_test {

using namespace tables::sample;
using tabletest::SampleBundle;

namespace {

// The table files in the order the full load is expected to open them. expectAllLoaded compares
// the logged names against this list exactly, while the failure test checks only its length, so
// adding, removing or moving a load step means editing this list.
const char* const kLoadOrder[] = {
    "string_table.txt", "item.txt", "equip_star_config.txt", "prompt_message.txt", "faction_create.txt",
    "faction_level.txt", "faction_manor.txt", "scene.txt", "level.txt", "skills.txt", "buff.txt",
    "skill_cell_num.txt", "mercenary.txt", "mall_buy_coin.txt", "merforce_cfg.txt", "vipset.txt", "surname.txt",
    "male1.txt", "male2.txt", "female1.txt", "female2.txt", "badwords.txt", "areanaward.txt", "gem.txt",
    "gem_lv.txt", "gem_count.txt", "gem_equip.txt", "guide.txt", "remark_vip.txt", "vipaward.txt",
    "friendlimit.txt"};

// The tables named by "loading the tabfile" lines, in order.
std::vector<std::string> loadedTables(const testsupport::LogCapture& log)
{
    // Collects the table names in log order, so a table opened twice appears twice and fails the
    // exact comparison.
    std::vector<std::string> names;
    const std::string prefix = "loading the tabfile ";
    for (const std::string& line : log.lines())
        if (line.compare(0, prefix.size(), prefix) == 0) {
            const std::string path = line.substr(prefix.size());
            // Only the part after the last slash is kept, so "data/tables/item.txt" becomes
            // "item.txt" and the comparison does not depend on the bundle's temporary folder. A
            // path with no slash is kept whole.
            const size_t slash = path.rfind('/');
            names.push_back(slash == std::string::npos ? path : path.substr(slash + 1));
        }
    return names;
}

std::string str(const TFReader::const_ref_string& s)
{
    // Building a std::string from a null pointer is undefined, so an absent text becomes the
    // visible marker "<null>" and the expectation fails with a readable value.
    return s.c_str() ? s.c_str() : "<null>";
}

void expectAllLoaded(bool packed)
{
    // The bundle must exist before the load so the sample files are in place. The flag selects the
    // "tpk" container form of the same tables.
    SampleBundle bundle(packed);
    testsupport::LogCapture log;
    // The first load of the run must report success. The order, alert and error checks below read
    // the log it produced.
    ASSERT_TRUE(LoadGameData());
    EXPECT_EQ(loadedTables(log), std::vector<std::string>(std::begin(kLoadOrder), std::end(kLoadOrder)));
    // On failure the whole captured log is printed, so the failing table's message shows beside
    // the count.
    EXPECT_EQ(log.count("Alert:"), 0) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(log.count("ERROR"), 0) << ::testing::PrintToString(log.lines());

    // A second login in the same run loads nothing.
    log.clear();
    // The second call returns false and writes no log line, while the item looked up afterwards
    // still comes from the first load.
    EXPECT_FALSE(LoadGameData());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_NE(TemplateData::Instance()->GetItemData(equipmentId(0, 0, 1)), nullptr);
}

} // namespace

TEST(FullLoad, PlainSetLoadsInOrderOncePerProcess)
{
    expectAllLoaded(false);
}

TEST(FullLoad, PackedSetLoadsInOrderOncePerProcess)
{
    expectAllLoaded(true);
}

TEST(FullLoad, EveryTableAnswersItsLookups)
{
    // Loads the full sample set. Each block below checks one table's rows, usually with one id
    // past its rows that must give nullptr.
    SampleBundle bundle;
    SampleBundle::loadAll();
    TemplateData* data = TemplateData::Instance();

    // Items and drop lists.
    const ItemDataStruct* sword = data->GetItemData(equipmentId(0, 1, 20));
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->equipType, 0);
    EXPECT_EQ(sword->level, 20u);
    EXPECT_EQ(sword->requireRace, 1);
    EXPECT_EQ(sword->damageMin, 60);
    EXPECT_FLOAT_EQ(sword->mpRestore, 1.5f);
    EXPECT_EQ(sword->price, 400);
    const ItemDataStruct* potion = data->GetItemData(kSupplementBase + 1);
    ASSERT_NE(potion, nullptr);
    EXPECT_EQ(str(potion->name), "Health Potion") << "language-pack form replaced";
    EXPECT_EQ(str(potion->itemDescription), "Restores #{race_0} health") << "a reference inside a text stays";
    EXPECT_EQ(potion->armor, 0) << "empty cells read as 0";
    EXPECT_EQ(data->GetItemData(999), nullptr);
    const std::vector<unsigned int>* level30 = data->FindDropLvList(30);
    ASSERT_NE(level30, nullptr);
    // The level-30 drop list holds the items of level 30 in the sample set. Level 31 has none, so
    // its lookup gives nullptr rather than an empty list.
    EXPECT_EQ(level30->size(), 32u) << "thirty pieces of equipment, a potion and a material";
    EXPECT_EQ(data->FindDropLvList(31), nullptr);
    ASSERT_NE(SEquipStarConfig::GetConfig(4), nullptr);
    EXPECT_EQ(SEquipStarConfig::GetConfig(4)->BASE_ATTR, 6000u);
    // Id 11 has no star config row, so the lookup gives nullptr.
    EXPECT_EQ(SEquipStarConfig::GetConfig(11), nullptr);

    // Strings and prompts.
    EXPECT_STREQ(data->GetString("OK")->getCString(), "OK");
    // An absent string id gives an empty string object rather than nullptr, so getCString can be
    // called without a check.
    EXPECT_STREQ(data->GetString("absent")->getCString(), "");
    ASSERT_NE(data->GetPromptMessage(3), nullptr);
    EXPECT_EQ(data->GetPromptMessage(3)->itemId.size(), 3u);
    // Prompt 2's message is a whole reference, replaced at load by the string table's text. The
    // failure test shows the raw "#{prompt_gold}" when that table is missing.
    EXPECT_EQ(str(data->GetPromptMessage(2)->message), "You received %d gold");
    EXPECT_EQ(data->GetPromptMessage(4), nullptr);

    // Guild tables.
    EXPECT_EQ(SFactionCreateConfig::getRequireLevel(), 20u);
    EXPECT_EQ(SFactionCreateConfig::getRequireDiamond(), 500u);
    EXPECT_EQ(SFactionCreateConfig::getRequireItemTemplateId(), kMiscBase + 3);
    EXPECT_EQ(SFactionLevelConfig::GetMaxLevel(), 10u);
    ASSERT_NE(SFactionLevelConfig::GetConfig(3), nullptr);
    EXPECT_EQ(SFactionLevelConfig::GetConfig(3)->memberCount, 25u);
    ASSERT_NE(SFactionManorConfig::GetConfig(1), nullptr);
    EXPECT_EQ(str(SFactionManorConfig::GetConfig(1)->name), "Farm");
    EXPECT_FLOAT_EQ(SFactionManorConfig::GetConfig(3)->en_ess_rate, 0.75f);
    EXPECT_EQ(SFactionManorConfig::GetConfig(4), nullptr);

    // Skills, buffs, slots, mercenaries.
    ASSERT_NE(SkillAndBuffManager::GetSkillCfg(1203), nullptr);
    EXPECT_EQ(SkillAndBuffManager::GetSkillCfg(1203)->race, 2u);
    EXPECT_TRUE(SkillAndBuffManager::GetSkillCfg(1203)->mecuse);
    EXPECT_FALSE(SkillAndBuffManager::GetSkillCfg(1204)->mecuse);
    // The skill list for race 1 keeps the table's row order, so it is compared against an ordered
    // list.
    EXPECT_EQ(SkillAndBuffManager::GetSkillList(1), (std::list<unsigned int>{1101, 1102, 1103, 1104}));
    EXPECT_TRUE(SkillAndBuffManager::GetSkillList(3).empty());
    EXPECT_EQ(SkillAndBuffManager::GetBuffCfg(1)->name, "Stun");
    EXPECT_EQ(SkillAndBuffManager::GetSkillCellNum(19), 2u);
    EXPECT_EQ(SkillAndBuffManager::GetSkillCellNum2Lv(4), 35u);
    EXPECT_EQ(SMercenaryManager::GetMercenaryOpenLv(), 15u);
    ASSERT_NE(SMercenaryManager::GetMercenaryCfg(2), nullptr);
    EXPECT_EQ(SMercenaryManager::GetMercenaryCfg(2)->skill, 1101u);
    // Mercenary 2's skill id must also be a row of the skills table, which ties the two tables
    // together.
    EXPECT_NE(SkillAndBuffManager::GetSkillCfg(SMercenaryManager::GetMercenaryCfg(2)->skill), nullptr);
    EXPECT_EQ(SMercenaryManager::GetMercenaryCfgIndex(2)->race, 2u);
    EXPECT_EQ(SMercenaryManager::GetMercenaryCfgIndex(3), nullptr);
    EXPECT_EQ(SMercenaryManager::GetMercenaryEnForceCfg(3)->cost, 4000u);
    EXPECT_EQ(SMercenaryManager::GetMercenaryEnForceCfg(4), nullptr);
    // A negative index gives nullptr, as does 4, one past the last enforcement row.
    EXPECT_EQ(SMercenaryManager::GetMercenaryEnForceCfg(-1), nullptr);

    // VIP tables.
    ASSERT_NE(TemplateVIPSet::GetVIPSet(4), nullptr);
    // vipCharge from the sample generator gives the diamond amount the vipset table was written
    // with, so the two stay in step.
    EXPECT_EQ(TemplateVIPSet::GetVIPSet(4)->diamond, vipCharge(4));
    EXPECT_EQ(TemplateVIPSet::GetVIPSet(4)->labaFirst, 4u);
    EXPECT_EQ(TemplateVIPSet::GetVIPSet(4)->labaThird, 12u);
    EXPECT_EQ(str(TemplateVIPSet::GetVIPSet(1)->remark), "VIP perks");
    EXPECT_EQ(TemplateVIPSet::GetVIPSet(16), nullptr);
    EXPECT_EQ(RemarkVipConfig::GetConfig(7)->viplv, 6u);
    // The same argument gives level 6 or level 3 depending on the flag, so both branches of
    // GetConfigEx are checked.
    EXPECT_EQ(VipAwardConfig::GetConfigEx(4, true)->lv, 6u);
    EXPECT_EQ(VipAwardConfig::GetConfigEx(4, false)->lv, 3u);
    EXPECT_EQ(SMallBuyCoinConfig::GetConfig(2)->coin, 12000u);

    // Gems.
    const SGemConfig* gem = SGemConfig::GetConfig(gemId(1, 2));
    ASSERT_NE(gem, nullptr);
    // Gems chain upward through nextid: type 1 level 2 points to level 3, and level 5 ends the
    // chain with nextid 0.
    EXPECT_EQ(gem->nextid, gemId(1, 3));
    EXPECT_EQ(gem->agile, 20u);
    // The gem's upgrade material id must resolve in the items table.
    EXPECT_NE(data->GetItemData(gem->costid), nullptr) << "the material is an item";
    EXPECT_EQ(SGemConfig::GetConfig(gemId(1, 5))->nextid, 0u);
    EXPECT_EQ(SGemLevelConfig::GetConfig(7)->level, 6u);
    EXPECT_EQ(SGemCountConfig::GetNextConfig(4)->num, 8u);
    EXPECT_EQ(SGemEquipConfig::GetConfig(5), nullptr);

    // Names, levels, arena, friends, scenes, help and sounds.
    EXPECT_TRUE(data->checkBadWords("hello", true));
    EXPECT_FALSE(data->checkBadWords("no cheating", true));
    ASSERT_NE(data->GetLevelData(protocol::game_server::RACE_TYPE_MAGE, 10), nullptr);
    EXPECT_EQ(data->GetLevelData(protocol::game_server::RACE_TYPE_MAGE, 10)->needExpPoints, 1010u);
    // RACE_TYPE_MAX is past the last race, so no level row exists for it.
    EXPECT_EQ(data->GetLevelData(protocol::game_server::RACE_TYPE_MAX, 10), nullptr);
    EXPECT_EQ(str(SAreanAwardConfig::GetConfig(1)->tip), "Champion's award");
    EXPECT_EQ(SAreanAwardConfig::GetConfig(50)->rank, 100u);
    EXPECT_EQ(SAreanAwardConfig::GetConfig(1001), nullptr);
    // The friend limit keeps a single static row. Its level is 12 after a good load and 0 after a
    // refused one.
    EXPECT_EQ(TemplateFriendLimit::m_data.level, 12u);
    EXPECT_EQ(TemplateScene::GetScene(1000002)->name, "Dark Forest");
    EXPECT_EQ(TemplateScene::GetSceneMap().size(), 3u);
    EXPECT_EQ(TemplateHelpTips::GetData("any"), nullptr);
    const char* file = nullptr;
    bool loop = false;
    // The sample set defines no sound names, so the audio lookup reports false.
    EXPECT_FALSE(data->GetAudioFileName("click", file, loop));
    EXPECT_EQ(str(data->guides().GetGuideData("btn_bag")->describe), "Open your bag to see what you found.");
}

// Each damaged file below shows its own message box, and the load goes on to the next step instead
// of stopping.
TEST(FullLoad, MissingAndMalformedTablesShowTheirMessageAndTheRestLoads)
{
    SampleBundle bundle;
    bundle.remove("item.txt");
    bundle.remove("surname.txt");
    // A header with no rows counts as a failed load.
    bundle.table("skills.txt", "$id\trace\n");                                  // header only
    // The container header is followed by bytes that are not a valid packed table.
    bundle.bytes("gem.txt", tabletest::bytesOf("tpk\0\x10\0\0\0garbage!!"));      // corrupt container
    // Race 3 is a bad value. The row before it stays loaded, and the row after it is never read.
    bundle.table("level.txt", "$race\tlevel\tneedExpPoints\n0\t1\t100\n3\t1\t5\n0\t2\t400\n");
    // A friend limit table with two rows is refused, so the static row stays at 0.
    bundle.table("friendlimit.txt", "$level\taddtimes\tapply\n5\t1\t1\n6\t1\t1\n");
    // Removing the string table shows no message, unlike the other tables.
    bundle.remove("string_table.txt");
    testsupport::LogCapture log;
    SampleBundle::loadAll();

    // With surname.txt removed, the whole name step fails, so its message names "name data" rather
    // than a file.
    const char* const failed[] = {"item.txt", "skills.txt", "level.txt", "name data", "gem.txt", "friendlimit.txt"};
    for (const char* name : failed)
        EXPECT_EQ(log.count(std::string("Alert: [data load error] config [") + name + "] load error! [OK]"), 1)
            << name;
    EXPECT_EQ(log.count("Alert:"), 6) << "the missing string table shows nothing";
    // The number of opened tables still equals the full order's length, so no failure cut the
    // sequence short.
    EXPECT_EQ(loadedTables(log).size(), std::size(kLoadOrder)) << "every step was tried";

    TemplateData* data = TemplateData::Instance();
    EXPECT_EQ(data->GetItemData(equipmentId(0, 0, 1)), nullptr);
    EXPECT_NE(SEquipStarConfig::GetConfig(1), nullptr) << "the next step still loaded";
    EXPECT_NE(data->GetLevelData(protocol::game_server::RACE_TYPE_WARRIOR, 1), nullptr) << "rows before the bad race stay";
    EXPECT_EQ(data->GetLevelData(protocol::game_server::RACE_TYPE_WARRIOR, 2), nullptr);
    EXPECT_EQ(TemplateFriendLimit::m_data.level, 0u);
    EXPECT_EQ(SGemConfig::GetConfig(gemId(0, 1)), nullptr);
    EXPECT_NE(SGemLevelConfig::GetConfig(3), nullptr);
    EXPECT_FALSE(data->checkBadWords("no cheating", false)) << "the word list still loaded";
    // Without a string table the prompt message keeps its raw reference form.
    EXPECT_EQ(str(data->GetPromptMessage(2)->message), "#{prompt_gold}") << "no string table: the form stays";
}

// LoadGlobalStrings opens only the string table and the prompt messages. Its message for a missing
// prompt file reads "error!", while the full load's reads "load error!", so each path's text is
// checked on its own.
TEST(StartupLoad, LoadsTheThreeTextSourcesAndReportsItsOwnMessages)
{
    SampleBundle bundle;
    bundle.remove("prompt_message.txt");
    testsupport::LogCapture log;
    LoadGlobalStrings();
    EXPECT_EQ(loadedTables(log), (std::vector<std::string>{"string_table.txt", "prompt_message.txt"}));
    EXPECT_EQ(log.count("Alert: [data load error] config [prompt_message.txt] error! [OK]"), 1);
    EXPECT_STREQ(TemplateData::Instance()->GetString("GUIDE_TITLE")->getCString(), "Guide");
    EXPECT_NE(GlobalStringDefineTableManager::GetText("race_1"), nullptr);
    EXPECT_EQ(TemplateData::Instance()->GetItemData(equipmentId(0, 0, 1)), nullptr) << "items wait for the full load";

    // The full load shows the prompt file's other message.
    log.clear();
    // The same missing file during the full load gives the other message, once.
    SampleBundle::loadAll();
    EXPECT_EQ(log.count("Alert: [data load error] config [prompt_message.txt] load error! [OK]"), 1);
}

// Both service tables are reset first so that only InstallGameDataServices fills them. They are
// reset again at the end so later tests start with empty hooks.
TEST(GameDataServices, FillTheServerLinkAndAudioSeams)
{
    SampleBundle bundle;
    SampleBundle::loadAll();
    resetNetServices();
    resetAudioServices();
    InstallGameDataServices();
    EXPECT_EQ(netString("OK"), "OK");
    EXPECT_EQ(netString("absent"), "");
    DPlayerData::GetInstance()->SetIsReconnect(false);
    // The hook must be set, and calling it sets the player's reconnect flag.
    ASSERT_TRUE(netServices().markPlayerReconnected);
    netServices().markPlayerReconnected();
    EXPECT_TRUE(DPlayerData::GetInstance()->GetIsReconnect());
    const char* file = nullptr;
    bool ducking = false;
    EXPECT_FALSE(getAudioServices().getAudioFileName("click", file, ducking)) << "no sound names exist";
    // isSoundOn follows the player's m_playMusic flag both ways.
    DPlayerData::GetInstance()->m_playMusic = false;
    EXPECT_FALSE(getAudioServices().isSoundOn());
    DPlayerData::GetInstance()->m_playMusic = true;
    EXPECT_TRUE(getAudioServices().isSoundOn());
    resetNetServices();
    resetAudioServices();
}

// Each create-faction result code maps to its text. Success and an unknown code such as 999 give
// empty text.
TEST(MessageTexts, MessagesFindTheirTextsAndRows)
{
    SampleBundle bundle;
    SampleBundle::loadAll();
    using namespace protocol::game_server;
    S2C_CreateFaction create;
    struct Case {
        uint32_t result;
        std::string text;
    };
    const Case cases[] = {
        {CREATE_FACTION_RESULT_NOT_ENOUGH_LEVEL, "A guild needs level 20"},
        {CREATE_FACTION_RESULT_NOT_ENOUGH_MONEY, "A guild costs 500 diamonds"},
        {CREATE_FACTION_RESULT_NAME_DUPLICATE, "That name is taken"},
        {CREATE_FACTION_RESULT_DATABASE_ERROR, "The guild could not be founded. Try again later"},
        {CREATE_FACTION_RESULT_OK, ""},
        {999, ""},
    };
    for (const Case& c : cases) {
        create.result = c.result;
        EXPECT_EQ(CreateFactionFailureText(create), c.text) << c.result;
    }
    SFactionInfoClient info;
    info.level = 4;
    // FactionLevelOf looks up the row for the guild's level, and level 4 has 30 members.
    ASSERT_NE(FactionLevelOf(info), nullptr);
    EXPECT_EQ(FactionLevelOf(info)->memberCount, 30u);
    S2C_SyncFactionBattleHome home;
    home.manorId = 2;
    ASSERT_NE(ManorOf(home), nullptr);
    EXPECT_EQ(ManorOf(home)->money, 2000u);
    SRankPlayerInfo player;
    // ArenaAwardOf turns a rank of 0 into the award row for rank 1. A rank of 10 gives the row
    // whose rank is 100.
    player.rank = 0;  // shown as 1
    EXPECT_EQ(ArenaAwardOf(player)->rank, 1u);
    player.rank = 10;
    EXPECT_EQ(ArenaAwardOf(player)->rank, 100u);
}

} // namespace full_load_test
