#pragma once

// What the local game server answers for the mercenaries and the arena:
// the mercenaries a character has opened by its level, setting the
// fighting one, training rolls and their accept (with the ten-times
// trainings and the training rebate event), the skill choice, the arena's
// opponents, challenges, bought challenge times and ranking tabs, and the
// honour shop. A session keeps its own arena ladder, training roll and
// shop offer; nothing of it is written to the account store.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/ArenaMessages.h"
#include "tools/gameserver/RequestVerdict.h"
#include "Classes/protocol/MercenaryMessages.h"

namespace gameserver {

struct Reply;

// One arena rival of a session's ladder.
struct ArenaRival {
    protocol::game_server::SRankPlayerInfo info;
    uint32_t race = 0;
};

struct MercenaryArenaState {
    bool started = false;
    std::minstd_rand random{20140};
    // The roll waiting for the player's accept: the mercenary and its values.
    uint32_t rolledMercenary = 0;
    uint32_t rolled[4] = {};
    uint32_t tenTimesUsed = 0;
    // Crystals and gold spent on training per rebate kind (normal, silver,
    // super) since the last claim.
    uint32_t spent[3] = {};
    // The ladder: rivals and the player's own place (0-based; the ladder's
    // size when unranked).
    std::vector<ArenaRival> ladder;
    uint32_t myRank = 0;
    uint32_t shopRefreshes = 0;
    uint32_t shopPrices[6] = {};
    uint32_t shopTemplates[6] = {};
    uint64_t nextUniqueId = 0;
};

// Gives a new character the mercenaries its level has opened (the sample
// mercenary table's rows whose opening level it has reached, each with a
// first skill and abilities from its trained values), makes the first the
// fighting one, and a little honour.
void giveMercenaries(protocol::game_server::S2C_CharacterData& character);

// A mercenary's abilities as its trained values, the player's level and
// the pieces it wears make them (its worn pieces count the way the hero's
// do).
void mercenaryAbilities(const protocol::game_server::S2C_CharacterData& character,
                        const protocol::game_server::SMercenaryData& mercenary,
                        protocol::game_server::SPlayerStatus& status);

// Brings every mercenary's abilities up to date: one change notice for each
// mercenary whose abilities changed, with the abilities that did.
std::vector<protocol::game_server::S2C_MercenaryAbilityChange>
refreshMercenaryAbilities(protocol::game_server::S2C_CharacterData& character);

// Answers a mercenary, arena or honour-shop message (and the JSON requests
// of the training and its rebate event): true with the answers in *out, or
// false for any other message, which the caller handles.
bool handleMercenaryArena(MercenaryArenaState& state, protocol::game_server::S2C_CharacterData& character,
                          uint64_t id, const std::string& bytes, uint32_t bodyStart, Received* received,
                          std::vector<Reply>* out);

} // namespace gameserver
