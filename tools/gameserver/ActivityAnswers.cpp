/*
 * Answers the event centre's tiered reward activities, its activity list and the achievement gifts
 * with their gift code. handleActivities decodes each message, records it in received->what, and
 * routes it to a builder: page and claimTier for the four tier lists in kLists, or activityList,
 * giftList, claimGift and useCode. All session state sits in the ActivityState passed in: claimed
 * tier keys, the page serials that make the paging flags, claimed gifts, the code's single use and
 * the counter for new items' unique ids. Claims are checked and recorded before pay changes the
 * character and builds the status sync, so a repeated claim is refused.
 */
#include "tools/gameserver/ActivityAnswers.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Classes/protocol/ItemMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "tools/gameserver/JsonFields.h"
#include "tools/gameserver/GameWorld.h"
#include "tools/gameserver/ServerFrame.h"
#include "tools/gameserver/Replies.h"
#include "tools/tables/SampleTables.h"

namespace gameserver {

using namespace protocol::game_server;

namespace {

typedef rapidjson::Writer<rapidjson::StringBuffer> JsonWriter;

// Tiers per list: page and claimTier loop over tiers 1 to kTiers, and progress caps recharge days
// at this count.
constexpr int kTiers = 7;
// Tiers per page: start 0 shows tiers 1 to 3, start 3 shows 4 to 6, and start 6 shows tier 7
// alone.
constexpr int kPageSize = 3;
constexpr uint32_t kGifts = 3;
const char* const kGiftCode = "LOCALGIFT";
constexpr uint32_t kGiftCodeCrystals = 100;

// The four tiered activities, in ActivityState's order.
struct TierList {
    // The ptype of the list's page request; claims add "award" to it and claim answers add
    // "update".
    const char* list;
    // True when a tier's key is its number, false when its key is its threshold (see tierKey).
    bool keyedByIdx;
};
const TierList kLists[ActivityState::kLists] = {
    {"payact", true}, {"payactex", true}, {"chargeact", false}, {"consumeact", false}};

// ---- Tiers ---------------------------------------------------------------------------

// The tier's threshold: days for the recharge-days activities, the
// recharged total or the crystals spent for the other two.
int threshold(int list, int tier)
{
    // For tier 3: 3 days for lists 0 and 1, 300 recharged for list 2, and 150 crystals spent for
    // list 3.
    return list < 2 ? tier : list == 2 ? tier * 100 : tier * 50;
}

// What the character has done toward the list's tiers.
int progress(int list, const S2C_CharacterData& c, uint32_t spent)
{
    const uint32_t charged = c.playerFullData.playerBaseData.totalCharge;
    // One day per 100 charged, capped at kTiers: a total of 350 gives 3 days, and 900 gives 7.
    if (list < 2) return static_cast<int>(std::min<uint32_t>(kTiers, charged / 100));
    // Capped at a million so the value fits the int result; list 3 reads the session's spent
    // crystals, not the character data.
    return static_cast<int>(std::min<uint32_t>(1000000, list == 2 ? charged : spent));
}

// The row key of a tier (its number, or its threshold).
int tierKey(int list, int tier)
{
    // Tier 3 is keyed 3 in payact and payactex, 300 in chargeact and 150 in consumeact; a claim
    // must send this key.
    return kLists[list].keyedByIdx ? tier : threshold(list, tier);
}

// type 0 is gold and 1 is crystals. For type 2, value is an item template id and parm is the stack
// count, or for equipment the star and mark code that pay reads.
struct TierAward {
    int type, value, parm;
};

// Gold and crystals for every tier, a stack of potions for the odd ones and
// a three-star blade with both marks for the last.
std::vector<TierAward> awards(int tier)
{
    // Tier 3, for example, gives 30000 gold and 15 crystals before the potion check.
    std::vector<TierAward> out = {{0, 10000 * tier, 0}, {1, 5 * tier, 0}};
    if (tier % 2 == 1) out.push_back({2, static_cast<int>(tables::sample::kSupplementBase + 1), tier});
    // Tier 7 is odd, so back() is the potion just pushed: it is replaced rather than added to, and
    // parm 307 means three stars with both marks by pay's decoding.
    if (tier == kTiers) out.back() = {2, static_cast<int>(tables::sample::equipmentId(0, 0, 10)), 307};
    return out;
}

// The page flag the server hands out with a page: the next page request
// brings it back.
uint32_t pageFlag(const ActivityState& st, int list)
{
    // Depends only on the list and its current serial, so it changes each time page increments the
    // serial; a flag from any earlier page no longer matches.
    return 2654435761u * (st.pageSerial[list] + 1) + static_cast<uint32_t>(list);
}

// Builds one page of a tier list, starting after tier start. The caller has already checked start
// against the flag.
Reply page(ActivityState& st, int list, const S2C_CharacterData& c, uint32_t spent, int start)
{
    const int done = progress(list, c, spent);
    // Incremented before the flag is written, so the flag handed out is the one handleActivities
    // compares on the next request.
    ++st.pageSerial[list];
    const int stop = std::min(kTiers, start + kPageSize);
    const std::string text = ptypeJson(kLists[list].list, [&](JsonWriter& w) {
        w.StartObject();
        // Only the first page carries the header fields; later pages hold just their tiers.
        if (start == 0) {
            w.Key("reset");
            w.Bool(true);
            w.Key("title");
            w.String("2026-12-01 ~ 2026-12-31");
            w.Key("totleday");
            w.Int(done);
            if (list == 1) {
                w.Key("needmoney");
                w.Int(100);
                w.Key("chargemoney");
                // The total is capped before the cast to int, then multiplied by 10.
                w.Int(static_cast<int>(std::min<uint32_t>(100000000, c.playerFullData.playerBaseData.totalCharge)) * 10);
            }
        }
        w.Key("items");
        w.StartArray();
        for (int tier = start + 1; tier <= stop; ++tier) {
            const int key = tierKey(list, tier);
            w.StartObject();
            w.Key("canGet");
            // 2 means claimed, 1 reached and claimable, and 0 not yet reached. The claimed check
            // comes first, so a reached tier that was already paid shows 2.
            w.Int(st.claimed[list].count(key) ? 2 : done >= threshold(list, tier) ? 1 : 0);
            w.Key("chargeDay");
            w.Int(threshold(list, tier));
            w.Key("idx");
            w.Int(tier);
            w.Key("itemList");
            w.StartArray();
            for (const TierAward& a : awards(tier)) {
                w.StartObject();
                w.Key("type");
                w.Int(a.type);
                w.Key("value");
                w.Int(a.value);
                w.Key("parm");
                w.Int(a.parm);
                w.EndObject();
            }
            w.EndArray();
            w.EndObject();
        }
        w.EndArray();
        w.Key("idx");
        // The last tier shown. The client sends it back as idx to ask for the next page, for
        // example 3 after the first page.
        w.Int(stop);
        w.Key("more");
        // False once tier 7 is on the page.
        w.Bool(stop < kTiers);
        w.Key("flag");
        w.Uint(pageFlag(st, list));
        w.EndObject();
    });
    return jsonReply(text, std::string(kLists[list].list) + " tiers " + std::to_string(start + 1) + " to " +
                               std::to_string(stop));
}

// Pays the awards: gold and crystals on the character, items into the
// bag's supplies (equipment into the bag).
Reply pay(ActivityState& st, S2C_CharacterData& c, const std::vector<TierAward>& list, const std::string& why)
{
    // Each award adds its own prop entry, so two awards of one kind give two entries, each
    // carrying the running total.
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    S2C_SyncPlayerStatus sync;
    auto prop = [&](SYNC_PROP_TYPE type, int64_t value) {
        PropModify p;
        p.propType = type;
        p.value = value;
        sync.props.push_back(p);
    };
    for (const TierAward& a : list) {
        if (a.type == 0) {
            b.money += static_cast<uint32_t>(a.value);
            prop(SYNC_PROP_TYPE_money, b.money);
        } else if (a.type == 1) {
            b.cristal += static_cast<uint32_t>(a.value);
            prop(SYNC_PROP_TYPE_cristal, b.cristal);
        } else {
            // Template ids from kEquipmentBase up are equipment; any id below that is a supply.
            const bool equipment = static_cast<uint32_t>(a.value) >= tables::sample::kEquipmentBase;
            ItemPtr item;
            if (equipment) {
                ItemEquipment* e = new ItemEquipment;
                // parm is a code: its hundreds give the star count, and a remainder of 5, 6 or 7
                // sets the first mark, the second mark, or both. So 307 is three stars with both
                // marks.
                e->m_starNum = static_cast<uint16_t>(a.parm / 100);
                e->m_specialProperty = a.parm % 100 == 5 || a.parm % 100 == 7;
                e->m_2specialProperty = a.parm % 100 == 6 || a.parm % 100 == 7;
                item.reset(e);
            } else {
                item.reset(new ItemSupplement);
            }
            // The counter is pre-incremented, so the first item gets the offset plus 1 and later
            // ids count up from this state's counter.
            item->uniqueId = 0x7A00000000ull + ++st.nextUniqueId;
            item->templateId = static_cast<uint32_t>(a.value);
            // Equipment is never stacked; a supply stacks parm units.
            item->stackCount = equipment ? 1 : static_cast<uint32_t>(a.parm);
            const PACKAGE_TYPE package = equipment ? PACKAGE_TYPE_BACKPACK : PACKAGE_TYPE_WAREHOUSE;
            (equipment ? c.playerPackage.backpack : c.playerPackage.warehouse).push_back(item);
            ItemModify add;
            add.packageType = package;
            add.uniqueId = item->uniqueId;
            add.item = item;
            add.source = ITEM_SOURCE_NOT_CARE;
            sync.items.push_back(add);
        }
    }
    return reply(sync, "S2C_SyncPlayerStatus(13) " + why + ": money=" + std::to_string(b.money) +
                           " cristal=" + std::to_string(b.cristal) + ", " + std::to_string(sync.items.size()) +
                           " items");
}

// Claims the tier whose key is the number in data, refusing unknown keys, repeats and unreached
// tiers in that order.
std::vector<Reply> claimTier(ActivityState& st, int list, S2C_CharacterData& c, uint32_t spent, const std::string& data,
                             Received* received)
{
    char* end = nullptr;
    const long key = std::strtol(data.c_str(), &end, 10);
    int tier = 0;
    // The loop runs only if strtol consumed the whole string and converted something, so "3x" or
    // "" matches no tier and is refused.
    for (int t = 1; t <= kTiers && end != data.c_str() && *end == '\0'; ++t)
        if (tierKey(list, t) == key) tier = t;
    if (tier == 0) return {refusal(received, "No such award")};
    if (st.claimed[list].count(static_cast<int>(key)))
        return {refusal(received, "Award already claimed")};
    if (progress(list, c, spent) < threshold(list, tier))
        return {refusal(received, "Not reached yet")};
    // Recorded before paying, so the same key is refused from here on.
    st.claimed[list].insert(static_cast<int>(key));
    // Only a successful claim answers here; each refusal goes through refusal(received, ...)
    // instead.
    received->answer();
    const std::string update = std::string(kLists[list].list) + "update";
    // Two replies: first the status sync with the paid awards, then the <list>update message
    // naming the claimed key.
    return {pay(st, c, awards(tier), std::string(kLists[list].list) + " tier " + std::to_string(tier)),
            jsonReply(ptypeJson(update.c_str(),
                                [&](JsonWriter& w) {
                                    w.StartObject();
                                    w.Key("index");
                                    w.Int(static_cast<int>(key));
                                    w.EndObject();
                                }),
                      update + " index=" + std::to_string(key))};
}

std::vector<Reply> activityList()
{
    // Pairs of display name and key, sent in this order; a display name may carry colour markup.
    static const char* const kRunning[][2] = {
        {"<c=ffd700>Recharge days</>", "PayActivity"},
        {"Recharge gifts", "PayActivityEx"},
        {"Total recharge", "ChargeActivity"},
        {"Total spending", "ConsumeActivity"},
        {"Training rebate", "YBFZActivity"},
        {"Login days", "LoginActivity"},
        {"Login dates", "LoginDateActivity"},
        {"Level rewards", "LevelActivity"},
        {"Golden egg", "GoldEggActivity"},
        {"Big or small", "BetBSActivity"},
        {"Recharge ranking", "ChargeRankActivity"},
        {"Spending ranking", "ConsumeRankActivity"},
        {"First recharge pack", "FirstChargeActivity"},
        {"Login diamonds", "LoginDiamondActivity"},
        {"Arena event", "ArenaActivity"},
        {"Seven-day event", "TimesActivityEx"},
        {"VIP privilege pack", "VIPPrivilegeGift"},
        {"Double experience", "ActivityGeneral_exp"},
    };
    const std::string text = ptypeJson("actlist", [&](JsonWriter& w) {
        w.StartObject();
        w.Key("items");
        w.StartArray();
        for (const auto& a : kRunning) {
            w.StartObject();
            w.Key("Name");
            w.String(a[0]);
            w.Key("Key");
            w.String(a[1]);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    });
    // The count comes from the array size, which is 18 here.
    return {jsonReply(text, "actlist with " + std::to_string(sizeof kRunning / sizeof *kRunning) + " activities")};
}

// ---- Gifts ---------------------------------------------------------------------------

// Gift g (1 to 3) gives 20 * g crystals and g potions. The first is the
// newcomer's gift, claimable at once; the others from level 10 * g.
uint32_t giftLevel(uint32_t gift) { return gift == 1 ? 1 : 10 * gift; }

std::vector<Reply> giftList(const ActivityState& st, const S2C_CharacterData& c)
{
    // Only unclaimed gifts are listed, so a claimed gift drops out of the list.
    S2C_SyncSAchievementItem list;
    const uint32_t level = c.playerFullData.playerBaseData.level;
    for (uint32_t g = 1; g <= kGifts; ++g) {
        if (st.giftsClaimed.count(g)) continue;
        SAchievementItem item;
        item.achievementId = g;
        item.itemTemplateId = tables::sample::kSupplementBase + 1;
        // At level 15, gift 1 (level 1) can be taken, while gifts 2 (level 20) and 3 (level 30)
        // are shown but cannot be taken.
        item.canTake = level >= giftLevel(g);
        item.description = g == 1 ? "Newcomer's gift"
                                  : "Reach level " + std::to_string(giftLevel(g));
        item.awardText = "Diamonds " + std::to_string(20 * g) + ", potions " +
                         std::to_string(g);
        list.items.push_back(item);
    }
    // A second reply opens the gift-code dialog with an empty data object.
    return {reply(list, "S2C_SyncSAchievementItem(97) " + std::to_string(list.items.size()) + " gifts"),
            jsonReply("{\"ptype\":\"DlgGift_showcdk\",\"data\":{}}", "DlgGift_showcdk")};
}

std::vector<Reply> claimGift(ActivityState& st, S2C_CharacterData& c, uint32_t gift, Received* received)
{
    // A gift out of range and a gift already claimed get the same refusal.
    if (gift < 1 || gift > kGifts || st.giftsClaimed.count(gift))
        return {refusal(received, "No such gift")};
    if (c.playerFullData.playerBaseData.level < giftLevel(gift))
        return {refusal(received, "Level too low")};
    // Recorded before paying, so a second claim of the same gift is refused.
    st.giftsClaimed.insert(gift);
    S2C_SyncAchievementAward done;
    done.achievementId = gift;
    received->answer();
    // Gift 2, for example, pays 40 crystals and a stack of 2 potions, then confirms with
    // S2C_SyncAchievementAward.
    return {pay(st, c,
                {{1, static_cast<int>(20 * gift), 0},
                 {2, static_cast<int>(tables::sample::kSupplementBase + 1), static_cast<int>(gift)}},
                "gift " + std::to_string(gift)),
            reply(done, "S2C_SyncAchievementAward(88) gift=" + std::to_string(gift))};
}

std::vector<Reply> useCode(ActivityState& st, S2C_CharacterData& c, const std::string& code, Received* received)
{
    // An exact, case-sensitive match against the single code.
    if (code != kGiftCode)
        return {refusal(received, "Invalid gift code")};
    if (st.codeUsed)
        return {refusal(received, "Gift code already used")};
    // One use per ActivityState, whatever the character.
    st.codeUsed = true;
    received->answer();
    return {pay(st, c, {{1, static_cast<int>(kGiftCodeCrystals), 0}}, "gift code"),
            prompt("Gift code redeemed: diamonds " +
                   std::to_string(kGiftCodeCrystals))};
}

} // namespace

bool handleActivities(ActivityState& st, S2C_CharacterData& c, uint32_t spent, uint64_t id, const std::string& bytes,
                      uint32_t pos, Received* received, std::vector<Reply>* out)
{
    // Returns false both for unknown ids and for bodies that fail to decode, so a malformed known
    // message is treated like an unhandled one.
    switch (id) {
    case C2S_RequestAchievementList::kMsgId:
        // The list request always succeeds, so it is answered here; the claim handlers answer only
        // on success.
        received->what = "C2S_RequestAchievementList(115)";
        *out = giftList(st, c);
        received->answer();
        return true;
    case C2S_RequestAchievementAward::kMsgId: {
        C2S_RequestAchievementAward m;
        if (!decodeBody(bytes, pos, m)) return false;
        received->what = "C2S_RequestAchievementAward(99) gift=" + std::to_string(m.achievementId);
        *out = claimGift(st, c, m.achievementId, received);
        return true;
    }
    case C2S_UseCard::kMsgId: {
        C2S_UseCard m;
        if (!decodeBody(bytes, pos, m)) return false;
        received->what = "C2S_UseCard(105) code=\"" + m.code + "\"";
        *out = useCode(st, c, m.code, received);
        return true;
    }
    case C2S_JsonMsg::kMsgId: {
        C2S_JsonMsg m;
        if (!decodeBody(bytes, pos, m)) return false;
        rapidjson::Document doc;
        parseBounded(doc, m.json);
        // Anything that is not an object with a string ptype is left unhandled.
        if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("ptype") || !doc["ptype"].IsString()) return false;
        const std::string ptype = doc["ptype"].GetString();
        if (ptype == "actlist") {
            received->what = "C2S_JsonMsg(116) " + m.json;
            *out = activityList();
            received->answer();
            return true;
        }
        // Each list matches its own name for a page and name + "award" for a claim. The
        // comparisons are exact, so "payact" never catches "payactex".
        for (int list = 0; list < ActivityState::kLists; ++list) {
            const std::string name = kLists[list].list;
            if (ptype == name) {
                received->what = "C2S_JsonMsg(116) " + m.json;
                // A missing or non-integer idx means the first page.
                const int idx = doc.HasMember("idx") && doc["idx"].IsInt() ? doc["idx"].GetInt() : 0;
                const bool flagBack = doc.HasMember("flag") && doc["flag"].IsUint() &&
                                      doc["flag"].GetUint() == pageFlag(st, list);
                // A page other than the first needs the flag of the page
                // before it; otherwise the list starts again.
                const int start = idx > 0 && idx < kTiers && flagBack ? idx : 0;
                *out = {page(st, list, c, spent, start)};
                received->answer();
                return true;
            }
            if (ptype == name + "award") {
                received->what = "C2S_JsonMsg(116) " + m.json;
                const std::string data = doc.HasMember("data") && doc["data"].IsString() ? doc["data"].GetString() : "";
                *out = claimTier(st, list, c, spent, data, received);
                return true;
            }
        }
        // A ptype that matches no list returns false.
        return false;
    }
    default:
        return false;
    }
}

} // namespace gameserver
