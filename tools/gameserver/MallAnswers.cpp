/*
 * Answers the mall and coin-exchange messages and the battle-power ranking request, working
 * directly on the session's character. answerMall switches on the message id. The six offers are
 * drawn at most once per session, on the first mall request that needs them. Purchases are charged
 * from the player's gold or diamonds, bought items go into the backpack or warehouse through
 * buySlot, and the replies are appended to out while the Received is marked answered, refused or
 * dropped. answerMallJson builds a ten-rival ranking for one race, slots the player in by battle
 * power, and writes it as a bpranklist JSON reply. Every check comes before a purse or package is
 * touched, so a refused step leaves them as they were.
 */
#include "tools/gameserver/MallAnswers.h"

#include <algorithm>
#include <cstdlib>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/ArenaMessages.h"
#include "tools/gameserver/GameWorld.h"
#include "tools/gameserver/Replies.h"
#include "tools/gameserver/ServerFrame.h"
#include "tools/tables/SampleTables.h"

namespace gameserver {

using namespace protocol::game_server;

namespace {

// The refresh rule the settings record carries: 50 diamonds a refresh,
// never more than 1000.
const uint32_t kRefreshStep = 50;
// The cap travels in the settings record's price field and the step in its count field; see
// settingsRecord below.
const uint32_t kRefreshCap = 1000;
// A gold purchase: 20 diamonds for the player's level times 4000 gold.
const uint32_t kCoinPrice = 20;
// A player at level 12 gets 48000 gold for each 20 diamonds.
const uint32_t kGoldPerLevel = 4000;

// Prompts (the sample prompt table's row 1 carries the text).
const char* const kNoDiamonds = "Not enough diamonds";
const char* const kNoGold = "Not enough gold";
const char* const kBagFull = "The bag is full";
const char* const kSoldOut = "Sold out";
const char* const kNothingToBuy = "Nothing to buy";
const char* const kNoPurchasesLeft = "No purchases left today";

// The first record of every offer list is not an offer: it carries the refresh rule, with the step
// in count and the cap in price. RefreshPrice is given this same record when a refresh is charged,
// so the list the client sees and the price actually taken come from the same numbers.
SMallItem settingsRecord()
{
    SMallItem s;
    s.count = kRefreshStep;
    s.price = kRefreshCap;
    return s;
}

// Draw d of the six offers: equipment of the player's race in the even
// slots (diamonds, with a star and quality code), potions in the odd ones
// (gold, several at once).
void drawOffers(SPlayerBaseData& b, uint32_t d)
{
    using namespace tables::sample;
    // The draw number d is the refresh count, so a given count always yields the same six offers
    // and each refresh shifts k = d + i. For d = 0: slot 0 (k = 0) is equipment at price 60 with
    // level code 101 and discount 0; slot 1 (k = 1) is potion kSupplementBase + 2, five at once,
    // for 2000 gold, discount 1.
    for (uint32_t i = 0; i < 6; ++i) {
        SMallItem& o = b.mallItems[i];
        const uint32_t k = d + i;
        if (i % 2 == 0) {
            o.itemTemplateId = equipmentId(k % 10, b.race % 3, kEquipLevels[k % 5]);
            o.count = 1;
            o.price = 60 + 20 * (k % 7);
            o.useCoin = 0;
            // The hundreds digit is 1 to 3, from k % 3, and the units digit is 1 to 6, from (d * 7
            // + i) % 6. For example d = 1, i = 2 gives k = 3 and 100 + 1 + 9 % 6 = 104.
            o.level = (1 + k % 3) * 100 + 1 + (d * 7 + i) % 6;
        } else {
            o.itemTemplateId = kSupplementBase + 1 + k % 10;
            o.count = 1 + (i % 3) * 4;
            o.price = 1000 * (1 + k % 5);
            o.useCoin = 1;
            o.level = 0;
        }
        // The discount is always 0 to 3.
        o.discount = k % 4;
    }
}

// Always seven records: the settings record first, then the six slots in order, bought ones
// included with template 0.
S2C_MallSyncItemList offerList(const SPlayerBaseData& b)
{
    S2C_MallSyncItemList list;
    list.items.push_back(settingsRecord());
    for (const SMallItem& o : b.mallItems) list.items.push_back(o);
    return list;
}

// Takes the largest uniqueId found in all four packages, never below roleId * 100 + 3000, and adds
// one. Null entries are skipped. For example, roleId 7 with empty packages gives 3701.
uint64_t newUniqueId(const S2C_CharacterData& c)
{
    uint64_t top = c.playerFullData.playerBaseData.roleId * 100 + 3000;
    for (const auto* list : {&c.playerPackage.backpack, &c.playerPackage.inventory, &c.playerPackage.warehouse,
                             &c.playerPackage.mercenaryEuqip})
        for (const ItemPtr& item : *list)
            if (item) top = std::max(top, item->uniqueId);
    return top + 1;
}

// Buys one slot into the sync; false with the refusal's text otherwise.
bool buySlot(S2C_CharacterData& c, uint32_t slot, S2C_SyncPlayerStatus& sync, std::string* refusal)
{
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    SMallItem& o = b.mallItems[slot];
    // A template of 0 marks a slot already bought; it is set that way at the end of a successful
    // purchase.
    if (o.itemTemplateId == 0) {
        *refusal = kSoldOut;
        return false;
    }
    const uint32_t price = MallShownPrice(o);
    // Held by reference so that the deduction at the end lands in the purse the offer names: gold
    // when useCoin is set, diamonds otherwise.
    uint32_t& purse = o.useCoin ? b.money : b.cristal;
    if (purse < price) {
        *refusal = o.useCoin ? kNoGold : kNoDiamonds;
        return false;
    }
    // The template id range alone decides between a new equipment piece in the backpack and a
    // stackable in the warehouse.
    const bool equipment = o.itemTemplateId >= tables::sample::kEquipmentBase &&
                           o.itemTemplateId < tables::sample::kEquipmentEnd;
    ItemModify change;
    change.source = ITEM_SOURCE_NOT_CARE;
    if (equipment) {
        // Only equipment is checked against the bag capacity. Stackables go to the warehouse with
        // no limit check.
        if (c.playerPackage.backpack.size() >= b.packageCapacity) {
            *refusal = kBagFull;
            return false;
        }
        const MallEquipPreview preview = MallPreviewOf(o);
        boost::shared_ptr<ItemEquipment> piece(new ItemEquipment);
        piece->uniqueId = newUniqueId(c);
        piece->templateId = o.itemTemplateId;
        piece->stackCount = 1;
        // The star count is clamped to 16 bits before it is stored.
        piece->m_starNum = static_cast<uint16_t>(std::min<uint32_t>(preview.stars, 0xFFFF));
        piece->m_randomPropertyCount = preview.randomProperties;
        // At most four random-property slots are filled, with 1 to 4, whatever count the preview
        // gives.
        for (uint32_t r = 0; r < preview.randomProperties && r < 4; ++r) piece->m_randomProperty[r] = 1 + r;
        piece->m_specialProperty = preview.specialProperty ? 1 : 0;
        c.playerPackage.backpack.push_back(piece);
        change.packageType = PACKAGE_TYPE_BACKPACK;
        change.uniqueId = piece->uniqueId;
        change.item = piece;
    } else {
        // The last warehouse stack with the same template receives the count and keeps its id. A
        // new id is made only when there is no such stack.
        ItemPtr stack;
        for (const ItemPtr& item : c.playerPackage.warehouse)
            if (item && item->templateId == o.itemTemplateId) stack = item;
        if (stack) {
            stack->stackCount += o.count;
        } else {
            const bool supplement = o.itemTemplateId >= tables::sample::kSupplementBase &&
                                    o.itemTemplateId < tables::sample::kMiscBase;
            stack.reset(supplement ? static_cast<ItemBase*>(new ItemSupplement) : new ItemMisc);
            stack->uniqueId = newUniqueId(c);
            stack->templateId = o.itemTemplateId;
            stack->stackCount = o.count;
            c.playerPackage.warehouse.push_back(stack);
        }
        change.packageType = PACKAGE_TYPE_WAREHOUSE;
        change.uniqueId = stack->uniqueId;
        change.item = stack;
    }
    // Payment and marking the slot sold come only after the item is placed. Every refusal returns
    // earlier, so a refused purchase takes nothing.
    purse -= price;
    o.itemTemplateId = 0;
    // Appended rather than assigned, so that buying every offer collects all its item changes into
    // one sync.
    sync.items.push_back(change);
    return true;
}

// One gold purchase; false with the refusal's text when none is left or
// the diamonds do not reach.
bool buyCoin(SPlayerBaseData& b, std::string* refusal)
{
    // The daily allowance depends on the VIP level derived from the total charge; reaching it
    // refuses before the diamond check.
    if (b.mallBuyCoinTimes >= tables::sample::goldPurchasesADay(tables::sample::vipLevelFor(b.totalCharge))) {
        *refusal = kNoPurchasesLeft;
        return false;
    }
    if (b.cristal < kCoinPrice) {
        *refusal = kNoDiamonds;
        return false;
    }
    b.cristal -= kCoinPrice;
    // Summed in 64 bits and clamped, so gold stops at 4294967295 instead of wrapping.
    const uint64_t gold = uint64_t(b.money) + uint64_t(b.level) * kGoldPerLevel;
    b.money = static_cast<uint32_t>(std::min<uint64_t>(gold, 0xFFFFFFFFu));
    ++b.mallBuyCoinTimes;
    return true;
}

// One status sync carrying diamonds, gold and the day's purchase count, after one or many
// purchases.
void coinSync(const SPlayerBaseData& b, std::vector<Reply>* out)
{
    S2C_SyncPlayerStatus sync;
    sync.props = {prop(SYNC_PROP_TYPE_cristal, b.cristal), prop(SYNC_PROP_TYPE_money, b.money),
                  prop(SYNC_PROP_TYPE_mallBuyCoinTimes, b.mallBuyCoinTimes)};
    out->push_back(reply(sync, "S2C_SyncPlayerStatus(13) money=" + std::to_string(b.money) + " cristal=" +
                                   std::to_string(b.cristal) + " gold purchases=" + std::to_string(b.mallBuyCoinTimes)));
}

// One listed player of the ranking.
struct Ranked {
    uint64_t playerId;
    uint32_t race, sex, level, battlePower, merBattlePower;
    std::string name, title, selfIntro;
};

} // namespace

// Returns false without touching anything for ids outside the mall and coin messages; every
// handled case returns true, whether answered, refused or dropped.
bool answerMall(Session& s, uint64_t id, const std::string& bytes, uint32_t bodyStart, Received* received,
                std::vector<Reply>* out)
{
    S2C_CharacterData& c = s.character;
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    // Runs at most once per session. It draws only when all six slots are empty, so offers already
    // stored in the character are kept, and it uses the refresh count so the same draw comes back.
    auto ensureDrawn = [&] {
        if (s.mall.drawn) return;
        s.mall.drawn = true;
        const bool empty = std::all_of(std::begin(b.mallItems), std::end(b.mallItems),
                                       [](const SMallItem& o) { return o.itemTemplateId == 0; });
        if (empty) drawOffers(b, b.mallRefreshTimes);
    };
    switch (id) {
    case C2S_MallRequestItemList::kMsgId: {
        received->what = "C2S_MallRequestItemList(89)";
        ensureDrawn();
        S2C_MallSyncItemList list = offerList(b);
        out->push_back(reply(list, "S2C_MallSyncItemList(80) six offers"));
        received->answer();
        return true;
    }
    case C2S_MallRefreshItemList::kMsgId: {
        received->what = "C2S_MallRefreshItemList(90)";
        ensureDrawn();
        // The price depends on the settings record, the refreshes made so far and the VIP level;
        // it is charged before the count grows.
        const uint32_t price = S2C_MallSyncItemList::RefreshPrice(settingsRecord(), b.mallRefreshTimes,
                                                                  tables::sample::vipLevelFor(b.totalCharge));
        if (b.cristal < price) {
            out->push_back(refusal(received, kNoDiamonds));
            return true;
        }
        b.cristal -= price;
        // The count grows before the new draw, so the draw number differs from the one that made
        // the current offers.
        ++b.mallRefreshTimes;
        drawOffers(b, b.mallRefreshTimes);
        S2C_SyncPlayerStatus sync;
        sync.props = {prop(SYNC_PROP_TYPE_cristal, b.cristal), prop(SYNC_PROP_TYPE_mallRefreshTimes, b.mallRefreshTimes)};
        out->push_back(reply(sync, "S2C_SyncPlayerStatus(13) refresh " + std::to_string(b.mallRefreshTimes) + " for " +
                                       std::to_string(price) + " diamonds"));
        S2C_MallSyncItemList list = offerList(b);
        out->push_back(reply(list, "S2C_MallSyncItemList(80) six new offers"));
        received->answer();
        return true;
    }
    case C2S_MallBuyItem::kMsgId: {
        C2S_MallBuyItem m;
        if (!decodeBody(bytes, bodyStart, m)) {
            received->what = "C2S_MallBuyItem(91)";
            received->drop("its body does not decode");
            return true;
        }
        received->what = "C2S_MallBuyItem(91) slot=" + std::to_string(m.slot);
        // The default refusal is "Sold out", which is also what an out-of-range slot gets.
        std::string why = kSoldOut;
        S2C_SyncPlayerStatus sync;
        // The bounds test comes first and short-circuits, so buySlot never indexes past the six
        // slots.
        if (m.slot >= 6 || !buySlot(c, m.slot, sync, &why)) {
            out->push_back(refusal(received, why));
            return true;
        }
        // The props are set only after buySlot has filled sync.items, so the same sync carries
        // both the new purses and the item.
        sync.props = {prop(SYNC_PROP_TYPE_money, b.money), prop(SYNC_PROP_TYPE_cristal, b.cristal)};
        out->push_back(reply(sync, "S2C_SyncPlayerStatus(13) bought slot " + std::to_string(m.slot)));
        S2C_MallBuyItem bought;
        bought.slot = m.slot;
        out->push_back(reply(bought, "S2C_MallBuyItem(81) slot=" + std::to_string(m.slot)));
        received->answer();
        return true;
    }
    case C2S_MallBuyItemAll::kMsgId: {
        received->what = "C2S_MallBuyItemAll(92)";
        S2C_SyncPlayerStatus sync;
        std::vector<Reply> bought;
        std::string firstRefusal;
        for (uint32_t slot = 0; slot < 6; ++slot) {
            // Empty slots are skipped quietly, so they never become the refusal that is reported.
            if (b.mallItems[slot].itemTemplateId == 0) continue;
            std::string why;
            if (!buySlot(c, slot, sync, &why)) {
                // Only the first refusal is kept. Later slots are still tried, so gold offers can
                // still be bought after the diamonds have run out.
                if (firstRefusal.empty()) firstRefusal = why;
                continue;
            }
            S2C_MallBuyItem done;
            done.slot = slot;
            bought.push_back(reply(done, "S2C_MallBuyItem(81) slot=" + std::to_string(slot)));
        }
        if (!bought.empty()) {
            sync.props = {prop(SYNC_PROP_TYPE_money, b.money), prop(SYNC_PROP_TYPE_cristal, b.cristal)};
            out->push_back(reply(sync, "S2C_SyncPlayerStatus(13) bought " + std::to_string(bought.size()) + " offers"));
            out->insert(out->end(), bought.begin(), bought.end());
            // What could be bought is bought; a refusal of the rest follows.
            received->answer();
            // The refusal prompt follows the answered purchases and does not undo them.
            if (!firstRefusal.empty()) out->push_back(prompt(firstRefusal));
        } else {
            // When nothing was bought, the reply is "Nothing to buy" if every slot was empty, and
            // otherwise the first refusal.
            out->push_back(refusal(received, firstRefusal.empty() ? kNothingToBuy : firstRefusal));
        }
        return true;
    }
    case C2S_MallBuyCoin::kMsgId:
    case C2S_MallBuyCoinAll::kMsgId: {
        const bool all = id == C2S_MallBuyCoinAll::kMsgId;
        received->what = all ? "C2S_MallBuyCoinAll(95)" : "C2S_MallBuyCoin(94)";
        std::string why;
        unsigned made = 0;
        // The single purchase stops after one. The all version loops until the allowance or the
        // diamonds run out, and why keeps the reason the last attempt failed.
        while (buyCoin(b, &why)) {
            ++made;
            if (!all) break;
        }
        // Only when not even one purchase succeeded is the request refused, with the reason from
        // that first attempt.
        if (made == 0) {
            out->push_back(refusal(received, why));
            return true;
        }
        coinSync(b, out);
        received->answer();
        return true;
    }
    default: return false;
    }
}

// Returns false for anything but an object whose ptype is the string "bpranklist", leaving such
// requests to other handlers.
bool answerMallJson(Session& s, const rapidjson::Value& request, Received* received, std::vector<Reply>* out)
{
    if (!request.IsObject() || !request.HasMember("ptype") || !request["ptype"].IsString() ||
        std::string(request["ptype"].GetString()) != "bpranklist")
        return false;
    uint32_t race = 0;
    if (request.HasMember("race")) {
        const rapidjson::Value& r = request["race"];
        // The race may come as a number or as a numeric string. A non-numeric string, or any other
        // type, yields 0, and the result is taken modulo 3.
        if (r.IsString()) race = static_cast<uint32_t>(std::strtoul(r.GetString(), nullptr, 10));
        else if (r.IsUint()) race = r.GetUint();
    }
    race %= 3;

    // Ten rivals of the race, the player among them when of that race.
    const SPlayerBaseData& b = s.character.playerFullData.playerBaseData;
    const char* const names[] = {"Ash", "Birch", "Cedar", "Elm", "Fir", "Hazel", "Larch", "Maple", "Oak", "Pine"};
    const char* const titles[] = {"Champion", "Vanguard", "Guardian"};
    std::vector<Ranked> ranking;
    // Rival i has id 800000 + race * 100 + i, level 60 - 3i, battle power 20000 - 1500i and
    // mercenary power 3000 - 200i. For example, i = 9 has level 33, power 6500 and mercenary power
    // 1200.
    for (uint32_t i = 0; i < 10; ++i)
        ranking.push_back(Ranked{800000 + race * 100 + i, race, i % 2, 60 - i * 3, 20000 - i * 1500, 3000 - i * 200,
                                 std::string(names[i]) + " " + std::to_string(race), i < 3 ? titles[i] : "",
                                 "Level " + std::to_string(60 - i * 3) + " and climbing"});
    const uint32_t myPower = s.character.playerStatus.abilityData[ABILITY_TYPE_BATTLE_POWER];
    // A rank of 0 means the player is not listed, because the player's race differs from the
    // requested one.
    int myRank = 0;
    if (b.race == race) {
        Ranked me{b.roleId, b.race, b.sex, b.level, myPower, 0, b.name, "Challenger", b.selfIntroduce};
        // The player goes in front of the first rival with strictly lower power, and the rank is
        // 1-based. With power 10000 the first weaker rival is i = 7 (9500), so the rank is 8. On
        // equal power the player goes after the rival, and someone weaker than all ten gets rank
        // 11.
        auto at = std::find_if(ranking.begin(), ranking.end(), [&](const Ranked& r) { return r.battlePower < myPower; });
        myRank = static_cast<int>(at - ranking.begin()) + 1;
        ranking.insert(at, me);
    }

    const std::string text = ptypeJson("bpranklist", [&](JsonWriter& w) {
        w.StartObject();
        w.Key("myrank");
        w.Int(myRank);
        w.Key("title");
        // The "Challenger" title is sent only when the player is in the list.
        w.String(myRank ? "Challenger" : "");
        w.Key("list");
        w.StartArray();
        for (const Ranked& r : ranking) {
            w.StartObject();
            w.Key("playerId");
            w.Uint64(r.playerId);
            w.Key("sex");
            w.Uint(r.sex);
            w.Key("race");
            w.Uint(r.race);
            w.Key("level");
            w.Uint(r.level);
            w.Key("battlePower");
            w.Uint(r.battlePower);
            w.Key("name");
            w.String(r.name.c_str());
            w.Key("title");
            w.String(r.title.c_str());
            w.Key("merBattlePower");
            w.Uint(r.merBattlePower);
            w.Key("selfIntro");
            w.String(r.selfIntro.c_str());
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    });
    out->push_back(jsonReply(text, "bpranklist race=" + std::to_string(race) + " with " +
                                       std::to_string(ranking.size()) + " players, own rank " + std::to_string(myRank)));
    received->answer();
    return true;
}

} // namespace gameserver
