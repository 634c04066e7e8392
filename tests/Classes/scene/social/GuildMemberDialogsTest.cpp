// The guild's member list and member card, and the management dialog with
// its two editors: the requests they send, the redraws on the server's
// notices, and what the leader alone may do.
#include <gtest/gtest.h>

#include <iterator>

#include "Classes/DPlayerData.h"
#include "Classes/protocol/ArenaMessages.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/social/DlgFactionManage.h"
#include "Classes/scene/social/DlgFactionMember.h"
#include "Classes/scene/main/DlgViewPlayer.h"
#include "Classes/scene/TaggedNodes.h"
#include "tests/Classes/scene/social/GuildScreenTestSupport.h"

namespace guild_member_dialogs_test {

using namespace guildtest;
namespace pgs = protocol::game_server;

namespace {

// Level, battle power and score all derive from the id, so a row can be checked by its numbers: id
// 2 gives level 22, power 2000 and score 14, the values the first test reads from its top row.
pgs::SFactionMemberInfo person(uint64_t id, uint32_t career, const char* name)
{
    pgs::SFactionMemberInfo m;
    m.roleId = id;
    m.post = career;
    m.name = name;
    m.level = 20 + static_cast<uint32_t>(id);
    m.battlePower = 1000 * static_cast<uint32_t>(id);
    m.score = static_cast<uint32_t>(id) * 7;
    return m;
}

class GuildMemberTest : public GuildScreenTest {
protected:
    // The home screen of a guild member of that career, its base data in.
    void enterHome(uint32_t career)
    {
        // The player starts already in guild 77 at the given career; the assert on MSS_FACTION
        // stops the test if the union button led anywhere else.
        startMainScene(nullptr, member(77, career));
        press("btn_union");
        ASSERT_EQ(sceneMain()->GetCurrentState(), MSS_FACTION);
        // The base data fills the guild block that the dialogs read: level 2, six members, "old
        // notice" and a join condition of 300, which later shows as "power 300".
        pgs::S2C_FactionDataBase base;
        base.info.factionId = 77;
        base.info.level = 2;
        base.info.memberCount = 6;
        base.info.announcement = "old notice";
        base.info.joinCondition = 300;
        fromServer(base);
        // Later steps must not read the guild block before the base data has landed in it.
        ASSERT_TRUE(waitUntil([&] { return guildBlock().factionId == 77; }));
    }

    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (engine::gui::Widget* r : rows("item_list")) out.push_back(textOf(r, "lbl_name"));
        return out;
    }

    void openMembers(const std::vector<pgs::SFactionMemberInfo>& list)
    {
        // On opening, the list asks the server for its members; the test takes that request and
        // answers it with the given list.
        press("btn_member");
        ASSERT_NE(topDialog<DlgFactionMemeber>(), nullptr);
        pgs::C2S_RequestMemberList ask;
        ASSERT_TRUE(toServer(ask));
        pgs::S2C_FactionMemberList reply;
        reply.members = list;
        fromServer(reply);
        // Requiring at least one row makes an empty reply, or rows still being built, fail the
        // wait instead of passing it.
        ASSERT_TRUE(waitUntil([&] { return rows("item_list").size() == topDialog<DlgFactionMemeber>()->members().size() &&
                                           !topDialog<DlgFactionMemeber>()->members().empty(); }));
    }
};

} // namespace

TEST_F(GuildMemberTest, MembersAreListedLeaderFirstAndFollowKicksAndAppointments)
{
    enterHome(2);
    openMembers({person(1, 0, "1_Ann"), person(2, 2, "3_Bo"), person(3, 1, "Cy"), person(4, 2, "Di"),
                 person(5, 5, "Ed"), person(6, 0, "Fa")});
    EXPECT_EQ(labelText("lbl_lv"), "level 2");
    EXPECT_EQ(labelText("lbl_count"), "6/20");
    // Only four of the six members are shown: Bo (career 2) first, then Cy (1), then Ann and Fa
    // (0) in input order. Di, a second career 2, and Ed, career 5, get no row, and names lose
    // their part up to "_".
    EXPECT_EQ(names(), (std::vector<std::string>{"Bo", "Cy", "Ann", "Fa"}));
    engine::gui::Widget* first = rows("item_list")[0];
    EXPECT_EQ(textOf(first, "lbl_lv"), "Lv.22");
    EXPECT_EQ(textOf(first, "lbl_zhanli"), "2000");
    EXPECT_EQ(textOf(first, "lbl_score"), "14");
    EXPECT_EQ(textOf(first, "lbl_stat"), "leader");
    EXPECT_FALSE(widget("btn_zbsbz")->isVisible());

    // Kick notices remove the member; an unknown id only redraws.
    pgs::S2C_FactionKickOut kick;
    kick.roleId = 1;
    fromServer(kick);
    ASSERT_TRUE(waitUntil([&] { return rows("item_list").size() == 3; }));
    kick.roleId = 99;
    fromServer(kick);
    // An appointment keeps the member's place; one naming the player
    // changes the player's own career.
    pgs::S2C_FactionAppoint appoint;
    appoint.roleId = 6;
    appoint.post = 1;
    fromServer(appoint);
    // Row 2 is Fa; it reads vice after the appointment while the order stays Bo, Cy, Fa, so this
    // notice does not re-sort the rows by career.
    ASSERT_TRUE(waitUntil([&] { return textOf(rows("item_list")[2], "lbl_stat") == "vice"; }));
    EXPECT_EQ(names(), (std::vector<std::string>{"Bo", "Cy", "Fa"}));
    appoint.roleId = ownId();
    appoint.post = 0;
    fromServer(appoint);
    // The appointment naming ownId changes the player's own data, dropping factionCareer to 0.
    ASSERT_TRUE(waitUntil([&] { return DPlayerData::GetInstance()->m_PlayerData.factionCareer == 0; }));

    // Leaving asks first, then closes the list and sends the request.
    press("btn_leave");
    EXPECT_EQ(messageText(), "leave?");
    answerMessage(true);
    pgs::C2S_FactionExit leave;
    EXPECT_TRUE(toServer(leave));
    EXPECT_EQ(topDialog<DlgFactionMemeber>(), nullptr);
}

TEST_F(GuildMemberTest, TheCardOffersOperationsToTheLeaderOnlyAndSendsThemAfterConfirming)
{
    enterHome(2);
    const std::vector<pgs::SFactionMemberInfo> list = {person(2, 2, "Lead"), person(3, 1, "2_Vic"), person(4, 0, "3_Mira"),
                                                      person(5, 0, "7_Nohead")};
    openMembers(list);
    // A leader's card for a member enables pnl_member, and for the vice pnl_vice; on the leader's
    // own row it enables only pnl_close, which is also all a vice or a member ever gets.
    struct Case {
        uint32_t ownCareer;
        size_t row;
        bool close, member, vice;
    } cases[] = {
        {2, 2, false, true, false}, {2, 1, false, false, true}, {2, 0, true, false, false},
        {1, 2, true, false, false}, {0, 1, true, false, false},
    };
    for (const Case& c : cases) {
        // Career and row are folded into one traced number, so career 2 on row 1 shows as 21.
        SCOPED_TRACE(c.ownCareer * 10 + c.row);
        DPlayerData::GetInstance()->m_PlayerData.factionCareer = c.ownCareer;
        pressRow(rows("item_list")[c.row]);
        ASSERT_NE(topDialog<DlgFactionMemeberOp>(), nullptr);
        EXPECT_EQ(enabled("pnl_close"), c.close);
        EXPECT_EQ(enabled("pnl_member"), c.member);
        EXPECT_EQ(enabled("pnl_vice"), c.vice);
        closeTop();
    }

    // Heads: "3_" shows head 1, a head the sheet lacks shows none, a name
    // without "_" none either.
    EXPECT_EQ(DlgFactionMemeberOp::HeadImageOf("3_Mira"), "hero_1.jpg");
    EXPECT_EQ(DlgFactionMemeberOp::HeadImageOf("2_Vic"), "hero_2.jpg");
    EXPECT_EQ(DlgFactionMemeberOp::HeadImageOf("Lead"), "");
    DPlayerData::GetInstance()->m_PlayerData.factionCareer = 2;
    // Rows 2, 3 and 0 are Mira, Nohead and Lead; only Mira's card puts a head picture, tagged -1,
    // under img_header.
    for (size_t row : {size_t(2), size_t(3), size_t(0)}) {
        SCOPED_TRACE(row);
        pressRow(rows("item_list")[row]);
        ASSERT_NE(topDialog<DlgFactionMemeberOp>(), nullptr);
        EXPECT_EQ(labelText("lbl_name"), list[row].displayName());
        EXPECT_EQ(tagged::find(widget("img_header"), -1) != nullptr, row == 2);
        closeTop();
    }
    // The head opens the member's view over the home screen.
    pressRow(rows("item_list")[2]);
    // The head on Mira's card asks to view role 4, Mira's id.
    press("img_header");
    ASSERT_NE(topDialog<DlgViewPlayer>(), nullptr);
    pgs::C2S_ViewPlayer view;
    ASSERT_TRUE(toServer(view));
    EXPECT_EQ(view.roleId, 4u);
    closeTop();
    // The first close pops the player view and the second pops the card, leaving the member list
    // on top.
    closeTop();
    ASSERT_NE(topDialog<DlgFactionMemeber>(), nullptr);

    // Each operation asks with the member's shown name; cancel sends nothing.
    struct Op {
        size_t row;
        const char *button, *question;
        bool kick;
        uint32_t career;
    } ops[] = {
        {2, "btn_out", "kick Mira?", true, 0},
        {2, "btn_up", "vice Mira?", false, 1},
        {1, "btn_down", "unvice Vic?", false, 0},
        {2, "btn_give", "lead Mira?", false, 2},
    };
    // The card stays open after a no. The final count of one kick request, set against the single
    // kick confirmed in the loop, shows that this no sent nothing.
    pressRow(rows("item_list")[2]);
    press("btn_out");
    answerMessage(false);
    EXPECT_NE(topDialog<DlgFactionMemeberOp>(), nullptr);
    closeTop();
    for (const Op& op : ops) {
        SCOPED_TRACE(op.button);
        pressRow(rows("item_list")[op.row]);
        press(op.button);
        // Each question uses the shown name, so "3_Mira" appears as "Mira" in the kick and appoint
        // texts.
        EXPECT_EQ(messageText(), op.question);
        answerMessage(true);
        EXPECT_EQ(topDialog<DlgFactionMemeberOp>(), nullptr) << "the card closes before the request";
        if (op.kick) {
            pgs::C2S_FactionKickOut kick;
            ASSERT_TRUE(toServer(kick));
            EXPECT_EQ(kick.roleId, list[op.row].roleId);
        } else {
            pgs::C2S_FactionAppoint appoint;
            ASSERT_TRUE(toServer(appoint));
            EXPECT_EQ(appoint.roleId, list[op.row].roleId);
            // Promotion sends post 1, demotion post 0 and handing over the lead post 2, the same
            // numbers as the member, vice and leader career texts.
            EXPECT_EQ(appoint.post, op.career);
        }
    }
    EXPECT_EQ(sentCount<pgs::C2S_FactionKickOut>(), 1u);
}

TEST_F(GuildMemberTest, ManagementShowsTheBlockEditsItAndLetsOnlyTheLeaderDismiss)
{
    enterHome(0);
    press("btn_manage");
    ASSERT_NE(topDialog<DlgFactionManage>(), nullptr);
    EXPECT_EQ(labelText("lbl_zhanli"), "power 300");
    EXPECT_EQ(labelText("lbl_note"), "old notice");
    EXPECT_FALSE(enabled("btn_dismiss"));
    // For a member the dismiss button is disabled, and pressing it opens no message.
    press("btn_dismiss");
    EXPECT_EQ(messageBox(), nullptr);

    // The join condition as typed: atoi's reading, held to the message's
    // unsigned 32 bits instead of wrapped round.
    struct Case {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"1500abc", 1500}, {"", 0}, {"4294967295", 4294967295u}, {"-5", 0},
        {"  -7x", 0},      {"4294967296", 4294967295u},          {"99999999999999999999", 4294967295u},
    };
    // "4294967296", one past the largest uint32, goes out as 4294967295 and not 0; "-5" and "
    // -7x" read as negative and go out as 0; "" reads as 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        press("btn_setzhanli");
        ASSERT_NE(topDialog<DlgFactionSetJoinCondition>(), nullptr);
        type("textBattlePower", c.text);
        press("btn_set");
        pgs::C2S_FactionSetJoinCondition condition;
        // Set sends the request at once, with no confirming message, and closes the editor.
        ASSERT_TRUE(toServer(condition));
        EXPECT_EQ(condition.minBattlePower, c.value);
        EXPECT_EQ(topDialog<DlgFactionSetJoinCondition>(), nullptr);
        EXPECT_EQ(messageBox(), nullptr);
        // Half a second lets the editor fade out, so the manage dialog is back on top before the
        // next case.
        advance(0.5f);
        ASSERT_NE(topDialog<DlgFactionManage>(), nullptr);
    }
    EXPECT_EQ(sentCount<pgs::C2S_FactionSetJoinCondition>(), std::size(cases));

    // The notice goes unchanged, cut to 38 characters by the field.
    struct Notice {
        std::string typed, sent;
    } notices[] = {{"<b>50% off</b>", "<b>50% off</b>"}, {std::string(45, 'n'), std::string(38, 'n')}};
    for (const Notice& n : notices) {
        press("btn_setnote");
        type("textAnnouncement", n.typed);
        press("btn_set");
        pgs::C2S_FactionChangeAnnouncement change;
        ASSERT_TRUE(toServer(change));
        EXPECT_EQ(change.announcement, n.sent);
        advance(0.5f);
    }

    // The server's confirmations redraw the open dialog.
    pgs::S2C_FactionSetJoinCondition condition;
    condition.minBattlePower = 1500;
    // Both notices go out before the wait, and the power label is read only after the notice label
    // has changed.
    fromServer(condition);
    pgs::S2C_FactionChangeAnnouncement notice;
    notice.announcement = "fresh";
    fromServer(notice);
    ASSERT_TRUE(waitUntil([&] { return labelText("lbl_note") == "fresh"; }));
    EXPECT_EQ(labelText("lbl_zhanli"), "power 1500");
    EXPECT_EQ(guildBlock().notice, "fresh");
}

TEST_F(GuildMemberTest, TheLeaderDismissesThroughTheTwoNumberRequestWithEveryFieldSet)
{
    enterHome(2);
    press("btn_manage");
    EXPECT_TRUE(enabled("btn_dismiss"));
    press("btn_dismiss");
    EXPECT_EQ(messageText(), "dismiss?");
    answerMessage(true);
    pgs::C2S_UseItemByTemplate dismiss;
    ASSERT_TRUE(toServer(dismiss));
    // The dismiss goes out as an item-by-template request, and the manage dialog has closed by the
    // time it is sent.
    EXPECT_EQ(dismiss.firstValue, 2u);
    EXPECT_EQ(dismiss.secondValue, 0u);
    EXPECT_FALSE(dismiss.useFlag);
    EXPECT_EQ(topDialog<DlgFactionManage>(), nullptr);
}

} // namespace guild_member_dialogs_test
