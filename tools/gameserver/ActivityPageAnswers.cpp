/*
 * Answers the JSON requests of the event centre's simpler pages: login days, login dates, level
 * rewards, the golden egg, the general bonus, the recharge and spending rankings, the big-or-small
 * bet and the information panels. answerActivityPageJson matches the request's ptype and builds
 * replies from the static tables here and the ActivityPageState it is given. That state holds
 * claims, eggs smashed, bets made and the random source. Claims and plays check and record state
 * before pay changes the character's gold and diamonds and reports them. Each reply body is
 * wrapped by envelope; an unknown ptype returns false.
 */
#include "tools/gameserver/ActivityPageAnswers.h"

#include <cstdlib>
#include <functional>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "tools/gameserver/GameWorld.h"
#include "tools/gameserver/Replies.h"
#include "tools/gameserver/ServerFrame.h"
#include "tools/tables/SampleTables.h"

namespace gameserver {

using namespace protocol::game_server;

namespace {

using Json = JsonWriter;

// The title shown on every page here.
const char kTitle[] = "2026-12-31";

// Zero fields are left out of the award list; item goes with count.
struct PagePrize {
    int money = 0;
    int crystal = 0;
    unsigned item = 0;   // item template id (0 = none)
    int count = 0;
};

// A tier of the login-day and login-date events: its threshold and award.
struct Tier {
    // The tier's key in claims and in the canGet table.
    int idx;
    // Compared with the days reached: the tier is open when threshold <= reached.
    int threshold;
    PagePrize award;
};

// Thresholds are days logged in. reached is kLoginDays on every request, so the same tiers are
// always open.
const Tier kLoginTiers[] = {
    {1, 1, {20000, 0, 0, 0}},
    {2, 2, {0, 20, 0, 0}},
    {3, 3, {0, 0, tables::sample::kSupplementBase + 1, 2}},
    {4, 5, {50000, 50, tables::sample::kMiscBase + 2, 1}},
};
// Thresholds are compared with kToday as reached.
const Tier kDateTiers[] = {
    {1, 1, {10000, 0, 0, 0}},
    {2, 8, {0, 30, 0, 0}},
    {3, 15, {30000, 10, 0, 0}},
};

struct LevelTier {
    int index;
    int level;
    int money, crystal;
    // Passed through as strings. One string may hold several comma-separated ids, with their
    // counts in the same order, as in tier 2.
    const char *itemIds, *itemCounts, *equipIds, *equipCodes;
};

// Claims match on index, and level is compared with the character's level.
const LevelTier kLevelTiers[] = {
    {1, 10, 30000, 0, "2001", "5", "", ""},
    {2, 20, 0, 40, "2002,3001", "3,2", "", ""},
    {3, 30, 80000, 80, "", "", "100001", "305"},
    {4, 40, 0, 150, "3003", "1", "100010", "207"},
};

// A prize place of the rankings (the last is the group everyone else who
// reached its need shares).
struct RankPlace {
    const char* name;
    int rank;
    // The charge shown for the place on the ranking page.
    int charge;
    PagePrize award;
};

// The fourth entry is the group any player reaching kRankNeed joins. It is the only place myRank
// can give, and its kRankPrize crystals are what cra_get and conra_get pay.
const RankPlace kPlaces[] = {
    {"Aria", 1, 9000, {100000, 500, tables::sample::kMiscBase + 1, 3}},
    {"Borin", 2, 4000, {50000, 300, 0, 0}},
    {"", 3, 0, {30000, 200, 0, 0}},
    {"", 4, ActivityPageRules::kRankNeed, {0, ActivityPageRules::kRankPrize, 0, 0}},
};

// {"ptype":ptype,"data":{...}} with the data written by the function.
std::string envelope(const char* ptype, const std::function<void(Json&)>& data)
{
    // The callback writes members only; envelope opens and closes the data object around them.
    return ptypeJson(ptype, [&](Json& w) {
        w.StartObject();
        data(w);
        w.EndObject();
    });
}

// Pays the award's gold and diamonds (or takes them, for negative
// amounts) and reports the new values.
Reply pay(S2C_CharacterData& c, int money, int crystal)
{
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    S2C_SyncPlayerStatus sync;
    // A zero amount adds no prop, so a crystals-only payment reports just crystals.
    if (money) {
        // Summed as a signed 64-bit value so negative amounts subtract; the egg and bet callers
        // check the balance before taking their cost.
        b.money = static_cast<uint32_t>(static_cast<int64_t>(b.money) + money);
        PropModify p;
        p.propType = SYNC_PROP_TYPE_money;
        p.value = b.money;
        sync.props.push_back(p);
    }
    if (crystal) {
        b.cristal = static_cast<uint32_t>(static_cast<int64_t>(b.cristal) + crystal);
        PropModify p;
        p.propType = SYNC_PROP_TYPE_cristal;
        p.value = b.cristal;
        sync.props.push_back(p);
    }
    return reply(sync, "S2C_SyncPlayerStatus(13) money=" + std::to_string(b.money) +
                           " cristal=" + std::to_string(b.cristal));
}

void awardList(Json& w, const PagePrize& a)
{
    w.Key("itemList");
    w.StartArray();
    auto entry = [&](int type, int value, int parm) {
        w.StartObject();
        w.Key("type");
        w.Int(type);
        w.Key("value");
        w.Int(value);
        w.Key("parm");
        w.Int(parm);
        w.EndObject();
    };
    // The same type codes as the tier pages: 0 for gold, 1 for diamonds and 2 for an item, with
    // the count as parm.
    if (a.money) entry(0, a.money, 0);
    if (a.crystal) entry(1, a.crystal, 0);
    if (a.item) entry(2, static_cast<int>(a.item), a.count);
    w.EndArray();
}

// The tier list of the login-day or login-date event.
std::string tierList(const char* ptype, const Tier* tiers, size_t n, const std::set<int>& claimed, int reached,
                     bool withDays)
{
    return envelope(ptype, [&](Json& w) {
        w.Key("title");
        w.String(kTitle);
        if (withDays) {
            w.Key("totleday");
            w.Int(ActivityPageRules::kLoginDays);
        }
        w.Key("items");
        w.StartArray();
        for (size_t i = 0; i < n; ++i) {
            const Tier& t = tiers[i];
            w.StartObject();
            w.Key("idx");
            w.Int(t.idx);
            w.Key("chargeDay");
            w.Int(t.threshold);
            w.Key("canGet");
            // 2 means claimed, 1 reached and 0 not yet; the threshold counts as reached when it
            // equals reached.
            w.Int(claimed.count(t.idx) ? 2 : t.threshold <= reached ? 1 : 0);
            awardList(w, t.award);
            w.EndObject();
        }
        w.EndArray();
    });
}

// The claim of a tier of the login-day or login-date event: the key inside
// the request's "data" text.
std::vector<Reply> claimTier(S2C_CharacterData& c, const rapidjson::Document& request, const char* removal,
                             const Tier* tiers, size_t n, std::set<int>& claimed, int reached, Received* received)
{
    // atoi gives 0 for text that is not a number, and no tier has idx 0, so such claims are
    // refused.
    const int idx = request.HasMember("data") && request["data"].IsString() ? std::atoi(request["data"].GetString())
                                                                            : 0;
    for (size_t i = 0; i < n; ++i) {
        const Tier& t = tiers[i];
        if (t.idx != idx) continue;
        // A matching tier that is claimed or unreached stops the search and falls through to the
        // refusal.
        if (claimed.count(idx) || t.threshold > reached) break;
        // Recorded before paying, so the same idx is refused afterwards.
        claimed.insert(idx);
        received->answer();
        // Pays the award's gold and diamonds; the second reply names the claimed index under the
        // removal ptype.
        return {pay(c, t.award.money, t.award.crystal),
                jsonReply(envelope(removal, [&](Json& w) {
                              w.Key("index");
                              w.Int(idx);
                          }),
                          std::string(removal) + " index=" + std::to_string(idx))};
    }
    return {refusal(received, "Cannot be claimed")};
}

std::string levelList(const ActivityPageState& st, uint32_t level)
{
    return envelope("lv_act", [&](Json& w) {
        w.Key("title");
        w.String(kTitle);
        w.Key("isend");
        w.Bool(false);
        w.Key("items");
        w.StartArray();
        for (const LevelTier& t : kLevelTiers) {
            w.StartObject();
            w.Key("level");
            w.Int(t.level);
            w.Key("getindex");
            w.Int(t.index);
            // 1 not reached, 3 claimable, 4 claimed.
            w.Key("state");
            // The claimed check comes first, so a claimed tier shows 4 even though its level is
            // reached.
            w.Int(st.levelClaimed.count(t.index) ? 4 : level >= static_cast<uint32_t>(t.level) ? 3 : 1);
            w.Key("money");
            w.Int(t.money);
            w.Key("crystal");
            w.Int(t.crystal);
            w.Key("item_id");
            w.String(t.itemIds);
            w.Key("item_count");
            w.String(t.itemCounts);
            w.Key("equip_id");
            w.String(t.equipIds);
            w.Key("equip_lv");
            w.String(t.equipCodes);
            w.EndObject();
        }
        w.EndArray();
    });
}

std::string eggState(const ActivityPageState& st, const char* ptype, const std::string& prize)
{
    // With an empty prize this is the plain state with the title; with a prize, the prize text
    // takes the title's place.
    return envelope(ptype, [&](Json& w) {
        if (prize.empty()) {
            w.Key("title");
            w.String(kTitle);
        } else {
            w.Key("item");
            w.String(prize.c_str());
        }
        w.Key("cost");
        w.Int(ActivityPageRules::kEggCost);
        w.Key("drop");
        // The eggs left: kEggs minus those smashed. A smash happens only while eggsSmashed is
        // below kEggs, so this bottoms out at 0.
        w.Int(static_cast<int>(ActivityPageRules::kEggs - st.eggsSmashed));
    });
}

// The player's place in a ranking: the last group when the amount reaches
// its need, else none.
int myRank(int amount)
{
    // An amount at or over kRankNeed gives rank 4; anything less gives 0.
    return amount >= ActivityPageRules::kRankNeed ? kPlaces[3].rank : 0;
}

std::string rankList(const char* ptype, int amount, bool taken)
{
    return envelope(ptype, [&](Json& w) {
        w.Key("title");
        w.String(kTitle);
        w.Key("myrank");
        w.Int(myRank(amount));
        w.Key("isget");
        // Whether this ranking's prize has been taken in this state.
        w.Bool(taken);
        w.Key("items");
        w.StartArray();
        for (const RankPlace& p : kPlaces) {
            w.StartObject();
            w.Key("name");
            w.String(p.name);
            w.Key("rank");
            w.Int(p.rank);
            w.Key("charge");
            w.Int(p.charge);
            w.Key("money");
            w.Int(p.award.money);
            w.Key("crystal");
            w.Int(p.award.crystal);
            w.Key("item_id0");
            w.Int(static_cast<int>(p.award.item));
            w.Key("item_count0");
            w.Int(p.award.count);
            w.EndObject();
        }
        w.EndArray();
    });
}

std::string betList(const ActivityPageState& st, const SPlayerBaseData& b)
{
    return envelope("BetBSActivity_List", [&](Json& w) {
        w.Key("title");
        w.String(kTitle);
        w.Key("isend");
        // The event ends once kBets bets have been made.
        w.Bool(st.betsMade >= ActivityPageRules::kBets);
        w.Key("valueAll");
        w.Int(static_cast<int>(b.totalCharge));
        w.Key("valueNeed");
        w.Int(ActivityPageRules::kBetNeed);
        w.Key("valueRate");
        // Fixed at 50, the same odds that BetBSActivity_Get draws with.
        w.Int(50);
        w.Key("getCount");
        w.Int(ActivityPageRules::kBetWin);
        w.Key("lostCount");
        w.Int(ActivityPageRules::kBetLoss);
    });
}

// The descriptions of the information panels, by request.
const struct {
    // The request ptype that selects this panel.
    const char* ask;
    // The ptype of the answer.
    const char* result;
    // The text sent back, which may carry font markup.
    const char* info;
} kPanels[] = {
    {"FirstChargeActivityInfo_Ask", "FirstChargeActivityInfo_Result",
     "Your first recharge pays <font color=\"#ffd700\">double diamonds</font> and a gift pack."},
    {"LoginDiamondActivityInfo_Ask", "LoginDiamondActivityInfo_Result",
     "Log in every day of the event for 20 diamonds a day; collect them in the gifts."},
    {"ArenaActivityInfo_Ask", "ArenaActivityInfo_Result", "Every arena win this week pays double honour."},
    {"TimesActivityInfo_Ask", "TimesActivityInfo_Result", "Seven days of gifts: come back every day."},
    {"VIPPrivilegeGiftInfo_Ask", "VIPPrivilegeGiftInfo_Result",
     "Each VIP level opens a privilege gift; see the VIP detail."},
};

std::string requestString(const rapidjson::Document& request, const char* name)
{
    auto m = request.FindMember(name);
    // A missing member or one that is not a string reads as empty.
    return m != request.MemberEnd() && m->value.IsString() ? std::string(m->value.GetString()) : std::string();
}

} // namespace

bool answerActivityPageJson(ActivityPageState& st, S2C_CharacterData& c, const rapidjson::Document& request,
                        Received* received, std::vector<Reply>* out)
{
    // A request that is not an object with a string ptype is left unhandled.
    if (!request.IsObject() || !request.HasMember("ptype") || !request["ptype"].IsString()) return false;
    const std::string ptype = request["ptype"].GetString();
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    // The tier counts come from the array sizes.
    const size_t nLogin = sizeof kLoginTiers / sizeof kLoginTiers[0];
    const size_t nDate = sizeof kDateTiers / sizeof kDateTiers[0];

    if (ptype == "loginact") {
        *out = {jsonReply(tierList("loginact", kLoginTiers, nLogin, st.loginClaimed, ActivityPageRules::kLoginDays, true),
                          "loginact")};
        // List requests always succeed and are answered right away.
        received->answer();
    } else if (ptype == "loginactaward") {
        *out = claimTier(c, request, "loginactupdate", kLoginTiers, nLogin, st.loginClaimed,
                         ActivityPageRules::kLoginDays, received);
    } else if (ptype == "logindateact") {
        *out = {jsonReply(tierList("logindateact", kDateTiers, nDate, st.loginDateClaimed, ActivityPageRules::kToday, false),
                          "logindateact")};
        received->answer();
    } else if (ptype == "logindateactaward") {
        *out = claimTier(c, request, "logindateactupdate", kDateTiers, nDate, st.loginDateClaimed,
                         ActivityPageRules::kToday, received);
    } else if (ptype == "lv_act") {
        // With an "index" the request claims that tier; the answer is the
        // new list either way.
        out->clear();
        // The request is marked answered before the claim check; a failed claim still adds its
        // refusal to out.
        received->answer();
        const std::string index = requestString(request, "index");
        if (!index.empty()) {
            // A non-numeric index reads as 0, which matches no tier.
            const int k = std::atoi(index.c_str());
            const LevelTier* tier = nullptr;
            // Finds the tier with this index; an unknown index leaves tier null and is refused.
            for (const LevelTier& t : kLevelTiers)
                if (t.index == k) tier = &t;
            if (tier && !st.levelClaimed.count(k) && b.level >= static_cast<uint32_t>(tier->level)) {
                st.levelClaimed.insert(k);
                // Pays gold and diamonds, and the list that follows shows the tier as claimed (4).
                out->push_back(pay(c, tier->money, tier->crystal));
            } else {
                out->push_back(refusal(received, "Cannot be claimed"));
            }
        }
        // Always appended last, so the list reflects any claim just made.
        out->push_back(jsonReply(levelList(st, b.level), "lv_act"));
    } else if (ptype == "goldegg") {
        *out = {jsonReply(eggState(st, "goldegg", ""), "goldegg drop=" + std::to_string(ActivityPageRules::kEggs - st.eggsSmashed))};
        received->answer();
    } else if (ptype == "dropgoldegg") {
        // Every answer lets the egg be tapped again: a refusal comes with
        // the state.
        if (st.eggsSmashed >= ActivityPageRules::kEggs || b.cristal < static_cast<uint32_t>(ActivityPageRules::kEggCost)) {
            *out = {refusal(received, st.eggsSmashed >= ActivityPageRules::kEggs
                               ? "No tries left today"
                               : "Not enough diamonds"),
                    jsonReply(eggState(st, "goldegg", ""), "goldegg (refused)")};
        } else {
            ++st.eggsSmashed;
            // The gold is 10000 times a number from 1 to 5 drawn from st.random().
            const int gold = 10000 * static_cast<int>(1 + st.random() % 5);
            // The digit plus the appended zeros rebuild the amount: 30000 gold gives 3 followed by
            // "0000".
            const std::string prize = "You found " + std::to_string(gold / 10000) + "0000 gold (100% yours)";
            received->answer();
            *out = {pay(c, gold, -ActivityPageRules::kEggCost), jsonReply(eggState(st, "dropgoldegg", prize), "dropgoldegg " + prize)};
        }
    } else if (ptype == "activity_general") {
        // The asktype text is echoed into the info line; a missing asktype gives an empty key.
        const std::string key = requestString(request, "asktype");
        *out = {jsonReply(envelope("activity_general",
                                   [&](Json& w) {
                                       w.Key("title");
                                       w.String(kTitle);
                                       w.Key("info");
                                       w.String(("Bonus event " + key + ": double rewards all day.").c_str());
                                   }),
                          "activity_general " + key)};
        received->answer();
    } else if (ptype == "cra_list" || ptype == "conra_list") {
        // cra_ is the recharge ranking and conra_ the spending one; the request's ptype is reused
        // as the reply's ptype.
        const bool charge = ptype == "cra_list";
        // The local server keeps no spending record: the spending ranking
        // sees nothing spent.
        const int amount = charge ? static_cast<int>(b.totalCharge) : 0;
        *out = {jsonReply(rankList(ptype.c_str(), amount, charge ? st.chargeRankTaken : st.consumeRankTaken), ptype)};
        // Answered at once; the list reports the player's rank and whether the prize was taken.
        received->answer();
    } else if (ptype == "cra_get" || ptype == "conra_get") {
        const bool charge = ptype == "cra_get";
        // A reference to the flag of the ranking asked for, so setting it below marks only that
        // ranking.
        bool& taken = charge ? st.chargeRankTaken : st.consumeRankTaken;
        const int amount = charge ? static_cast<int>(b.totalCharge) : 0;
        // The spending ranking's amount is 0, so its myRank is 0 and its claim is always refused.
        if (taken || myRank(amount) == 0) {
            *out = {refusal(received, "Cannot be claimed")};
        } else {
            // Marked before paying, so a second claim is refused.
            taken = true;
            received->answer();
            *out = {pay(c, 0, ActivityPageRules::kRankPrize), jsonReply(envelope(ptype.c_str(), [](Json&) {}), ptype)};
        }
    } else if (ptype == "BetBSActivity_List") {
        *out = {jsonReply(betList(st, b), "BetBSActivity_List")};
        // Answered at once with the current bet state.
        received->answer();
    } else if (ptype == "BetBSActivity_Get") {
        // A bet needs a bet left, a recharged total of at least kBetNeed and enough diamonds to
        // cover a loss.
        if (st.betsMade >= ActivityPageRules::kBets || b.totalCharge < static_cast<uint32_t>(ActivityPageRules::kBetNeed) ||
            b.cristal < static_cast<uint32_t>(ActivityPageRules::kBetLoss)) {
            *out = {refusal(received, "Cannot place this bet"),
                    jsonReply(betList(st, b), "BetBSActivity_List")};
        } else {
            // Counted before the replies are built, so the list sent at the end shows the bet.
            ++st.betsMade;
            received->answer();
            // Even odds from st.random(). The three replies are built left to right, so the final
            // list comes after pay has changed the character.
            const bool won = st.random() % 100 < 50;
            *out = {pay(c, 0, won ? ActivityPageRules::kBetWin : -ActivityPageRules::kBetLoss),
                    jsonReply(envelope("BetBSActivity_Return",
                                       [&](Json& w) {
                                           w.Key("isSucc");
                                           w.Bool(won);
                                           w.Key("lostCount");
                                           w.Int(won ? 0 : ActivityPageRules::kBetLoss);
                                       }),
                              won ? "BetBSActivity_Return won" : "BetBSActivity_Return lost"),
                    jsonReply(betList(st, b), "BetBSActivity_List")};
        }
    } else {
        // Any other ptype is looked up among the panels' ask names; with no match the function
        // returns false and out is left untouched.
        for (const auto& p : kPanels) {
            if (ptype != p.ask) continue;
            *out = {jsonReply(envelope(p.result,
                                       [&](Json& w) {
                                           w.Key("info");
                                           w.String(p.info);
                                       }),
                              p.result)};
            received->answer();
            return true;
        }
        return false;
    }
    return true;
}

} // namespace gameserver
