// The local game server's answers to the login, level, gold-egg,
// information, ranking and bet activities: lists from the character and
// its claims, claims that pay once, smashes and bets within their limits.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "Classes/protocol/AccountMessages.h"
#include "tools/gameserver/ActivityPageAnswers.h"
#include "tools/gameserver/GameWorld.h"

namespace activity_page_answers_test {

using namespace protocol::game_server;
using gameserver::ActivityPageRules;
using gameserver::Reply;

namespace {

// Reads the message id from the front of the payload, then decodes the rest into M starting at the
// position just after that id; the id chooses how DecodeMessage reads the bytes.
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

// Only the leading message id, read the same way as in decode, so a reply can be sorted by kind
// without decoding its body.
uint32_t idOf(const Reply& r)
{
    uint32_t pos = 0;
    uint64_t id = 0;
    mp_unpack_uint64(r.payload.data(), static_cast<uint32_t>(r.payload.size()), &pos, &id);
    return static_cast<uint32_t>(id);
}

class ActivityPageAnswersTest : public ::testing::Test {
protected:
    // Each test starts from one level-25 character with 1000 gold and 100 diamonds; the expected
    // totals in the tests below are counted from these numbers.
    void SetUp() override
    {
        gameserver::CharacterRecord r;
        r.roleId = 4400;
        r.name = "Hero";
        r.level = 25;
        r.money = 1000;
        r.cristal = 100;
        character = gameserver::GameWorld::buildCharacter(r);
    }

    // The answers' kinds in order: "sync", "prompt", or the JSON's ptype.
    std::vector<std::string> ask(const std::string& text)
    {
        rapidjson::Document request;
        request.Parse(text.c_str());
        // Cleared before each request so that data() only looks at the answers to the latest
        // request.
        last.clear();
        gameserver::Received received;
        // handled says whether the request was one of this handler's; the panels test expects
        // false for requests it does not own, and those get no answers.
        handled = gameserver::answerActivityPageJson(state, character, request, &received, &last);
        std::vector<std::string> kinds;
        for (const Reply& r : last) {
            const uint32_t id = idOf(r);
            if (id == S2C_SyncPlayerStatus::kMsgId) kinds.push_back("sync");
            else if (id == S2C_SendPlayerPromptMessage::kMsgId) kinds.push_back("prompt");
            else if (id == S2C_JsonMsg::kMsgId) {
                rapidjson::Document d;
                d.Parse(decode<S2C_JsonMsg>(r).json.c_str());
                // An answer that fails to parse or has no ptype is listed as "bad json", so it
                // fails the comparison with the expected kinds.
                kinds.push_back(!d.HasParseError() && d.HasMember("ptype") ? d["ptype"].GetString() : "bad json");
            } else kinds.push_back(std::to_string(id));
        }
        return kinds;
    }

    // The "data" of the last answer of that ptype.
    rapidjson::Document data(const std::string& ptype)
    {
        rapidjson::Document d;
        // Walks backwards, so when one request yields several answers of the same ptype, the
        // latest one is used.
        for (auto r = last.rbegin(); r != last.rend(); ++r) {
            if (idOf(*r) != S2C_JsonMsg::kMsgId) continue;
            d.Parse(decode<S2C_JsonMsg>(*r).json.c_str());
            if (d.HasMember("ptype") && ptype == d["ptype"].GetString()) {
                rapidjson::Document out;
                // Copied with the new document's allocator, so the returned value keeps its own
                // storage when d goes away.
                out.CopyFrom(d["data"], out.GetAllocator());
                return out;
            }
        }
        // Marks the test failed without stopping it and returns whatever was parsed last, so
        // callers that index into it may fail as well.
        ADD_FAILURE() << "no " << ptype << " answer";
        return d;
    }

    SPlayerBaseData& base() { return character.playerFullData.playerBaseData; }

    gameserver::ActivityPageState state;
    S2C_CharacterData character;
    std::vector<Reply> last;
    bool handled = false;
};

typedef std::vector<std::string> Kinds;

TEST_F(ActivityPageAnswersTest, TiersAreClaimedOnceWhenReached)
{
    // One request, the answer kinds it must produce, and the gold and diamonds the character must
    // then hold.
    struct Step {
        const char* request;
        Kinds answers;
        uint32_t money, cristal;
    } steps[] = {
        {R"({"ptype":"loginact"})", {"loginact"}, 1000, 100},
        // Tier 1 (one day, 20000 gold) is reached; tier 4 (five days) not.
        {R"({"ptype":"loginactaward","data":"1"})", {"sync", "loginactupdate"}, 21000, 100},
        {R"({"ptype":"loginactaward","data":"1"})", {"prompt"}, 21000, 100},
        {R"({"ptype":"loginactaward","data":"4"})", {"prompt"}, 21000, 100},
        {R"({"ptype":"loginactaward","data":"x"})", {"prompt"}, 21000, 100},
        // The date event's day 8 tier pays 30 diamonds.
        {R"({"ptype":"logindateactaward","data":"2"})", {"sync", "logindateactupdate"}, 21000, 130},
        {R"({"ptype":"logindateactaward","data":"3"})", {"prompt"}, 21000, 130},
        // Level 25 reaches the tiers of levels 10 and 20; the answer is the
        // new list either way.
        {R"({"ptype":"lv_act","index":"1"})", {"sync", "lv_act"}, 51000, 130},
        {R"({"ptype":"lv_act","index":"1"})", {"prompt", "lv_act"}, 51000, 130},
        {R"({"ptype":"lv_act","index":"3"})", {"prompt", "lv_act"}, 51000, 130},
        {R"({"ptype":"lv_act"})", {"lv_act"}, 51000, 130},
    };
    // The steps share one fixture and run in order, so each depends on the claims before it: tier
    // 1 pays 20000 once (1000 to 21000), a second claim is only a prompt, and level tier 1 adds
    // 30000 (21000 to 51000).
    for (const Step& s : steps) {
        SCOPED_TRACE(s.request);
        EXPECT_EQ(ask(s.request), s.answers);
        EXPECT_EQ(base().money, s.money);
        EXPECT_EQ(base().cristal, s.cristal);
    }
    ask(R"({"ptype":"loginact"})");
    const rapidjson::Document login = data("loginact");
    EXPECT_EQ(login["totleday"].GetInt(), ActivityPageRules::kLoginDays);
    // Claimed 2, reached 1, not reached 0.
    std::string canGet;
    // One digit per login tier in list order: tier 1 was claimed above, tiers 2 and 3 are reached,
    // and tier 4 (five days) is not.
    for (const auto& tier : login["items"].GetArray()) canGet += std::to_string(tier["canGet"].GetInt());
    EXPECT_EQ(canGet, "2110");

    ask(R"({"ptype":"lv_act"})");
    const rapidjson::Document level = data("lv_act");
    std::string states;
    for (const auto& tier : level["items"].GetArray()) states += std::to_string(tier["state"].GetInt());
    // Level tier 1 was claimed (4), tier 2 at level 20 is reached (3), and the two tiers above
    // level 25 are not (1); the refused claim of index 3 left that tier unclaimed.
    EXPECT_EQ(states, "4311");
}

TEST_F(ActivityPageAnswersTest, EggsAndBetsStayWithinTheirLimits)
{
    // Three smashes of 20 diamonds; every answer frees the egg again.
    for (uint32_t i = 0; i < ActivityPageRules::kEggs; ++i) EXPECT_EQ(ask(R"({"ptype":"dropgoldegg"})"), (Kinds{"sync", "dropgoldegg"}));
    // The last smash's answer frees the egg again, so the next smash can start.
    EXPECT_EQ(data("dropgoldegg")["drop"].GetInt(), 0);
    EXPECT_NE(std::string(data("dropgoldegg")["item"].GetString()).find('%'), std::string::npos);
    // 100 diamonds less three smashes at kEggCost each; with the cost of 20, 40 are left.
    EXPECT_EQ(base().cristal, 100u - 3 * ActivityPageRules::kEggCost);
    // Once kEggs smashes are used up, the smash is refused, and the egg panel is sent again.
    EXPECT_EQ(ask(R"({"ptype":"dropgoldegg"})"), (Kinds{"prompt", "goldegg"}));

    // A bet needs the recharge first.
    EXPECT_EQ(ask(R"({"ptype":"BetBSActivity_Get","ptype":"BetBSActivity_Get"})"), (Kinds{"prompt", "BetBSActivity_List"}));
    // A total charge of exactly kBetNeed is enough to bet.
    base().totalCharge = ActivityPageRules::kBetNeed;
    // Diamonds are set to 1000 before each bet, so the synced value shows only that bet's win or
    // loss.
    base().cristal = 1000;
    for (uint32_t i = 0; i < ActivityPageRules::kBets; ++i) {
        EXPECT_EQ(ask(R"({"ptype":"BetBSActivity_Get","ptype":"BetBSActivity_Get"})"),
                  (Kinds{"sync", "BetBSActivity_Return", "BetBSActivity_List"}));
        const bool won = data("BetBSActivity_Return")["isSucc"].GetBool();
        // The first reply is the status sync, and its first property is the new diamond count:
        // 1000 + kBetWin after a win, 1000 - kBetLoss after a loss.
        EXPECT_EQ(decode<S2C_SyncPlayerStatus>(last[0]).props.at(0).value,
                  won ? 1000 + ActivityPageRules::kBetWin : 1000 - ActivityPageRules::kBetLoss);
        base().cristal = 1000;
    }
    // After kBets bets the list reports the event as ended, and the next bet is refused.
    EXPECT_TRUE(data("BetBSActivity_List")["isend"].GetBool());
    EXPECT_EQ(ask(R"({"ptype":"BetBSActivity_Get","ptype":"BetBSActivity_Get"})"), (Kinds{"prompt", "BetBSActivity_List"}));
}

TEST_F(ActivityPageAnswersTest, RankingPrizeGoesToARankedPlayerOnce)
{
    // With no charge the player is not ranked (myrank 0), so a prize claim is only a prompt.
    EXPECT_EQ(ask(R"({"ptype":"cra_get"})"), Kinds{"prompt"});
    ask(R"({"ptype":"cra_list"})");
    EXPECT_EQ(data("cra_list")["myrank"].GetInt(), 0);
    // Charging exactly kRankNeed puts the player in the ranking at rank 4, and the prize adds
    // kRankPrize to the 100 diamonds.
    base().totalCharge = ActivityPageRules::kRankNeed;
    EXPECT_EQ(ask(R"({"ptype":"cra_get"})"), (Kinds{"sync", "cra_get"}));
    EXPECT_EQ(base().cristal, 100u + ActivityPageRules::kRankPrize);
    // A second claim is refused, and the list then marks the prize as taken.
    EXPECT_EQ(ask(R"({"ptype":"cra_get"})"), Kinds{"prompt"});
    ask(R"({"ptype":"cra_list"})");
    EXPECT_TRUE(data("cra_list")["isget"].GetBool());
    EXPECT_EQ(data("cra_list")["myrank"].GetInt(), 4);
    // Nothing spent: the spending ranking pays nothing.
    EXPECT_EQ(ask(R"({"ptype":"conra_get"})"), Kinds{"prompt"});
}

TEST_F(ActivityPageAnswersTest, PanelsAnswerTheirOwnRequestsOnly)
{
    struct Case {
        const char* request;
        Kinds answers;
    } cases[] = {
        {R"({"ptype":"ArenaActivityInfo_Ask"})", {"ArenaActivityInfo_Result"}},
        {R"({"ptype":"VIPPrivilegeGiftInfo_Ask"})", {"VIPPrivilegeGiftInfo_Result"}},
        {R"({"ptype":"activity_general","asktype":"ActivityGeneral_exp"})", {"activity_general"}},
        {R"({"ptype":"goldegg"})", {"goldegg"}},
        {R"({"ptype":"conra_list"})", {"conra_list"}},
    };
    // Each panel request gets exactly its one answer and counts as handled.
    for (const Case& c : cases) {
        EXPECT_EQ(ask(c.request), c.answers) << c.request;
        EXPECT_TRUE(handled);
    }
    // The spending ranking list is filled even for a player who has spent nothing; its first entry
    // has a name.
    EXPECT_NE(std::string(data("conra_list")["items"][0]["name"].GetString()), "");
    // A ptype the handler does not own, a ptype that is not a string, and JSON that is not an
    // object each get no answer and count as not handled.
    for (const char* other : {R"({"ptype":"actlist"})", R"({"ptype":7})", "[1]"}) {
        EXPECT_TRUE(ask(other).empty()) << other;
        EXPECT_FALSE(handled) << other;
    }
}

} // namespace

} // namespace activity_page_answers_test
