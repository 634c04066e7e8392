// The main scene: the switch from the login flow with the messages that
// arrive meanwhile, the thirteen states with their layers, and the HUD's
// top bar following the player data.
#include <gtest/gtest.h>

#include <typeinfo>

#include "Classes/protocol/AccountMessages.h"
#include "Classes/scene/social/LayerArena.h"
#include "Classes/scene/items/LayerBag.h"
#include "Classes/scene/items/LayerEquip.h"
#include "Classes/scene/social/LayerFaction.h"
#include "Classes/scene/social/LayerFactionList.h"
#include "Classes/scene/social/LayerPet.h"
#include "Classes/scene/battle/LayerSkill.h"
#include "Classes/scene/social/LayerMall.h"
#include "Classes/scene/social/LayerMallBuyCoin.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/protocol/FightMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "Classes/scene/battle/BattelStatistics.h"
#include "tests/support/MainSceneHarness.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "Classes/AppDelegate.h"
#include "Classes/GameDataServices.h"
#include "Classes/network/NetServices.h"
#include "Classes/scene/login/SceneLogin.h"
#include "proj.linux/LocalPackages.h"

namespace main_scene_test {

using namespace mainscenetest;
using protocol::game_server::S2C_SyncPlayerStatus;

namespace {

// Builds a status sync carrying one prop change; moneySync wraps it for money.
S2C_SyncPlayerStatus propSync(protocol::game_server::SYNC_PROP_TYPE type, int64_t value)
{
    S2C_SyncPlayerStatus m;
    protocol::game_server::PropModify p;
    p.propType = type;
    p.value = value;
    m.props.push_back(p);
    return m;
}

S2C_SyncPlayerStatus moneySync(int64_t money)
{
    return propSync(protocol::game_server::SYNC_PROP_TYPE_money, money);
}

} // namespace

TEST_F(MainSceneTest, MessagesDuringTheSwitchAreHandledAfterRegistrationInArrivalOrder)
{
    // Sees every gold change the main scene hands out.
    struct GoldChanges : SyncCallback {
        // Only money changes are kept, as (old, new) pairs in the order heard.
        std::vector<std::pair<long long, long long>> seen;
        void OnPropUpdate(protocol::game_server::SYNC_PROP_TYPE type, long long from, long long to) override
        {
            if (type == protocol::game_server::SYNC_PROP_TYPE_money) seen.emplace_back(from, to);
        }
    } gold;
    // Both syncs are sent while the login flow hands over to the main scene. They must wait until
    // the scene's callbacks are registered and then be handled in arrival order.
    startMainScene([](testsupport::FakeGameServer& s) { s.send(moneySync(6000)).send(moneySync(6500)); });
    ASSERT_TRUE(login.switched);
    // The coin label shows the last value only after both syncs are handled, so the test polls
    // frame by frame.
    ASSERT_TRUE(testsupport::pollUntil([&] { return labelText("lbm_coin") == "6500"; }, frame()));
    EXPECT_FALSE(link->IsPaused());
    // The sample record starts at 5000, so each pair continues from the previous new value.
    const std::vector<std::pair<long long, long long>> expected = {{5000, 6000}, {6000, 6500}};
    EXPECT_EQ(gold.seen, expected);
    EXPECT_EQ(DPlayerData::GetInstance()->GetGold(), 6500u);
}

TEST_F(MainSceneTest, FloatingTextsStackDownAndTheLayerScrollsThemUp)
{
    startMainScene();
    SceneMain* s = sceneMain();
    // Floats whatever start-up queued, and the 5 s that follow let those texts go.
    s->updateFloatInfo(); // whatever the start-up queued
    advance(5.0f);
    ASSERT_EQ(s->GetFloatLayer()->getChildrenCount(), 0u);
    for (int i = 0; i < 14; ++i) s->pushFloatInfo(("line " + std::to_string(i)).c_str());
    // A null text adds nothing: 14 pushes yield 14 children.
    s->pushFloatInfo(nullptr);
    s->updateFloatInfo();
    EXPECT_TRUE(s->GetFloatQueue().empty());
    ASSERT_EQ(s->GetFloatLayer()->getChildrenCount(), 14u);
    // Thirteen near texts (targets 0 to -480) and one far: the layer moves
    // up 20 for each near one, then 40 for the far one.
    EXPECT_EQ(s->GetFloatLayer()->getPositionY(), 480.f);
    // The 2.1 s covers the whole scroll, which is 13 near steps of 20 (260) plus the far step of
    // 40, so the layer ends near 480 + 300 = 780.
    advance(0.5f + 1.3f + 0.1f + 0.2f);
    EXPECT_NEAR(s->GetFloatLayer()->getPositionY(), 480.f + 260.f + 40.f, 0.5f);
    // The texts go after their 3 s.
    advance(4.0f);
    EXPECT_EQ(s->GetFloatLayer()->getChildrenCount(), 0u);
}

TEST_F(MainSceneTest, HudTopBarShowsThePlayerRecordAndFollowsSyncs)
{
    startMainScene();
    EXPECT_EQ(sceneMain()->GetCurrentState(), MSS_ROOT);
    // These values come from the sample character's record.
    EXPECT_EQ(labelText("lbl_lv"), "25");
    EXPECT_EQ(labelText("lbl_power"), "1234");
    EXPECT_EQ(labelText("lbm_zuanshi"), "300");
    // Currency: the value below ten thousand, else its ten-thousands with
    // the mark and, for diamonds, the first decimal.
    struct Case {
        uint32_t money, cristal;
        const char *coin, *zs, *decimal;
        bool coinMark, decimalShown;
    } cases[] = {
        {9999, 15000, "9999", "1", "5", false, true},
        {10000, 10000, "1", "1", nullptr, true, false},
        {25999, 9999, "2", "9999", nullptr, true, false},
    };
    LayerRoot* root = LayerRoot::sharedLayerRoot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money);
        // Each value is set and then UpdateUI redraws the top bar from it.
        sceneMain()->OnPropUpdate(protocol::game_server::SYNC_PROP_TYPE_money, c.money);
        sceneMain()->OnPropUpdate(protocol::game_server::SYNC_PROP_TYPE_cristal, c.cristal);
        root->UpdateUI();
        EXPECT_EQ(labelText("lbm_coin"), c.coin);
        EXPECT_EQ(shown("lbm_coin:img_coin"), c.coinMark);
        EXPECT_EQ(labelText("lbm_zuanshi"), c.zs);
        // The decimal label is only checked for diamond amounts with the mark.
        if (c.cristal >= 10000) {
            EXPECT_EQ(shown("img_zs:lbm_c"), c.decimalShown);
            if (c.decimal) {
                EXPECT_EQ(labelText("img_zs:lbm_c"), c.decimal);
            }
        }
    }
}

// An amount of ten thousand or more reads as its ten-thousands followed by
// the ten-thousand mark, on the amount's own line: the mark centred on the
// digits' line, right after them without covering them, and the diamonds'
// first decimal on the same line after the mark.
TEST_F(MainSceneTest, TheTenThousandMarkFollowsTheAmountOnItsLine)
{
    startMainScene();
    // A missing widget records a failure and yields an empty rect, so the remaining checks still
    // run.
    auto box = [&](const char* path) {
        engine::gui::Widget* w = widget(path);
        if (!w) ADD_FAILURE() << path << " is missing";
        return w ? screenBox(w) : engine::CCRect();
    };
    // The mark's vertical centre must be within 2 of the digits' centre, and its left edge between
    // 2 left and 8 right of the digits' right edge.
    auto follows = [&](const char* amount, const char* mark) {
        SCOPED_TRACE(std::string(mark) + " after " + amount);
        const engine::CCRect digits = box(amount), sign = box(mark);
        EXPECT_NEAR(sign.getMidY(), digits.getMidY(), 2.f) << "on the amount's line";
        EXPECT_GE(sign.getMinX(), digits.getMaxX() - 2.f) << "covers the digits";
        EXPECT_LE(sign.getMinX(), digits.getMaxX() + 8.f) << "apart from the digits";
    };
    struct Case {
        uint32_t amount;
        const char* shown;
        bool mark;
        const char* decimal; // the diamonds' first decimal, or none
    } cases[] = {
        {9999, "9999", false, nullptr},
        {10000, "1", true, nullptr},
        {12345, "1", true, "2"},
        {1000000, "100", true, nullptr},
        {4294967295u, "429496", true, "7"},
    };
    LayerRoot* root = LayerRoot::sharedLayerRoot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        // Money and diamonds get the same amount, so both lines are checked against one expected
        // text.
        sceneMain()->OnPropUpdate(protocol::game_server::SYNC_PROP_TYPE_money, c.amount);
        sceneMain()->OnPropUpdate(protocol::game_server::SYNC_PROP_TYPE_cristal, c.amount);
        root->UpdateUI();
        EXPECT_EQ(labelText("lbm_coin"), c.shown);
        EXPECT_EQ(labelText("lbm_zuanshi"), c.shown);
        EXPECT_EQ(shown("lbm_coin:img_coin"), c.mark);
        EXPECT_EQ(shown("lbm_zuanshi:img_zs"), c.mark);
        if (c.mark) {
            follows("lbm_coin", "lbm_coin:img_coin");
            follows("lbm_zuanshi", "lbm_zuanshi:img_zs");
        }
        if (c.mark) {
            EXPECT_EQ(shown("img_zs:lbm_c"), c.decimal != nullptr);
        }
        if (c.decimal) {
            EXPECT_EQ(labelText("img_zs:lbm_c"), c.decimal);
            // The decimal must follow the diamond mark the same way the mark follows the digits.
            follows("lbm_zuanshi:img_zs", "img_zs:lbm_c");
        }
    }
}

TEST_F(MainSceneTest, HudAsksForTheVipGiftStateWhenItsLayoutIsBuilt)
{
    startMainScene();
    protocol::game_server::C2S_JsonMsg ask;
    ASSERT_TRUE(toServer(ask));
    // Building the HUD layout sends exactly this JSON request to the server.
    EXPECT_EQ(ask.json, "{\"ptype\":\"vipgift_state\"}");
}

TEST_F(MainSceneTest, HudFloatsEveryChangeOfAShownValue)
{
    // The notices are given by the test itself and the queue is read before
    // the next second empties it.
    strings({{"SYNC_PROP_TYPE_CRISTAL", "Diamonds"}, {"SYNC_PROP_TYPE_LEVEL", "Level %u"},
             {"ABILITY_TYPE_ENDURANCE", "Endurance"}, {"ABILITY_TYPE_S_DROPEQUIP", "Drops"}});
    startMainScene();
    LayerRoot* hud = LayerRoot::sharedLayerRoot();
    using namespace protocol::game_server;
    struct Case {
        bool ability;
        int type;
        long long from, to;
        const char* floated; // null: nothing floats
    } cases[] = {
        {false, SYNC_PROP_TYPE_cristal, 500, 300, "Diamonds <c=ff0000>- 200"},
        {false, SYNC_PROP_TYPE_cristal, 300, 800, "Diamonds <c=00ff00>+ 500"},
        {false, SYNC_PROP_TYPE_cristal, 300, 300, nullptr},
        {false, SYNC_PROP_TYPE_level, 25, 26, "Level 26"},
        {false, SYNC_PROP_TYPE_sceneId, 1, 2, nullptr},
        {true, ABILITY_TYPE_ENDURANCE, 10, 15, "<c=00ff00>Endurance + 5"},
        {true, ABILITY_TYPE_ENDURANCE, 15, 10, "<c=ff0000>Endurance - 5"},
        {true, ABILITY_TYPE_S_DROPEQUIP, 100, 350, "<c=00ff00>Drops + 2.50%"},
        {true, ABILITY_TYPE_BATTLE_POWER, 100, 350, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The queue may already hold texts, so each case compares its size before and after its
        // own call.
        const size_t before = sceneMain()->GetFloatQueue().size();
        if (c.ability)
            hud->OnAbilityUpdate(static_cast<ABILITY_TYPE>(c.type), static_cast<unsigned int>(c.from),
                                 static_cast<unsigned int>(c.to));
        else
            hud->OnPropUpdate(static_cast<SYNC_PROP_TYPE>(c.type), c.from, c.to);
        const std::vector<std::string>& queue = sceneMain()->GetFloatQueue();
        if (!c.floated) {
            EXPECT_EQ(queue.size(), before);
        } else {
            ASSERT_EQ(queue.size(), before + 1);
            EXPECT_EQ(queue.back(), c.floated);
        }
    }
}

// A level the server raises reaches the analytics package as the client's
// launch wires it: the device as the account, then the new level.
TEST_F(MainSceneTest, ALevelRaisedByTheServerIsReportedToAnalytics)
{
    // Taken back when the test ends, however it ends.
    struct Wiring {
        // Installs the login scene so that the client's launch wiring is in place. The destructor
        // resets the game-data and net services and the AppDelegate hooks, even when an assertion
        // ends the test early.
        Wiring() { installLoginScene(); }
        ~Wiring()
        {
            resetGameDataServices();
            resetNetServices();
            AppDelegate::hooks() = AppDelegate::Hooks();
        }
    } wiring;
    // Starts from an empty analytics event list.
    LocalAnalytics::reset();
    startMainScene([](testsupport::FakeGameServer& s) {
        s.send(propSync(protocol::game_server::SYNC_PROP_TYPE_level, 26));
    });
    const std::string device = DeviceIdentifier::get();
    // The device identifier is a 32-character string, and it is used as the account.
    ASSERT_EQ(device.size(), 32u);
    const std::vector<std::string> levelUp = {"setAccount|" + device, "setLevel|26"};
    EXPECT_TRUE(testsupport::pollUntil(
        [&] {
            const std::vector<std::string>& events = LocalAnalytics::events();
            // Only the last two events are compared, so any earlier start-up events do not matter.
            return events.size() >= 2 && std::vector<std::string>(events.end() - 2, events.end()) == levelUp;
        },
        frame()))
        << "analytics saw: " << testing::PrintToString(LocalAnalytics::events());
}

TEST_F(MainSceneTest, TheHireHandAppearsFromLevelTenOncePerDevice)
{
    auto character = chartest::sampleCharacter();
    character.playerFullData.playerBaseData.level = 9;
    // Clears the per-device key, and the character starts at level 9, so the hand must not show
    // yet.
    engine::CCUserDefault::sharedUserDefault()->setBoolForKey("_Main_btn_hire_", false);
    startMainScene(nullptr, character);
    engine::gui::Widget* hire = sceneMain()->GetMainBar()->getChildByName("btn_hire");
    EXPECT_EQ(tagged::find(hire, -9875), nullptr);

    // Reaching level 10 adds the hand and stores the key as true.
    sceneMain()->OnPropUpdate(protocol::game_server::SYNC_PROP_TYPE_level, 10);
    EXPECT_NE(tagged::find(hire, -9875), nullptr);
    EXPECT_TRUE(engine::CCUserDefault::sharedUserDefault()->getBoolForKey("_Main_btn_hire_"));
    // Pressing the button takes the hand away; it does not come back.
    press("btn_hire");
    EXPECT_EQ(tagged::find(hire, -9875), nullptr);
    // After the press, a further level-up does not bring the hand back.
    sceneMain()->OnPropUpdate(protocol::game_server::SYNC_PROP_TYPE_level, 11);
    EXPECT_EQ(tagged::find(hire, -9875), nullptr);
}

TEST_F(MainSceneTest, ScreensLoadTheLayoutOfTheDeviceOrientation)
{
    struct Case {
        ScreenOrientation orientation;
        const char* root; // null: nothing loads
    } cases[] = {
        {SCREEN_PORTRAITOP, "main-main"},
        {SCREEN_TWITTERLATORLEFT, "main-main_h"},
        {SCREEN_PORTRAIDOWN, "main-main"},
        {SCREEN_TWITTERLATORRIGHT, "main-main_h"},
        {SCREENT_INIT, nullptr},
    };
    // Portrait up and down load "main-main", and both landscape sides load "main-main_h".
    // SCREENT_INIT loads nothing, returns false and leaves the widget null.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        FuncAssemble::purge();
        // Each case purges the cache and sets the orientation.
        overlayGlobals().currentOrientation = c.orientation;
        engine::gui::Widget* widget = nullptr;
        EXPECT_EQ(SceneMain::LoadNewWidgetByScreenOrientation(widget, "main-main"), c.root != nullptr);
        if (!c.root) {
            EXPECT_EQ(widget, nullptr);
            continue;
        }
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->getName(), c.root);
        // The same layout again: nothing changes.
        engine::gui::Widget* again = widget;
        // Loading the layout the widget already holds returns false, keeps the pointer and does
        // not tag it for release.
        EXPECT_FALSE(SceneMain::LoadNewWidgetByScreenOrientation(again, "main-main"));
        EXPECT_EQ(again, widget);
        EXPECT_NE(widget->getTag(), FuncAssemble::kTagToRelease);
    }
    // A rotation hands over to the other layout and lets the old one go.
    overlayGlobals().currentOrientation = SCREEN_PORTRAITOP;
    engine::gui::Widget* widget = nullptr;
    ASSERT_TRUE(SceneMain::LoadNewWidgetByScreenOrientation(widget, "main-main"));
    engine::gui::Widget* portrait = widget;
    overlayGlobals().currentOrientation = SCREEN_TWITTERLATORLEFT;
    // Rotating loads the other layout into the same variable and tags the old widget with
    // kTagToRelease; the final purge then clears it.
    ASSERT_TRUE(SceneMain::LoadNewWidgetByScreenOrientation(widget, "main-main"));
    EXPECT_NE(widget, portrait);
    EXPECT_EQ(portrait->getTag(), FuncAssemble::kTagToRelease);
    FuncAssemble::purge();
}

TEST_F(MainSceneTest, ANameTheLayoutLacksIsLoggedWithItsLayout)
{
    startMainScene();
    // The path is absent from "main-main", so the search returns null and logs the path with the
    // layout's name.
    EXPECT_EQ(UIHelperOverlayer::seekWidgetByName(LayerRoot::sharedLayerRoot()->GetLayout(), "img_header:lbl_buff").get(),
              nullptr);
    EXPECT_TRUE(log->contains("layout \"main-main\" has no widget \"img_header:lbl_buff\""));
    // The expected log line is cleared so that it does not carry into later tests.
    log->clear();
}

TEST_F(MainSceneTest, EveryStateBuildsItsLayerOnEntryAndDropsItOnExit)
{
    startMainScene();
    SceneMain* s = sceneMain();
    LayerRoot* hud = LayerRoot::sharedLayerRoot();
    struct Case {
        int state;
        const std::type_info& type;
        bool shared;
    } cases[] = {
        {MSS_EQUIP, typeid(LayerEquip), false},       {MSS_BAG, typeid(LayerBag), false},
        {MSS_BATTLE, typeid(LayerBattle), false},     {MSS_SKILL, typeid(LayerSkill), false},
        {MSS_PET, typeid(LayerPet), false},           {MSS_FACTION, typeid(LayerFaction), false},
        {MSS_FACTION_LIST, typeid(LayerFactionList), false}, {MSS_ARENA, typeid(LayerArena), false},
        {MSS_MALL, typeid(LayerMall), true},          {MSS_MALL_BUY_COIN, typeid(LayerMallBuyCoin), false},
        {MSS_BATTLE_FIELD, typeid(DlgBattleField), false},
        {MSS_ELITE_BATTLE_FIELD, typeid(DlgEliteBattleField), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // The fade duration is set to 1.0 first, so reading 0.25 afterwards shows that entering a
        // state set it.
        SceneMain::SetFadeDuration(1.0f);
        // Each state builds a layer of its own type, parents it to the scene and registers it
        // under that state.
        s->ChangeState(c.state);
        ASSERT_EQ(s->GetCurrentState(), c.state);
        UILayerEx* layer = s->GetCurrentLayer();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(typeid(*layer), c.type);
        EXPECT_EQ(layer->getParent(), s);
        EXPECT_EQ(s->GetStateLayer(c.state), layer);
        EXPECT_EQ(SceneMain::GetFadeDuration(), 0.25f);
        // The HUD stays, hidden and deaf; the main bar moves into the layer.
        EXPECT_EQ(hud->getParent(), s);
        EXPECT_FALSE(hud->isVisible());
        EXPECT_FALSE(hud->isTouchEnabled());
        // The main bar is reparented into the state layer's root widget; on the return to MSS_ROOT
        // it moves back to the HUD.
        EXPECT_EQ(s->GetMainBar()->getParent(), layer->getRootWidget());
        // The same state again changes nothing.
        s->ChangeState(c.state);
        EXPECT_EQ(s->GetCurrentLayer(), layer);

        // The extra reference keeps the layer alive after the scene drops it, so its parent and
        // count can still be read.
        layer->retain();
        s->ChangeState(MSS_ROOT);
        // The old layer is only removed once time advances after the switch back to MSS_ROOT.
        advance(0.1f);
        EXPECT_EQ(layer->getParent(), nullptr);
        EXPECT_EQ(s->GetStateLayer(c.state), nullptr);
        // Only this test holds a left layer, but for the mall's shared one.
        EXPECT_EQ(layer->retainCount(), c.shared ? 2u : 1u);
        layer->release();
        EXPECT_EQ(s->GetCurrentLayer(), hud);
        EXPECT_TRUE(hud->isVisible());
        EXPECT_TRUE(hud->isTouchEnabled());
        EXPECT_EQ(s->GetMainBar()->getParent(), hud->getRootWidget());
    }
}

TEST_F(MainSceneTest, MainBarButtonsSwitchStatesAndRefusalsKeepTheScreen)
{
    startMainScene();
    press("btn_bag");
    EXPECT_EQ(sceneMain()->GetCurrentState(), MSS_BAG);
    EXPECT_EQ(sceneMain()->GetHighlightedButton(), "btn_bag");
    press("btn_main");
    EXPECT_EQ(sceneMain()->GetCurrentState(), MSS_ROOT);
    press("btn_shop");
    EXPECT_EQ(sceneMain()->GetCurrentState(), MSS_MALL);
    press("btn_main");

    // Battle power 999 is refused the arena; 1000 enters it.
    DPlayerData::GetInstance()->m_PlayerData.playerStatus.abilityData[protocol::game_server::ABILITY_TYPE_BATTLE_POWER] = 999;
    press("btn_pk");
    EXPECT_EQ(sceneMain()->GetCurrentState(), MSS_ROOT);
    DPlayerData::GetInstance()->m_PlayerData.playerStatus.abilityData[protocol::game_server::ABILITY_TYPE_BATTLE_POWER] = 1000;
    press("btn_pk");
    EXPECT_EQ(sceneMain()->GetCurrentState(), MSS_ARENA);

    // The guild button opens the guild home with a guild, the list without.
    for (uint64_t faction : {0ull, 77ull}) {
        press("btn_main");
        DPlayerData::GetInstance()->m_PlayerData.factionId = faction;
        press("btn_union");
        EXPECT_EQ(sceneMain()->GetCurrentState(), faction ? MSS_FACTION : MSS_FACTION_LIST);
    }
}

TEST_F(MainSceneTest, MainBarBadgesAndTheHighlightFollowTheButtons)
{
    startMainScene(); // two quick fights left: the battle button has its badge
    engine::gui::Widget* bar = sceneMain()->GetMainBar();
    // A node tagged -200 directly on a button is its badge. One tagged -200 under the button's
    // Image_BG child is its highlight effect.
    auto effect = [&](const char* button) { return tagged::find(bar->getChildByName(button)->getChildByName("Image_BG"), -200); };
    engine::gui::Widget* battle = bar->getChildByName("btn_battle");
    EXPECT_NE(tagged::find(battle, -200), nullptr);
    EXPECT_NE(effect("btn_main"), nullptr);

    press("btn_battle");
    // Pressing battle clears its badge and moves the highlight from btn_main to btn_battle.
    EXPECT_EQ(tagged::find(battle, -200), nullptr);
    EXPECT_EQ(effect("btn_main"), nullptr);
    engine::CCNode* highlight = effect("btn_battle");
    ASSERT_NE(highlight, nullptr);
    // No badge while the battle screen is shown; pressing again keeps one
    // running effect.
    sceneMain()->HaveBattleEvent(true);
    EXPECT_EQ(tagged::find(battle, -200), nullptr);
    press("btn_battle");
    // A second press keeps the same effect node rather than adding another.
    EXPECT_EQ(effect("btn_battle"), highlight);

    press("btn_main");
    sceneMain()->HaveNewSkill(true);
    EXPECT_NE(tagged::find(bar->getChildByName("btn_skill"), -200), nullptr);
    // Pressing skill clears the badge that HaveNewSkill added.
    press("btn_skill");
    EXPECT_EQ(tagged::find(bar->getChildByName("btn_skill"), -200), nullptr);
}

// The "new" badge of a bar button lies on the button's top right corner and
// covers no letter of its caption, on the layout's own button frame and on
// the smaller shared one of the bundle, where the caption fills the button.
TEST_F(MainSceneTest, ABarButtonsNewBadgeSitsOnItsCornerClearOfTheCaption)
{
    startMainScene();
    engine::gui::Widget* bar = sceneMain()->GetMainBar();
    // Size 0 keeps the button's own frame. 64x32 forces that size after
    // ignoreContentAdaptWithSize(false), and the caption then fills the button.
    const engine::CCSize sizes[] = {engine::CCSize(0, 0), engine::CCSize(64, 32)}; // 0: the frame's own
    for (const engine::CCSize& size : sizes) {
        for (const char* name : {"btn_battle", "btn_skill"}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(static_cast<int>(size.width)));
            auto* button = dynamic_cast<engine::gui::Button*>(bar->getChildByName(name));
            ASSERT_NE(button, nullptr);
            if (size.width > 0) {
                button->ignoreContentAdaptWithSize(false);
                button->setSize(size);
            }
            const bool battle = std::string(name) == "btn_battle";
            battle ? sceneMain()->HaveBattleEvent(true) : sceneMain()->HaveNewSkill(true);
            engine::CCNode* badge = tagged::find(button, -200);
            ASSERT_NE(badge, nullptr);
            const engine::CCRect box = badge->boundingBox();
            const engine::CCRect caption = button->getTitleRenderer()->boundingBox();
            EXPECT_FALSE(box.intersectsRect(caption))
                << "badge " << box.getMinX() << "," << box.getMinY() << " " << box.size.width << "x"
                << box.size.height << " on caption " << caption.getMinX() << "," << caption.getMinY() << " "
                << caption.size.width << "x" << caption.size.height;
            const engine::CCSize s = button->getSize();
            const engine::CCPoint a = button->getAnchorPoint();
            // The corner is in the button's local space: for 64x32 with anchor (0.5, 0.5), right
            // is 32 and top is 16. The badge must straddle right and start at or below top.
            const float right = s.width * (1 - a.x), top = s.height * (1 - a.y);
            EXPECT_LE(box.getMinX(), right);
            EXPECT_GE(box.getMaxX(), right);
            EXPECT_LE(box.getMinY(), top) << "the badge touches the button";
            // The badge is cleared after each button, so the next find sees one built for the new
            // size.
            battle ? sceneMain()->HaveBattleEvent(false) : sceneMain()->HaveNewSkill(false);
        }
    }
}

TEST_F(MainSceneTest, TheBattleBadgeFollowsTheFightCountsOfStatusSyncs)
{
    using namespace protocol::game_server;
    // Builds one status sync carrying every given prop change, in order.
    auto sync = [](std::vector<std::pair<SYNC_PROP_TYPE, int64_t>> changes) {
        S2C_SyncPlayerStatus m;
        for (const auto& c : changes) {
            PropModify p;
            p.propType = c.first;
            p.value = c.second;
            m.props.push_back(p);
        }
        return m;
    };
    startMainScene(); // two quick fights left
    engine::gui::Widget* battle = sceneMain()->GetMainBar()->getChildByName("btn_battle");
    ASSERT_NE(tagged::find(battle, -200), nullptr);
    // A sync that sets quick-fight times to 0 clears the battle badge; one that sets
    // boss-challenge times to 1 brings it back.
    fromServer(sync({{SYNC_PROP_TYPE_quickFightTimes, 0}}));
    EXPECT_TRUE(waitUntil([&] { return tagged::find(battle, -200) == nullptr; }));
    fromServer(sync({{SYNC_PROP_TYPE_bossChallengeTimes, 1}, {SYNC_PROP_TYPE_money, 12345}}));
    EXPECT_TRUE(waitUntil([&] { return tagged::find(battle, -200) != nullptr; }));
    // The 12345 money in the same sync shows as "1" with the mark.
    EXPECT_EQ(labelText("lbm_coin"), "1");
    EXPECT_TRUE(shown("lbm_coin:img_coin"));
}

TEST_F(MainSceneTest, ARefusedStateKeepsTheScreenButThePressedButtonTakesTheHighlight)
{
    auto character = chartest::sampleCharacter();
    // At level 1 the hire screen is refused.
    character.playerFullData.playerBaseData.level = 1;
    startMainScene(nullptr, character);
    press("btn_bag");
    ASSERT_EQ(sceneMain()->GetCurrentState(), MSS_BAG);
    UILayerEx* bag = sceneMain()->GetCurrentLayer();
    press("btn_hire");
    // The refused press leaves the bag state and the same bag layer on screen, yet the highlight
    // moves to btn_hire and a message box opens.
    EXPECT_EQ(sceneMain()->GetCurrentState(), MSS_BAG);
    EXPECT_EQ(sceneMain()->GetCurrentLayer(), bag);
    EXPECT_EQ(sceneMain()->GetHighlightedButton(), "btn_hire");
    ASSERT_NE(overlay->GetPopupStack(), nullptr); // the refusal's message box
}

TEST_F(MainSceneTest, HudNewsFriendAndSkillBadgesDoWhatTheyShow)
{
    using namespace protocol::game_server;
    auto sync = [](SYNC_PROP_TYPE type, int64_t value) {
        S2C_SyncPlayerStatus m;
        PropModify p;
        p.propType = type;
        p.value = value;
        m.props.push_back(p);
        return m;
    };
    auto character = chartest::sampleCharacter();
    character.playerFullData.playerBaseData.level = 4; // the race's first skill needs level 5
    startMainScene(nullptr, character);
    engine::gui::Widget* skill = sceneMain()->GetMainBar()->getChildByName("btn_skill");
    ASSERT_NE(skill, nullptr);

    // The news button asks for the news, which then shows even when it was
    // seen before.
    DPlayerData* p = DPlayerData::GetInstance();
    // Stores the news id in advance; the explicit request must still show that same news.
    p->SetNewsId(2026120101);
    press("btn_getnews");
    C2S_RequestShowNews ask;
    ASSERT_TRUE(toServer(ask));
    // The request clears m_bNewsCheck, which lets an already seen id show.
    EXPECT_FALSE(p->m_bNewsCheck);
    S2C_UpdateNews news;
    news.newsId = 2026120101;
    news.text = "Servers open";
    fromServer(news);
    ASSERT_TRUE(waitUntil([&] { return messageText().find("Servers open") != std::string::npos; }));
    EXPECT_NE(messageText().find("2026-12-01"), std::string::npos) << messageText();
    answerMessage(true);

    // The friend badge goes with the press that opens the friends.
    LayerRoot::sharedLayerRoot()->OnFriendNew(true);
    // The friend badge is a node tagged -9530 on btn_haoyou. Any box the press opens is answered
    // so that it does not block the skill cases.
    ASSERT_NE(tagged::find(widget("btn_haoyou"), -9530), nullptr);
    press("btn_haoyou");
    EXPECT_EQ(tagged::find(widget("btn_haoyou"), -9530), nullptr);
    if (messageBox()) answerMessage(true);

    // A level that reaches a new skill marks the skill button; one that
    // reaches none leaves it as it is.
    struct Case {
        int64_t level;
        bool badge;
    } cases[] = {{5, true}, {6, false}, {15, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // A badge left by the previous case is cleared by visiting the skill screen and returning,
        // so each case starts without one.
        if (tagged::find(skill, -200)) {
            press("btn_skill");
            press("btn_main");
        }
        ASSERT_EQ(tagged::find(skill, -200), nullptr);
        fromServer(sync(SYNC_PROP_TYPE_level, c.level));
        // The level label confirms the sync was handled before the badge is checked.
        ASSERT_TRUE(waitUntil([&] { return labelText("lbl_lv") == std::to_string(c.level); }));
        EXPECT_EQ(tagged::find(skill, -200) != nullptr, c.badge);
    }
}

TEST_F(MainSceneTest, TheBattleScreenFollowsQuickFightsAndItsChatAsksForTheStatistics)
{
    using namespace protocol::game_server;
    startMainScene(); // two quick fights left
    press("btn_battle");
    ASSERT_EQ(sceneMain()->GetCurrentState(), MSS_BATTLE);
    auto quickFights = [](int64_t used) {
        S2C_SyncPlayerStatus m;
        PropModify p;
        p.propType = SYNC_PROP_TYPE_quickFightTimes;
        p.value = used;
        m.props.push_back(p);
        return m;
    };
    // The quick fight's mark follows what is left, as the server counts it.
    for (auto [used, mark] : {std::pair<int64_t, bool>{99, false}, {0, true}}) {
        fromServer(quickFights(used));
        // Structured bindings cannot be captured by a lambda in C++17, so mark is copied in under
        // its own name.
        EXPECT_TRUE(waitUntil([&, mark = mark] { return shown("button_quick_battle:img_new_chat") == mark; }))
            << used << " used";
    }

    // The chat panel's statistics button asks the server, whose answer opens
    // the statistics.
    press("btn_battle_statistics");
    C2S_QueryStatistics query;
    // The statistics button sends C2S_QueryStatistics, and the S2C_AnswerStatistics reply opens
    // the BattelStatistics dialog.
    ASSERT_TRUE(toServer(query));
    S2C_AnswerStatistics answer;
    answer.statistics.fightCount = 12;
    answer.statistics.winCount = 9;
    fromServer(answer);
    EXPECT_TRUE(waitUntil([&] { return dialog<BattelStatistics>() != nullptr; }));
}

} // namespace main_scene_test
