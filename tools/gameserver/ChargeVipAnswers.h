#pragma once

// The local server's answers to purchases and VIP gifts. A charge query
// names the pack by its product text ("<label>-<crystals held>"); the answer
// carries the pack's store product first, then the order data and the
// notification address. A store receipt (the local store's own form, which
// names its transaction and product) credits the pack once per transaction:
// the crystals, the charge total that measures VIP progress, and on the
// first purchase of a crystal pack double crystals and its first-purchase
// bit. The VIP gift of level n is claimed once, as bit n-1 of the claimed
// mask, and only from VIP level n on; every claim is answered with the mask.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "tools/gameserver/RequestVerdict.h"

namespace gameserver {

struct Session;
struct Reply;

struct ChargeVipState {
    std::set<std::string> creditedTransactions;
    uint32_t vipGiftMask = 0;
};

// C2S_QueryCharge or C2S_VerifyIOSReceipt; false, with nothing done, for any
// other message. chargeUrl is the payment notification address that charge
// answers carry.
bool answerChargeVip(Session& session, uint64_t id, const std::string& bytes, uint32_t bodyStart,
                     const std::string& chargeUrl, Received* received, std::vector<Reply>* out);
// "vipgift_state" and "vipgift_get"; false for any other ptype.
bool answerChargeVipJson(Session& session, const rapidjson::Value& request, Received* received,
                         std::vector<Reply>* out);

// The store product of a pack's product text, or "" for no pack.
std::string storeProductOf(const std::string& productText);

} // namespace gameserver
