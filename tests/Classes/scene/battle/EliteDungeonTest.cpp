// The elite dungeon's dialogs on the battle screen: the dungeon choice, the
// map list with its requirements and bought challenges, the drop preview
// with its shared icons, the team list (pages, search, create, join) and
// the team room (leader rights, members coming and going, kick, start).
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "Classes/item/UIItemImageView.h"
#include "Classes/scene/battle/DlgEliteFbMap.h"
#include "Classes/scene/battle/BattleDialogSupport.h"
#include "Classes/protocol/ArenaMessages.h"
#include "Classes/scene/battle/DlgEliteTeamers.h"
#include "Classes/scene/main/DlgViewPlayer.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "extensions/studio/GUI/UIWidgets/UITextField.h"
#include "tests/support/MainSceneHarness.h"

namespace elite_dungeon_test {

using namespace mainscenetest;
namespace pgs = protocol::game_server;

namespace {

// Drives the elite dungeon's battle-screen dialogs through a main-scene harness: it feeds server
// notices in as JSON messages and checks the JSON requests the dialogs send back. The fixture
// registers the format strings and the player's elite counters, then starts the scene on the
// battle state. Helpers open the map list or the team room, send a notice and run frames until it
// takes effect, and read list rows and labels by widget name. Each test presses buttons, answers
// message boxes, and compares the texts shown and the requests sent.
const uint64_t kSelf = 0x1000000000000042ull; // the sample character: level 25, VIP 5, 300 diamonds, power 1234

// Fixture shared by every test below. lastText holds the JSON text of the latest request read by
// openMaps, openRoom or a test's own jsonToServer call.
class EliteDungeonTest : public MainSceneTest {
protected:
    void SetUp() override
    {
        MainSceneTest::SetUp();
        // A fatal failure in the base setup ends SetUp here, so the scene is not started on a
        // broken harness.
        if (HasFatalFailure()) return;
        // These templates are what the dialogs format with. For example, "Buy for %u? %u left"
        // with a cost of 50 and one purchase left reads "Buy for 50? 1 left" in the purchase test.
        strings({{"SD02_BATTLE_MAP_CHALLENGE_TIMES", "Left %u"},
                 {"SD_ELITE_MAP_LV", "Lv%d %s"},
                 {"SD_ELITE_MAP_TEAMNUM", "Team of %d"},
                 {"SD_ELITE_MAP_LVLIMIT", "Needs level %d"},
                 {"SD_ELITE_MAP_STARLIMIT", "Needs %d stars"},
                 {"SD_ELITE_KICK_COST", "Costs %u diamonds"},
                 {"BAT_ELITE_BUY_CHALLENGE_TIMES", "Buy for %u? %u left"},
                 {"BAT_ELITE_BUY_NOTIMES", "No more purchases"},
                 {"SD_ELITE_LEADER_NAME", "Leader %s"},
                 {"SD_ELITE_POWER_LIMIT", "Power %d"},
                 {"SD_ELITE_LEADER_LV", "Lv%d"},
                 {"SD_ELITE_TEAMER_NUM", "%d/3"},
                 {"SD_ELITE_NONUM", "No challenges left"},
                 {"SD_ELITE_JOIN_FULL", "Team full"},
                 {"SD_ELITE_JOIN_POWER", "Needs power %d"},
                 {"SD_ELITE_SECH_SET_TITLE", "Find a team"},
                 {"SD_ELITE_SECH_SET_TIP", "Team number"},
                 {"SD_ELITE_TEAM_SET_TITLE", "Power limit"},
                 {"SD_ELITE_TEAM_SET_TIP", "Lowest power"},
                 {"BAT_ELITE_TEAM_ID", "Team %d"},
                 {"SD2_BattlePower", "Power %d"},
                 {"SD_ELITE_START", "Start with %d?"},
                 {"SD_ELITE_DISMIS", "Dismiss the team?"},
                 {"SD_ELITE_QUIT", "Leave the team?"},
                 {"SD_ELITE_KICK", "Kick for %u?"},
                 {"BAT_ELITE_VIP_NO", "Needs VIP %u"}});
        startMainScene();
        // battle() returns the current layer, so the state must be battle before any elite dialog
        // is shown on it.
        sceneMain()->ChangeState(MSS_BATTLE);
        DPlayerData* p = DPlayerData::GetInstance();
        // Every test starts with two challenges left and none bought, a purchase price of 50, a
        // kick price of 30 and auto-start at VIP 3. Tests overwrite these fields where a case
        // needs other values.
        p->elitenum = 2;
        p->elitebuynum = 0;
        p->elitbuycost = 50;
        p->elitkickcost = 30;
        p->elitasvip = 3;
    }

    UILayerEx* battle() { return sceneMain()->GetCurrentLayer(); }

    void notice(const std::string& ptype, const std::string& data)
    {
        pgs::S2C_JsonMsg m;
        // The data is spliced in unquoted, so callers pass JSON text. That can be an array, an
        // object, a number, or a quoted string such as "\"77\"" when a value of the wrong type is
        // wanted.
        m.json = "{\"ptype\":\"" + ptype + "\",\"data\":" + data + "}";
        fromServer(m);
    }

    // Sends a notice and runs frames until the condition holds.
    bool noticeUntil(const std::string& ptype, const std::string& data, const std::function<bool()>& reached)
    {
        notice(ptype, data);
        return waitUntil(reached);
    }

    static std::vector<engine::gui::Widget*> rows(UILayerEx::UIPopupLayer* d, const char* list)
    {
        std::vector<engine::gui::Widget*> out;
        // Yields no rows when the named widget is missing or is not a ListView, so an empty result
        // covers both cases.
        if (auto* l = dynamic_cast<engine::gui::ListView*>(dialogWidget(d, list)))
            for (unsigned int i = 0; i < l->getItems()->count(); ++i) out.push_back(l->getItem(i));
        return out;
    }

    static engine::gui::Widget* part(engine::gui::Widget* row, const char* name)
    {
        // Searches below the row by name. The raw pointer is not held here, so it is only usable
        // while the row exists.
        return UIHelperOverlayer::seekWidgetByName(row, name).get();
    }

    static std::string text(engine::gui::Widget* row, const char* name)
    {
        auto* l = dynamic_cast<engine::gui::Label*>(part(row, name));
        // A missing part or a non-Label gives "?", so a wrong name shows up as a text mismatch
        // rather than a crash.
        return l ? l->getStringValue() : "?";
    }

    // The parsed text of the next request of that ptype.
    rapidjson::Document request(const std::string& ptype)
    {
        std::string text;
        rapidjson::Document d;
        // Both checks are non-fatal, so a missing or malformed request is reported and the test
        // goes on with whatever was parsed.
        EXPECT_TRUE(jsonToServer(ptype, text)) << ptype;
        d.Parse(text.c_str());
        EXPECT_FALSE(d.HasParseError()) << text;
        return d;
    }

    // Whether a widget is drawn: it and every node above it visible.
    static bool shownOnScreen(engine::CCNode* n)
    {
        if (!n) return false;
        // Walks from the widget up through every parent; one hidden ancestor hides it.
        for (; n; n = n->getParent())
            if (!n->isVisible()) return false;
        return true;
    }

    // A message box with that text opened, and is answered.
    void expectMessage(const std::string& expected, bool ok = false)
    {
        EXPECT_EQ(messageText(), expected);
        // Answers only when a box is open, so a missing box fails once, on the text.
        if (messageBox()) answerMessage(ok);
    }

    DlgEliteFbMap* openMaps()
    {
        // Showing the map list sends elite_maps at once, and its text is kept in lastText for the
        // caller. 0.4 seconds of frames then let the opening finish before any rows are read.
        DlgEliteFbMap* maps = DlgEliteFbMap::Show(battle());
        EXPECT_NE(maps, nullptr);
        EXPECT_TRUE(jsonToServer("elite_maps", lastText));
        advance(0.4f);
        return maps;
    }

    std::string mapsNotice() const
    {
        // Crypt (level 10, no stars) passes for the level-25 player, Tower fails on level 35, and
        // Abyss passes the level but needs 9 stars. The ids 1 to 3 become the join buttons' tags.
        return R"([{"name":"Crypt","id":1,"level":10,"teamnum":3,"tip":"easy","star":0},)"
               R"({"name":"Tower","id":2,"level":35,"teamnum":3,"tip":"hard","star":12},)"
               R"({"name":"Abyss","id":3,"level":20,"teamnum":3,"tip":"mid","star":9}])";
    }

    static std::string member(const char* name, uint64_t id, int power, int merc)
    {
        // A nonzero mercid is what the leader test expects to show img_merc. The icon is always 1.
        return "{\"name\":\"" + std::string(name) + "\",\"playerid\":" + std::to_string(id) +
               ",\"power\":" + std::to_string(power) + ",\"mercid\":" + std::to_string(merc) + ",\"icon\":1}";
    }

    std::string roomNotice(uint64_t leader, const std::vector<std::string>& members) const
    {
        std::string list;
        // Joins the member objects with commas and no leading comma. Power 900 becomes the room's
        // limit, searchid 17 the shown team number, and autostart starts checked.
        for (const std::string& m : members) list += (list.empty() ? "" : ",") + m;
        return "{\"teamers\":[" + list + "],\"power\":900,\"leaderid\":" + std::to_string(leader) +
               ",\"searchid\":17,\"autostart\":true,\"name\":\"Crypt\"}";
    }

    DlgEliteTeamers* openRoom(uint64_t leader, const std::vector<std::string>& members)
    {
        DlgEliteTeamers* room = DlgEliteTeamers::Show(battle());
        EXPECT_NE(room, nullptr);
        EXPECT_TRUE(jsonToServer("elite_teamers", lastText));
        advance(0.4f);
        // The room has taken the member list once its leader id equals the one sent, so the caller
        // can read members and buttons right away.
        EXPECT_TRUE(noticeUntil("elite_teamers", roomNotice(leader, members),
                                [&] { return room->GetLeaderId() == leader; }));
        return room;
    }

    std::string lastText;
};

TEST_F(EliteDungeonTest, DungeonChoiceShowsBothCountsAndAsksForTheEliteDungeon)
{
    // The ordinary count comes from bossChallengeTimes and the elite count from elitenum (2 from
    // SetUp), so the two labels read 4 and 2.
    playerBaseData().bossChallengeTimes = 4;
    press("button_changemap");
    advance(0.4f);
    DlgFbSelect* choice = dialog<DlgFbSelect>();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(dialogText(choice, "lab_ptfbtimes"), "Left 4");
    EXPECT_EQ(dialogText(choice, "lab_jyfbtimes"), "Left 2");
    pressIn(choice, "btn_elitefb");
    advance(0.4f);
    // The elite button sends a bare elite_open with no data and closes the choice dialog.
    EXPECT_TRUE(jsonToServer("elite_open", lastText));
    EXPECT_EQ(lastText, R"({"ptype":"elite_open"})");
    EXPECT_EQ(dialog<DlgFbSelect>(), nullptr);
}

TEST_F(EliteDungeonTest, MapListShowsRowsAndJoinsOnlyWhenLevelAndStarsAreMet)
{
    DlgEliteFbMap* maps = openMaps();
    ASSERT_NE(maps, nullptr);
    EXPECT_EQ(lastText, R"({"ptype":"elite_maps"})");
    EXPECT_EQ(dialogWidget(maps, "btn_help")->getTag(), 18);
    EXPECT_EQ(dialogText(maps, "lab_lefttime"), "Left 2");
    // Waiting for three requirements ensures every map is parsed before the rows are read.
    ASSERT_TRUE(noticeUntil("elite_maps", mapsNotice(), [&] { return maps->GetRequirements().size() == 3; }));
    std::vector<engine::gui::Widget*> list = rows(maps, "jyfbmap_list");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(text(list[0], "lbl_mapname"), "Crypt");
    EXPECT_EQ(text(list[0], "lab_limit_lv"), "Lv10 easy");
    EXPECT_EQ(text(list[0], "lab_teamtimes"), "Team of 3");
    // Requirements are keyed by map id and pack level times 1000 plus stars: Tower's level 35 and
    // 12 stars give 35 * 1000 + 12 = 35012.
    EXPECT_EQ(maps->GetRequirements().at(2), 35012);
    // The third row is Abyss, so its join button carries id 3 as its tag.
    EXPECT_EQ(part(list[2], "but_join")->getTag(), 3);

    // Level 35 and 12 stars: the level is told first; level 20 with 9 stars
    // fails on the stars of a level-25 hero with starless equipment.
    pressWidget(part(list[1], "but_join"));
    expectMessage("Needs level 35");
    pressWidget(part(list[2], "but_join"));
    expectMessage("Needs 9 stars");
    EXPECT_EQ(dialog<DlgEliteFbMap>(), maps);
    // Crypt needs level 10 and no stars, which the level-25 player meets, so the team list opens
    // for map 1.
    pressWidget(part(list[0], "but_join"));
    advance(0.4f);
    DlgEliteMapTesms* teams = dialog<DlgEliteMapTesms>();
    ASSERT_NE(teams, nullptr);
    EXPECT_EQ(teams->GetMapId(), 1);

    // A list that is not an array empties the list.
    teams->close(false, false);
    advance(0.4f);
    ASSERT_EQ(dialog<DlgEliteFbMap>(), maps);
    // An object with an id is not an array, so the wait ends when every requirement is gone.
    ASSERT_TRUE(noticeUntil("elite_maps", R"({"id":1})", [&] { return maps->GetRequirements().empty(); }));
    EXPECT_TRUE(rows(maps, "jyfbmap_list").empty());

    // Requirements that do not fit the level-and-stars number (which
    // overflowed an int) leave their map out, each with one line.
    const int before = log->count("out of range; the map is left out");
    // Far's level times 1000 exceeds an int, Bright's 5000 stars do not fit below 1000, Odd's id
    // needs more than 32 bits and Low's level is negative. Only Fine stays, packed as 100000 *
    // 1000 + 999.
    ASSERT_TRUE(noticeUntil("elite_maps",
                            R"([{"name":"Far","id":4,"level":2147483647,"star":0},)"
                            R"({"name":"Bright","id":5,"level":10,"star":5000},)"
                            R"({"name":"Odd","id":4294967296,"level":1,"star":0},)"
                            R"({"name":"Low","id":7,"level":-1,"star":0},)"
                            R"({"name":"Fine","id":6,"level":100000,"star":999}])",
                            [&] { return maps->GetRequirements().size() == 1; }));
    EXPECT_EQ(maps->GetRequirements().at(6), 100000999);
    EXPECT_EQ(rows(maps, "jyfbmap_list").size(), 1u);
    // Counting against the total from before the notice isolates this notice: one log line per map
    // left out, four in all.
    EXPECT_EQ(log->count("out of range; the map is left out") - before, 4);
}

TEST_F(EliteDungeonTest, ExtraChallengesAreSoldWithinCrystalsAndTheVipAllowance)
{
    DlgEliteFbMap* maps = openMaps();
    ASSERT_NE(maps, nullptr);
    DPlayerData* p = DPlayerData::GetInstance();
    // VIP 5 may buy two; 300 diamonds.
    struct Case {
        uint32_t cost, bought;
        const char* message;
        bool asks;
    } cases[] = {{301, 0, "Costs 301 diamonds", false},
                 {50, 2, "No more purchases", false},
                 {50, 1, "Buy for 50? 1 left", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        p->elitbuycost = c.cost;
        p->elitebuynum = c.bought;
        pressIn(maps, "btn_buy");
        EXPECT_EQ(messageText(), c.message);
        answerMessage(false);
        EXPECT_FALSE(jsonSentSince("elite_buy"));
    }
    // After the loop the cost is 50 and one purchase has been made, so the confirmation appears,
    // and answering yes sends a bare elite_buy.
    pressIn(maps, "btn_buy");
    answerMessage(true);
    EXPECT_TRUE(jsonToServer("elite_buy", lastText));
    EXPECT_EQ(lastText, R"({"ptype":"elite_buy"})");

    // The server's counts: challenges left redraw the label, bought ones
    // only change the count.
    ASSERT_TRUE(noticeUntil("pointex", R"({"type":"elitenum","value":3})", [&] { return p->elitenum == 3; }));
    EXPECT_EQ(dialogText(maps, "lab_lefttime"), "Left 3");
    // Setting the count to 7 locally shows that the belitenum notice does not redraw: the label
    // still reads the earlier 3.
    p->elitenum = 7;
    ASSERT_TRUE(noticeUntil("pointex", R"({"type":"belitenum","value":2})", [&] { return p->elitebuynum == 2; }));
    EXPECT_EQ(dialogText(maps, "lab_lefttime"), "Left 3");
}

TEST_F(EliteDungeonTest, DropPreviewLaysFourToARowAndReusesTheMapListsIcons)
{
    DlgEliteFbMap* maps = openMaps();
    ASSERT_NE(maps, nullptr);
    ASSERT_TRUE(noticeUntil("elite_maps", mapsNotice(), [&] { return maps->GetRequirements().size() == 3; }));
    std::string items = "{\"item\":[";
    for (unsigned int type = 0; type < 5; ++type)
        items += (type ? "," : "") + std::to_string(tables::sample::equipmentId(type, 0, 1));
    items += "]}";
    std::vector<UIItemImageView*> seen;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        pressWidget(part(rows(maps, "jyfbmap_list")[2], "btn_Lookgive"));
        advance(0.4f);
        DlgEliteDrop* drop = dialog<DlgEliteDrop>();
        ASSERT_NE(drop, nullptr);
        EXPECT_TRUE(jsonToServer("elite_drop", lastText));
        EXPECT_EQ(lastText, R"({"ptype":"elite_drop","data":"3"})");
        // Five items at four per row make two rows.
        ASSERT_TRUE(noticeUntil("elite_drop", items, [&] { return rows(drop, "map_list").size() == 2; }));
        std::vector<engine::gui::Widget*> list = rows(drop, "map_list");
        ASSERT_EQ(list[0]->getChildren()->count(), 4u);
        ASSERT_EQ(list[1]->getChildren()->count(), 1u);
        auto* last = dynamic_cast<UIItemImageView*>(list[1]->getChildByTag(0));
        ASSERT_NE(last, nullptr);
        // Icons are 130 apart from x 80, so the fourth icon (tag 3) sits at 80 + 3 * 130 = 470.
        EXPECT_EQ(last->getPosition().x, 80.f);
        EXPECT_EQ(dynamic_cast<engine::gui::Widget*>(list[0]->getChildByTag(3))->getPosition().x, 470.f);
        // The second preview must reuse the very icon object from the first, taken from the map
        // list's cache of five.
        if (round == 0) seen.push_back(last);
        else EXPECT_EQ(last, seen[0]);
        EXPECT_EQ(maps->GetCachedIconCount(), 5u);
        pressIn(drop, "btn_close");
        advance(0.5f);
        // Closing the preview detaches the icon from its row, while the cache keeps it for the
        // next preview.
        EXPECT_EQ(last->getParent(), nullptr);
    }
}

TEST_F(EliteDungeonTest, TeamListPagesAndRefusesJoinsLocally)
{
    DlgEliteMapTesms* teams = DlgEliteMapTesms::Show(battle(), 2);
    ASSERT_NE(teams, nullptr);
    // Showing the list asks for page index 0 of map 2 right away.
    rapidjson::Document ask = request("elite_teams");
    EXPECT_EQ(ask["mapid"].GetInt(), 2);
    EXPECT_EQ(ask["index"].GetInt(), 0);
    advance(0.4f);
    // Pending: the next page waits for the answer.
    pressIn(teams, "btn_request");
    EXPECT_FALSE(jsonSentSince("elite_teams"));
    // Ana's team has room and needs power 1000, which the player's 1234 meets. Bo's is full at 3,
    // and Cy needs 2000. Ana's teamid is above the signed 64-bit range.
    const std::string page =
        R"({"index":1,"teams":[)"
        R"({"leadername":"Ana","leaderlv":30,"power":1000,"teamernum":2,"teamid":18446744073709551000},)"
        R"({"leadername":"Bo","leaderlv":31,"power":100,"teamernum":3,"teamid":5},)"
        R"({"leadername":"Cy","leaderlv":32,"power":2000,"teamernum":1,"teamid":6}]})";
    ASSERT_TRUE(noticeUntil("elite_teams", page, [&] { return !teams->IsRequestPending(); }));
    EXPECT_EQ(teams->GetPageIndex(), 1);
    std::vector<engine::gui::Widget*> list = rows(teams, "map_list");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(text(list[0], "lbl_mapname"), "Leader Ana");
    EXPECT_EQ(text(list[0], "lab_teamfighting"), "Power 1000");
    EXPECT_EQ(text(list[0], "lab_limit_lv"), "Lv30");
    EXPECT_EQ(text(list[0], "lab_teamtimes"), "2/3");

    struct Case {
        size_t row;
        uint32_t challenges;
        const char* message;
    } refusals[] = {{0, 0, "No challenges left"}, {1, 2, "Team full"}, {2, 2, "Needs power 2000"}};
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.message);
        DPlayerData::GetInstance()->elitenum = c.challenges;
        pressWidget(part(list[c.row], "btn_join"));
        expectMessage(c.message);
        EXPECT_FALSE(jsonSentSince("elite_join"));
    }
    // Two members and enough power: the 64-bit id goes as a string.
    DPlayerData::GetInstance()->elitenum = 2;
    pressWidget(part(list[0], "btn_join"));
    EXPECT_EQ(request("elite_join")["teamid"].GetString(), std::string("18446744073709551000"));

    // The next page asks with the index the server gave.
    pressIn(teams, "btn_request");
    // The page index is the 1 from the server's answer, not a local counter.
    EXPECT_EQ(request("elite_teams")["index"].GetInt(), 1);
}

TEST_F(EliteDungeonTest, CreatingNeedsAChallengeAndASearchSendsTheTypedTextWhole)
{
    DlgEliteMapTesms* teams = DlgEliteMapTesms::Show(battle(), 3);
    ASSERT_NE(teams, nullptr);
    request("elite_teams");
    advance(0.4f);
    // With zero challenges, create is refused locally and no request is sent.
    DPlayerData::GetInstance()->elitenum = 0;
    pressIn(teams, "btn_create");
    expectMessage("No challenges left");
    EXPECT_FALSE(jsonSentSince("elite_createteam"));
    DPlayerData::GetInstance()->elitenum = 1;
    pressIn(teams, "btn_create");
    EXPECT_EQ(request("elite_createteam")["mapid"].GetInt(), 3);

    // Whatever is typed stays one string of the request.
    const std::string typed[] = {"42", "1\",\"mapid\":9,\"x\":\"", "back\\slash", std::string("tab\tnl\nnul", 11) + '\0' + "end",
                                 "\xE6\xB5\x8B"};
    for (const std::string& t : typed) {
        SCOPED_TRACE(t);
        pressIn(teams, "btn_search");
        advance(0.4f);
        auto* input = dynamic_cast<DlgELiteNormalInput*>(topDialog());
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(dialogText(input, "lab_title"), "Find a team");
        auto* field = dynamic_cast<engine::gui::TextField*>(dialogWidget(input, "textfighting"));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(std::string(field->getStringValue()), "0");
        field->setText(t);
        // The field's own value is the reference, so the check holds for whatever the field keeps
        // of the bytes set.
        const std::string shown = field->getStringValue();
        pressIn(input, "btn_confirm");
        advance(0.5f);
        rapidjson::Document search = request("elite_search");
        ASSERT_TRUE(search.IsObject());
        // Reading with the length compares embedded NULs in full rather than stopping at the
        // first.
        EXPECT_EQ(std::string(search["searchid"].GetString(), search["searchid"].GetStringLength()), shown);
        EXPECT_EQ(search["mapid"].GetInt(), 3);
        // Exactly three members means the typed text added no key to the request.
        EXPECT_EQ(search.MemberCount(), 3u);
        EXPECT_EQ(dialog<DlgEliteMapTesms>(), teams);
    }
}

TEST_F(EliteDungeonTest, LeaderRoomOffersLeaderRightsAndFollowsMembers)
{
    // The player leads here, and their own row has a mercenary (mercid 2).
    DlgEliteTeamers* room = openRoom(kSelf, {member("Me", kSelf, 1234, 2), member("Kade", 77, 900, 0)});
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(lastText, R"({"ptype":"elite_teamers"})");
    EXPECT_TRUE(room->IsLeader());
    EXPECT_EQ(room->GetMemberCount(), 2);
    EXPECT_EQ(room->GetPowerLimit(), 900);
    EXPECT_EQ(dialogText(room, "lab_teamid"), "Team 17");
    EXPECT_EQ(dialogText(room, "lab_map_name"), "Crypt");
    // A leader gets start, power setting, auto-start and the team number enabled, while the friend
    // button stays disabled.
    for (const char* name : {"btn_start", "btn_set", "check_astart", "lab_teamid"})
        EXPECT_TRUE(dialogWidget(room, name)->isEnabled()) << name;
    EXPECT_FALSE(dialogWidget(room, "btn_friend")->isEnabled());
    EXPECT_TRUE(dynamic_cast<engine::gui::CheckBox*>(dialogWidget(room, "check_astart"))->getSelectedState());
    EXPECT_TRUE(shownOnScreen(dialogWidget(room, "lbl_astart")));
    std::vector<engine::gui::Widget*> list = rows(room, "team_list");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(text(list[0], "lab_fighting"), "Power 1234");
    EXPECT_TRUE(part(list[0], "img_leader")->isVisible());
    EXPECT_FALSE(part(list[1], "img_leader")->isVisible());
    EXPECT_TRUE(part(list[0], "img_merc")->isVisible());
    EXPECT_FALSE(part(list[1], "img_merc")->isVisible());
    // No kick for the leader's own row.
    EXPECT_FALSE(part(list[0], "btn_kick")->isEnabled());
    EXPECT_TRUE(part(list[1], "btn_kick")->isEnabled());

    // A member joins: the start asks with the new count.
    ASSERT_TRUE(noticeUntil("elite_teamer_join", member("Lira", 78, 1500, 0),
                            [&] { return room->GetMemberCount() == 3; }));
    ASSERT_EQ(rows(room, "team_list").size(), 3u);
    pressIn(room, "btn_start");
    EXPECT_EQ(messageText(), "Start with 3?");
    answerMessage(true);
    // The start request carries nothing but its ptype.
    EXPECT_EQ(request("elite_start").MemberCount(), 1u);

    // Kicking: too few diamonds, then a confirmed kick of that member.
    DPlayerData* p = DPlayerData::GetInstance();
    // The kick now costs more than the player's 300 diamonds, so it is refused with no request.
    p->elitkickcost = 301;
    pressWidget(part(rows(room, "team_list")[1], "btn_kick"));
    expectMessage("Costs 301 diamonds");
    EXPECT_FALSE(jsonSentSince("elite_kick"));
    p->elitkickcost = 30;
    pressWidget(part(rows(room, "team_list")[1], "btn_kick"));
    EXPECT_EQ(messageText(), "Kick for 30?");
    answerMessage(true);
    // The kicked member's id goes as the string "77".
    EXPECT_EQ(request("elite_kick")["id"].GetString(), std::string("77"));

    // Leaving notices: an id no row carries changes nothing; a member's id
    // removes that row.
    notice("elite_teamer_out", "99");
    ASSERT_TRUE(noticeUntil("elite_teamer_out", "77", [&] { return room->GetMemberCount() == 2; }));
    list = rows(room, "team_list");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(text(list[1], "lab_name"), "Lira");

    // Power limit: the typed text goes whole; the notice sets the limit.
    pressIn(room, "btn_set");
    advance(0.4f);
    auto* input = dynamic_cast<DlgELiteNormalInput*>(topDialog());
    ASSERT_NE(input, nullptr);
    auto* field = dynamic_cast<engine::gui::TextField*>(dialogWidget(input, "textfighting"));
    EXPECT_EQ(std::string(field->getStringValue()), "900");
    // The quote and brace must stay inside the power string rather than end the request.
    field->setText("5\"}");
    pressIn(input, "btn_confirm");
    advance(0.5f);
    EXPECT_EQ(request("elite_power")["power"].GetString(), std::string("5\"}"));
    // The limit changes only through the notice's number, not through the typed text.
    ASSERT_TRUE(noticeUntil("elite_power", "1500", [&] { return room->GetPowerLimit() == 1500; }));
    // Notices of the wrong type leave the room alone.
    notice("elite_power", "\"2000\"");
    notice("elite_teamer_join", "[1]");
    notice("elite_teamer_out", "\"77\"");
    // The auto-start notice is sent last, so once the box clears, the three wrong-typed notices
    // have been handled and the limit and count can be checked.
    ASSERT_TRUE(noticeUntil("elite_autostart", "false", [&] {
        return !dynamic_cast<engine::gui::CheckBox*>(dialogWidget(room, "check_astart"))->getSelectedState();
    }));
    EXPECT_EQ(room->GetPowerLimit(), 1500);
    EXPECT_EQ(room->GetMemberCount(), 2);

    // The player's own id closes the room.
    ASSERT_TRUE(noticeUntil("elite_teamer_out", std::to_string(kSelf), [&] { return !dialog<DlgEliteTeamers>(); }));
}

TEST_F(EliteDungeonTest, MemberRoomHasNoLeaderRightsAndStillLeaves)
{
    // Kade leads and the player is the second row, with no mercenary.
    DlgEliteTeamers* room = openRoom(77, {member("Kade", 77, 900, 0), member("Me", kSelf, 1234, 0)});
    ASSERT_NE(room, nullptr);
    EXPECT_FALSE(room->IsLeader());
    for (const char* name : {"btn_start", "btn_set", "check_astart"})
        EXPECT_FALSE(dialogWidget(room, name)->isEnabled()) << name;
    // The auto-start caption goes with its box: no switch named without one.
    EXPECT_FALSE(shownOnScreen(dialogWidget(room, "lbl_astart")));
    // No row offers a kick to a member.
    for (engine::gui::Widget* row : rows(room, "team_list")) EXPECT_FALSE(part(row, "btn_kick")->isEnabled());

    // The head opens that player's view over the room.
    pressWidget(part(rows(room, "team_list")[0], "img_icon"));
    protocol::game_server::C2S_ViewPlayer ask;
    ASSERT_TRUE(toServer(ask));
    // Pressing a head sends a view request for that row's player id, 77.
    EXPECT_EQ(ask.roleId, 77u);
    // The player view is read from the current layer's popup stack, above the room.
    auto* view = dynamic_cast<DlgViewPlayer*>(sceneMain()->GetCurrentLayer()->GetPopupStack());
    ASSERT_NE(view, nullptr);
    view->close(false, false);
    advance(0.5f);

    pressIn(room, "btn_quit");
    EXPECT_EQ(messageText(), "Leave the team?");
    // Confirming sends a bare elite_quit, and the room closes after the frames.
    answerMessage(true);
    EXPECT_EQ(request("elite_quit").MemberCount(), 1u);
    advance(0.5f);
    EXPECT_EQ(dialog<DlgEliteTeamers>(), nullptr);
}

TEST_F(EliteDungeonTest, AutoStartNeedsTheVipLevel)
{
    DlgEliteTeamers* room = openRoom(kSelf, {member("Me", kSelf, 1234, 0)});
    ASSERT_NE(room, nullptr);
    auto* box = dynamic_cast<engine::gui::CheckBox*>(dialogWidget(room, "check_astart"));
    ASSERT_NE(box, nullptr);
    // The box is cleared first, so the press would try to turn auto-start on.
    box->setSelectedState(false);
    DPlayerData::GetInstance()->elitasvip = 6; // the player has VIP 5
    pressIn(room, "check_astart");
    EXPECT_EQ(messageText(), "Needs VIP 6");
    // The refusal keeps the box cleared, and answering yes afterwards still sends nothing.
    EXPECT_FALSE(box->getSelectedState());
    answerMessage(true);
    EXPECT_FALSE(jsonSentSince("elite_autostart"));
    // VIP 5 now meets the required level, so the press sends a bare elite_autostart.
    DPlayerData::GetInstance()->elitasvip = 5;
    pressIn(room, "check_astart");
    EXPECT_EQ(request("elite_autostart").MemberCount(), 1u);
}

} // namespace

} // namespace elite_dungeon_test
