// The battle statistics, settings and become-stronger guide: the hourly
// rates and level-up estimate computed from a statistics answer and the
// player record, the settings mask both ways, and the guide's shortcuts.
#include <gtest/gtest.h>

#include "Classes/scene/battle/BattelStatistics.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "tests/support/MainSceneHarness.h"

namespace battle_statistics_test {

using namespace mainscenetest;
namespace pgs = protocol::game_server;

namespace {

// Packs a statistics answer from its six counters in the order wins, fights, seconds, equipment
// drops, money, experience, so each case below reads as one row.
pgs::StatisticInfo stats(uint32_t wins, uint32_t fights, uint32_t seconds, uint32_t drops, uint32_t money, uint64_t exp)
{
    pgs::StatisticInfo s;
    s.winCount = wins;
    s.fightCount = fights;
    s.totalSeconds = seconds;
    s.equipDropCount = drops;
    s.money = money;
    s.exp = exp;
    return s;
}

// Fixture over the main-scene harness that also installs the two level-up detail formats the popup
// chooses between.
class BattleStatisticsTest : public MainSceneTest {
protected:
    void SetUp() override
    {
        MainSceneTest::SetUp();
        if (HasFatalFailure()) return;
        // The _0 form carries minutes and the _1 form hours; the popup test expects 45 minutes in
        // the first and 90 minutes shown as 1 in the second.
        strings({{"SD_LevelDetail_0", "Lv%u in %u exp, %u min"}, {"SD_LevelDetail_1", "Lv%u in %u exp, %u h"}});
    }
};

// The sample level table: race 0 needs level * 100 experience.
TEST_F(BattleStatisticsTest, RatesGuardEveryDivisorAndTheNeededExperienceNeverWraps)
{
    // Each row traces one answer: 100 fights in 3000 s is 30 s a fight and 120 fights an hour;
    // 1000 exp over 100 fights is 10 a fight, so 1200 an hour; level 10 needs 1000 and 900 are
    // held, leaving 100, which at 1200 an hour is 5 minutes.
    struct Case {
        const char* what;
        pgs::StatisticInfo info;
        uint32_t level;
        uint64_t exp;
        uint32_t perHour, seconds;
        double winPercent, drops;
        uint32_t expPerHour, coinsPerHour, need;
        bool estimate;
        uint32_t minutes;
    } cases[] = {
        {"no fights yet", stats(0, 0, 0, 0, 0, 0), 10, 0, 3600, 1, 0, 0, 0, 0, 1000, false, 0},
        {"100 fights in 3000 s", stats(60, 100, 3000, 5, 1000, 1000), 10, 900, 120, 30, 60, 6, 1200, 1200, 100,
         true, 5},
        {"fights shorter than a second", stats(3, 3, 2, 0, 0, 30), 10, 0, 3600, 1, 100, 0, 36000, 0, 1000, true, 1},
        {"90 minutes to go", stats(10, 10, 600, 0, 0, 100), 10, 100, 60, 60, 100, 0, 600, 0, 900, true, 90},
        {"experience beyond the level's need", stats(1, 1, 60, 0, 0, 10), 10, 1200, 60, 60, 100, 0, 600, 0, 0, true,
         0},
        {"a level the table lacks", stats(1, 1, 60, 0, 0, 10), 999, 0, 60, 60, 100, 0, 600, 0, 0, true, 0},
    };
    // Rows whose seconds per fight would come out as 0 (no fights, or 3 fights in 2 s) expect 1 s
    // and 3600 fights an hour; rows with experience past the level's need, or a level missing from
    // the table, expect a need of 0 and 0 minutes rather than a wrapped value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BattleRates r = BattleRates::compute(c.info, 0, c.level, c.exp);
        EXPECT_EQ(r.fightsPerHour, c.perHour);
        EXPECT_EQ(r.secondsPerFight, c.seconds);
        EXPECT_DOUBLE_EQ(r.winPercent, c.winPercent);
        EXPECT_DOUBLE_EQ(r.dropsPerHour, c.drops);
        EXPECT_EQ(r.expPerHour, c.expPerHour);
        EXPECT_EQ(r.coinsPerHour, c.coinsPerHour);
        EXPECT_EQ(r.needExp, c.need);
        EXPECT_EQ(r.hasEstimate, c.estimate);
        EXPECT_EQ(r.minutesToLevel, c.minutes);
    }
}

TEST_F(BattleStatisticsTest, AnswerOpensThePopupOnlyWhenTheQueryAskedForIt)
{
    pgs::S2C_CharacterData character = chartest::sampleCharacter();
    character.playerFullData.playerBaseData.level = 10;
    character.playerFullData.playerBaseData.exp = 100;
    startMainScene(nullptr, character);
    UILayerEx* hud = LayerRoot::sharedLayerRoot();

    // A query sent without the show flag: its answer arrives but no dialog is opened.
    SendQueryStatistics(false);
    pgs::C2S_QueryStatistics query;
    ASSERT_TRUE(toServer(query));
    ShowBattelStatistics(hud, stats(10, 10, 600, 1, 50, 100));
    EXPECT_EQ(topDialog(), nullptr);

    // With the flag set, the next answer opens the popup, and the flag reads false once it has
    // been used.
    SendQueryStatistics(true);
    ASSERT_TRUE(toServer(query));
    ShowBattelStatistics(hud, stats(60, 100, 3000, 5, 1000, 1000));
    auto* popup = dynamic_cast<BattelStatistics*>(topDialog());
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(BattelStatistics::NeedShow);
    // Level 10 with 100 exp needs 900 more; at 1200 exp an hour that is 45 minutes, so the minute
    // format is used.
    const std::pair<const char*, const char*> shown[] = {
        {"lbl_battle_time", "120 / h"},    {"lbl_battle_avg_time", "30s / b"}, {"lbl_battle_win_rate", "60.00%"},
        {"lbl_battle_equip_drop", "6.00 / h"}, {"lbl_battle_exp", "1200 / h"}, {"lbl_battle_coin", "1200 / h"},
        {"lbl_lvup", "Lv11 in 900 exp, 45 min"}};
    for (const auto& s : shown) EXPECT_EQ(dialogText(popup, s.first), s.second) << s.first;
    hud->ClearPopup();

    // An hour and a half: whole hours. No experience gained: no estimate.
    BattelStatistics::NeedShow = true;
    // Shown directly with the flag raised again: 10 exp a fight at 60 fights an hour is 600 an
    // hour, so 900 takes 90 minutes, printed as 1 whole hour.
    popup = BattelStatistics::Show(hud, stats(10, 10, 600, 0, 0, 100));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(dialogText(popup, "lbl_lvup"), "Lv11 in 900 exp, 1 h");
    hud->ClearPopup();
    // Five fights that gained no experience give no estimate, and the label shows two dashes.
    popup = BattelStatistics::Show(hud, stats(0, 5, 100, 0, 0, 0));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(dialogText(popup, "lbl_lvup"), "--");

    // Its settings button opens the settings over the same owner.
    advance(0.4f);
    // The statistics popup's settings button puts a BattleSet dialog on top.
    pressIn(popup, "btn_fightset");
    EXPECT_NE(dynamic_cast<BattleSet*>(topDialog()), nullptr);
}

TEST_F(BattleStatisticsTest, SettingsShowTheMaskAndSendTheBoxesAsOne)
{
    pgs::S2C_CharacterData character = chartest::sampleCharacter();
    // Bits 1 and 5 are set, so the boxes at positions 1 and 5 of kBoxes start ticked.
    character.playerFullData.playerBaseData.battleSet = 0x22; // equip2, chat
    startMainScene(nullptr, character);
    BattleSet* set = BattleSet::Show(LayerRoot::sharedLayerRoot());
    ASSERT_NE(set, nullptr);
    std::vector<bool> boxes;
    // Boxes are read in kBoxes order, which matches the bit order of the mask.
    for (const char* name : BattleSet::kBoxes)
        boxes.push_back(dynamic_cast<engine::gui::CheckBox*>(dialogWidget(set, name))->getSelectedState());
    EXPECT_EQ(boxes, (std::vector<bool>{false, true, false, false, false, true}));
    advance(0.4f);
    // Ticks boxes 1 and 3, clears box 2: 1 + 4 + 32.
    pressWidget(dialogWidget(set, "row_equip1:checkbox"));
    pressWidget(dialogWidget(set, "row_equip2:checkbox"));
    pressWidget(dialogWidget(set, "row_equip3:checkbox"));
    pressIn(set, "btn_save");
    pgs::C2S_UpdateBattleSet sent;
    ASSERT_TRUE(toServer(sent));
    EXPECT_EQ(sent.battleSet, 37u);
    // The record changes only with the server's notice.
    EXPECT_EQ(DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.battleSet, 0x22u);
    advance(0.4f);
    EXPECT_EQ(topDialog(), nullptr);

    // Cancel sends nothing.
    set = BattleSet::Show(LayerRoot::sharedLayerRoot());
    ASSERT_NE(set, nullptr);
    advance(0.4f);
    pressIn(set, "btn_cancel");
    EXPECT_FALSE(sentSince<pgs::C2S_UpdateBattleSet>());
}

TEST_F(BattleStatisticsTest, GuideShortcutsGoToTheEquipmentScreen)
{
    startMainScene();
    struct Case {
        const char* button;
        int state;
        bool opensForWeapon; // a workshop popup for the worn weapon opens (or is announced)
    } cases[] = {
        // The sample hero wears only white equipment: nothing to refresh.
        {"btn_zbxl", MSS_EQUIP, false},
        {"btn_zbqh", MSS_EQUIP, true},
        {"btn_bsxq", MSS_EQUIP, true},
        {"btn_ybpy", MSS_PET, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Each case starts from the root state with a fresh guide, so the screen left by the
        // previous shortcut does not carry over.
        sceneMain()->ChangeState(MSS_ROOT);
        DlgToBStronger* guide = DlgToBStronger::Show(LayerRoot::sharedLayerRoot());
        ASSERT_NE(guide, nullptr);
        EXPECT_TRUE(DlgToBStronger::IsOpen());
        EXPECT_TRUE(dialogWidget(guide, "btn_ybpy")->isEnabled()); // the sample player has mercenaries
        advance(0.4f);
        // Clearing the log means only lines written by this press can count as a weapon popup
        // being announced.
        log->clear();
        pressIn(guide, c.button);
        EXPECT_FALSE(DlgToBStronger::IsOpen());
        EXPECT_EQ(sceneMain()->GetCurrentState(), c.state);
        // A workshop popup counts as opened if the current layer has a popup stack or any logged
        // line contains the worn weapon's id.
        bool opened = sceneMain()->GetCurrentLayer() && sceneMain()->GetCurrentLayer()->GetPopupStack();
        for (const std::string& line : log->lines())
            if (line.find(std::to_string(chartest::kWornWeapon)) != std::string::npos) opened = true;
        EXPECT_EQ(opened, c.opensForWeapon);
        advance(0.4f);
    }
}

} // namespace

} // namespace battle_statistics_test
