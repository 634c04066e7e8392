#pragma once

// The logged-in player's base data (level, name, money, VIP level...) as the
// server last sent it, for the screens that show or check it.
//
// Main thread only.
#include "Classes/DPlayerData.h"

inline protocol::game_server::SPlayerBaseData& playerBaseData()
{
    return DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData;
}
