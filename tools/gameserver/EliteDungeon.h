#pragma once

// What the local game server answers to the elite dungeon's dialogs: the
// elite maps and their drops, bought challenges, the teams of a map (pages,
// search by team number, create, join), the room of the player's team
// (members, power limit, auto-start, kick, leave or dismiss) and the start
// of a run, which costs a challenge and is answered with the run's opening
// and a fight the team wins against the map's boss.
//
// Kept per session: each map has a few teams led by made-up players; a
// team led by them starts by itself once full when its auto-start is on.
// The challenges left and bought are the character's and are kept in its
// file with the rest of its state.
// Texts a client sends where a number is meant (a team number, a power
// limit, an id) count only when they are all digits.
#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "tools/gameserver/RequestVerdict.h"

namespace gameserver {

struct Reply;
struct Session;

struct EliteMember {
    std::string name;
    uint64_t playerId = 0;
    uint32_t power = 0;
    uint32_t mercId = 0;
    uint32_t icon = 0;
};

struct EliteTeam {
    uint64_t teamId = 0;
    uint32_t searchId = 0;
    int mapId = 0;
    uint32_t leaderLevel = 0;
    uint32_t powerLimit = 0;
    bool autostart = false;
    std::vector<EliteMember> members; // the leader first
};

struct EliteConfig {
    static constexpr uint32_t kDailyChallenges = 3;
    static constexpr uint32_t kBuyCost = 20;
    static constexpr uint32_t kKickCost = 10;
    static constexpr uint32_t kAutoStartVip = 3;
    static constexpr uint32_t kTeamSize = 3;
    static constexpr uint32_t kPageSize = 3;
};

struct EliteSessionState {
    bool seeded = false;
    // The challenges left and bought go with the character's kept state.
    uint32_t challengesLeft = EliteConfig::kDailyChallenges;
    uint32_t bought = 0;
    std::vector<EliteTeam> teams;
    uint64_t ownTeam = 0;   // the team the player is in, 0 for none
    std::string runningMap; // the map of a run under way, empty for none
};

// Handles a JSON request of the elite dialogs; false for another ptype.
bool handleEliteJson(Session& s, const std::string& ptype, const rapidjson::Document& request,
                     Received* received, std::vector<Reply>& out);
// The elite prices and the challenges left and bought, as the answer to
// "elite_open" carries them before the opening itself.
std::vector<Reply> eliteNotices(Session& s);

} // namespace gameserver
