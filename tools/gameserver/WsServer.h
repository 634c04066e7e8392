#pragma once

// The local game server's WebSocket side: listens on 127.0.0.1, gives every
// connection a session of the game world, decodes each client message
// (one binary WebSocket message, the packed message without a flag byte)
// and sends each answer as one frame: a flag byte, then the packed message,
// snappy-compressed (flag 1) when that makes it shorter and it is not tiny.
// Every message in and out is logged, one line each.
#include <atomic>
#include <memory>
#include <string>

#include "tools/gameserver/GameWorld.h"

namespace gameserver {

class WsServer {
public:
    explicit WsServer(GameWorld& world);
    ~WsServer();
    WsServer(const WsServer&) = delete;
    WsServer& operator=(const WsServer&) = delete;

    // Listens on 127.0.0.1:port (0: the kernel picks). False, with the
    // reason, when it cannot.
    bool start(unsigned short port, std::string* error);
    unsigned short port() const { return m_port; }

    // Serves until stop() (which may be called from a signal handler).
    void run();
    void stop();

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
    unsigned short m_port = 0;
};

// The server frame of a packed message: the flag byte, then the payload,
// compressed when worth it.
std::string serverFrame(const std::string& payload);

} // namespace gameserver
