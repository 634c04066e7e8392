// The scene overlay: the heartbeat on a stepped wall clock against the fake
// game server, the keys, the server messages it handles first (recharge
// notices, prompts, currency changes), a rotation, and the services it
// gives the server link.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/AppDelegate.h"
#include "Classes/AppState.h"
#include "Classes/network/NetServices.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/scene/hoverlayer/ImplHelperOverlayer.h"
#include "Classes/scene/hoverlayer/MainSceneHooks.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/CCDirector.h"
#include "extensions/studio/GUI/UIWidgets/UITextField.h"
#include "engine/platform/CCEGLView.h"
#include "proj.linux/LocalPackages.h"
#include "proj.linux/PlatformBridge.h"
#include "tests/Classes/TableTestSupport.h"
#include "tests/Classes/scene/hoverlayer/UIFrameworkTestSupport.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/NetTestUtil.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PollUntil.h"

namespace overlay_test {

using namespace engine;
using namespace protocol::game_server;
using testsupport::FakeGameServer;

namespace {

// Records the messages that reach the handlers after the overlay's.
class LaterHandler : public CCObject {
public:
    void OnRecv(MsgDispatcher::MsgData& msg)
    {
        seen.push_back(msg.GetMsgId());
        if (msg.GetMsgId() == 0 && onClose)
            onClose();
    }
    std::vector<unsigned int> seen;
    std::function<void()> onClose; // at the close notice (id 0)
};

// A screen that counts the rotations it is told about.
class CountingScreen : public UILayerEx {
public:
    static CountingScreen* create()
    {
        CountingScreen* s = new CountingScreen();
        s->init();
        s->autorelease();
        return s;
    }
    void OnChangeDeviceOrientation(ScreenOrientation o) override { seen.push_back(o); }
    std::vector<int> seen;
};

class OverlayTest : public uifwtest::UIFrameworkTest {
protected:
    void SetUp() override
    {
        g_appState.destroy();
        g_appState->screenOrientation = 1;
        resetNetServices();
        OverlayGlobals& g = overlayGlobals();
        g.lastPing = 0;
        g.pingSequence = 0;
        g.currentOrientation = g.requestedOrientation = SCREENT_INIT;
        ImplHelperOverlayer::wallClock() = [this] { return clock; };
        LocalAnalytics::reset();
        uifwtest::UIFrameworkTest::SetUp();
        if (HasFatalFailure()) return;
        impl = ImplHelperOverlayer::sharedImplOverlayer();
        ASSERT_NE(impl, nullptr);
        for (unsigned id : {10u, 52u, 99u})
            link.RegMsgDelegate(id, &later, msgdispatch_selector(LaterHandler::OnRecv));
        strings({{"SD_BackToLogin", "Back to the login?"}, {"SD_QuitTips", "Quit the game?"}});
    }
    void TearDown() override
    {
        link.UnregAllMsgDelegate(&later);
        ImplHelperOverlayer::wallClock() = nullptr;
        mainSceneHooks().sceneMainExists = nullptr;
        mainSceneHooks().pushFloatInfo = nullptr;
        // Back to the test window's shape.
        if (CCEGLView* view = director->getOpenGLView()) {
            view->setFrameSize(960, 640);
            view->setDesignResolutionSize(960, 640, kResolutionShowAll);
        }
        uifwtest::UIFrameworkTest::TearDown();
        g_Disconnect();
        loop.step(0);
        resetNetServices();
        TemplateData::purge();
    }

    // A server frame handed to the dispatcher as the socket would.
    template <class M>
    void deliver(M msg)
    {
        const std::string frame = testsupport::frameOf(msg);
        char* bytes = new char[frame.size()];
        std::memcpy(bytes, frame.data(), frame.size());
        link.OnMessage(bytes, frame.size());
    }
    void deliverJson(const std::string& text)
    {
        S2C_JsonMsg msg;
        msg.json = text;
        deliver(msg);
    }

    // The boxes on the overlay, newest first.
    std::vector<PopupMessageBox*> boxes()
    {
        std::vector<PopupMessageBox*> out;
        for (UILayerEx::UIPopupLayer* p = overlay->GetPopupStack(); p; p = p->GetParent())
            if (auto* box = dynamic_cast<PopupMessageBox*>(p)) out.push_back(box);
        return out;
    }

    testsupport::NetFrameLoop loop;
    ServerLink link;
    LaterHandler later;
    ImplHelperOverlayer* impl = nullptr;
    long long clock = 1000;
};

TEST_F(OverlayTest, HeartbeatGoesOutFirstThenEveryFifteenWholeSecondsAndWhenTheClockGoesBack)
{
    FakeGameServer server;
    for (unsigned int n = 0; n < 4; ++n)
        server.expect<C2S_Ping>([n](const C2S_Ping& m) { EXPECT_EQ(n, m.counter); });
    ASSERT_TRUE(g_Connect("127.0.0.1", server.port()));
    ASSERT_TRUE(testsupport::pollUntil([] { return g_IsConnected(); }, loop.pump()));

    // A fresh start: the last ping lies at the epoch.
    overlayGlobals().lastPing = 0;
    overlayGlobals().pingSequence = 0;
    struct Step {
        long long clock;
        bool demo;
        unsigned int sequenceAfter;
    } steps[] = {
        {1000, false, 1},  // first frame
        {1014, false, 1},  // 14 whole seconds
        {1014, false, 1},
        {1015, true, 2},   // 15: out, even in the demo map
        {1029, false, 2},
        {1030, false, 3},
        {900, false, 4},   // the clock went back
        {901, false, 4},
    };
    for (const Step& s : steps) {
        clock = s.clock;
        g_SetInDemoMap(s.demo);
        impl->update(1.0f / 24);
        EXPECT_EQ(g_GetInDemoMap(), s.demo) << "the demo-map flag is put back";
        EXPECT_EQ(overlayGlobals().pingSequence, s.sequenceAfter) << "at " << s.clock;
        g_SetInDemoMap(false);
    }
    ASSERT_TRUE(testsupport::pollUntil([&] { return server.done(); }, loop.pump()));
    EXPECT_TRUE(server.failures().empty()) << server.failureText();
    loop.step(0.1f);
    EXPECT_EQ(server.received().size(), 4u);
}

TEST_F(OverlayTest, ARechargeQueryGoesOutOnceUntilAnsweredOrFiveSecondsPass)
{
    FakeGameServer server;
    server.expect<C2S_QueryCharge>([](const C2S_QueryCharge& m) {
        EXPECT_EQ(60u, m.amount);
        EXPECT_EQ("gems-60", m.productInfo);
    });
    server.expect<C2S_QueryCharge>([](const C2S_QueryCharge& m) { EXPECT_EQ(61u, m.amount); });
    server.expect<C2S_QueryCharge>([](const C2S_QueryCharge& m) { EXPECT_EQ(63u, m.amount); });
    ASSERT_TRUE(g_Connect("127.0.0.1", server.port()));
    ASSERT_TRUE(testsupport::pollUntil([] { return g_IsConnected(); }, loop.pump()));
    overlayGlobals().purchaseBusy = false;
    overlayGlobals().purchaseGuardUntil = 0;
    overlayGlobals().pacedTime = 0;

    UIHelperOverlayer::showPayView(60, "gems-60");
    impl->update(1.0f);
    UIHelperOverlayer::showPayView(99, "gems-99");  // 1 s later: still busy
    UIHelperOverlayer::showPayView(98, nullptr);     // no product: nothing
    for (int i = 0; i < 5; ++i) impl->update(1.0f);
    UIHelperOverlayer::showPayView(61, "gems-61");  // 6 s later
    S2C_QueryCharge refused;  // amount 0: nothing to pay, but the mark clears
    deliver(refused);
    UIHelperOverlayer::showPayView(63, "gems-63");
    ASSERT_TRUE(testsupport::pollUntil([&] { return server.done(); }, loop.pump()));
    EXPECT_TRUE(server.failures().empty()) << server.failureText();
    loop.step(0.1f);
    size_t queries = 0;
    for (const auto& f : server.received())
        if (!f.bytes.empty() && f.bytes[0] == 6) ++queries;
    EXPECT_EQ(queries, 3u);
}

TEST_F(OverlayTest, RestoresOnceAfterTheForegroundAndCapturesOneFadeAtATime)
{
    testsupport::LogCapture log;
    impl->update(1.0f / 24);
    ImplHelperOverlayer::markNeedRestore();
    impl->update(1.0f / 24);
    impl->update(1.0f / 24);
    EXPECT_EQ(log.count("finaly restore"), 1);

    auto captures = [&] {
        int n = 0;
        CCObject* obj = nullptr;
        CCARRAY_FOREACH(scene->getChildren(), obj)
        {
            if (static_cast<CCNode*>(obj)->getZOrder() == 999) ++n;
        }
        return n;
    };
    overlayGlobals().captureUntil = 0;
    UIHelperOverlayer::CaptureAndFadeOut(0.5f);
    UIHelperOverlayer::CaptureAndFadeOut(0.5f);  // the first still fades
    EXPECT_EQ(captures(), 1);
    for (int i = 0; i < 4; ++i) step(0.3f);
    EXPECT_EQ(captures(), 0) << "the picture removes itself after its fade";
    impl->update(0.6f);
    UIHelperOverlayer::CaptureAndFadeOut(0.5f);
    EXPECT_EQ(captures(), 1);
}

TEST_F(OverlayTest, ATouchDetachesTheKeyboardAndOnlyItsOwnTouchesEnd)
{
    gui::UICCTextField* field = gui::UICCTextField::create("name", "sans", 20);
    ASSERT_NE(field, nullptr);
    scene->addChild(field);
    field->attachWithIME();
    g_activeTextField = field;
    // A touch on nothing of the overlay's own: the keyboard goes, the touch
    // is left to the layers below.
    EXPECT_FALSE(impl->ccTouchBegan(at(5, 5), nullptr));
    EXPECT_EQ(g_activeTextField, nullptr);
    impl->ccTouchEnded(at(5, 5), nullptr);

    // A touch on a button of the overlay's own tree is claimed and ends there.
    ShowMessage("tap me");
    ASSERT_EQ(boxes().size(), 1u);
    gui::Widget* close = seek(boxes()[0]->GetRootWidget(), "btn_close");
    ASSERT_NE(close, nullptr);
    const CCPoint p = close->getWorldPosition();
    EXPECT_TRUE(impl->ccTouchBegan(at(p.x, p.y), nullptr));
    impl->ccTouchEnded(at(p.x, p.y), nullptr);
    step(0.5f);
    EXPECT_TRUE(boxes().empty()) << "the box's button closed it";
}

// The message text of a box.
std::string boxText(PopupMessageBox* box)
{
    std::vector<gui::Widget*> todo{UIHelperOverlayer::seekWidgetByName(box->GetRootWidget(), "pnl_message").get()};
    while (!todo.empty()) {
        gui::Widget* w = todo.back();
        todo.pop_back();
        if (!w) continue;
        if (auto* rich = dynamic_cast<UIStaticRichText*>(w)) return rich->getStringValue();
        CCObject* obj = nullptr;
        CCARRAY_FOREACH(w->getChildren(), obj) todo.push_back(dynamic_cast<gui::Widget*>(obj));
    }
    return "?";
}

TEST_F(OverlayTest, HelpTipsAreLookedUpByLayoutAndWidgetName)
{
    layout(uifwtest::dialogDescription("Dlg_Help_h"), layoutgen::Generation::Newer);
    gui::Widget* root = FuncAssemble::singleton()->LoadWidgetFromJsonFile("Dlg_Help_h.json");
    ASSERT_NE(root, nullptr);
    gui::Widget* loose = sized("panelOfMine", 10, 10);
    gui::Widget* inLoose = sized("Btn", 5, 5);
    loose->addChild(inLoose);
    loose->retain();
    struct Case {
        CCObject* sender;
        std::string key;  // the box that stands in for a missing tip shows it
    } cases[] = {
        {seek(root, "btnClose"), "dlg_help:btnclose"},
        {seek(root, "pnl_a:ok"), "dlg_help:ok"},
        {inLoose, "panelofmine:btn"},
        {CCNode::create(), ""},  // not a widget: nothing
    };
    for (const Case& c : cases) {
        overlay->ClearPopup();
        UIHelperOverlayer::ShowHelpTips(c.sender);
        if (c.key.empty()) {
            EXPECT_TRUE(boxes().empty());
            continue;
        }
        ASSERT_EQ(boxes().size(), 1u) << c.key;
        EXPECT_EQ(boxText(boxes()[0]), c.key);
    }
    loose->release();
}

TEST_F(OverlayTest, ServesTheGameClockAndTheDisconnectPopupsLook)
{
    InstallOverlayServices();
    const double before = UIHelperOverlayer::GetGameTime();
    const double linkTime = netGameTime();
    EXPECT_GE(linkTime, before);
    EXPECT_LT(linkTime - before, 1.0);

    netServices().openDisconnectPopup("lost: server closed");
    ASSERT_NE(overlay->GetPopupStack(), nullptr);
    EXPECT_EQ(OverlayDisconnectPopupText(), "lost: server closed");
    netServices().setDisconnectPopupText("retry in 7");
    EXPECT_EQ(OverlayDisconnectPopupText(), "retry in 7");
    netServices().closeDisconnectPopup();
    EXPECT_EQ(overlay->GetPopupStack(), nullptr);
    EXPECT_EQ(OverlayDisconnectPopupText(), "");

    // A box opened above the popup does not keep it open.
    netServices().openDisconnectPopup("lost again");
    ShowMessage("a prompt");
    ASSERT_EQ(boxes().size(), 1u);
    netServices().closeDisconnectPopup();
    EXPECT_EQ(overlay->GetPopupStack(), nullptr);
    ASSERT_TRUE(AppDelegate::hooks().reloadFontTexture);
    AppDelegate::hooks() = AppDelegate::Hooks();
}

// The overlay goes with its scene (the client's end) while the link is
// up: its own disconnect's close is no drop, and what the close notice's
// handlers ask for (a box, the disconnect popup) finds no overlay instead
// of making a new one, with its popup, that nothing would free.
TEST_F(OverlayTest, AnOverlayBeingDestroyedMakesNoNewOneForWhatItsDisconnectReports)
{
    InstallOverlayServices();
    FakeGameServer server;
    ASSERT_TRUE(g_Connect("127.0.0.1", server.port()));
    ASSERT_TRUE(testsupport::pollUntil([] { return g_IsConnected(); }, loop.pump()));
    std::vector<std::string> calls;
    later.onClose = [&] {
        calls.push_back(UIHelperOverlayer::isInitialized() ? "overlay" : "none");
        ShowMessage("the server is gone");
        netServices().openDisconnectPopup("lost: closed");
    };
    link.RegMsgDelegate(0, &later, msgdispatch_selector(LaterHandler::OnRecv));
    testsupport::LogCapture log;
    scene->removeAllChildren(); // the overlay's last holder
    drain();
    EXPECT_EQ(std::vector<std::string>{"none"}, calls);
    EXPECT_FALSE(UIHelperOverlayer::isInitialized()) << "an overlay was made during the old one's end";
    EXPECT_EQ(OverlayDisconnectPopupText(), "");
    EXPECT_TRUE(log.contains("overlay: asked for while it is being destroyed")) << ::testing::PrintToString(log.lines());
    // After its end, an overlay is made anew when asked for.
    EXPECT_NE(UIHelperOverlayer::sharedLayerEx(), nullptr);
    UIHelperOverlayer::attachToScene(scene);
    impl = ImplHelperOverlayer::sharedImplOverlayer();
    overlay = UIHelperOverlayer::sharedLayerEx();
    AppDelegate::hooks() = AppDelegate::Hooks();
}

TEST_F(OverlayTest, BackKeyAsksByTheSceneAndMenuKeyCountsToTheStatistics)
{
    std::vector<std::string> calls;
    netServices().enterLoginScene = [&] { calls.push_back("enter login"); };

    // In the main scene: back to the login on confirmation.
    mainSceneHooks().sceneMainExists = [] { return true; };
    impl->keyBackClicked();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0]->getType(), MBT_OKCANCEL);
    boxes()[0]->Onbtn_close(nullptr);  // the yes button
    step(0.5f);
    EXPECT_EQ(calls, std::vector<std::string>{"enter login"});
    EXPECT_TRUE(boxes().empty());

    // At the login: the keypad waits for the answer.
    mainSceneHooks().sceneMainExists = nullptr;
    impl->keyBackClicked();
    EXPECT_FALSE(impl->isKeypadEnabled());
    ASSERT_EQ(boxes().size(), 1u);
    boxes()[0]->Onbtn_cancel(nullptr);
    step(0.5f);
    EXPECT_TRUE(impl->isKeypadEnabled());
    EXPECT_EQ(calls.size(), 1u);

    // Menu key: the first press opens a window, the fifth within it turns
    // the frame statistics on, the seventh the texture statistics.
    overlayGlobals().menuKeyWindowStart = -100;
    std::string seen;
    for (int press = 1; press <= 7; ++press) {
        impl->keyMenuClicked();
        seen += std::string(director->isDisplayStats() ? "F" : "-") + (AppDelegate::getShowDisplayStats() ? "T" : "-") + " ";
    }
    EXPECT_EQ(seen, "-- -- -- -- F- F- FT ");
    overlayGlobals().menuKeyWindowStart = -100;
    impl->keyMenuClicked();
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_FALSE(AppDelegate::getShowDisplayStats());
}

TEST_F(OverlayTest, RechargeNoticesReportOnceAndWrongTypesReportNothing)
{
    const std::string platform = getPlatformStr();
    struct Case {
        const char* what;
        std::string json;
        std::vector<std::string> events;
        bool handled;
    };
    const Case cases[] = {
        {"GM order", R"({"ptype":"ChargeNotify","data":{"amount":60,"realAmount":6,"orderId":"gm_77"}})",
         {"onChargeRequest|gm_77|钻石|6|CNY|6|GM", "onChargeSuccess|gm_77"}, true},
        {"platform order", R"({"ptype":"ChargeNotify","data":{"amount":305,"realAmount":30,"orderId":"gmx1"}})",
         {"onChargeRequest|gmx1|钻石|30|CNY|30|" + platform, "onChargeSuccess|gmx1"}, true},
        {"no amount", R"({"ptype":"ChargeNotify","data":{"amount":0,"orderId":"o1"}})", {}, true},
        {"wrong types", R"({"ptype":"ChargeNotify","data":{"amount":"60","realAmount":[],"orderId":5}})", {}, true},
        {"data not an object", R"({"ptype":"ChargeNotify","data":[1,2,3]})", {}, true},
        {"no data", R"({"ptype":"ChargeNotify"})", {}, true},
        {"another type", R"({"ptype":"notice","data":{"amount":60,"orderId":"o2"}})", {}, false},
        {"ptype not a text", R"({"ptype":7})", {}, false},
        {"an array", R"([1,2])", {}, false},
        {"not JSON", R"({"ptype":"ChargeNotify",)", {}, false},
    };
    for (const Case& c : cases) {
        LocalAnalytics::reset();
        later.seen.clear();
        deliverJson(c.json);
        EXPECT_EQ(LocalAnalytics::events(), c.events) << c.what;
        EXPECT_EQ(later.seen.empty(), c.handled) << c.what;
    }
}

TEST_F(OverlayTest, CurrencyChangesAndPromptsGoOnToLaterHandlers)
{
    struct Case {
        uint32_t kind, amount;
        const char* reason;
        std::vector<std::string> events;
    } cases[] = {
        {0, 50, "quest", {"onReward|50|quest"}},
        {2, 50, "quest", {"onReward|50|[绑定]quest"}},
        {1, 300, "Potion", {"onPurchase|Potion|1|300"}},
        {3, 300, "Potion", {"onPurchase|[绑定]Potion|1|300"}},
        {4, 300, "Potion", {}},
    };
    for (const Case& c : cases) {
        LocalAnalytics::reset();
        later.seen.clear();
        S2C_OnCurrencyChange change;
        change.changeType = c.kind;
        change.amount = c.amount;
        change.reason = c.reason;
        deliver(change);
        EXPECT_EQ(LocalAnalytics::events(), c.events) << "kind " << c.kind;
        EXPECT_EQ(later.seen, std::vector<unsigned int>{52}) << "kind " << c.kind;
    }

    // A prompt reaches the overlay through the dispatcher and stays
    // unhandled for the handlers after it.
    std::vector<std::string> floats;
    mainSceneHooks().pushFloatInfo = [&](const std::string& t) { floats.push_back(t); };
    tabletest::TableDir dir;
    const std::string path =
        dir.table("prompt_message.txt", "$id\tkey\tmessage\tshowMode\titemId\taeffect\n9\tK\tHello {0}\t0\t\t\n");
    ASSERT_TRUE(TemplateData::Instance()->prompts().LoadFromFile(path.c_str()));
    later.seen.clear();
    const std::string body = testsupport::packedOf(S2C_SendPlayerPromptMessage{}).substr(0, 1) +
                             std::string("\x09\xA3" "Ann\xC0", 6);
    const std::string frame = testsupport::frameOfPayload(body, false);
    char* bytes = new char[frame.size()];
    std::memcpy(bytes, frame.data(), frame.size());
    link.OnMessage(bytes, frame.size());
    EXPECT_EQ(floats, std::vector<std::string>{"Hello Ann"});
    EXPECT_EQ(later.seen, std::vector<unsigned int>{10});
}

TEST_F(OverlayTest, RotationSwapsTheWindowTurnsTheSceneAndTellsScreensOnce)
{
    CountingScreen* onStage = CountingScreen::create();
    scene->addChild(onStage);
    CountingScreen* offStage = CountingScreen::create();
    offStage->retain();
    step(0);
    onStage->seen.clear();
    EXPECT_EQ(impl->GetCurDeviceOrientation(), 1);
    CCEGLView* view = director->getOpenGLView();

    // The current orientation again: nothing happens.
    UIHelperOverlayer::SetNewDeviceOrientation(SCREEN_TWITTERLATORLEFT);
    impl->update(1.0f / 24);
    EXPECT_EQ(scene->getRotation(), 0);
    EXPECT_TRUE(onStage->seen.empty());

    // To portrait: the window stands up, the design turns, the scene turns
    // back from -90 degrees.
    UIHelperOverlayer::SetNewDeviceOrientation(SCREEN_PORTRAITOP);
    impl->update(1.0f / 24);
    EXPECT_EQ(impl->GetCurDeviceOrientation(), 0);
    EXPECT_EQ(view->getFrameSize().width, 640);
    EXPECT_EQ(view->getFrameSize().height, 960);
    EXPECT_EQ(view->getDesignResolutionSize().width, 640);
    EXPECT_EQ(scene->getRotation(), 90);  // from 1 to 0
    EXPECT_EQ(scene->getContentSize().height, 960);
    EXPECT_EQ(onStage->seen, std::vector<int>{0});
    EXPECT_FALSE(UIHelperOverlayer::IsScreenLandscape());

    // Out of range is held to 3; the screen that was off stage catches up
    // once when it enters.
    UIHelperOverlayer::SetNewDeviceOrientation(7);
    impl->update(1.0f / 24);
    EXPECT_EQ(impl->GetCurDeviceOrientation(), 3);
    EXPECT_EQ(view->getFrameSize().width, 960);
    EXPECT_EQ(scene->getRotation(), 90);  // from 0 to 3
    EXPECT_EQ(onStage->seen, (std::vector<int>{0, 3}));
    EXPECT_TRUE(UIHelperOverlayer::IsScreenInverse());
    scene->addChild(offStage);
    EXPECT_EQ(offStage->seen, std::vector<int>{3});
    for (int i = 0; i < 3; ++i) step(0.3f);  // the first step only starts the action
    EXPECT_EQ(scene->getRotation(), 0) << "the scene turns back within half a second";
    EXPECT_EQ(onStage->seen.size(), 2u);
    offStage->release();
}

// The platform's orientation lock (the channel login asks for portrait
// with it) turns the open window as a device turn would.
TEST_F(OverlayTest, OrientationLockTurnsTheOpenWindow)
{
    InstallOverlayServices(); // as the application does at launch
    step(0);
    CCEGLView* view = director->getOpenGLView();
    ASSERT_NE(view, nullptr);
    const struct {
        int index;
        int orientation;
        float width;
    } cases[] = {{0, 0, 640}, {1, 1, 960}, {2, 0, 640}, {3, 1, 960}};
    for (const auto& c : cases) {
        lockScreenOrientation(c.index);
        impl->update(1.0f / 24);
        EXPECT_EQ(impl->GetCurDeviceOrientation(), c.orientation) << "index " << c.index;
        EXPECT_EQ(view->getFrameSize().width, c.width) << "index " << c.index;
    }
}

} // namespace

} // namespace overlay_test
