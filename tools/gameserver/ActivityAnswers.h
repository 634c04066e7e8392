#pragma once

// What the local game server answers for the event centre, the tiered
// reward activities and the achievement gifts with their gift code:
//
//   * "actlist": the activities the server runs (the four tiered ones, the
//     training rebate, and the reward, information, ranking and bet
//     activities ActivityPageAnswers answers);
//   * the tier pages ("payact", "payactex", "chargeact", "consumeact"): 7
//     tiers a page of 3 at a time; the first page carries the header. Each
//     page hands out a flag that the next request must bring back, or the
//     list starts again from its first page;
//   * tier claims ("<list>award", the tier's key in a JSON string): a tier
//     that is reached and not yet claimed pays its gold, crystals and items
//     and goes ("<list>update"); anything else is refused with a prompt;
//   * the gift list, gift claims and the gift code "LOCALGIFT" (once per
//     session).
//
// Tiers are reached by what the character did: recharge days (one a day
// per 100 charged, at most 7), the recharged total, the crystals spent on
// mercenary training in the session. A session keeps its own claims.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Classes/protocol/AccountMessages.h"
#include "tools/gameserver/RequestVerdict.h"

namespace gameserver {

struct Reply;

struct ActivityState {
    static constexpr int kLists = 4;
    std::set<int> claimed[kLists];   // tier keys claimed, per tier activity
    uint32_t pageSerial[kLists] = {}; // pages handed out, per tier activity
    std::set<uint32_t> giftsClaimed;
    bool codeUsed = false;
    uint64_t nextUniqueId = 0;
};

// Answers an activity, gift or gift-code message: true with the answers in
// *out, false for any other message. spent is what the character has spent
// in crystals this session (the spending activity's total).
bool handleActivities(ActivityState& state, protocol::game_server::S2C_CharacterData& character, uint32_t spent,
                      uint64_t id, const std::string& bytes, uint32_t bodyStart, Received* received,
                      std::vector<Reply>* out);

} // namespace gameserver
