#pragma once

// A scripted game server for tests: a real WebSocket server on 127.0.0.1 at
// a port the kernel picks, run on its own thread.
//
// A test writes a script of steps; the server runs them in order as the
// client acts. Every step works on the newest connection and waits while
// there is none (or while the newest one is closing or closed), so a script
// carries on across reconnections by itself:
//
//     testsupport::NetFrameLoop loop;                 // tests/support/NetTestUtil.h
//     testsupport::FakeGameServer server;
//     server.expect<C2S_Login>([](const C2S_Login& m) { EXPECT_EQ("alice", m.account); })
//           .send(loginReply)                      // a packed S2C_ message
//           .send(characterData, /*snappy=*/true)  // the same, snappy-compressed
//           .sendJson(R"({"ptype":"notice","data":{}})")
//           .sendScript("print('hi')")              // S2C_JsonMsg starting with a NUL
//           .close();                               // or .cut(): no close handshake
//     g_Connect("127.0.0.1", server.port());
//     ASSERT_TRUE(testsupport::pollUntil([&] { return server.done(); }, loop.pump()));
//     EXPECT_TRUE(server.failures().empty()) << server.failureText();
//
// Steps may be added at any time, also while the client runs; the server
// wakes up for them. A port of a server that was destroyed refuses
// connections, which is how a test makes connection attempts fail.
//
// Steps:
//   expect<C>(check)  waits for the next client message on the connection,
//                     decodes it with C (wrong id, a body that does not
//                     decode or bytes left over are failures) and runs the
//                     check on the server's thread (gtest assertions work);
//   expectRaw(check)  the same with the raw bytes;
//   send(msg, snappy) packs an S2C_ message (the flag byte first: 1 with the
//                     payload snappy-compressed, 0 without);
//   sendJson(text, snappy), sendScript(code, snappy): S2C_JsonMsg (id 99);
//   sendFrame(bytes, binary): exactly these bytes as one WebSocket message;
//   close()           a clean close (close frame, then the TCP close);
//   cut()             the TCP connection is shut down with no close frame.
//
// Every client message is also kept in received(), whatever the script.
// frameOf() builds the server frame of a message for tests that feed a
// dispatcher directly.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Classes/protocol/ProtocolBase.h"
#include "libmp/mp_packer.h"
#include "tools/gameserver/ServerFrame.h"

namespace testsupport {

struct FakeServerStep;

// One message the client sent.
struct ClientFrame {
    int connection = 0; // 1 for the first connection accepted, then 2, ...
    std::string bytes;
    bool binary = true;
};

// The packed form of a message (id first), as Pack writes it.
template <class M>
std::string packedOf(M msg)
{
    return gameserver::packed(msg);
}

// A server frame: the flag byte, then the payload (snappy-compressed when
// asked).
std::string frameOfPayload(const std::string& payload, bool snappy);

template <class M>
std::string frameOf(M msg, bool snappy = false)
{
    return frameOfPayload(packedOf(std::move(msg)), snappy);
}

// Decodes a client frame as message C: "" on success, else what is wrong.
template <class C>
std::string decodeClientFrame(const std::string& bytes, C& out)
{
    uint32_t pos = 0;
    uint64_t id = 0;
    if (mp_unpack_uint64(bytes.data(), static_cast<uint32_t>(bytes.size()), &pos, &id) != 0)
        return "a client message whose id cannot be read";
    if (id != C::kMsgId)
        return "expected message id " + std::to_string(C::kMsgId) + ", got " + std::to_string(id);
    unsigned long position = pos;
    int rc = out.Unpack(const_cast<char*>(bytes.data()), bytes.size(), &position);
    if (rc != 0)
        return "message id " + std::to_string(id) + " does not decode (result " + std::to_string(rc) + ")";
    if (position != bytes.size())
        return "message id " + std::to_string(id) + " has " + std::to_string(bytes.size() - position) +
               " bytes after its fields";
    return "";
}

class FakeGameServer {
public:
    FakeGameServer();
    ~FakeGameServer();
    FakeGameServer(const FakeGameServer&) = delete;
    FakeGameServer& operator=(const FakeGameServer&) = delete;

    unsigned short port() const { return m_port; }

    // --- Script steps ------------------------------------------------------------------
    template <class C>
    FakeGameServer& expect(std::function<void(const C&)> check = {})
    {
        return expectRaw(
            [check](const std::string& bytes) -> std::string {
                C msg;
                std::string error = decodeClientFrame(bytes, msg);
                if (error.empty() && check)
                    check(msg);
                return error;
            },
            "message id " + std::to_string(C::kMsgId));
    }
    // The check returns "" when the bytes are right, else what is wrong.
    FakeGameServer& expectRaw(std::function<std::string(const std::string& bytes)> check,
                              std::string what = "a client message");

    template <class M>
    FakeGameServer& send(M msg, bool snappy = false)
    {
        return sendFrame(frameOf(std::move(msg), snappy), true);
    }
    FakeGameServer& sendJson(const std::string& json, bool snappy = false);
    FakeGameServer& sendScript(const std::string& code, bool snappy = false);
    FakeGameServer& sendFrame(std::string bytes, bool binary = true);
    FakeGameServer& close();
    FakeGameServer& cut();

    // --- State (any thread) ------------------------------------------------------------
    // True when every step has run.
    bool done() const;
    // Steps not run yet.
    size_t pendingSteps() const;
    std::vector<std::string> failures() const;
    std::string failureText() const;
    std::vector<ClientFrame> received() const;
    // Connections accepted so far, and those still open.
    int connectionCount() const;
    int openConnectionCount() const;

    struct Impl;

private:
    FakeGameServer& addStep(FakeServerStep step);

    std::unique_ptr<Impl> m_impl;
    unsigned short m_port = 0;
};

} // namespace testsupport
