// The local game server's answers to the battle screens, without the
// transport: the active skills and their order, boss challenges and bought
// challenges, the group-fight team, and the battleground's JSON requests
// (state, bets, inspirations, ranking, drop lists).
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "Classes/protocol/FightMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "tools/gameserver/BattleServices.h"
#include "tools/gameserver/GameWorld.h"

namespace battle_services_test {

using namespace protocol::game_server;
using gameserver::Reply;
using gameserver::Session;

namespace {

// Only the message id, the unsigned integer packed at the start of the payload, is read; the body
// after it is left alone.
uint32_t idOf(const Reply& r)
{
    uint32_t pos = 0;
    uint64_t id = 0;
    mp_unpack_uint64(r.payload.data(), static_cast<uint32_t>(r.payload.size()), &pos, &id);
    return static_cast<uint32_t>(id);
}

// Decodes the body after the leading id into M without checking that the id is M's, so callers
// compare idOf first wherever the kind of reply matters.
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

class BattleServicesTest : public ::testing::Test {
protected:
    // A session that counts as in game without any login: race 0, level 25, 300 cristal and one
    // boss challenge. The tests below count against these numbers, e.g. buying a challenge takes
    // the cristal from 300 to 280.
    void SetUp() override
    {
        SPlayerBaseData& b = s.character.playerFullData.playerBaseData;
        b.roleId = 42;
        b.name = "Hero";
        b.race = 0;
        b.level = 25; // three skill cells; skills 1001 to 1004 need levels 5 to 20
        b.cristal = 300;
        b.bossChallengeTimes = 1;
        s.inGame = true;
    }

    template <class M>
    std::vector<Reply> send(M msg)
    {
        // Packs the message as a client would, reads its id back, and hands the handler the bytes
        // with the position just past the id. The EXPECT fails when handleBattleMessage does not
        // claim that id.
        const std::string bytes = gameserver::packed(msg);
        uint32_t pos = 0;
        uint64_t id = 0;
        mp_unpack_uint64(bytes.data(), static_cast<uint32_t>(bytes.size()), &pos, &id);
        gameserver::Received received;
        std::vector<Reply> out;
        EXPECT_TRUE(gameserver::handleBattleMessage(s, id, bytes, pos, &received, out)) << id;
        return out;
    }

    // The JSON notices answering a request, as "ptype data" texts.
    std::vector<std::string> json(const std::string& text)
    {
        rapidjson::Document request;
        request.Parse(text.c_str());
        gameserver::Received received;
        std::vector<Reply> out;
        // The request must have a string "ptype"; the handler gets it apart from the parsed
        // document. Replies that are not JSON notices become "id N" so a prompt can be compared as
        // text.
        EXPECT_TRUE(gameserver::handleBattleJson(s, request["ptype"].GetString(), request, &received, out)) << text;
        std::vector<std::string> notices;
        for (const Reply& r : out) {
            if (idOf(r) != S2C_JsonMsg::kMsgId) {
                notices.push_back("id " + std::to_string(idOf(r)));
                continue;
            }
            notices.push_back(decode<S2C_JsonMsg>(r).json);
        }
        return notices;
    }

    std::vector<uint32_t> skills()
    {
        // Copies all four skill cells, the empty ones (0) included.
        const uint32_t* set = s.character.playerFullData.playerBaseData.skillSet;
        return std::vector<uint32_t>(set, set + 4);
    }

    Session s;
};

TEST_F(BattleServicesTest, SkillSetsAreCheckedAndEchoed)
{
    struct Case {
        std::vector<uint32_t> sent, kept;
    } cases[] = {
        {{1003, 1001}, {1003, 1001, 0, 0}},
        {{1002, 1004, 1001}, {1002, 1004, 1001, 0}},
        {{1101}, {1002, 1004, 1001, 0}},              // another race's skill
        {{1001, 1001}, {1002, 1004, 1001, 0}},        // twice
        {{1001, 1002, 1003, 1004}, {1002, 1004, 1001, 0}}, // more than the open cells
        {{}, {0, 0, 0, 0}},
    };
    // The cases run in order on one session, so each starts from the set the case before left. A
    // refused request keeps the previous {1002, 1004, 1001, 0}, and the empty request clears all
    // four cells.
    for (const Case& c : cases) {
        C2S_SetSkill set;
        set.skillIds = c.sent;
        std::vector<Reply> out = send(set);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(decode<S2C_SetSkill>(out[0]).skillIds, c.kept);
        EXPECT_EQ(skills(), c.kept);
    }
    C2S_SetSkill set;
    set.skillIds = {1001, 1002, 1003};
    send(set);
    // From {1001, 1002, 1003}, ordering 1003 moves it one cell earlier, giving {1001, 1003, 1002};
    // ordering the skill already in the first cell changes nothing.
    C2S_SetSkillOrder order;
    order.skillOrder = 1003;
    EXPECT_EQ(decode<S2C_SetSkill>(send(order)[0]).skillIds, (std::vector<uint32_t>{1001, 1003, 1002, 0}));
    order.skillOrder = 1001; // already first
    EXPECT_EQ(decode<S2C_SetSkill>(send(order)[0]).skillIds, (std::vector<uint32_t>{1001, 1003, 1002, 0}));
}

TEST_F(BattleServicesTest, BossChallengesAreSpentAndBought)
{
    C2S_RequestFight fight;
    fight.fightType = 1;
    fight.targetId = 1000002;
    // The count goes down, the boss fight follows with its rewards.
    std::vector<Reply> fought = send(fight);
    // Three replies for one boss fight: the status sync with the lowered count, the fight itself,
    // and a third reply after them. The enemy's look id above 10000 tells this fight from a plain
    // one.
    ASSERT_EQ(fought.size(), 3u);
    EXPECT_EQ(idOf(fought[0]), S2C_SyncPlayerStatus::kMsgId);
    ASSERT_EQ(idOf(fought[1]), S2C_SyncFightData::kMsgId);
    EXPECT_GT(decode<S2C_SyncFightData>(fought[1]).enemySide.at(0).lookId, 10000u);
    EXPECT_EQ(s.character.playerFullData.playerBaseData.bossChallengeTimes, 0u);
    EXPECT_EQ(s.battle.statistics.fightCount, 1u);
    // None left: the player is told so, nothing is fought.
    for (const Reply& r : send(fight)) EXPECT_NE(idOf(r), S2C_SyncFightData::kMsgId);
    // A sweep of the same boss with no challenge left gets a single reply that is not a status
    // sync.
    C2S_DropItem sweep;
    sweep.targetId = 1000002;
    std::vector<Reply> refused = send(sweep);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(idOf(refused[0]), S2C_SyncPlayerStatus::kMsgId);
    C2S_BuyTimes buy;
    // One bought challenge costs 20 cristal (300 to 280). The sweep that follows is counted as a
    // fight, which is why the statistics reach 2.
    ASSERT_EQ(send(buy).size(), 1u);
    EXPECT_EQ(s.character.playerFullData.playerBaseData.bossChallengeTimes, 1u);
    EXPECT_EQ(s.character.playerFullData.playerBaseData.cristal, 280u);
    EXPECT_EQ(send(sweep).size(), 1u);
    C2S_QueryStatistics query;
    EXPECT_EQ(decode<S2C_AnswerStatistics>(send(query)[0]).statistics.fightCount, 2u);
}

TEST_F(BattleServicesTest, GroupTeamIsCreatedManagedAndLeft)
{
    // State 0 means no team, 3 a created team of three with oneself first, and 2 a joined team
    // with oneself last. Kicking oneself is refused, and kicking member 1 leaves two.
    EXPECT_EQ(decode<S2C_OpenGroupFight>(send(C2S_OpenGroupFight())[0]).teamState, 0u);
    EXPECT_EQ(decode<S2C_OpenGroupFight>(send(C2S_CreateGroupTeam())[0]).teamState, 3u);
    S2C_RequestGroupTeamer team = decode<S2C_RequestGroupTeamer>(send(C2S_RequestGroupTeamer())[0]);
    ASSERT_EQ(team.members.size(), 3u);
    EXPECT_EQ(team.members[0].roleId, 42u);
    C2S_KickGroupTeamer kick;
    kick.roleId = 42; // not oneself: refused with a prompt, the team unchanged
    const std::vector<Reply> refused = send(kick);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(idOf(refused[0]), S2C_SendPlayerPromptMessage::kMsgId);
    kick.roleId = team.members[1].roleId;
    EXPECT_EQ(decode<S2C_RequestGroupTeamer>(send(kick)[0]).members.size(), 2u);
    EXPECT_EQ(decode<S2C_OpenGroupFight>(send(C2S_QuitGroupTeam())[0]).teamState, 0u);
    EXPECT_EQ(decode<S2C_OpenGroupFight>(send(C2S_JionGroupTeam())[0]).teamState, 2u);
    EXPECT_EQ(decode<S2C_RequestGroupTeamer>(send(C2S_RequestGroupTeamer())[0]).members.back().roleId, 42u);
}

TEST_F(BattleServicesTest, BattlegroundRequestsFollowTheSignUp)
{
    // Opening sends the battleground's configuration first, then the notice that the next step is
    // signing up.
    std::vector<std::string> open = json("{\"ptype\":\"bfopen\"}");
    ASSERT_EQ(open.size(), 2u);
    EXPECT_NE(open[0].find("\"ptype\":\"bf_cfg\""), std::string::npos);
    EXPECT_EQ(open[1], "{\"ptype\":\"bfopen\",\"data\":\"sign\"}");
    // Battle power too low for a first sign-up: a prompt says so, no sign-up.
    EXPECT_EQ(json("{\"ptype\":\"bfsignin\"}"),
              std::vector<std::string>{"id " + std::to_string(S2C_SendPlayerPromptMessage::kMsgId)});
    // At the session's starting battle power the sign-up is refused; 5000 is enough.
    s.character.playerStatus.abilityData[ABILITY_TYPE_BATTLE_POWER] = 5000;
    std::vector<std::string> ready = json("{\"ptype\":\"bfsignin\"}");
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_NE(ready[0].find("\"ptype\":\"bfopen_ready\""), std::string::npos);

    // Battle skills: only the player's own, at most four.
    EXPECT_TRUE(json("{\"ptype\":\"bfskill\",\"data\":[1002,1101,\"x\",1001]}").empty());
    std::vector<std::string> sign = json("{\"ptype\":\"bfopen_sign\"}");
    ASSERT_EQ(sign.size(), 1u);
    EXPECT_NE(sign[0].find("\"singed\":1,\"bfskill\":[1002,1001]"), std::string::npos) << sign[0];

    // One bet of a fixed stake.
    struct Bet {
        const char* request;
        size_t notices;
    } bets[] = {{"{\"ptype\":\"bfbetun\",\"data\":70}", 0},
                {"{\"ptype\":\"bfbethd\",\"data\":100}", 2},
                {"{\"ptype\":\"bfbetun\",\"data\":50}", 0}};
    // Only the 100 bet is answered, with two notices. The cristal goes from 300 to 200, so that
    // one stake is all that is taken.
    for (const Bet& b : bets) EXPECT_EQ(json(b.request).size(), b.notices) << b.request;
    EXPECT_EQ(s.character.playerFullData.playerBaseData.cristal, 200u);

    // Inspirations up to the maximum, each answered with the count.
    std::string last;
    // Seven requests, but the count stops at 5. The cristal falls from 200 to 100, so each of the
    // five inspirations costs 20 and the two extra requests cost nothing.
    for (int i = 0; i < 7; ++i) last = json("{\"ptype\":\"bfenco\"}").back();
    EXPECT_EQ(last, "{\"ptype\":\"bfenco\",\"data\":5}");
    EXPECT_EQ(s.character.playerFullData.playerBaseData.cristal, 100u);

    std::vector<std::string> rank = json("{\"ptype\":\"bf_rank\"}");
    // Three notices answer the ranking request; the second is the "bf_krank" list.
    ASSERT_EQ(rank.size(), 3u);
    EXPECT_NE(rank[1].find("\"ptype\":\"bf_krank\""), std::string::npos);
    // The drop id is sent as a string, and the answer lists the levels as numbers.
    EXPECT_EQ(json("{\"ptype\":\"droplevellist\",\"dropid\":\"1000003\"}")[0],
              "{\"ptype\":\"droplevellist\",\"data\":[20,30]}");
}

} // namespace

} // namespace battle_services_test
