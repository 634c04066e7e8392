#pragma once

// What the local game server answers to the battle screens: the active
// skills and their order, the map change, boss challenges, sweeps and
// bought challenges, the fight statistics and battle settings, the drop
// lists of a map, the battleground (state, sign-up, battle skills, bets,
// inspirations, result, statistics and ranking) and the group-fight lobby
// with its team. Everything is kept per session; the battleground and the
// group fight are always in their sign-up phase here, counting down to a
// start that comes round every half hour.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/FightMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "tools/gameserver/RequestVerdict.h"

namespace gameserver {

struct Reply;
struct Session;

// When the session's next idle fight is due.
struct IdleFightClock {
    static constexpr uint32_t kFirstAfterSeconds = 3; // after the character data
    static constexpr uint32_t kWaitSeconds = 5;       // the countdown between fights
    bool started = false;
    std::chrono::steady_clock::time_point next;
};

struct BattleSessionState {
    // Battleground.
    bool bfSigned = false;
    std::vector<uint32_t> bfSkills;
    uint32_t betAmount = 0;
    uint32_t betSide = 0;      // 100 union, 101 tribe, 0 no bet
    uint32_t inspirations = 0;
    // Group fight: 0 not in a team, 1 applied, 2 member, 3 leader.
    uint32_t teamState = 0;
    std::vector<protocol::game_server::GroupTeamerInfo> team;
    // Fight statistics of the session.
    protocol::game_server::StatisticInfo statistics;
    IdleFightClock idle;
};

// The battleground's limits as the "bf_cfg" notice gives them.
struct BattlegroundConfig {
    static constexpr uint32_t kMaxInspirations = 5;
    static constexpr uint32_t kHpPerInspiration = 5;
    static constexpr uint32_t kDamagePerInspiration = 3;
    static constexpr uint32_t kInspirationCost = 20;
    static constexpr uint32_t kSignUpLimit = 30;
    static constexpr uint32_t kSignUpPower = 1000;
};

// Handles a battle message (id first at bytes, body from bodyStart); false
// when the id is not one of them.
bool handleBattleMessage(Session& s, uint64_t id, const std::string& bytes, uint32_t bodyStart,
                         Received* received, std::vector<Reply>& out);
// Handles a JSON request of the battle screens; false for another ptype.
bool handleBattleJson(Session& s, const std::string& ptype, const rapidjson::Document& request,
                      Received* received, std::vector<Reply>& out);
// The "bf_cfg" notice with the battleground's limits (sent before the
// battleground's state).
Reply battlegroundConfigNotice();

} // namespace gameserver
