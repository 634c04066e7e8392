// Friends: the HUD's level gate, the friend list with the player's place
// and the cap, the recommendations, and the search with the applicants;
// every request as the JSON text the server receives.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "Classes/DPlayerData.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/ArenaMessages.h"
#include "Classes/scene/social/DlgLayerFriend.h"
#include "Classes/scene/main/DlgViewPlayer.h"
#include "Classes/scene/TaggedNodes.h"
#include "tests/Classes/scene/social/GuildScreenTestSupport.h"

namespace friend_dialogs_test {

using namespace guildtest;
namespace pgs = protocol::game_server;

namespace {

class FriendTest : public GuildScreenTest {
protected:
    // The next JSON request whose text holds the mark (other JSON requests,
    // the HUD's among them, are passed over).
    std::string request(const char* mark)
    {
        pgs::C2S_JsonMsg m;
        // Every request read before the match is taken off the queue for good, so a later
        // request() call cannot see it.
        while (toServer(m)) {
            if (m.json.find(mark) != std::string::npos) return m.json;
        }
        // When the queue runs dry the marker text makes the comparison fail readably.
        return "(none)";
    }

    void reply(const std::string& type, const std::string& data)
    {
        pgs::S2C_JsonMsg m;
        // For example, reply("mainlist", "\"myrank\":3") sends
        // {"ptype":"friends","data":{"type_":"mainlist","myrank":3}}; an empty data string leaves
        // out the comma.
        m.json = "{\"ptype\":\"friends\",\"data\":{\"type_\":\"" + type + "\"" + (data.empty() ? "" : "," + data) + "}}";
        fromServer(m);
    }

    void openMain()
    {
        press("btn_haoyou");
        // An ASSERT that fails inside this void helper returns only from the helper; the calling
        // test keeps running.
        ASSERT_NE(topDialog<DlgLayerFriendMain>(), nullptr);
        EXPECT_EQ(request("mainlist"), "{\"ptype\":\"friends\",\"type_\":\"mainlist\"}");
    }

    std::vector<std::string> column(const char* list, const char* label)
    {
        std::vector<std::string> out;
        // One label text per row of the named list, in row order.
        for (engine::gui::Widget* r : rows(list)) out.push_back(textOf(r, label));
        return out;
    }
};

pgs::S2C_CharacterData atLevel(uint32_t level)
{
    pgs::S2C_CharacterData c = chartest::sampleCharacter();
    c.playerFullData.playerBaseData.level = level;
    return c;
}

} // namespace

TEST_F(FriendTest, TheHudOpensFriendsFromTheTablesLevelOn)
{
    startMainScene(nullptr, atLevel(11)); // the sample friend-limit level is 12
    press("btn_haoyou");
    // Below the gate the press opens no dialog and shows the "locked" message, which must be
    // answered to dismiss it.
    EXPECT_EQ(topDialog<DlgLayerFriendMain>(), nullptr);
    EXPECT_EQ(messageText(), "locked");
    answerMessage(true);
    // The level is raised in the player singleton itself; the next press reads it from there.
    DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.level = 12;
    openMain();
}

TEST_F(FriendTest, MainListSortsByRankPlacesThePlayerAndShowsTheCap)
{
    startMainScene();
    openMain();
    // Rows sort by ascending Rank and the player is placed by myrank among them. Case one: ranks 5
    // and 10 with myrank 7 give "you are 2". Case three: B has no Rank, so 0, and comes before A
    // with 4, while myrank -1 goes after both, so "you are 3". The count reads "rows/cap".
    struct Case {
        std::string data;
        std::vector<std::string> names, ranks;
        const char *position, *count;
    } cases[] = {
        {"\"items\":[{\"UId\":7,\"Name\":\"Ten\",\"Rank\":10,\"Race\":1,\"Level\":30,\"Power\":900},"
         "{\"UId\":8,\"Name\":\"Five\",\"Rank\":5,\"Race\":3}],\"myrank\":7",
         {"Five", "Ten"}, {"1", "2"}, "you are 2", "2/20"},
        {"\"myrank\":3", {}, {}, "you are 1", "0/20"},                            // no items
        {"\"items\":[{\"UId\":7,\"Name\":\"A\",\"Rank\":4},{\"UId\":8,\"Name\":\"B\"}],\"myrank\":-1",
         {"B", "A"}, {"1", "2"}, "you are 3", "2/20"},                           // no Rank reads 0; negative is last
        {"\"items\":[{\"UId\":\"7\",\"Name\":5,\"Rank\":\"x\",\"Level\":true}],\"myrank\":1",
         {"name"}, {"1"}, "you are 2", "1/20"}, // wrong types read as missing; an empty name keeps the template's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        reply("mainlist", c.data);
        // The wait covers both the position label and the row count, so the checks don't read a
        // half-applied reply.
        ASSERT_TRUE(waitUntil([&] { return labelText("text_rank") == c.position && rows("listitem").size() == c.names.size(); }));
        EXPECT_EQ(column("listitem", "txt_name"), c.names);
        EXPECT_EQ(column("listitem", "txt_rank"), c.ranks);
        EXPECT_EQ(labelText("text_frendsnum"), c.count);
    }
    // The first case's rows: race 1 is a mage, race 3 keeps the template's
    // text; a row opens the view of that friend.
    reply("mainlist", cases[0].data);
    // The extra name check makes sure these rows come from this reply and not from the last
    // case's.
    ASSERT_TRUE(waitUntil([&] { return rows("listitem").size() == 2 && textOf(rows("listitem")[1], "txt_name") == "Ten"; }));
    EXPECT_EQ(textOf(rows("listitem")[1], "txt_race"), "mage");
    EXPECT_EQ(textOf(rows("listitem")[1], "txt_level"), "30");
    EXPECT_EQ(textOf(rows("listitem")[1], "txt_zhanli"), "900");
    EXPECT_EQ(textOf(rows("listitem")[0], "txt_race"), "race");
    EXPECT_EQ(topDialog<DlgLayerFriendMain>()->myPosition(), 2);
    // Row 0 is Five, UId 8, so the view request must carry roleId 8.
    pressRow(rows("listitem")[0]);
    ASSERT_NE(topDialog<DlgViewPlayer>(), nullptr);
    pgs::C2S_ViewPlayer view;
    ASSERT_TRUE(toServer(view));
    EXPECT_EQ(view.roleId, 8u);
    closeTop();

    // Other replies are ignored.
    pgs::S2C_JsonMsg other;
    // A reply of another type, text that is not JSON, and data that is not an object; none of them
    // changes the two rows.
    other.json = "{\"ptype\":\"friends\",\"data\":{\"type_\":\"tuijian\",\"items\":[]}}";
    fromServer(other);
    other.json = "not json";
    fromServer(other);
    other.json = "{\"ptype\":\"friends\",\"data\":7}";
    fromServer(other);
    advance(0.2f);
    EXPECT_EQ(rows("listitem").size(), 2u);
}

TEST_F(FriendTest, TheCapGrowsWithTheLevelAndTheBadgeFollowsTheApplicationFlag)
{
    // The cap is 20 below level 30, then 25 at 30, 30 at 45 and 40 at 60; only these levels are
    // checked. Level 12 again gives 20.
    struct Case {
        uint32_t level;
        const char* count;
    } cases[] = {{20, "0/20"}, {29, "0/20"}, {30, "0/25"}, {45, "0/30"}, {60, "0/40"}, {12, "0/20"}};
    startMainScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.level = c.level;
        // Cleared so that each expected string starts "0/".
        g_FriendCount = 0;
        EXPECT_EQ(GetFriendCountStr(), c.count);
    }

    // With the flag set, the search button holds a node tagged -9530. Opening the search clears
    // the flag, and after closing the node is gone.
    DPlayerData::GetInstance()->SetFriendApplyNew(true);
    openMain();
    EXPECT_NE(tagged::find(widget("btn_Searchfrends"), -9530), nullptr);
    press("btn_Searchfrends");
    ASSERT_NE(topDialog<DlgLayerFriendSearch>(), nullptr);
    EXPECT_FALSE(DPlayerData::GetInstance()->GetFriendApplyNew());
    closeTop();
    EXPECT_EQ(tagged::find(widget("btn_Searchfrends"), -9530), nullptr);
    press("btn_give_yb");
    // This button only shows a "not yet" message.
    EXPECT_EQ(messageText(), "not yet");
}

TEST_F(FriendTest, RecommendationsFillSixFramesAndAnAddHidesItsFrame)
{
    startMainScene();
    openMain();
    press("btn_tuijianfrends");
    ASSERT_NE(topDialog<DlgLayerFriendTuiJian>(), nullptr);
    EXPECT_EQ(request("tuijian"), "{\"ptype\":\"friends\",\"type_\":\"tuijian\"}");
    // Every frame stays hidden until a reply comes.
    for (int i = 1; i <= 6; ++i) EXPECT_FALSE(shown(("friendsframe_" + std::to_string(i)).c_str()));

    std::string items;
    // Seven items for six frames: P0 to P6, levels 10+i and power 100*i. Frame n shows item n-1,
    // so frame 2 reads "LV.11 P1" and frame 3 reads "power 200", and the seventh item has no
    // frame.
    for (int i = 0; i < 7; ++i) {
        // Race 7 with a sex has no head: the frame shows the rest.
        const int race = i == 2 ? 7 : i % 3;
        items += std::string(i ? "," : "") + "{\"Name\":\"P" + std::to_string(i) + "\",\"Level\":" + std::to_string(10 + i) +
                 ",\"Power\":" + std::to_string(100 * i) + ",\"Race\":" + std::to_string(race) + ",\"Sex\":1}";
    }
    reply("tuijian", "\"items\":[" + items + "]");
    ASSERT_TRUE(waitUntil([&] { return shown("friendsframe_6"); }));
    for (int i = 1; i <= 6; ++i) EXPECT_TRUE(enabled(("friendsframe_" + std::to_string(i)).c_str()));
    EXPECT_EQ(labelText("friendsframe_2:playername"), "LV.11 P1");
    EXPECT_EQ(labelText("friendsframe_3:playerzhanli"), "power 200");

    press("friendsframe_3:btn_add");
    // The items carry no UId; for frame 3 the add value sent is "2".
    EXPECT_EQ(request("add"), "{\"ptype\":\"friends\",\"type_\":\"tuijian\",\"add\":\"2\"}");
    EXPECT_FALSE(shown("friendsframe_3"));
    EXPECT_FALSE(enabled("friendsframe_3"));

    press("btn_Refresh");
    EXPECT_EQ(request("tuijian"), "{\"ptype\":\"friends\",\"type_\":\"tuijian\"}");
    // A refresh asks again and hides the frames until the next reply fills them.
    EXPECT_FALSE(shown("friendsframe_1"));

    // Known race and sex pairs give a head image; race 3 and negative races give null.
    EXPECT_STREQ(FriendHeadFrame(1, 0), "img_bg_053.png");
    EXPECT_STREQ(FriendHeadFrame(2, 1), "img_bg_058.png");
    EXPECT_EQ(FriendHeadFrame(3, 1), nullptr);
    EXPECT_EQ(FriendHeadFrame(-1, 2), nullptr);
}

TEST_F(FriendTest, SearchSendsTheTypedTextAsJsonAndApplicantsAreAnswered)
{
    startMainScene();
    openMain();
    press("btn_Searchfrends");
    ASSERT_NE(topDialog<DlgLayerFriendSearch>(), nullptr);
    EXPECT_EQ(request("applylist"), "{\"ptype\":\"friends\",\"type_\":\"applylist\"}");
    EXPECT_EQ(labelText("text_selfID"), "my id 1152921504606847042");
    EXPECT_FALSE(shown("pnl_searched_bg"));

    // B and C have no Level, so each reads 0 and shows as "LV.0".
    reply("applylist",
          "\"items\":[{\"UId\":101,\"Name\":\"A\",\"Level\":3,\"Power\":30},{\"UId\":102,\"Name\":\"B\"},"
          "{\"UId\":103,\"Name\":\"C\",\"Race\":9,\"Sex\":1}]");
    ASSERT_TRUE(waitUntil([&] { return rows("listitem").size() == 3; }));
    EXPECT_EQ(column("listitem", "text_selfname"), (std::vector<std::string>{"LV.3 A", "LV.0 B", "LV.0 C"}));

    // Agreeing to the middle row removes it; the others keep their uids.
    press(UIHelperOverlayer::seekWidgetByName(rows("listitem")[1], "btn_Agree").get());
    // After the middle row goes, C moves to index 1, so the refuse below carries uid 103.
    EXPECT_EQ(request("agree"), "{\"ptype\":\"friends\",\"type_\":\"applylist\",\"agree\":\"true\",\"uid\":\"102\"}");
    ASSERT_EQ(rows("listitem").size(), 2u);
    press(UIHelperOverlayer::seekWidgetByName(rows("listitem")[1], "btn_Refuse").get());
    EXPECT_EQ(request("agree"), "{\"ptype\":\"friends\",\"type_\":\"applylist\",\"agree\":\"false\",\"uid\":\"103\"}");
    EXPECT_EQ(rows("listitem").size(), 1u);

    // Typed text reaches the request as a JSON string, quotes and all.
    type("input_textID", "12\"},\"x\":\"1");
    press("btn_Search");
    // Parsing the request shows the typed quotes and braces were escaped: uid holds the whole
    // text, and no "x" member got in.
    const std::string search = request("search");
    rapidjson::Document parsed;
    parsed.Parse(search.c_str());
    ASSERT_FALSE(parsed.HasParseError()) << search;
    EXPECT_EQ(std::string(parsed["uid"].GetString()), "12\"},\"x\":\"1");
    EXPECT_FALSE(parsed.HasMember("x"));
    EXPECT_EQ(std::string(parsed["apply"].GetString()), "false");

    // The found player: shown with a reply whose list is empty.
    reply("search", "\"name\":\"Zed\",\"level\":44,\"race\":2,\"sex\":1,\"uid\":555");
    ASSERT_TRUE(waitUntil([&] { return shown("pnl_searched_bg"); }));
    EXPECT_EQ(labelText("pnl_searched_bg:text_name"), "Zed");
    EXPECT_EQ(labelText("pnl_searched_bg:text_level"), "LV.44");
    EXPECT_TRUE(rows("listitem").empty());
    press("pnl_searched_bg:btn_Agree");
    EXPECT_EQ(request("apply"), "{\"ptype\":\"friends\",\"type_\":\"search\",\"apply\":\"true\",\"uid\":\"555\"}");
    // Applying keeps the panel shown; only refusing hides it.
    EXPECT_TRUE(shown("pnl_searched_bg"));
    press("pnl_searched_bg:btn_Refuse");
    EXPECT_FALSE(shown("pnl_searched_bg"));
}

} // namespace friend_dialogs_test
