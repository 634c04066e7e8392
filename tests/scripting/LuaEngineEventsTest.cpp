/*
 * Checks that the Lua engine hands engine events to script handlers: node lifecycle, scheduler
 * timers, notifications, call-function actions, generic events with arguments, touches, keys,
 * acceleration, layer and menu input, assertions, the configuration hook, and replacing the
 * engine. The fixture's SetUp defines a script function, record, that appends one string per call
 * to the global events. events() joins those strings with ';', so each test compares a single
 * string against the expected order and arguments of every call. Most tests end by checking that
 * the Lua stack is left empty.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/CCScheduler.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/base/CCArray.h"
#include "engine/base/CCBool.h"
#include "engine/base/CCDouble.h"
#include "engine/base/CCInteger.h"
#include "engine/base/CCSet.h"
#include "engine/base/CCString.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/layers_scenes_transitions_nodes/CCLayer.h"
#include "engine/menu_nodes/CCMenuItem.h"
#include "engine/platform/CCAccelerometerDelegate.h"
#include "engine/support/CCNotificationCenter.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "tests/scripting/LuaTestSupport.h"
#include "tests/support/LogCapture.h"

namespace lua_engine_events_test {

using namespace engine;

namespace {

using testsupport::LogCapture;
using testsupport::LuaTest;

class LuaEngineEventsTest : public LuaTest {
protected:
    void SetUp() override
    {
        // The base SetUp must run first, since it creates the state that run uses.
        LuaTest::SetUp();
        // Each argument becomes tostring text, with a table first flattened with ',' and the parts
        // joined by a space. select('#') counts trailing nils, so they show as "nil" rather than
        // vanishing.
        run("events = {}; function record(...) local t = {} "
            "for i = 1, select('#', ...) do local v = select(i, ...) "
            "if type(v) == 'table' then v = table.concat(v, ',') end t[#t + 1] = tostring(v) end "
            "events[#events + 1] = table.concat(t, ' ') end");
    }
    std::string events() { return eval("table.concat(events, ';')"); }
};

TEST_F(LuaEngineEventsTest, NodeEventsReachTheNodesHandler)
{
    CCNode* node = CCNode::create();
    // Pushing then setting a global makes the C++ node reachable from scripts as node.
    m_stack->pushCCObject(node, "CCNode");
    lua_setglobal(L, "node");
    run("node:registerScriptHandler(function(event) record(event) return 5 end)");
    // Registering stores a nonzero handler id on the node; without it the lifecycle calls below
    // would record nothing.
    ASSERT_NE(0, node->getScriptHandler());
    node->onEnter();
    node->onEnterTransitionDidFinish();
    node->onExitTransitionDidStart();
    node->onExit();
    node->cleanup();
    EXPECT_EQ("enter;enterTransitionFinish;exitTransitionStart;exit;cleanup", events());
    // The handler's own return value, 5, comes back from executeNodeEvent, while an event number
    // with no name, 99, returns 0.
    EXPECT_EQ(5, m_engine->executeNodeEvent(node, kCCNodeOnEnter));
    EXPECT_EQ(0, m_engine->executeNodeEvent(node, 99));
    // Each delivery must pop everything it pushed.
    EXPECT_EQ(0, lua_gettop(L));
}

TEST_F(LuaEngineEventsTest, ScriptTimersAndNotificationsCallTheirHandlers)
{
    // Created with new, so this reference is released at the end of the scheduling part.
    CCScheduler* scheduler = new CCScheduler();
    m_stack->pushCCObject(scheduler, "CCScheduler");
    lua_setglobal(L, "scheduler");
    // Interval 0 with no pause; the returned entry id stays in the script so that it can
    // unschedule itself.
    run("entry = scheduler:scheduleScriptFunc(function(dt) record('tick', dt) end, 0, false)");
    scheduler->update(0.5f); // the first update only starts the timer's clock
    // Every update after the first passes its own delta, so these two record 0.25 and 0.125.
    scheduler->update(0.25f);
    scheduler->update(0.125f);
    run("scheduler:unscheduleScriptEntry(entry)");
    // After unscheduling, further updates must record nothing.
    scheduler->update(0.5f);
    scheduler->update(0.5f);
    EXPECT_EQ("tick 0.25;tick 0.125", events());
    scheduler->release();

    // Resets events; the owner node identifies the observer, and only the name 'levelUp' reaches
    // the function.
    run("events = {}; owner = CCNode:create(); "
        "CCNotificationCenter:sharedNotificationCenter():registerScriptObserver(owner, "
        "function(name) record('heard', name) end, 'levelUp')");
    CCNotificationCenter::sharedNotificationCenter()->postNotification("levelUp");
    // A different name must not reach the observer.
    CCNotificationCenter::sharedNotificationCenter()->postNotification("other");
    EXPECT_EQ("heard levelUp", events());
    EXPECT_EQ(0, lua_gettop(L));
}

TEST_F(LuaEngineEventsTest, CallFunctionActionsCallTheirScriptHandlers)
{
    CCNode* node = CCNode::create();
    m_stack->pushCCObject(node, "CCNode");
    lua_setglobal(L, "node");
    // rawequal shows that the node handed to the CCCallFuncN handler is the very userdata in the
    // global node. The plain handler receives no arguments. The sequence lasts 0.5 + 1 = 1.5, so
    // the easing keeps the fade's duration.
    run("withNode = CCCallFuncN:create(function(n) record('N', rawequal(n, node), tolua.type(n)) end) "
        "plain = CCCallFunc:create(function(...) record('plain', select('#', ...)) end) "
        "seq = CCSequence:createWithTwoActions(CCMoveTo:create(0.5, CCPoint(1, 2)), "
        "                                      CCEaseIn:create(CCFadeOut:create(1), 2))");
    EXPECT_EQ("CCSequence 1.5", eval("tolua.type(seq) .. ' ' .. seq:getDuration()"));
    for (const char* name : {"withNode", "plain"}) {
        lua_getglobal(L, name);
        // The C++ action is read from the script's userdata, and the stack is cleared before it
        // runs so the lua_gettop check stays meaningful.
        auto* action = static_cast<CCCallFunc*>(tolua_tousertype(L, -1, nullptr));
        lua_settop(L, 0);
        ASSERT_NE(nullptr, action);
        ASSERT_NE(0, action->getScriptHandler());
        // Starting on a target and then updating to the end, 1, is what fires the call.
        action->startWithTarget(node);
        action->update(1);
    }
    EXPECT_EQ("N true CCNode;plain 0", events());
    EXPECT_EQ(0, lua_gettop(L));
}

TEST_F(LuaEngineEventsTest, EventArgumentsArriveInOrder)
{
    // handlerOf returns a handler id for the script function; returning true makes each call below
    // report 1.
    int handler = handlerOf("function(...) record(...) return true end");
    CCNode* node = CCNode::create();

    // The object goes in as a CCNode userdata, which record prints with its address; that address
    // is stripped further down. With no object, only the event name is passed.
    EXPECT_EQ(1, m_engine->executeEvent(handler, "clicked", node, "CCNode"));
    EXPECT_EQ(1, m_engine->executeEvent(handler, "plain", nullptr, nullptr));
    CCArray* args = CCArray::create();
    args->addObject(CCInteger::create(3));
    args->addObject(CCString::create("s"));
    args->addObject(CCDouble::create(1.5));
    args->addObject(CCBool::create(false));
    // Each array element becomes a separate argument: 3 s 1.5 false.
    EXPECT_EQ(1, m_engine->executeEventWithArgs(handler, args));
    EXPECT_EQ(1, m_engine->executeSchedule(handler, 0.125f, nullptr));

    CCTouch* first = new CCTouch();
    first->setTouchInfo(1, 10, 20);
    CCTouch* second = new CCTouch();
    second->setTouchInfo(2, 30, 40);
    CCSet* touches = CCSet::create();
    touches->addObject(first);
    touches->addObject(second);
    // Touch event 1 arrives as "moved" with one table holding x, y and id for every touch; event 2
    // on a single touch arrives as "ended" with its x and y.
    m_engine->executeTouchesEventWithHandler(handler, 1, touches);
    m_engine->executeTouchEventWithHandler(handler, 2, first);
    m_engine->executeKeypadEventWithHandler(handler, 1);
    m_engine->executeKeypadEventWithHandler(handler, 2);
    // Keys 1 and 2 arrive as backClicked and menuClicked; key 3 has no name, returns 0 and records
    // nothing.
    EXPECT_EQ(0, m_engine->executeKeypadEventWithHandler(handler, 3));
    CCAcceleration acceleration{0.5, -1, 2, 7};
    // The handler gets the acceleration's four fields in declaration order: 0.5 -1 2 7.
    m_engine->executeAccelerometerEventWithHandler(handler, &acceleration);

    // The set keeps its own order; the table holds x, y, id per touch in it.
    std::string firstTouch = "10,20,1", secondTouch = "30,40,2";
    std::string table = (*touches->begin() == first) ? firstTouch + "," + secondTouch : secondTouch + "," + firstTouch;
    std::string expected = "clicked userdata;plain;3 s 1.5 false;0.125;moved " + table +
                           ";ended 10 20;backClicked;menuClicked;0.5 -1 2 7";
    // gsub replaces every userdata address so the text no longer depends on memory; the assignment
    // keeps only gsub's first result.
    run("for i, e in ipairs(events) do events[i] = e:gsub('userdata: 0x%x+', 'userdata') end");
    EXPECT_EQ(expected, events());
    EXPECT_EQ(0, lua_gettop(L));
    first->release();
    second->release();
}

// A layer's input and a menu item's tap reach the handlers registered on
// them; a layer without handlers calls nothing.
TEST_F(LuaEngineEventsTest, LayerInputAndMenuTapsReachTheirHandlers)
{
    CCLayer* layer = CCLayer::create();
    CCLayer* silent = CCLayer::create();
    layer->registerScriptTouchHandler(handlerOf("function(...) record('touch', ...) return true end"));
    layer->registerScriptKeypadHandler(handlerOf("function(...) record('key', ...) end"));
    layer->registerScriptAccelerateHandler(handlerOf("function(...) record('accel', ...) end"));
    CCMenuItem* item = CCMenuItem::create();
    item->setTag(7);
    item->registerScriptTapHandler(handlerOf("function(...) record('tap', ...) end"));

    CCTouch* touch = new CCTouch();
    touch->setTouchInfo(3, 10, 20);
    CCSet* touches = CCSet::create();
    touches->addObject(touch);
    CCAcceleration acceleration{0.5, -1, 2, 7};
    // Touch event 0 is "began" with x and y, and the handler's true comes back as 1; event 3 on a
    // set is "cancelled" with the x,y,id table.
    EXPECT_EQ(1, m_engine->executeLayerTouchEvent(layer, 0, touch));
    m_engine->executeLayerTouchesEvent(layer, 3, touches);
    m_engine->executeLayerKeypadEvent(layer, 2);
    m_engine->executeAccelerometerEvent(layer, &acceleration);
    // The menu item's handler receives the item's tag, 7, and the item itself.
    m_engine->executeMenuItemEvent(item);
    // A layer with no handlers and a null layer both return 0 for every kind of input.
    for (CCLayer* none : {silent, static_cast<CCLayer*>(nullptr)}) {
        EXPECT_EQ(0, m_engine->executeLayerTouchEvent(none, 0, touch));
        EXPECT_EQ(0, m_engine->executeLayerKeypadEvent(none, 1));
        EXPECT_EQ(0, m_engine->executeAccelerometerEvent(none, &acceleration));
    }
    EXPECT_EQ(0, m_engine->executeMenuItemEvent(nullptr));

    run("for i, e in ipairs(events) do events[i] = e:gsub('userdata: 0x%x+', 'userdata') end");
    EXPECT_EQ("touch began 10 20;touch cancelled 10,20,3;key menuClicked;accel 0.5 -1 2 7;tap 7 userdata", events());
    EXPECT_EQ(0, lua_gettop(L));
    touch->release();
}

TEST_F(LuaEngineEventsTest, AssertionsBecomeScriptErrorsOnlyInsideScriptCalls)
{
    // With no script call running, an assertion is not turned into anything and handleAssert
    // returns false.
    EXPECT_FALSE(m_engine->handleAssert("outside"));

    // The engine pointer travels as the closure's only upvalue, so the C function can assert from
    // inside a script call.
    lua_pushlightuserdata(L, m_engine);
    lua_pushcclosure(
        L,
        [](lua_State* L) -> int {
            auto* engine = static_cast<CCLuaEngine*>(lua_touserdata(L, lua_upvalueindex(1)));
            // A missing message becomes null, which the log shows as "unknown".
            engine->handleAssert(luaL_optstring(L, 1, nullptr));
            return 0;
        },
        1);
    lua_setglobal(L, "engineAssert");
    LogCapture log;
    // Inside a call the assertion becomes a script error, so executeString returns 0 and the error
    // is logged.
    EXPECT_EQ(0, m_engine->executeString("engineAssert('bad child')"));
    EXPECT_TRUE(log.contains("[LUA ERROR] ASSERT FAILED ON LUA EXECUTE: bad child"));
    EXPECT_EQ(0, m_engine->executeString("engineAssert()"));
    EXPECT_TRUE(log.contains("ASSERT FAILED ON LUA EXECUTE: unknown"));
    // The call depth unwinds to zero after the errors, so an assertion outside is again refused.
    EXPECT_EQ(0, m_stack->getCallDepth());
    EXPECT_FALSE(m_engine->handleAssert("outside again"));
}

TEST_F(LuaEngineEventsTest, ConfigurationTextGoesToTheScriptHook)
{
    // With no __onParseConfig defined, parsing is refused.
    EXPECT_FALSE(m_engine->parseConfig(kConfigTypeSceneEditor, "{}"));
    run("function __onParseConfig(kind, text) record(kind, text) return kind == 1 end");
    // The hook receives the kind as a number and the raw text, and its result is the call's
    // result: here the scene-editor kind is 1 and kConfigTypeNone is 0.
    EXPECT_TRUE(m_engine->parseConfig(kConfigTypeSceneEditor, "{\"triggers\":[]}"));
    EXPECT_FALSE(m_engine->parseConfig(kConfigTypeNone, "x"));
    EXPECT_EQ("1 {\"triggers\":[]};0 x", events());
    EXPECT_EQ(0, lua_gettop(L));
}

TEST_F(LuaEngineEventsTest, ReplacingTheEngineBuildsAFreshState)
{
    run("marker = 1");
    // Removing the engine lets defaultEngine build a new one with its own state.
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
    CCLuaEngine* fresh = CCLuaEngine::defaultEngine();
    EXPECT_NE(L, fresh->getLuaStack()->getLuaState());
    CCScriptEngineManager::sharedManager()->setScriptEngine(fresh);
    // The fixture's L must point at the new state, or eval would still read the old one.
    L = fresh->getLuaStack()->getLuaState();
    EXPECT_EQ("nil", eval("marker"));
}

} // namespace

} // namespace lua_engine_events_test
