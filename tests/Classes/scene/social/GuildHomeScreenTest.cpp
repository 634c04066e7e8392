// The guild home screen: base data with its level row, the boss panel with
// its live countdown, the crystal opening, the sign-in, and the guild
// battle marker shared with the HUD.
#include <gtest/gtest.h>

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData/GuildSkillVipTables.h"
#include "Classes/scene/social/DlgFactionBattle.h"
#include "Classes/scene/TaggedNodes.h"
#include "extensions/studio/GUI/UIWidgets/UILoadingBar.h"
#include "tests/Classes/scene/social/GuildScreenTestSupport.h"

namespace guild_home_screen_test {

using namespace guildtest;
namespace pgs = protocol::game_server;

namespace {

class GuildHomeTest : public GuildScreenTest {
protected:
    // Opens the home screen from the HUD and takes its base-data request.
    void enterHome()
    {
        press("btn_union");
        ASSERT_EQ(sceneMain()->GetCurrentState(), MSS_FACTION);
        pgs::C2S_RequestFactionBaseData ask;
        ASSERT_TRUE(toServer(ask));
    }

    bool barShown(const char* name)
    {
        auto* bar = dynamic_cast<engine::gui::LoadingBar*>(widget(name));
        return bar && bar->isVisible();
    }
    int barPercent(const char* name)
    {
        auto* bar = dynamic_cast<engine::gui::LoadingBar*>(widget(name));
        return bar ? bar->getPercent() : -1;
    }
};

pgs::S2C_FactionDataBase baseData(uint32_t level, uint32_t exp)
{
    pgs::S2C_FactionDataBase m;
    m.info.factionId = (uint64_t(5) << 32) | 7;
    m.info.name = "Wolves";
    m.info.level = level;
    m.info.announcement = "be kind";
    m.info.exp = exp;
    m.info.memberCount = 12;
    m.info.joinCondition = 800;
    m.info.leaderName = "Ann";
    return m;
}

pgs::S2C_FactionBossBattleInfo bossInfo(int32_t state, uint32_t seconds, uint32_t hp, uint32_t hpMax,
                                        uint32_t contribution = (100u << 20) | 35)
{
    pgs::S2C_FactionBossBattleInfo m;
    m.bossLevel = 4;
    m.contribution = contribution;
    m.timeLeft = seconds;
    m.bossHp = hp;
    m.bossHpMax = hpMax;
    m.state = state;
    m.encourageCount = 3;
    return m;
}

} // namespace

TEST_F(GuildHomeTest, BaseDataFillsTheHeaderAndTheBlockByTheLevelTable)
{
    startMainScene();
    enterHome();
    // The sample level table: levels 1 to 10, level l needs l*l*1000 and
    // holds 10 + 5l members.
    struct Case {
        uint32_t level, exp;
        const char *count, *score;
        bool barShown;
        int percent;
    } cases[] = {
        {3, 4500, "12/25", "4500/9000", true, 50},
        {3, 0, "12/25", "0/9000", false, -1},
        {3, 89, "12/25", "89/9000", false, -1},          // 8900 / 9000 rounds down to 0
        {3, 42949673, "12/25", "42949673/9000", true, 100}, // the product does not wrap in 32 bits
        {10, 5, "12/60", "MAX", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exp);
        fromServer(baseData(c.level, c.exp));
        ASSERT_TRUE(waitUntil([&] { return guildBlock().exp == c.exp && guildBlock().level == c.level; }));
        EXPECT_EQ(labelText("lbl_id"), "5-7");
        EXPECT_EQ(labelText("lbl_name"), "Wolves");
        EXPECT_EQ(labelText("lbl_lv"), std::to_string(c.level));
        EXPECT_EQ(labelText("lbl_count"), c.count);
        EXPECT_EQ(labelText("lbl_score"), c.score);
        EXPECT_EQ(labelText("lbl_note"), "be kind");
        EXPECT_EQ(barShown("expbar"), c.barShown);
        if (c.percent >= 0) {
            EXPECT_EQ(barPercent("expbar"), c.percent);
        }
    }
    // A level without a row leaves the count and the experience as they were.
    fromServer(baseData(42, 7));
    ASSERT_TRUE(waitUntil([&] { return guildBlock().level == 42; }));
    EXPECT_EQ(labelText("lbl_count"), "12/60");
    EXPECT_EQ(labelText("lbl_score"), "MAX");
    EXPECT_EQ(guildBlock().joinCondition, 800u);
    EXPECT_EQ(guildBlock().leaderName, "Ann");

    // A level row that asks no experience gives an empty bar, not a
    // division by zero.
    fromServer(baseData(3, 4500));
    ASSERT_TRUE(waitUntil([&] { return guildBlock().level == 3; }));
    ASSERT_TRUE(barShown("expbar"));
    struct ZeroExp {
        SFactionLevelConfig* row = const_cast<SFactionLevelConfig*>(SFactionLevelConfig::GetConfig(3));
        unsigned int kept = row ? row->exp : 0;
        ZeroExp() { if (row) row->exp = 0; }
        ~ZeroExp() { if (row) row->exp = kept; }
    } zeroExp;
    ASSERT_NE(zeroExp.row, nullptr);
    fromServer(baseData(3, 4501));
    ASSERT_TRUE(waitUntil([&] { return guildBlock().exp == 4501; }));
    EXPECT_EQ(labelText("lbl_score"), "4501/0");
    EXPECT_FALSE(barShown("expbar"));

    // Notice and join condition replace the block's values.
    pgs::S2C_FactionChangeAnnouncement notice;
    notice.announcement = "new rules";
    fromServer(notice);
    pgs::S2C_FactionSetJoinCondition condition;
    condition.minBattlePower = 1500;
    fromServer(condition);
    ASSERT_TRUE(waitUntil([&] { return guildBlock().joinCondition == 1500; }));
    EXPECT_EQ(labelText("lbl_note"), "new rules");
    EXPECT_EQ(guildBlock().notice, "new rules");
}

TEST_F(GuildHomeTest, BossPanelFollowsTheStateAndTheContributionWord)
{
    startMainScene();
    enterHome();
    struct Case {
        int32_t state;
        uint32_t hp, hpMax, contribution;
        bool open, join, view, hpBar;
        const char *hpText, *contributionText;
    } cases[] = {
        {0, 50, 100, (100u << 20) | 35, true, false, false, true, "50 of 100", "gave 35"},
        {1, 0, 100, (150u << 20) | 35, false, true, false, false, "0 of 100", "gave 35 x1.5"},
        {2, 1, 1000, (100u << 20) | 0xFFFFF, false, false, true, false, "1 of 1000", "gave 1048575"},
        {2, 50000000, 100000000, (100u << 20) | 1, false, false, true, true, "50000000 of 100000000", "gave 1"},
        {2, 5, 0, (100u << 20) | 1, false, false, true, false, "5 of 0", "gave 1"}, // no maximum: no bar
        {7, 10, 100, (100u << 20) | 1, false, false, false, true, "10 of 100", "gave 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state * 1000 + static_cast<int>(c.hp));
        fromServer(bossInfo(c.state, 60, c.hp, c.hpMax, c.contribution));
        ASSERT_TRUE(waitUntil([&] { return labelText("pnl_view:lbl_hp") == c.hpText; }));
        EXPECT_EQ(enabled("pnl_openboss"), c.open);
        EXPECT_EQ(enabled("pnl_joinboss"), c.join);
        EXPECT_EQ(enabled("pnl_view"), c.view);
        EXPECT_TRUE(shown("pnl_openboss") && shown("pnl_joinboss") && shown("pnl_view"));
        EXPECT_EQ(barShown("bar_bosshp"), c.hpBar);
        EXPECT_EQ(labelText("lbl_bossexp"), c.contributionText);
        EXPECT_EQ(labelText("lbl_boss"), "boss 4");
        EXPECT_EQ(labelText("pnl_view:Label_70"), "cheered 3");
    }
    EXPECT_EQ(barPercent("bar_bosshp"), 10);
}

TEST_F(GuildHomeTest, BossCountdownRunsOnTheStageClockAndStopsAtZero)
{
    startMainScene();
    enterHome();
    // The screen's clock runs only in advance(), in steps of 1/24 s; the
    // frames that wait for a message do not move it.
    engine::CCScheduler* clock = director->getScheduler();
    LayerFaction* screen = LayerFaction::sharedInstance();
    ASSERT_NE(screen, nullptr);
    auto receive = [&](const pgs::S2C_FactionBossBattleInfo& info, const char* shownAtOnce) {
        clock->pauseTarget(screen);
        fromServer(info);
        const bool came = waitUntil([&] { return labelText("text_time") == shownAtOnce; });
        clock->resumeTarget(screen);
        return came;
    };
    ASSERT_TRUE(receive(bossInfo(2, 3725, 5, 10), "1:2:5"));
    advance(59.5f);
    EXPECT_EQ(labelText("text_time"), "1:1:5");
    EXPECT_NEAR(guildBlock().bossCountdown, 3725 - 59.5f, 0.2f);

    // A short countdown ends at 0:0:0 and stays there.
    ASSERT_TRUE(receive(bossInfo(1, 2, 5, 10), "0:0:2"));
    advance(4.0f);
    EXPECT_EQ(labelText("text_time"), "0:0:0");
    EXPECT_LE(guildBlock().bossCountdown, 0.f);

    // A countdown past the float's whole numbers (and the int the screen
    // shows) counts down from a day, with one line.
    ASSERT_TRUE(receive(bossInfo(2, 0xFFFFFFFFu, 5, 10), "24:0:0"));
    advance(1.5f);
    EXPECT_EQ(labelText("text_time"), "23:59:58");
    EXPECT_EQ(log->count("more than a day"), 1);

    // State 0 shows the time it brought, then no longer counts.
    ASSERT_TRUE(receive(bossInfo(0, 90, 5, 10), "0:1:30"));
    advance(3.0f);
    EXPECT_EQ(labelText("text_time"), "0:1:30");
    EXPECT_EQ(guildBlock().bossCountdown, 0.f);
}

TEST_F(GuildHomeTest, ButtonsSendTheirRequestsAndCrystalsAreConfirmedFirst)
{
    startMainScene();
    enterHome();
    press("btn_sign");
    pgs::C2S_FactionSign sign;
    EXPECT_TRUE(toServer(sign));
    fromServer(bossInfo(0, 0, 5, 10));
    ASSERT_TRUE(waitUntil([&] { return enabled("pnl_openboss"); }));
    press("btn_openboss");
    pgs::C2S_FactionOpenBossBattle open;
    ASSERT_TRUE(toServer(open));
    EXPECT_FALSE(open.useCrystal);

    // The server asks for crystals: cancel sends nothing, OK pays.
    pgs::S2C_FactionOpenBossTimesLimit limit;
    limit.crystalCost = 50;
    fromServer(limit);
    ASSERT_TRUE(waitUntil([&] { return messageBox() != nullptr; }));
    EXPECT_EQ(messageText(), "open for 50 crystals?");
    answerMessage(false);
    EXPECT_EQ(sentCount<pgs::C2S_FactionOpenBossBattle>(), 1u);
    fromServer(limit);
    ASSERT_TRUE(waitUntil([&] { return messageBox() != nullptr; }));
    answerMessage(true);
    ASSERT_TRUE(toServer(open));
    EXPECT_TRUE(open.useCrystal);

    fromServer(bossInfo(1, 60, 5, 10));
    ASSERT_TRUE(waitUntil([&] { return enabled("pnl_joinboss"); }));
    press("btn_joinboss");
    pgs::C2S_FactionJoinBossBattle join;
    EXPECT_TRUE(toServer(join));
    fromServer(bossInfo(2, 60, 5, 10));
    ASSERT_TRUE(waitUntil([&] { return enabled("pnl_view"); }));
    press("btn_addatk");
    pgs::C2S_FactionBossBattleEncourage cheer;
    EXPECT_TRUE(toServer(cheer));

    press("btn_close");
    EXPECT_EQ(sceneMain()->GetCurrentState(), MSS_ROOT);
}

TEST_F(GuildHomeTest, BattleEventMarksTheHudAndHomeButtonsUntilTheManorBattleCloses)
{
    startMainScene();
    engine::gui::Widget* hudButton = widget("btn_union");
    ASSERT_NE(hudButton, nullptr);
    EXPECT_EQ(tagged::find(hudButton, -100), nullptr);
    // Set while the home screen is off stage: only the HUD is marked.
    fromServer(pgs::S2C_FactionBattleEventNotify());
    ASSERT_TRUE(waitUntil([&] { return LayerFaction::GetBattleEventNotify(); }));
    // Each marker sits at the centre of its button.
    auto centred = [](engine::gui::Widget* button) {
        engine::CCNode* marker = tagged::find(button, -100);
        const engine::CCSize size = button->getSize();
        return marker && marker->getPosition().equals(engine::CCPoint(size.width / 2, size.height / 2));
    };
    EXPECT_TRUE(centred(hudButton));

    // Entering the home screen shows the marker there too, and keeps it.
    enterHome();
    ASSERT_NE(widget("btn_bossin"), nullptr);
    EXPECT_TRUE(centred(widget("btn_bossin")));
    LayerFaction::SetBattleEventNofity(true);
    EXPECT_NE(tagged::find(widget("btn_bossin"), -100), nullptr);

    // The manor battle asks for its state; closing it clears the flag and
    // both markers.
    press("btn_bossin");
    pgs::C2S_FactionBattleHome home;
    ASSERT_TRUE(toServer(home));
    ASSERT_NE(topDialog<DlgFactionBattle>(), nullptr);
    closeDialogs();
    EXPECT_FALSE(LayerFaction::GetBattleEventNotify());
    EXPECT_EQ(tagged::find(widget("btn_bossin"), -100), nullptr);
    EXPECT_EQ(tagged::find(hudButton, -100), nullptr);
}

} // namespace guild_home_screen_test
