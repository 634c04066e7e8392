#pragma once

// The displayed texts and table rows that server messages point at: the
// string-table text of a message's text key, and the configuration rows
// keyed by a message's fields (guild level, manor, arena rank).
#include <string>

#include "Classes/protocol/ArenaMessages.h"
#include "Classes/protocol/GuildMessages.h"

struct SFactionLevelConfig;
struct SFactionManorConfig;
struct AreanAward;

// The string definitions' text of key; "" for a null key.
std::string MessageText(const char* key);

// The failure text of a guild creation: its key's text with the required
// level or diamonds of the guild-founding table in place of the first %d;
// "" for success and for an unknown code.
std::string CreateFactionFailureText(const protocol::game_server::S2C_CreateFaction& msg);

// The guild level row of the player's guild, or null.
const SFactionLevelConfig* FactionLevelOf(const protocol::game_server::SFactionInfoClient& info);
// The manor row of a guild battle home, or null.
const SFactionManorConfig* ManorOf(const protocol::game_server::S2C_SyncFactionBattleHome& home);
// The arena award row of a ranked player's shown rank, or null.
const AreanAward* ArenaAwardOf(const protocol::game_server::SRankPlayerInfo& player);
