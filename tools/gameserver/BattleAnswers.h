#pragma once

// The local server's fights and its answers to the battle screens: the idle
// fights it runs for the player, a quick fight bought on the idle battle
// screen (counted against the VIP allowance of the sample VIP table,
// answered with the new count and a fight the hero wins), the boss
// challenge, and the battleground's opening notice.
#include <chrono>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Classes/protocol/FightMessages.h"
#include "tools/gameserver/GameWorld.h"

namespace gameserver {

// The rewards of a fight as a status sync (quiet: no notices on the
// client, unless the hero moved up a level): the props given first, then
// the level when the fight moved the hero up (with every ability, which
// follow the level), the experience and the gold.
Reply rewardSync(const protocol::game_server::S2C_CharacterData& character, bool quiet, uint32_t levelsGained,
                 std::initializer_list<std::pair<uint32_t, uint64_t>> before = {});

// C2S_RequestFight (id 48). Only quick fights are served here.
std::vector<Reply> answerRequestFight(Session& session, const protocol::game_server::C2S_RequestFight& request,
                                      Received* received);
// How long the client takes to replay a fight: a second a frame, one for
// the result and the countdown to the next fight.
uint32_t replaySeconds(const protocol::game_server::S2C_SyncFightData& fight);

// The idle fights a game server runs for every player in the game, one after
// another on the player's map: nothing until the first is due (a few seconds
// after the character data), then each fight with its rewards (a quiet
// status sync) once the client has replayed the one before.
std::vector<Reply> idleFightIfDue(Session& session, std::chrono::steady_clock::time_point now);

// A boss challenge of the scene, fought at once and won: the fight and the
// rewards; the next idle fight waits for its replay.
std::vector<Reply> bossFight(Session& session, uint32_t sceneId);

// A JSON request the battle screens send; false when the ptype is not
// theirs.
bool answerBattleJson(Session& session, const std::string& ptype, Received* received, std::vector<Reply>* out);

} // namespace gameserver
