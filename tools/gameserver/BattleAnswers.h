#pragma once

// The local server's answers to the battle screens: a quick fight bought on
// the idle battle screen (counted against the VIP allowance of the sample
// VIP table, answered with the new count and a fight the hero wins), and the
// battleground's opening notice.
#include <string>
#include <vector>

#include "Classes/protocol/FightMessages.h"
#include "tools/gameserver/GameWorld.h"

namespace gameserver {

// C2S_RequestFight (id 48). Only quick fights are served here.
std::vector<Reply> answerRequestFight(Session& session, const protocol::game_server::C2S_RequestFight& request,
                                      std::string* received);
// A JSON request the battle screens send; false when the ptype is not
// theirs.
bool answerBattleJson(Session& session, const std::string& ptype, std::vector<Reply>* out);

} // namespace gameserver
