// The layout loader and touch-event hub: cache keys and cache states, lookups
// by "layout:widget", handler registration, and what a dispatched touch does
// before and after the screen's handler.

#include <gtest/gtest.h>

#include <filesystem>

#include "Classes/CPSprite.h"
#include "Classes/GameDataServices.h"
#include "Classes/ccexception.h"
#include "Classes/network/NetServices.h"
#include "Classes/scene/hoverlayer/UIFrameworkServices.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/support/user_default/CCUserDefault.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "tests/Classes/scene/hoverlayer/UIFrameworkTestSupport.h"
#include "tests/support/LogCapture.h"

namespace func_assemble_test {

using namespace engine;
using engine::gui::Widget;

namespace {

// A screen that writes down what reaches it.
class RecordingLayer : public UILayerEx {
public:
    // Autoreleases the new layer so the caller holds no reference of its own; show() adds it to
    // the scene, and that child reference keeps it alive past drain().
    static RecordingLayer* make()
    {
        RecordingLayer* layer = new RecordingLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
    // Records "<widget name> <phase>". The names array is indexed by the event value, so it relies
    // on began, moved, ended and canceled having the values 0 to 3 in that order, as the expected
    // event lists below show.
    void onTouch(CCObject* sender, gui::TouchEventType event)
    {
        static const char* const names[] = {"began", "moved", "ended", "canceled"};
        events.push_back(std::string(static_cast<Widget*>(sender)->getName()) + " " + names[event]);
    }
    // Records only the ended phase, with the prefix "callback", so a test can see that the
    // dispatch callback ran after the handler's "ended" entry.
    void afterTouch(CCObject* sender, gui::TouchEventType event)
    {
        if (event == gui::TOUCH_EVENT_ENDED) events.push_back(std::string("callback ") + static_cast<Widget*>(sender)->getName());
    }
    std::vector<std::string> events;
};

// The screen's member function cast to the hub's selector type; most registrations below use it.
const FuncAssemble::SEL_Touch kOnTouch = static_cast<FuncAssemble::SEL_Touch>(&RecordingLayer::onTouch);

class FuncAssembleTest : public uifwtest::UIFrameworkTest {
protected:
    void SetUp() override
    {
        // The base fixture can fail fatally in its own SetUp; returning then keeps the layout and
        // hub steps from running on a half-built fixture.
        uifwtest::UIFrameworkTest::SetUp();
        if (HasFatalFailure()) return;
        // A generated dialog layout named dlg_test, which most tests load through path.
        path = layout(uifwtest::dialogDescription(), layoutgen::Generation::Newer);
        // The cast gives the tests the query methods of the implementation (cachedLayoutCount,
        // hasTouchHandler, hasPageViewHandler, getTouchBeginTime).
        hub = static_cast<FuncAssembleImpl*>(FuncAssemble::singleton());
    }

    // Loads the test layout and shows it on a recording layer of the scene.
    Widget* show()
    {
        // Each call makes a new screen. A test that calls show() twice gets a second screen, while
        // the hub may hand back the same cached tree.
        screen = RecordingLayer::make();
        scene->addChild(screen);
        // The load gives null while the cached tree is still attached somewhere (see the reuse
        // test), and then nothing is added to the screen.
        Widget* root = hub->LoadWidgetFromJsonFile(path.c_str());
        if (root) screen->addWidget(root);
        return root;
    }

    std::string path;
    FuncAssembleImpl* hub = nullptr;
    RecordingLayer* screen = nullptr;
};

TEST_F(FuncAssembleTest, LayoutKeysShareOneCacheEntry)
{
    // Each case maps a path to its cache key: the directory part goes (with either slash), and so
    // does the extension from the first dot, and the rest is lowercased. For example
    // "x\\b.ui.json" becomes "b", and "NewGui/Bag_H.json" becomes "bag_h", which keeps its "_h".
    const struct {
        const char* path;
        const char* key;
    } cases[] = {
        {"a/B.json", "b"}, {"b.json", "b"}, {"x\\b.ui.json", "b"}, {"NewGui/Bag_H.json", "bag_h"}, {"plain", "plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(FuncAssemble::MakeLayoutKey(c.path), c.key) << c.path;

    Widget* root = hub->LoadWidgetFromJsonFile((dir + "dlg_test.json").c_str());
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->getName(), "dlg_test");
    // A different path with the same key, "dlg_test", finds the tree loaded from dir +
    // "dlg_test.json", and the cache still holds one entry.
    EXPECT_EQ(hub->GetLoadedWidgetFromJsonFileName("x\\Dlg_Test.ui.json"), root);
    EXPECT_EQ(hub->cachedLayoutCount(), 1u);
    // Every widget finds the layout it lies in through the root's mark.
    EXPECT_STREQ(hub->GetRootWidgetJsonameFromSubWidget(uifwtest::UIFrameworkTest::seek(root, "pnl_a:ok")), "dlg_test");
    EXPECT_EQ(hub->GetRootWidgetFromSubWidget(uifwtest::UIFrameworkTest::seek(root, "note")), root);
    // A widget that no loaded layout built carries no root mark, so the name lookup gives null.
    EXPECT_EQ(hub->GetRootWidgetJsonameFromSubWidget(Widget::create()), nullptr);
}

TEST_F(FuncAssembleTest, LandscapeLayoutNameLosesItsSuffix)
{
    // The layout is generated under the name "dlg_test_h". The root keeps that name, but the name
    // read through the root's mark has lost "_h".
    const std::string landscape = layout(uifwtest::dialogDescription("dlg_test_h"), layoutgen::Generation::Newer);
    Widget* root = hub->LoadWidgetFromJsonFile(landscape.c_str());
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->getName(), "dlg_test_h");
    EXPECT_STREQ(hub->GetRootWidgetJsonameFromSubWidget(root), "dlg_test");
}

TEST_F(FuncAssembleTest, CachedTreeIsHandedOutOnceAtATimeAndItsTexturesFollowItsUse)
{
    testsupport::LogCapture log;
    Widget* root = show();
    ASSERT_NE(root, nullptr);
    // The tree from show() is still attached, so a second load gives null and logs the reuse
    // warning once.
    EXPECT_EQ(hub->LoadWidgetFromJsonFile(path.c_str()), nullptr);
    EXPECT_EQ(log.count("reusing widget ( dlg_test ) has parent"), 1);

    // Removing the root and draining the pool leaves the cache as the only holder of the tree.
    root->removeFromParent();
    drain();
    // Only the cache holds it now: released once, and it stays released.
    hub->UpdateWidgetCache();
    // The first update marks the unused tree kTagReleased, and a second update leaves that tag as
    // it is.
    EXPECT_EQ(root->getTag(), FuncAssemble::kTagReleased);
    hub->UpdateWidgetCache();
    EXPECT_EQ(root->getTag(), FuncAssemble::kTagReleased);

    // Loading again hands back the same tree, tagged kTagReused. Once it is attached to a screen,
    // the next update sets the tag to 0.
    EXPECT_EQ(hub->LoadWidgetFromJsonFile(path.c_str()), root);
    EXPECT_EQ(root->getTag(), FuncAssemble::kTagReused);
    screen->addWidget(root);
    hub->UpdateWidgetCache();
    EXPECT_EQ(root->getTag(), 0);
    // A screen that swapped the tree away marks it for release.
    root->setTag(FuncAssemble::kTagToRelease);
    // An attached tree that carries kTagToRelease goes to kTagReleased on the next update.
    hub->UpdateWidgetCache();
    EXPECT_EQ(root->getTag(), FuncAssemble::kTagReleased);
}

TEST_F(FuncAssembleTest, UnusedLoginLayoutsLeaveTheCacheOneAFrame)
{
    // Two login layouts plus dlg_test make three cache entries.
    for (const char* name : {"uilayerlogin", "uilayerlogin_h"}) {
        ASSERT_NE(hub->LoadWidgetFromJsonFile(layout(uifwtest::dialogDescription(name), layoutgen::Generation::Newer).c_str()),
                  nullptr);
    }
    ASSERT_NE(hub->LoadWidgetFromJsonFile(path.c_str()), nullptr);
    // Draining first leaves the three autoreleased roots held only by the cache, so each of them
    // counts as unused.
    drain();
    EXPECT_EQ(hub->cachedLayoutCount(), 3u);
    // Each update drops one unused login layout: 3, then 2, then 1. dlg_test stays cached, only
    // tagged kTagReleased.
    hub->UpdateWidgetCache();
    EXPECT_EQ(hub->cachedLayoutCount(), 2u);
    EXPECT_NE(hub->GetLoadedWidgetFromJsonFileName("dlg_test.json"), nullptr);
    hub->UpdateWidgetCache();
    EXPECT_EQ(hub->cachedLayoutCount(), 1u);
    EXPECT_EQ(hub->GetLoadedWidgetFromJsonFileName("dlg_test.json")->getTag(), FuncAssemble::kTagReleased);
}

TEST_F(FuncAssembleTest, CombinedNamesReportWhatIsMissing)
{
    Widget* root = hub->LoadWidgetFromJsonFile(path.c_str());
    ASSERT_NE(root, nullptr);
    // The error codes are -1 for a name without a widget part, -2 for an unknown layout and -3 for
    // an unknown widget. A found widget leaves the 99 that was passed in untouched.
    const struct {
        const char* name;
        int error;
        bool found;
    } cases[] = {
        {"dlg_test", -1, false}, {"other:ok", -2, false}, {"dlg_test:nothing", -3, false},
        {"dlg_test:btn_help", 99, true}, {"dlg_test:note", 99, true},
    };
    for (const auto& c : cases) {
        int error = 99;
        Widget* widget = hub->GetWidgetByCombiname(c.name, &error);
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(widget != nullptr, c.found) << c.name;
    }
    // A null error pointer is accepted, and the widget is still found.
    EXPECT_EQ(hub->GetWidgetByCombiname("dlg_test:note", nullptr), seek(root, "note"));
}

TEST_F(FuncAssembleTest, HandlersOnlyForGameScreens)
{
    Widget* root = show();
    ASSERT_NE(root, nullptr);
    Widget* ok = seek(root, "pnl_a:ok");
    CCObject plain;
    // Neither a null target nor a plain CCObject is a game screen, so each throws ccexception, and
    // neither leaves a handler behind.
    for (CCObject* target : {static_cast<CCObject*>(nullptr), &plain}) {
        try {
            hub->RegTouchEvent(ok, target, kOnTouch);
            ADD_FAILURE() << "a target that is no game screen was taken";
        } catch (const ccexception& e) {
            EXPECT_STREQ(e.what(), "RegTouchEvent recv non UILayerEx or UIWidgetEx listener!!!");
        }
    }
    EXPECT_FALSE(hub->hasTouchHandler(ok));
    hub->RegTouchEvent(ok, screen, kOnTouch);
    EXPECT_TRUE(hub->hasTouchHandler(ok));
    // Registering a handler also turns on touch for the widget.
    EXPECT_TRUE(ok->isTouchEnabled());
    // Unloading the tree drops the handlers below the root.
    hub->UnloadWidget(root);
    EXPECT_FALSE(hub->hasTouchHandler(ok));
}

TEST_F(FuncAssembleTest, ClickSoundsByLayoutAndWidgetName)
{
    Widget* root = show();
    ASSERT_NE(root, nullptr);
    // This button lies in no loaded layout, so it has no layout name to build a sound key from.
    gui::Button* loose = gui::Button::create();
    loose->setName("loose");
    const struct {
        Widget* widget;
        // The sound keys looked up, in order. "pnl_a:ok" first tries "dlg_test:ok", which joins
        // the layout name with the widget's own name and not its panel path, and then falls back
        // to the default. Each list holds one batch only, so began and moved look nothing up.
        std::vector<std::string> lookups;
    } cases[] = {
        {seek(root, "pnl_a:ok"), {"dlg_test:ok", "DefaultBtnClicked"}},
        {seek(root, "btnClose"), {"DefaultBtnClose"}},
        {seek(root, "chk"), {"DefaultBtnClicked"}},
        {loose, {"DefaultBtnClicked"}},
    };
    for (const auto& c : cases) {
        hub->RegTouchEvent(c.widget, screen, kOnTouch);
        // Cleared after registration and before dispatch, so only this widget's dispatch is
        // counted.
        uifwtest::soundLookups().clear();
        for (gui::TouchEventType e : {gui::TOUCH_EVENT_BEGAN, gui::TOUCH_EVENT_MOVED, gui::TOUCH_EVENT_ENDED})
            hub->EventDispatcher(c.widget, e);
        EXPECT_EQ(uifwtest::soundLookups(), c.lookups) << c.widget->getName();
    }
}

TEST_F(FuncAssembleTest, TouchesReachTheHandlerThenTheCallbackAndFlashTheButton)
{
    Widget* root = show();
    ASSERT_NE(root, nullptr);
    Widget* ok = seek(root, "pnl_a:ok");
    hub->RegTouchEvent(ok, screen, kOnTouch);
    hub->SetTouchEventDispatchCallback(screen, static_cast<FuncAssemble::SEL_Touch>(&RecordingLayer::afterTouch));
    // The child count before the touch, so the white flash shows up as exactly one new child.
    const unsigned int before = scene->getChildrenCount();

    const CCPoint p = ok->getWorldPosition();
    ASSERT_TRUE(screen->ccTouchBegan(at(p.x, p.y), nullptr));
    EXPECT_GT(hub->getTouchBeginTime(), 0.0);
    screen->ccTouchMoved(at(p.x + 16, p.y + 5), nullptr);
    // A move of 16 points along x keeps the touch start time, and 17 points clears it, so the drag
    // limit lies between them. Both moves still reach the handler as "moved".
    EXPECT_GT(hub->getTouchBeginTime(), 0.0) << "16 points is no drag";
    screen->ccTouchMoved(at(p.x + 17, p.y + 5), nullptr);
    EXPECT_EQ(hub->getTouchBeginTime(), 0.0);
    screen->ccTouchEnded(at(p.x, p.y), nullptr);
    EXPECT_EQ(screen->events,
              (std::vector<std::string>{"ok began", "ok moved", "ok moved", "ok ended", "callback ok"}));
    // The white flash goes on the running scene, above everything.
    ASSERT_EQ(scene->getChildrenCount(), before + 1);
    // The flash is the scene's last child: a CPSprite at z-order 10000.
    CCNode* flash = static_cast<CCNode*>(scene->getChildren()->lastObject());
    EXPECT_NE(dynamic_cast<CPSprite*>(flash), nullptr);
    EXPECT_EQ(flash->getZOrder(), 10000);
}

TEST_F(FuncAssembleTest, HelpButtonShowsTheHelpAndNothingElse)
{
    // The box's title is expected to come from "SD_HELP_TITLE_7" ("Seven") and not from the plain
    // title key.
    strings({{"SD_HELP_TITLE", "Help"}, {"SD_HELP_TITLE_7", "Seven"}, {"SD_HELP", "General help"}});
    Widget* root = show();
    ASSERT_NE(root, nullptr);
    Widget* help = seek(root, "btn_help");
    hub->RegTouchEvent(help, screen, kOnTouch);
    hub->SetTouchEventDispatchCallback(screen, static_cast<FuncAssemble::SEL_Touch>(&RecordingLayer::afterTouch));
    // Ending a touch on the help button opens the help box, and neither the handler nor the
    // dispatch callback records anything.
    hub->EventDispatcher(help, gui::TOUCH_EVENT_ENDED);
    EXPECT_TRUE(screen->events.empty());
    PopupMessageBox* box = dynamic_cast<PopupMessageBox*>(overlay->GetPopupStack());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getType(), MBT_OK);
    auto* title = dynamic_cast<gui::Label*>(seek(box->GetRootWidget(), "Image_4:lbl_title"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible());
    EXPECT_STREQ(title->getStringValue(), "Seven");
}

TEST_F(FuncAssembleTest, ADestroyedScreenTakesItsHandlersAlong)
{
    Widget* root = show();
    ASSERT_NE(root, nullptr);
    Widget* ok = seek(root, "ok");
    // This screen is never added to the scene, so the release and drain below destroy it, and with
    // it its handler and its dispatch callback.
    RecordingLayer* other = RecordingLayer::make();
    other->retain();
    hub->RegTouchEvent(ok, other, kOnTouch);
    hub->SetTouchEventDispatchCallback(other, kOnTouch);
    other->release();
    drain();
    EXPECT_FALSE(hub->hasTouchHandler(ok));
    // Dispatching after the screen is gone must reach no freed object.
    hub->EventDispatcher(ok, gui::TOUCH_EVENT_ENDED);  // reaches nobody, and nothing dangles
}

// The cached layout outlives the screen that bound it (logging out and in
// again makes the login screen anew on the same tree): the next screen that
// binds it without overwriting finds its buttons unbound, and a tap reaches it.
TEST_F(FuncAssembleTest, ACachedLayoutBindsAgainForTheNextScreen)
{
    Widget* root = show();
    ASSERT_NE(root, nullptr);
    Widget* ok = seek(root, "pnl_a:ok");
    // The third argument false spares buttons that already have a listener of their own.
    TraverseAll(root, BindButtons(screen, kOnTouch, false));
    root->removeFromParent();
    screen->removeFromParent(); // the first screen is gone, its tree stays cached
    drain();
    // Destroying the first screen clears both the hub's entry and the widget's listener. Without
    // that, the false flag below would skip ok and the tap would reach nobody.
    EXPECT_FALSE(hub->hasTouchHandler(ok));
    EXPECT_EQ(ok->getTouchEventListener(), nullptr) << "no listener is left calling a hub that forgot it";

    Widget* again = show();
    ASSERT_EQ(again, root);
    TraverseAll(again, BindButtons(screen, kOnTouch, false));
    const CCPoint p = ok->getWorldPosition();
    ASSERT_TRUE(screen->ccTouchBegan(at(p.x, p.y), nullptr));
    screen->ccTouchEnded(at(p.x, p.y), nullptr);
    EXPECT_EQ(screen->events, (std::vector<std::string>{"ok began", "ok ended"}));

    // A listener of the widget's own is no binding of the hub: unbinding
    // the screen leaves it.
    Widget* help = seek(again, "btn_help");
    // This listener is set on the widget directly, not through the hub, so UnRegAllEvent leaves it
    // while it clears ok.
    help->addTouchEventListener(screen, kOnTouch);
    hub->UnRegAllEvent(screen);
    EXPECT_EQ(help->getTouchEventListener(), screen);
    EXPECT_EQ(ok->getTouchEventListener(), nullptr);
}

// A widget destroyed while its screen lives takes its handlers along at
// once: no entry is left for a later widget at the same address to inherit.
TEST_F(FuncAssembleTest, ADestroyedWidgetTakesItsHandlersAlong)
{
    Widget* root = show();
    ASSERT_NE(root, nullptr);
    gui::Button* button = gui::Button::create();
    // A plain widget serves as the page-view entry; the hub's page-view map takes any widget.
    Widget* pages = Widget::create(); // a page-view entry on a plain widget
    button->retain();
    pages->retain();
    hub->RegTouchEvent(seek(root, "ok"), screen, kOnTouch);
    hub->RegTouchEvent(button, screen, kOnTouch);
    hub->RegPageViewEvent(pages, screen, nullptr);
    ASSERT_TRUE(hub->hasTouchHandler(button));
    ASSERT_TRUE(hub->hasPageViewHandler(pages));
    // The addresses are kept only to query the hub after the objects are destroyed; they are never
    // dereferenced.
    const CCObject* buttonAddress = button;
    const CCObject* pagesAddress = pages;
    button->release();
    pages->release();
    drain();
    EXPECT_FALSE(hub->hasTouchHandler(const_cast<CCObject*>(buttonAddress)));
    EXPECT_FALSE(hub->hasPageViewHandler(const_cast<CCObject*>(pagesAddress)));
    EXPECT_TRUE(hub->hasTouchHandler(seek(root, "ok"))) << "the screen's living widgets keep theirs";
}

TEST_F(FuncAssembleTest, BindButtonsTakesButtonsOnlyAndCanSpareBoundOnes)
{
    Widget* root = show();
    ASSERT_NE(root, nullptr);
    Widget* help = seek(root, "btn_help");
    help->addTouchEventListener(screen, kOnTouch);
    // Only buttons get bound: chk and note stay without handlers. btn_help keeps its own listener
    // because of false, and true binds it as well.
    TraverseAll(root, BindButtons(screen, kOnTouch, false));
    EXPECT_TRUE(hub->hasTouchHandler(seek(root, "pnl_a:ok")));
    EXPECT_TRUE(hub->hasTouchHandler(seek(root, "btnClose")));
    EXPECT_FALSE(hub->hasTouchHandler(help));
    EXPECT_FALSE(hub->hasTouchHandler(seek(root, "chk")));
    EXPECT_FALSE(hub->hasTouchHandler(seek(root, "note")));
    TraverseAll(root, BindButtons(screen, kOnTouch, true));
    EXPECT_TRUE(hub->hasTouchHandler(help));
}

} // namespace

namespace {

// Layout values of the wrong JSON type read as their defaults or fail the
// load with a log line; they never reach the JSON library's assertions.
TEST_F(FuncAssembleTest, LayoutValuesOfTheWrongTypeAreSafe)
{
    // Bodies of the wrong shape: an array at the top, a string widget tree, and numbers, arrays or
    // booleans where strings, objects or numbers belong.
    const char* const bodies[] = {
        "[]",
        "{\"widgetTree\": \"root\"}",
        "{\"version\": 7, \"textures\": {\"a\": 1}, \"designWidth\": \"wide\", \"widgetTree\": {\"classname\": 5, "
        "\"options\": []}}",
        "{\"version\": \"1.0.0.0\", \"widgetTree\": {\"classname\": \"Panel\", \"options\": {\"name\": 3, \"width\": "
        "\"x\", \"tag\": true}, \"children\": {\"classname\": \"Button\"}}}",
    };
    int n = 0;
    for (const char* body : bodies) {
        const std::string file = write("bad" + std::to_string(n++) + ".json", body);
        Widget* root = hub->LoadWidgetFromJsonFile(file.c_str());
        // Either outcome is allowed, but the cache must agree with it: the loaded root is cached,
        // and a failed load leaves no entry.
        if (root) {
            EXPECT_EQ(hub->GetLoadedWidgetFromJsonFileName(file.c_str()), root);
        } else {
            EXPECT_EQ(hub->GetLoadedWidgetFromJsonFileName(file.c_str()), nullptr) << body;
        }
    }
}

} // namespace


namespace {

// A screen whose handler notes whether a message box was already up.
class GuideWatcher : public RecordingLayer {
public:
    // Records at the ended phase whether a popup was already on the overlay when the handler ran.
    void onPress(CCObject* sender, gui::TouchEventType event)
    {
        if (event == gui::TOUCH_EVENT_ENDED)
            events.push_back(std::string(static_cast<Widget*>(sender)->getName()) +
                             (UIHelperOverlayer::sharedLayerEx()->GetPopupStack() ? " after the guide" : " alone"));
    }
};

// One-time guide messages of a pressed button come before or after its
// handler, as each guide asks.
TEST_F(FuncAssembleTest, GuideMessagesComeBeforeOrAfterTheHandler)
{
    // The user data goes to a temporary folder, so the record of guides already shown starts empty
    // and is removed at the end.
    const std::string userData = dir + "userdata/";
    std::filesystem::create_directories(userData);
    engine::CCFileUtilsLinux::setDataDirectory(userData);
    InstallUIFrameworkServices();
    gameDataServices().mainSceneExists = [] { return true; };
    // The guide table has a header row and two rows. ok has 0 in its bora column and btnClose has
    // 1. The expectations below show that 0 puts the guide's message before the handler ("after
    // the guide") and 1 puts it after ("alone").
    const std::string guides = write("guide.txt", "\xEF\xBB\xBF$name\ttype\tlevel\tfight\tneedact\tnextactname\tbora\tdescribe\n"
                                                  "ok\t1\t0\t0\t0\t\t0\tfirst the guide\n"
                                                  "btnClose\t1\t0\t0\t0\t\t1\tthen the guide\n");
    ASSERT_TRUE(TemplateData::Instance()->guides().LoadFromFile(guides.c_str()));
    Widget* root = show();
    ASSERT_NE(root, nullptr);
    GuideWatcher* watcher = new GuideWatcher();
    watcher->init();
    scene->addChild(watcher);
    watcher->release();
    const FuncAssemble::SEL_Touch onPress = static_cast<FuncAssemble::SEL_Touch>(&GuideWatcher::onPress);
    for (const char* name : {"ok", "btnClose"}) {
        Widget* button = seek(root, name);
        hub->RegTouchEvent(button, watcher, onPress);
        hub->EventDispatcher(button, gui::TOUCH_EVENT_ENDED);
        EXPECT_NE(overlay->GetPopupStack(), nullptr) << name << ": the guide's message shows";
        // Clearing the popup lets the second press show whether the guide comes back.
        overlay->ClearPopup();
        hub->EventDispatcher(button, gui::TOUCH_EVENT_ENDED);
        EXPECT_EQ(overlay->GetPopupStack(), nullptr) << name << ": only once";
    }
    // Only the first press on ok sees the guide already up. Each button's second press shows no
    // guide at all.
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"ok after the guide", "ok alone", "btnClose alone",
                                                         "btnClose alone"}));
    // Puts back the services and user defaults this test changed before its folder is deleted.
    resetGameDataServices();
    resetNetServices();
    engine::CCUserDefault::purgeSharedUserDefault();
    std::filesystem::remove_all(userData);
}

} // namespace

} // namespace func_assemble_test
