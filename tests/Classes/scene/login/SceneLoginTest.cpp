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
#include "Classes/protocol/ArenaMessages.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/login/AccountInput.h"
#include "Classes/scene/login/PopupCheckUpdate.h"
#include "Classes/scene/login/PopupCreateChar.h"
#include "Classes/scene/login/PopupSelectServer.h"
#include "Classes/scene/login/PopupGameUpdater.h"
#include "Classes/scene/login/SceneLogin.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/CCDirector.h"
#include "engine/platform/linux/CCDesktopInput.h"
#include "engine/support/user_default/CCUserDefault.h"
#include "extensions/studio/GUI/UIWidgets/UITextField.h"
#include "extensions/network/HttpClient.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "tests/Classes/CharacterDataSample.h"
#include "tests/Classes/GameDataTestSupport.h"
#include "tests/Classes/scene/login/LoginSceneTestSupport.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NetTestUtil.h"
#include "tests/support/PollUntil.h"
#include "proj.linux/LocalPackages.h"
#include "proj.linux/RootViewController.h"

namespace scene_login_test {

using namespace protocol::game_server;
using testsupport::FakeGameServer;
using testsupport::LocalHttpServer;

namespace {

// Fixture for the login scene, built on the shared login scene fixture. Its helpers build the
// version server's tab-separated reply, read texts from the scene's widgets and from the overlay's
// message box, search a popup chain for a dialog class, and capture the whole frame so that a test
// can tell one screen from another.
class SceneLoginTest : public logintest::LoginSceneTest {
protected:
    // The reply's text: the control row (data version, minimum
    // application version) and two servers on the game server's port.
    std::string versionReply(int dataVersion, int minApp, unsigned short port, const char* firstStatus = "")
    {
        std::string t = "$pkgVersion\tupdateUrl\tname\taddr\tnotice\tport\tid\tstatus\n";
        t += std::to_string(dataVersion) + "\thttp://127.0.0.1:1/upd\t" + std::to_string(minApp) + "\thttp://page\t\t\t\t\n";
        // Server rows leave the first two cells empty. Both servers share the address and port, so
        // either one reaches the same game server. Dawn gets id 21 and the given status, which is
        // empty by default, and Dusk gets id 22 and status "1".
        t += "\t\tDawn\t127.0.0.1\t\t" + std::to_string(port) + "\t21\t" + firstStatus + "\n";
        t += "\t\tDusk\t127.0.0.1\t\t" + std::to_string(port) + "\t22\t1\n";
        return t;
    }

    // Starts the login scene with a version server configured.
    void startScene(LocalHttpServer& http, int localVersion)
    {
        // The local version goes in as text, the same form startLoginScene takes for the writable
        // folder's pkgVersion file, so a number is written as its decimal string.
        startLoginScene(http.url("/v"), std::to_string(localVersion));
    }

    // Only the body is set. The route keeps HttpRoute's other defaults; the retry test sets its
    // own status of 500 on a separate route.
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

    // The text of the message box at the head of the overlay's chain.
    std::string boxText()
    {
        // Only the head of the overlay's chain is read. The message text is taken as the last
        // child of its "pnl_message" panel, and "<no box>" covers every step that fails along the
        // way.
        auto* box = dynamic_cast<PopupMessageBox*>(overlay->GetPopupStack());
        engine::gui::Widget* panel = box ? box->seekWidgetByName("pnl_message").get() : nullptr;
        engine::CCObject* child = panel && panel->getChildren() ? panel->getChildren()->lastObject() : nullptr;
        auto* text = dynamic_cast<UIStaticRichText*>(child);
        return text && text->getStringValue() ? text->getStringValue() : "<no box>";
    }

    // Whether a dialog of that class is on the login layer's chain.
    template <class T>
    bool onChain()
    {
        // The chain runs from the head through GetParent links. An empty chain returns false, and
        // the first match of T or any subclass returns true.
        for (UILayerEx::UIPopupLayer* p = login->GetPopupStack(); p; p = p->GetParent())
            if (dynamic_cast<T*>(p)) return true;
        return false;
    }

    // The whole frame as RGBA bytes, once a dialog's opening has played.
    std::vector<unsigned char> screenshot()
    {
        // Half a second of simulated time lets opening animations finish. One main loop then
        // renders the frame before it is read back.
        step(0.5f);
        director->mainLoop();
        // The frame is read at a fixed 960x640, four bytes per pixel: 2,457,600 bytes.
        std::vector<unsigned char> pixels(960 * 640 * 4);
        CC_GL(ReadPixels)(0, 0, 960, 640, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    // Something was drawn: not every pixel is the black of an empty frame.
    static bool drawn(const std::vector<unsigned char>& pixels)
    {
        // Only the red, green and blue bytes are tested; alpha is ignored. One non-zero channel
        // anywhere is enough.
        for (size_t i = 0; i + 3 < pixels.size(); i += 4)
            if (pixels[i] | pixels[i + 1] | pixels[i + 2]) return true;
        return false;
    }
};

} // namespace

// The full path by direct call: the version check, the default server taken from the saved name,
// the door opening, then a login that gets the sample character and moves to the main scene. Three
// screenshots must all be drawn, and each must differ from the one before it.
TEST_F(SceneLoginTest, VersionCheckFillsTheListAndTheLoginMovesOn)
{
    tabletest::SampleBundle::loadAll();
    FakeGameServer server;
    LocalHttpServer http;
    // The data version equals the local 5 and the minimum application version is 0, so neither
    // updater opens and the list fills.
    http.route("/v/pkgver.txt", reply(versionReply(5, 0, server.port())));
    // A saved name overrides the first row as the default server.
    engine::CCUserDefault::sharedUserDefault()->setStringForKey("server", "Dusk");
    ASSERT_NO_FATAL_FAILURE(startScene(http, 5));
    const std::vector<unsigned char> first = screenshot();

    // The HTTP reply arrives asynchronously, so the test polls until the list is filled.
    ASSERT_TRUE(until([] { return !getServerList().empty(); }));
    ASSERT_TRUE(http.waitForRequests(1, 60000));
    const std::string path = http.requests().front().path;
    // The request asks for the file followed by a query. The exact length fixes the query at 8
    // characters: 14 for "/v/pkgver.txt?" plus 8 gives 22.
    EXPECT_EQ(path.substr(0, 14), "/v/pkgver.txt?");
    EXPECT_EQ(path.size(), 14u + 8);
    ASSERT_NE(getDefaultServer(), nullptr);
    EXPECT_EQ(getDefaultServer()->name, "Dusk"); // the server saved last time
    EXPECT_EQ(richText("Image_5:prevServerName"), "Dusk");
    // This label shows the first listed server, not the default one.
    EXPECT_EQ(richText("btn_tjfwq:tjfwq"), "Dawn");
    auto* version = dynamic_cast<engine::gui::Label*>(seek(login->rootWidget(), "lbl_ver"));
    ASSERT_NE(version, nullptr);
    // Data version 5 is shown as "VER: 1.005".
    EXPECT_STREQ(version->getStringValue(), "VER: 1.005");

    // The door opens onto the login panel.
    tap(login, seek(login->rootWidget(), "LoginPanel"));
    // One second lets the door's animation finish, which enables the login panel.
    step(1.0f);
    EXPECT_TRUE(seek(login->rootWidget(), "imgLogin")->isEnabled());
    const std::vector<unsigned char> opened = screenshot();

    // The script expects one login message and answers it with an accepting reply and then the
    // sample character. The typed account "Player.One" arrives lowercased. The password is sent as
    // the sign string of the platform and "pw", never as raw text. 22 is Dusk's id from the reply,
    // 5 is the local data version, and the client stamp is 16 long.
    server.expect<C2S_Login>([](const C2S_Login& m) {
              EXPECT_EQ(m.account, "player.one");
              EXPECT_EQ(m.password, makeSignString(getGPlatformStr(), "pw"));
              EXPECT_EQ(m.serverId, 22);
              EXPECT_EQ(m.pkgVersion, 5u);
              EXPECT_EQ(m.clientStamp.size(), 16u);
          })
        .send(S2C_Login{})
        .send(chartest::sampleCharacter());
    // doLogin is called directly, which skips the account dialog.
    login->doLogin("Player.One", "pw");
    // The connecting flag is already set when doLogin returns.
    EXPECT_TRUE(getIsConnecting());
    ASSERT_TRUE(until([&] { return server.done(); })) << server.failureText();
    EXPECT_TRUE(server.failures().empty()) << server.failureText();
    // The shared pointers tell when the main scene has replaced the login scene.
    ASSERT_TRUE(until([] { return SceneMain::sharedSceneMain() && !SceneLogin::sharedSceneLogin(); }));
    step(1.5f);
    frame();
    // After the change of scene, incoming messages must be dispatched again.
    EXPECT_FALSE(GetMsgDispatcher()->IsPaused());
    // The kept message serves reconnection; the sign string is spent.
    EXPECT_EQ(getLoginMsg().account, "player.one");
    // The saved sign string is emptied once the login completes.
    EXPECT_EQ(engine::CCUserDefault::sharedUserDefault()->getStringForKey("signstr"), "");
    const std::vector<unsigned char> last = screenshot();

    // Every screen must have content, and the door opening and the main scene must each change
    // what is drawn.
    for (const auto* shot : {&first, &opened, &last}) EXPECT_TRUE(drawn(*shot));
    EXPECT_NE(first, opened);
    EXPECT_NE(opened, last);
}

// Each case starts a fresh scene against a reply with its own versions. The reply alone decides
// whether the server list fills, whether the application downloader or the data updater opens, and
// that the check dialog closes in every case.
TEST_F(SceneLoginTest, ReplyDecidesBetweenDownloadUpdateAndList)
{
    struct Case {
        const char* what;
        int dataVersion, minApp, localVersion;
        bool listed;
        bool updater;
    };
    // With a local version of 5: an equal data version only lists. A data version of 7 lists and
    // also opens the updater. A minimum application version of 1 << 30 exceeds the local one, so
    // it opens the downloader and lists nothing.
    const Case cases[] = {
        {"current client", 5, 0, 5, true, false},
        {"data behind", 7, 0, 5, true, true},
        {"application too old", 7, 1 << 30, 5, false, false},
    };
    for (const Case& c : cases) {
        // The globals are reset so that each case starts as if the scene had never run. -1 marks
        // the package version as not read yet.
        getServerList().clear();
        N_SceneLogin::globals()->defaultServer = nullptr;
        N_SceneLogin::globals()->pkgVersion = -1;
        LocalHttpServer http;
        // Nothing listens on port 7000; only the handling of the reply matters here.
        http.route("/v/pkgver.txt", reply(versionReply(c.dataVersion, c.minApp, 7000)));
        testsupport::LogCapture log;
        ASSERT_NO_FATAL_FAILURE(startScene(http, c.localVersion));
        // This log line marks that the reply has been handled.
        ASSERT_TRUE(until([&] { return log.contains("pkgVerServer ="); })) << c.what;
        EXPECT_EQ(!getServerList().empty(), c.listed) << c.what;
        // The downloader opens exactly when the list stays empty.
        EXPECT_EQ(onChain<PopupApkDownloader>(), !c.listed) << c.what;
        EXPECT_FALSE(onChain<PopupCheckUpdate>()) << c.what; // an answer closes the check
        EXPECT_EQ(onChain<PopupGameUpdater>(), c.updater) << c.what;
    }
}

// Local version files that are not a plain non-negative number are read as 0 with a single log
// line. A data version that is too far ahead is refused by the updater at once. In every case the
// login still goes on to the update.
TEST_F(SceneLoginTest, AGarbledLocalVersionOrAVersionFarAheadIsRefusedWithOneLine)
{
    struct Case {
        const char* what;
        const char* localFile; // the writable folder's "pkgVersion"
        int dataVersion;
        int localVersion; // as read
        const char* logged;
        bool updateRefused; // the updater the reply opens fails at once
    };
    const Case cases[] = {
        // Read by atoi these were -1, the "not read yet" mark.
        {"a version past the int range", "4294967295\n", 7, 0, "holds no version number", false},
        {"a negative version", "-1", 7, 0, "holds no version number", false},
        {"no number", "v2", 7, 0, "holds no version number", false},
        // One list per version would be billions of entries.
        {"a version far ahead", "5", 0x7FFFFFFF, 5, "versions past the local", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        getServerList().clear();
        N_SceneLogin::globals()->defaultServer = nullptr;
        N_SceneLogin::globals()->pkgVersion = -1;
        // The overlay is cleared so that a box from the previous case does not carry over.
        overlay->ClearPopup();
        LocalHttpServer http;
        http.route("/v/pkgver.txt", reply(versionReply(c.dataVersion, 0, 7000)));
        testsupport::LogCapture log;
        // startLoginScene is called directly because the file text here is not always a number.
        ASSERT_NO_FATAL_FAILURE(startLoginScene(http.url("/v"), c.localFile));
        ASSERT_TRUE(until([&] { return log.contains("pkgVerServer ="); }));
        EXPECT_EQ(N_SceneLogin::globals()->pkgVersion, c.localVersion);
        // Exactly one line is expected, not one per frame or per attempt.
        EXPECT_EQ(log.count(c.logged), 1);
        PopupGameUpdater* updater = nullptr;
        for (UILayerEx::UIPopupLayer* p = login->GetPopupStack(); p && !updater; p = p->GetParent())
            updater = dynamic_cast<PopupGameUpdater*>(p);
        ASSERT_NE(updater, nullptr) << "the login goes on to the update";
        // Only the case that is far ahead checks the updater's state. In the other cases the
        // updater opens because 7 is ahead of the local 0.
        if (c.updateRefused) {
            EXPECT_EQ(updater->state(), PopupGameUpdater::State::Failed);
        }
    }
}

// The version server names the pages of a too old application: they are
// opened only as web addresses, never as local files or other programs'
// schemes.
TEST_F(SceneLoginTest, ServerGivenPagesOpenOnlyAsWebAddresses)
{
    // Only an http or https page with a well-formed address may open. The scheme is matched
    // without regard to case, and an address containing a space is refused.
    const struct {
        const char* page;
        bool refused;
    } cases[] = {
        {"file:///etc/passwd", true},
        {"javascript:alert(1)", true},
        {"steam://run/1", true},
        {"http://bad page", true},
        {"HTTPS://127.0.0.1/page", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        getServerList().clear();
        N_SceneLogin::globals()->defaultServer = nullptr;
        N_SceneLogin::globals()->pkgVersion = -1;
        // The minimum of 1 << 30 forces the too-old path, which opens the downloader with the page
        // taken from the control row.
        std::string text = versionReply(7, 1 << 30, 7000);
        const std::string page = "\thttp://page\t";
        text.replace(text.find(page), page.size(), std::string("\t") + c.page + "\t");
        LocalHttpServer http;
        http.route("/v/pkgver.txt", reply(text));
        testsupport::LogCapture log;
        ASSERT_NO_FATAL_FAILURE(startScene(http, 5));
        ASSERT_TRUE(until([&] { return onChain<PopupApkDownloader>(); }));
        PopupApkDownloader* dialog = nullptr;
        for (UILayerEx::UIPopupLayer* p = login->GetPopupStack(); p && !dialog; p = p->GetParent())
            dialog = dynamic_cast<PopupApkDownloader*>(p);
        ASSERT_NE(nullptr, dialog);
        // Pressing give-up is what tries to open the page. The handler is called directly with the
        // touch-ended event.
        dialog->OnbtnGiveup(nullptr, engine::gui::TOUCH_EVENT_ENDED);
        // A refused page logs exactly one refusal line; an accepted page logs none.
        EXPECT_EQ(c.refused ? 1 : 0, log.count("is not an http or https address: not opened")) << c.page;
    }
}

// A reply that is not a table, a login with no account, and an account the check refuses all leave
// the scene idle: no list, no connection, login state -1, and nothing sent to the game server.
TEST_F(SceneLoginTest, BadRepliesAndRefusalsLeaveTheSceneIdle)
{
    FakeGameServer server;
    LocalHttpServer http;
    http.route("/v/pkgver.txt", reply("<html>not a table</html>"));
    testsupport::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(startScene(http, 5));
    // The log's size is printed if the wait times out.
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
    // The fake server is closed before the login. Its done state then only confirms that no
    // message was awaited.
    server.close();
    // The space in "bad name" makes the account check refuse it.
    login->doLogin("bad name", "pw");
    ASSERT_TRUE(until([&] { return server.done(); }));
    ASSERT_TRUE(until([] { return !getIsConnecting(); }));
    EXPECT_NE(overlay->GetPopupStack(), nullptr); // the refusal's message box
    EXPECT_EQ(N_SceneLogin::globals()->loginState, -1);
    // The refused account sent nothing at all.
    EXPECT_TRUE(server.received().empty());
}

// The same flow driven by taps and typed keys: the door, the server list, the account dialog,
// character creation with a rolled name, and the main scene. It then checks the analytics events,
// the remembered character, and that all six screenshots differ from each other.
TEST_F(SceneLoginTest, WholeFlowByTouchesAndTypedText)
{
    tabletest::SampleBundle::loadAll();
    FakeGameServer server;
    LocalHttpServer http;
    http.route("/v/pkgver.txt", reply(versionReply(5, 0, server.port())));
    ASSERT_NO_FATAL_FAILURE(startScene(http, 5));
    ASSERT_TRUE(until([] { return !getServerList().empty(); }));
    // With no saved name, the first row becomes the default.
    EXPECT_EQ(getDefaultServer()->name, "Dawn"); // nothing saved: the first
    std::vector<std::vector<unsigned char>> shots;
    shots.push_back(screenshot());

    // The door, then the full server list on the layout's template. The
    // first opening slides the server plate in and dresses the select
    // button; a second tap leaves both as they are.
    engine::gui::Widget* plate = seek(login->rootWidget(), "imgLogin:PanelSelect:imgSelect");
    auto* selectButton = dynamic_cast<engine::gui::Button*>(seek(login->rootWidget(), "imgLogin:btnSelect"));
    ASSERT_NE(plate, nullptr);
    ASSERT_NE(selectButton, nullptr);
    tap(login, seek(login->rootWidget(), "LoginPanel"));
    step(1.0f);
    // The first opening puts the plate at (0, 142) and sets the select button's tag to 1.
    EXPECT_EQ(plate->getPosition().x, 0.0f);
    EXPECT_EQ(plate->getPosition().y, 142.0f);
    EXPECT_EQ(selectButton->getTag(), 1);
    // The plate is moved away so that a second opening would show if it moved the plate back. Its
    // position is restored afterwards so the screenshots stay comparable.
    plate->setPosition(engine::CCPoint(5, 5));
    tap(login, seek(login->rootWidget(), "LoginPanel"));
    step(1.0f);
    EXPECT_EQ(plate->getPosition().y, 5.0f) << "only the first opening moves the plate";
    plate->setPosition(engine::CCPoint(0, 142));
    shots.push_back(screenshot());
    tap(login, seek(login->rootWidget(), "btn_choose"));
    auto* list = head<PopupSelectServerEx>();
    ASSERT_NE(list, nullptr);
    frame();
    shots.push_back(screenshot());
    // The list is looked for under the dialog's root widget first, then under each widget child.
    // This covers either way the layout may be attached.
    auto* view = dynamic_cast<engine::gui::ListView*>(seek(list->GetRootWidget() ? list->GetRootWidget() : nullptr, "server_list"));
    if (!view) {
        engine::CCObject* child = nullptr;
        CCARRAY_FOREACH(list->getChildren(), child)
        if (auto* w = dynamic_cast<engine::gui::Widget*>(child))
            if (!view) view = dynamic_cast<engine::gui::ListView*>(seek(w, "server_list"));
    }
    ASSERT_NE(view, nullptr);
    // The two items are Dawn and Dusk. Tapping the second makes Dusk the default, saves it, and
    // updates the label.
    ASSERT_EQ(view->getItems()->count(), 2u);
    tap(login, view->getItem(1));
    frame();
    EXPECT_EQ(getDefaultServer()->name, "Dusk");
    EXPECT_EQ(engine::CCUserDefault::sharedUserDefault()->getStringForKey("server"), "Dusk");
    EXPECT_EQ(richText("Image_5:prevServerName"), "Dusk");
    step(0.5f);
    frame();

    // No account yet: the login button opens the account dialog; the
    // account and password are typed into it.
    tap(login, seek(login->rootWidget(), "login_button"));
    auto* account = head<AccountInput>();
    ASSERT_NE(account, nullptr);
    frame();
    shots.push_back(screenshot());
    // Tapping the middle of a panel focuses its field, so that type() goes into it.
    tapMiddle(account->seekWidgetByName("pnl_username").get());
    type("Player.One");
    tapMiddle(account->seekWidgetByName("pnl_password").get());
    type("pw");
    EXPECT_EQ(fieldText(account->seekWidgetByName("txt_username").get()), "Player.One");

    // The accepting reply is followed by a creation offer, which means the server has no
    // character. The script then expects a deletion request, sends an activity tip and a rolled
    // name, and expects the creation with sex 1, race 2 and the rolled name before it sends the
    // character.
    S2C_CreateChar offer;
    offer.suggestedName = "Offered";
    S2C_ArenaChallenge tip, rolled;
    tip.result = S2C_ArenaChallenge::kActivityTip;
    tip.text = "not a name";
    rolled.result = S2C_ArenaChallenge::kRandomName;
    rolled.text = "Rolled";
    server
        .expect<C2S_Login>([](const C2S_Login& m) {
            EXPECT_EQ(m.account, "player.one");
            EXPECT_EQ(m.password, makeSignString(getGPlatformStr(), "pw"));
            EXPECT_EQ(m.serverId, 22);
        })
        .send(S2C_Login{})
        .send(offer)
        .template expect<C2S_DeleteCharacter>()
        .send(tip)
        .send(rolled)
        .template expect<C2S_CreateChar>([](const C2S_CreateChar& m) {
            EXPECT_EQ(m.sex, 1u);
            EXPECT_EQ(m.race, 2u);
            EXPECT_EQ(m.name, "Rolled");
        })
        .send(chartest::sampleCharacter());
    // Analytics is reset so that the event list holds only this login.
    LocalAnalytics::reset();
    tap(login, account->seekWidgetByName("btn_login").get());

    // The server has no character: the creation screen with the offered name.
    ASSERT_TRUE(until([&] { return head<PopupCreateChar>() != nullptr; })) << server.failureText();
    UILayerCreatePlayer* create = head<PopupCreateChar>()->layer();
    ASSERT_NE(create->root(), nullptr);
    EXPECT_EQ(fieldText(seek(create->root(), "txt_srjsmc")), "Offered");
    // The role selected on opening is never the last one, btn_05.
    EXPECT_NE(create->selected(), seek(create->root(), "btn_05")); // never the last role at first
    // The chosen role is bright, every other one dimmed alike, however many
    // were chosen before.
    auto onlyTheChosenIsBright = [&] {
        for (int i = 0; i < 6; ++i) {
            engine::gui::Widget* button = seek(create->root(), ("btn_0" + std::to_string(i)).c_str());
            auto* panel = dynamic_cast<engine::CCNodeRGBA*>(button->getParent());
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->getOpacity(), button == create->selected() ? 255 : 100) << i;
        }
    };
    onlyTheChosenIsBright();
    shots.push_back(screenshot());
    // After three role changes only the last one counts. btn_05 is expected to give sex 1 and race
    // 2.
    for (const char* role : {"btn_02", "btn_03", "btn_05"}) {
        tap(login, seek(create->root(), role));
        step(0.5f);
        onlyTheChosenIsBright();
    }
    EXPECT_EQ(create->sex(), 1u);
    EXPECT_EQ(create->race(), 2u);
    // The highlights sit on the role picked, and the job icon, which slid
    // out and back for the change, is back on the screen.
    const engine::CCPoint picked = seek(create->root(), "btn_05")->getWorldPosition();
    for (const char* mark : {"img_bg", "img_line"}) {
        const engine::CCPoint at = seek(create->root(), mark)->getWorldPosition();
        EXPECT_NEAR(at.x, picked.x, 0.5f) << mark;
        EXPECT_NEAR(at.y, picked.y, 0.5f) << mark;
    }
    const engine::CCSize screen = engine::CCDirector::sharedDirector()->getWinSize();
    const engine::CCPoint job = seek(create->root(), "img_job")->getWorldPosition();
    // The job icon must lie strictly inside the window.
    EXPECT_TRUE(job.x > 0 && job.x < screen.width && job.y > 0 && job.y < screen.height)
        << "the job icon is at " << job.x << "," << job.y << ", off a screen of " << screen.width << "x"
        << screen.height;
    tap(login, seek(create->root(), "btn_randname"));
    // Only the reply whose result is kRandomName may fill the field. The tip's text, "not a name",
    // must never appear there.
    ASSERT_TRUE(until([&] { return fieldText(seek(create->root(), "txt_srjsmc")) == "Rolled"; }))
        << server.failureText();
    // An empty name and a forbidden word are refused here, with nothing sent.
    auto* nameField = dynamic_cast<engine::gui::TextField*>(seek(create->root(), "txt_srjsmc"));
    ASSERT_NE(nameField, nullptr);
    // The offered name erased key by key shows the field's placeholder; a
    // name typed then shows as typed, once, and typing on adds to it.
    auto* nameLabel = dynamic_cast<engine::CCLabelTTF*>(nameField->getVirtualRenderer());
    ASSERT_NE(nameLabel, nullptr);
    tapMiddle(dynamic_cast<engine::gui::Widget*>(nameField->getParent()));
    frame();
    // Six backspaces, one for each letter of "Rolled".
    for (size_t i = 0; i < std::string("Rolled").size(); ++i) key(engine::kCCDesktopKeyBackspace);
    EXPECT_EQ(fieldText(nameField), "");
    EXPECT_STREQ(nameLabel->CCLabelTTF::getString(), nameField->getPlaceHolder());
    // Typing "Quill" twice must show "Quill" and then "QuillQuill", in the field and in the drawn
    // label alike, with no doubled text.
    for (const char* typed : {"Quill", "QuillQuill"}) {
        type("Quill");
        EXPECT_EQ(fieldText(nameField), typed);
        EXPECT_STREQ(nameLabel->CCLabelTTF::getString(), typed) << "what the player sees";
    }
    // An empty name and a forbidden word each open a box on the overlay and send nothing. Each box
    // is cleared before the next attempt.
    for (const char* refused : {"", "cheat"}) {
        nameField->setText(refused);
        tap(login, seek(create->root(), "btn_start"));
        EXPECT_NE(overlay->GetPopupStack(), nullptr) << refused;
        overlay->ClearPopup();
        step(0.5f);
        frame();
    }
    // The name is set back to the one the script expects in the creation message.
    nameField->setText("Rolled");
    tap(login, seek(create->root(), "btn_start"));

    ASSERT_TRUE(until([&] { return server.done(); })) << server.failureText();
    EXPECT_TRUE(server.failures().empty()) << server.failureText();
    ASSERT_TRUE(until([] { return SceneMain::sharedSceneMain() && !SceneLogin::sharedSceneLogin(); }));
    step(1.5f);
    frame();
    shots.push_back(screenshot());

    // The analytics package heard of the login (the device as the account,
    // the game's account type, the name sent, the server) and then of the
    // character's level; the main scene is told to show its login tip.
    const std::string device = DeviceIdentifier::get();
    // The device identifier is expected to be 32 characters long.
    ASSERT_EQ(device.size(), 32u);
    // The order matters: the account, its type, name and server at login, then the account again
    // together with the level once the character has arrived.
    EXPECT_EQ(LocalAnalytics::events(),
              (std::vector<std::string>{"setAccount|" + device, "setAccountType|1", "setAccountName|player.one",
                                        "setGameServer|Dusk", "setAccount|" + device, "setLevel|25"}));
    EXPECT_TRUE(SceneMain::GetLoginTip());

    // The character is remembered for this account on this server.
    engine::CCUserDefault* d = engine::CCUserDefault::sharedUserDefault();
    // The level is remembered as a string. The race is remembered as an integer, where the default
    // of -1 means nothing was stored.
    EXPECT_EQ(d->getStringForKey(playerLevelKey("Player.One", "Dusk").c_str()), "25");
    EXPECT_NE(d->getIntegerForKey(playerRaceKey("Player.One", "Dusk").c_str(), -1), -1);

    // Every pair of the six screens is compared: fifteen comparisons.
    for (size_t i = 0; i < shots.size(); ++i) {
        EXPECT_TRUE(drawn(shots[i])) << "screen " << i;
        for (size_t j = 0; j < i; ++j) EXPECT_TRUE(shots[i] != shots[j]) << "screens " << j << " and " << i;
    }
}

// A channel login that answers gives the screen back its freedom to turn;
// one closed without an answer leaves it fixed.
TEST_F(SceneLoginTest, ChannelLoginAnswerLetsTheScreenTurnAgain)
{
    LocalHttpServer http;
    // No game server is needed, so port 1 is enough.
    http.route("/v/pkgver.txt", reply(versionReply(5, 0, 1)));
    ASSERT_NO_FATAL_FAILURE(startScene(http, 5));
    // The version check done, its dialog closed (which frees the rotation).
    ASSERT_TRUE(until([this] { return !getServerList().empty() && !login->GetPopupStack(); }));
    N_SceneLogin::G_SceneLogin* g = N_SceneLogin::globals();
    // With the platform set to "pc", tapping the door starts the channel login through the hook.
    g->loginBySdk = true;
    g->platform = "pc";
    const struct {
        const char* account;
        bool turns;
    } cases[] = {{"", false}, {"chan", true}};
    for (const auto& c : cases) {
        // An empty account stands for a channel login that closed without an answer.
        LocalChannel::setLoginHook([&] { return std::string(c.account); });
        // Rotation is disabled before each try, so only the answer can enable it again.
        UIHelperOverlayer::EnableRotation(false);
        g->loginState = -1;
        tap(login, seek(login->rootWidget(), "LoginPanel"));
        frame();
        // Neither outcome leaves the login state at 0.
        EXPECT_NE(g->loginState, 0) << c.account;
        EXPECT_EQ(RootViewController::canAutoRotate(), c.turns) << c.account;
    }
    // The hook, the flags and the rotation are restored so that later tests start clean.
    LocalChannel::reset();
    g->loginBySdk = false;
    g->loginState = -1;
    UIHelperOverlayer::EnableRotation(true);
}

// Each reply to the login is tested on a fresh fake server. Then a server in maintenance and a
// connection cut during the login are tried. Each ends with the right box or updater, connected or
// not, and idle.
TEST_F(SceneLoginTest, LoginRepliesAndALostConnection)
{
    struct Case {
        const char* what;
        uint32_t result;
        int32_t version;
        bool box;     // a message box on the overlay
        bool updater; // the updater opened on the login layer
        bool drop;    // the connection is dropped on the next frame
    };
    // Result 0 stays connected with nothing shown. Result 1 shows a box. Result 2 drops the
    // connection: with version -1 it shows a box, and with version 9, above the local 5, it opens
    // the updater.
    const Case cases[] = {
        {"logged in", 0, 0, false, false, false},
        {"refused", 1, 0, true, false, false},
        {"needs a new application", 2, -1, true, false, true},
        {"needs a data update", 2, 9, false, true, true},
    };
    LocalHttpServer http;
    http.route("/v/pkgver.txt", reply(versionReply(5, 0, 7000)));
    ASSERT_NO_FATAL_FAILURE(startScene(http, 5));
    for (const Case& c : cases) {
        FakeGameServer server;
        S2C_Login answer;
        answer.result = c.result;
        // Casting -1 to uint32_t gives 4294967295.
        answer.pkgVerServer = static_cast<uint32_t>(c.version);
        answer.updateUrl = "http://127.0.0.1:1/upd";
        server.expect<C2S_Login>().send(answer);
        // The list is cleared so that the login uses the host and port globals set below.
        getServerList().clear();
        N_SceneLogin::globals()->defaultServer = nullptr;
        // A saved account and sign string let the button connect without opening the account
        // dialog.
        engine::CCUserDefault::sharedUserDefault()->setStringForKey("account", "player");
        engine::CCUserDefault::sharedUserDefault()->setStringForKey("signstr", "s");
        N_SceneLogin::globals()->host = "127.0.0.1";
        N_SceneLogin::globals()->port = server.port();
        login->OnLoginButtonClick(nullptr, engine::gui::TOUCH_EVENT_ENDED);
        testsupport::LogCapture log;
        ASSERT_TRUE(until([&] { return log.contains("login reply"); })) << c.what;
        // Two frames give the drop, which is scheduled for the next frame, time to happen.
        frame();
        frame();
        // (The updater's own notices go to the overlay too.)
        if (!c.updater) {
            EXPECT_EQ(overlay->GetPopupStack() != nullptr, c.box) << c.what;
        }
        EXPECT_EQ(onChain<PopupGameUpdater>(), c.updater) << c.what;
        EXPECT_EQ(g_IsConnected(), !c.drop) << c.what;
        overlay->ClearPopup();
        login->ClearPopup();
        // Disconnecting and running one frame resets the link for the next case.
        g_Disconnect();
        frame();
    }

    // A server in maintenance refuses the login with its message; nothing
    // is connected.
    ServerInfo closed;
    closed.name = "Closed";
    closed.status = 0;
    getServerList().push_back(closed);
    setDefaultServer(&getServerList().back());
    login->OnLoginButtonClick(nullptr, engine::gui::TOUCH_EVENT_ENDED);
    // The refusal is immediate, within the click itself.
    EXPECT_NE(overlay->GetPopupStack(), nullptr);
    EXPECT_FALSE(getIsConnecting());
    overlay->ClearPopup();
    getServerList().clear();
    N_SceneLogin::globals()->defaultServer = nullptr;

    // The connection lost while logging in: idle again, ready for another try.
    FakeGameServer server;
    server.cut();
    N_SceneLogin::globals()->port = server.port();
    // The sign string is saved again because a completed login empties it, as the first test
    // checks.
    engine::CCUserDefault::sharedUserDefault()->setStringForKey("signstr", "s");
    login->OnLoginButtonClick(nullptr, engine::gui::TOUCH_EVENT_ENDED);
    // The click starts connecting even though the server will cut the connection.
    EXPECT_TRUE(getIsConnecting());
    ASSERT_TRUE(until([] { return !getIsConnecting(); }));
    EXPECT_EQ(N_SceneLogin::globals()->loginState, -1);
}

// Each case types into the account dialog and ends in a box with its own text. The box sits on the
// overlay, which is attached to the running scene. The account dialog stays the head of its chain
// and the login state stays -1.
TEST_F(SceneLoginTest, EveryRefusalOfTheAccountDialogShowsItsBoxAndText)
{
    // By touches and typed text on the account dialog: an empty account, an
    // account the check refuses, and a password the server refuses. Each
    // ends in the message box of its text on the overlay, above the running
    // scene, with the account dialog still open for another try.
    FakeGameServer server;
    LocalHttpServer http;
    http.route("/v/pkgver.txt", reply(versionReply(5, 0, server.port())));
    ASSERT_NO_FATAL_FAILURE(startScene(http, 5));
    ASSERT_TRUE(until([] { return !getServerList().empty(); }));
    const struct {
        const char* account;
        const char* password;
        bool refusedByServer;
        const char* text;
    } cases[] = {
        {"", "pw", false, "no account"},
        {"bad name", "pw", false, "bad account"},
        {"player", "wrong", true, "refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Only the third case reaches the server, so only it adds an expectation. The done and
        // failures checks after the loop cover that case.
        if (c.refusedByServer) {
            S2C_Login refusal;
            refusal.result = 1;
            server.expect<C2S_Login>().send(refusal);
        }
        tap(login, seek(login->rootWidget(), "btn_change_account"));
        auto* account = head<AccountInput>();
        ASSERT_NE(account, nullptr);
        step(0.5f);
        auto* name = dynamic_cast<engine::gui::TextField*>(account->seekWidgetByName("txt_username").get());
        ASSERT_NE(name, nullptr);
        // The field may still hold an account from earlier, so it is emptied first. An empty
        // account is then left untyped.
        name->setText("");
        if (*c.account) {
            tapMiddle(account->seekWidgetByName("pnl_username").get());
            type(c.account);
        }
        tapMiddle(account->seekWidgetByName("pnl_password").get());
        type(c.password);
        tap(login, account->seekWidgetByName("btn_login").get());
        ASSERT_TRUE(until([&] { return dynamic_cast<PopupMessageBox*>(overlay->GetPopupStack()) != nullptr; }))
            << server.failureText();
        EXPECT_EQ(boxText(), c.text);
        EXPECT_EQ(overlay->getParent(), director->getRunningScene());
        EXPECT_EQ(head<AccountInput>(), account);
        EXPECT_EQ(N_SceneLogin::globals()->loginState, -1);
        overlay->ClearPopup();
        login->ClearPopup();
        step(0.5f);
        frame();
    }
    ASSERT_TRUE(until([&] { return server.done(); })) << server.failureText();
    EXPECT_TRUE(server.failures().empty()) << server.failureText();
}

TEST_F(SceneLoginTest, RegisteringStraightFromTheRepeatedPasswordChecksItFirst)
{
    // The player types every field and presses the button while the
    // repeated password still has the keyboard: the form is complete, and
    // the registration goes out. Without a contact the box says what is
    // missing.
    FakeGameServer server;
    LocalHttpServer http;
    http.route("/v/pkgver.txt", reply(versionReply(5, 0, server.port())));
    ASSERT_NO_FATAL_FAILURE(startScene(http, 5));
    ASSERT_TRUE(until([] { return !getServerList().empty(); }));
    // The case without a contact runs first and must leave the dialogs cleared, so that the
    // complete case opens them again from the start.
    for (bool withContact : {false, true}) {
        SCOPED_TRACE(withContact ? "complete" : "no contact");
        tap(login, seek(login->rootWidget(), "btn_change_account"));
        auto* account = head<AccountInput>();
        ASSERT_NE(account, nullptr);
        step(0.5f);
        tap(login, account->seekWidgetByName("btn_reg").get());
        auto* reg = head<AccountRegInput>();
        ASSERT_NE(reg, nullptr);
        step(0.5f);
        frame();
        // The fields are filled in order, ending with the repeated password, which keeps the
        // keyboard when the button is pressed. An empty contact is skipped and never typed.
        const std::pair<const char*, const char*> fields[] = {
            {"pnl_username", "new.user"}, {"pnl_contact", withContact ? "me@x" : ""},
            {"pnl_password", "secret1"}, {"pnl_password_1", "secret1"}};
        for (const auto& f : fields) {
            if (!*f.second) continue;
            tapMiddle(reg->seekWidgetByName(f.first).get());
            frame();
            type(f.second);
        }
        tap(login, reg->seekWidgetByName("chk_agree").get());
        if (withContact)
            server.expect<C2S_Login>([](const C2S_Login& m) {
                EXPECT_EQ(m.account, "new.user");
                // The sign string for a registration also includes the contact.
                EXPECT_EQ(m.password, makeSignString(getGPlatformStr(), "secret1", "me@x"));
            });
        tap(login, reg->seekWidgetByName("btn_login").get());
        if (withContact) {
            ASSERT_TRUE(until([&] { return server.done(); })) << server.failureText();
            EXPECT_TRUE(server.failures().empty()) << server.failureText();
            // A registration that goes out raises no box.
            EXPECT_EQ(overlay->GetPopupStack(), nullptr);
        } else {
            EXPECT_EQ(boxText(), "fill in every field");
            overlay->ClearPopup();
            login->ClearPopup();
            step(0.5f);
            frame();
        }
    }
}

TEST_F(SceneLoginTest, TheStartPromptOpensTheDoor)
{
    LocalHttpServer http;
    http.route("/v/pkgver.txt", reply(versionReply(5, 0, 7000)));
    ASSERT_NO_FATAL_FAILURE(startScene(http, 5));
    ASSERT_TRUE(until([] { return !getServerList().empty(); }));
    // After 3.5 seconds the splash is gone, and the panel stays disabled until the start prompt is
    // tapped.
    step(3.5f); // the splash is gone
    frame();
    engine::gui::Widget* panel = seek(login->rootWidget(), "imgLogin");
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->isEnabled());
    tapMiddle(seek(login->rootWidget(), "imgStartGame"));
    EXPECT_TRUE(panel->isEnabled()) << "the door opened";
}

// The compact server choice shows the first row, the saved server, and the level and race
// remembered for the saved account on that server. Its "all servers" button opens the list on the
// login layout's template. A state with no image and a missing template are each logged once.
TEST_F(SceneLoginTest, ServerChoiceShowsWhatIsRememberedAndBuildsTheListOnTheLoginTemplate)
{
    LocalHttpServer http;
    std::string text = versionReply(5, 0, 7000);
    // This third row has status 7. The choice still opens for it, with one log line.
    text += "\t\tFar\t127.0.0.1\t\t7000\t23\t7\n"; // a state without an image
    http.route("/v/pkgver.txt", reply(text));
    engine::CCUserDefault* d = engine::CCUserDefault::sharedUserDefault();
    d->setStringForKey("account", "acc");
    d->setStringForKey("server", "Dusk");
    d->setStringForKey(playerLevelKey("acc", "Dusk").c_str(), "31");
    // Race 1 is expected to show as "Mage" through the "SD_Mage" string.
    d->setIntegerForKey(playerRaceKey("acc", "Dusk").c_str(), 1);
    strings({{"SD_Mage", "Mage"}, {"SD_Warrior", "Warrior"}});
    ASSERT_NO_FATAL_FAILURE(startScene(http, 5));
    ASSERT_TRUE(until([] { return getServerList().size() == 3; }));
    // The remembered level and race are looked up under this account.
    N_SceneLogin::globals()->globalAccount = "acc";

    testsupport::LogCapture log;
    ShowPopupSelectServer(login, std::string());
    auto* choice = head<PopupSelectServer>();
    ASSERT_NE(choice, nullptr);
    auto label = [&](const char* name) {
        auto* l = dynamic_cast<engine::gui::Label*>(choice->seekWidgetByName(name).get());
        return l ? std::string(l->getStringValue()) : "<none>";
    };
    EXPECT_EQ(label("labTjfwq"), "Dawn");
    EXPECT_EQ(label("labScdl"), "Dusk");
    EXPECT_EQ(label("lab5"), "31");
    EXPECT_EQ(label("lab7"), "Mage");
    // Where nothing is remembered, the labels show "--".
    EXPECT_EQ(label("lab5_0"), "--");
    EXPECT_EQ(label("lab7_0"), "--");

    // "All servers" from the compact choice opens the list on the login
    // layout's template.
    tap(login, choice->seekWidgetByName("btnXzqtf").get());
    ASSERT_NE(head<PopupSelectServerEx>(), nullptr);
    login->ClearPopup();
    step(0.5f);
    frame();

    // The state above the image table is told, not looked up.
    setDefaultServer(FindServer("Far"));
    d->setStringForKey("server", "Far");
    ShowPopupSelectServer(login, std::string());
    ASSERT_NE(head<PopupSelectServer>(), nullptr);
    EXPECT_EQ(log.count("has the state 7, which has no image"), 1);
    login->ClearPopup();
    step(0.5f);
    frame();

    // Without the template the list is not opened, and says why.
    engine::gui::Widget* templ = seek(login->rootWidget(), "img_select");
    // The template is retained before removal so that it stays alive until the release at the end.
    // It is not put back.
    templ->retain();
    templ->removeFromParent();
    ShowPopupSelectServer(login, std::string());
    ASSERT_NE(head<PopupSelectServer>(), nullptr);
    tap(login, head<PopupSelectServer>()->seekWidgetByName("btnXzqtf").get());
    EXPECT_EQ(head<PopupSelectServerEx>(), nullptr);
    EXPECT_EQ(log.count("has no \"img_select\""), 1);
    login->ClearPopup();
    templ->release();
}

// Three rename notices follow the login. Two of them are expected to be ignored with a log line,
// and one to open the rename dialog. The name submitted there must come back in a JSON message
// with the player id as the string "77" and the quote and backslash escaped.
TEST_F(SceneLoginTest, RenameNoticeOpensTheDialogOnlyWhenWellFormed)
{
    FakeGameServer server;
    LocalHttpServer http;
    http.route("/v/pkgver.txt", reply(versionReply(5, 0, 7000)));
    ASSERT_NO_FATAL_FAILURE(startScene(http, 5));
    engine::CCUserDefault::sharedUserDefault()->setStringForKey("account", "player");
    engine::CCUserDefault::sharedUserDefault()->setStringForKey("signstr", "s");
    getServerList().clear();
    N_SceneLogin::globals()->defaultServer = nullptr;
    N_SceneLogin::globals()->host = "127.0.0.1";
    N_SceneLogin::globals()->port = server.port();
    // The raw text is Ne"w\Name. In JSON it becomes "Ne\"w\\Name".
    const std::string name = "Ne\"w\\Name";
    server.expect<C2S_Login>()
        .sendJson(R"({"ptype":"chgName","data":{"playerId":"77"}})")
        .sendJson(R"({"ptype":"chgName","data":[77]})")
        .sendJson(R"({"ptype":"chgName","data":{"playerId":77}})")
        .template expect<C2S_JsonMsg>([&](const C2S_JsonMsg& m) {
            EXPECT_NE(m.json.find(R"("playerId":"77")"), std::string::npos) << m.json;
            EXPECT_NE(m.json.find(R"("name":"Ne\"w\\Name")"), std::string::npos) << m.json;
        });
    testsupport::LogCapture log;
    login->OnLoginButtonClick(nullptr, engine::gui::TOUCH_EVENT_ENDED);
    ASSERT_TRUE(until([&] { return head<PopupPlayerChangeName>() != nullptr; })) << server.failureText();
    EXPECT_EQ(log.count("JSON notice chgName ignored"), 2);
    auto* rename = head<PopupPlayerChangeName>();
    auto* field = dynamic_cast<engine::gui::TextField*>(rename->seekWidgetByName("textFactionName").get());
    ASSERT_NE(field, nullptr);
    field->setText(name);
    tap(login, rename->seekWidgetByName("btn_create").get());
    ASSERT_TRUE(until([&] { return server.done(); })) << server.failureText();
    EXPECT_TRUE(server.failures().empty()) << server.failureText();
}

// A failed version request first shows the check dialog without the failure, then shows the
// failure and lists nothing. After the route is fixed, the retry button fetches again, fills the
// list and closes the check.
TEST_F(SceneLoginTest, AFailedVersionCheckOffersARetry)
{
    LocalHttpServer http;
    testsupport::HttpRoute broken;
    broken.status = 500;
    http.route("/v/pkgver.txt", broken);
    ASSERT_NO_FATAL_FAILURE(startScene(http, 5));
    auto* check = head<PopupCheckUpdate>();
    ASSERT_NE(check, nullptr);
    // The failure is not shown at once, only after the request has failed.
    EXPECT_FALSE(check->failedShown());
    ASSERT_TRUE(until([&] { return check->failedShown(); }));
    EXPECT_TRUE(getServerList().empty());

    // The route is replaced in place, so the retry asks the same path and gets the good reply.
    http.route("/v/pkgver.txt", reply(versionReply(5, 0, 7000)));
    engine::gui::Widget* retry = nullptr;
    engine::CCObject* child = nullptr;
    // The retry button is looked for under each widget child of the check dialog.
    CCARRAY_FOREACH(check->getChildren(), child)
    if (auto* w = dynamic_cast<engine::gui::Widget*>(child))
        if (!retry) retry = seek(w, "btnRetry");
    ASSERT_NE(retry, nullptr);
    tap(login, retry);
    ASSERT_TRUE(until([] { return getServerList().size() == 2; }));
    EXPECT_TRUE(http.waitForRequests(2, 60000));
    EXPECT_FALSE(onChain<PopupCheckUpdate>());
}

// The notice column holds each server's notice address. The selected server's notice is fetched,
// kept in the notice map and shown in a box. Asking again reuses the kept text. An address the
// HTTP server has no route for is kept as "404", fetched once, and never shown.
TEST_F(SceneLoginTest, SelectedServerNoticeIsFetchedOnceAndShown)
{
    LocalHttpServer http;
    std::string text = "$pkgVersion\tupdateUrl\tname\taddr\tnotice\tport\tid\tstatus\n"
                       "5\thttp://127.0.0.1:1/upd\t0\thttp://page\t\t\t\t\n";
    text += "\t\tDawn\t127.0.0.1\t" + http.url("/notice") + "\t7000\t21\t\n";
    text += "\t\tDusk\t127.0.0.1\t" + http.url("/missing") + "\t7000\t22\t\n";
    http.route("/v/pkgver.txt", reply(text));
    http.route("/notice", reply("Doors open at noon"));
    auto noticeOf = [](const std::string& url) {
        auto it = getNoticeMap().find(url);
        return it == getNoticeMap().end() ? std::string("<none>") : it->second;
    };
    ASSERT_NO_FATAL_FAILURE(startScene(http, 5));
    // The notice is fetched on its own once the list has loaded, with no call from the test.
    ASSERT_TRUE(until([&] { return noticeOf(http.url("/notice")) == "Doors open at noon"; }));
    frame();
    EXPECT_NE(overlay->GetPopupStack(), nullptr); // the notice's message box
    overlay->ClearPopup();

    // Asked again, the kept text is shown without a new request.
    const size_t requests = http.requests().size();
    login->RequestServerNotice();
    EXPECT_NE(overlay->GetPopupStack(), nullptr);
    // No new HTTP request is made for a notice already kept.
    EXPECT_EQ(http.requests().size(), requests);
    overlay->ClearPopup();

    // A notice the server does not have is remembered as missing: asked for
    // once, never shown.
    setDefaultServer(FindServer("Dusk"));
    login->RequestServerNotice();
    ASSERT_TRUE(until([&] { return noticeOf(http.url("/missing")) == "404"; }));
    login->RequestServerNotice();
    // Five frames give a second request time to appear, and none may.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(http.requests().size(), requests + 1);
    EXPECT_EQ(noticeOf(http.url("/missing")), "404");
    EXPECT_EQ(overlay->GetPopupStack(), nullptr);
}

// Leaving each registration field runs its check. The check colours that field's label red, green
// or neutral and keeps the account, password and contact only while they are valid. Once the
// agreement is ticked, the button sends a login built from the kept values.
TEST_F(SceneLoginTest, RegistrationChecksEachFieldAndLogsInWithTheContact)
{
    FakeGameServer server;
    LocalHttpServer http;
    http.route("/v/pkgver.txt", reply(versionReply(5, 0, server.port())));
    ASSERT_NO_FATAL_FAILURE(startScene(http, 5));
    ASSERT_TRUE(until([] { return !getServerList().empty(); }));
    tap(login, seek(login->rootWidget(), "btn_change_account"));
    auto* account = head<AccountInput>();
    ASSERT_NE(account, nullptr);
    step(0.5f);
    tap(login, account->seekWidgetByName("btn_reg").get());
    auto* reg = head<AccountRegInput>();
    ASSERT_NE(reg, nullptr);
    step(0.5f);
    frame();

    auto field = [&](const char* name) {
        return dynamic_cast<engine::gui::TextField*>(reg->seekWidgetByName(name).get());
    };
    auto colour = [&](const char* label) {
        const engine::ccColor3B c = reg->seekWidgetByName(label)->getColor();
        return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    };
    // Leaving a field with this text: the check runs as the keyboard lets go.
    auto leave = [&](const char* name, const char* text) {
        engine::gui::TextField* f = field(name);
        ASSERT_NE(f, nullptr);
        f->setText(text);
        // The check runs when the field loses the keyboard, so the detach event is sent to the
        // dialog directly.
        reg->OnTFEvent(f, engine::gui::TEXTFIELD_EVENT_DETACH_WITH_IME);
    };
    // These are the label colours as "r,g,b" strings: red for refused, green for accepted, neutral
    // for waiting.
    const std::string red = "255,0,0", green = "0,255,0", neutral = "242,179,88";
    struct Step {
        const char* field;
        const char* text;
        const char* label;
        std::string colour;
        std::string account, password, contact; // what is kept afterwards
    };
    // The account keeps the last valid value, lowercased, and a refused entry does not erase it.
    // The password is kept only once the repeat matches. Changing the first password again sets
    // the repeat label back to neutral and drops the kept password until the repeat is left again.
    // The contact is kept once it passes its check.
    const Step steps[] = {
        {"txt_username", "abc", "Label_24_0", red, "", "", ""},
        {"txt_username", "New.User", "Label_24_0", green, "new.user", "", ""},
        {"txt_username", "bad name", "Label_24_0", red, "new.user", "", ""},
        {"txt_password", "12345", "Label_24_0_0_1", red, "new.user", "", ""},
        {"txt_password", "secret1", "Label_24_0_0_1", green, "new.user", "", ""},
        {"txt_password_1", "secret2", "Label_24", red, "new.user", "", ""},
        {"txt_password_1", "secret1", "Label_24", green, "new.user", "secret1", ""},
        {"txt_password", "secret1", "Label_24", neutral, "new.user", "", ""}, // must be repeated again
        {"txt_password_1", "secret1", "Label_24", green, "new.user", "secret1", ""},
        {"txt_contact", "a&b", "Label_24_0_0", red, "new.user", "secret1", ""},
        {"txt_contact", "me@x", "Label_24_0_0", green, "new.user", "secret1", "me@x"},
    };
    for (const Step& s : steps) {
        const std::string what = std::string(s.field) + " \"" + s.text + "\"";
        leave(s.field, s.text);
        EXPECT_EQ(colour(s.label), s.colour) << what;
        EXPECT_EQ(reg->account(), s.account) << what;
        EXPECT_EQ(reg->password(), s.password) << what;
        EXPECT_EQ(reg->contact(), s.contact) << what;
    }
    // The repeated password field keeps its text after the checks.
    EXPECT_EQ(field("txt_password_1")->getStringValue(), std::string("secret1"));

    // The button answers only once the agreement is ticked.
    engine::gui::Widget* button = reg->seekWidgetByName("btn_login").get();
    // The button ignores touches until the agreement is ticked.
    EXPECT_FALSE(button->isTouchEnabled());
    auto* agree = dynamic_cast<engine::gui::CheckBox*>(reg->seekWidgetByName("chk_agree").get());
    ASSERT_NE(agree, nullptr);
    tap(login, agree);
    EXPECT_TRUE(button->isTouchEnabled());

    server.expect<C2S_Login>([](const C2S_Login& m) {
        EXPECT_EQ(m.account, "new.user");
        EXPECT_EQ(m.password, makeSignString(getGPlatformStr(), "secret1", "me@x"));
    });
    tap(login, button);
    ASSERT_TRUE(until([&] { return server.done(); })) << server.failureText();
    EXPECT_TRUE(server.failures().empty()) << server.failureText();
}

} // namespace scene_login_test
