// The control base: state changes, target/action lists per event (order,
// removal), script handlers per exact event mask and what they receive, the
// colour-space helpers and sprite placement.
#include <cmath>
#include <memory>

#include "engine/base/CCArray.h"
#include "engine/base/CCInteger.h"
#include "engine/base/CCString.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "extensions/GUI/CCControlExtension/CCControlUtils.h"
#include "scripting/lua/engine_support/CCLuaEngine.h"
#include "scripting/lua/tolua/tolua_fix.h"
#include "tests/extensions/GUI/ControlTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingScriptEngine.h"

namespace control_test {

using namespace engine;
using namespace engine::extension;
using namespace controltest;

namespace {

// A bare control on the scene, sized 100 x 50 at (200, 100).
class BareControl : public CCControl {
public:
    // Initialised and autoreleased but not added to any node; callers that need touches add it
    // themselves.
    static BareControl* make()
    {
        BareControl* c = new BareControl();
        EXPECT_TRUE(c->init());
        c->autorelease();
        c->setContentSize(CCSize(100, 50));
        return c;
    }
    // Counts layouts so tests can check that state setters lay the control out.
    void needsLayout() override { ++layouts; }
    int layouts = 0;
};

class ControlTest : public ControlSceneTest {};

TEST_F(ControlTest, EnablingSetsTheStateAndSelectionOrHighlightLeaveIt)
{
    BareControl* c = BareControl::make();
    EXPECT_EQ(CCControlStateNormal, c->getState());
    EXPECT_TRUE(c->isEnabled());
    EXPECT_EQ(1, c->getTouchPriority());

    c->setEnabled(false);
    EXPECT_EQ(CCControlStateDisabled, c->getState());
    c->setSelected(true);
    c->setHighlighted(true);
    EXPECT_EQ(CCControlStateDisabled, c->getState()) << "selection and highlight keep the state";
    c->setEnabled(true);
    EXPECT_EQ(CCControlStateNormal, c->getState());
    // Four setters ran above, so at least four layouts are expected.
    EXPECT_GE(c->layouts, 4) << "each setter lays out";
}

TEST_F(ControlTest, EventsReachTargetsInOrderThenTheHandlerOfTheExactMask)
{
    // The recorder is installed before the control is made because a control made without a script
    // engine calls no handler, as the next test shows.
    std::shared_ptr<testsupport::ScriptRecord> record = testsupport::RecordingScriptEngine::install();
    BareControl* c = BareControl::make(); // made while a script engine is installed
    std::vector<std::string> trace;
    EventTrace a("a", &trace), b("b", &trace);
    // Each script call carries an array of three: an empty name, the control itself and the event
    // as a `CCInteger`.
    record->onCall = [&](const testsupport::ScriptCall& call) {
        CCArray* args = static_cast<CCArray*>(const_cast<void*>(call.subject));
        ASSERT_EQ(3u, args->count());
        EXPECT_STREQ("", static_cast<CCString*>(args->objectAtIndex(0))->getCString());
        EXPECT_EQ(c, args->objectAtIndex(1));
        trace.push_back("script " + std::to_string(call.handler) + " " +
                        eventName(static_cast<CCInteger*>(args->objectAtIndex(2))->getValue()));
    };
    // `a` listens to down and up-inside and `b` to up-inside only, hence one invocation for down
    // and two for up-inside.
    a.listenTo(c, CCControlEventTouchDown | CCControlEventTouchUpInside);
    c->addTargetWithActionForControlEvent(&b, cccontrol_selector(EventTrace::onEvent), CCControlEventTouchUpInside);
    EXPECT_EQ(1u, c->dispatchListforControlEvent(CCControlEventTouchDown)->count());
    EXPECT_EQ(2u, c->dispatchListforControlEvent(CCControlEventTouchUpInside)->count());
    // Handler 7 is stored under mask 32 alone and handler 8 under the mask 1|32.
    c->addHandleOfControlEvent(7, CCControlEventTouchUpInside);
    c->addHandleOfControlEvent(8, CCControlEventTouchDown | CCControlEventTouchUpInside);
    auto take = [&trace] {
        std::vector<std::string> out;
        out.swap(trace);
        return out;
    };

    // Targets run in the order they were added, then the handler stored under exactly 32.
    c->sendActionsForControlEvents(CCControlEventTouchUpInside);
    EXPECT_EQ((std::vector<std::string>{"a upInside", "b upInside", "script 7 upInside"}), take());
    // The handler stored under 1|32 runs only for exactly that mask, once
    // per bit, after that bit's invocations.
    c->sendActionsForControlEvents(CCControlEventTouchDown);
    // Nothing is stored under mask 1 alone, so handler 8 stays silent.
    EXPECT_EQ((std::vector<std::string>{"a down"}), take());
    c->sendActionsForControlEvents(CCControlEventTouchDown | CCControlEventTouchUpInside);
    EXPECT_EQ((std::vector<std::string>{"a down", "script 8 down", "a upInside", "b upInside", "script 8 upInside"}),
              take());

    // -1 counts as no handler; removal forgets the mask.
    c->addHandleOfControlEvent(-1, CCControlEventTouchUpInside);
    c->sendActionsForControlEvents(CCControlEventTouchUpInside);
    c->removeHandleOfControlEvent(CCControlEventTouchDown | CCControlEventTouchUpInside);
    c->sendActionsForControlEvents(CCControlEventTouchDown | CCControlEventTouchUpInside);
    EXPECT_EQ(3u, record->callsOf("eventWithArgs").size());
    record->onCall = nullptr;
    // Removing a handle never asks the engine to release the id.
    EXPECT_TRUE(record->removedHandlers.empty()) << "handler ids belong to the script side";
}

TEST_F(ControlTest, ControlsMadeWithoutAScriptEngineCallNoHandler)
{
    // The control is made before the recorder exists, so it holds no engine to call.
    BareControl* c = BareControl::make();
    std::shared_ptr<testsupport::ScriptRecord> record = testsupport::RecordingScriptEngine::install();
    c->addHandleOfControlEvent(7, CCControlEventValueChanged);
    c->sendActionsForControlEvents(CCControlEventValueChanged);
    EXPECT_TRUE(record->calls.empty());
}

TEST_F(ControlTest, RemovingTargetsMatchesTargetAndActionAndKeepsTheOrder)
{
    BareControl* c = BareControl::make();
    EventTrace a("a"), b("b");
    const SEL_CCControlHandler act = cccontrol_selector(EventTrace::onEvent);
    c->addTargetWithActionForControlEvent(&a, act, CCControlEventValueChanged);
    c->addTargetWithActionForControlEvent(&a, act, CCControlEventValueChanged);
    c->addTargetWithActionForControlEvent(&b, act, CCControlEventValueChanged);
    c->addTargetWithActionForControlEvent(&a, act, CCControlEventValueChanged);
    // `a` is registered three times, twice in a row, around `b`, and a null target is added last.
    c->addTargetWithActionForControlEvent(nullptr, act, CCControlEventValueChanged); // skipped when sent

    // A null action matches every action of `a`, leaving `b` and the null target in that order.
    c->removeTargetWithActionForControlEvent(&a, nullptr, CCControlEventValueChanged);
    CCArray* list = c->dispatchListforControlEvent(CCControlEventValueChanged);
    ASSERT_EQ(2u, list->count()) << "every invocation of a goes, adjacent ones included";
    EXPECT_EQ(&b, static_cast<CCInvocation*>(list->objectAtIndex(0))->getTarget());
    EXPECT_EQ(nullptr, static_cast<CCInvocation*>(list->objectAtIndex(1))->getTarget());
    c->sendActionsForControlEvents(CCControlEventValueChanged);
    EXPECT_EQ((std::vector<std::string>{"b valueChanged"}), b.take());

    // Null target and null action clear both event lists; the array fetched above is emptied in
    // place, so its count drops to 0.
    c->removeTargetWithActionForControlEvents(nullptr, nullptr, CCControlEventValueChanged | CCControlEventTouchDown);
    EXPECT_EQ(0u, list->count());
    // An event never used gets an empty list and calls nothing.
    c->sendActionsForControlEvents(CCControlEventTouchCancel);
    EXPECT_EQ(0u, c->dispatchListforControlEvent(CCControlEventTouchCancel)->count());
}

TEST_F(ControlTest, AHandlerMayRemoveTargetsWhileTheEventIsSent)
{
    BareControl* c = BareControl::make();
    // Each remover clears the whole list for the event it receives while that event is still being
    // sent.
    struct Remover : CCObject {
        BareControl* control = nullptr;
        int calls = 0;
        void onEvent(CCObject*, unsigned int event)
        {
            ++calls;
            control->removeTargetWithActionForControlEvent(nullptr, nullptr, event);
        }
    } first, second;
    first.control = second.control = c;
    c->addTargetWithActionForControlEvent(&first, cccontrol_selector(Remover::onEvent), CCControlEventValueChanged);
    c->addTargetWithActionForControlEvent(&second, cccontrol_selector(Remover::onEvent), CCControlEventValueChanged);
    c->sendActionsForControlEvents(CCControlEventValueChanged);
    EXPECT_EQ(1, first.calls);
    // `second` is still called after `first` empties the list, so dispatch walks the list as it
    // stood when sending began.
    EXPECT_EQ(1, second.calls) << "the list as it was when the event was sent";
}

TEST_F(ControlTest, TouchInsideUsesTheParentsSpaceAndVisibilityOfAncestors)
{
    BareControl* c = BareControl::make();
    CCNode* holder = CCNode::create();
    holder->setPosition(CCPoint(50, 0));
    holder->addChild(c);
    c->setPosition(CCPoint(200, 100));
    scene->addChild(holder);
    CCTouch touch;
    // The view takes y down, so 640 - 120 is GL y 120; less the holder's x 50 that gives (210,
    // 120) in the holder, 10 past the control's x of 200.
    touch.setTouchInfo(0, 260, 640 - 120); // GL (260, 120): in the holder (210, 120)
    EXPECT_TRUE(c->isTouchInside(&touch));
    EXPECT_FLOAT_EQ(10, c->getTouchLocation(&touch).x);
    // GL x 240 is 190 in the holder, left of the control's x 200, so the touch is outside.
    touch.setTouchInfo(0, 240, 640 - 120);
    EXPECT_FALSE(c->isTouchInside(&touch));

    EXPECT_TRUE(c->hasVisibleParents());
    holder->setVisible(false);
    // Hiding only the holder is enough, so every ancestor's visibility counts.
    EXPECT_FALSE(c->hasVisibleParents());
}

TEST_F(ControlTest, ScriptHandlersReceiveAnEmptyNameTheControlAndTheEvent)
{
    CCLuaEngine* lua = CCLuaEngine::defaultEngine();
    CCScriptEngineManager::sharedManager()->setScriptEngine(lua);
    lua_State* L = lua->getLuaStack()->getLuaState();
    BareControl* c = BareControl::make();
    // The script returns a handler function that records the name, the sender's Lua type and the
    // event number of each call.
    ASSERT_EQ(0, luaL_dostring(L, "got = {} return function(name, sender, event) "
                                  "got[#got + 1] = string.format('%q %s %d', name, tolua.type(sender), event) end"));
    // The function is referenced by the binding's registry and its id becomes the handle the
    // control stores.
    const int handler = toluafix_ref_function(L, -1, 0);
    lua_settop(L, 0);
    c->addHandleOfControlEvent(handler, CCControlEventValueChanged);
    c->sendActionsForControlEvents(CCControlEventValueChanged);
    ASSERT_EQ(0, luaL_dostring(L, "return table.concat(got, ';')"));
    // The sender arrives typed as `CCObject`, not as the control's own class.
    EXPECT_STREQ("\"\" CCObject 256", lua_tostring(L, -1));
    lua_settop(L, 0);
}

TEST(ControlUtilsTest, HSVFromRGB)
{
    struct Case {
        RGBA rgb;
        double h, s, v;
    };
    const Case cases[] = {
        {{0, 0, 0, 1}, -1, 0, 0},
        {{1, 0, 0, 1}, 0, 1, 1},
        {{0, 0, 1, 1}, 240, 1, 1},
        {{1, 0, 1, 1}, 300, 1, 1},
        {{0, 0.5, 0, 1}, 120, 1, 0.5},
        // Greys have no hue: 0, never "not a number".
        {{1, 1, 1, 1}, 0, 0, 1},
        {{0.5, 0.5, 0.5, 1}, 0, 0, 0.5},
    };
    for (const Case& c : cases) {
        const HSV hsv = CCControlUtils::HSVfromRGB(c.rgb);
        SCOPED_TRACE(testing::Message() << c.rgb.r << "," << c.rgb.g << "," << c.rgb.b);
        EXPECT_FALSE(std::isnan(hsv.h));
        EXPECT_NEAR(c.h, hsv.h, 1e-9);
        EXPECT_NEAR(c.s, hsv.s, 1e-9);
        EXPECT_NEAR(c.v, hsv.v, 1e-9);
    }
}

TEST(ControlUtilsTest, RGBFromHSV)
{
    struct Case {
        HSV hsv;
        double r, g, b;
    };
    const Case cases[] = {
        {{0, 1, 1}, 1, 0, 0},
        {{360, 1, 1}, 1, 0, 0},
        {{120, 1, 1}, 0, 1, 0},
        {{240, 1, 0.5}, 0, 0, 0.5},
        {{300, 1, 1}, 1, 0, 1},
        {{330, 0.5, 1}, 1, 0.5, 0.75},
        // No saturation: the grey of the value, whatever the hue.
        {{120, 0, 0.4}, 0.4, 0.4, 0.4},
        {{std::nan(""), 0, 0.7}, 0.7, 0.7, 0.7},
        // A hue that is not a number counts as 0.
        {{std::nan(""), 1, 1}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        const RGBA rgb = CCControlUtils::RGBfromHSV(c.hsv);
        SCOPED_TRACE(testing::Message() << c.hsv.h << "," << c.hsv.s << "," << c.hsv.v);
        EXPECT_NEAR(c.r, rgb.r, 1e-9);
        EXPECT_NEAR(c.g, rgb.g, 1e-9);
        EXPECT_NEAR(c.b, rgb.b, 1e-9);
        EXPECT_EQ(1.0, rgb.a);
    }
    // Every grey survives the round trip.
    for (double v : {0.0, 0.25, 1.0}) {
        // A grey converts to hue 0 with saturation 0 and comes back as the same grey; only red and
        // blue are checked.
        const RGBA back = CCControlUtils::RGBfromHSV(CCControlUtils::HSVfromRGB(RGBA{v, v, v, 1}));
        EXPECT_NEAR(v, back.r, 1e-9);
        EXPECT_NEAR(v, back.b, 1e-9);
    }
}

TEST(ControlUtilsTest, RectUnionIncludesBothAndAnEmptyRectAtTheOrigin)
{
    // The union spans x 0 to 15 and y 0 to 30, the smallest box around both.
    CCRect u = CCControlUtils::CCRectUnion(CCRect(0, 0, 10, 10), CCRect(5, 20, 10, 10));
    EXPECT_TRUE(u.equals(CCRect(0, 0, 15, 30)));
    // The empty rectangle sits at the origin and is still counted, pulling the union from (5, 5)
    // out to (0, 0).
    u = CCControlUtils::CCRectUnion(CCRect(5, 5, 10, 10), CCRect());
    EXPECT_TRUE(u.equals(CCRect(0, 0, 15, 15)));
}

TEST_F(ControlTest, SpritesFromMissingFramesAreRefusedWithAMessage)
{
    testsupport::LogCapture log;
    CCNode* target = CCNode::create();
    EXPECT_EQ(nullptr, CCControlUtils::addSpriteToTargetWithPosAndAnchor("nothere.png", target, CCPoint(1, 2),
                                                                        CCPoint(0, 0)));
    EXPECT_EQ(0u, target->getChildrenCount());
    // Any "missing frame" line from the frame cache is subtracted, leaving exactly one other
    // logged message that names the file.
    EXPECT_EQ(1, log.count("nothere.png") - log.count("missing frame: \"nothere.png\""));
}

} // namespace

} // namespace control_test
