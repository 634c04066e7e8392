// The login scene against a local HTTP server serving the version reply and
// a scripted game server: the version check fills the server list and the
// labels, the player logs in on the selected server, and the character data
// moves the client on; the refusals of the login message and a lost
// connection leave the scene idle and usable.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Classes/AppState.h"
#include "Classes/network/NetServices.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/scene/PopupGameUpdater.h"
#include "Classes/scene/SceneLogin.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/support/user_default/CCUserDefault.h"
#include "extensions/network/HttpClient.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "tests/Classes/CharacterDataSample.h"
#include "tests/Classes/GameDataTestSupport.h"
#include "tests/Classes/scene/hoverlayer/UIFrameworkTestSupport.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NetTestUtil.h"
#include "tests/support/PollUntil.h"

using namespace protocol::game_server;
using testsupport::FakeGameServer;
using testsupport::LocalHttpServer;

namespace {

std::string sample(const char* name)
{
    std::ifstream in(std::string(TEST_SOURCE_DIR) + "/tools/layout/samples/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SceneLoginTest : public uifwtest::UIFrameworkTest {
protected:
    void SetUp() override
    {
        uifwtest::UIFrameworkTest::SetUp();
        if (HasFatalFailure()) return;
        layout(sample("login.txt"), layoutgen::Generation::Newer);
        layout(sample("login_H.txt"), layoutgen::Generation::Newer);
        strings({{"SD_Acount_Null", "no account"}, {"SD_Acount_Invalid", "bad account"},
                 {"SD_ServerMaintain", "maintenance"}, {"NeedFullUpdate", "full update"}});
        N_SceneLogin::globals()->pkgVersion = -1;
        engine::CCUserDefault* d = engine::CCUserDefault::sharedUserDefault();
        for (const char* key : {"account", "signstr", "server"}) d->setStringForKey(key, "");
        installLoginScene();
        g_appState->screenOrientation = 1; // landscape, as the test window
        scene->retain(); // the framework's scene comes back for its tear-down
    }

    void TearDown() override
    {
        g_Disconnect();
        resetNetServices();
        N_SceneLogin::globals()->serverList.clear();
        N_SceneLogin::globals()->defaultServer = nullptr;
        UIHelperOverlayer::attachToScene(scene);
        director->replaceScene(scene);
        director->mainLoop();
        scene->autorelease();
        uifwtest::UIFrameworkTest::TearDown();
    }

    // The reply's text: the control row (data version, minimum
    // application version) and two servers on the game server's port.
    std::string versionReply(int dataVersion, int minApp, unsigned short port, const char* firstStatus = "")
    {
        std::string t = "$pkgVersion\tupdateUrl\tname\taddr\tnotice\tport\tid\tstatus\n";
        t += std::to_string(dataVersion) + "\thttp://upd\t" + std::to_string(minApp) + "\thttp://page\t\t\t\t\n";
        t += "\t\tDawn\t127.0.0.1\t\t" + std::to_string(port) + "\t21\t" + firstStatus + "\n";
        t += "\t\tDusk\t127.0.0.1\t\t" + std::to_string(port) + "\t22\t1\n";
        return t;
    }

    // Starts the login scene with a version server configured.
    void startScene(LocalHttpServer& http, int localVersion)
    {
        write("platform.txt", "$defaultUrl\tloginBySdk\n" + http.url("/v") + "\tN\n");
        write("pkgVersion", std::to_string(localVersion));
        loginScene = SceneLogin::scene(true);
        ASSERT_NE(loginScene, nullptr);
        UIHelperOverlayer::attachToScene(loginScene);
        director->replaceScene(loginScene);
        frame();
        login = SceneLogin::sharedSceneLogin();
        ASSERT_NE(login, nullptr);
    }

    // One frame of the network and of the director.
    void frame()
    {
        net.step();
        director->mainLoop();
    }
    bool until(const std::function<bool()>& done)
    {
        return testsupport::pollUntil(done, [this] { frame(); });
    }

    static testsupport::HttpRoute reply(const std::string& body)
    {
        testsupport::HttpRoute r;
        r.body = body;
        return r;
    }

    std::string richText(const char* path)
    {
        auto* text = dynamic_cast<UIStaticRichText*>(seek(login->rootWidget(), path));
        return text && text->getStringValue() ? text->getStringValue() : "<none>";
    }

    // The whole frame as RGBA bytes.
    std::vector<unsigned char> screenshot()
    {
        director->mainLoop();
        std::vector<unsigned char> pixels(960 * 640 * 4);
        CC_GL(ReadPixels)(0, 0, 960, 640, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    // Something was drawn: not every pixel is the black of an empty frame.
    static bool drawn(const std::vector<unsigned char>& pixels)
    {
        for (size_t i = 0; i + 3 < pixels.size(); i += 4)
            if (pixels[i] | pixels[i + 1] | pixels[i + 2]) return true;
        return false;
    }

    tabletest::SampleBundle bundle;
    testsupport::NetFrameLoop net;
    ServerLink link;
    engine::CCScene* loginScene = nullptr;
    SceneLogin* login = nullptr;
};

} // namespace

TEST_F(SceneLoginTest, VersionCheckFillsTheListAndTheLoginMovesOn)
{
    tabletest::SampleBundle::loadAll();
    FakeGameServer server;
    LocalHttpServer http;
    http.route("/v/pkgver.txt", reply(versionReply(5, 0, server.port())));
    engine::CCUserDefault::sharedUserDefault()->setStringForKey("server", "Dusk");
    ASSERT_NO_FATAL_FAILURE(startScene(http, 5));
    const std::vector<unsigned char> first = screenshot();

    ASSERT_TRUE(until([] { return !getServerList().empty(); }));
    ASSERT_TRUE(http.waitForRequests(1, 1000));
    const std::string path = http.requests().front().path;
    EXPECT_EQ(path.substr(0, 14), "/v/pkgver.txt?");
    EXPECT_EQ(path.size(), 14u + 8);
    ASSERT_NE(getDefaultServer(), nullptr);
    EXPECT_EQ(getDefaultServer()->name, "Dusk"); // the server saved last time
    EXPECT_EQ(richText("Image_5:prevServerName"), "Dusk");
    EXPECT_EQ(richText("btn_tjfwq:tjfwq"), "Dawn");
    auto* version = dynamic_cast<engine::gui::Label*>(seek(login->rootWidget(), "lbl_ver"));
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version->getStringValue(), "VER: 1.005");

    // The door opens onto the login panel.
    tap(login, seek(login->rootWidget(), "LoginPanel"));
    step(1.0f);
    EXPECT_TRUE(seek(login->rootWidget(), "imgLogin")->isEnabled());
    const std::vector<unsigned char> opened = screenshot();

    server.expect<C2S_Login>([](const C2S_Login& m) {
              EXPECT_EQ(m.account, "player.one");
              EXPECT_EQ(m.password, makeSignString(getGPlatformStr(), "pw"));
              EXPECT_EQ(m.serverId, 22);
              EXPECT_EQ(m.pkgVersion, 5u);
              EXPECT_EQ(m.clientStamp.size(), 16u);
          })
        .send(S2C_Login{})
        .send(chartest::sampleCharacter());
    login->doLogin("Player.One", "pw");
    EXPECT_TRUE(getIsConnecting());
    ASSERT_TRUE(until([&] { return server.done(); })) << server.failureText();
    EXPECT_TRUE(server.failures().empty()) << server.failureText();
    ASSERT_TRUE(until([] { return StandInMainScene::exists() && !SceneLogin::sharedSceneLogin(); }));
    step(1.5f);
    frame();
    EXPECT_FALSE(GetMsgDispatcher()->IsPaused());
    // The kept message serves reconnection; the sign string is spent.
    EXPECT_EQ(getLoginMsg().account, "player.one");
    EXPECT_EQ(engine::CCUserDefault::sharedUserDefault()->getStringForKey("signstr"), "");
    const std::vector<unsigned char> last = screenshot();

    for (const auto* shot : {&first, &opened, &last}) EXPECT_TRUE(drawn(*shot));
    EXPECT_NE(first, opened);
    EXPECT_NE(opened, last);
}

TEST_F(SceneLoginTest, ReplyDecidesBetweenDownloadUpdateAndList)
{
    struct Case {
        const char* what;
        int dataVersion, minApp, localVersion;
        bool listed;
        bool updater;
    };
    const Case cases[] = {
        {"current client", 5, 0, 5, true, false},
        {"data behind", 7, 0, 5, true, true},
        {"application too old", 7, 1 << 30, 5, false, false},
    };
    for (const Case& c : cases) {
        getServerList().clear();
        N_SceneLogin::globals()->defaultServer = nullptr;
        N_SceneLogin::globals()->pkgVersion = -1;
        LocalHttpServer http;
        http.route("/v/pkgver.txt", reply(versionReply(c.dataVersion, c.minApp, 7000)));
        testsupport::LogCapture log;
        ASSERT_NO_FATAL_FAILURE(startScene(http, c.localVersion));
        ASSERT_TRUE(until([&] { return log.contains("pkgVerServer ="); })) << c.what;
        EXPECT_EQ(!getServerList().empty(), c.listed) << c.what;
        EXPECT_EQ(log.contains("older than version"), !c.listed) << c.what;
        bool updater = false;
        engine::CCObject* child = nullptr;
        CCARRAY_FOREACH(login->getChildren(), child) updater = updater || dynamic_cast<PopupGameUpdater*>(child);
        EXPECT_EQ(updater, c.updater) << c.what;
    }
}

TEST_F(SceneLoginTest, BadRepliesAndRefusalsLeaveTheSceneIdle)
{
    FakeGameServer server;
    LocalHttpServer http;
    http.route("/v/pkgver.txt", reply("<html>not a table</html>"));
    testsupport::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(startScene(http, 5));
    ASSERT_TRUE(until([&] { return log.contains("TFReader"); })) << log.lines().size();
    EXPECT_EQ(log.count("TFReader"), 2); // the reader's reason and the scene's one line
    EXPECT_TRUE(getServerList().empty());

    // No account: the login is refused before anything is sent.
    login->OnLoginButtonClick(nullptr, engine::gui::TOUCH_EVENT_ENDED);
    ASSERT_NE(overlay->GetPopupStack(), nullptr);
    overlay->ClearPopup();
    EXPECT_EQ(N_SceneLogin::globals()->loginState, -1);
    EXPECT_FALSE(getIsConnecting());

    // Without a list the address file (absent here) leaves the last address;
    // an account the check refuses sends nothing.
    N_SceneLogin::globals()->host = "127.0.0.1";
    N_SceneLogin::globals()->port = server.port();
    server.close();
    login->doLogin("bad name", "pw");
    ASSERT_TRUE(until([&] { return server.done(); }));
    ASSERT_TRUE(until([] { return !getIsConnecting(); }));
    EXPECT_NE(overlay->GetPopupStack(), nullptr); // the refusal's message box
    EXPECT_EQ(N_SceneLogin::globals()->loginState, -1);
    EXPECT_TRUE(server.received().empty());
}
