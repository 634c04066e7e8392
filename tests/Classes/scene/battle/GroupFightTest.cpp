// The group-fight lobby and its member list: the panels by the server's
// lobby state, the countdown, the team requests, and the member rows with
// the leader's refresh and removal.
#include <gtest/gtest.h>

#include "Classes/CPSprite.h"
#include "Classes/scene/battle/LayerGroupFight.h"
#include "Classes/scene/TaggedNodes.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "tests/support/MainSceneHarness.h"

namespace group_fight_test {

using namespace mainscenetest;
namespace pgs = protocol::game_server;

namespace {

// Fixture for the group-fight lobby tests: openLobby brings the lobby up with the format strings
// that later checks compare against, and the static helpers read member rows out of a team-detail
// dialog.
class GroupFightTest : public MainSceneTest {
protected:
    // Registers the strings before startMainScene, shows the lobby on the HUD root and checks that
    // it asked the server for its state with C2S_OpenGroupFight; the returned pointer may be null,
    // which each test asserts against.
    LayerGroupFight* openLobby()
    {
        strings({{"GF_TEAM_FIGHTAROUND", "Fight %u under way"},
                 {"GF_TEAM_CREATETIP", "Create a team?"},
                 {"GF_TEAM_KICKTIP", "Remove this member?"},
                 {"GF_TEAM_TIMELEFT", "Starts in %s"},
                 {"GF_TEAM_PRE", "%u members"},
                 {"MER_NAME_TIP2", "Lv%u %s"},
                 {"ABILITY_TYPE_BATTLE_POWER", "Power "},
                 {"SD_Warrior", "Warrior"},
                 {"SD_Mage", "Mage"},
                 {"SD_Priest", "Hunter"}});
        startMainScene();
        LayerGroupFight* lobby = LayerGroupFight::Show(LayerRoot::sharedLayerRoot());
        pgs::C2S_OpenGroupFight open;
        EXPECT_TRUE(toServer(open));
        advance(0.4f);
        return lobby;
    }

    // In these tests teamState picks the panel shown while no fight runs, and doubles as the fight
    // number once inFight is set: state(1, 2, 0) shows "Fight 2 under way".
    static pgs::S2C_OpenGroupFight state(uint32_t inFight, uint32_t team, uint32_t seconds)
    {
        pgs::S2C_OpenGroupFight s;
        s.inFight = inFight;
        s.teamState = team;
        s.secondsLeft = seconds;
        return s;
    }

    // Every member gets battle power 1800 and level 30, so rows read "Lv30 <name>" and "Power
    // 1800"; code goes into raceSex, which picks the class label and the head picture.
    static pgs::GroupTeamerInfo member(const char* name, uint64_t role, uint32_t code, std::vector<uint32_t> skills)
    {
        pgs::GroupTeamerInfo m;
        m.name = name;
        m.roleId = role;
        m.raceSex = code;
        m.battlePower = 1800;
        m.level = 30;
        m.skills = std::move(skills);
        return m;
    }

    // Collects the rows of the dialog's "ListPlayer" list in display order; it returns an empty
    // vector when that widget is missing or not a ListView, so size checks fail instead of
    // crashing.
    static std::vector<engine::gui::Widget*> rows(UILayerEx::UIPopupLayer* d)
    {
        std::vector<engine::gui::Widget*> out;
        if (auto* list = dynamic_cast<engine::gui::ListView*>(dialogWidget(d, "ListPlayer")))
            for (unsigned int i = 0; i < list->getItems()->count(); ++i)
                out.push_back(static_cast<engine::gui::Widget*>(list->getItems()->objectAtIndex(i)));
        return out;
    }

    static engine::gui::Widget* part(engine::gui::Widget* row, const char* name)
    {
        return UIHelperOverlayer::seekWidgetByName(row, name).get();
    }

    static std::string text(engine::gui::Widget* row, const char* name)
    {
        // Yields "?" when the named part is absent or not a label, so a wrong name shows up as a
        // text mismatch.
        auto* l = dynamic_cast<engine::gui::Label*>(part(row, name));
        return l ? l->getStringValue() : "?";
    }

    // Waits for the lobby to show the team state the server sent.
    bool reached(LayerGroupFight* lobby, uint32_t team)
    {
        return waitUntil([&] { return lobby->HasReceived() && lobby->GetState().teamState == team; });
    }

    static const uint64_t kSelf = 0x1000000000000042ull; // the sample character
};

TEST_F(GroupFightTest, LobbyShowsThePanelOfTheTeamStateOrTheRunningFight)
{
    LayerGroupFight* lobby = openLobby();
    ASSERT_NE(lobby, nullptr);
    // The help button carries tag 1, and Panel_nojoinin is removed from the lobby's root rather
    // than only hidden.
    EXPECT_EQ(dialogWidget(lobby, "btn_help")->getTag(), 1);
    EXPECT_EQ(lobby->GetRootWidget()->getChildByName("Panel_nojoinin"), nullptr);
    struct Case {
        uint32_t inFight, team;
        const char* shown; // the one team panel shown, or "" for none
    } cases[] = {{0, 0, "Panel_joinin"}, {0, 1, "Panel_cancel"}, {0, 2, "Panel_players"}, {0, 3, "Panel_leader"},
                 {0, 4, ""}};
    // Each team state is sent in turn to the same lobby. Exactly the listed panel must be enabled,
    // and state 4 enables none of the four. The countdown label stays on and the fight number
    // stays off.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.team);
        fromServer(state(c.inFight, c.team, 100));
        ASSERT_TRUE(waitUntil([&] { return lobby->HasReceived() && lobby->GetState().teamState == c.team; }));
        for (const char* panel : {"Panel_joinin", "Panel_cancel", "Panel_players", "Panel_leader"})
            EXPECT_EQ(dialogWidget(lobby, panel)->isEnabled(), std::string(panel) == c.shown) << panel;
        EXPECT_TRUE(dialogWidget(lobby, "txt_time")->isEnabled());
        EXPECT_FALSE(dialogWidget(lobby, "lbl_gameNum")->isEnabled());
    }

    // A running fight hides the countdown and shows its number.
    fromServer(state(1, 2, 0));
    ASSERT_TRUE(waitUntil([&] { return lobby->GetState().inFight == 1; }));
    // With inFight 1 the countdown image, panel and text all turn off, and lbl_gameNum formats
    // teamState 2 into "Fight %u under way".
    for (const char* hidden : {"Image_9", "Panel_22", "txt_time"}) EXPECT_FALSE(dialogWidget(lobby, hidden)->isEnabled());
    EXPECT_TRUE(dialogWidget(lobby, "lbl_gameNum")->isEnabled());
    EXPECT_EQ(dialogText(lobby, "lbl_gameNum"), "Fight 2 under way");
}

TEST_F(GroupFightTest, LobbyCountsDownAfterTheFirstStateAndStopsAtZero)
{
    LayerGroupFight* lobby = openLobby();
    ASSERT_NE(lobby, nullptr);
    advance(2.0f); // no state yet: no count
    fromServer(state(0, 0, 3725));
    ASSERT_TRUE(waitUntil([&] { return lobby->HasReceived(); }));
    // Frames of the real clock may already have filled part of the second.
    const uint32_t before = lobby->GetState().secondsLeft;
    advance(1.05f);
    // The bounds allow one to two seconds: 1.05 s of frames must take at least one second off, and
    // a fraction counted before `before` was read may add a second.
    EXPECT_LE(lobby->GetState().secondsLeft, before - 1);
    EXPECT_GE(lobby->GetState().secondsLeft, before - 2);
    // txt_time must equal the state's own countdownText, so the label follows the decremented
    // state and not the 3725 the server sent.
    EXPECT_EQ(dialogText(lobby, "txt_time"), pgs::S2C_OpenGroupFight(lobby->GetState()).countdownText());
    // Frames of 0.3 s for twelve seconds count eleven or twelve, not ten.
    const uint32_t start = lobby->GetState().secondsLeft;
    // The 40 frames of 0.3 s total 12 s. Carrying each tick's leftover fraction gives twelve
    // ticks, or eleven when the floating sum falls just short. Resetting at each tick would need
    // four frames per tick and give ten.
    for (int i = 0; i < 40; ++i) lobby->update(0.3f);
    EXPECT_GE(start - lobby->GetState().secondsLeft, 11u);
    EXPECT_LE(start - lobby->GetState().secondsLeft, 12u);
    // A fresh state of 1 restarts the count. 3.5 s later it has stopped at 0 instead of wrapping
    // and shows "00:00:00", and the lobby stays open at zero.
    fromServer(state(0, 0, 1));
    ASSERT_TRUE(waitUntil([&] { return lobby->GetState().secondsLeft == 1; }));
    advance(3.5f);
    EXPECT_EQ(lobby->GetState().secondsLeft, 0u);
    EXPECT_EQ(dialogText(lobby, "txt_time"), "00:00:00");
    EXPECT_EQ(dialog<LayerGroupFight>(), lobby);
}

TEST_F(GroupFightTest, TeamButtonsSendTheirRequestsAndWaitForTheServer)
{
    LayerGroupFight* lobby = openLobby();
    ASSERT_NE(lobby, nullptr);
    fromServer(state(0, 0, 600));
    ASSERT_TRUE(waitUntil([&] { return lobby->HasReceived(); }));
    // Joining sends C2S_JionGroupTeam at once, with no confirmation.
    pressIn(lobby, "btn_joinin");
    pgs::C2S_JionGroupTeam join;
    EXPECT_TRUE(toServer(join));
    EXPECT_TRUE(dialogWidget(lobby, "Panel_joinin")->isEnabled()); // unchanged until the server answers
    // Creating asks first.
    pressIn(lobby, "btn_build");
    // Declining the confirmation must leave no C2S_CreateGroupTeam among the messages sent.
    answerMessage(false);
    EXPECT_FALSE(sentSince<pgs::C2S_CreateGroupTeam>());
    pressIn(lobby, "btn_build");
    answerMessage(true);
    pgs::C2S_CreateGroupTeam create;
    EXPECT_TRUE(toServer(create));
    // Only after the server reports team state 1 is Panel_cancel the live panel, and its button
    // sends C2S_QuitGroupTeam.
    fromServer(state(0, 1, 600));
    ASSERT_TRUE(reached(lobby, 1));
    pressIn(lobby, "btn_cancel");
    pgs::C2S_QuitGroupTeam quit;
    EXPECT_TRUE(toServer(quit));
}

TEST_F(GroupFightTest, LeaderSeesTheMembersAndRemovesOne)
{
    LayerGroupFight* lobby = openLobby();
    ASSERT_NE(lobby, nullptr);
    fromServer(state(0, 3, 600));
    ASSERT_TRUE(reached(lobby, 3));
    // In state 3 the manage button opens GroupTeamDetail on top, and it asks for the member list
    // straight away.
    pressIn(lobby, "btn_manage");
    advance(0.2f);
    auto* detail = dynamic_cast<GroupTeamDetail*>(topDialog());
    ASSERT_NE(detail, nullptr);
    pgs::C2S_RequestGroupTeamer ask;
    EXPECT_TRUE(toServer(ask));
    EXPECT_FALSE(detail->GetRootWidget()->isEnabled()); // hidden until the list comes
    // The detail dialog starts its own countdown from the lobby's secondsLeft at the moment it
    // opens.
    EXPECT_EQ(detail->GetSecondsLeft(), lobby->GetState().secondsLeft);

    pgs::S2C_RequestGroupTeamer team;
    // Self is listed first. Self's 999 finds no skill, so only two of its three ids show. Lira has
    // five ids with one repeated, more than the four images.
    team.members = {member("Me", kSelf, 1, {1001, 999, 1002}), member("Kade", 77, 101, {}),
                    member("Lira", 78, 201, {1101, 1102, 1103, 1104, 1101})};
    fromServer(team);
    ASSERT_TRUE(waitUntil([&] { return detail->GetRootWidget()->isEnabled(); }));
    EXPECT_TRUE(detail->IsLeader());
    EXPECT_TRUE(dialogWidget(detail, "Panel_leader")->isEnabled());
    EXPECT_FALSE(dialogWidget(detail, "Panel_player")->isEnabled());
    EXPECT_EQ(dialogText(detail, "lbl_strength"), "3 members");
    std::vector<engine::gui::Widget*> list = rows(detail);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(text(list[0], "lbl_name"), "Lv30 Me");
    // lbl_power holds the class name taken from raceSex (101 gives "Mage"), and lbl_rank joins the
    // "Power " prefix with the battle power, 1800.
    EXPECT_EQ(text(list[1], "lbl_power"), "Mage");
    EXPECT_EQ(text(list[1], "lbl_rank"), "Power 1800");
    // Only the first row, which is self here, shows img_leader.
    EXPECT_TRUE(part(list[0], "img_leader")->isEnabled());
    EXPECT_FALSE(part(list[1], "img_leader")->isEnabled());
    // No removal of oneself.
    EXPECT_FALSE(part(list[0], "btn_out")->isEnabled());
    EXPECT_TRUE(part(list[1], "btn_out")->isEnabled());
    // Skills the table knows fill the images in order; the rest hide.
    struct Skills {
        size_t row;
        std::vector<bool> shown;
    } skills[] = {{0, {true, true, false, false}}, {1, {false, false, false, false}}, {2, {true, true, true, true}}};
    for (const Skills& s : skills) {
        for (int i = 0; i < 4; ++i) {
            const std::string name = "img_skill" + std::to_string(i + 1);
            // The skill images are checked with isVisible, not isEnabled.
            EXPECT_EQ(part(list[s.row], name.c_str())->isVisible(), s.shown[i]) << s.row << " " << name;
        }
    }
    // The picture sits in a frame under "header_img".
    EXPECT_NE(tagged::find(part(list[0], "header_img"), -1), nullptr);

    // Refresh repeats C2S_RequestGroupTeamer, and toServer(ask) confirms that a second request
    // arrived.
    pressIn(detail, "btn_fresh");
    EXPECT_TRUE(toServer(ask));

    pressWidget(part(list[1], "btn_out"));
    answerMessage(true);
    pgs::C2S_KickGroupTeamer kick;
    // toServer fills kick with the request the fake server received, so its roleId shows who was
    // chosen: Kade, 77.
    ASSERT_TRUE(toServer(kick));
    EXPECT_EQ(kick.roleId, 77u);
    // The row goes at once, on confirmation: two rows remain, Lira keeps tag 2 from her old
    // position, and the count label stays at "3 members" until the server sends a new list.
    list = rows(detail);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->getTag(), 2);
    EXPECT_EQ(dialogText(detail, "lbl_strength"), "3 members");
}

// A member list arriving between the choice and the confirmation renumbers
// the rows: the member chosen is the one removed, or nobody once he left.
TEST_F(GroupFightTest, KickRemovesTheMemberChosenWhateverListCameSince)
{
    LayerGroupFight* lobby = openLobby();
    ASSERT_NE(lobby, nullptr);
    fromServer(state(0, 3, 600));
    ASSERT_TRUE(reached(lobby, 3));
    pressIn(lobby, "btn_manage");
    advance(0.2f);
    auto* detail = dynamic_cast<GroupTeamDetail*>(topDialog());
    ASSERT_NE(detail, nullptr);
    struct Case {
        const char* what;
        std::vector<pgs::GroupTeamerInfo> since;
        bool sent;
        std::vector<std::string> left; // the rows' names after the confirmation
    };
    const Case cases[] = {
        {"moved down a row",
         {member("Me", kSelf, 1, {}), member("Lira", 78, 201, {}), member("Kade", 77, 101, {})},
         true,
         {"Lv30 Me", "Lv30 Lira"}},
        {"left the team", {member("Me", kSelf, 1, {}), member("Lira", 78, 201, {})}, false, {"Lv30 Me", "Lv30 Lira"}},
    };
    // Each case first restores the three-member list and chooses Kade on row 1, then delivers the
    // changed list before confirming.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pgs::S2C_RequestGroupTeamer first;
        first.members = {member("Me", kSelf, 1, {}), member("Kade", 77, 101, {}), member("Lira", 78, 201, {})};
        fromServer(first);
        ASSERT_TRUE(waitUntil([&] { return rows(detail).size() == 3u; }));
        pressWidget(part(rows(detail)[1], "btn_out")); // Kade
        pgs::S2C_RequestGroupTeamer since;
        since.members = c.since;
        fromServer(since);
        // Both changed lists put Lira on row 1, which is how the wait knows the second list is on
        // screen.
        ASSERT_TRUE(waitUntil([&] { return rows(detail).size() == c.since.size() &&
                                           text(rows(detail)[1], "lbl_name") == "Lv30 Lira"; }));
        answerMessage(true);
        // In the first case Kade moved to row 2, yet the kick still names role 77 and drops his
        // row. In the second he has left, and nothing is sent.
        if (c.sent) {
            pgs::C2S_KickGroupTeamer kick;
            ASSERT_TRUE(toServer(kick));
            EXPECT_EQ(kick.roleId, 77u);
        } else {
            EXPECT_FALSE(sentSince<pgs::C2S_KickGroupTeamer>());
        }
        std::vector<std::string> names;
        for (engine::gui::Widget* row : rows(detail)) names.push_back(text(row, "lbl_name"));
        EXPECT_EQ(names, c.left);
    }
}

TEST_F(GroupFightTest, MemberSeesNoRemovalAndCannotRefresh)
{
    LayerGroupFight* lobby = openLobby();
    ASSERT_NE(lobby, nullptr);
    fromServer(state(0, 2, 600));
    ASSERT_TRUE(reached(lobby, 2));
    pressIn(lobby, "btn_check");
    advance(0.2f);
    auto* detail = dynamic_cast<GroupTeamDetail*>(topDialog());
    ASSERT_NE(detail, nullptr);
    pgs::C2S_RequestGroupTeamer ask;
    EXPECT_TRUE(toServer(ask));
    pgs::S2C_RequestGroupTeamer team;
    // Self is second here, with raceSex 0, in lobby state 2. The detail shows Panel_player, and no
    // row has an enabled btn_out.
    team.members = {member("Kade", 77, 101, {}), member("Me", kSelf, 0, {})};
    fromServer(team);
    ASSERT_TRUE(waitUntil([&] { return detail->GetRootWidget()->isEnabled(); }));
    EXPECT_FALSE(detail->IsLeader());
    EXPECT_TRUE(dialogWidget(detail, "Panel_player")->isEnabled());
    for (engine::gui::Widget* row : rows(detail)) EXPECT_FALSE(part(row, "btn_out")->isEnabled());
    // The refresh handler is called directly, bypassing its widget, so the check shows the handler
    // itself sends nothing for a non-leader.
    detail->Onbtn_fresh(nullptr);
    EXPECT_FALSE(sentSince<pgs::C2S_RequestGroupTeamer>());
    // Its own countdown, from the lobby's at opening.
    const uint32_t before = detail->GetSecondsLeft();
    // This guards the unsigned subtraction below, since before - 2 would wrap for values under 2.
    ASSERT_GT(before, 2u);
    advance(1.05f);
    EXPECT_LE(detail->GetSecondsLeft(), before - 1);
    EXPECT_GE(detail->GetSecondsLeft(), before - 2);
    // Frames of 0.3 s for twelve seconds count eleven or twelve, not ten.
    const uint32_t start = detail->GetSecondsLeft();
    for (int i = 0; i < 40; ++i) detail->update(0.3f);
    EXPECT_GE(start - detail->GetSecondsLeft(), 11u);
    EXPECT_LE(start - detail->GetSecondsLeft(), 12u);
}

// Pairs of raceSex codes and the head picture headPictureIndex must return: 101→1, 1→3, 201→5,
// 0→0, 100→2.
TEST(GroupTeamerPicture, NumbersExchangeOneAndThree)
{
    struct Case {
        uint32_t code, picture;
    } cases[] = {{101, 1}, {1, 3}, {201, 5}, {0, 0}, {100, 2}};
    for (const Case& c : cases) {
        pgs::GroupTeamerInfo m;
        m.raceSex = c.code;
        EXPECT_EQ(m.headPictureIndex(), c.picture) << c.code;
    }
}

} // namespace

} // namespace group_fight_test
