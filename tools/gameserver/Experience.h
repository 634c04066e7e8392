#pragma once

// The hero's growth on the local server: experience fills the level's need
// from the sample level table, each full level moves the hero to the next
// (the rest carried over), and the hero's abilities follow the level.
#include <cstdint>

#include "Classes/protocol/AccountMessages.h"

namespace gameserver {

// The abilities of a hero of the race at the level, before equipment.
void setLevelAbilities(uint32_t race, uint32_t level, protocol::game_server::SPlayerStatus& status);

// Adds the experience to the hero and moves it up as many levels as it
// fills (never past the table's last level, where experience only grows);
// when the level changed, the abilities follow it. Answers the levels gained.
uint32_t gainExperience(protocol::game_server::S2C_CharacterData& character, uint64_t experience);

} // namespace gameserver
