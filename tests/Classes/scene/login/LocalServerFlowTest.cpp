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
#include <functional>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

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
#include "tests/support/TemporaryFolders.h"

namespace local_server_flow_test {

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
        dataDir = testsupport::makeTemporaryFolder("e2e-flow-");
        ASSERT_FALSE(dataDir.empty());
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
    bool until(const std::function<bool()>& done, double seconds = 60)
    {
        return logintest::LoginSceneTest::until(done, seconds);
    }

    // The main scene is running and the login scene is gone.
    static bool inMainScene()
    {
        return SceneMain::sharedSceneMain() && !SceneLogin::sharedSceneLogin();
    }

    // Opens the account dialog with the login scene's login button, types
    // the account name and the password (an empty text leaves its field as
    // it is) and presses the dialog's login button. False when no dialog
    // opened.
    bool logInThroughTheAccountDialog(const std::string& username, const std::string& password)
    {
        tap(login, seek(login->rootWidget(), "login_button"));
        AccountInput* dialog = head<AccountInput>();
        if (!dialog) return false;
        frame();
        for (const auto& field : {std::make_pair("pnl_username", username), std::make_pair("pnl_password", password)}) {
            if (field.second.empty()) continue;
            tapMiddle(dialog->seekWidgetByName(field.first).get());
            type(field.second);
        }
        tap(login, dialog->seekWidgetByName("btn_login").get());
        return true;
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
    ASSERT_TRUE(logInThroughTheAccountDialog("Player.One", "pw"));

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

// A client that remembers an account but holds no password since its last
// login (the sign string goes with the login it was made for), against a
// server whose account file is gone: no login goes out that the server could
// only refuse. Every way to a login (the login button, the server choice's
// enter button, a login asked for on an open connection) opens the account
// dialog instead; the password typed there makes the account anew.
TEST_F(LocalServerFlowTest, ARememberedAccountWithoutItsPasswordIsAskedForItAndNeverSentEmpty)
{
    tabletest::SampleBundle::loadAll();
    GameServerProcess server(GAMESERVER_BINARY, std::vector<std::string>{"--data", dataFile});
    ASSERT_TRUE(server.started()) << server.firstLine() << "\n" << server.log();
    engine::CCUserDefault* defaults = engine::CCUserDefault::sharedUserDefault();
    defaults->setStringForKey("account", "player.two");
    defaults->setStringForKey("signstr", "");
    ASSERT_NO_FATAL_FAILURE(startScene(server));
    ASSERT_TRUE(until([] { return !getServerList().empty(); })) << server.log();
    tap(login, seek(login->rootWidget(), "LoginPanel"));
    step(1.0f);

    auto logins = [&] {
        const std::string log = server.log();
        size_t n = 0;
        for (size_t at = log.find("C2S_Login(2)"); at != std::string::npos; at = log.find("C2S_Login(2)", at + 1)) ++n;
        return n;
    };
    auto settle = [&] {
        for (int i = 0; i < 20; ++i) frame();
    };
    // The login scene's own button, and the enter button of the server
    // choice (which asks the scene to connect at once).
    const std::vector<std::pair<std::string, std::function<void()>>> ways = {
        {"the login button", [&] { tap(login, seek(login->rootWidget(), "login_button")); }},
        {"the server choice's enter button",
         [&] { login->OnLoginButtonClick(nullptr, engine::gui::TOUCH_EVENT_ENDED); }},
    };
    for (const auto& way : ways) {
        way.second();
        settle();
        AccountInput* dialog = head<AccountInput>();
        ASSERT_NE(dialog, nullptr) << way.first;
        EXPECT_EQ(fieldText(dialog->seekWidgetByName("txt_username").get()), "player.two") << way.first;
        EXPECT_FALSE(g_IsConnected()) << way.first;
        EXPECT_EQ(logins(), 0u) << way.first << "\n" << server.log();
        dialog->close(true, true);
        frame();
    }

    // The password typed: one login, the account is made anew and the
    // creation screen opens.
    ASSERT_TRUE(logInThroughTheAccountDialog("", "secret"));
    ASSERT_TRUE(until([&] { return head<PopupCreateChar>() != nullptr; })) << server.log();
    EXPECT_EQ(logins(), 1u) << server.log();
    EXPECT_TRUE(logHas(server.log(), "recv c1 C2S_Login(2) account=player.two")) << server.log();
    EXPECT_TRUE(logHas(server.log(), "(a new account)")) << server.log();
    EXPECT_EQ(defaults->getStringForKey("signstr"), "");

    // A login asked for again on the open connection (as a reconnection
    // does from this screen) finds no sign string: nothing goes out, the
    // account dialog asks for the password above the creation screen.
    login->SendLoginMessage();
    settle();
    EXPECT_NE(head<AccountInput>(), nullptr);
    EXPECT_EQ(logins(), 1u) << server.log();
    EXPECT_FALSE(logHas(server.log(), "result=1")) << server.log();
}

} // namespace local_server_flow_test
