// The application delegate: its launch (design size by orientation, the
// game's shader programs), and its server link with the fake game server:
// connecting, dispatching, the background drop and the fast reconnect, and
// the return to the login scene.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/AppDelegate.h"
#include "Classes/AppState.h"
#include "Classes/GameShaders.h"
#include "Classes/network/NetServices.h"
#include "Classes/network/PopupDisconnectNotify.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/scene/hoverlayer/ImplHelperOverlayer.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/scene/hoverlayer/UILayerEx.h"
#include "Classes/scene/login/SceneLogin.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/platform/CCGL.h"
#include "engine/CCDirector.h"
#include "engine/platform/CCApplication.h"
#include "engine/platform/CCDirectorCaller.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/linux/CCGLWindow.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NetTestUtil.h"

namespace app_delegate_test {

using namespace protocol::game_server;
using MsgData = MsgDispatcher::MsgData;
using testsupport::FakeGameServer;
using testsupport::pollUntil;

namespace {

// Opens a hidden window, launches a delegate of the orientation, and tears
// everything down again.
class LaunchedDelegate {
public:
    explicit LaunchedDelegate(int orientation)
    {
        window = engine::CCGLWindow::create("delegate", 320, 200, false);
        app = new AppDelegate(orientation);
        launched = window && app->applicationDidFinishLaunching();
    }
    ~LaunchedDelegate()
    {
        if (engine::CCDirector* director = engine::CCDirector::existingDirector())
            director->purgeDirector();
        delete engine::CCApplication::existingApplication();
        engine::CCGLWindow::destroy();
    }
    engine::CCGLWindow* window = nullptr;
    AppDelegate* app = nullptr;
    bool launched = false;
};

} // namespace

TEST(AppDelegateLaunchTest, DesignSizeFollowsTheOrientationCode)
{
    const struct {
        int orientation;
        float width, height;
    } cases[] = {{1, 960, 640}, {3, 960, 640}, {0, 640, 960}, {2, 640, 960}, {-1, 960, 640}};
    for (const auto& c : cases) {
        LaunchedDelegate launch(c.orientation);
        ASSERT_TRUE(launch.launched);
        const engine::CCSize design = engine::CCEGLView::sharedOpenGLView()->getDesignResolutionSize();
        EXPECT_EQ(c.width, design.width) << c.orientation;
        EXPECT_EQ(c.height, design.height) << c.orientation;
        EXPECT_EQ(c.orientation, AppDelegate::getScrdir());
        EXPECT_FALSE(AppDelegate::getShowDisplayStats());
    }
}

TEST(AppDelegateLaunchTest, TheGameShadersAreBuiltOnceAndRebuiltInPlace)
{
    testsupport::LogCapture log;
    LaunchedDelegate launch(1);
    ASSERT_TRUE(launch.launched);
    unsigned int count = 0;
    const GameShaderSource* sources = gameShaderSources(&count);
    ASSERT_EQ(12u, count);
    std::vector<engine::CCGLProgram*> programs;
    for (unsigned int i = 0; i < count; ++i) {
        engine::CCGLProgram* p = engine::CCShaderCache::sharedShaderCache()->programForKey(sources[i].key);
        ASSERT_NE(nullptr, p) << sources[i].key;
        EXPECT_NE(0u, p->getProgram()) << sources[i].key << " did not link";
        programs.push_back(p);
    }
    EXPECT_EQ(12, log.count("new shader "));
    EXPECT_EQ(0, log.count("reload shader "));

    launch.app->reloadByNativeInit();
    EXPECT_EQ(12, log.count("reload shader "));
    for (unsigned int i = 0; i < count; ++i) {
        EXPECT_EQ(programs[i], engine::CCShaderCache::sharedShaderCache()->programForKey(sources[i].key));
        EXPECT_NE(0u, programs[i]->getProgram());
    }
}

TEST(AppDelegateLaunchTest, TheFirstSceneIsTheLoginSceneThatAsksForTheNoticeUnderTheOverlay)
{
    LaunchedDelegate launch(1);
    ASSERT_TRUE(launch.launched);
    engine::CCDirector* director = engine::CCDirector::sharedDirector();
    director->mainLoop();
    engine::CCScene* running = director->getRunningScene();
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(director->getSceneStack()->count(), 1u) << "no scene below the login scene";
    ASSERT_NE(SceneLogin::sharedSceneLogin(), nullptr);
    EXPECT_EQ(SceneLogin::sharedSceneLogin()->getParent(), running);
    EXPECT_TRUE(N_SceneLogin::globals()->requestNotice);
    // The overlay is there from the start, so a message box of the login
    // scene shows at once.
    ASSERT_TRUE(UIHelperOverlayer::isInitialized());
    EXPECT_EQ(static_cast<engine::CCNode*>(UIHelperOverlayer::sharedLayerEx())->getParent(), running);
    GLfloat clear[4] = {1, 1, 1, 1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ((std::vector<GLfloat>{0, 0, 0, 1}), std::vector<GLfloat>(clear, clear + 4)) << "the director's colour";
}

namespace {

// Moves only when the application loop sleeps, landing on the time asked.
class SteppedClock : public engine::CCRefreshClock {
public:
    double now() override { return m_now; }
    void sleepUntil(double seconds) override { m_now = seconds > m_now ? seconds : m_now; }

private:
    double m_now = 0;
};

} // namespace

TEST(AppDelegateLaunchTest, TheFrameIntervalAskedAtLaunchOutlastsTheFirstScene)
{
    // The whole start as the process runs it: launch, the login scene's
    // start, then the loop on a 60 Hz clock for four frames.
    SteppedClock clock;
    engine::CCApplication::setRefreshClock(&clock);
    engine::CCApplication::setFrameLimit(4);
    engine::CCGLWindow* window = engine::CCGLWindow::create("delegate", 320, 200, false);
    ASSERT_NE(window, nullptr);
    AppDelegate* app = new AppDelegate(1);
    EXPECT_EQ(0, app->run());

    engine::CCDirector* director = engine::CCDirector::sharedDirector();
    EXPECT_DOUBLE_EQ(1.0 / 24, director->getAnimationInterval());
    EXPECT_EQ(2, engine::CCDirectorCaller::sharedDirectorCaller()->getInterval());
    // Four frames, one every second refresh: the eighth refresh.
    EXPECT_NEAR(8.0 / 60, clock.now(), 1e-9);

    engine::CCApplication::setRefreshClock(nullptr);
    engine::CCApplication::setFrameLimit(0);
    director->purgeDirector();
    delete engine::CCApplication::existingApplication();
    engine::CCDirectorCaller::destroy();
    engine::CCGLWindow::destroy();
}

TEST(AppDelegateLaunchTest, GameDataLoadsOnce)
{
    testsupport::LogCapture log;
    EXPECT_TRUE(AppDelegate::LoadGameData());
    const size_t first = log.lines().size();
    EXPECT_GT(first, 0u); // the tables report (here: missing files)
    EXPECT_TRUE(AppDelegate::LoadGameData());
    EXPECT_EQ(first, log.lines().size());
}

namespace {

class Receiver : public engine::CCObject {
public:
    void OnRecvMsg(MsgData& d) { ids.push_back(d.GetMsgId()); }
    std::vector<unsigned int> ids;
};

C2S_Login savedLogin()
{
    C2S_Login m;
    m.account = "alice";
    m.password = "sign";
    return m;
}

} // namespace

TEST(AppDelegateLinkTest, ConnectsDispatchesReconnectsAndReturnsToLogin)
{
    g_appState.destroy();
    resetNetServices();
    testsupport::NetFrameLoop loop;
    auto frame = [&] { loop.step(); };
    C2S_Login login = savedLogin();
    std::vector<std::string> calls;
    FakeGameServer server;
    NetServices& s = netServices();
    s.savedLoginMessage = [&] { return &login; };
    s.savedServerHost = [] { return std::string("127.0.0.1"); };
    s.savedServerPort = [&] { return server.port(); };
    s.loginSceneExists = [] { return false; };
    s.enterLoginScene = [&] { calls.push_back("enter login scene"); };
    s.openDisconnectPopup = [&](const std::string&) { calls.push_back("popup"); };
    s.closeDisconnectPopup = [&] { calls.push_back("popup closed"); };
    s.returnToLogin = [] { AppDelegate::ReturnToLogin(); };

    AppDelegate* app = new AppDelegate(1);
    ASSERT_EQ(app, AppDelegate::sharedApplication());
    ASSERT_EQ(static_cast<MsgDispatcher*>(app), GetMsgDispatcher());
    Receiver receiver;
    app->RegMsgDelegate(S2C_Login::kMsgId, &receiver, msgdispatch_selector(Receiver::OnRecvMsg));
    app->RegMsgDelegate(0, &receiver, msgdispatch_selector(Receiver::OnRecvMsg));

    // Connect and dispatch.
    server.expect<C2S_Login>().send(S2C_Login());
    ASSERT_TRUE(g_Connect("127.0.0.1", server.port()));
    ASSERT_TRUE(pollUntil([] { return g_IsConnected(); }, frame));
    g_SendMsg(&login);
    ASSERT_TRUE(pollUntil([&] { return receiver.ids.size() == 1; }, frame));
    EXPECT_EQ(S2C_Login::kMsgId, receiver.ids[0]);

    // Background: dropped without a popup; foreground: the popup reconnects
    // at once and logs in again.
    server.expect<C2S_Login>([](const C2S_Login& m) { EXPECT_EQ("alice", m.account); });
    app->dropConnectionForBackground();
    EXPECT_FALSE(g_IsConnected());
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(app->resumeConnectionFromBackground());
    ASSERT_TRUE(pollUntil([&] { return server.done(); }, frame));
    EXPECT_TRUE(server.failures().empty()) << server.failureText();
    EXPECT_EQ(2, server.connectionCount());
    EXPECT_EQ((std::vector<std::string>{"popup", "enter login scene", "popup closed"}), calls);

    // Back to the login scene: the connection goes, the fast flag clears,
    // the saved login's account is forgotten and the login scene is entered.
    calls.clear();
    AppDelegate::ReturnToLogin();
    EXPECT_FALSE(g_IsConnected());
    EXPECT_FALSE(g_appState->fastReconnect);
    EXPECT_TRUE(login.account.empty());
    EXPECT_EQ((std::vector<std::string>{"enter login scene"}), calls);
    EXPECT_EQ(0u, receiver.ids.back()); // the close notice

    app->UnregAllMsgDelegate(&receiver);
    delete app;
    resetNetServices();
}

// The connection drops in the client's last frames: the run ends with the
// connection-lost popup open, counting down on the screen. The client's end
// closes it, so that neither the popup nor its view outlives the client
// (the sanitizer tree's leak check sees what would be left).
TEST(AppDelegateLinkTest, TheClientsEndClosesAnOpenDisconnectPopup)
{
    FakeGameServer server;
    C2S_Login login = savedLogin();
    {
        LaunchedDelegate launch(1);
        ASSERT_TRUE(launch.launched);
        NetServices& s = netServices();
        s.savedLoginMessage = [&] { return &login; };
        s.savedServerHost = [] { return std::string("127.0.0.1"); };
        s.savedServerPort = [&] { return server.port(); };
        engine::CCDirector* director = engine::CCDirector::sharedDirector();
        auto frame = [director] { director->mainLoop(); };
        // A close right after the client's own disconnect is taken for its
        // echo: the drop comes a while into the run, on the login.
        ASSERT_TRUE(pollUntil([] { return UIHelperOverlayer::GetGameTime() > 1; }, frame));
        server.expect<C2S_Login>().close();
        ASSERT_TRUE(g_Connect("127.0.0.1", server.port()));
        ASSERT_TRUE(pollUntil([] { return g_IsConnected(); }, frame));
        g_SendMsg(&login);
        ASSERT_TRUE(pollUntil([] { return PopupDisconnectNotify::current() != nullptr; }, frame))
            << server.failureText();
        for (int i = 0; i < 3; ++i) frame();
        EXPECT_NE(OverlayDisconnectPopupText(), "");
        ASSERT_NE(UIHelperOverlayer::sharedLayerEx()->GetPopupStack(), nullptr) << "the popup's view is shown";
    }
    EXPECT_EQ(PopupDisconnectNotify::current(), nullptr);
    EXPECT_EQ(OverlayDisconnectPopupText(), "");
    resetNetServices();
    g_appState.destroy();
}

} // namespace app_delegate_test
