#pragma once

// The application's state block: the network, lifecycle and display flags
// that the application delegate and the server link share. Every read or
// write goes through g_appState (get(), alloc() or ->), which creates the
// block with the start values below on first access and again after
// gdefine_base::destoryAll.
#include <cstdint>

#include "Classes/gdefine.h"

namespace engine {
class CCObject;
class CCNode;
} // namespace engine

class FuncAssemble;

namespace U {

struct UTEST {
    bool showDisplayStats = false;
    bool inDemoMap = false;              // while set, nothing is sent to the server
    bool compressedTextureFirst = true;
    double disconnectTime = 0;           // game-clock seconds of the last disconnect
    int32_t screenOrientation = -1;      // 0 and 2 portrait, 1 and 3 landscape
    bool gameDataLoaded = false;
    FuncAssemble* funcAssemble = nullptr; // the widget loader singleton
    engine::CCObject* reconnectTarget = nullptr; // drives a reconnection (a node in the game)
    void (engine::CCObject::*reconnectCallback)(int) = nullptr;
    double reconnectDeadline = 0;        // game-clock seconds
    bool fastReconnect = false;
};

} // namespace U

extern gdefine<U::UTEST> g_appState;
