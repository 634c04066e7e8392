// The guild list for a player without a guild: the rows, joining, the
// guild search by its typed id, founding a guild, and the main scene's
// handling of the founding result and of leaving a guild.
#include <gtest/gtest.h>

#include "Classes/DPlayerData.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/social/LayerFactionList.h"
#include "Classes/scene/social/DlgFactionRank.h"
#include "tests/Classes/scene/social/GuildScreenTestSupport.h"

namespace guild_list_screen_test {

using namespace guildtest;
namespace pgs = protocol::game_server;

namespace {

// Fixture for a player without a guild, for whom the HUD's guild button opens the list screen
// instead of the home screen.
class GuildListTest : public GuildScreenTest {
protected:
    // Opens the list from the HUD and takes its JSON request.
    void enterList()
    {
        // The screen may send other JSON messages first, so the loop keeps taking them until one
        // holds the list query. If none comes, toServer fails and the assert stops the test.
        press("btn_union");
        ASSERT_EQ(sceneMain()->GetCurrentState(), MSS_FACTION_LIST);
        pgs::C2S_JsonMsg ask;
        do {
            ASSERT_TRUE(toServer(ask));
        } while (ask.json.find("query_fct_lst") == std::string::npos);
        EXPECT_EQ(ask.json, "{\"ptype\":\"query_fct_lst\",\"reset\":\"true\"}");
    }
};

// All generated guilds share the leader "lead"; the member count and level drive the "count/max"
// text through the level table.
pgs::SFactionInfo guild(uint64_t id, const char* name, uint32_t members, uint32_t level)
{
    pgs::SFactionInfo g;
    g.factionId = id;
    g.name = name;
    g.memberCount = members;
    g.level = level;
    g.leaderName = "lead";
    return g;
}

} // namespace

TEST_F(GuildListTest, RowsShowEachGuildAndAJoinIsConfirmedThenOpensTheHome)
{
    startMainScene(nullptr, member(0, 0));
    enterList();
    pgs::S2C_FactionInfoList list;
    // The second id uses both 32-bit halves, so the join request must carry the full 64-bit value.
    list.factions = {guild(11, "Wolves", 12, 3), guild((uint64_t(2) << 32) | 9, "Bears", 4, 42)};
    fromServer(list);
    ASSERT_TRUE(waitUntil([&] { return rows("item_list").size() == 2; }));
    const std::vector<engine::gui::Widget*> r = rows("item_list");
    EXPECT_EQ(textOf(r[0], "lbl_lv"), "Lv.3");
    EXPECT_EQ(textOf(r[0], "lbl_name"), "Wolves");
    EXPECT_EQ(textOf(r[0], "lbl_count"), "12/25");
    // Level 3 holds 25 members by the table, hence "12/25"; level 42 has no row, so the row keeps
    // "0/0" from the template.
    EXPECT_EQ(textOf(r[1], "lbl_count"), "0/0") << "a level without a row keeps the template's text";
    EXPECT_TRUE(r[1]->getChildByName("pnl_join")->isEnabled());
    EXPECT_FALSE(r[1]->getChildByName("pnl_nojoin")->isEnabled());

    // Cancel sends nothing; OK sends the row's guild id.
    press(UIHelperOverlayer::seekWidgetByName(r[1], "btn_join").get());
    EXPECT_EQ(messageText(), "join?");
    answerMessage(false);
    EXPECT_EQ(sentCount<pgs::C2S_RequestJoinFaction>(), 0u);
    press(UIHelperOverlayer::seekWidgetByName(r[1], "btn_join").get());
    answerMessage(true);
    pgs::C2S_RequestJoinFaction join;
    ASSERT_TRUE(toServer(join));
    EXPECT_EQ(join.factionId, (uint64_t(2) << 32) | 9);

    // A refresh asks again; an empty list empties the rows.
    press("btn_refresh");
    pgs::C2S_RequestFactionList again;
    EXPECT_TRUE(toServer(again));
    fromServer(pgs::S2C_FactionInfoList());
    ASSERT_TRUE(waitUntil([&] { return rows("item_list").empty(); }));

    // The acceptance switches to the home screen even with a popup open.
    press("btn_ghph");
    ASSERT_NE(topDialog<DlgFactionRank>(), nullptr);
    pgs::S2C_RequestJoinFaction joined;
    joined.factionId = (uint64_t(2) << 32) | 9;
    // Set to 2 beforehand so the reset to 0 on acceptance can be seen.
    DPlayerData::GetInstance()->m_PlayerData.factionCareer = 2;
    fromServer(joined);
    ASSERT_TRUE(waitUntil([&] { return sceneMain()->GetCurrentState() == MSS_FACTION; }));
    EXPECT_EQ(DPlayerData::GetInstance()->m_PlayerData.factionId, (uint64_t(2) << 32) | 9);
    EXPECT_EQ(DPlayerData::GetInstance()->m_PlayerData.factionCareer, 0u);
}

// The typed id is split at a dash into high and low halves. Digits after an optional sign are read
// and trailing text is ignored ("34x" gives 34). A zero high half, a missing half or dash, a
// leading non-digit, a negative half, or a value above 4294967295 is refused with "bad id", and
// the popup stays open.
TEST_F(GuildListTest, SearchSendsTheTwoHalvesOfATypedIdOrRefusesIt)
{
    startMainScene(nullptr, member(0, 0));
    enterList();
    struct Case {
        const char* text;
        bool sent;
        uint32_t high, low;
    } cases[] = {
        {"12-345", true, 12, 345},
        {"12-34x", true, 12, 34},
        {" 7-+8", true, 7, 8},
        {"4294967295-4294967295", true, 4294967295u, 4294967295u},
        {"12-", false, 0, 0},
        {"0-345", false, 0, 0},
        {"12345", false, 0, 0},
        {"x-5", false, 0, 0},
        {"4294967296-1", false, 0, 0}, // does not fit 32 bits: refused, not wrapped to 0
        {"1-99999999999", false, 0, 0},
        {"12--5", false, 0, 0},        // a negative half
    };
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        press("btn_search");
        ASSERT_NE(topDialog<DlgFactionSearch>(), nullptr);
        type("TextField_17", c.text);
        // Inside the search popup, this press sends the search. The sent cases close the popup;
        // the refused ones leave it open behind the message box.
        press("btn_create");
        if (c.sent) {
            pgs::C2S_FactionSearch search;
            ASSERT_TRUE(toServer(search));
            EXPECT_EQ(search.idHigh, c.high);
            EXPECT_EQ(search.idLow, c.low);
            ++sent;
            EXPECT_EQ(topDialog<DlgFactionSearch>(), nullptr) << "a sent search closes the popup";
        } else {
            EXPECT_EQ(messageText(), "bad id");
            answerMessage(true);
            EXPECT_NE(topDialog<DlgFactionSearch>(), nullptr);
        }
        closeDialogs();
    }
    // The number of sent searches equals the number of accepted cases, so no refused case sent
    // anything.
    EXPECT_EQ(sentCount<pgs::C2S_FactionSearch>(), sent);
}

// Names containing '%', a backslash or '<' are refused with "bad name"; the popup closes in every
// case, and only the first name reaches the server.
TEST_F(GuildListTest, FoundingChecksTheNameAndTheSceneFollowsTheResult)
{
    startMainScene(nullptr, member(0, 0));
    enterList();
    struct Case {
        const char* name;
        bool sent;
    } cases[] = {{"Iron Wolves", true}, {"50%", false}, {"back\\slash", false}, {"<b>", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        press("btn_create");
        ASSERT_NE(topDialog<DlgCreateFaction>(), nullptr);
        type("textFactionName", c.name);
        press("btn_create");
        EXPECT_EQ(topDialog<DlgCreateFaction>(), nullptr) << "the popup closes whatever the outcome";
        if (c.sent) {
            pgs::C2S_CreateFaction create;
            ASSERT_TRUE(toServer(create));
            EXPECT_EQ(create.name, c.name);
        } else {
            EXPECT_EQ(messageText(), "bad name");
            answerMessage(true);
        }
        advance(0.5f);
    }
    EXPECT_EQ(sentCount<pgs::C2S_CreateFaction>(), 1u);

    // A refusal is shown and keeps the list; success makes the player the
    // leader of the new guild on its home screen.
    strings({{"SD2_CREATE_FACTION_NAME_DUPLICATE", "name taken"}});
    pgs::S2C_CreateFaction refused;
    refused.result = pgs::CREATE_FACTION_RESULT_NAME_DUPLICATE;
    fromServer(refused);
    ASSERT_TRUE(waitUntil([&] { return messageBox() != nullptr; }));
    EXPECT_EQ(messageText(), "name taken");
    answerMessage(true);
    EXPECT_EQ(sceneMain()->GetCurrentState(), MSS_FACTION_LIST);
    pgs::S2C_CreateFaction created;
    created.result = pgs::CREATE_FACTION_RESULT_OK;
    created.factionId = 900;
    // Success with id 900 moves the scene to the home screen and stores 900 as the player's guild,
    // with career 2.
    fromServer(created);
    ASSERT_TRUE(waitUntil([&] { return sceneMain()->GetCurrentState() == MSS_FACTION; }));
    EXPECT_EQ(DPlayerData::GetInstance()->m_PlayerData.factionId, 900u);
    EXPECT_EQ(DPlayerData::GetInstance()->m_PlayerData.factionCareer, 2u);
}

// Reasons 1 to 3 each show their own text after the player leaves, while reason 9 shows no box. In
// every case the player's guild id, career and name are cleared and the scene returns to the list.
TEST_F(GuildListTest, LeavingTheGuildReturnsToTheListWithTheReason)
{
    startMainScene(nullptr, member(77, 2));
    strings({{"SD_KICK_CLUB_TIP", "you were kicked"},
             {"SD_DISMISS_CLUB_TIP2", "the guild was dismissed"},
             {"SD_DISMISS_CLUB_TIP1", "your guild is gone"}});
    struct Case {
        uint32_t reason;
        const char* box; // null: none
    } cases[] = {{1, "you were kicked"}, {2, "the guild was dismissed"}, {3, "your guild is gone"}, {9, nullptr}};
    pgs::S2C_CharacterData& p = DPlayerData::GetInstance()->m_PlayerData;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Restored in each case, because the previous exit cleared them and a guild id is needed
        // for the HUD button to open the home screen.
        p.factionId = 77;
        p.factionCareer = 2;
        p.factionName = "Wolves";
        if (sceneMain()->GetCurrentState() == MSS_FACTION_LIST) {
            press("btn_close");
            // The next list can take the cached list layout only once the
            // closed list has let go of it.
            ASSERT_TRUE(waitUntil([] {
                for (const char* name : {"club.json", "club_H.json"}) {
                    engine::gui::Widget* list = FuncAssemble::singleton()->GetLoadedWidgetFromJsonFileName(name);
                    if (list && list->getParent()) return false;
                }
                return true;
            }));
        }
        press("btn_union");
        ASSERT_EQ(sceneMain()->GetCurrentState(), MSS_FACTION);
        // Someone else leaving changes nothing here.
        pgs::S2C_FactionExit other;
        // The exit of another role is sent first; the checks below run only after the player's own
        // exit has moved the scene.
        other.roleId = 5;
        other.reason = c.reason;
        fromServer(other);
        pgs::S2C_FactionExit own;
        own.roleId = ownId();
        own.reason = c.reason;
        fromServer(own);
        ASSERT_TRUE(waitUntil([&] { return sceneMain()->GetCurrentState() == MSS_FACTION_LIST; }));
        if (c.box) {
            EXPECT_EQ(messageText(), c.box);
            answerMessage(true);
        } else {
            EXPECT_EQ(messageBox(), nullptr);
        }
        EXPECT_EQ(p.factionId, 0u);
        EXPECT_EQ(p.factionCareer, 0u);
        EXPECT_TRUE(p.factionName.empty());
    }
}

} // namespace guild_list_screen_test
