// Scripts use the hand-written glue of the engine: setters that take two
// numbers or a point or size, widget listeners of every family, layout
// margins as tables, armature movement and frame callbacks, and the
// asynchronous armature load. Each glue object lives as long as the object
// it serves may call it, and gives its function back when it goes (checked
// through a weak table: a function no one refers to any more is collected).
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/CCAutoreleasePool.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIPageView.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollView.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "extensions/studio/GUI/UIWidgets/UISlider.h"
#include "extensions/studio/GUI/UIWidgets/UITextField.h"
#include "extensions/studio/armature/utils/CCDataReaderHelper.h"
#include "tests/extensions/studio/armature/ArmatureStageSupport.h"
#include "tests/scripting/LuaTestSupport.h"

namespace manual_binding_test {

using namespace engine;
using namespace engine::gui;

namespace {

// The widgets with their event raisers in reach of the test.
struct OpenButton : Button {
    using Widget::cancelUpEvent;
    using Widget::moveEvent;
    using Widget::pushDownEvent;
    using Widget::releaseUpEvent;
};
// Exposes only the push-down raiser, so a test can fire a touch event on a check box as well as
// its own selected and unselected events.
struct OpenCheckBox : CheckBox {
    using Widget::pushDownEvent;
};
// Exposes the scroll-to-top and scrolling raisers, which are not public on ScrollView.
struct OpenScrollView : ScrollView {
    using ScrollView::scrollingEvent;
    using ScrollView::scrollToTopEvent;
};
// Exposes the page-turning raiser.
struct OpenPageView : PageView {
    using PageView::pageTurningEvent;
};
// Exposes the selected-item raiser.
struct OpenListView : ListView {
    using ListView::selectedItemEvent;
};

// Builds a widget initialised and autoreleased, so it lives only until the pool is drained unless
// something else keeps it; the tests add each one to the scene before they drain.
template <class W>
W* make()
{
    W* widget = new W();
    widget->init();
    widget->autorelease();
    return widget;
}

// The armature stage gives the scene and the frame stepping, and the Lua engine is installed on
// top of it, so every script here runs against a live scene.
class ManualBindingTest : public testsupport::LuaTestOn<armaturestage::ArmatureStage> {
protected:
    void SetUp() override
    {
        LuaTestOn<armaturestage::ArmatureStage>::SetUp();
        // When the stage failed to set up, the scene and stack cannot be relied on, so nothing
        // more is pushed.
        if (HasFatalFailure()) {
            return;
        }
        // Scripts see the stage's scene as the global "scene" and add their own nodes to it.
        m_stack->pushCCObject(scene, "CCScene");
        lua_setglobal(L, "scene");
        // kept(name, f): f, remembered weakly under the name.
        run(R"(
            weak = setmetatable({}, {__mode = "v"})
            function kept(name, f) weak[name] = f; return f end
            function alive(name) collectgarbage("collect"); collectgarbage("collect"); return weak[name] ~= nil end
        )");
    }
    // Order matters: children are cleaned up, the stack is emptied and the script's "w" is cleared
    // before the pool drains and the engine is purged by the base teardown.
    void TearDown() override
    {
        // Whatever scripts created goes while the script engine is there to
        // take back its functions.
        if (scene) {
            scene->removeAllChildrenWithCleanup(true);
        }
        lua_settop(L, 0);
        lua_pushnil(L);
        lua_setglobal(L, "w");
        CCPoolManager::sharedPoolManager()->pop();
        LuaTestOn<armaturestage::ArmatureStage>::TearDown();
    }
    // The type name decides which bound methods the script sees on the object, so a widget pushed
    // as "CheckBox" gets the check-box listener as well as the touch one.
    void global(const char* name, CCObject* object, const char* type)
    {
        m_stack->pushCCObject(object, type);
        lua_setglobal(L, name);
    }
    // Lets the pool go: autoreleased objects that nothing keeps die.
    void drain() { CCPoolManager::sharedPoolManager()->pop(); }
};

// Each setter is tried in both forms, two numbers and one point or size value, and read back
// through its getter; for example setAnchorPoint(0.25, 0.75) and setAnchorPoint(CCPoint(0.25,
// 0.75)) must both read "0.25,0.75".
TEST_F(ManualBindingTest, SettersTakeTwoNumbersOrOneValueAndCallTheNodesOwnSetter)
{
    struct Case {
        const char* code;
        const char* expression;
        const char* expected;
    };
    // The read-back expressions name the globals n and e that each case assigns afresh.
    const char* anchor = "n:getAnchorPoint().x .. ',' .. n:getAnchorPoint().y";
    const char* size = "n:getContentSize().width .. ',' .. n:getContentSize().height";
    const char* position = "e:getPosition().x .. ',' .. e:getPosition().y";
    const Case cases[] = {
        {"n = CCNode:create(); n:setAnchorPoint(0.25, 0.75)", anchor, "0.25,0.75"},
        {"n = CCNode:create(); n:setAnchorPoint(CCPoint(0.25, 0.75))", anchor, "0.25,0.75"},
        {"n = CCNode:create(); n:setContentSize(30, 40)", size, "30,40"},
        {"n = CCNode:create(); n:setContentSize(CCSize(30, 40))", size, "30,40"},
        // A scroll view's own setter sizes its container.
        {"n = CCScrollView:create(CCSize(10, 10)); n:setContentSize(300, 400)",
         "n:getContainer():getContentSize().width", "300"},
        {"n = CCScrollView:create(CCSize(10, 10)); n:setContentSize(CCSize(300, 400))",
         "n:getContainer():getContentSize().height", "400"},
        {"e = CCLens3D:create(1, CCSize(4, 4), CCPoint(0, 0), 10); e:setPosition(5, 6)", position, "5,6"},
        {"e = CCLens3D:create(1, CCSize(4, 4), CCPoint(0, 0), 10); e:setPosition(CCPoint(5, 6))", position, "5,6"},
        {"e = CCRipple3D:create(1, CCSize(4, 4), CCPoint(0, 0), 10, 2, 3); e:setPosition(7, 8)", position, "7,8"},
        {"e = CCRipple3D:create(1, CCSize(4, 4), CCPoint(0, 0), 10, 2, 3); e:setPosition(CCPoint(7, 8))", position,
         "7,8"},
        {"e = CCTwirl:create(1, CCSize(4, 4), CCPoint(0, 0), 2, 3); e:setPosition(9, 1)", position, "9,1"},
        {"e = CCTwirl:create(1, CCSize(4, 4), CCPoint(0, 0), 2, 3); e:setPosition(CCPoint(9, 1))", position, "9,1"},
    };
    // Cases share one Lua state, so every case makes its own node or effect rather than reusing
    // the previous one.
    for (const Case& c : cases) {
        run(c.code);
        EXPECT_EQ(c.expected, eval(c.expression)) << c.code;
    }
}

// Two kinds of error are expected: a bad argument list gives "error in function" and a freed
// object used as self gives "invalid 'self'".
TEST_F(ManualBindingTest, WrongArgumentsAndReleasedObjectsRaiseTheBindingErrors)
{
    // Each retain is matched by a release, so only the autorelease pool holds these objects, and
    // draining it frees all four while their Lua references stay.
    run("gone = CCNode:create(); gone:retain(); goneEffect = CCTwirl:create(1, CCSize(4, 4), CCPoint(0, 0), 2, 3)\n"
        "goneEffect:retain(); gone:release(); goneEffect:release()\n"
        "goneWidget = Button:create(); param = LayoutParameter:create()");
    // After the drain the script's references point at freed objects, which tolua.isnull reports
    // as true.
    drain();
    EXPECT_EQ("true true true", eval("tostring(tolua.isnull(gone)) .. ' ' .. tostring(tolua.isnull(goneEffect)) .. ' ' .. "
                                     "tostring(tolua.isnull(goneWidget))"));
    EXPECT_EQ("true", eval("tolua.isnull(param)"));
    // A live node and parameter for the argument cases, replacing the freed "param".
    run("n = CCNode:create(); param = LinearLayoutParameter:create()");
    struct Case {
        const char* code;
        const char* error;
    };
    const Case cases[] = {
        {"n:setAnchorPoint(nil)", "error in function 'setAnchorPoint'."},
        {"n:setAnchorPoint(1)", "error in function 'setAnchorPoint'."},
        {"n:setAnchorPoint(1, 2, 3)", "error in function 'setAnchorPoint'."},
        {"n:setContentSize(nil)", "error in function 'setContentSize'."},
        {"n:setContentSize(CCPoint(1, 2))", "error in function 'setContentSize'."},
        {"CCTwirl:create(1, CCSize(4, 4), CCPoint(0, 0), 2, 3):setPosition('a', 'b')",
         "error in function 'setPosition'."},
        {"gone:setAnchorPoint(1, 2)", "invalid 'self' in function 'setAnchorPoint'"},
        {"gone:setContentSize(CCSize(1, 2))", "invalid 'self' in function 'setContentSize'"},
        {"goneEffect:setPosition(1, 2)", "invalid 'self' in function 'setPosition'"},
        {"goneWidget:addTouchEventListener(function() end)", "invalid 'self' in function 'addTouchEventListener'"},
        {"Button:create():addTouchEventListener('not a function')", "error in function 'addTouchEventListener'."},
        {"CheckBox:create():addEventListenerCheckBox(function() end, 1)", "error in function 'addEventListenerCheckBox'."},
        {"param:setMargin({left = 1, top = 2, right = 3})", "error in function 'setMargin'."},
        {"param:setMargin({left = 1, top = 2, right = 3, bottom = 'x'})", "error in function 'setMargin'."},
        {"param:setMargin(5)", "error in function 'setMargin'."},
        {"CCTableView:create(nil)", "error in function 'create'."},
        {"CCArmatureDataManager:sharedArmatureDataManager():addArmatureFileInfoAsync('a.ExportJson')",
         "error in function 'addArmatureFileInfoAsync'."},
    };
    for (const Case& c : cases) {
        // Only a substring of the error is matched, because Lua adds a location in front of the
        // binding's text; the code runs a second time only to print what it gave.
        EXPECT_NE(std::string::npos, errorOf(c.code).find(c.error)) << c.code << " gave: " << errorOf(c.code);
    }
    // Run after the rejected setMargin calls above, so reading back all four values shows a good
    // table still sets every side.
    run("param:setMargin({left = 1, top = 2, right = 3, bottom = 4})");
    EXPECT_EQ("1 2 3 4", eval("param:getMargin().left .. ' ' .. param:getMargin().top .. ' ' .. "
                              "param:getMargin().right .. ' ' .. param:getMargin().bottom"))
        << "a failed setMargin leaves the margin as it was, a good one sets all four";
}

// getMargin gives a copy as a table, so writing m.left = 100 must leave the margin at 1.5.
TEST_F(ManualBindingTest, MarginsCrossAsTablesAndReachTheWidgetsLayout)
{
    run(R"(
        w = Button:create()
        local p = LinearLayoutParameter:create()
        p:setGravity(LINEAR_GRAVITY_TOP)
        p:setMargin({left = 1.5, top = 2, right = 3, bottom = 4})
        w:setLayoutParameter(p)
        m = w:getLayoutParameter(LAYOUT_PARAMETER_LINEAR):getMargin()
        m.left = 100
    )");
    EXPECT_EQ("1.5 2 3 4", eval("(function(m) return m.left .. ' ' .. m.top .. ' ' .. m.right .. ' ' .. m.bottom end)"
                                "(w:getLayoutParameter(LAYOUT_PARAMETER_LINEAR):getMargin())"))
        << "getMargin hands out a new table each time, not a view of the margin";
    // The gravity crosses as a plain number, the value LINEAR_GRAVITY_TOP holds, read back as "2".
    EXPECT_EQ("2", eval("w:getLayoutParameter(LAYOUT_PARAMETER_LINEAR):getGravity()"));
}

// Each family is one listener setter: the type the widget is pushed as, the script method that
// adds the listener, a maker, the raisers to fire and the kinds expected in firing order.
TEST_F(ManualBindingTest, EveryListenerFamilyCallsItsFunctionWithTheSenderAndTheEventType)
{
    // For TextField the raisers fire attach, insert, delete, detach, so the kinds come out "0 2 3
    // 1", matching the constants checked at the end.
    struct Family {
        const char* type;
        const char* add;
        std::function<Widget*()> create;
        std::function<void(Widget*)> fire;
        const char* expected;
    };
    const Family families[] = {
        {"Button", "addTouchEventListener", make<OpenButton>,
         [](Widget* w) {
             auto* b = static_cast<OpenButton*>(w);
             b->pushDownEvent();
             b->moveEvent();
             b->releaseUpEvent();
             b->cancelUpEvent();
         },
         "0 1 2 3"},
        {"CheckBox", "addEventListenerCheckBox", make<OpenCheckBox>,
         [](Widget* w) {
             static_cast<CheckBox*>(w)->selectedEvent();
             static_cast<CheckBox*>(w)->unSelectedEvent();
         },
         "0 1"},
        {"Slider", "addEventListenerSlider", make<Slider>, [](Widget* w) { static_cast<Slider*>(w)->percentChangedEvent(); },
         "0"},
        {"TextField", "addEventListenerTextField", make<TextField>,
         [](Widget* w) {
             auto* t = static_cast<TextField*>(w);
             t->attachWithIMEEvent();
             t->insertTextEvent();
             t->deleteBackwardEvent();
             t->detachWithIMEEvent();
         },
         "0 2 3 1"},
        {"ScrollView", "addEventListenerScrollView", make<OpenScrollView>,
         [](Widget* w) {
             static_cast<OpenScrollView*>(w)->scrollToTopEvent();
             static_cast<OpenScrollView*>(w)->scrollingEvent();
         },
         "0 4"},
        {"PageView", "addEventListenerPageView", make<OpenPageView>,
         [](Widget* w) { static_cast<OpenPageView*>(w)->pageTurningEvent(); }, "0"},
        {"ListView", "addEventListenerListView", make<OpenListView>,
         [](Widget* w) { static_cast<OpenListView*>(w)->selectedItemEvent(); }, "0"},
    };
    // The listener prefixes "another sender" when it is called with anything but w, so an expected
    // string with no prefix also proves the sender is the widget itself.
    for (const Family& f : families) {
        Widget* widget = f.create();
        scene->addChild(widget);
        global("w", widget, f.type);
        run(std::string("got = {}\n"
                        "w:") +
            f.add +
            "(kept('f', function(sender, kind)\n"
            "    got[#got + 1] = (sender == w and '' or 'another sender ') .. kind\n"
            "end))");
        // Raisers are called straight from C++, as the engine would call them, with no touch
        // dispatch involved.
        f.fire(widget);
        EXPECT_EQ(f.expected, eval("table.concat(got, ' ')")) << f.type;
        EXPECT_EQ("true", eval("alive('f')")) << f.type;
        // The widget goes: its listener goes with it and gives its function back.
        run("w:removeFromParentAndCleanup(true); w = nil");
        // The drain makes sure nothing but the pool could still hold the removed widget, so
        // "alive" depends only on the listener letting its function go.
        drain();
        EXPECT_EQ("false", eval("alive('f')")) << f.type << ": the listener keeps its function after its widget went";
    }
    // Ties the numbers expected above to the named constants the binding exports, in the order the
    // families list them.
    EXPECT_EQ("0 1 2 3 0 1 0 0 1 2 3 0 4 0 0",
              eval("TOUCH_EVENT_BEGAN .. ' ' .. TOUCH_EVENT_MOVED .. ' ' .. TOUCH_EVENT_ENDED .. ' ' .. "
                   "TOUCH_EVENT_CANCELED .. ' ' .. CHECKBOX_STATE_EVENT_SELECTED .. ' ' .. "
                   "CHECKBOX_STATE_EVENT_UNSELECTED .. ' ' .. SLIDER_PERCENTCHANGED .. ' ' .. "
                   "TEXTFIELD_EVENT_ATTACH_WITH_IME .. ' ' .. TEXTFIELD_EVENT_DETACH_WITH_IME .. ' ' .. "
                   "TEXTFIELD_EVENT_INSERT_TEXT .. ' ' .. TEXTFIELD_EVENT_DELETE_BACKWARD .. ' ' .. "
                   "SCROLLVIEW_EVENT_SCROLL_TO_TOP .. ' ' .. SCROLLVIEW_EVENT_SCROLLING .. ' ' .. "
                   "PAGEVIEW_EVENT_TURNING .. ' ' .. LISTVIEW_ONSELECTEDITEM"));
}

// A check box heard in two families: the later family does not release the
// earlier one's listener while the widget still calls it, a new listener of
// a family releases the old one of that family (and its function), and a
// listener dropped while its widget lives takes itself off.
TEST_F(ManualBindingTest, ListenersOfTwoFamiliesBothStayWhileTheWidgetCallsThem)
{
    // One check box heard by a touch listener and a check-box listener at once.
    OpenCheckBox* box = make<OpenCheckBox>();
    scene->addChild(box);
    global("w", box, "CheckBox");
    run(R"(
        got = {}
        w:addTouchEventListener(kept('touch1', function(s, k) got[#got + 1] = 'touch1:' .. k end))
        w:addEventListenerCheckBox(kept('check', function(s, k) got[#got + 1] = 'check:' .. k end))
    )");
    // The drain shows both listeners are held by the widget, not just by the pool.
    drain();
    box->pushDownEvent();
    box->selectedEvent();
    EXPECT_EQ("touch1:0 check:0", eval("table.concat(got, ' ')"));
    EXPECT_EQ("true true", eval("tostring(alive('touch1')) .. ' ' .. tostring(alive('check'))"));

    // Replacing only the touch listener: the check-box one must still answer, kind 1 for
    // unselected.
    run("got = {}\n"
        "w:addTouchEventListener(kept('touch2', function(s, k) got[#got + 1] = 'touch2:' .. k end))");
    drain();
    box->pushDownEvent();
    box->unSelectedEvent();
    EXPECT_EQ("touch2:0 check:1", eval("table.concat(got, ' ')"));
    EXPECT_EQ("false true true",
              eval("tostring(alive('touch1')) .. ' ' .. tostring(alive('check')) .. ' ' .. tostring(alive('touch2'))"))
        << "the replaced touch listener gives its function back; the check-box listener stays";

    // A script that replaces the user object drops the listeners: the widget
    // calls nothing any more rather than a listener that is gone.
    run("got = {}\nw:setUserObject(nil)");
    // With the user object cleared both raisers run but reach no script function.
    box->pushDownEvent();
    box->selectedEvent();
    EXPECT_EQ("", eval("table.concat(got, ' ')"));
    EXPECT_EQ("false false", eval("tostring(alive('check')) .. ' ' .. tostring(alive('touch2'))"));
}

TEST_F(ManualBindingTest, AListenerReplacedFromItsOwnFunctionFinishesItsCall)
{
    // Replacing the touch listener from inside its own call must not end that call: the rest of
    // "first" runs, the next event goes to the new function and the old function is collected.
    OpenButton* button = make<OpenButton>();
    scene->addChild(button);
    global("w", button, "Button");
    run(R"(
        got = {}
        w:addTouchEventListener(kept('first', function(sender, kind)
            got[#got + 1] = 'first:' .. kind
            sender:addTouchEventListener(function(s, k) got[#got + 1] = 'second:' .. k end)
            got[#got + 1] = 'first still running'
        end))
    )");
    button->pushDownEvent();
    button->releaseUpEvent();
    // Push-down reaches "first" (kind 0), which swaps itself out; release-up then reaches the new
    // function as kind 2.
    EXPECT_EQ("first:0 first still running second:2", eval("table.concat(got, ' ')"));
    EXPECT_EQ("false", eval("alive('first')"));
}

// Loads the walker data and makes the global armature a in the scene; onMovement and onFrame
// record each callback as one line of text.
class ArmatureCallbacksTest : public ManualBindingTest {
protected:
    void SetUp() override
    {
        ManualBindingTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        loadWalker();
        run(R"(
            events = {}
            a = CCArmature:create("walker")
            scene:addChild(a)
            anim = a:getAnimation()
            function onMovement(armature, kind, id)
                events[#events + 1] = (armature == a and '' or 'another armature ') .. 'movement ' .. kind .. ' ' .. id
            end
            function onFrame(bone, name, origin, current)
                events[#events + 1] = 'frame ' .. bone:getName() .. ' ' .. name .. ' ' .. origin .. ' ' .. current
            end
        )");
    }
    // Returns the events since the last call and clears them, so each expectation sees only what
    // the latest steps caused.
    std::string events()
    {
        std::string out = eval("table.concat(events, '; ')");
        run("events = {}");
        return out;
    }
};

// The kept wrappers forward to the recorders, so their lifetime is the one the animation controls.
TEST_F(ArmatureCallbacksTest, MovementAndFrameEventsReachTheirFunctionsBothAtOnce)
{
    run(R"(
        anim:setMovementEventCallFunc(kept('movement', function(...) onMovement(...) end))
        anim:setFrameEventCallFunc(kept('frame', function(...) onFrame(...) end))
        anim:play("walk")
    )");
    drain();
    // Playing gives the first frame event and the start event at once, before any step.
    EXPECT_EQ("frame leg step_left 0 0; movement 0 walk", events());
    step(13);
    EXPECT_EQ("frame leg step_right 12 12", events());
    step(11);
    EXPECT_EQ("frame leg step_left 0 0; movement 2 walk", events());
    // Ties the movement kinds seen above to the START, COMPLETE and LOOP_COMPLETE constants.
    EXPECT_EQ("0 1 2", eval("START .. ' ' .. COMPLETE .. ' ' .. LOOP_COMPLETE"));

    // A new movement function replaces the old one, which is given back; the
    // frame function stays.
    run("anim:setMovementEventCallFunc(kept('movement2', function(a, k, id) events[#events + 1] = 'new ' .. id end))\n"
        "anim:play('wave')");
    drain();
    EXPECT_EQ("new wave", events());
    EXPECT_EQ("false true", eval("tostring(alive('movement')) .. ' ' .. tostring(alive('frame'))"));

    // The armature goes: its animation gives both functions back.
    run("held = anim; a:removeFromParentAndCleanup(true); a = nil; anim = nil");
    drain();
    EXPECT_EQ("false false", eval("tostring(alive('movement2')) .. ' ' .. tostring(alive('frame'))"));
    EXPECT_EQ("true", eval("tolua.isnull(held)"));
}

TEST_F(ArmatureCallbacksTest, ACallbackThatRemovesItsArmatureFinishesItsCall)
{
    // The callback removes its own armature and replaces itself mid-call; "a = nil" leaves the
    // callback's argument as the only script route to the armature.
    run(R"(
        anim:setMovementEventCallFunc(kept('movement', function(armature, kind, id)
            events[#events + 1] = 'movement ' .. kind .. ' ' .. id
            armature:removeFromParentAndCleanup(true)
            anim:setMovementEventCallFunc(function() end)
            events[#events + 1] = 'still running'
        end))
        anim:play("wave")
        a = nil
    )");
    // One step reaches the start of "wave"; both lines prove the call ran to its end after the
    // armature went.
    step(1);
    EXPECT_EQ("movement 0 wave; still running", events());
    EXPECT_EQ("false", eval("alive('movement')"));
}

TEST_F(ManualBindingTest, AsynchronousLoadsReportTheirProgressToTheScript)
{
    // Paths of the fixture files: the first call takes only the config file, the second an image,
    // its plist and a config.
    const std::string json = armaturestage::armatureFixture("prop.ExportJson");
    const std::string image = armaturestage::armatureFixture("walker0.png");
    const std::string plist = armaturestage::armatureFixture("walker0.plist");
    run("progress = {}\n"
        "local manager = CCArmatureDataManager:sharedArmatureDataManager()\n"
        "manager:addArmatureFileInfoAsync('" +
        json + "', kept('one', function(p) progress[#progress + 1] = 'one ' .. p end))\n"
               "manager:addArmatureFileInfoAsync('" +
        image + "', '" + plist + "', '" + armaturestage::armatureFixture("walker.ExportJson") +
        "', kept('two', function(p) progress[#progress + 1] = 'two ' .. p end))");
    drain();
    // Progress reaches the script only while the stage steps, so the loop steps and polls until
    // two reports or a 60-second deadline, and a stalled load fails the expectations instead of
    // hanging.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (eval("#progress") != "2" && std::chrono::steady_clock::now() < end) {
        step(1);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_EQ("one 0.5 two 1", eval("table.concat(progress, ' ')"));
    EXPECT_EQ("false false", eval("tostring(alive('one')) .. ' ' .. tostring(alive('two'))"))
        << "the loader lets the wrapper go after its call, and the wrapper its function";
    // The walker data arrived through the second asynchronous load, so an armature of that name
    // can be made now.
    run("a = CCArmature:create('walker')");
    EXPECT_EQ("false", eval("a == nil"));
}

} // namespace

} // namespace manual_binding_test
