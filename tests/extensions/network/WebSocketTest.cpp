// The WebSocket client against the scripted fake server on 127.0.0.1:
// address parsing, open / message / close / error delivery on the main
// thread, exact bytes both ways, large outgoing messages, the inbound size
// limit, close() semantics, and a service thread that wakes for its work.

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "extensions/network/WebSocket.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NetTestUtil.h"
#include "tests/support/SilentListener.h"

namespace web_socket_test {

using engine::extension::WebSocket;
using testsupport::FakeGameServer;
using testsupport::pollUntil;
using testsupport::SilentListener;

namespace {

class Recorder : public WebSocket::Delegate {
public:
    void onOpen(WebSocket*) override { events.push_back("open"); }
    void onMessage(WebSocket*, const WebSocket::Data& data) override
    {
        events.push_back(data.isBinary ? "binary" : "text");
        messages.emplace_back(data.bytes, data.len);
        // Text arrives with a terminating zero after its last byte.
        terminated.push_back(!data.isBinary && data.bytes[data.len] == '\0');
    }
    void onClose(WebSocket*) override { events.push_back("close"); }
    void onError(WebSocket*, const WebSocket::ErrorCode& code) override
    {
        events.push_back("error " + std::to_string(static_cast<int>(code)));
    }

    bool has(const std::string& e) const
    {
        for (const auto& x : events)
            if (x == e)
                return true;
        return false;
    }

    std::vector<std::string> events;
    std::vector<std::string> messages;
    std::vector<bool> terminated;
};

// The frame loop of the running test (see the fixture).
testsupport::NetFrameLoop* g_loop = nullptr;

void pump()
{
    g_loop->step();
}

class WebSocketTest : public ::testing::Test {
protected:
    void SetUp() override { g_loop = &loop; }
    void TearDown() override { g_loop = nullptr; }
    testsupport::NetFrameLoop loop;
};

std::string url(const FakeGameServer& s)
{
    return "ws://127.0.0.1:" + std::to_string(s.port());
}

std::string pattern(size_t n, unsigned seed)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 131 + seed) & 0xFF);
    return s;
}

void sendBytes(WebSocket& ws, const std::string& bytes)
{
    ws.send(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned int>(bytes.size()));
}

} // namespace

TEST_F(WebSocketTest, AddressesAreSplitIntoHostPortAndPath)
{
    struct Case {
        const char* url;
        const char* host;
        int port;
        const char* path;
        bool secure;
    };
    const Case cases[] = {
        {"ws://127.0.0.1:8001", "127.0.0.1", 8001, "/", false},
        {"wss://127.0.0.1:443/x", "127.0.0.1", 443, "/x", true},
        {"ws://127.0.0.1", "127.0.0.1", 80, "/", false},
        {"ws://127.0.0.1/a/b", "127.0.0.1", 80, "/a/b", false},
        {"127.0.0.1:9/p", "127.0.0.1", 9, "/p", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Recorder r;
        WebSocket ws;
        ASSERT_TRUE(ws.init(r, c.url));
        EXPECT_EQ(c.host, ws.getHost());
        EXPECT_EQ(c.port, ws.getPort());
        EXPECT_EQ(c.path, ws.getPath());
        EXPECT_EQ(c.secure, ws.isSecure());
        ws.close();
    }

    testsupport::LogCapture log;
    Recorder r;
    WebSocket ws;
    EXPECT_FALSE(ws.init(r, "ws://:80/x"));
    EXPECT_EQ(1, log.count("names no host"));

    // Without a scheduler to deliver its events a socket does not start.
    engine::extension::setNetworkScheduler(nullptr);
    WebSocket unscheduled;
    EXPECT_FALSE(unscheduled.init(r, "ws://127.0.0.1:9"));
    EXPECT_EQ(1, log.count("no network scheduler"));
}

TEST_F(WebSocketTest, MessagesTravelWholeAndInOrderBothWays)
{
    FakeGameServer server;
    const std::string big = pattern(100000, 7);
    const std::string huge = pattern(1500000, 3);
    server.expectRaw([](const std::string& b) { return b == std::string("\x01\x02\x00\xFF", 4) ? "" : "small"; })
        .expectRaw([&](const std::string& b) { return b == big ? "" : "100 KB message differs"; })
        .expectRaw([&](const std::string& b) { return b == huge ? "" : "1.5 MB message differs"; })
        .expectRaw([](const std::string& b) { return b.empty() ? "" : "empty message"; })
        .expectRaw([](const std::string& b) { return b == "after" ? "" : "last"; })
        .sendFrame("abc", false)
        .sendFrame("xyz", true)
        .sendFrame(pattern(WebSocket::kReceiveBufferBytes, 1), true);

    Recorder r;
    WebSocket ws;
    ASSERT_TRUE(ws.init(r, url(server)));
    ASSERT_TRUE(pollUntil([&] { return r.has("open"); }, pump));
    EXPECT_EQ(WebSocket::kStateOpen, ws.getReadyState());

    sendBytes(ws, std::string("\x01\x02\x00\xFF", 4));
    sendBytes(ws, big);
    sendBytes(ws, huge);
    sendBytes(ws, "");
    sendBytes(ws, "after");
    ASSERT_TRUE(pollUntil([&] { return r.messages.size() == 3 && server.done(); }, pump))
        << server.pendingSteps() << " steps left";
    EXPECT_TRUE(server.failures().empty()) << server.failureText();

    // Every received message went by as binary, one WebSocket message each.
    auto got = server.received();
    ASSERT_EQ(5u, got.size());
    for (const auto& f : got)
        EXPECT_TRUE(f.binary);

    EXPECT_EQ((std::vector<std::string>{"open", "text", "binary", "binary"}), r.events);
    EXPECT_EQ("abc", r.messages[0]);
    EXPECT_TRUE(r.terminated[0]);
    EXPECT_EQ("xyz", r.messages[1]);
    EXPECT_EQ(pattern(WebSocket::kReceiveBufferBytes, 1), r.messages[2]);
}

TEST_F(WebSocketTest, AnInboundMessageOverTheLimitIsDroppedAndTheConnectionStays)
{
    FakeGameServer server;
    server.sendFrame(pattern(WebSocket::kReceiveBufferBytes + 1, 2), true)
        .sendFrame(pattern(200000, 4), false)
        .sendFrame("next", true);
    testsupport::LogCapture log;
    Recorder r;
    WebSocket ws;
    ASSERT_TRUE(ws.init(r, url(server)));
    ASSERT_TRUE(pollUntil([&] { return r.messages.size() == 1; }, pump));
    EXPECT_EQ("next", r.messages[0]);
    EXPECT_EQ(2, log.count("larger than 65536 bytes"));
    EXPECT_EQ(WebSocket::kStateOpen, ws.getReadyState());
}

TEST_F(WebSocketTest, SendOutsideTheOpenStateQueuesNothing)
{
    FakeGameServer server;
    server.expectRaw([](const std::string& b) { return b == "first" ? "" : "got " + b; });
    Recorder r;
    WebSocket ws;
    ASSERT_TRUE(ws.init(r, url(server)));
    EXPECT_EQ(WebSocket::kStateConnecting, ws.getReadyState());
    sendBytes(ws, "too early");
    ASSERT_TRUE(pollUntil([&] { return r.has("open"); }, pump));
    sendBytes(ws, "first");
    ASSERT_TRUE(pollUntil([&] { return server.done(); }, pump));
    EXPECT_TRUE(server.failures().empty()) << server.failureText();
    EXPECT_EQ(1u, server.received().size());
}

TEST_F(WebSocketTest, CloseReportsOnceBeforeReturningAndDropsPendingEvents)
{
    FakeGameServer server;
    server.expectRaw([](const std::string&) { return ""; }).sendFrame("late", true);
    Recorder r;
    WebSocket ws;
    ASSERT_TRUE(ws.init(r, url(server)));
    ASSERT_TRUE(pollUntil([&] { return r.has("open"); }, pump));
    sendBytes(ws, "ping");
    // Wait until the server's answer sits in the socket's queue, undelivered.
    ASSERT_TRUE(pollUntil([&] { return server.done(); }));
    ASSERT_TRUE(pollUntil([&] { return server.openConnectionCount() == 1; }));

    ws.close();
    EXPECT_EQ((std::vector<std::string>{"open", "close"}), r.events);
    EXPECT_EQ(WebSocket::kStateClosed, ws.getReadyState());
    ws.close();
    pump();
    EXPECT_EQ((std::vector<std::string>{"open", "close"}), r.events);
    EXPECT_TRUE(pollUntil([&] { return server.openConnectionCount() == 0; }));
}

// The server's close reaches the service thread at once and sets the state,
// while its event waits for the next frame. A close() in between (from a
// handler, say) drops that event, and reports the close itself.
TEST_F(WebSocketTest, CloseReportsAServerCloseWhoseEventIsStillQueued)
{
    FakeGameServer server;
    server.sendFrame("bye", true).close();
    Recorder r;
    WebSocket ws;
    ASSERT_TRUE(ws.init(r, url(server)));
    ASSERT_TRUE(pollUntil([&] { return ws.getReadyState() == WebSocket::kStateClosed; }));
    EXPECT_TRUE(r.events.empty()); // no frame has run
    ws.close();
    EXPECT_EQ((std::vector<std::string>{"close"}), r.events);
    ws.close();
    pump();
    EXPECT_EQ((std::vector<std::string>{"close"}), r.events);
}

TEST_F(WebSocketTest, ADelegateMayDeleteTheSocketFromInsideItsCallback)
{
    FakeGameServer server;
    server.sendFrame("one", true).sendFrame("two", true).close();
    struct Deleter : Recorder {
        WebSocket* ws = nullptr;
        void onMessage(WebSocket* s, const WebSocket::Data& data) override
        {
            Recorder::onMessage(s, data);
            delete ws; // reports the close, synchronously
            ws = nullptr;
        }
    } r;
    r.ws = new WebSocket;
    ASSERT_TRUE(r.ws->init(r, url(server)));
    // Both frames may arrive in one delivery; the second never reaches the
    // deleted socket's delegate.
    ASSERT_TRUE(pollUntil([&] { return r.has("close"); }, pump));
    for (int i = 0; i < 20; ++i)
        pump();
    EXPECT_EQ((std::vector<std::string>{"open", "binary", "close"}), r.events);
}

TEST_F(WebSocketTest, TheServerEndingTheConnectionIsReportedAsAClose)
{
    for (bool clean : {true, false}) {
        SCOPED_TRACE(clean ? "close" : "cut");
        FakeGameServer server;
        server.sendFrame("bye", true);
        clean ? server.close() : server.cut();
        Recorder r;
        WebSocket ws;
        ASSERT_TRUE(ws.init(r, url(server)));
        ASSERT_TRUE(pollUntil([&] { return r.has("close"); }, pump));
        EXPECT_EQ((std::vector<std::string>{"open", "binary", "close"}), r.events);
        EXPECT_EQ(WebSocket::kStateClosed, ws.getReadyState());
        ws.close(); // already closed: nothing more
        EXPECT_EQ(3u, r.events.size());
    }
}

TEST_F(WebSocketTest, AFailedConnectionReportsAnErrorThenAClose)
{
    unsigned short port;
    {
        FakeGameServer gone;
        port = gone.port();
    }
    Recorder r;
    WebSocket ws;
    ASSERT_TRUE(ws.init(r, "ws://127.0.0.1:" + std::to_string(port)));
    ASSERT_TRUE(pollUntil([&] { return r.has("close"); }, pump));
    EXPECT_EQ((std::vector<std::string>{"error 1", "close"}), r.events);
    ws.close(); // closing: no further report
    EXPECT_EQ(2u, r.events.size());
}

// The service thread sleeps until there is work instead of polling on a
// timer: a message sent wakes it, so it reaches the server with no frame run
// meanwhile; a message received reaches the delegate at a frame. How soon
// either moves is measured by bench/server_link.cpp (BM_SendDelay,
// BM_LinkDelay), not here.
TEST_F(WebSocketTest, MessagesMoveEitherWayTheSentOnesWithNoFrameRun)
{
    const int kTrips = 20;
    FakeGameServer server;
    Recorder r;
    WebSocket ws;
    ASSERT_TRUE(ws.init(r, url(server)));
    ASSERT_TRUE(pollUntil([&] { return r.has("open"); }, pump));

    // Outgoing: from send() to the server, with no frame run meanwhile.
    for (int i = 0; i < kTrips; ++i) {
        sendBytes(ws, "out " + std::to_string(i));
        ASSERT_TRUE(pollUntil([&] { return server.received().size() == static_cast<size_t>(i + 1); })) << i;
    }

    // Inbound: from the server's send to the delegate, at a frame every
    // 2 ms (what pollUntil's pump gives).
    for (int i = 0; i < kTrips; ++i) {
        server.sendFrame("in " + std::to_string(i), true);
        ASSERT_TRUE(pollUntil([&] { return r.messages.size() == static_cast<size_t>(i + 1); }, pump)) << i;
        EXPECT_EQ("in " + std::to_string(i), r.messages.back());
    }
}

// close() and the destructor wake the service thread out of its wait and
// join it, whether the connection is open and idle or the thread waits for
// a handshake answer that never comes (a thread left waiting would hold
// them forever). How soon they return is measured by bench/server_link.cpp
// (BM_CloseOpen, BM_CloseHandshakeUnanswered).
TEST_F(WebSocketTest, CloseAndDestructionEndTheServiceThread)
{
    FakeGameServer server;
    // A listening socket that never accepts: the kernel completes the TCP
    // connection, and the handshake waits for an answer.
    SilentListener silent;
    struct Case {
        const char* name;
        std::string url;
        bool waitOpen;
        bool byDestructor;
    };
    const Case cases[] = {
        {"open, close()", url(server), true, false},
        {"open, destructor", url(server), true, true},
        {"handshake unanswered, close()", "ws://127.0.0.1:" + std::to_string(silent.port()), false, false},
        {"handshake unanswered, destructor", "ws://127.0.0.1:" + std::to_string(silent.port()), false, true},
    };
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Recorder r;
            auto* ws = new WebSocket;
            ASSERT_TRUE(ws->init(r, c.url));
            if (c.waitOpen) {
                ASSERT_TRUE(pollUntil([&] { return r.has("open"); }, pump));
            }
            // Let the service thread settle into its wait.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            pump();
            if (c.byDestructor) {
                delete ws;
            } else {
                ws->close();
            }
            EXPECT_TRUE(r.has("close"));
            EXPECT_FALSE(r.has("error 1"));
            if (!c.byDestructor)
                delete ws;
        }
    }
}

} // namespace web_socket_test
