#pragma once

// Sends a JSON text to the game server as a C2S_JsonMsg, the side channel
// the screens' requests ({"ptype":...}) travel on.
//
// Main thread only.
#include <string>

#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"

inline void sendJsonMessage(const std::string& text)
{
    protocol::game_server::C2S_JsonMsg msg;
    msg.json = text;
    g_SendMsg(&msg);
}
