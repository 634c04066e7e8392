// The PvP mode list, the battleground sign-up with its battle-skill picker,
// the preparation with bets and inspirations, and the result, statistics
// and ranking dialogs: each opened on the HUD, driven by the fake server's
// answers, with the requests it sends checked as the server receives them.
#include <gtest/gtest.h>

#include "Classes/protocol/MercenaryMessages.h"
#include "Classes/scene/battle/BattleDialogSupport.h"
#include "Classes/scene/battle/DlgBattleEnd.h"
#include "Classes/scene/battle/DlgBattleFieldReady.h"
#include "Classes/scene/battle/DlgBattleList.h"
#include "Classes/scene/battle/LayerGroupFight.h"
#include "Classes/scene/TaggedNodes.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "tests/support/MainSceneHarness.h"

namespace pvp_dialogs_test {

using namespace mainscenetest;
namespace pgs = protocol::game_server;

namespace {

// Fixture for the PvP dialogs. It registers the format strings the checks compare with, sends
// server replies as JSON envelopes, and reads lists, labels, skill slots and sent requests out of
// the dialogs.
class PvpDialogsTest : public MainSceneTest {
protected:
    void SetUp() override
    {
        MainSceneTest::SetUp();
        // A failed base SetUp leaves no usable harness, so the strings are registered only when it
        // succeeded.
        if (HasFatalFailure()) return;
        strings({{"GF_BATTLEPOWER_NEED", "Needs battle power %d"},
                 {"BF_SIGN_TITLE", "Sign-up open"},
                 {"BF_CLOSE_TITLE", "Sign-up closed"},
                 {"BF_SIGN_BATTLEPOWE", "Sign-up needs %u power"},
                 {"SKILL_MP_COST", "MP %u"},
                 {"BF_VALID_LIMIT", "Limit %u"},
                 {"BF_SIGN_NUM", "%d signed"},
                 {"BF_BET_WIN_UN", "Bet %d on union"},
                 {"BF_BET_WIN_HD", "Bet %d on tribe"},
                 {"BF_ENCO_HP", "HP +%u%%"},
                 {"BF_ENCO_DAM", "Damage +%u%%"},
                 {"BF_ENCO_TIMES", "%u of %u"},
                 {"BF_BET_VALUE0", "Choose a stake"},
                 {"BF_BET_VIP_LIMIT", "A stake of %u needs VIP %u"},
                 {"BF_BET_YB_LIMIT", "You lack %u crystals"},
                 {"BF_BET_VALUE_UN", "Bet %u on the union?"},
                 {"BF_BET_VALUE_HD", "Bet %u on the tribe?"},
                 {"BF_DO_ENCO_MAX", "Fully inspired"},
                 {"BF_BET_ENC_LIMIT", "Inspiring costs %u"},
                 {"BF_DO_ENCO_CFM", "Inspire for %u?"},
                 {"BF_SIDE_UN", "Union"},
                 {"BF_SIDE_HD", "Tribe"},
                 {"BF_SIDE_BAN", "Draw"},
                 {"BF_CREDIT_TIP", "%u credit"},
                 {"BF_GOLD_TIP", "%u gold"},
                 {"BF_RANK_NO", "Unranked"}});
    }

    LayerRoot* hud() { return LayerRoot::sharedLayerRoot(); }

    // Wraps data as {"ptype":...,"data":...}. The data is pasted in as raw JSON text, so a text
    // reply must carry its own quotes, as in "\"two\"".
    void json(const std::string& ptype, const std::string& data)
    {
        server->sendJson("{\"ptype\":\"" + ptype + "\",\"data\":" + data + "}");
    }

    // Returns the items of a ListView in display order, or an empty vector when the widget is
    // missing or of another type.
    static std::vector<engine::gui::Widget*> items(engine::gui::Widget* listWidget)
    {
        std::vector<engine::gui::Widget*> out;
        if (auto* list = dynamic_cast<engine::gui::ListView*>(listWidget))
            for (unsigned int i = 0; i < list->getItems()->count(); ++i)
                out.push_back(static_cast<engine::gui::Widget*>(list->getItems()->objectAtIndex(i)));
        return out;
    }

    static engine::gui::Widget* part(engine::gui::Widget* root, const char* name)
    {
        return UIHelperOverlayer::seekWidgetByName(root, name).get();
    }

    static std::string label(engine::gui::Widget* root, const char* name)
    {
        auto* l = dynamic_cast<engine::gui::Label*>(part(root, name));
        return l ? l->getStringValue() : "?";
    }

    // What a battle-skill slot of the sign-up dialog shows: "skill <icon>",
    // "locked" or "empty".
    static std::string slot(DlgBattleFieldSign* d, const char* name)
    {
        // A slot with no child image reads "empty". Its first child is an ImageView whose texture
        // tells the locked frame from a skill icon, and any other child type reads "?".
        engine::gui::Widget* w = dialogWidget(d, name);
        if (!w || w->getChildrenCount() == 0) return "empty";
        auto* inner = dynamic_cast<engine::gui::ImageView*>(w->getChildren()->objectAtIndex(0));
        if (!inner) return "?";
        const std::string file = inner->getTextureFile();
        return file == "equip_frame_06.png" ? "locked" : "skill " + file;
    }

    // Uses EXPECT rather than ASSERT, so a missing request records a failure and still returns
    // empty text for the caller's comparison.
    std::string sentJson(const std::string& ptype)
    {
        std::string text;
        EXPECT_TRUE(jsonToServer(ptype, text)) << ptype;
        return text;
    }
};

// --- The PvP mode list -------------------------------------------------------------------------

TEST_F(PvpDialogsTest, ModeListShowsBothModesWithTheirBadges)
{
    startMainScene();
    // With m_bfnew set and m_gfnew clear, only the battleground row should carry the node tagged
    // -9529.
    DPlayerData::GetInstance()->m_bfnew = true;
    DPlayerData::GetInstance()->m_gfnew = false;
    press("btn_pvm");
    DlgBattleList* list = dialog<DlgBattleList>();
    ASSERT_NE(list, nullptr);
    // Row 0 is the battleground and row 1 the group fight.
    std::vector<engine::gui::Widget*> rows = items(dialogWidget(list, "listitem"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(part(rows[0], "Img_battleground")->isVisible());
    EXPECT_FALSE(part(rows[0], "Img_team")->isVisible());
    EXPECT_TRUE(part(rows[1], "Img_team")->isVisible());
    EXPECT_NE(tagged::find(rows[0], -9529), nullptr);
    EXPECT_EQ(tagged::find(rows[1], -9529), nullptr);
    EXPECT_EQ(dialogWidget(list, "btn_help")->getTag(), 17);

    // The battleground row asks for the event's state and clears its badge.
    advance(0.4f);
    pressWidget(rows[0]);
    // The request carries only its ptype, with no data field.
    EXPECT_EQ(sentJson("bfopen"), "{\"ptype\":\"bfopen\"}");
    EXPECT_FALSE(DPlayerData::GetInstance()->m_bfnew);
    advance(0.4f);
    // After the row press the list dialog closes, so no dialog is left on top.
    EXPECT_EQ(topDialog(), nullptr);
}

TEST_F(PvpDialogsTest, GroupFightRowNeedsABattlePowerOf1500)
{
    startMainScene();
    struct Case {
        uint32_t power;
        bool opens;
    } cases[] = {{1499, false}, {1500, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.power);
        // The battle power is written straight into the player's ability table before each
        // attempt, and the badge flag is set again so that clearing it can be checked.
        DPlayerData::GetInstance()->m_PlayerData.playerStatus.abilityData[pgs::ABILITY_TYPE_BATTLE_POWER] = c.power;
        DPlayerData::GetInstance()->m_gfnew = true;
        press("btn_pvm");
        advance(0.4f);
        DlgBattleList* list = dialog<DlgBattleList>();
        ASSERT_NE(list, nullptr);
        pressWidget(items(dialogWidget(list, "listitem"))[1]);
        advance(0.4f);
        if (c.opens) {
            EXPECT_NE(dialog<LayerGroupFight>(), nullptr);
            EXPECT_FALSE(DPlayerData::GetInstance()->m_gfnew);
            pgs::C2S_OpenGroupFight open;
            EXPECT_TRUE(toServer(open));
        } else {
            // A refusal shows the 1500 threshold through GF_BATTLEPOWER_NEED, leaves the list open
            // and keeps the badge flag set, so 1499 fails and 1500 passes.
            EXPECT_EQ(messageText(), "Needs battle power 1500");
            EXPECT_EQ(dialog<DlgBattleList>(), list);
            EXPECT_TRUE(DPlayerData::GetInstance()->m_gfnew);
            answerMessage(true);
        }
        // Clears every popup so the next case opens the list afresh.
        hud()->ClearPopup();
    }
}

// --- Sign-up -----------------------------------------------------------------------------------

TEST_F(PvpDialogsTest, SignUpFollowsTheServersAnswers)
{
    pgs::S2C_CharacterData character = chartest::sampleCharacter();
    character.playerFullData.playerBaseData.level = 10; // two skill cells
    startMainScene(nullptr, character);
    // bfsignpower is 2000, which the later refusal shows is above the sample character's power.
    DPlayerData::GetInstance()->bfsignpower = 2000;
    DlgBattleFieldSign* sign = DlgBattleFieldSign::Show(hud());
    ASSERT_NE(sign, nullptr);
    // Showing the dialog requests the sign-up state at once, and txt_time stays hidden until the
    // answer comes.
    EXPECT_EQ(sentJson("bfopen_sign"), "{\"ptype\":\"bfopen_sign\"}");
    EXPECT_EQ(dialogWidget(sign, "btn_help")->getTag(), 15);
    EXPECT_FALSE(dialogWidget(sign, "txt_time")->isVisible());
    // Before the answer the button does nothing and no clock runs.
    advance(0.4f);
    pressIn(sign, "btn_apply");
    EXPECT_FALSE(jsonSentSince("bfsignin"));
    advance(2.0f);
    // Without an answer the time left stays 0 however long the frames run.
    EXPECT_EQ(sign->GetTimeLeft(), 0);

    // Six ids: at most four are read; an unknown id is dropped.
    json("bfopen_sign", "{\"time\":3661,\"status\":1,\"singed\":0,\"bfskill\":[1002,9999,0,1001,1003,1004]}");
    ASSERT_TRUE(waitUntil([&] { return sign->GetSignedState() == 0; }));
    EXPECT_EQ(sign->GetChosenSkills(), (std::vector<uint32_t>{1002, 1001}));
    EXPECT_EQ(slot(sign, "Img_skill1"), "skill skill_0_2.png");
    EXPECT_EQ(slot(sign, "Img_skill2"), "skill skill_0_1.png");
    // Slots past the player's cell count show the locked frame, not an empty one.
    EXPECT_EQ(slot(sign, "Img_skill3"), "locked");
    EXPECT_EQ(slot(sign, "Img_skill4"), "locked");
    EXPECT_EQ(dialogText(sign, "lab_title"), "Sign-up open");
    EXPECT_TRUE(dialogWidget(sign, "txt_time")->isVisible());
    EXPECT_TRUE(dialogWidget(sign, "btn_apply")->isEnabled());
    advance(1.1f);
    // One whole second has gone by, so 3661 becomes 3660, shown as "01:01:00".
    EXPECT_EQ(dialogText(sign, "txt_time"), "01:01:00");
    // Frames of 0.3 s for twelve seconds: the clock counts eleven or twelve
    // (dropping each tick's fraction it would count ten).
    const int signStart = sign->GetTimeLeft();
    for (int i = 0; i < 40; ++i) sign->update(0.3f);
    EXPECT_GE(signStart - sign->GetTimeLeft(), 11);
    EXPECT_LE(signStart - sign->GetTimeLeft(), 12);

    // Too little battle power for a first sign-up.
    pressIn(sign, "btn_apply");
    // The message carries bfsignpower, 2000, and the dialog stays open after it is dismissed.
    EXPECT_EQ(messageText(), "Sign-up needs 2000 power");
    answerMessage(true);
    EXPECT_EQ(dialog<DlgBattleFieldSign>(), sign);

    // Signed up already: the button joins.
    json("bfopen_sign", "{\"time\":0,\"status\":0,\"singed\":1}");
    ASSERT_TRUE(waitUntil([&] { return sign->GetSignedState() == 1; }));
    EXPECT_EQ(dialogText(sign, "lab_title"), "Sign-up closed");
    EXPECT_FALSE(dialogWidget(sign, "btn_apply")->isEnabled());
    EXPECT_TRUE(sign->GetChosenSkills().empty());
    EXPECT_EQ(slot(sign, "Img_skill1"), "empty");
    EXPECT_EQ(slot(sign, "Img_skill3"), "locked");
    // With singed 1, calling the handler directly sends bfsignin with no data and closes the
    // dialog.
    sign->Onbtn_apply(nullptr);
    EXPECT_EQ(sentJson("bfsignin"), "{\"ptype\":\"bfsignin\"}");
    advance(0.4f);
    EXPECT_EQ(topDialog(), nullptr);
    // No slot changed: nothing saved.
    EXPECT_FALSE(jsonSentSince("bfskill"));
}

TEST_F(PvpDialogsTest, SignUpCountdownClosesTheDialogAtZero)
{
    startMainScene();
    DlgBattleFieldSign* sign = DlgBattleFieldSign::Show(hud());
    ASSERT_NE(sign, nullptr);
    // time 2 with no skills: after 1.1 s one second is gone and "00:00:01" shows. The second 1.1 s
    // reaches zero, and there the sign-up dialog closes itself, unlike the lobby.
    json("bfopen_sign", "{\"time\":2,\"status\":1,\"singed\":0,\"bfskill\":[]}");
    ASSERT_TRUE(waitUntil([&] { return sign->GetSignedState() == 0; }));
    advance(1.1f);
    EXPECT_EQ(dialog<DlgBattleFieldSign>(), sign);
    EXPECT_EQ(dialogText(sign, "txt_time"), "00:00:01");
    advance(1.1f);
    EXPECT_EQ(topDialog(), nullptr);
}

TEST_F(PvpDialogsTest, BattleSkillSlotsArePickedOneAtATimeAndSavedOnClose)
{
    pgs::S2C_CharacterData character = chartest::sampleCharacter(); // level 25: three cells
    startMainScene(nullptr, character);
    DlgBattleFieldSign* sign = DlgBattleFieldSign::Show(hud());
    ASSERT_NE(sign, nullptr);
    // At level 25 three cells are open, so each of the three ids fills a slot.
    json("bfopen_sign", "{\"time\":600,\"status\":1,\"singed\":0,\"bfskill\":[1001,1002,1003]}");
    ASSERT_TRUE(waitUntil([&] { return sign->GetChosenSkills().size() == 3; }));
    advance(0.4f);

    // Slot 0's picker lists its own skill and those in no slot.
    pressIn(sign, "Img_skill1");
    advance(0.4f);
    BattleSkillSelect* picker = dynamic_cast<BattleSkillSelect*>(topDialog());
    ASSERT_NE(picker, nullptr);
    std::vector<int> listed;
    for (engine::gui::Widget* row : items(dialogWidget(picker, "list_skill"))) listed.push_back(row->getTag());
    // Rows are tagged with their skill id. 1002 and 1003, which sit in other slots, are left out.
    EXPECT_EQ(listed, (std::vector<int>{1001, 1004}));
    // Finds a row's checkbox by its skill-id tag. The null is cast so both returns share the
    // CheckBox* type, as lambda return deduction requires.
    auto box = [&](int id) {
        for (engine::gui::Widget* row : items(dialogWidget(picker, "list_skill")))
            if (row->getTag() == id) return dynamic_cast<engine::gui::CheckBox*>(part(row, "checkbox"));
        return static_cast<engine::gui::CheckBox*>(nullptr);
    };
    EXPECT_TRUE(box(1001)->getSelectedState());
    // Only one box may be ticked: while 1001 is ticked, 1004 is disabled.
    EXPECT_FALSE(box(1004)->isEnabled());
    // Emptying slot 0 moves the others up.
    pressWidget(box(1001));
    EXPECT_TRUE(box(1004)->isEnabled());
    pressIn(picker, "btn_save");
    advance(0.4f);
    // Saving with slot 0 emptied shifts 1002 and 1003 into slots 0 and 1, and slot 2 (Img_skill3)
    // is left empty.
    EXPECT_EQ(sign->GetChosenSkills(), (std::vector<uint32_t>{1002, 1003}));
    EXPECT_EQ(slot(sign, "Img_skill1"), "skill skill_0_2.png");
    EXPECT_EQ(slot(sign, "Img_skill3"), "empty");

    // A skill for an empty slot goes after the chosen ones.
    pressIn(sign, "Img_skill3");
    advance(0.4f);
    picker = dynamic_cast<BattleSkillSelect*>(topDialog());
    ASSERT_NE(picker, nullptr);
    // In the picker of the empty third slot, ticking 1004 and saving appends it after the two
    // chosen skills.
    pressWidget(box(1004));
    pressIn(picker, "btn_save");
    advance(0.4f);
    EXPECT_EQ(sign->GetChosenSkills(), (std::vector<uint32_t>{1002, 1003, 1004}));

    // The slots go to the server when the dialog closes.
    pressIn(sign, "btn_close");
    // Closing sends the whole slot list as a data array.
    EXPECT_EQ(sentJson("bfskill"), "{\"ptype\":\"bfskill\",\"data\":[1002,1003,1004]}");

    // The free function hands a choice only to a sign-up dialog.
    EXPECT_FALSE(SetBattleSkill(nullptr, 0, 1001));
    // SetBattleSkill returns false both for null and for a dialog of another type, here the result
    // dialog.
    EXPECT_FALSE(SetBattleSkill(DlgBattleEnd::Show(hud()), 0, 1001));
}

// --- Preparation -------------------------------------------------------------------------------

class ReadyDialogTest : public PvpDialogsTest {
protected:
    // Builds the character with the given crystals and starts the scene. It then sets the
    // inspiration limits, the cost and the sign-up limit before Show, which the opening labels
    // reflect. data is parsed into the JSON document handed to Show.
    DlgBattleFieldReady* open(const std::string& data, uint32_t crystals = 300)
    {
        pgs::S2C_CharacterData character = chartest::sampleCharacter(); // VIP 5
        character.playerFullData.playerBaseData.cristal = crystals;
        startMainScene(nullptr, character);
        DPlayerData* p = DPlayerData::GetInstance();
        p->bfenmax = 3;
        p->bfenffhp = 5;
        p->bfenffdam = 2;
        p->bfencost = 50;
        p->bfplimit = 30;
        rapidjson::Document d;
        d.Parse(data.c_str());
        DlgBattleFieldReady* ready = DlgBattleFieldReady::Show(hud(), d);
        advance(0.4f);
        return ready;
    }

    // Null when the named widget is not a CheckBox.
    engine::gui::CheckBox* stake(DlgBattleFieldReady* d, const char* name)
    {
        return dynamic_cast<engine::gui::CheckBox*>(dialogWidget(d, name));
    }
};

TEST_F(ReadyDialogTest, OpeningDataFillsTheDialog)
{
    // With 3 inspirations, bfenffhp 5 and bfenffdam 2 give "HP +15%" and "Damage +6%". bfenmax 3
    // makes the count read "3 of 3".
    DlgBattleFieldReady* ready = open("{\"ent\":3,\"snum\":17,\"time\":3725}");
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(dialogWidget(ready, "btn_help")->getTag(), 16);
    EXPECT_EQ(dialogText(ready, "lab_hp_pct"), "HP +15%");
    EXPECT_EQ(dialogText(ready, "lab_attack_pct"), "Damage +6%");
    EXPECT_EQ(dialogText(ready, "lab_inspire_times"), "3 of 3");
    EXPECT_EQ(dialogText(ready, "lab_apply_num"), "17 signed");
    EXPECT_EQ(dialogText(ready, "lab_limit_open"), "Limit 30");
    EXPECT_EQ(dialogText(ready, "lab_vip"), "5");
    EXPECT_TRUE(dialogWidget(ready, "img_bf_bet")->isEnabled());
    EXPECT_FALSE(dialogWidget(ready, "lab_bet_value")->isEnabled());
    advance(1.0f);
    // 3725 less one second is 3724, shown as "01:02:04".
    EXPECT_EQ(dialogText(ready, "text_time"), "01:02:04");
    // Frames of 0.3 s for twelve seconds count eleven or twelve, not ten.
    const int start = ready->GetTimeLeft();
    for (int i = 0; i < 40; ++i) ready->update(0.3f);
    EXPECT_GE(start - ready->GetTimeLeft(), 11);
    EXPECT_LE(start - ready->GetTimeLeft(), 12);
    // Inspired to the maximum.
    pressIn(ready, "btn_inspire");
    // At 3 of 3 the inspire button only shows the maximum message.
    EXPECT_EQ(messageText(), "Fully inspired");
}

TEST_F(ReadyDialogTest, ABetMadeBeforeShowsAtOnceAndTheStakesTakeNoTouches)
{
    // betside 101 reads as the tribe, and a bet present at opening hides img_bf_bet and shows the
    // bet label instead.
    DlgBattleFieldReady* ready = open("{\"ent\":0,\"snum\":2,\"time\":60,\"betnum\":200,\"betside\":101}");
    ASSERT_NE(ready, nullptr);
    EXPECT_FALSE(dialogWidget(ready, "img_bf_bet")->isEnabled());
    EXPECT_TRUE(dialogWidget(ready, "lab_bet_value")->isEnabled());
    EXPECT_EQ(dialogText(ready, "lab_bet_value"), "Bet 200 on tribe");
    // With a bet already made, the stake boxes and bet buttons have no touch handler registered
    // with the FuncAssemble hub.
    auto* hub = static_cast<FuncAssembleImpl*>(FuncAssemble::singleton());
    EXPECT_FALSE(hub->hasTouchHandler(dialogWidget(ready, "cbox_invest_50")));
    EXPECT_FALSE(hub->hasTouchHandler(dialogWidget(ready, "btn_invest_union")));
}

TEST_F(ReadyDialogTest, BetsAreRefusedByStakeVipAndCrystalsBeforeTheyAreConfirmed)
{
    // With 150 crystals a stake of 100 is affordable and one of 200 is not.
    DlgBattleFieldReady* ready = open("{\"ent\":0,\"snum\":2,\"time\":600}", 150);
    ASSERT_NE(ready, nullptr);
    // One stake at most; touching the chosen one again clears it.
    pressWidget(stake(ready, "cbox_invest_100"));
    pressWidget(stake(ready, "cbox_invest_50"));
    // Pressing 50 after 100 moves the choice and unticks 100. Pressing 50 again leaves no stake,
    // 0.
    EXPECT_EQ(ready->GetSelectedStake(), 50u);
    EXPECT_FALSE(stake(ready, "cbox_invest_100")->getSelectedState());
    pressWidget(stake(ready, "cbox_invest_50"));
    EXPECT_EQ(ready->GetSelectedStake(), 0u);

    struct Case {
        const char* box;
        const char* button;
        const char* refusal;
    } cases[] = {
        {nullptr, "btn_invest_union", "Choose a stake"},
        {"cbox_invest_500", "btn_invest_tribe", "A stake of 500 needs VIP 7"},
        {"cbox_invest_200", "btn_invest_union", "You lack 200 crystals"},
    };
    // The checks run in order: no stake; a stake of 500, which needs VIP 7 against the sample's
    // VIP 5; and a stake of 200 against 150 crystals, where the message names the stake, 200,
    // rather than the shortfall.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        if (c.box) pressWidget(stake(ready, c.box));
        pressIn(ready, c.button);
        EXPECT_EQ(messageText(), c.refusal);
        answerMessage(true);
        if (c.box) pressWidget(stake(ready, c.box)); // cleared again
    }
    // None of the refusals sent a bet.
    EXPECT_FALSE(jsonSentSince("bfbetun"));

    // A stake the player may make: asked first, sent on OK, shown on the
    // server's answer.
    pressWidget(stake(ready, "cbox_invest_100"));
    pressIn(ready, "btn_invest_union");
    // The confirmation names the stake and the side, and declining it sends nothing.
    EXPECT_EQ(messageText(), "Bet 100 on the union?");
    answerMessage(false);
    EXPECT_FALSE(jsonSentSince("bfbetun"));
    pressIn(ready, "btn_invest_union");
    answerMessage(true);
    EXPECT_EQ(sentJson("bfbetun"), "{\"ptype\":\"bfbetun\",\"data\":100}");
    // After sending, img_bf_bet stays until the server's bfbet reply, which hides it and shows
    // "Bet 100 on union" for betside 100.
    EXPECT_TRUE(dialogWidget(ready, "img_bf_bet")->isEnabled());
    json("bfbet", "{\"betnum\":100,\"betside\":100}");
    ASSERT_TRUE(waitUntil([&] { return !dialogWidget(ready, "img_bf_bet")->isEnabled(); }));
    EXPECT_EQ(dialogText(ready, "lab_bet_value"), "Bet 100 on union");
}

TEST_F(ReadyDialogTest, InspirationsAreBoughtUpToTheMaximum)
{
    // 40 crystals against a cost of 50, with one inspiration of three.
    DlgBattleFieldReady* ready = open("{\"ent\":1,\"snum\":2,\"time\":600}", 40);
    ASSERT_NE(ready, nullptr);
    pressIn(ready, "btn_inspire");
    EXPECT_EQ(messageText(), "Inspiring costs 50");
    answerMessage(true);
    EXPECT_FALSE(jsonSentSince("bfenco"));

    // The lower cost in the player data takes effect on the next press, so the cost is read when
    // the button is pressed.
    DPlayerData::GetInstance()->bfencost = 20;
    pressIn(ready, "btn_inspire");
    EXPECT_EQ(messageText(), "Inspire for 20?");
    answerMessage(true);
    EXPECT_EQ(sentJson("bfenco"), "{\"ptype\":\"bfenco\"}");
    // The count follows the server; a reply that is not a count changes
    // nothing.
    json("bfenco", "\"two\"");
    // The text reply is ignored. The count 2 then gives 2 × 5 = 10% HP and "2 of 3".
    json("bfenco", "2");
    ASSERT_TRUE(waitUntil([&] { return ready->GetInspirations() == 2; }));
    EXPECT_EQ(dialogText(ready, "lab_hp_pct"), "HP +10%");
    EXPECT_EQ(dialogText(ready, "lab_inspire_times"), "2 of 3");
}

// --- Result, statistics, ranking ---------------------------------------------------------------

TEST_F(PvpDialogsTest, ResultNamesTheWinningCamp)
{
    startMainScene();
    struct Case {
        const char* data;
        const char* shown;
    } cases[] = {{"100", "Union"}, {"101", "Tribe"}, {"0", "Draw"}, {"\"union\"", "Draw"}};
    // Showing the result dialog requests bf_whowin.
    DlgBattleEnd* end = DlgBattleEnd::Show(hud());
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(sentJson("bf_whowin"), "{\"ptype\":\"bf_whowin\"}");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        // Resets the label to "?" so the wait can tell when each reply has been applied. 100 and
        // 101 name the camps, and both 0 and a non-number read "Draw".
        battleui::setText(dialogWidget(end, "lab_win_camp"), "?");
        json("bf_whowin", c.data);
        ASSERT_TRUE(waitUntil([&] { return dialogText(end, "lab_win_camp") != "?"; }));
        EXPECT_EQ(dialogText(end, "lab_win_camp"), c.shown);
    }
    // Its buttons open the player's statistics and the ranking.
    advance(0.4f);
    pressIn(end, "btn_myinfo");
    EXPECT_NE(dynamic_cast<DlgBattleStatistics*>(topDialog()), nullptr);
    EXPECT_EQ(sentJson("bf_statis"), "{\"ptype\":\"bf_statis\"}");
}

TEST_F(PvpDialogsTest, StatisticsFillTheirLabels)
{
    startMainScene();
    DlgBattleStatistics* stats = DlgBattleStatistics::Show(hud());
    ASSERT_NE(stats, nullptr);
    // The level comes from the sample character before any reply.
    EXPECT_EQ(dialogText(stats, "lab_lv"), "25");
    json("bf_statis", "{\"bmoney\":1200,\"bcredit\":90,\"kcredit\":30,\"tkill\":3,\"ckills\":2,\"point\":120,"
                      "\"win\":4,\"fail\":2,\"bln\":1}");
    ASSERT_TRUE(waitUntil([&] { return dialogText(stats, "lab_win_times") == "4"; }));
    // lab_earnings joins bcredit 90 and bmoney 1200 as "90 credit 1200 gold", and point 120 fills
    // both lab_reputation and lab_integral_1.
    const std::pair<const char*, const char*> expected[] = {
        {"lab_earnings", "90 credit 1200 gold"}, {"lab_ls_earnings", "30 credit"}, {"lab_h_kill", "3"},
        {"lab_c_kill", "2"}, {"lab_reputation", "120"}, {"lab_gold", "1200"}, {"lab_failure_times", "2"},
        {"lab_bln_times", "1"}, {"lab_integral_1", "120"}};
    for (const auto& e : expected) EXPECT_EQ(dialogText(stats, e.first), e.second) << e.first;
}

TEST_F(PvpDialogsTest, RankingKeepsBothRankingsAndSwitchesTabs)
{
    startMainScene();
    DlgBattleRank* rank = DlgBattleRank::Show(hud());
    ASSERT_NE(rank, nullptr);
    EXPECT_EQ(sentJson("bf_rank"), "{\"ptype\":\"bf_rank\"}");
    // The kills ranking comes first and waits for its tab.
    json("bf_krank", "[{\"rank\":1,\"name\":\"Ash\",\"point\":380,\"tkills\":15,\"credit\":280,\"side\":101}]");
    // Side 100 gives "1(Union)", while side 7, neither camp, gives a bare "2".
    json("bf_rank", "[{\"rank\":1,\"name\":\"Stone\",\"point\":420,\"tkills\":12,\"credit\":300,\"side\":100},"
                    "{\"rank\":2,\"name\":\"Ash\",\"point\":380,\"tkills\":15,\"credit\":280,\"side\":7}]");
    // Rank 0 reads "Unranked", and credit and money fill lab_jb in the same form as the
    // statistics' earnings.
    json("bf_myinfo", "{\"rank\":0,\"credit\":90,\"money\":1200}");
    ASSERT_TRUE(waitUntil([&] { return items(dialogWidget(rank, "listView")).size() == 2; }));
    std::vector<engine::gui::Widget*> rows = items(dialogWidget(rank, "listView"));
    EXPECT_EQ(label(rows[0], "lbl_rank"), "1(Union)");
    EXPECT_EQ(label(rows[0], "lbl_name"), "Stone");
    EXPECT_EQ(label(rows[0], "lbl_point"), "420");
    EXPECT_EQ(label(rows[0], "lbl_kill"), "12");
    EXPECT_EQ(label(rows[0], "lbl_credit"), "300");
    EXPECT_EQ(label(rows[1], "lbl_rank"), "2");
    ASSERT_TRUE(waitUntil([&] { return dialogText(rank, "lab_myranking") == "Unranked"; }));
    EXPECT_EQ(dialogText(rank, "lab_jb"), "90 credit 1200 gold");
    // Tab 0, the points ranking, is shown first.
    EXPECT_EQ(rank->GetTab(), 0);

    advance(0.4f);
    // The kills tab shows the stored bf_krank row, with side 101 as "(Tribe)", and the active
    // tab's button stops taking touches.
    pressIn(rank, "btn_kill");
    EXPECT_EQ(rank->GetTab(), 1);
    rows = items(dialogWidget(rank, "listView"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(label(rows[0], "lbl_rank"), "1(Tribe)");
    EXPECT_FALSE(dialogWidget(rank, "btn_kill")->isTouchEnabled());
    EXPECT_TRUE(dialogWidget(rank, "btn_integral")->isTouchEnabled());
    pressIn(rank, "btn_integral");
    EXPECT_EQ(rank->GetTab(), 0);
    EXPECT_EQ(items(dialogWidget(rank, "listView")).size(), 2u);
    // A reply that is not an array leaves the ranking as it was.
    json("bf_rank", "{\"rank\":1}");
    // The wait is on this later bf_myinfo reply, rank 4, before the list is checked.
    json("bf_myinfo", "{\"rank\":4,\"credit\":1,\"money\":2}");
    ASSERT_TRUE(waitUntil([&] { return dialogText(rank, "lab_myranking") == "4"; }));
    EXPECT_EQ(items(dialogWidget(rank, "listView")).size(), 2u);
}

} // namespace

} // namespace pvp_dialogs_test
