// The dialog base: popup chains (stacking, the dim of the head, closing in
// order), name-bound and script-bound handlers, ":" paths, and a dialog
// that closes itself from inside its own handler.

#include <gtest/gtest.h>

#include "engine/layers_scenes_transitions_nodes/CCLayer.h"
#include "scripting/lua/tolua/tolua_fix.h"
#include "tests/Classes/scene/hoverlayer/UIFrameworkTestSupport.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace popup_layer_test {

using namespace engine;
using engine::gui::Widget;
// Tests the popup chain of UILayerEx through TestDialog, which loads a layout, binds a member
// handler to "pnl_a:ok" and joins an owner's chain with doModle. g_dialogsAlive counts TestDialog
// objects that still exist, so tests can see when a closed dialog is actually freed, usually after
// drain(). SetUp writes a layout file and puts a fresh UILayerEx on the scene; TearDown clears the
// chain first and then expects the count back at zero. Script handlers are Lua functions
// registered as ids by scriptHandler, and luaGlobal reads back what they set.
typedef UILayerEx::UIPopupLayer UIPopupLayer;

namespace {

// Raised in the constructor and lowered in the destructor; TearDown resets it so a failed test
// does not skew the next one.
int g_dialogsAlive = 0;

class TestDialog : public UIPopupLayer {
public:
    static TestDialog* open(UILayerEx* owner, const char* layoutFile, bool clone = true)
    {
        TestDialog* dialog = new TestDialog();
        // A dialog that fails to load was never handed to an owner, so it is deleted directly; the
        // destructor still keeps the count balanced.
        if (!dialog->init() || !dialog->initRootWidget(layoutFile, clone)) {
            delete dialog;
            return nullptr;
        }
        dialog->addButtonHandler("pnl_a:ok", static_cast<SEL_WidgetHandler>(&TestDialog::Onbtn_ok));
        dialog->addButtonHandler("nowhere", static_cast<SEL_WidgetHandler>(&TestDialog::Onbtn_ok));
        dialog->doModle(owner);
        // After the release, only the owner's chain holds the dialog: ChainsStackAndCloseInOrder
        // sees it survive as long as it stays in the chain.
        dialog->release();
        return dialog;
    }
    TestDialog() { ++g_dialogsAlive; }
    ~TestDialog() override { --g_dialogsAlive; }

    void Onbtn_ok(Widget* widget)
    {
        pressed.push_back(widget);
        // Sets the Lua global member_ran so that a script handler on the same widget can tell
        // whether this member handler ran before it.
        lua_State* L = CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
        lua_pushboolean(L, 1);
        lua_setglobal(L, "member_ran");
        // A first argument of true closes the whole chain, as the c->close(true, false) in
        // ChainsStackAndCloseInOrder shows.
        if (closeOnPress) close(true, false);
    }

    std::vector<Widget*> pressed;
    bool closeOnPress = false;
};

// A script function as a handler id.
int scriptHandler(const char* code)
{
    lua_State* L = CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    // Returns 0 when the chunk fails to load or run; otherwise the chunk's one result, the
    // function, is on top of the stack.
    if (luaL_loadstring(L, code) != 0 || lua_pcall(L, 0, 1, 0) != 0) return 0;
    // The registered id stays valid after the pop, so only the stack slot is freed here.
    const int handler = toluafix_ref_function(L, lua_gettop(L), 0);
    lua_pop(L, 1);
    return handler;
}

std::string luaGlobal(const char* name)
{
    lua_State* L = CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    lua_getglobal(L, name);
    // lua_tostring yields null for nil, so a global that was never set reads as an empty string.
    const char* text = lua_tostring(L, -1);
    std::string out = text ? text : "";
    lua_pop(L, 1);
    return out;
}

// The red channel, unrounded, at a pixel of the last frame.
int redAt(int x, int y)
{
    unsigned char rgba[4] = {0, 0, 0, 0};
    // OpenGL counts rows from the bottom, so (5, 5) and (955, 635) are opposite corners of the 960
    // by 640 frame.
    CC_GL(ReadPixels)(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return rgba[0];
}

class PopupLayerTest : public uifwtest::UIFrameworkTest {
protected:
    void SetUp() override
    {
        uifwtest::UIFrameworkTest::SetUp();
        if (HasFatalFailure()) return;
        file = layout(uifwtest::dialogDescription(), layoutgen::Generation::Newer);
        layer = UILayerEx::create();
        scene->addChild(layer);
    }
    void TearDown() override
    {
        // The chain is cleared before the base teardown so that the dialogs it held are gone by
        // the time the count is checked.
        if (layer) layer->ClearPopup();
        uifwtest::UIFrameworkTest::TearDown();
        EXPECT_EQ(g_dialogsAlive, 0);
        g_dialogsAlive = 0;
    }
    std::string file;
    UILayerEx* layer = nullptr;
};

TEST_F(PopupLayerTest, ChainsStackAndCloseInOrder)
{
    TestDialog* a = TestDialog::open(layer, file.c_str());
    TestDialog* b = TestDialog::open(layer, file.c_str());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(layer->GetPopupStack(), b);
    EXPECT_EQ(b->getParent(), a);
    EXPECT_EQ(b->GetParent(), a);
    // The bottom dialog sits at z-order 99 and at (480, 320), the middle of the 960 by 640 design.
    EXPECT_EQ(a->getZOrder(), 99);
    EXPECT_TRUE(a->getPosition().equals(CCPoint(480, 320)));

    // Closing a dialog that is not the head is ignored.
    a->close(false, false);  // not the head: nothing
    EXPECT_EQ(layer->GetPopupStack(), b);

    b->close(false, false);  // fades out, then goes
    EXPECT_EQ(layer->GetPopupStack(), a);
    // While it fades, the closing head is raised to 100 and stays a's child: it is still there
    // after 0.2 s and gone only after 0.35 s and a drain.
    EXPECT_EQ(b->getZOrder(), 100);
    EXPECT_EQ(b->getParent(), a);
    step(0.2f);
    EXPECT_EQ(b->getParent(), a);
    step(0.15f);
    drain();
    EXPECT_EQ(g_dialogsAlive, 1);

    TestDialog* c = TestDialog::open(layer, file.c_str());
    ASSERT_NE(c, nullptr);
    c->close(true, false);  // the whole chain at once
    EXPECT_EQ(layer->GetPopupStack(), nullptr);
    drain();
    EXPECT_EQ(g_dialogsAlive, 0);
}

TEST_F(PopupLayerTest, OnlyTheHeadDimsTheScreen)
{
    CCLayerColor* white = CCLayerColor::create(ccc4(255, 255, 255, 255));
    scene->addChild(white, -1);
    const struct {
        int dialogs;
        float scale;
        int red;
    } cases[] = {{0, 1, 255}, {1, 1, 128}, {2, 1, 128}, {1, 0.5f, 191}};
    for (const auto& c : cases) {
        layer->ClearPopup();
        for (int i = 0; i < c.dialogs; ++i) {
            UIPopupLayer* dialog = UIPopupLayer::create();
            dialog->setScale(c.scale);
            dialog->doModle(layer);
            // Stopping the fade-in and forcing full opacity lets the single mainLoop frame show
            // the final dim.
            dialog->stopAllActions();
            dialog->setOpacity(255);
        }
        director->mainLoop();
        EXPECT_NEAR(redAt(5, 5), c.red, 10) << c.dialogs << " dialogs at scale " << c.scale;
        EXPECT_NEAR(redAt(955, 635), c.red, 10) << c.dialogs << " dialogs at scale " << c.scale;
    }
}

TEST_F(PopupLayerTest, CachedTreeServesOneDialogAtATime)
{
    TestDialog* a = TestDialog::open(layer, file.c_str(), false);
    ASSERT_NE(a, nullptr);
    // Without cloning, the cached tree can back only one shown dialog, but a clone of it is still
    // available.
    EXPECT_EQ(TestDialog::open(layer, file.c_str(), false), nullptr);
    EXPECT_NE(TestDialog::open(layer, file.c_str(), true), nullptr) << "a clone of the shown tree is to be had";
    EXPECT_FALSE(a->initRootWidget(file.c_str(), true));
    EXPECT_EQ(a->GetRootWidget()->getParent(), a);
    // The failed re-initialisation leaves the first root attached to a and at its layout position.
    EXPECT_TRUE(a->GetRootWidget()->getPosition().equals(CCPoint(-100, -60)));
}

TEST_F(PopupLayerTest, PathsSearchInsideTheNamedPanel)
{
    TestDialog* a = TestDialog::open(layer, file.c_str());
    ASSERT_NE(a, nullptr);
    Widget* inPanel = a->seekWidgetByName("pnl_a:ok");
    Widget* first = a->seekWidgetByName("ok");
    ASSERT_NE(inPanel, nullptr);
    EXPECT_EQ(inPanel->getParent(), a->seekWidgetByName("pnl_a").get());
    EXPECT_NE(first, nullptr);
    // The panel part of a path must exist: "missing:ok" finds nothing, even though a plain "ok"
    // does.
    EXPECT_FALSE(a->seekWidgetByName("missing:ok"));
    EXPECT_FALSE(a->seekWidgetByName(""));
    EXPECT_FALSE(a->seekWidgetByName(nullptr));
}

TEST_F(PopupLayerTest, MemberHandlerRunsBeforeScriptHandlers)
{
    TestDialog* a = TestDialog::open(layer, file.c_str());
    ASSERT_NE(a, nullptr);
    Widget* ok = a->seekWidgetByName("pnl_a:ok");
    const int byWidget = scriptHandler("return function(w) order = (order or '') .. (member_ran and 'after' or 'before') end");
    ASSERT_NE(byWidget, 0);
    a->addLuaHandler(ok, byWidget);
    tap(layer, ok);
    EXPECT_EQ(a->pressed, std::vector<Widget*>{ok});
    EXPECT_EQ(luaGlobal("order"), "after");
    // A touch elsewhere on the screen lands on the dialog, not below it.
    tapAt(layer, 5, 5);
    EXPECT_EQ(a->pressed.size(), 1u);
}

TEST_F(PopupLayerTest, DialogClosedFromItsOwnHandlerStaysAliveForTheCall)
{
    TestDialog* a = TestDialog::open(layer, file.c_str());
    ASSERT_NE(a, nullptr);
    a->closeOnPress = true;
    Widget* ok = a->seekWidgetByName("pnl_a:ok");
    // A script handler of the same widget runs after the dialog is gone
    // from the chain.
    a->addLuaHandler(ok, scriptHandler("return function(w) after_close = 'ran' end"));
    tap(layer, ok);
    EXPECT_EQ(layer->GetPopupStack(), nullptr);
    EXPECT_EQ(luaGlobal("after_close"), "ran");
    // The dialog has already left the chain but is kept until the frame ends, so its own handler
    // call finishes on live memory.
    EXPECT_EQ(g_dialogsAlive, 1) << "kept until the frame ends";
    drain();
    EXPECT_EQ(g_dialogsAlive, 0);
}

TEST_F(PopupLayerTest, AClosingDialogTakesNoTouchAndRunsNoHandler)
{
    // B over A, with the same layout at the same place. B closes by a touch
    // outside its buttons and fades out; meanwhile the touches go past it:
    // a second touch outside does nothing, and a touch on B's button runs
    // nothing of B's and reaches A's button below.
    TestDialog* a = TestDialog::open(layer, file.c_str());
    TestDialog* b = TestDialog::open(layer, file.c_str());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    b->OutClickClose();
    step(0.3f);
    tapAt(layer, 5, 5);
    ASSERT_EQ(layer->GetPopupStack(), a);
    ASSERT_TRUE(b->isClosing());
    tapAt(layer, 5, 5);
    tap(layer, b->seekWidgetByName("pnl_a:ok"));
    EXPECT_TRUE(b->pressed.empty());
    EXPECT_EQ(a->pressed, std::vector<Widget*>{a->seekWidgetByName("pnl_a:ok")});
    EXPECT_EQ(layer->GetPopupStack(), a);
    // The two actions are the fade and the delayed removal that OutClickClose starts, as the last
    // test also checks.
    EXPECT_EQ(b->numberOfRunningActions(), 2u) << "still fading";
}

TEST_F(PopupLayerTest, OutClickCloseClosesOnATouchAnywhere)
{
    TestDialog* a = TestDialog::open(layer, file.c_str());
    ASSERT_NE(a, nullptr);
    a->OutClickClose();
    step(0.3f);  // faded in
    // With the root not taking touches, a tap anywhere reaches the dialog's close-on-touch
    // handling.
    EXPECT_FALSE(a->GetRootWidget()->isTouchEnabled());
    tapAt(layer, 5, 5);
    EXPECT_EQ(layer->GetPopupStack(), nullptr);
    EXPECT_EQ(a->numberOfRunningActions(), 2u) << "a fade and a delayed removal";
}

} // namespace

} // namespace popup_layer_test
