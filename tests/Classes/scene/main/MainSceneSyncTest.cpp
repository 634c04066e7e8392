// The main scene's data-sync hub through the fake game server: the status
// sync's notices in their order, the skill, mercenary, guild, news and
// small messages written into the player data, and malformed values
// (ability types past the table, too many skills, unknown guild results)
// refused without harm.
#include <gtest/gtest.h>

#include <algorithm>

#include "Classes/protocol/FightMessages.h"
#include "Classes/protocol/GuildMessages.h"
#include "Classes/scene/battle/BattelStatistics.h"
#include "tests/Classes/scene/main/MainSceneHubTestSupport.h"

namespace main_scene_sync_test {

using namespace hubtest;
using chartest::equipment;
using chartest::stack;
using tables::sample::equipmentId;

namespace {

// The fixture reads and writes the singleton's m_PlayerData directly, which is the same record the
// handlers under test change.
class MainSceneSyncTest : public HubTest {
protected:
    static S2C_CharacterData& player() { return DPlayerData::GetInstance()->m_PlayerData; }
    // Returns the first mercenary with the id, or null when there is none. Duplicate ids are
    // allowed, so the original entry hides an appended one with the same id.
    static SMercenaryData* mercenary(uint32_t id)
    {
        for (SMercenaryData& m : player().mercenaryList.mercenaries)
            if (m.baseData.id == id) return &m;
        return nullptr;
    }
};

} // namespace

TEST_F(MainSceneSyncTest, AStatusSyncReachesEveryCallbackInRegistryOrderThenCompletesUnderTheScene)
{
    startMainScene();
    std::vector<std::string> heard;
    // Two recorders write "<name> <notice>" lines into heard. Only onScreen goes under the current
    // layer.
    Recorder* onScreen = new Recorder("shown", &heard);
    Recorder* offScreen = new Recorder("hidden", &heard);
    sceneMain()->GetCurrentLayer()->addChild(onScreen);
    // The layer now holds the only reference to onScreen. The test keeps its own reference to
    // offScreen until the end.
    onScreen->release();

    S2C_SyncPlayerStatus sync;
    // Flag 1 must still be set when the completion is reported, and getSyncFlags must read 0
    // afterwards.
    sync.syncFlags = 1;
    // The item changes remove the bag helm, change and re-add the bag body under the same unique
    // id, update the warehouse potions, and add item 9001 from a pickup.
    sync.items = {
        change(PACKAGE_TYPE_BACKPACK, chartest::kBagHelm, ItemPtr()),
        // The same unique id leaves and comes back changed: the removal goes
        // first whatever the order in the list.
        change(PACKAGE_TYPE_BACKPACK, chartest::kBagBody, equipment(chartest::kBagBody, equipmentId(3, 0, 20))),
        change(PACKAGE_TYPE_BACKPACK, chartest::kBagBody, ItemPtr()),
        change(PACKAGE_TYPE_WAREHOUSE, chartest::kPotions, stack(chartest::kPotions, tables::sample::kSupplementBase + 1, 15, false)),
        change(PACKAGE_TYPE_BACKPACK, 9001, equipment(9001, equipmentId(5, 0, 10)), ITEM_SOURCE_PICKUP),
    };
    // Money goes from 5000 to 6000, and exp takes a value above 32 bits. skillSet and prop type 23
    // produce no prop notice in the expected list.
    sync.props = {prop(SYNC_PROP_TYPE_money, 6000), prop(SYNC_PROP_TYPE_exp, 5000000000LL),
                  prop(SYNC_PROP_TYPE_skillSet, 1), prop(23, 7)};
    sync.relations.resize(1);
    // Only the battle-power change is reported (1234 to 1300). ABILITY_COUNT and 4000000000 lie
    // past the ability table and notify no one.
    sync.abilities = {ability(ABILITY_TYPE_BATTLE_POWER, 1300), ability(ABILITY_TYPE_ABILITY_COUNT, 9),
                      ability(4000000000u, 9)};
    fromServer(sync);
    // The completion line is the last one heard, so waiting for "complete" waits for the whole
    // sync.
    ASSERT_TRUE(waitUntil([&] { return !heard.empty() && heard.back().find("complete") != std::string::npos; }));

    const std::string bagBody = std::to_string(equipmentId(3, 0, 1)), newBody = std::to_string(equipmentId(3, 0, 20));
    const std::string potion = std::to_string(tables::sample::kSupplementBase + 1);
    // Removals come first and then the other item notices in list order, so the body's removal
    // precedes its re-add even though the list has them the other way round. Props follow the
    // items, and abilities follow the props.
    const std::vector<std::string> notices = {
        "item remove 0 6002 new=- old=" + std::to_string(equipmentId(2, 0, 1)),
        "item remove 0 6003 new=- old=" + bagBody,
        "item add 0 6003 new=" + newBody + " old=-",
        "item update 2 8001 new=" + potion + " old=" + potion,
        "item add 0 9001 new=" + std::to_string(equipmentId(5, 0, 10)) + " old=-",
        "prop 4 5000 6000",
        "prop 1 0 5000000000",
        "ability 16 1234 1300",
    };
    // Registry order is the order of the objects' addresses.
    std::vector<std::string> names = {"shown", "hidden"};
    // Both recorders hear each notice before the next notice starts. Their relative order follows
    // their addresses compared as SyncCallback pointers, so names is swapped to match.
    if (static_cast<SyncCallback*>(offScreen) < static_cast<SyncCallback*>(onScreen)) std::swap(names[0], names[1]);
    std::vector<std::string> expected;
    // With 8 notices and 2 recorders, this gives 16 lines before the one completion line.
    for (const std::string& n : notices)
        for (const std::string& name : names) expected.push_back(name + " " + n);
    // One completion, to the node under the scene only, while the flags
    // still hold.
    expected.push_back("shown complete 4 5 1 3 flags=1");
    EXPECT_EQ(heard, expected);
    // The flags are reset once the completion has been sent.
    EXPECT_EQ(SceneMain::getSyncFlags(), 0u);
    EXPECT_EQ(ItemManager::GetInstance()->GetItem(chartest::kBagBody)->templateId, equipmentId(3, 0, 20));
    EXPECT_EQ(ItemManager::GetInstance()->GetItem(chartest::kBagHelm), nullptr);
    // The 5000000000 exp is kept whole in the 64-bit field.
    EXPECT_EQ(player().playerFullData.playerBaseData.exp, 5000000000ull);
    EXPECT_EQ(player().playerStatus.abilityData[ABILITY_TYPE_BATTLE_POWER], 1300u);

    // A message without changes still completes, and the texts queued
    // meanwhile float at once.
    heard.clear();
    sceneMain()->pushFloatInfo("queued");
    // An empty status sync still ends with a completion, reporting all zeros and flags 0.
    fromServer(S2C_SyncPlayerStatus());
    ASSERT_TRUE(waitUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<std::string>{"shown complete 0 0 0 0 flags=0"});
    // The text pushed before the sync is floated by that completion, which leaves the queue empty.
    EXPECT_TRUE(sceneMain()->GetFloatQueue().empty());
    // This drops the test's reference to offScreen; the layer still owns onScreen.
    offScreen->release();
}

TEST_F(MainSceneSyncTest, SkillAndMercenaryMessagesWriteThePlayerDataWithinTheirTables)
{
    startMainScene();
    // skillSet has four slots and this reference tracks them directly.
    uint32_t (&skills)[4] = player().playerFullData.playerBaseData.skillSet;
    S2C_SetSkill six;
    six.skillIds = {11, 12, 13, 14, 15, 16};
    fromServer(six);
    settle();
    // Of six ids, only the first four are written and the extra two are dropped.
    EXPECT_EQ(std::vector<uint32_t>(skills, skills + 4), (std::vector<uint32_t>{11, 12, 13, 14}));
    // A shorter list leaves the entries after it as they were.
    S2C_SetSkill two;
    two.skillIds = {21, 22};
    fromServer(two);
    settle();
    EXPECT_EQ(std::vector<uint32_t>(skills, skills + 4), (std::vector<uint32_t>{21, 22, 13, 14}));

    S2C_MercenarySetSkill skill;
    skill.mercenaryId = 2;
    skill.skillId = 1299;
    S2C_MercenaryUpdateProp4 props;
    props.mercenaryId = 3;
    for (uint32_t i = 0; i < 4; ++i) props.property4[i] = 40 + i;
    // badSlot names slot 4, which mercenary 1 lacks. stranger names mercenary 42, which is not in
    // the list.
    S2C_UpdateMercenaryEquip equip, badSlot, stranger;
    equip.mercenaryId = 1;
    equip.slot = 2;
    equip.itemUniqueId = 7777;
    badSlot = equip;
    badSlot.slot = 4;
    badSlot.itemUniqueId = 8888;
    stranger = equip;
    stranger.mercenaryId = 42;
    S2C_MercenaryAbilityChange abilities;
    abilities.mercenaryId = 2;
    abilities.changes = {ability(ABILITY_TYPE_BATTLE_POWER, 900), ability(ABILITY_TYPE_ABILITY_COUNT, 5),
                         ability(ABILITY_TYPE_ENDURANCE, 30)};
    S2C_MercenaryAdd add;
    add.mercenaries.mercenaries.resize(2);
    // Mercenary 2 already exists, yet the add appends a second entry with id 2.
    add.mercenaries.mercenaries[0].baseData.id = 2; // appended even when the id is taken
    add.mercenaries.mercenaries[1].baseData.id = 9;
    fromServer(skill);
    fromServer(props);
    fromServer(equip);
    fromServer(badSlot);
    fromServer(stranger);
    fromServer(abilities);
    fromServer(add);
    // All seven messages are queued before a single settle(), so they are handled in the order
    // sent.
    settle();

    EXPECT_EQ(mercenary(2)->baseData.skillid, 1299u);
    EXPECT_EQ(std::vector<uint32_t>(mercenary(3)->baseData.property4, mercenary(3)->baseData.property4 + 4),
              (std::vector<uint32_t>{40, 41, 42, 43}));
    EXPECT_EQ(mercenary(1)->baseData.inventory[2], 7777u);
    // The refused slot-4 write leaves inventory[3] at 0 and logs the mercenary and slot.
    EXPECT_EQ(mercenary(1)->baseData.inventory[3], 0u) << "slot 4 does not exist";
    EXPECT_TRUE(log->contains("mercenary 1 equipment slot 4 does not exist"));
    EXPECT_EQ(mercenary(2)->statusData.abilityData[ABILITY_TYPE_BATTLE_POWER], 900u);
    EXPECT_EQ(mercenary(2)->statusData.abilityData[ABILITY_TYPE_ENDURANCE], 30u);
    // ABILITY_COUNT is past the table: battle power and endurance are written, and that one entry
    // is logged and skipped.
    EXPECT_TRUE(log->contains("mercenary 2 ability 27 does not exist"));
    const auto& list = player().mercenaryList.mercenaries;
    // The sample list held three mercenaries; with both appended entries the count is 5.
    // mercenary(2) still finds the original one at a lower index.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[3].baseData.id, 2u);
    EXPECT_EQ(list[4].baseData.id, 9u);
}

TEST_F(MainSceneSyncTest, OnlyAnOkNamingTheNewGuildMakesThePlayerItsPresident)
{
    startMainScene();
    strings({{"SD2_CREATE_FACTION_NOT_ENOUGH_LEVEL", "Guilds from level %u"},
             {"SD2_CREATE_FACTION_NAME_DUPLICATE", "That name is taken"}});
    struct Case {
        uint32_t result;
        uint64_t id;
        bool created;
        // A null `shown` means no box is expected, and then the log must name the result instead.
        const char* shown; // the message box text, or null
    } cases[] = {
        {CREATE_FACTION_RESULT_OK, 900, true, nullptr},
        {CREATE_FACTION_RESULT_OK, 0, false, nullptr},
        {4, 901, false, nullptr},
        {9, 902, false, nullptr},
        {CREATE_FACTION_RESULT_NOT_ENOUGH_LEVEL, 903, false, "Guilds from level 20"},
        {CREATE_FACTION_RESULT_NAME_DUPLICATE, 904, false, "That name is taken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // The state, faction and career are reset for each case, so one case's creation cannot
        // carry into the next.
        sceneMain()->ChangeState(MSS_ROOT);
        player().factionId = 0;
        player().factionCareer = FACTION_CAREER_CIVILIAN;
        S2C_CreateFaction m;
        m.result = c.result;
        m.factionId = c.id;
        fromServer(m);
        settle();
        EXPECT_EQ(player().factionId, c.created ? c.id : 0u);
        EXPECT_EQ(player().factionCareer, c.created ? FACTION_CAREER_PRESIDENT : FACTION_CAREER_CIVILIAN);
        EXPECT_EQ(sceneMain()->GetCurrentState(), c.created ? MSS_FACTION : MSS_ROOT);
        EXPECT_EQ(boxText(topBox()), c.shown ? c.shown : "");
        if (!c.created && !c.shown) {
            EXPECT_TRUE(log->contains("guild creation answered " + std::to_string(c.result)));
        }
        // Clears the box so the next case's topBox sees only its own popup.
        UIHelperOverlayer::sharedLayerEx()->ClearPopup();
    }
}

TEST_F(MainSceneSyncTest, LeavingTheGuildAndAppointmentsConcernOnlyThePlayer)
{
    startMainScene();
    strings({{"SD_KICK_CLUB_TIP", "You were asked to leave"}});
    const uint64_t me = DPlayerData::GetInstance()->GetLocalPlayerid();
    S2C_FactionAppoint appoint;
    appoint.roleId = me;
    appoint.post = FACTION_CAREER_VICE_PRESIDENT;
    S2C_FactionExit other;
    other.roleId = me + 1;
    other.reason = 1;
    // The appointment names the player and so sets the career. The exit names another role, so the
    // sample's faction 77 stays and no box opens.
    fromServer(appoint);
    fromServer(other);
    settle();
    EXPECT_EQ(player().factionCareer, FACTION_CAREER_VICE_PRESIDENT);
    EXPECT_EQ(player().factionId, 77u);
    EXPECT_EQ(topBox(), nullptr);

    // The same exit addressed to the player clears the id, name and career, shows the kick tip and
    // moves to MSS_FACTION_LIST.
    S2C_FactionExit mine = other;
    mine.roleId = me;
    fromServer(mine);
    settle();
    EXPECT_EQ(player().factionId, 0u);
    EXPECT_EQ(player().factionName, "");
    EXPECT_EQ(player().factionCareer, 0u);
    EXPECT_EQ(boxText(topBox()), "You were asked to leave");
    EXPECT_EQ(sceneMain()->GetCurrentState(), MSS_FACTION_LIST);
}

TEST_F(MainSceneSyncTest, NewsIsShownOnceWithItsPostDate)
{
    startMainScene();
    strings({{"SD_NewsPostDate", "%u-%u-%u: "}, {"SD_NEWS_TITLE", "News"}});
    DPlayerData* p = DPlayerData::GetInstance();
    // Starts from no news seen, with the news check on.
    p->SetNewsId(0);
    p->m_bNewsCheck = true;
    S2C_UpdateNews news;
    news.newsId = 2026030401;
    news.text = "Servers merge";
    // Nothing seen yet: the first news only starts the count.
    fromServer(news);
    settle();
    EXPECT_EQ(topBox(), nullptr);
    // With nothing seen, the first news shows no box and only sets the stored id to 1.
    EXPECT_EQ(p->GetNewsId(), 1);

    fromServer(news);
    settle();
    // The second arrival shows the text after the post date. The date is made of the three numbers
    // that the "%u-%u-%u: " format takes from the news id, and the id is then stored.
    EXPECT_EQ(boxText(topBox()), "2026-3-4: Servers merge");
    EXPECT_EQ(p->GetNewsId(), 2026030401);
    UIHelperOverlayer::sharedLayerEx()->ClearPopup();
    fromServer(news);
    settle();
    // The id equals the stored one, so the same news does not show a third time.
    EXPECT_EQ(topBox(), nullptr) << "the same news again";
}

TEST_F(MainSceneSyncTest, SmallMessagesReachTheirStores)
{
    startMainScene();
    S2C_AchievementNextServerOpenDay day;
    day.day = 6;
    S2C_AnswerStatistics statistics;
    statistics.statistics.fightCount = 31;
    fromServer(day);
    // Statistics nobody asked to see open nothing; asked for, they show.
    BattelStatistics::NeedShow = false;
    fromServer(statistics);
    settle();
    EXPECT_EQ(SceneMain::GetNextServerOpenDay(), 6u);
    // Without NeedShow, the answer is stored but no popup is pushed onto the current layer.
    EXPECT_EQ(sceneMain()->GetCurrentLayer()->GetPopupStack(), nullptr);
    BattelStatistics::NeedShow = true;
    fromServer(statistics);
    settle();
    EXPECT_NE(dynamic_cast<BattelStatistics*>(sceneMain()->GetCurrentLayer()->GetPopupStack()), nullptr);
    BattelStatistics::NeedShow = false;
    EXPECT_EQ(selfIntroduce(), "mark 2");
}

} // namespace main_scene_sync_test
