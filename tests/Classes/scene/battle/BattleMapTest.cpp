// The battle map over the idle battle screen: the entries with the current
// map and the lock covers, the map change, boss challenges, sweeps and
// bought challenges with their requests, and the drop list built from the
// server's drop levels, four icons to a row.
#include <gtest/gtest.h>

#include "Classes/TemplateData.h"
#include "Classes/protocol/FightMessages.h"
#include "Classes/scene/battle/BattelStatistics.h"
#include "Classes/scene/battle/BattleMap.h"
#include "Classes/scene/battle/LayerBattle.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "tests/support/MainSceneHarness.h"

namespace battle_map_test {

using namespace mainscenetest;
namespace pgs = protocol::game_server;

namespace {

// The sample scene table: maps 1000001 to 1000003.
class BattleMapTest : public MainSceneTest {
protected:
    BattleMap* openMap(uint32_t totalCharge = chartest::sampleCharacter().playerFullData.playerBaseData.totalCharge)
    {
        // The texts are set before the scene starts, so each box the map opens shows these known
        // strings, which the tests compare word for word.
        strings({{"SD_CHANGEMAP_CONF", "Go to %s?"},
                 {"SD_NextToCB", "Next: the boss of %s"},
                 {"SD_BOSS_SWEEP_NOT_VIPLEVEL", "Sweeping needs VIP"},
                 {"SD_BOSS_SWEEP", "Sweep this boss?"},
                 {"SD_BOSS_SWEEP_NOT", "No challenges left"},
                 {"BuyBossTimes", "Buy a challenge?"}});
        pgs::S2C_CharacterData c = chartest::sampleCharacter();
        pgs::SPlayerBaseData& b = c.playerFullData.playerBaseData;
        b.sceneId = 1000001;
        b.mapLine = 2;
        b.bossChallengeTimes = 1;
        b.totalCharge = totalCharge;
        startMainScene(nullptr, c);
        sceneMain()->ChangeState(MSS_BATTLE);
        // The layer is kept in the fixture, so tests can search its root widget and popup stack
        // after the map has closed.
        battle = dynamic_cast<LayerBattle*>(sceneMain()->GetCurrentLayer());
        EXPECT_NE(battle, nullptr);
        if (!battle) return nullptr;
        BattleMapNFBSelectShow(battle);
        // Lets 0.4 s pass before the dialog is read from the top of the popup stack.
        advance(0.4f);
        return dynamic_cast<BattleMap*>(topDialog());
    }

    // Any widget that is not a ListView, null included, gives an empty vector, which the drop test
    // uses to see an empty list.
    static std::vector<engine::gui::Widget*> items(engine::gui::Widget* listWidget)
    {
        std::vector<engine::gui::Widget*> out;
        if (auto* list = dynamic_cast<engine::gui::ListView*>(listWidget))
            for (unsigned int i = 0; i < list->getItems()->count(); ++i)
                out.push_back(static_cast<engine::gui::Widget*>(list->getItems()->objectAtIndex(i)));
        return out;
    }

    static engine::gui::Widget* part(engine::gui::Widget* row, const char* name)
    {
        return UIHelperOverlayer::seekWidgetByName(row, name).get();
    }

    // Entries are tagged with their scene id, so a map is found by its tag; an id missing from the
    // list gives null.
    engine::gui::Widget* entry(BattleMap* map, int sceneId)
    {
        for (engine::gui::Widget* e : items(dialogWidget(map, "map_list")))
            if (e->getTag() == sceneId) return e;
        return nullptr;
    }

    LayerBattle* battle = nullptr;
};

TEST_F(BattleMapTest, EntriesShowTheCurrentMapAndLockTheMapsBeyondTheMapLine)
{
    BattleMap* map = openMap();
    ASSERT_NE(map, nullptr);
    std::vector<engine::gui::Widget*> entries = items(dialogWidget(map, "map_list"));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]->getTag(), 1000001);
    EXPECT_TRUE(part(entries[0], "img_cur")->isVisible());
    EXPECT_FALSE(part(entries[1], "img_cur")->isVisible());
    // The current map's entry is the one tinted with green 0; the others keep green 255.
    EXPECT_EQ(entries[0]->getColor().g, 0);
    EXPECT_EQ(entries[1]->getColor().g, 255);
    const bool locked[] = {false, false, true};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(part(entries[i], "img_disabled")->isEnabled(), locked[i]) << i;
        // Each boss button carries its entry's scene id as its tag, the same number the fight
        // request later sends as its target.
        EXPECT_EQ(part(entries[i], "btn_pkBoss")->getTag(), entries[i]->getTag());
        EXPECT_TRUE(part(entries[i], "btn_pkBoss")->isEnabled());
        EXPECT_FALSE(part(entries[i], "btn_sweepboss")->isEnabled());
    }
    EXPECT_EQ(dynamic_cast<engine::gui::Label*>(part(entries[1], "lbl_mapname"))->getStringValue(),
              std::string("Dark Forest"));
    // Two of three maps open: the list opens a third of the way down.
    EXPECT_FLOAT_EQ(map->GetScrollFraction(), 1.f / 3.f);
    EXPECT_EQ(dialogText(map, "lbl_left"), "1");
    pgs::S2C_SyncPlayerStatus sync;
    sync.props.push_back(pgs::PropModify{});
    sync.props.back().propType = pgs::SYNC_PROP_TYPE_bossChallengeTimes;
    sync.props.back().value = 3;
    // The sync goes through the fake server, so the label is polled until it shows the new count
    // of 3.
    fromServer(sync);
    ASSERT_TRUE(waitUntil([&] { return dialogText(map, "lbl_left") == "3"; }));

    // The check box swaps the boss buttons for sweep buttons on every
    // entry, and back.
    auto* box = dynamic_cast<engine::gui::CheckBox*>(dialogWidget(map, "CBox_Opensweepboss"));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->getSelectedState());
    for (bool sweep : {true, false}) {
        pressWidget(box);
        for (engine::gui::Widget* e : entries) {
            EXPECT_EQ(part(e, "btn_sweepboss")->isEnabled(), sweep);
            EXPECT_EQ(part(e, "btn_pkBoss")->isEnabled(), !sweep);
        }
    }
}

TEST_F(BattleMapTest, AnotherMapIsAskedForBeforeTheChangeIsSent)
{
    BattleMap* map = openMap();
    ASSERT_NE(map, nullptr);
    pressWidget(part(entry(map, 1000001), "lbl_mapname")); // the current map: nothing
    EXPECT_EQ(messageBox(), nullptr);
    pressWidget(part(entry(map, 1000002), "lbl_mapname"));
    EXPECT_EQ(messageText(), "Go to Dark Forest?");
    // Declining sends no change and leaves the map on top.
    answerMessage(false);
    EXPECT_FALSE(sentSince<pgs::C2S_ChangeMap>());
    EXPECT_EQ(topDialog(), map);
    pressWidget(part(entry(map, 1000002), "lbl_mapname"));
    // Accepting sends the change for map 1000002, and after 0.4 s the map has closed.
    answerMessage(true);
    pgs::C2S_ChangeMap change;
    ASSERT_TRUE(toServer(change));
    EXPECT_EQ(change.mapId, 1000002u);
    advance(0.4f);
    EXPECT_EQ(topDialog(), nullptr);
}

TEST_F(BattleMapTest, BossChallengeGoesToTheServerAndTheBattleScreenSaysWhatIsNext)
{
    BattleMap* map = openMap();
    ASSERT_NE(map, nullptr);
    // A boss challenge is fight type 1, with the entry's scene id as its target.
    pressWidget(part(entry(map, 1000002), "btn_pkBoss"));
    pgs::C2S_RequestFight fight;
    ASSERT_TRUE(toServer(fight));
    EXPECT_EQ(fight.fightType, 1u);
    EXPECT_EQ(fight.targetId, 1000002u);
    engine::gui::Widget* state = UIHelperOverlayer::seekWidgetByName(battle->getRootWidget(), "lbl_state").get();
    ASSERT_NE(state, nullptr);
    // Drawn: every node up to the scene visible, every widget enabled (the
    // toolkit draws no disabled widget).
    for (engine::CCNode* n = state; n; n = n->getParent()) {
        EXPECT_TRUE(n->isVisible()) << "a hidden node above the boss line";
        if (auto* w = dynamic_cast<engine::gui::Widget*>(n)) {
            EXPECT_TRUE(w->isEnabled()) << w->getName();
        }
    }
    // The line uses SD_NextToCB with the map's name: "Next: the boss of %s" becomes "Next: the
    // boss of Dark Forest".
    auto* rich = dynamic_cast<UIStaticRichText*>(state);
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(std::string(rich->getStringValue()), "Next: the boss of Dark Forest");
    advance(0.4f);
    EXPECT_EQ(topDialog(), nullptr);
}

TEST_F(BattleMapTest, SweepsNeedAVipLevelAndAChallengeLeft)
{
    // No VIP level: refused even with a challenge left.
    BattleMap* map = openMap(0);
    ASSERT_NE(map, nullptr);
    // Ticking the box swaps in the sweep buttons, so the presses below reach btn_sweepboss.
    pressWidget(dialogWidget(map, "CBox_Opensweepboss"));
    pressWidget(part(entry(map, 1000002), "btn_sweepboss"));
    EXPECT_EQ(messageText(), "Sweeping needs VIP");
    answerMessage(true);

    // The player's data is changed in place, so the map that is still open sees the new charge and
    // challenge count at its next press.
    pgs::SPlayerBaseData& b = DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData;
    b.totalCharge = chartest::sampleCharacter().playerFullData.playerBaseData.totalCharge;
    b.bossChallengeTimes = 0;
    pressWidget(part(entry(map, 1000002), "btn_sweepboss"));
    EXPECT_EQ(messageText(), "No challenges left");
    answerMessage(true);
    // Neither refusal sends a sweep request.
    EXPECT_FALSE(sentSince<pgs::C2S_DropItem>());

    // With the VIP level back and two challenges left, the sweep is confirmed and sent for map
    // 1000002.
    b.bossChallengeTimes = 2;
    pressWidget(part(entry(map, 1000002), "btn_sweepboss"));
    EXPECT_EQ(messageText(), "Sweep this boss?");
    answerMessage(true);
    pgs::C2S_DropItem sweep;
    ASSERT_TRUE(toServer(sweep));
    EXPECT_EQ(sweep.targetId, 1000002u);

    // Buying a challenge asks first.
    pressIn(map, "btn_buy");
    EXPECT_EQ(messageText(), "Buy a challenge?");
    answerMessage(true);
    pgs::C2S_BuyTimes buy;
    ASSERT_TRUE(toServer(buy));
    // A bought challenge is sent as buy type 0.
    EXPECT_EQ(buy.buyType, 0u);
}

TEST_F(BattleMapTest, DropListShowsTheItemsOfTheServersDropLevelsFourToARow)
{
    BattleMap* map = openMap();
    ASSERT_NE(map, nullptr);
    pressWidget(part(entry(map, 1000002), "btn_Lookgive"));
    std::string request;
    ASSERT_TRUE(jsonToServer("droplevellist", request));
    // The drop request is JSON, with the scene id sent as a string.
    EXPECT_EQ(request, "{\"ptype\":\"droplevellist\",\"dropid\":\"1000002\"}");
    advance(0.4f);
    auto* drops = dynamic_cast<BattleMap_ItemsPanel*>(topDialog());
    ASSERT_NE(drops, nullptr);
    // The panel opens before any reply has come, so its list starts empty.
    EXPECT_TRUE(items(dialogWidget(drops, "map_list")).empty());

    // The icons of levels 1 and 10 of the sample item table; level 999 has
    // no drop list.
    size_t icons = 0;
    // Only levels 1 and 10 add icons; level 999 has no drop list.
    for (unsigned int level : {1u, 10u})
        if (const std::vector<unsigned int>* list = TemplateData::Instance()->FindDropLvList(level)) icons += list->size();
    // More than four icons means at least two rows, so both the full-row case and the last-row
    // case below are checked.
    ASSERT_GT(icons, 4u);
    server->sendJson("{\"ptype\":\"droplevellist\",\"data\":[1,999,10]}");
    // All three levels are kept as drop ids, 999 included, even though it adds no icons.
    ASSERT_TRUE(waitUntil([&] { return drops->GetDropIds().size() == 3; }));
    std::vector<engine::gui::Widget*> rows = items(dialogWidget(drops, "map_list"));
    // Rows round up: 9 icons give (9 + 3) / 4 = 3 rows.
    ASSERT_EQ(rows.size(), (icons + 3) / 4);
    for (size_t r = 0; r < rows.size(); ++r) {
        // Full rows hold 4 icons; the last holds the rest. With 9 icons that is 9 - 4 * 2 = 1.
        const size_t inRow = r + 1 < rows.size() ? 4 : icons - 4 * r;
        EXPECT_EQ(rows[r]->getChildrenCount(), inRow) << r;
        EXPECT_EQ(rows[r]->getSize().width, 420);
        for (unsigned int i = 0; i < inRow; ++i) {
            engine::CCNode* icon = rows[r]->getChildByTag(static_cast<int>(i));
            ASSERT_NE(icon, nullptr);
            // Icons stand 130 apart from x 80: 80, 210, 340 and 470.
            EXPECT_EQ(icon->getPositionX(), i * 130.f + 80.f);
            EXPECT_EQ(icon->getZOrder(), 999);
        }
    }
    // A reply that is not a list of drop levels changes nothing.
    server->sendJson("{\"ptype\":\"droplevellist\",\"data\":[1,\"x\"]}");
    server->sendJson("{\"ptype\":\"droplevellist\",\"data\":{}}");
    server->sendJson("{\"ptype\":\"droplevellist\",\"data\":[10]}");
    // Only the last reply is a list of numbers, so the ids go from three to one only when it
    // arrives.
    ASSERT_TRUE(waitUntil([&] { return drops->GetDropIds().size() == 1; }));
}

TEST_F(BattleMapTest, TheBattleScreenOpensOneGuideAtATime)
{
    openMap();
    ASSERT_NE(battle, nullptr);
    // Clearing the stack first means every guide counted comes from the two calls below.
    battle->ClearPopup();
    battle->ShowToBeStrong();
    battle->ShowToBeStrong();
    int guides = 0;
    // The loop walks from the top popup through each parent, counting guide dialogs; the second
    // ShowToBeStrong must not add another one.
    for (UILayerEx::UIPopupLayer* p = battle->GetPopupStack(); p; p = p->GetParent())
        if (dynamic_cast<DlgToBStronger*>(p)) ++guides;
    EXPECT_EQ(guides, 1);
}

} // namespace

} // namespace battle_map_test
