// The server connection end to end against the scripted fake server: the
// bytes of a client message, inbound frames through the dispatcher to the
// handlers and the script hook, the JSON side channel, the pause queue,
// disconnecting, the close notice, and the reconnection window on a stepped
// game clock (attempts 2 s apart, -1 and -2 after the deadline, the saved
// login sent again after a successful reconnect).

#include <algorithm>
#include <chrono>
#include <thread>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/AppState.h"
#include "Classes/network/JsonMsgDispatcher.h"
#include "Classes/network/NetServices.h"
#include "Classes/network/PopupDisconnectNotify.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NetTestUtil.h"
#include "tests/support/SilentListener.h"

namespace server_link_test {

using namespace protocol::game_server;
using MsgData = MsgDispatcher::MsgData;
using testsupport::ClientFrame;
using testsupport::FakeGameServer;
using testsupport::pollUntil;
using testsupport::SilentListener;

namespace {

// Receives messages for the tests: writes "<id>" per call to the trace and
// runs the hook of the id.
class Handlers : public engine::CCObject {
public:
    void OnRecvMsg(MsgData& d)
    {
        trace.push_back(std::to_string(d.GetMsgId()));
        auto it = hooks.find(d.GetMsgId());
        if (it != hooks.end())
            it->second(d);
    }
    void OnJsonNotice(const rapidjson::Value& data)
    {
        trace.push_back(std::string("json:") + (data.IsObject() && data.HasMember("text") && data["text"].IsString()
                                                    ? data["text"].GetString()
                                                    : "?"));
    }
    void OnReconnect(int result) { results.push_back(result); }

    std::vector<std::string> trace;
    std::vector<int> results;
    std::map<unsigned int, std::function<void(MsgData&)>> hooks;
};

C2S_Login savedLogin()
{
    C2S_Login m;
    m.account = "alice";
    m.password = "sign-7f3a";
    m.serverId = 3;
    m.clientStamp = "0123456789abcdef";
    m.pkgVersion = 12;
    m.netVersion = 4;
    return m;
}

class ServerLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_appState.destroy(); // start values
        resetNetServices();
        login = savedLogin();
        NetServices& s = netServices();
        s.gameTime = [this] { return now; };
        s.getString = [](const char* key) -> std::string {
            static const std::map<std::string, std::string> table = {
                {"SD_NetError00", "lost: %s"},      {"SD_Disconnected", "server closed"},
                {"SD_ConnectToServer_Error", "cannot connect"}, {"SD_NetError03", "retry in %d"},
                {"SD_NetError04", "reconnected"},   {"SD_NetError01", "retry?"},
            };
            auto it = table.find(key);
            return it == table.end() ? key : it->second;
        };
        s.showMessage = [this](const std::string& text) { messageBoxes.push_back(text); };
        s.showRetryBox = [this](const std::string& text, std::function<void()> sure, std::function<void()> cancel) {
            messageBoxes.push_back(text);
            retrySure = sure;
            retryCancel = cancel;
        };
        s.openDisconnectPopup = [this](const std::string& text) { popup.push_back("open " + text); };
        s.setDisconnectPopupText = [this](const std::string& text) { popup.push_back(text); };
        s.closeDisconnectPopup = [this] { popup.push_back("closed"); };
        s.loginSceneExists = [this] { return loginScene; };
        s.sendLoginMessage = [this] { g_SendMsg(&login); };
        s.closeLoginScenePopup = [this] { sceneCalls.push_back("close login popup"); };
        s.enterLoginScene = [this] { sceneCalls.push_back("enter login scene"); };
        s.savedLoginMessage = [this] { return &login; };
        s.savedServerHost = [this] {
            attempts.push_back(now);
            return std::string("127.0.0.1");
        };
        s.savedServerPort = [this] { return savedPort; };
        s.markPlayerReconnected = [this] { sceneCalls.push_back("player reconnected"); };
        s.returnToLogin = [this] {
            sceneCalls.push_back("return to login");
            g_Disconnect();
        };
        s.scriptMsgComing = [this](unsigned int id, const void* data, unsigned long length, unsigned long) {
            std::string tag = "script " + std::to_string(id);
            if (id == 99 && length > 2 && static_cast<const char*>(data)[2] == '\0')
                tag += " code"; // id, raw header, then the text's first byte
            handlers.trace.push_back(tag);
        };
        for (unsigned id : {0u, 2u, 99u})
            link.RegMsgDelegate(id, &handlers, msgdispatch_selector(Handlers::OnRecvMsg));
    }

    void TearDown() override
    {
        // The test's server is gone and its close may be on its way: the
        // link lets the connection go first, so that close is no drop that
        // opens a popup for the next test.
        g_Disconnect();
        if (PopupDisconnectNotify* open = PopupDisconnectNotify::current())
            open->close();
        frame(0); // let go of what was autoreleased in the last frame
        link.UnregAllMsgDelegate(&handlers);
        resetNetServices();
    }

    // One frame of the game: the clock moves, then the scheduler runs.
    void frame(double dt)
    {
        now += dt;
        loop.step(static_cast<float>(dt));
    }
    std::function<void()> still()
    {
        return [this] { frame(0); };
    }
    // Lets a connection attempt resolve without moving the clock.
    bool settle()
    {
        return pollUntil([] { return !(ServerLink::instance()->getSocketWrapper() && !g_IsConnected()); },
                         still());
    }
    // Runs frames of dt until the condition holds or the clock has advanced
    // by `limit`, settling the network before each frame.
    bool runClockUntil(const std::function<bool()>& done, double limit, double dt = 0.1)
    {
        const double end = now + limit;
        while (!done()) {
            if (now > end || !settle())
                return false;
            frame(dt);
        }
        return true;
    }
    int count(const std::string& what) const
    {
        return static_cast<int>(std::count(handlers.trace.begin(), handlers.trace.end(), what));
    }

    testsupport::NetFrameLoop loop;
    ServerLink link;
    Handlers handlers;
    C2S_Login login;
    double now = 100;
    bool loginScene = true;
    unsigned short savedPort = 0;
    std::vector<double> attempts;
    std::vector<std::string> messageBoxes, popup, sceneCalls;
    std::function<void()> retrySure, retryCancel;
};

} // namespace

TEST_F(ServerLinkTest, LoginGoesOutAsItsPackedBytesAndRepliesReachHandlersThenScripts)
{
    FakeGameServer server;
    const std::string loginBytes = testsupport::packedOf(savedLogin());
    S2C_Login reply;
    reply.result = LOGIN_RESULT_SUCCEED;
    reply.updateUrl = "http://update.example/";
    server.expectRaw([&](const std::string& b) { return b == loginBytes ? "" : "login bytes differ"; })
        .send(reply)
        .sendJson(R"({"ptype":"notice","data":{"text":"snappy hello"}})", true)
        .sendScript("print('from the server')")
        .sendFrame(std::string("\x00\x69", 2)) // id 105
        .sendJson(R"({"ptype":"notice","data":)")
        .expect<C2S_Ping>([](const C2S_Ping& m) { EXPECT_EQ(9u, m.counter); });

    JsonMsgDispatcher json;
    json.RegJsonMsgHander("notice", &handlers, jsonmsg_selector(Handlers::OnJsonNotice));
    std::vector<S2C_Login> logins;
    handlers.hooks[2] = [&](MsgData& d) {
        S2C_Login m;
        d.GetMsg(m);
        logins.push_back(m);
    };
    handlers.hooks[99] = [&](MsgData& d) {
        S2C_JsonMsg m;
        d.GetMsg(m);
        json.HandleJsonMsg(m);
    };

    testsupport::LogCapture log;
    ASSERT_TRUE(g_Connect("127.0.0.1", server.port()));
    ASSERT_TRUE(pollUntil([&] { return count("script 99") + count("script 99 code") == 3; }, still()));
    EXPECT_EQ((std::vector<std::string>{"2", "script 2", "99", "json:snappy hello", "script 99", "99",
                                        "script 99 code", "99", "script 99"}),
              handlers.trace);
    ASSERT_EQ(1u, logins.size());
    EXPECT_EQ("http://update.example/", logins[0].updateUrl);
    EXPECT_EQ(1, log.count("dropped a message with id 105"));
    EXPECT_EQ(1, log.count("not JSON"));

    // Nothing goes out in the demo map; a packer a script filled does.
    C2S_Ping ping;
    ping.counter = 8;
    g_SetInDemoMap(true);
    EXPECT_EQ(0, g_SendMsg(&ping));
    g_SetInDemoMap(false);
    ping.counter = 9;
    mp_packer* scriptPacker = mp_init();
    ping.Pack(scriptPacker);
    g_SendMsgMP(scriptPacker);
    mp_free(&scriptPacker);
    ASSERT_TRUE(pollUntil([&] { return server.done(); }, still()));
    EXPECT_TRUE(server.failures().empty()) << server.failureText();
    EXPECT_EQ(2u, server.received().size());
}

TEST_F(ServerLinkTest, APausedDispatcherKeepsNetworkFramesInOrderUntilResume)
{
    FakeGameServer server;
    S2C_Login first, second;
    first.updateUrl = "one";
    second.updateUrl = "two";
    server.expect<C2S_Login>().send(first, true).send(second).close();
    std::vector<std::string> urls;
    handlers.hooks[2] = [&](MsgData& d) {
        S2C_Login m;
        d.GetMsg(m);
        urls.push_back(m.updateUrl);
    };
    link.Pause();
    ASSERT_TRUE(g_Connect("127.0.0.1", server.port()));
    ASSERT_TRUE(pollUntil([&] { return link.GetQueuedCount() == 3; }, still()));
    EXPECT_TRUE(handlers.trace.empty());
    link.Resume();
    EXPECT_EQ((std::vector<std::string>{"2", "script 2", "2", "script 2", "0", "script 0"}), handlers.trace);
    EXPECT_EQ((std::vector<std::string>{"one", "two"}), urls);
}

TEST_F(ServerLinkTest, DisconnectingClosesAtOnceOrAtTheEndOfAHandlersFrame)
{
    FakeGameServer server;
    server.expect<C2S_Login>().send(S2C_Login());
    ASSERT_TRUE(g_Connect("127.0.0.1", server.port()));
    ASSERT_TRUE(pollUntil([&] { return server.done() && count("2") == 1; }, still()));

    // Inside a handler: the socket stays up until the frame ends, and the
    // close notice comes after the running dispatch.
    bool inHandler = false;
    handlers.hooks[2] = [&](MsgData&) {
        inHandler = true;
        g_Disconnect();
        EXPECT_FALSE(g_IsConnected());
        inHandler = false;
    };
    handlers.hooks[0] = [&](MsgData&) { EXPECT_FALSE(inHandler); };
    server.send(S2C_Login());
    ASSERT_TRUE(pollUntil([&] { return count("0") == 1; }, still()));
    EXPECT_EQ((std::vector<std::string>{"2", "script 2", "2", "script 2", "0", "script 0"}), handlers.trace);
    EXPECT_TRUE(pollUntil([&] { return server.openConnectionCount() == 0; }));

    // Outside a callback: the close is reported before g_Disconnect returns,
    // and it is expected even when stopping the socket took longer than the
    // window (the clock moves a second at every reading, as it may on a
    // busy machine while the socket's thread ends).
    for (const bool slowStop : {false, true}) {
        SCOPED_TRACE(slowStop ? "the clock moves while the socket stops" : "a still clock");
        server.expect<C2S_Login>();
        ASSERT_TRUE(g_Connect("127.0.0.1", server.port()));
        ASSERT_TRUE(pollUntil([&] { return server.done(); }, still()));
        frame(1.0);
        const int closes = count("0");
        if (slowStop)
            netServices().gameTime = [this] { return now += 1.0; };
        g_Disconnect();
        netServices().gameTime = [this] { return now; };
        EXPECT_EQ(closes + 1, count("0"));
        EXPECT_EQ(nullptr, link.getSocketWrapper());
        frame(1.0);
        EXPECT_TRUE(popup.empty()) << popup.front();
        EXPECT_EQ(nullptr, PopupDisconnectNotify::current());
        EXPECT_TRUE(pollUntil([&] { return server.openConnectionCount() == 0; }));
    }
}

TEST_F(ServerLinkTest, AFailedConnectionWithNothingArmedShowsTheErrorBox)
{
    unsigned short port;
    {
        FakeGameServer gone;
        port = gone.port();
    }
    ASSERT_TRUE(g_Connect("127.0.0.1", port));
    EXPECT_EQ(std::to_string(port), std::to_string(link.getSocketWrapper()->getWebSocket()->getPort()));
    ASSERT_TRUE(pollUntil([&] { return !messageBoxes.empty(); }, still()));
    EXPECT_EQ((std::vector<std::string>{"cannot connect"}), messageBoxes);
    EXPECT_EQ(nullptr, link.getSocketWrapper());
    EXPECT_TRUE(popup.empty());
}

TEST_F(ServerLinkTest, AServerDropRetriesEveryTwoSecondsAndGivesUpAfterTheDeadline)
{
    auto server = std::make_unique<FakeGameServer>();
    server->expect<C2S_Login>().close();
    savedPort = server->port();
    ASSERT_TRUE(g_Connect("127.0.0.1", server->port()));
    ASSERT_TRUE(pollUntil([&] { return count("0") == 1; }, still()));
    const double dropped = now;
    EXPECT_EQ("open lost: server closed", popup.at(0));
    server.reset(); // every attempt from now on is refused

    // Frames of 0.3 s: a 2 s delay ends within the 7th frame.
    ASSERT_TRUE(runClockUntil([&] { return !messageBoxes.empty(); }, 15, 0.3));
    ASSERT_EQ(5u, attempts.size());
    double previous = dropped;
    for (double t : attempts) {
        EXPECT_GE(t - previous, 2.0);
        EXPECT_LE(t - previous, 2.3 + 1e-6);
        previous = t;
    }
    EXPECT_GT(attempts.back(), dropped + 10); // the last one failed after the deadline
    EXPECT_EQ((std::vector<std::string>{"retry?"}), messageBoxes);

    // The countdown showed every whole second left.
    std::vector<std::string> countdown;
    for (const auto& line : popup)
        if (line.rfind("retry in ", 0) == 0)
            countdown.push_back(line);
    ASSERT_FALSE(countdown.empty());
    EXPECT_EQ("retry in 0", countdown.back());
    EXPECT_NE(countdown.end(), std::find(countdown.begin(), countdown.end(), "retry in 9"));
    EXPECT_NE(countdown.end(), std::find(countdown.begin(), countdown.end(), "retry in 1"));

    // Retrying opens a new window; its first attempt is 2 s away.
    attempts.clear();
    retrySure();
    ASSERT_TRUE(runClockUntil([&] { return !attempts.empty(); }, 3));
    EXPECT_EQ(1u, attempts.size());

    // Giving up closes the popup and goes back to the login scene; nothing
    // more is attempted.
    retryCancel();
    EXPECT_EQ("closed", popup.back());
    EXPECT_EQ((std::vector<std::string>{"return to login"}), sceneCalls);
    EXPECT_EQ(nullptr, PopupDisconnectNotify::current());
    EXPECT_EQ(nullptr, g_appState->reconnectTarget);
    settle();
    const size_t made = attempts.size();
    for (int i = 0; i < 40; ++i)
        frame(0.1);
    EXPECT_EQ(made, attempts.size());
}

TEST_F(ServerLinkTest, AReconnectAfterACutSendsTheSavedLoginAgainHalfASecondLater)
{
    FakeGameServer server;
    savedPort = server.port();
    loginScene = false; // the game was past the login scene
    Handlers observer;
    server.expect<C2S_Login>().cut().expect<C2S_Login>([](const C2S_Login& m) {
        EXPECT_EQ("alice", m.account);
        EXPECT_EQ("sign-7f3a", m.password);
        EXPECT_EQ(3, m.serverId);
    });
    ASSERT_TRUE(g_Connect("127.0.0.1", server.port()));
    ASSERT_TRUE(settle());
    g_SendMsg(&login); // the login scene sent it before it went away
    ASSERT_TRUE(pollUntil([&] { return count("0") == 1; }, still()));
    const double dropped = now;

    ASSERT_TRUE(runClockUntil([&] { return std::count(popup.begin(), popup.end(), "reconnected") == 1; }, 5))
        << attempts.size() << " attempts";
    ASSERT_EQ(1u, attempts.size());
    EXPECT_NEAR(dropped + 2.0, attempts[0], 0.21);
    EXPECT_EQ(1u, server.received().size()); // not sent yet

    // The login waits half a second (counted from the frame that reported
    // the reconnect).
    const double reconnected = now;
    while (now < reconnected + 0.3)
        frame(0.05);
    ASSERT_TRUE(settle());
    EXPECT_EQ("reconnected", popup.back());
    ASSERT_TRUE(runClockUntil([&] { return popup.back() == "closed"; }, 1.0, 0.05));
    EXPECT_LE(now - reconnected, 0.5 + 1e-6);
    ASSERT_TRUE(pollUntil([&] { return server.done(); }, still()));
    EXPECT_TRUE(server.failures().empty()) << server.failureText();
    EXPECT_EQ((std::vector<std::string>{"enter login scene", "player reconnected"}), sceneCalls);
    EXPECT_EQ("closed", popup.back());
    EXPECT_EQ(nullptr, PopupDisconnectNotify::current());
    EXPECT_TRUE(g_IsConnected());
}

TEST_F(ServerLinkTest, OverATableWithoutItsTextsThePopupStillSaysWhatHappens)
{
    netServices().getString = [](const char*) { return std::string(); }; // the table lacks them
    FakeGameServer server;
    savedPort = server.port();
    loginScene = false;
    server.expect<C2S_Login>();
    ASSERT_TRUE(g_Connect("127.0.0.1", server.port()));
    ASSERT_TRUE(settle());
    g_SendMsg(&login);
    ASSERT_TRUE(pollUntil([&] { return server.done(); }, still()));
    {
        FakeGameServer gone;
        savedPort = gone.port(); // every attempt is refused
    }
    server.close();
    ASSERT_TRUE(pollUntil([&] { return count("0") == 1; }, still()));
    ASSERT_TRUE(runClockUntil([&] { return !messageBoxes.empty(); }, 15));
    ASSERT_FALSE(popup.empty());
    EXPECT_EQ("open The connection to the server was lost. Reconnecting...", popup[0]);
    EXPECT_NE(std::find(popup.begin(), popup.end(), "Reconnecting... 5 s left"), popup.end())
        << ::testing::PrintToString(popup);
    EXPECT_EQ((std::vector<std::string>{"Could not reconnect to the server. Try again?"}), messageBoxes);
}

TEST_F(ServerLinkTest, BackgroundDropsQuietlyAndForegroundReconnectsAtOnce)
{
    FakeGameServer server;
    savedPort = server.port();
    server.expect<C2S_Login>().expect<C2S_Login>([](const C2S_Login& m) { EXPECT_EQ("alice", m.account); });
    ASSERT_TRUE(g_Connect("127.0.0.1", server.port()));
    ASSERT_TRUE(pollUntil([&] { return server.pendingSteps() == 1; }, still()));

    link.dropConnectionForBackground();
    EXPECT_EQ(nullptr, link.getSocketWrapper());
    EXPECT_EQ(1, count("0"));
    EXPECT_TRUE(popup.empty());

    frame(30); // time passes in the background
    EXPECT_TRUE(link.resumeConnectionFromBackground());
    EXPECT_EQ(1u, attempts.size()); // at once
    ASSERT_TRUE(pollUntil([&] { return server.done(); }, still()));
    EXPECT_TRUE(server.failures().empty()) << server.failureText();
    std::vector<std::string> shown;
    for (const auto& line : popup)
        if (line.rfind("retry in ", 0) != 0)
            shown.push_back(line);
    EXPECT_EQ((std::vector<std::string>{"open lost: server closed", "reconnected", "closed"}), shown);
    EXPECT_EQ((std::vector<std::string>{"close login popup", "player reconnected"}), sceneCalls);
    EXPECT_TRUE(isFastReconnect());
    EXPECT_FALSE(isFastReconnect());
}

TEST_F(ServerLinkTest, AfterABackgroundDropAttemptsStartAtOnceThenComeEveryTwoSeconds)
{
    auto server = std::make_unique<FakeGameServer>();
    savedPort = server->port();
    server->expect<C2S_Login>();
    ASSERT_TRUE(g_Connect("127.0.0.1", server->port()));
    ASSERT_TRUE(pollUntil([&] { return server->done(); }, still()));
    link.dropConnectionForBackground();
    server.reset(); // the server is gone when the game comes back

    const double resumed = now;
    ASSERT_TRUE(link.resumeConnectionFromBackground());
    ASSERT_TRUE(runClockUntil([&] { return !messageBoxes.empty(); }, 15, 0.3));
    ASSERT_EQ(6u, attempts.size());
    EXPECT_EQ(resumed, attempts[0]);
    for (size_t i = 1; i < attempts.size(); ++i) {
        EXPECT_GE(attempts[i] - attempts[i - 1], 2.0);
        EXPECT_LE(attempts[i] - attempts[i - 1], 2.3 + 1e-6);
    }
    EXPECT_GT(attempts.back(), resumed + 10);
    EXPECT_EQ((std::vector<std::string>{"retry?"}), messageBoxes);
}

TEST_F(ServerLinkTest, ACloseInTheLastSecondReportsMinusOneAndAFailureAfterTheDeadlineMinusTwo)
{
    SilentListener silent;
    savedPort = silent.port(); // attempts hang in the connecting state
    const double armed = now;
    g_ReConnect(10, &handlers, reconnect_selector(Handlers::OnReconnect));

    // The first attempt at 2 s hangs; no further attempt is made meanwhile.
    while (now < armed + 9.5)
        frame(0.1);
    ASSERT_EQ(1u, attempts.size());
    EXPECT_NEAR(armed + 2.0, attempts[0], 0.1 + 1e-6);
    ASSERT_NE(nullptr, link.getSocketWrapper());
    EXPECT_TRUE(handlers.results.empty());

    // The hanging attempt is closed with less than a second left.
    link.dropConnectionForBackground();
    EXPECT_EQ((std::vector<int>{-1}), handlers.results);
    EXPECT_EQ(nullptr, g_appState->reconnectTarget);
    isFastReconnect();

    // Refused attempts retry until the deadline itself, then report -2.
    unsigned short refused;
    {
        FakeGameServer gone;
        refused = gone.port();
    }
    savedPort = refused;
    attempts.clear();
    g_ReConnect(3, &handlers, reconnect_selector(Handlers::OnReconnect));
    ASSERT_TRUE(runClockUntil([&] { return handlers.results.size() == 2; }, 10));
    EXPECT_EQ((std::vector<int>{-1, -2}), handlers.results);
    EXPECT_EQ(2u, attempts.size()); // at 2 s (retried: 1 s left) and 4 s
    EXPECT_TRUE(messageBoxes.empty()); // the armed target decides what to show
}

// The server takes the popup's reconnection and drops it again: at once
// (before the half-second pause before the login has started), during that
// pause, after the login went out, or right after a fast reconnect from the
// background. Whatever the moment, the popup stays (or comes back) and
// reconnects, the login only ever goes into an open connection, and the
// client ends reconnected with its login sent.
enum class DropAt { Accept, Pause, AfterLogin, AfterFastLogin };

struct DropCase {
    const char* name;
    DropAt when;
};

class DropAfterReconnectTest : public ServerLinkTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropAfterReconnectTest, EndsReconnectedWithTheLoginSentIntoAnOpenConnection)
{
    const DropAt when = GetParam().when;
    FakeGameServer server;
    savedPort = server.port();
    loginScene = false;
    server.expect<C2S_Login>();
    ASSERT_TRUE(g_Connect("127.0.0.1", server.port()));
    ASSERT_TRUE(settle());
    g_SendMsg(&login);
    ASSERT_TRUE(pollUntil([&] { return server.done(); }, still()));
    auto reconnectLogins = [&] {
        int n = 0;
        for (const ClientFrame& f : server.received())
            n += f.connection > 1;
        return n;
    };

    // Network events arrive in real time while the game clock is stepped:
    // each drop is awaited with the clock standing still.
    auto awaitCloseNotice = [&](int n) { return pollUntil([&] { return count("0") == n; }, still()); };
    if (when == DropAt::AfterFastLogin) {
        link.dropConnectionForBackground();
        server.expect<C2S_Login>().close(); // logs in again at once, then drops
        ASSERT_TRUE(link.resumeConnectionFromBackground());
        ASSERT_TRUE(awaitCloseNotice(2));
    } else {
        server.close(); // the first drop: the popup opens
        if (when == DropAt::Accept)
            server.close(); // the attempt 2 s later is accepted and closed at once
        if (when == DropAt::AfterLogin)
            server.expect<C2S_Login>().close();
        ASSERT_TRUE(awaitCloseNotice(1));
        // The popup's text is not awaited as its last one: an open and a
        // close that arrive together are handed over in one frame, and the
        // countdown of the next attempt overwrites "reconnected" at once.
        ASSERT_TRUE(runClockUntil(
            [&] {
                return std::find(popup.begin(), popup.end(), when == DropAt::AfterLogin ? "closed" : "reconnected") !=
                       popup.end();
            },
            5))
            << ::testing::PrintToString(popup);
        if (when == DropAt::Pause) {
            frame(0.2);
            frame(0.1);
            server.close();
        }
        ASSERT_TRUE(awaitCloseNotice(2));
    }
    if (when == DropAt::Accept || when == DropAt::Pause) {
        // The pending login was not sent; the popup stays, armed again.
        EXPECT_EQ(0, reconnectLogins());
        EXPECT_NE("closed", popup.back());
        ASSERT_NE(nullptr, PopupDisconnectNotify::current());
        EXPECT_EQ(PopupDisconnectNotify::current(), g_appState->reconnectTarget);
    } else {
        // The login went out and the popup closed; this drop opens it again.
        EXPECT_EQ(1, reconnectLogins());
        ASSERT_NE(nullptr, PopupDisconnectNotify::current());
        EXPECT_EQ("open lost: server closed", popup.back());
    }

    // From here the server keeps the next connection and takes its login.
    const int loginsBefore = reconnectLogins();
    server.expect<C2S_Login>([](const C2S_Login& m) { EXPECT_EQ("alice", m.account); });
    ASSERT_TRUE(runClockUntil([&] { return PopupDisconnectNotify::current() == nullptr; }, 12))
        << ::testing::PrintToString(popup);
    ASSERT_TRUE(pollUntil([&] { return server.done(); }, still()));
    EXPECT_TRUE(server.failures().empty()) << server.failureText();
    EXPECT_TRUE(g_IsConnected());
    EXPECT_EQ(loginsBefore + 1, reconnectLogins());
    EXPECT_EQ(server.connectionCount(), server.received().back().connection);
    // Every login the popup sent reached the server.
    EXPECT_EQ(reconnectLogins(), static_cast<int>(std::count(sceneCalls.begin(), sceneCalls.end(),
                                                             std::string("player reconnected"))));
    EXPECT_EQ("closed", popup.back());
    EXPECT_TRUE(messageBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Moments, DropAfterReconnectTest,
                         ::testing::Values(DropCase{"AtAccept", DropAt::Accept}, DropCase{"DuringPause", DropAt::Pause},
                                           DropCase{"AfterLogin", DropAt::AfterLogin},
                                           DropCase{"AfterFastLogin", DropAt::AfterFastLogin}),
                         [](const ::testing::TestParamInfo<DropCase>& info) { return info.param.name; });

TEST(FormatNetTextTest, SubstitutesOneArgumentAndNothingElse)
{
    EXPECT_EQ("lost: x", formatNetText("lost: %s", "x"));
    EXPECT_EQ("7 s", formatNetText("%d s", "7"));
    EXPECT_EQ("100% 7 %d %n", formatNetText("100%% %d %d %n", "7"));
    EXPECT_EQ("no slot", formatNetText("no slot", "7"));
}

// The same drops with the game's clock running on its own, as in the game:
// the server closes the popup's reconnection as soon as it is accepted,
// during the popup's half-second wait before the login, or after that
// login went out, and then keeps the next connection. The client ends
// connected with its login sent on that connection, or shows the
// disconnect.
enum class CloseAt { Accept, Wait, AfterLogin };

struct CloseCase {
    const char* name;
    CloseAt when;
};

class CloseOnTheGameClockTest : public ServerLinkTest, public ::testing::WithParamInterface<CloseCase> {
protected:
    void SetUp() override
    {
        ServerLinkTest::SetUp();
        start = last = Clock::now();
        // The clock starts where the other tests' does, well past the
        // expected-close window of the disconnect time's start value.
        netServices().gameTime = [this] {
            return 100 + std::chrono::duration<double>(Clock::now() - start).count();
        };
    }
    // One frame of about 1/60 s of real time.
    void realFrame()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        const Clock::time_point t = Clock::now();
        loop.step(std::chrono::duration<float>(t - last).count());
        last = t;
    }
    bool runUntil(const std::function<bool()>& done, double seconds)
    {
        const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                         std::chrono::duration<double>(seconds));
        while (!done()) {
            if (Clock::now() > end)
                return false;
            realFrame();
        }
        return true;
    }
    typedef std::chrono::steady_clock Clock;
    Clock::time_point start, last;
};

TEST_P(CloseOnTheGameClockTest, EndsConnectedWithItsLoginSentOrShowsTheDisconnect)
{
    const CloseAt when = GetParam().when;
    FakeGameServer server;
    savedPort = server.port();
    loginScene = false;
    server.expect<C2S_Login>();
    ASSERT_TRUE(g_Connect("127.0.0.1", server.port()));
    ASSERT_TRUE(runUntil([] { return g_IsConnected(); }, 10));
    g_SendMsg(&login);
    ASSERT_TRUE(runUntil([&] { return server.done(); }, 10));

    server.close(); // the drop: the popup opens and reconnects 2 s later
    if (when == CloseAt::Accept)
        server.close();
    if (when == CloseAt::AfterLogin)
        server.expect<C2S_Login>().close();
    if (when == CloseAt::Wait) {
        ASSERT_TRUE(runUntil([&] { return !popup.empty() && popup.back() == "reconnected"; }, 10))
            << ::testing::PrintToString(popup);
        const Clock::time_point reconnected = Clock::now();
        ASSERT_TRUE(runUntil([&] { return Clock::now() - reconnected > std::chrono::milliseconds(250); }, 1));
        server.close();
    }
    server.expect<C2S_Login>([](const C2S_Login& m) { EXPECT_EQ("alice", m.account); });

    // Reconnected with the login sent, or the retry box of the disconnect.
    ASSERT_TRUE(runUntil(
        [&] { return (server.done() && PopupDisconnectNotify::current() == nullptr) || !messageBoxes.empty(); }, 30))
        << "attempts " << attempts.size() << ", popup " << ::testing::PrintToString(popup) << ", connected "
        << g_IsConnected() << ", " << server.failureText();
    EXPECT_TRUE(messageBoxes.empty()) << ::testing::PrintToString(messageBoxes);
    EXPECT_TRUE(server.failures().empty()) << server.failureText();
    EXPECT_TRUE(g_IsConnected());
    EXPECT_EQ(server.connectionCount(), server.received().back().connection);
    EXPECT_EQ("closed", popup.back());
}

INSTANTIATE_TEST_SUITE_P(Moments, CloseOnTheGameClockTest,
                         ::testing::Values(CloseCase{"AtAccept", CloseAt::Accept}, CloseCase{"DuringTheWait", CloseAt::Wait},
                                           CloseCase{"AfterTheLogin", CloseAt::AfterLogin}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

} // namespace server_link_test
