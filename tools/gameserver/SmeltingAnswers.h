#pragma once

// The local server's answers to smelting and forging. Smelting melts bag
// equipment (not bound, not of the special colour) into smelting points,
// removes the pieces and tells the best colour smelted and whether better
// equipment than the worn one is left in the bag. Forging holds one piece
// of equipment ready for the player: asked for, it is sent; refreshed
// (free twice, then for diamonds), another replaces it; built with the
// smelting points it costs by colour (the missing points paid in diamonds
// when asked), it goes into the bag and the next piece is made ready.
// Every change goes back as a status sync; a refused request gets a prompt
// and changes nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/item/ItemBase.h"
#include "tools/gameserver/RequestVerdict.h"

namespace gameserver {

struct Session;
struct Reply;

// What a session's forge holds.
struct ForgeState {
    protocol::game_server::ItemPtr waiting; // the piece ready to be built (none before the first request)
    uint32_t draws = 0;                     // pieces made ready so far
};

// The forge's prices, as the client's workshop defaults have them.
struct ForgePrices {
    static constexpr uint32_t kBuildCost[3] = {500, 1500, 5000}; // colour index below 4, 4, 5
    static constexpr uint32_t kRefreshCristal = 20;              // a refresh after the free ones
    static constexpr uint32_t kFreeRefreshes = 2;
    static constexpr float kPointsPerCristal = 2.5f;
};

// C2S_RemakeEquip and C2S_BuildEquip; false, with nothing done, for any
// other message.
bool answerSmelting(Session& session, uint64_t id, const std::string& bytes, uint32_t bodyStart,
                    Received* received, std::vector<Reply>* out);

} // namespace gameserver
