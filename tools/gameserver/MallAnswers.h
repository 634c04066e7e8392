#pragma once

// The local server's answers to the mall, the coin exchange and the
// battle-power ranking: the six offers of a session with their refresh
// rule, buying one or every offer, the paid refresh (its price grows with
// the refreshes made, VIP players pay one refresh less), gold bought with
// diamonds within the VIP level's daily allowance, and the ranking of one
// race ("bpranklist"). A refused request gets a prompt and changes nothing.
#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "tools/gameserver/RequestVerdict.h"

namespace gameserver {

struct Reply;
struct Session;

// What a session keeps of the mall beyond the character's offers.
struct MallState {
    bool drawn = false; // the session's first offers were drawn
};

// A mall or coin-exchange message (C2S_MallRequestItemList,
// C2S_MallRefreshItemList, C2S_MallBuyItem, C2S_MallBuyItemAll,
// C2S_MallBuyCoin, C2S_MallBuyCoinAll); false, with nothing done, for any
// other message.
bool answerMall(Session& session, uint64_t id, const std::string& bytes, uint32_t bodyStart, Received* received,
                std::vector<Reply>* out);
// The ranking request ("bpranklist"); false for any other ptype.
bool answerMallJson(Session& session, const rapidjson::Value& request, Received* received, std::vector<Reply>* out);

} // namespace gameserver
