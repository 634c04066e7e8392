// The local game server's elite dungeon, without the transport: maps and
// drops, bought challenges within diamonds and the VIP allowance, team
// pages and search, creating, joining, the leader's rights, and a run that
// costs a challenge and ends in a won fight.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/FightMessages.h"
#include "tools/gameserver/EliteDungeon.h"
#include "tools/gameserver/GameWorld.h"
#include "tools/tables/SampleTables.h"

namespace elite_dungeon_server_test {

using namespace protocol::game_server;
using gameserver::Reply;
using gameserver::Session;

namespace {

uint32_t idOf(const Reply& r)
{
    uint32_t pos = 0;
    uint64_t id = 0;
    mp_unpack_uint64(r.payload.data(), static_cast<uint32_t>(r.payload.size()), &pos, &id);
    return static_cast<uint32_t>(id);
}

template <class M>
M decode(const Reply& r)
{
    uint32_t pos = 0;
    uint64_t id = 0;
    mp_unpack_uint64(r.payload.data(), static_cast<uint32_t>(r.payload.size()), &pos, &id);
    M msg;
    std::string bytes = r.payload;
    protocol::DecodeMessage(msg, static_cast<uint32_t>(id), bytes.data(), bytes.size(), pos);
    return msg;
}

class EliteDungeonServerTest : public ::testing::Test {
protected:
    // Gives the session a level-25 character with 100 diamonds (cristal) and battle power 1200,
    // and marks it in game. eliteNotices is then called on it and its replies are dropped, so only
    // what the call does to s matters here.
    void SetUp() override
    {
        SPlayerBaseData& b = s.character.playerFullData.playerBaseData;
        b.roleId = 42;
        b.name = "Hero";
        b.level = 25;
        b.cristal = 100;
        b.totalCharge = tables::sample::vipCharge(5); // VIP 5: two extra challenges
        s.character.playerStatus.abilityData[ABILITY_TYPE_BATTLE_POWER] = 1200;
        s.inGame = true;
        gameserver::eliteNotices(s);
    }

    // The answers to a request: JSON notices as "ptype data" texts (data
    // compact), other messages as "id N".
    std::vector<std::string> ask(const std::string& text)
    {
        // Nothing is checked before request["ptype"] is read, so every text passed in must be JSON
        // with a string ptype.
        rapidjson::Document request;
        request.Parse(text.c_str());
        gameserver::Received received;
        // Clearing first makes last hold only this request's replies, so a test can decode last[2]
        // or last[3] right after an ask.
        last.clear();
        // The handler must claim the ptype. A false return fails the test and prints the request
        // text.
        EXPECT_TRUE(gameserver::handleEliteJson(s, request["ptype"].GetString(), request, &received, last)) << text;
        std::vector<std::string> out;
        for (const Reply& r : last) {
            // Replies that are not JSON notices are kept as their message id only, so a test can
            // compare them as text such as "id 13".
            if (idOf(r) != S2C_JsonMsg::kMsgId) {
                out.push_back("id " + std::to_string(idOf(r)));
                continue;
            }
            rapidjson::Document d;
            // Each notice is an object with ptype and data. data is written out again compactly,
            // so strings compare exactly, e.g. `pointex {"type":"elitenum","value":4}`. data may
            // also be a bare value, as in "elite_power 1500" or "elite_autostart true".
            d.Parse(decode<S2C_JsonMsg>(r).json.c_str());
            rapidjson::StringBuffer buffer;
            rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
            d["data"].Accept(w);
            out.push_back(std::string(d["ptype"].GetString()) + " " + buffer.GetString());
        }
        return out;
    }

    // The data of the only notice of an answer.
    rapidjson::Document data(const std::string& text)
    {
        std::vector<std::string> out = ask(text);
        rapidjson::Document d;
        EXPECT_EQ(out.size(), 1u) << text;
        // The cut is at the first space, which follows the ptype, so spaces inside data such as
        // "Ember Keep" stay intact. With no reply the count check fails and an empty Document is
        // returned.
        if (!out.empty()) d.Parse(out[0].substr(out[0].find(' ') + 1).c_str());
        return d;
    }

    // Carries the character and elite state from one ask to the next within a test.
    Session s;
    // Raw replies of the latest ask, for decoding messages that ask shows only as ids.
    std::vector<Reply> last;
};

TEST_F(EliteDungeonServerTest, OpeningNoticesCarryThePricesAndCounts)
{
    // A session not prepared by SetUp, so the notices show the starting counts: three challenges,
    // none bought.
    Session fresh;
    std::vector<Reply> out = gameserver::eliteNotices(fresh);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(decode<S2C_JsonMsg>(out[0]).json,
              R"({"ptype":"elitecfg","data":{"buycost":20,"kickcost":10,"asvip":3}})");
    EXPECT_EQ(decode<S2C_JsonMsg>(out[1]).json,
              R"({"ptype":"pointexall","data":[{"type":"elitenum","value":3},{"type":"belitenum","value":0}]})");
}

TEST_F(EliteDungeonServerTest, MapsDropsAndBoughtChallenges)
{
    rapidjson::Document maps = data(R"({"ptype":"elite_maps"})");
    ASSERT_TRUE(maps.IsArray());
    ASSERT_EQ(maps.Size(), 3u);
    // Packs level and star into one number so one comparison checks both, e.g. level 35 and star
    // 12 give 35012.
    EXPECT_EQ(maps[2]["level"].GetInt() * 1000 + maps[2]["star"].GetInt(), 35012);
    EXPECT_EQ(data(R"({"ptype":"elite_drop","data":"2"})")["item"].Size(), 6u);
    // A map id that is not digits, or no such map: no items.
    EXPECT_EQ(data(R"({"ptype":"elite_drop","data":"2\"x"})")["item"].Size(), 0u);
    EXPECT_EQ(data(R"({"ptype":"elite_drop","data":"9"})")["item"].Size(), 0u);

    // One buy answers with an id-13 message and two pointex notices: challenges go from 3 to 4 and
    // bought goes from 0 to 1. It costs buycost 20 diamonds, so 100 becomes 80.
    EXPECT_EQ(ask(R"({"ptype":"elite_buy"})"),
              (std::vector<std::string>{"id 13", R"(pointex {"type":"elitenum","value":4})",
                                        R"(pointex {"type":"belitenum","value":1})"}));
    EXPECT_EQ(s.character.playerFullData.playerBaseData.cristal, 80u);
    // The second buy brings bought to 2 and diamonds to 60, which uses up the two extra buys of
    // VIP 5.
    ask(R"({"ptype":"elite_buy"})");
    // The VIP allowance is spent: refused, nothing taken.
    EXPECT_EQ(ask(R"({"ptype":"elite_buy"})").size(), 1u);
    EXPECT_EQ(s.elite.bought, 2u);
    EXPECT_EQ(s.character.playerFullData.playerBaseData.cristal, 60u);
}

TEST_F(EliteDungeonServerTest, TeamsArePagedFoundByNumberAndJoinedWithinTheirLimits)
{
    // Map 1 shows three teams on page 0 with next index 1. Page 1 holds one team and its index
    // returns to 0.
    rapidjson::Document first = data(R"({"ptype":"elite_teams","mapid":1,"index":0})");
    ASSERT_EQ(first["teams"].Size(), 3u);
    EXPECT_EQ(first["index"].GetInt(), 1);
    rapidjson::Document second = data(R"({"ptype":"elite_teams","mapid":1,"index":1})");
    ASSERT_EQ(second["teams"].Size(), 1u);
    EXPECT_EQ(second["index"].GetInt(), 0);
    // Kept by id so the joins below can name them in a request.
    const std::string highLimit = std::to_string(second["teams"][0]["teamid"].GetUint64());
    const std::string full = std::to_string(first["teams"][2]["teamid"].GetUint64());

    // Search: digits of a team number on that map only.
    EXPECT_EQ(data(R"({"ptype":"elite_search","searchid":"101","mapid":1})")["teams"].Size(), 1u);
    for (const char* bad : {R"({"ptype":"elite_search","searchid":"101\"","mapid":1})",
                            R"({"ptype":"elite_search","searchid":"101","mapid":2})",
                            R"({"ptype":"elite_search","searchid":"","mapid":1})"})
        EXPECT_EQ(data(bad)["teams"].Size(), 0u) << bad;

    // Full and high-limit teams refuse; the open one takes the player.
    for (const std::string& id : {full, highLimit}) {
        // A refused join leaves the player without a team, so ownTeam stays 0.
        ask(R"({"ptype":"elite_join","teamid":")" + id + "\"}");
        EXPECT_EQ(s.elite.ownTeam, 0u) << id;
    }
    const std::string open = std::to_string(first["teams"][0]["teamid"].GetUint64());
    // A successful join answers only with elite_open status 1, which opens the room.
    EXPECT_EQ(ask(R"({"ptype":"elite_join","teamid":")" + open + "\"}"),
              (std::vector<std::string>{R"(elite_open {"status":1,"parms":""})"}));
    rapidjson::Document room = data(R"({"ptype":"elite_teamers"})");
    EXPECT_EQ(room["teamers"].Size(), 2u);
    // The team's existing member comes first and the joining player (role 42) second.
    EXPECT_EQ(room["teamers"][1]["playerid"].GetUint64(), 42u);
    // A member has no leader rights.
    EXPECT_EQ(ask(R"({"ptype":"elite_start"})")[0].substr(0, 5), "float");
    // Quitting announces the player's own id leaving. The team count drops back to 1, and
    // elite_teamers then reports 0 because there is no team.
    EXPECT_EQ(ask(R"({"ptype":"elite_quit"})"), (std::vector<std::string>{"elite_teamer_out 42"}));
    EXPECT_EQ(data(R"({"ptype":"elite_teams","mapid":1,"index":0})")["teams"][0]["teamernum"].GetInt(), 1);
    EXPECT_EQ(ask(R"({"ptype":"elite_teamers"})"), (std::vector<std::string>{"elite_teamer_out 0"}));
}

// Every member shown in a room has the head of its class (icon = race * 2
// + sex) and, when it brings a companion, the companion of the same class
// (the mercenary table's row race + 1, named after the race).
TEST_F(EliteDungeonServerTest, EachRoomMembersHeadAndCompanionNameOneClass)
{
    // Counts members that bring a companion, so the check at the end fails if no member was
    // tested.
    size_t companions = 0;
    for (int map = 1; map <= 3; ++map) {
        rapidjson::Document teams = data(R"({"ptype":"elite_teams","mapid":)" + std::to_string(map) + R"(,"index":0})");
        ASSERT_GT(teams["teams"].Size(), 0u) << map;
        const std::string open = std::to_string(teams["teams"][0]["teamid"].GetUint64());
        // The quit at the end of each pass makes sure this join is not made while the player is
        // still in a team.
        ask(R"({"ptype":"elite_join","teamid":")" + open + "\"}");
        rapidjson::Document room = data(R"({"ptype":"elite_teamers"})");
        ASSERT_TRUE(room["teamers"].IsArray()) << map;
        for (const rapidjson::Value& member : room["teamers"].GetArray()) {
            const unsigned icon = member["icon"].GetUint();
            const unsigned merc = member["mercid"].GetUint();
            // With icon = race * 2 + sex, three races and two sexes give icons 0 to 5.
            EXPECT_LT(icon, 6u) << map;
            if (merc == 0) continue;
            ++companions;
            // icon / 2 drops the sex and leaves the race, e.g. icon 5 is race 2 and expects mercid
            // 3.
            EXPECT_EQ(merc, icon / 2 + 1) << member["name"].GetString() << " on map " << map;
        }
        ask(R"({"ptype":"elite_quit"})");
    }
    EXPECT_GT(companions, 0u);
    const std::string mercenaries = tables::sampleTables().at("mercenary.txt");
    for (unsigned race = 0; race < 3; ++race)
        EXPECT_NE(mercenaries.find(std::to_string(race + 1) + "\t" + std::to_string(race) + "\t" +
                                   tables::detail::kRaceNames[race] + " companion"),
                  std::string::npos)
            << mercenaries;
}

TEST_F(EliteDungeonServerTest, ALeaderSetsTheTeamUpKicksAndStartsARun)
{
    // Creating on map 2 opens a room the player leads, named after the map.
    EXPECT_EQ(ask(R"({"ptype":"elite_createteam","mapid":2})"),
              (std::vector<std::string>{R"(elite_open {"status":1,"parms":""})"}));
    rapidjson::Document room = data(R"({"ptype":"elite_teamers"})");
    EXPECT_EQ(room["leaderid"].GetUint64(), 42u);
    EXPECT_EQ(room["name"].GetString(), std::string("Ember Keep"));
    EXPECT_EQ(ask(R"({"ptype":"elite_power","power":"1500"})"), (std::vector<std::string>{"elite_power 1500"}));
    // A power with a quote in it is refused, and 1500 remains.
    ask(R"({"ptype":"elite_power","power":"15\",\"x"})");
    EXPECT_EQ(data(R"({"ptype":"elite_teamers"})")["power"].GetInt(), 1500);
    EXPECT_EQ(ask(R"({"ptype":"elite_autostart"})"), (std::vector<std::string>{"elite_autostart true"}));

    // A member to kick, as another player joining would.
    gameserver::EliteMember other;
    other.playerId = 77;
    other.name = "Kade";
    // Pushed straight into the team whose id is the player's own, skipping the join path.
    for (gameserver::EliteTeam& t : s.elite.teams)
        if (t.teamId == s.elite.ownTeam) t.members.push_back(other);
    // The leader cannot kick itself.
    EXPECT_EQ(ask(R"({"ptype":"elite_kick","id":"42"})")[0].substr(0, 5), "float");
    // Kicking costs kickcost 10 diamonds: 100 becomes 90.
    EXPECT_EQ(ask(R"({"ptype":"elite_kick","id":"77"})"), (std::vector<std::string>{"id 13", "elite_teamer_out 77"}));
    EXPECT_EQ(s.character.playerFullData.playerBaseData.cristal, 90u);

    // The run: a challenge spent, the opening with the map's name, a won
    // elite fight; the team is gone after it.
    EXPECT_EQ(ask(R"({"ptype":"elite_start"})"),
              (std::vector<std::string>{R"(pointex {"type":"elitenum","value":2})",
                                        R"(elite_open {"status":2,"parms":"Ember Keep"})", "id 42"}));
    S2C_SyncFightData fight = decode<S2C_SyncFightData>(last[2]);
    EXPECT_EQ(fight.fightResult.resultCode, 200u);
    // One fighter on the player's side, since the only other member was kicked.
    EXPECT_EQ(fight.ownSide.size(), 1u);
    // The team is dissolved by the run, so elite_open falls back to status 0.
    EXPECT_EQ(s.elite.ownTeam, 0u);
    EXPECT_EQ(ask(R"({"ptype":"elite_open"})").back(), R"(elite_open {"status":0,"parms":""})");

    // Without challenges no team is made.
    s.elite.challengesLeft = 0;
    ask(R"({"ptype":"elite_createteam","mapid":1})");
    EXPECT_EQ(s.elite.ownTeam, 0u);
}

TEST_F(EliteDungeonServerTest, AFullTeamWithAutoStartRunsWhenThePlayerJoins)
{
    rapidjson::Document page = data(R"({"ptype":"elite_teams","mapid":1,"index":0})");
    const std::string nearlyFull = std::to_string(page["teams"][1]["teamid"].GetUint64());
    // The second team on map 1 has two members. The player's join fills it, and this test expects
    // it to run at once.
    EXPECT_EQ(page["teams"][1]["teamernum"].GetInt(), 2);
    std::vector<std::string> out = ask(R"({"ptype":"elite_join","teamid":")" + nearlyFull + "\"}");
    // Four replies: the room opens, then another reply, then the run opens with map 1's name, then
    // the fight with all three members on the player's side.
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], R"(elite_open {"status":1,"parms":""})");
    EXPECT_EQ(out[2], R"(elite_open {"status":2,"parms":"Sunken Crypt"})");
    EXPECT_EQ(decode<S2C_SyncFightData>(last[3]).ownSide.size(), 3u);
}

} // namespace

} // namespace elite_dungeon_server_test
