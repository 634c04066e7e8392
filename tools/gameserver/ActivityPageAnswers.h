#pragma once

// What the local game server answers for the login, login-date and level
// reward activities, the gold egg, the information panels, the recharge and
// spending rankings and the big/small bet: their lists from the session's
// character and what it has claimed, and their claims, smashes and bets
// with the gold and diamonds they pay or cost. Item awards are listed but
// not handed out: only gold and diamonds reach the character. A session
// keeps its own claims; nothing of it is written to the account store.
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "Classes/protocol/AccountMessages.h"
#include "tools/gameserver/RequestVerdict.h"

namespace gameserver {

struct Reply;

struct ActivityPageState {
    std::set<int> loginClaimed, loginDateClaimed, levelClaimed;
    uint32_t eggsSmashed = 0;
    uint32_t betsMade = 0;
    bool chargeRankTaken = false;
    bool consumeRankTaken = false;
    std::minstd_rand random{4402};
};

// The event's rules, for the tests.
struct ActivityPageRules {
    static constexpr int kLoginDays = 3;        // days the character has logged in
    static constexpr int kToday = 8;            // today's date of the login-date event
    static constexpr int kEggCost = 20;         // diamonds per smash
    static constexpr uint32_t kEggs = 3;        // smashes per session
    static constexpr int kBetNeed = 100;        // recharge one bet needs
    static constexpr int kBetWin = 100;         // diamonds a won bet pays
    static constexpr int kBetLoss = 50;         // diamonds a lost bet costs
    static constexpr uint32_t kBets = 3;        // bets per session
    static constexpr int kRankNeed = 500;       // recharge the last prize group needs
    static constexpr int kRankPrize = 200;      // diamonds of the last group's prize
};

// Answers one of these activities' JSON requests: true with the answers in
// *out, false for any other request.
bool answerActivityPageJson(ActivityPageState& state, protocol::game_server::S2C_CharacterData& character,
                        const rapidjson::Document& request, Received* received, std::vector<Reply>* out);

} // namespace gameserver
