// The client's login scene against the real local game server program: the
// version check, the server list, the account typed in, the login, the
// creation of a character and the main scene, all by touches and typed
// text. Then the server is restarted on the same ports and account file
// under the running client: the dropped connection is reconnected, the
// saved login goes out again and the new server process finds the
// character made before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Classes/AppState.h"
#include "Classes/network/NetServices.h"
#include "Classes/network/PopupDisconnectNotify.h"
#include "Classes/network/ServerLink.h"
#include "Classes/scene/login/AccountInput.h"
#include "Classes/scene/login/PopupCreateChar.h"
#include "Classes/scene/login/PopupSelectServer.h"
#include "Classes/scene/login/SceneLogin.h"
#include "Classes/scene/main/SceneMain.h"
#include "engine/platform/linux/CCDesktopInput.h"
#include "engine/support/user_default/CCUserDefault.h"
#include "extensions/studio/GUI/UIWidgets/UITextField.h"
#include "tests/Classes/GameDataTestSupport.h"
#include "tests/Classes/scene/login/LoginSceneTestSupport.h"
#include "tests/support/GameServerProcess.h"
#include "tests/support/NetTestUtil.h"
#include "tests/support/PollUntil.h"

using testsupport::GameServerProcess;

namespace {

bool logHas(const std::string& log, const std::string& line)
{
    return log.find(line) != std::string::npos;
}

class LocalServerFlowTest : public logintest::LoginSceneTest {
protected:
    void SetUp() override
    {
        logintest::LoginSceneTest::SetUp();
        if (HasFatalFailure()) return;
        char tmp[] = "/tmp/e2e-flow-XXXXXX";
        ASSERT_NE(::mkdtemp(tmp), nullptr);
        dataDir = tmp;
        dataFile = dataDir + "/accounts.json";
    }

    void TearDown() override
    {
        if (PopupDisconnectNotify* open = PopupDisconnectNotify::current()) open->close();
        logintest::LoginSceneTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    // Starts the login scene with the server's version list as its version
    // server.
    void startScene(const GameServerProcess& server) { startLoginScene(server.httpUrl(""), "0"); }

    // Frames until the condition holds; a busy machine gets plenty of time.
    bool until(const std::function<bool()>& done, double seconds = 30)
    {
        return logintest::LoginSceneTest::until(done, seconds);
    }

    // The main scene is running and the login scene is gone.
    static bool inMainScene()
    {
        return SceneMain::sharedSceneMain() && !SceneLogin::sharedSceneLogin();
    }

    std::string dataDir, dataFile;
};

} // namespace

TEST_F(LocalServerFlowTest, NewCharacterThenAServerRestartUnderTheRunningClient)
{
    tabletest::SampleBundle::loadAll();
    auto server = std::make_unique<GameServerProcess>(GAMESERVER_BINARY, std::vector<std::string>{"--data", dataFile});
    ASSERT_TRUE(server->started()) << server->firstLine() << "\n" << server->log();
    const unsigned short wsPort = server->wsPort(), httpPort = server->httpPort();

    // The version check lists the local server.
    ASSERT_NO_FATAL_FAILURE(startScene(*server));
    ASSERT_TRUE(until([] { return !getServerList().empty(); })) << server->log();
    ASSERT_NE(getDefaultServer(), nullptr);
    EXPECT_EQ(getDefaultServer()->port, wsPort);
    EXPECT_TRUE(logHas(server->log(), "/pkgver.txt")) << server->log();

    // The door, then the server list; the player picks the one server.
    tap(login, seek(login->rootWidget(), "LoginPanel"));
    step(1.0f);
    tap(login, seek(login->rootWidget(), "btn_choose"));
    auto* list = head<PopupSelectServerEx>();
    ASSERT_NE(list, nullptr);
    frame();
    engine::gui::ListView* view = nullptr;
    engine::CCObject* child = nullptr;
    CCARRAY_FOREACH(list->getChildren(), child)
    if (auto* w = dynamic_cast<engine::gui::Widget*>(child))
        if (!view) view = dynamic_cast<engine::gui::ListView*>(seek(w, "server_list"));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->getItems()->count(), 1u);
    tap(login, view->getItem(0));
    frame();
    ASSERT_NE(getDefaultServer(), nullptr);
    EXPECT_EQ(getDefaultServer()->port, wsPort);
    step(0.5f);
    frame();

    // The account and password typed into the account dialog, then login.
    tap(login, seek(login->rootWidget(), "login_button"));
    auto* account = head<AccountInput>();
    ASSERT_NE(account, nullptr);
    frame();
    tapMiddle(account->seekWidgetByName("pnl_username").get());
    type("Player.One");
    tapMiddle(account->seekWidgetByName("pnl_password").get());
    type("pw");
    tap(login, account->seekWidgetByName("btn_login").get());

    // A new account has no character: the creation screen with the name the
    // server offered; the player picks a role and takes that name.
    ASSERT_TRUE(until([&] { return head<PopupCreateChar>() != nullptr; })) << server->log();
    UILayerCreatePlayer* create = head<PopupCreateChar>()->layer();
    ASSERT_NE(create->root(), nullptr);
    const std::string name = fieldText(seek(create->root(), "txt_srjsmc"));
    ASSERT_FALSE(name.empty());
    ASSERT_NE(name, "<none>");
    tap(login, seek(create->root(), "btn_05"));
    step(0.5f);
    tap(login, seek(create->root(), "btn_start"));
    ASSERT_TRUE(until(inMainScene)) << server->log();

    const std::string firstLog = server->log();
    for (const std::string& line :
         {std::string("recv c1 C2S_Login(2) account=player.one"), std::string("send c1 S2C_Login(2) result=0"),
          "send c1 S2C_CreateChar(5) suggested=" + name, "recv c1 C2S_CreateChar(3) name=" + name + " sex=1 race=2",
          std::string("send c1 S2C_CharacterData(7) role=")})
        EXPECT_TRUE(logHas(firstLog, line)) << line << "\n" << firstLog;
    EXPECT_TRUE(logHas(firstLog, " name=" + name)) << firstLog;

    // The server goes away under the running client, which shows that the
    // connection dropped; a new server process takes the same ports and file.
    EXPECT_EQ(0, server->stop()) << server->log();
    ASSERT_TRUE(until([] { return PopupDisconnectNotify::current() != nullptr; })) << "the drop went unseen";
    EXPECT_FALSE(g_IsConnected());
    server = std::make_unique<GameServerProcess>(
        GAMESERVER_BINARY, std::vector<std::string>{"--port", std::to_string(wsPort), "--http-port",
                                                    std::to_string(httpPort), "--data", dataFile});
    ASSERT_TRUE(server->started()) << server->firstLine() << "\n" << server->log();
    ASSERT_EQ(wsPort, server->wsPort());

    // The popup reconnects, the saved login goes out again and the new
    // server's character data brings the main scene back.
    ASSERT_TRUE(until([&] { return logHas(server->log(), "send c1 S2C_CharacterData(7)"); })) << server->log();
    ASSERT_TRUE(until([] { return inMainScene() && PopupDisconnectNotify::current() == nullptr; }))
        << server->log();
    EXPECT_TRUE(g_IsConnected());
    const std::string secondLog = server->log();
    EXPECT_TRUE(logHas(secondLog, "recv c1 C2S_Login(2) account=player.one")) << secondLog;
    EXPECT_TRUE(logHas(secondLog, " name=" + name)) << secondLog;
    EXPECT_FALSE(logHas(secondLog, "S2C_CreateChar")) << secondLog;

    // The client keeps running on the new connection.
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_TRUE(inMainScene());
    EXPECT_TRUE(g_IsConnected());
}
