// The fight views through the main scene: fight messages from the fake
// server queue per view type and replay once a second on their own view;
// the idle battle screen draws portraits, bars, buffs, the log, floating
// numbers and the countdown; quick fights are bought through the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "Classes/TemplateData.h"
#include "Classes/TemplateData/PlayerAndSceneTables.h"
#include "Classes/TemplateData/TemplateVIPSet.h"
#include "Classes/protocol/FightMessages.h"
#include "Classes/scene/battle/FightDrawing.h"
#include "Classes/scene/battle/LayerBattle.h"
#include "Classes/scene/main/ChatWidget.h"
#include "Classes/scene/main/LayerRoot.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "Classes/ui_custom/UIEnergyBar.h"
#include "engine/label_nodes/CCLabelAtlas.h"
#include "engine/label_nodes/CCLabelBMFont.h"
#include "engine/platform/CCFileUtils.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/UILoadingBar.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollView.h"
#include "tests/support/ContrastRatio.h"
#include "tests/support/MainSceneHarness.h"
#include "tools/fights/SampleFights.h"

namespace battle_screen_test {

using namespace fights;
using mainscenetest::MainSceneTest;

namespace {

const std::vector<std::pair<std::string, std::string>> kTexts = {
    {"ST_BATTLE_BEGIN", "begin"},
    {"ST_FIND_TARGET", "find %s"},
    {"FIGHT_ROUNT", "R%u"},
    {"BAT_NORMALSKILL_NAME", "strike"},
    {"BAT_NORMAL_ATT", "%s hits %s -%u"},
    {"BAT_NORMAL_MISS", "%s misses"},
    {"BAT_CRIT_ATT", "%s crits %s -%u"},
    {"BAT_SELF_ADDHP", "%s heals +%u"},
    {"BAT_RESULT_WIN", "win"},
    {"BAT_RESULT_LOSE", "lose"},
    {"BAT_RESULT_AWAY", "away"},
    {"BAT_BATFIELD_HDWIN", "bf win"},
    {"BAT_BATFIELD_UNWIN", "bf lose"},
    {"BAT_BATFIELD_HDUN", "bf draw"},
    {"BAT_ELITE_WIN", "elite win"},
    {"BAT_ELITE_FAIL", "elite fail"},
    {"BAT_WAIT_FIND", "wait %u"},
    {"BAT_BATFIELD_FIND", "bf wait %u"},
    {"BAT_ELITE_WAIT", "elite wait %u"},
    {"QUICK_FIGHT_TIP_0", "free quick fight costs %u"},
    {"QUICK_FIGHT_TIP_1", "quick fight %u, VIP %u, %u left"},
    {"QUICK_FIGHT_TIP_2", "no quick fights left"},
};

class BattleScreenTest : public MainSceneTest {
protected:
    void SetUp() override
    {
        MainSceneTest::SetUp();
        if (HasFatalFailure()) return;
        std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
        for (const auto& e : kTexts) plist += "<key>" + e.first + "</key><string>" + e.second + "</string>\n";
        plist += "</dict></plist>\n";
        const std::string path = texts.write("strings.plist", tabletest::Bytes(plist.begin(), plist.end()));
        ASSERT_TRUE(TemplateData::Instance()->stringDefines().LoadDataFromFile(path.c_str()));
    }

    // A shown widget's label text under a fighter panel.
    std::string panelText(const char* panel, const char* name)
    {
        engine::gui::Widget* p = widget(panel);
        engine::gui::Widget* w = p ? engine::gui::UIHelper::seekWidgetByName(p, name) : nullptr;
        auto* label = dynamic_cast<engine::gui::Label*>(w);
        return label ? label->getStringValue() : "<none>";
    }

    unsigned int hpPercent(const char* panel, const char* bar = "bar_hp")
    {
        engine::gui::Widget* p = widget(panel);
        auto* b = dynamic_cast<UIEnergyBar*>(p ? engine::gui::UIHelper::seekWidgetByName(p, bar) : nullptr);
        return b ? b->getPercent() : 999u;
    }

    std::string buffText(const char* panel)
    {
        engine::gui::Widget* p = widget(panel);
        engine::gui::Widget* buffs = p ? engine::gui::UIHelper::seekWidgetByName(p, "pnl_buff") : nullptr;
        if (!buffs || !buffs->getChildren() || buffs->getChildren()->count() == 0) return "";
        auto* t = dynamic_cast<UIStaticRichText*>(static_cast<engine::CCNode*>(buffs->getChildren()->objectAtIndex(0)));
        return t ? t->getStringValue() : "?";
    }

    // The text the battle log scroll view shows.
    std::string shownLog()
    {
        auto* view = dynamic_cast<engine::gui::ScrollView*>(widget("battle_log"));
        if (!view || !view->getChildren() || view->getChildren()->count() == 0) return "";
        auto* t = dynamic_cast<UIStaticRichText*>(static_cast<engine::CCNode*>(view->getChildren()->objectAtIndex(0)));
        return t ? t->getStringValue() : "?";
    }

    // Step nodes (floating numbers, flashes) beside the fighter panels.
    unsigned int stepNodes()
    {
        engine::gui::Widget* area = widget("Panel_121");
        unsigned int n = 0;
        if (engine::CCArray* nodes = area ? area->getNodes() : nullptr) {
            for (unsigned int i = 0; i < nodes->count(); ++i)
                n += static_cast<engine::CCNode*>(nodes->objectAtIndex(i))->getTag() == kFightNodeTag;
        }
        return n;
    }

    // One tick of the pump, as the scene runs it once a second (called
    // directly, so that a slow frame of the test machine adds none).
    void tick() { sceneMain()->ShowFightMsg(); }

    // Waits for the server's fight to reach the idle queue (or, on a slow
    // machine, the pump's own tick to load it) and loads it.
    void loadIdleFight()
    {
        FightPump& pump = sceneMain()->GetFightPump();
        ASSERT_TRUE(waitUntil([&] { return pump.queued(0) == 1 || pump.fight(0).loaded(); }));
        if (!pump.fight(0).loaded()) tick();
        ASSERT_TRUE(pump.fight(0).loaded());
        ASSERT_EQ(pump.fight(0).frameIndex, 0u);
    }

    // The message box on top, its text, and a press on one of its buttons.
    std::string boxText()
    {
        UILayerEx::UIPopupLayer* box = overlay->GetPopupStack();
        if (!box || !box->GetRootWidget()) return "";
        std::string text;
        struct Collect : TraverseFunctor {
            std::string* out;
            void operator()(engine::CCCopying* node) override
            {
                if (auto* t = dynamic_cast<UIStaticRichText*>(node)) *out += t->getStringValue();
            }
        } collect;
        collect.out = &text;
        TraverseAll(box->GetRootWidget(), collect);
        return text;
    }
    void pressBox(const char* button)
    {
        UILayerEx::UIPopupLayer* box = overlay->GetPopupStack();
        ASSERT_NE(box, nullptr);
        advance(0.5f); // the box's opening
        engine::gui::Widget* b = UIHelperOverlayer::seekWidgetByName(box->GetRootWidget(), button).get();
        ASSERT_NE(b, nullptr) << button;
        tap(overlay, b);
        advance(0.5f);
    }

    tabletest::TableDir texts;
};

S2C_SyncFightData idleFight()
{
    S2C_SyncFightData m;
    m.ownSide = {fighter("Hero", 1, 100, 40, 3), fighter("Pet", 2, 80, 0, 57)};
    m.enemySide = {fighter("Wolf", 11, 50, 10, 105), fighter("Rat", 12, 30, 0, 101)};
    m.turnBase = 30;
    m.frames = {
        frame(1, 1, 0, 0, {attack(11, 20, 0), attack(12, 30, 2)}, {buff(11, 1, 2)}),
        frame(1, 11, 0, 0, {attack(1, 0, 1)}, {}, {hpmp(11, 4, 3)}),
        frame(2, 2, 0, 0, {attack(2, 15, 3)}),
    };
    m.fightResult.resultCode = 0;
    m.fightResult.waitSteps = 2;
    return m;
}

} // namespace

TEST_F(BattleScreenTest, AnIdleFightReplaysOnTheBattleScreenOnceASecond)
{
    startMainScene();
    sceneMain()->ChangeState(MSS_BATTLE);
    ASSERT_NE(LayerBattle::sharedLayerBattle(), nullptr);
    ASSERT_EQ(GetFightView(0), LayerBattle::sharedLayerBattle());
    fromServer(idleFight());

    // The fight loads on the next tick: hero, companion and two foes; the
    // third foe's panel is off.
    loadIdleFight();
    EXPECT_EQ(panelText("pnl_player", "lbl_name"), "Hero");
    EXPECT_EQ(panelText("pnl_player", "text_hp"), "100/100");
    EXPECT_EQ(panelText("pnl_hire", "lbl_name"), "Pet");
    EXPECT_EQ(panelText("pnl_enemy1", "lbl_name"), "Wolf");
    EXPECT_EQ(panelText("pnl_enemy2", "text_hp"), "30/30");
    EXPECT_TRUE(widget("pnl_enemy1")->isEnabled());
    EXPECT_FALSE(widget("pnl_enemy3")->isEnabled());
    EXPECT_EQ(hpPercent("pnl_player"), 100u);
    EXPECT_EQ(shownLog(), "<s=20>begin\nfind Wolf\nfind Rat\n");

    // Frame 1: a hit, a critical kill and a buff in one tick; the round
    // label, the numbers and the dead mark follow.
    tick();
    EXPECT_EQ(panelText("pnl_enemy1", "text_hp"), "30/50");
    EXPECT_EQ(hpPercent("pnl_enemy1"), 60u);
    EXPECT_EQ(panelText("pnl_enemy2", "text_hp"), "0/30");
    EXPECT_TRUE(shown("pnl_enemy2:img_dead"));
    EXPECT_FALSE(shown("pnl_enemy1:img_dead"));
    EXPECT_FALSE(shown("pnl_enemy2:text_hp")) << "the skull alone marks the fallen foe";
    EXPECT_TRUE(shown("pnl_enemy1:text_hp"));
    EXPECT_NE(buffText("pnl_enemy1"), "");
    EXPECT_EQ(labelText("Panel_121:text_hp_0"), "R29");
    EXPECT_TRUE(shown("Panel_121:text_hp_0"));
    EXPECT_GE(stepNodes(), 1u) << "the hit flashes";

    // Frame 2: the wolf's MP cost takes a tick, then the miss.
    tick();
    EXPECT_EQ(LayerBattle::sharedLayerBattle() != nullptr, true);
    tick();
    EXPECT_EQ(panelText("pnl_player", "text_hp"), "100/100");
    // Frame 3: the companion heals itself past its maximum.
    tick();
    EXPECT_EQ(panelText("pnl_hire", "text_hp"), "95/80");
    EXPECT_EQ(hpPercent("pnl_hire"), 100u);

    // The result, then the countdown: the round label hides, the state mark
    // shows and the seconds pop up over the field.
    tick();
    EXPECT_FALSE(shown("Panel_121:text_hp_0"));
    EXPECT_TRUE(widget("img_stat")->isEnabled());
    EXPECT_NE(widget("Panel_20")->getChildByTag(kFightNodeTag), nullptr);
    EXPECT_NE(shownLog().find("win\nwait 2\n"), std::string::npos) << shownLog();
    tick();
    EXPECT_NE(shownLog().find("win\nwait 1\n"), std::string::npos) << shownLog();

    // Floating numbers vanish on their own.
    advance(3.0f);
    sceneMain()->GetFightPump().fight(0).Reset();
    advance(3.0f);
    EXPECT_EQ(stepNodes(), 0u);
}

// Leaving the screen mid-fight: the replay runs on without it, the fighters
// let go of its panels, and coming back rebinds them to the fight under way
// without the badge animation.
TEST_F(BattleScreenTest, TheReplayRunsOnWithoutTheScreenAndRebindsOnReturn)
{
    startMainScene();
    fromServer(idleFight());
    loadIdleFight();
    sceneMain()->ChangeState(MSS_BATTLE);
    tick();
    FightDatStruct& fight = sceneMain()->GetFightPump().fight(0);
    ASSERT_NE(fight.GetFod(1)->panel.get(), nullptr);
    sceneMain()->ChangeState(MSS_ROOT);
    advance(0.1f);
    EXPECT_EQ(LayerBattle::sharedLayerBattle(), nullptr);
    EXPECT_EQ(fight.GetFod(1)->panel.get(), nullptr);
    EXPECT_EQ(GetFightView(0), nullptr);
    tick();
    tick();
    sceneMain()->ChangeState(MSS_BATTLE);
    EXPECT_EQ(panelText("pnl_enemy2", "text_hp"), "0/30");
    EXPECT_FALSE(shown("img_type")) << "no badge for a fight already under way";
    EXPECT_NE(fight.GetFod(1)->panel.get(), nullptr);
}

// Result codes choose the view: 99 or less (negative too) the idle screen,
// 100-199 the battleground, 200-299 the elite team; 300 and above dropped.
// Each type keeps its own queue and replays on its own model.
TEST_F(BattleScreenTest, FightsQueuePerViewTypeByResultCode)
{
    startMainScene();
    struct Case {
        uint32_t code;
        int type;
    } cases[] = {{0, 0}, {0xFFFFFFFDu, 0}, {99, 0}, {150, 1}, {100, 1}, {299, 2}, {200, 2}, {300, -1}, {1000, -1}};
    size_t expected[3] = {0, 0, 0};
    for (const Case& c : cases) {
        S2C_SyncFightData m = idleFight();
        m.fightResult.resultCode = c.code;
        fromServer(m);
        if (c.type >= 0) ++expected[c.type];
    }
    // (A slow machine's frame may have run the pump's own tick meanwhile.)
    FightPump& p = sceneMain()->GetFightPump();
    auto held = [&](int t) { return p.queued(t) + (p.fight(t).loaded() ? 1 : 0); };
    ASSERT_TRUE(waitUntil([&] { return held(0) == expected[0] && held(1) == expected[1] && held(2) == expected[2]; }));
    // Every type loads its first fight on the same tick.
    if (!p.fight(0).loaded()) tick();
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(p.fight(t).loaded());
        EXPECT_EQ(p.queued(t), expected[t] - 1);
    }
    EXPECT_EQ(p.fight(1).fightMsg.fightResult.resultCode, 150u);
    EXPECT_EQ(p.fight(2).fightMsg.fightResult.resultCode, 299u);
}

// Own sides of one to three: the companion panel shows the second entry
// (with three, an empty record the model did not add: 0 % and no crash),
// and stays off with one.
TEST_F(BattleScreenTest, CompanionPanelByTheSizeOfTheOwnSide)
{
    startMainScene();
    sceneMain()->ChangeState(MSS_BATTLE);
    struct Case {
        size_t own;
        bool hireOn;
        const char* hireHp;
    } cases[] = {{1, false, "<none>"}, {2, true, "80/80"}, {3, true, "0/0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own);
        S2C_SyncFightData m = idleFight();
        m.ownSide = {fighter("Hero", 1, 0, 0, 3), fighter("Pet", 2, 80, 0, 57), fighter("Third", 3, 0, 0, 1)};
        m.ownSide.resize(c.own);
        m.frames.clear();
        FightDatStruct& fight = sceneMain()->GetFightPump().fight(0);
        fight.SetMagData(throughWire(m));
        fight.FightBegin();
        EXPECT_EQ(widget("pnl_hire")->isEnabled(), c.hireOn);
        if (c.hireOn) {
            EXPECT_EQ(panelText("pnl_hire", "text_hp"), c.hireHp);
        }
        EXPECT_EQ(hpPercent("pnl_player"), 0u) << "a maximum of 0 shows 0 %";
        EXPECT_EQ(hpPercent("pnl_player", "bar_mp"), 0u);
    }
}

// A boss foe is drawn on a clone of its panel, which the next fight removes.
TEST_F(BattleScreenTest, ABossIsDrawnOnAClonedPanel)
{
    startMainScene();
    sceneMain()->ChangeState(MSS_BATTLE);
    S2C_SyncFightData m = idleFight();
    m.enemySide = {fighter("Dragon", 11, 500, 0, 10005)};
    FightDatStruct& fight = sceneMain()->GetFightPump().fight(0);
    fight.SetMagData(throughWire(m));
    fight.FightBegin();
    engine::gui::Widget* boss = widget("pnl_boss");
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(fight.GetFod(11)->panel.get(), boss);
    EXPECT_FALSE(widget("pnl_enemy1")->isEnabled());
    EXPECT_TRUE(shown("pnl_boss:img_boss"));
    fight.SetMagData(throughWire(idleFight()));
    fight.FightBegin();
    EXPECT_EQ(engine::gui::UIHelper::seekWidgetByName(LayerBattle::sharedLayerBattle()->GetRoot(), "pnl_boss"), nullptr);
    EXPECT_TRUE(widget("pnl_enemy1")->isEnabled());
}

// The field's panels of fighters a fight lacks stay off the screen after the
// player opens the chat and turns back to the fight log, which enables the
// whole field again: no empty panel with its layout's placeholder name.
TEST_F(BattleScreenTest, PanelsOfAbsentFightersStayOffAfterTheChatAndBack)
{
    startMainScene();
    sceneMain()->ChangeState(MSS_BATTLE);
    Chat_Widget* chat = LayerRoot::sharedLayerRoot()->GetChatWidget();
    ASSERT_NE(chat, nullptr);
    // Drawn: the toolkit draws neither a hidden nor a disabled widget.
    auto drawn = [&](const char* path) {
        engine::gui::Widget* w = widget(path);
        for (engine::CCNode* n = w; n; n = n->getParent()) {
            auto* part = dynamic_cast<engine::gui::Widget*>(n);
            if (!n->isVisible() || (part && !part->isEnabled())) return false;
        }
        return w != nullptr;
    };
    struct Case {
        const char* what;
        std::vector<SFightObjData> own, foes;
        std::vector<const char*> on, off;
    } cases[] = {
        {"a hero alone against one foe",
         {fighter("Hero", 1, 100, 40, 3)},
         {fighter("Wolf", 11, 50, 10, 105)},
         {"pnl_player", "pnl_enemy1"},
         {"pnl_hire", "pnl_enemy2", "pnl_enemy3"}},
        {"a boss, drawn on a clone of the first foe's panel",
         {fighter("Hero", 1, 100, 40, 3), fighter("Pet", 2, 80, 0, 57)},
         {fighter("Dragon", 11, 500, 0, 10005)},
         {"pnl_player", "pnl_hire", "pnl_boss"},
         {"pnl_enemy1", "pnl_enemy2", "pnl_enemy3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        S2C_SyncFightData m = idleFight();
        m.ownSide = c.own;
        m.enemySide = c.foes;
        m.frames.clear();
        FightDatStruct& fight = sceneMain()->GetFightPump().fight(0);
        fight.SetMagData(throughWire(m));
        fight.FightBegin();
        press(chat->find("btn_chat"));
        ASSERT_FALSE(drawn("pan_fight")) << "the chat covers the field";
        press(chat->find("btn_zdrz"));
        ASSERT_TRUE(drawn("pan_fight"));
        for (const char* panel : c.on) EXPECT_TRUE(drawn(panel)) << panel;
        for (const char* panel : c.off) EXPECT_FALSE(drawn(panel)) << panel;
    }
}

// Quick fights: the first is offered at its price; later ones within the
// VIP allowance say how many are left; none are left past it. A confirmed
// offer reaches the server.
TEST_F(BattleScreenTest, QuickFightsAreOfferedByAllowanceAndBoughtFromTheServer)
{
    startMainScene();
    DPlayerData* p = DPlayerData::GetInstance();
    p->m_quickBattleCost = 20;
    auto& base = p->m_PlayerData.playerFullData.playerBaseData;
    base.totalCharge = 0;
    const unsigned int allowance = TemplateVIPSet::GetVIPSet(p->getCurrentVipLevel())->quickBattle;
    sceneMain()->ChangeState(MSS_BATTLE);

    base.quickFightTimes = 0;
    press("button_quick_battle");
    EXPECT_EQ(boxText(), "free quick fight costs 20");
    pressBox("btn_yes");
    C2S_RequestFight request;
    ASSERT_TRUE(toServer(request));
    EXPECT_EQ(request.fightType, static_cast<uint32_t>(FIGHT_BATTLE_TYPE_FBT_QUICKFIGHT));
    EXPECT_EQ(request.targetId, 0u);

    base.quickFightTimes = 1;
    press("button_quick_battle");
    EXPECT_EQ(boxText(), "quick fight 20, VIP " + std::to_string(p->getCurrentVipLevel()) + ", " +
                             std::to_string(allowance - 1) + " left");
    pressBox("btn_cancel");

    base.quickFightTimes = allowance;
    press("button_quick_battle");
    EXPECT_EQ(boxText(), "no quick fights left");
    pressBox("btn_close");
    advance(1.0f);
    size_t requests = 0;
    for (const testsupport::ClientFrame& f : server->received()) {
        C2S_RequestFight sent;
        requests += testsupport::decodeClientFrame(f.bytes, sent).empty();
    }
    EXPECT_EQ(requests, 1u) << "neither a cancel nor a refusal asks the server";
}

// ---- Battleground and elite team views -------------------------------------------------

namespace {

S2C_JsonMsg notice(const std::string& json)
{
    S2C_JsonMsg m;
    m.json = json;
    return m;
}

} // namespace

// The battleground asks for its state on opening; the server's notices set
// the clock and the camps' points. The clock keeps the fraction of a second
// that each tick passes over, so it does not fall behind on slow frames,
// and it sends the player home
// when it runs out.
TEST_F(BattleScreenTest, TheBattlegroundClockAndPointsFollowTheServer)
{
    startMainScene();
    sceneMain()->ChangeState(MSS_BATTLE_FIELD);
    ASSERT_NE(dynamic_cast<DlgBattleField*>(sceneMain()->GetCurrentLayer()), nullptr);
    EXPECT_FALSE(shown("txt_time"));
    C2S_JsonMsg ask; // after the HUD's own request
    while (ask.json != "{\"ptype\":\"bfopen_bat\"}") ASSERT_TRUE(toServer(ask));

    fromServer(notice("{\"ptype\":\"bfopen_bat\",\"data\":{\"time\":3725,\"unpoint\":12,\"hdpoint\":7}}"));
    ASSERT_TRUE(waitUntil([&] { return shown("txt_time"); }));
    EXPECT_EQ(labelText("blal_lab_allianceintegral"), "12");
    EXPECT_EQ(labelText("blab_tribeintegral"), "7");
    auto* view = dynamic_cast<DlgBattleField*>(sceneMain()->GetCurrentLayer());
    const int start = view->GetTimeLeft();
    EXPECT_LE(3725 - start, 1) << "at most a second passed while the notice came";
    // Forty frames of 0.3 s: twelve seconds, of which the clock counts the
    // eleven or twelve that have passed by the last frame (dropping the
    // fractions, a second would take four frames: ten).
    for (int i = 0; i < 40; ++i) view->update(0.3f);
    EXPECT_GE(start - view->GetTimeLeft(), 11);
    EXPECT_LE(start - view->GetTimeLeft(), 12);

    fromServer(notice("{\"ptype\":\"bfopen_bat\",\"data\":{\"time\":3725}}"));
    ASSERT_TRUE(waitUntil([&] { return view->GetTimeLeft() == 3725; }));
    advance(1.1f);
    EXPECT_EQ(labelText("txt_time"), "01:02:04");
    // A points notice without the tribe's points shows 0 for it.
    fromServer(notice("{\"ptype\":\"bfpoint_up\",\"data\":{\"unpoint\":30}}"));
    ASSERT_TRUE(waitUntil([&] { return labelText("blal_lab_allianceintegral") == "30"; }));
    EXPECT_EQ(labelText("blab_tribeintegral"), "0");

    fromServer(notice("{\"ptype\":\"bfopen_bat\",\"data\":{\"time\":2}}"));
    ASSERT_TRUE(waitUntil([&] { return sceneMain()->GetCurrentState() == MSS_ROOT; }));
}

// Two fighters a side leave the third panels off; the replay draws on the
// battleground's own panels.
TEST_F(BattleScreenTest, ABattlegroundFightOfTwoASideLeavesTheThirdPanelsOff)
{
    startMainScene();
    sceneMain()->ChangeState(MSS_BATTLE_FIELD);
    S2C_SyncFightData m = idleFight();
    m.fightResult.resultCode = 101;
    FightDatStruct& fight = sceneMain()->GetFightPump().fight(1);
    fight.SetMagData(throughWire(m));
    fight.FightBegin();
    EXPECT_EQ(panelText("pnl_self1", "lbl_name"), "Hero");
    EXPECT_EQ(panelText("pnl_self2", "lbl_name"), "Pet");
    EXPECT_FALSE(widget("pnl_self3")->isEnabled());
    EXPECT_FALSE(widget("pnl_enemy3")->isEnabled());
    fight.ShowMsg();
    EXPECT_EQ(panelText("pnl_enemy1", "text_hp"), "30/50");
    for (int i = 0; i < 4; ++i) fight.ShowMsg();
    EXPECT_NE(shownLog().find("bf win\nbf wait 2\n"), std::string::npos) << shownLog();
    EXPECT_FALSE(shown("Panel_121:text_hp_0"));
}

// The elite view goes back to the idle battle screen once the countdown
// after a lost run is over; after a won fight it stays for the next one.
TEST_F(BattleScreenTest, TheEliteViewReturnsToTheIdleScreenAfterALostRun)
{
    startMainScene();
    struct Case {
        uint32_t code;
        const char* resultLine;
        int stateAfter;
    } cases[] = {{201, "elite fail", MSS_BATTLE}, {200, "elite win", MSS_ELITE_BATTLE_FIELD}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        sceneMain()->ChangeState(MSS_ELITE_BATTLE_FIELD);
        ASSERT_EQ(sceneMain()->GetCurrentState(), MSS_ELITE_BATTLE_FIELD);
        S2C_SyncFightData m = idleFight();
        m.ownSide = {fighter("A", 1, 100, 0), fighter("B", 2, 100, 0), fighter("C", 3, 100, 0),
                     fighter("D", 4, 100, 0), fighter("E", 5, 100, 0), fighter("F", 6, 100, 0),
                     fighter("G", 7, 100, 0)};
        m.enemySide = {fighter("Boss", 11, 500, 0, 10002)};
        m.frames = {fights::frame(1, 1, 0, 0, {attack(11, 20, 0)})};
        m.fightResult.resultCode = c.code;
        FightDatStruct& fight = sceneMain()->GetFightPump().fight(2);
        fight.SetMagData(throughWire(m));
        fight.FightBegin();
        EXPECT_EQ(panelText("pnl_hire_5", "lbl_name"), "F");
        EXPECT_EQ(panelText("pnl_enemy1", "lbl_name"), "Boss");
        EXPECT_FALSE(shown("pnl_enemy1:img_boss")) << "the elite view marks no boss";
        fight.ShowMsg(); // the attack
        EXPECT_EQ(panelText("pnl_enemy1", "text_hp"), "480/500");
        fight.ShowMsg(); // the result, a countdown from 2
        EXPECT_NE(shownLog().find(std::string(c.resultLine) + "\nelite wait 2\n"), std::string::npos) << shownLog();
        fight.ShowMsg();
        EXPECT_EQ(sceneMain()->GetCurrentState(), MSS_ELITE_BATTLE_FIELD);
        fight.ShowMsg(); // the countdown reaches 0
        advance(0.1f);
        EXPECT_EQ(sceneMain()->GetCurrentState(), c.stateAfter);
        fight.Reset();
        sceneMain()->ChangeState(MSS_ROOT);
    }
}

// The experience bar of a level that needs no experience shows an empty
// bar instead of dividing by zero.
TEST_F(BattleScreenTest, TheExperienceBarOfALevelThatNeedsNoExperienceIsEmpty)
{
    startMainScene();
    const auto& b = DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData;
    auto* row = const_cast<TemplatePlayerLevelData*>(
        TemplateData::Instance()->GetLevelData(b.race, b.level));
    ASSERT_NE(row, nullptr);
    row->needExpPoints = 0;
    sceneMain()->UpDateExp();
    auto* bar = dynamic_cast<engine::gui::LoadingBar*>(sceneMain()->GetMainBar()->getChildByName("exp_bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getPercent(), 0);
}

// ---- Drawing details ----------------------------------------------------------------------

TEST(FightPortraitTest, PortraitFramesByLook)
{
    struct Case {
        uint32_t look;
        const char* frame;
        float scale;
    } cases[] = {{0, "img_bg_053.png", 1.1f},  {9, "img_bg_056.png", 1.1f}, {49, "img_bg_057.png", 1.1f},
                 {57, "mc_7.png", 0.9f},       {105, "mon_(5).png", 1.0f},   {9999, "mon_(9899).png", 1.0f},
                 {10005, "mon_(5).png", 1.0f}, {10000, "mon_(0).png", 1.0f}};
    for (const Case& c : cases) {
        float scale = 0;
        EXPECT_EQ(FightPortraitFrame(c.look, &scale), c.frame) << c.look;
        EXPECT_FLOAT_EQ(scale, c.scale) << c.look;
    }
}

// Three HP gains of one frame show their numbers one after another, 0.2 s,
// 1.2 s and 2.2 s after the tick; a miss on a foe curves to the right, on
// the player's side to the left.
TEST_F(BattleScreenTest, HealingNumbersStaggerAndMissesCurveAwayFromTheirSide)
{
    startMainScene();
    sceneMain()->ChangeState(MSS_BATTLE);
    S2C_SyncFightData m = idleFight();
    m.frames = {fights::frame(1, 1, 0, 0, {attack(11, 0, 1)}, {}, {}, {hpmp(1, 5, 0), hpmp(1, 6, 0), hpmp(1, 7, 0)})};
    FightDatStruct& fight = sceneMain()->GetFightPump().fight(0);
    fight.SetMagData(throughWire(m));
    fight.FightBegin();
    engine::gui::Widget* area = widget("Panel_121");
    ASSERT_NE(area, nullptr);
    auto shownNumbers = [&] {
        std::string out;
        engine::CCArray* nodes = area->getNodes();
        for (unsigned int i = 0; nodes && i < nodes->count(); ++i) {
            auto* n = dynamic_cast<engine::CCLabelAtlas*>(static_cast<engine::CCNode*>(nodes->objectAtIndex(i)));
            if (n && n->isVisible()) out += n->getString();
        }
        return out;
    };
    auto miss = [&]() -> engine::gui::Widget* {
        engine::CCArray* children = area->getChildren();
        for (unsigned int i = 0; children && i < children->count(); ++i) {
            auto* t = dynamic_cast<UIStaticRichText*>(static_cast<engine::CCNode*>(children->objectAtIndex(i)));
            if (t && std::string(t->getStringValue()) == "MISS") return t;
        }
        return nullptr;
    };

    tick(); // the hero misses the wolf and heals three times
    EXPECT_EQ(shownNumbers(), "");
    engine::gui::Widget* foeMiss = miss();
    ASSERT_NE(foeMiss, nullptr);
    const float foeStart = foeMiss->getPositionX();
    advance(0.3f);
    EXPECT_EQ(shownNumbers(), "5");
    advance(0.8f);
    EXPECT_GT(foeMiss->getPositionX(), foeStart + 20) << "a miss on a foe curves right";
    advance(0.2f);
    EXPECT_EQ(shownNumbers(), "6");
    advance(1.0f);
    EXPECT_EQ(shownNumbers(), "7");
    advance(1.0f);
    EXPECT_EQ(shownNumbers(), "");

    // (The scene's own ticks ran meanwhile; a new fight starts the second
    // half.)
    m.frames = {fights::frame(1, 11, 0, 0, {attack(1, 0, 1)})};
    fight.SetMagData(throughWire(m));
    fight.FightBegin();
    tick(); // the wolf misses the hero
    engine::gui::Widget* ownMiss = miss();
    ASSERT_NE(ownMiss, nullptr);
    const float ownStart = ownMiss->getPositionX();
    advance(1.1f);
    EXPECT_LT(ownMiss->getPositionX(), ownStart - 20) << "a miss on the player's side curves left";
}

TEST_F(BattleScreenTest, AFightJoinedFarPastItsEndIsCaughtUpAtOnce)
{
    startMainScene();
    sceneMain()->ChangeState(MSS_BATTLE);
    FightDatStruct& model = sceneMain()->GetFightPump().fight(0);
    const S2C_SyncFightData fight = idleFight();
    // Played counts and countdowns near 2^32: stepped one by one they would
    // hold the main thread for minutes (bench/fight_replay.cpp's
    // BM_JoinFightUnderWay measures the join).
    const struct {
        uint32_t played, wait, left; // left: the countdown shown after, at most
        int logs;
    } cases[] = {
        {0xFFFFFFFFu, 0xFFFFFFFEu, 20, 0}, // the fight's own steps (under 20) are left
        {1000, 0xFFFFFFFEu, 0xFFFFFFFEu - (1000 - 20), 0},
        {0xFFFFFFFFu, 3, 0, 1},
    };
    uint32_t turnBase = 100; // tells each case's fight apart
    for (const auto& c : cases) {
        SCOPED_TRACE(c.played);
        S2C_SyncInitFightData init;
        init.ownSide = fight.ownSide;
        init.enemySide = fight.enemySide;
        init.frames = fight.frames;
        init.turnBase = ++turnBase;
        init.fightResult = fight.fightResult;
        init.fightResult.waitSteps = c.wait;
        init.playedFrames = c.played;
        const int before = log->count("past the fight's end");
        fromServer(init);
        ASSERT_TRUE(waitUntil([&] { return model.fightMsg.turnBase == turnBase; }));
        EXPECT_FALSE(model.loaded());
        EXPECT_TRUE(model.countingDown());
        EXPECT_LE(model.waitSeconds, c.left);
        EXPECT_GT(uint64_t{model.waitSeconds} + 1000, c.left) << "the countdown went on from where the fight ended";
        EXPECT_EQ(log->count("past the fight's end") - before, c.logs);
    }
}

namespace {

// The built bundle, in the build folder beside the local server program.
std::string builtBundle()
{
    const std::string server = GAMESERVER_BINARY;
    return server.substr(0, server.rfind('/')) + "/Resources";
}

// The battle screen with the built bundle's texts and number fonts, as a
// player sees a fight the server sends.
class BundleFightTest : public MainSceneTest {
protected:
    void SetUp() override
    {
        MainSceneTest::SetUp();
        if (HasFatalFailure()) return;
        engine::CCFileUtils::sharedFileUtils()->addSearchPath((builtBundle() + "/").c_str());
    }

    // The floating numbers beside the fighter panels, as their texts.
    std::vector<std::string> floatingNumbers()
    {
        std::vector<std::string> out;
        engine::gui::Widget* area = widget("Panel_121");
        if (engine::CCArray* nodes = area ? area->getNodes() : nullptr) {
            for (unsigned int i = 0; i < nodes->count(); ++i) {
                auto* node = static_cast<engine::CCNode*>(nodes->objectAtIndex(i));
                if (auto* label = dynamic_cast<engine::CCLabelBMFont*>(node)) out.push_back(label->getString());
            }
        }
        return out;
    }

    std::string shownLog()
    {
        auto* view = dynamic_cast<engine::gui::ScrollView*>(widget("battle_log"));
        if (!view || !view->getChildren() || view->getChildren()->count() == 0) return "";
        auto* t = dynamic_cast<UIStaticRichText*>(static_cast<engine::CCNode*>(view->getChildren()->objectAtIndex(0)));
        return t ? t->getStringValue() : "";
    }
};

TEST_F(BundleFightTest, AFightShowsItsDamageAndEndsSayingWhoWonAndWhatWasGained)
{
    startMainScene();
    sceneMain()->ChangeState(MSS_BATTLE);
    S2C_SyncFightData m;
    m.ownSide = {fighter("Hero", 1, 100, 40, 3)};
    m.enemySide = {fighter("Wolf", 11, 50, 0, 105)};
    m.turnBase = 30;
    m.frames = {fights::frame(1, 1, 0, 0, {attack(11, 20, 0)}), fights::frame(1, 11, 0, 0, {attack(1, 7, 0)}),
                fights::frame(2, 1, 0, 0, {attack(11, 30, 2)})};
    m.fightResult.resultCode = 0;
    m.fightResult.exp = 40;
    m.fightResult.money = 75;
    m.fightResult.waitSteps = 3;
    fromServer(m);
    FightPump& pump = sceneMain()->GetFightPump();
    ASSERT_TRUE(waitUntil([&] { return pump.queued(0) == 1 || pump.fight(0).loaded(); }));
    if (!pump.fight(0).loaded()) sceneMain()->ShowFightMsg();

    // Each blow floats its damage over the one struck; the log tells it.
    // The round label stands on its plate, which the label's text does not
    // leave.
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        sceneMain()->ShowFightMsg();
        for (const std::string& n : floatingNumbers()) seen.push_back(n);
        if (i == 0) {
            EXPECT_TRUE(shown("Panel_121:text_hp_0"));
            EXPECT_TRUE(shown("Panel_121:text_hp_0:pnl_round"));
            engine::gui::Widget* plate = widget("Panel_121:text_hp_0:pnl_round");
            ASSERT_NE(plate, nullptr) << "the round label has no plate";
            const engine::CCRect text = screenBox(widget("Panel_121:text_hp_0"));
            EXPECT_TRUE(inside(text, screenBox(plate)))
                << "the text " << boxText(text) << " leaves its plate " << boxText(screenBox(plate));
        }
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), "-20"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "-7"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "-30"), seen.end()) << "the critical blow";
    EXPECT_NE(shownLog().find("Wolf"), std::string::npos) << shownLog();
    EXPECT_NE(shownLog().find("20 damage"), std::string::npos) << shownLog();

    // The end: who won, what was gained and when the next fight comes.
    sceneMain()->ShowFightMsg();
    const std::string log = shownLog();
    EXPECT_NE(log.find("Victory!"), std::string::npos) << log;
    EXPECT_NE(log.find("Gained 40 experience"), std::string::npos) << log;
    EXPECT_NE(log.find("Gained 75 gold"), std::string::npos) << log;
    EXPECT_NE(log.find("Next fight in 3 s"), std::string::npos) << log;
    EXPECT_FALSE(shown("Panel_121:text_hp_0:pnl_round")) << "the round's plate hides with its label";

    // Every colour of the log (the plain white and each coloured word, as
    // "Victory!") reads on the log's plate, even where the map under the
    // plate is white.
    auto* view = dynamic_cast<engine::gui::Layout*>(widget("battle_log"));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->getBackGroundColorType(), engine::gui::LAYOUT_COLOR_SOLID) << "the log has no plate";
    const engine::ccColor3B plate = view->getBackGroundColor();
    const double alpha = view->getBackGroundColorOpacity() / 255.0;
    const double ground[3] = {plate.r * alpha + 255 * (1 - alpha), plate.g * alpha + 255 * (1 - alpha),
                              plate.b * alpha + 255 * (1 - alpha)};
    std::vector<std::string> colours = {"ffffff"};
    for (size_t at = log.find("<c="); at != std::string::npos; at = log.find("<c=", at + 1))
        colours.push_back(log.substr(at + 3, 6));
    EXPECT_GT(colours.size(), 3u) << log;
    for (const std::string& hex : colours) {
        const unsigned long rgb = std::stoul(hex, nullptr, 16);
        const double text[3] = {double(rgb >> 16), double((rgb >> 8) & 0xff), double(rgb & 0xff)};
        EXPECT_GE(testsupport::contrastRatio(text, ground), 3.0) << "#" << hex << " on the log's plate";
    }
}

} // namespace

} // namespace battle_screen_test
