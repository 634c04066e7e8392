/*
 * Answers charge queries, store receipts and VIP gift requests against the session's character.
 * answerChargeVip handles a query by mapping its product text to a pack through storeProductOf and
 * echoing an order. It handles a receipt by checking its mark, transaction and product, then
 * credits the pack once per transaction id recorded in chargeVip.creditedTransactions and syncs
 * the changed player fields. answerChargeVipJson reports the VIP gifts held in
 * chargeVip.vipGiftMask and grants new ones, paying money scaled by the gift's level.
 */
#include "tools/gameserver/ChargeVipAnswers.h"

#include <cstdlib>

#include "Classes/protocol/AccountMessages.h"
#include "tools/gameserver/GameWorld.h"
#include "tools/gameserver/Replies.h"
#include "tools/tables/SampleTables.h"

namespace gameserver {

using namespace protocol::game_server;

namespace {

// The prefix of the store's product identifiers.
const char kStorePrefix[] = "org.rpgclient.appstore.kwop.adv.";
// What the local store's receipts begin with (a NUL byte included); then
// "<transaction>:<product>".
const std::string kReceiptMark("receipt\0", 8);

// One sellable pack. kPacks is searched in order, by label in storeProductOf and by full store
// product in packOfProduct.
struct Pack {
    const char* label;      // the product text's label
    const char* product;    // the store product, after the prefix
    uint32_t crystals;      // credited, and added to the charge total
    uint32_t firstPurchase; // the mCardGet bit of the first-purchase bonus; 0 for none
};

// Only packs whose firstPurchase is non-zero can get the doubled first purchase. Each such pack
// has its own bit, so buying one pack leaves the other packs' bonuses unspent.
const Pack kPacks[] = {
    {"\xE6\x9C\x88\xE5\x8D\xA1-1", "monthcard", 300, 0},  // 月卡-1
    {"\xE9\x92\xBB\xE7\x9F\xB3-5000", "diamond.5180", 5180, 0x40},  // 钻石-5000
    {"\xE9\x92\xBB\xE7\x9F\xB3-3000", "diamond.3080", 3080, 0x20},
    {"\xE9\x92\xBB\xE7\x9F\xB3-1000", "diamond.1080", 1080, 0x10},
    {"\xE9\x92\xBB\xE7\x9F\xB3-500", "diamond.500", 500, 0x08},
    {"\xE9\x92\xBB\xE7\x9F\xB3-100", "diamond.100", 120, 0x04},
    {"\xE9\x92\xBB\xE7\x9F\xB3-10000", "diamond.10000", 10000, 0},
    {"\xE9\x92\xBB\xE7\x9F\xB3-20000", "diamond.20000", 20000, 0},
    {"\xE9\x92\xBB\xE7\x9F\xB3-30000", "diamond.30000", 30000, 0},
};

// Matches the whole prefixed identifier exactly. A product without the prefix, or with trailing
// text, finds no pack.
const Pack* packOfProduct(const std::string& product)
{
    for (const Pack& p : kPacks)
        if (product == std::string(kStorePrefix) + p.product) return &p;
    return nullptr;
}

Reply giftState(uint32_t mask)
{
    const std::string text = "{\"ptype\":\"vipgift_state\",\"data\":{\"vipgift_data\":" + std::to_string(mask) + "}}";
    return jsonReply(text, text);
}

// The VIP level of a claim: "getindex" as a string of digits (or a number).
int claimLevel(const rapidjson::Value& request)
{
    // 0 means no claim. A JSON int is taken as it is. A string must parse wholly with strtol to a
    // level from 1 to 32: "3" gives 3, while "3a", "" and "40" give 0.
    const auto it = request.FindMember("getindex");
    if (it == request.MemberEnd()) return 0;
    if (it->value.IsInt()) return it->value.GetInt();
    if (!it->value.IsString()) return 0;
    const char* text = it->value.GetString();
    char* end = nullptr;
    const long level = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && level > 0 && level <= 32 ? static_cast<int>(level) : 0;
}

} // namespace

// Splits at the last dash, so a label that holds a dash of its own still matches whole; for a
// label "L-5000", the text "L-5000-20" yields the label "L-5000". Text without a dash, or with an
// unknown label, gives "".
std::string storeProductOf(const std::string& productText)
{
    const size_t dash = productText.rfind('-');
    if (dash == std::string::npos) return std::string();
    const std::string label = productText.substr(0, dash);
    for (const Pack& p : kPacks)
        if (label == p.label) return std::string(kStorePrefix) + p.product;
    return std::string();
}

bool answerChargeVip(Session& s, uint64_t id, const std::string& bytes, uint32_t bodyStart,
                     const std::string& chargeUrl, Received* received, std::vector<Reply>* out)
{
    S2C_CharacterData& c = s.character;
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    if (id == C2S_QueryCharge::kMsgId) {
        C2S_QueryCharge m;
        if (!decodeWhole(bytes, bodyStart, m)) {
            received->what = "C2S_QueryCharge(6)";
            received->drop("its body does not decode");
            return true;
        }
        received->what = "C2S_QueryCharge(6) amount=" + std::to_string(m.amount) + " product=" + m.productInfo;
        S2C_QueryCharge r;
        const std::string product = storeProductOf(m.productInfo);
        // No pack, no order: an amount of 0 refuses the payment.
        r.amount = product.empty() ? 0 : m.amount;
        r.roleId = b.roleId;
        // roleName carries the store product. callbackInfo is the text up to the first dash, which
        // is shorter than the label when the label holds a dash itself.
        r.roleName = product;
        r.callbackInfo = m.productInfo.substr(0, m.productInfo.find('-'));
        r.chargeUrl = chargeUrl;
        if (product.empty())
            received->refuse("no pack sells this product");
        else
            received->answer();
        // The answer goes out whether or not a pack matched; only its amount of 0 marks a refusal.
        out->push_back(reply(r, "S2C_QueryCharge(8) amount=" + std::to_string(r.amount) + " product=" + product));
        return true;
    }
    if (id != C2S_VerifyIOSReceipt::kMsgId) return false;
    C2S_VerifyIOSReceipt m;
    if (!decodeWhole(bytes, bodyStart, m)) {
        received->what = "C2S_VerifyIOSReceipt(7)";
        received->drop("its body does not decode");
        return true;
    }
    received->what = "C2S_VerifyIOSReceipt(7) transaction=" + m.transactionId + " receipt=" +
                     std::to_string(m.receipt.size()) + " bytes";
    S2C_VerifyIOSReceipt r;
    r.transactionId = m.transactionId;
    // head ties the receipt to this message's own transaction id, so a receipt made for another
    // transaction does not match. The text after head must be a full store product.
    const std::string head = kReceiptMark + m.transactionId + ":";
    const Pack* pack = m.receipt.compare(0, head.size(), head) == 0 ? packOfProduct(m.receipt.substr(head.size()))
                                                                    : nullptr;
    if (!pack) {
        r.resultText = "invalid receipt";
        received->refuse("an invalid receipt");
        out->push_back(reply(r, "S2C_VerifyIOSReceipt(9) transaction=" + r.transactionId + " invalid receipt"));
        return true;
    }
    // Inserting before crediting makes the set the record of the credit. A second receipt with the
    // same id is refused here, and nothing is added again.
    if (!s.chargeVip.creditedTransactions.insert(m.transactionId).second) {
        r.resultText = "already credited";
        received->refuse("the receipt is credited already");
        out->push_back(reply(r, "S2C_VerifyIOSReceipt(9) transaction=" + r.transactionId + " already credited"));
        return true;
    }
    uint32_t crystals = pack->crystals;
    S2C_SyncPlayerStatus sync;
    // Example: the first purchase of the 500-crystal pack, with bit 0x08 unset, credits 1000
    // crystals and sets the bit; later purchases credit 500. totalCharge grows by the listed
    // crystals only, never by the doubled amount.
    if (pack->firstPurchase != 0 && (b.mCardGet & pack->firstPurchase) == 0) {
        crystals *= 2;
        b.mCardGet |= pack->firstPurchase;
        // mCardGet is synced only when this purchase changed it.
        sync.props.push_back(prop(SYNC_PROP_TYPE_mCardGet, b.mCardGet));
    }
    b.cristal += crystals;
    b.totalCharge += pack->crystals;
    // The charge total before the crystals: the HUD redraws its VIP level
    // when the crystals change.
    sync.props.push_back(prop(SYNC_PROP_TYPE_totalCharge, b.totalCharge));
    sync.props.push_back(prop(SYNC_PROP_TYPE_cristal, b.cristal));
    out->push_back(reply(sync, "S2C_SyncPlayerStatus(13) charge: cristal=" + std::to_string(b.cristal) +
                                   " totalCharge=" + std::to_string(b.totalCharge) +
                                   " mCardGet=" + std::to_string(b.mCardGet)));
    r.resultText = "verified";
    received->answer();
    out->push_back(reply(r, "S2C_VerifyIOSReceipt(9) transaction=" + r.transactionId));
    return true;
}

bool answerChargeVipJson(Session& s, const rapidjson::Value& request, Received* received, std::vector<Reply>* out)
{
    const auto ptype = request.FindMember("ptype");
    if (ptype == request.MemberEnd() || !ptype->value.IsString()) return false;
    const std::string kind = ptype->value.GetString();
    ChargeVipState& st = s.chargeVip;
    // Reports the mask without changing anything.
    if (kind == "vipgift_state") {
        out->push_back(giftState(st.vipGiftMask));
        received->answer();
        return true;
    }
    if (kind != "vipgift_get") return false;
    SPlayerBaseData& b = s.character.playerFullData.playerBaseData;
    const int level = claimLevel(request);
    // Gift level n is bit n-1, so level 3 is bit 0x4. A level of 0 gives no bit and is refused
    // below.
    const uint32_t bit = level > 0 ? 1u << (level - 1) : 0;
    // Granted only for a positive level no higher than the VIP level that vipLevelFor gives for
    // the charge total, and only while its bit is unset. Level 3 then adds 3000 money.
    if (level > 0 && static_cast<unsigned int>(level) <= tables::sample::vipLevelFor(b.totalCharge) &&
        (st.vipGiftMask & bit) == 0) {
        st.vipGiftMask |= bit;
        b.money += 1000u * static_cast<uint32_t>(level);
        S2C_SyncPlayerStatus sync;
        sync.props.push_back(prop(SYNC_PROP_TYPE_money, b.money));
        out->push_back(reply(sync, "S2C_SyncPlayerStatus(13) VIP gift " + std::to_string(level) +
                                       ": money=" + std::to_string(b.money)));
        received->answer();
    } else {
        received->refuse("no VIP gift of level " + std::to_string(level) + " to claim");
    }
    // Granted or not, the client learns the mask as it stands.
    out->push_back(giftState(st.vipGiftMask));
    return true;
}

} // namespace gameserver
