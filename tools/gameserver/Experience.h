#pragma once

// The hero's growth on the local server: experience fills the level's need
// from the sample level table, each full level moves the hero to the next
// (the rest carried over), and the hero's abilities follow the level and the
// worn equipment.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Classes/protocol/AccountMessages.h"

namespace gameserver {

// The abilities of a hero of the race at the level, before equipment.
void setLevelAbilities(uint32_t race, uint32_t level, protocol::game_server::SPlayerStatus& status);

// Adds what the worn pieces give to the abilities: each piece of the
// package whose unique id is one of the slots (0 empty) gives its
// template's attributes grown by its stars and enhancement (the factors the
// item tip shows), its random properties on the four primary attributes,
// and its score on the battle power. The hero and the mercenaries wear
// their equipment the same way.
void addWornEquipment(const std::vector<protocol::game_server::ItemPtr>& package, const uint64_t* slots,
                      size_t slotCount, uint32_t* abilityData);

// The hero's abilities as its level and worn equipment make them: the
// level's base, plus for every worn piece its template's attributes grown by
// its stars and enhancement (the factors the item tip shows), its random
// properties on the four primary attributes, and its score on the battle
// power.
void heroAbilities(const protocol::game_server::S2C_CharacterData& character,
                   protocol::game_server::SPlayerStatus& status);

// Brings the hero's abilities up to date; each ability that changed is added
// to the changes. Answers whether any changed.
bool refreshHeroAbilities(protocol::game_server::S2C_CharacterData& character,
                          std::vector<protocol::game_server::AbilityModify>* changes = nullptr);

// Adds the experience to the hero and moves it up as many levels as it
// fills (never past the table's last level, where experience only grows);
// when the level changed, the abilities follow it. Answers the levels gained.
uint32_t gainExperience(protocol::game_server::S2C_CharacterData& character, uint64_t experience);

} // namespace gameserver
