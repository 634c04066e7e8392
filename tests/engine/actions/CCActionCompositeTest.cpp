// Composites, instant and call-function actions, speed, follow, targeted
// actions and copies.
#include <typeinfo>

#include <gtest/gtest.h>

#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionFadeTint.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/base/CCArray.h"
#include "engine/script_support/CCScriptSupport.h"
#include "tests/engine/actions/ActionTestSupport.h"
#include "tests/support/RecordingScriptEngine.h"

namespace cc_action_composite_test {

using namespace engine;
using namespace actiontest;

namespace {

typedef std::vector<std::string> Lines;

// Receives the call-function actions' callbacks.
class Callee : public CCObject {
public:
    void plain() { calls.push_back("plain"); }
    void withNode(CCNode* n) { calls.push_back("node " + std::to_string(static_cast<int>(n->getPositionX()))); }
    void withData(CCNode*, void* d) { calls.push_back(std::string("data ") + static_cast<const char*>(d)); }
    Lines calls;
};

TEST_F(ActionTest, SequencesStartFinishAndStopEveryChildEvenWhenJumpedOver)
{
    struct Case {
        const char* name;
        std::vector<float> frames;
        Lines expect;
    };
    const Case cases[] = {
        {"frame by frame", {0.5f, 0.5f, 1.0f, 1.0f},
         {"a start", "a update 0", "a update 0.5", "a update 1", "a stop", "b start", "b update 0.5", "b update 1",
          "b stop"}},
        {"one frame over both", {0.5f, 5.0f},
         {"a start", "a update 0", "a update 1", "a stop", "b start", "b update 1", "b stop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace.clear();
        TestNode* n = node();
        run(CCSequence::create(Recorder::create("a", 1, &trace), Recorder::create("b", 1, &trace), nullptr), n);
        for (float dt : c.frames) {
            tick(dt);
        }
        EXPECT_EQ(trace, c.expect);
        EXPECT_EQ(manager->numberOfRunningActionsInTarget(n), 0u);
    }

    // The builders: null first action, empty and one-element arrays.
    EXPECT_EQ(CCSequence::create(static_cast<CCFiniteTimeAction*>(nullptr), nullptr), nullptr);
    EXPECT_EQ(CCSequence::create(CCArray::create()), nullptr);
    EXPECT_EQ(CCSpawn::create(CCArray::create()), nullptr);
    CCArray* one = CCArray::create();
    one->addObject(CCMoveBy::create(2, CCPoint(1, 0)));
    EXPECT_FLOAT_EQ(CCSequence::create(one)->getDuration(), 2);
    EXPECT_FLOAT_EQ(CCSpawn::create(one)->getDuration(), 2);
}

TEST_F(ActionTest, RepeatRunsItsInnerActionExactlyNTimes)
{
    // A move of 10 points repeated 12 times ends 120 points away, stepped
    // finely or in one jump.
    for (float dt : {0.1f, 0.25f, 100.0f}) {
        SCOPED_TRACE(dt);
        TestNode* n = node();
        run(CCRepeat::create(CCMoveBy::create(1, CCPoint(10, 0)), 12), n);
        for (int i = 0; i < 200 && manager->numberOfRunningActionsInTarget(n); ++i) {
            tick(dt);
        }
        EXPECT_EQ(manager->numberOfRunningActionsInTarget(n), 0u);
        EXPECT_NEAR(n->getPositionX(), 120, 1e-3);
    }

    // Each cycle is started, finished with 1 and stopped once.
    TestNode* n = node();
    trace.clear();
    run(CCRepeat::create(Recorder::create("r", 1, &trace), 2), n);
    tick(1, 3);
    EXPECT_EQ(trace, (Lines{"r start", "r update 0", "r update 1", "r stop", "r start", "r update 0", "r update 1",
                            "r stop"}));

    // An instant action n times, all at the repeat's end; in a sequence too.
    Callee* callee = new Callee();
    for (unsigned times : {1u, 3u}) {
        SCOPED_TRACE(times);
        callee->calls.clear();
        run(CCRepeat::create(CCCallFunc::create(callee, callfunc_selector(Callee::plain)), times), node());
        tick(0.1f);
        EXPECT_TRUE(callee->calls.empty());
        tick(0.1f);
        EXPECT_EQ(callee->calls, Lines(times, "plain"));
        callee->calls.clear();
        CCRepeat* repeat = CCRepeat::create(CCCallFunc::create(callee, callfunc_selector(Callee::plain)), times);
        run(CCSequence::create(repeat, CCDelayTime::create(1), nullptr), node());
        tick(0.1f, 3);
        EXPECT_EQ(callee->calls, Lines(times, "plain"));
        EXPECT_EQ(static_cast<CCRepeat*>(repeat->copy()->autorelease())->getDuration(), repeat->getDuration());
    }
    callee->release();
}

TEST_F(ActionTest, CallFunctionsCallBackOnceWithTheirNodeAndData)
{
    Callee* callee = new Callee();
    TestNode* n = node();
    static char data[] = "d";
    run(CCSequence::create(CCMoveBy::create(1, CCPoint(40, 0)),
                           CCCallFuncN::create(callee, callfuncN_selector(Callee::withNode)),
                           CCCallFuncND::create(callee, callfuncND_selector(Callee::withData), data),
                           CCCallFunc::create(callee, callfunc_selector(Callee::plain)), nullptr),
        n);
    tick(0.5f, 4);
    EXPECT_EQ(callee->calls, (Lines{"node 40", "data d", "plain"}));
    EXPECT_EQ(callee->retainCount(), 1u + 3u) << "each call-function action holds the callee";
    callee->release();
}

TEST_F(ActionTest, ScriptCallFunctionsOwnTheirHandlers)
{
    auto record = testsupport::RecordingScriptEngine::install();
    TestNode* n = node();
    CCCallFuncN* action = CCCallFuncN::create(42);
    CCCallFuncN* copy = static_cast<CCCallFuncN*>(action->copy());
    EXPECT_NE(copy->getScriptHandler(), 42);
    EXPECT_NE(copy->getScriptHandler(), 0);
    run(copy, n);
    tick(0.1f);
    ASSERT_EQ(record->callsOf("callFunc").size(), 1u);
    EXPECT_EQ(record->callsOf("callFunc")[0].subject, copy);
    const int copyHandler = copy->getScriptHandler();
    copy->release();
    // Only the copy's own handler goes with it.
    EXPECT_EQ(record->removedHandlers, (std::vector<int>{copyHandler}));

    // The node-and-data form never calls a script.
    CCCallFuncND* nd = CCCallFuncND::create(nullptr, nullptr, nullptr);
    run(nd, n);
    tick(0.1f);
    EXPECT_EQ(record->callsOf("callFunc").size(), 1u);
    CCScriptEngineManager::purgeSharedManager();
}

TEST_F(ActionTest, InstantActionsAndTheirReverses)
{
    TestNode* n = node();
    auto once = [&](CCFiniteTimeAction* a) {
        run(a, n);
        tick(0.1f);
    };
    once(CCHide::create());
    EXPECT_FALSE(n->isVisible());
    once(CCHide::create()->reverse());
    EXPECT_TRUE(n->isVisible());
    once(CCToggleVisibility::create());
    once(CCToggleVisibility::create()->reverse());
    EXPECT_TRUE(n->isVisible());
    once(CCShow::create()->reverse());
    EXPECT_FALSE(n->isVisible());
    once(CCPlace::create(CCPoint(3, 4))->reverse());
    EXPECT_EQ(n->getPosition().x, 3);
    EXPECT_EQ(n->getPosition().y, 4);

    // Remove-self with cleanup takes the node's other actions with it;
    // without, they stay registered.
    for (bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup);
        TestNode* parent = node();
        TestNode* child = node();
        child->setActionManager(manager);
        parent->addChild(child);
        run(CCRepeatForever::create(CCMoveBy::create(1, CCPoint(1, 0))), child);
        run(CCRemoveSelf::create(cleanup)->reverse(), child);
        tick(0.1f);
        EXPECT_EQ(child->getParent(), nullptr);
        EXPECT_EQ(manager->numberOfRunningActionsInTarget(child), cleanup ? 0u : 1u);
        manager->removeAllActionsFromTarget(child);
    }
}

TEST_F(ActionTest, SpeedScalesTheFrameTime)
{
    TestNode* n = node();
    CCSpeed* speed = CCSpeed::create(CCMoveBy::create(1, CCPoint(100, 0)), 2);
    run(speed, n);
    tick(0.25f);
    tick(0.25f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 50);
    tick(0.25f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 100);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(n), 0u);

    CCSpeed* back = speed->reverse();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getSpeed(), 2);
    run(back, n);
    tick(0.25f, 3);
    EXPECT_FLOAT_EQ(n->getPositionX(), 0);
}

TEST_F(ActionTest, FollowKeepsTheFollowedNodeCentredAndItsCopyFollowsToo)
{
    // No window here: the screen is 0 x 0, so the target goes to minus the
    // followed node's position, clamped to the world when one is given.
    TestNode* hero = node();
    hero->onEnter();
    hero->setPosition(CCPoint(30, 70));
    struct Case {
        const char* name;
        CCRect world;
        CCPoint expect;
    };
    const Case cases[] = {
        {"no world", CCRect(0, 0, 0, 0), CCPoint(-30, -70)},
        {"a world of 50 x 50", CCRect(0, 0, 50, 50), CCPoint(-30, -50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCFollow* follow = CCFollow::create(hero, c.world);
        CCFollow* copy = static_cast<CCFollow*>(follow->copy());
        EXPECT_EQ(copy->isBoundarySet(), follow->isBoundarySet());
        for (CCFollow* f : {follow, copy}) {
            TestNode* layer = node();
            run(f, layer);
            tick(0.1f);
            EXPECT_FLOAT_EQ(layer->getPositionX(), c.expect.x);
            EXPECT_FLOAT_EQ(layer->getPositionY(), c.expect.y);
            EXPECT_EQ(manager->numberOfRunningActionsInTarget(layer), 1u);
        }
        copy->release();
    }
    // The follow ends once the followed node stops running.
    hero->onExit();
    TestNode* layer = node();
    run(CCFollow::create(hero), layer);
    tick(0.1f);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(layer), 0u);
}

TEST_F(ActionTest, TargetedActionsDriveTheirOwnNode)
{
    TestNode* a = node();
    TestNode* b = node();
    CCTargetedAction* targeted = CCTargetedAction::create(b, CCMoveBy::create(1, CCPoint(10, 0)));
    run(CCSequence::create(targeted, CCMoveBy::create(1, CCPoint(0, 10)), nullptr), a);
    tick(0.5f, 2);
    EXPECT_FLOAT_EQ(b->getPositionX(), 5);
    EXPECT_FLOAT_EQ(a->getPositionY(), 0);
    tick(0.5f, 3);
    EXPECT_FLOAT_EQ(b->getPositionX(), 10);
    EXPECT_FLOAT_EQ(a->getPositionY(), 10);
    // Stopping it leaves its own target.
    EXPECT_EQ(targeted->getTarget(), a);
}

TEST_F(ActionTest, CopiesAreUnstartedActionsOfTheSameClassDoingTheSame)
{
    const std::function<CCAction*()> makers[] = {
        [] { return CCMoveTo::create(1, CCPoint(30, 40)); },
        [] { return CCJumpTo::create(1, CCPoint(30, 0), 20, 2); },
        [] { return CCBezierTo::create(1, {CCPoint(30, 30), CCPoint(0, 30), CCPoint(30, 0)}); },
        [] { return CCRotateTo::create(1, 45, 30); },
        [] { return CCSkewBy::create(1, 10, 20); },
        [] { return CCSkewTo::create(1, 10, 20); },
        [] { return CCScaleBy::create(1, 2, 3); },
        [] { return CCBlink::create(1, 3); },
        [] { return CCFadeTo::create(1, 10); },
        [] { return CCTintTo::create(1, 1, 2, 3); },
        [] { return CCTintBy::create(1, 10, 20, 30); },
        [] { return CCSequence::create(CCMoveBy::create(0.5f, CCPoint(10, 0)), CCHide::create(), nullptr); },
        [] { return CCSpawn::create(CCRotateBy::create(0.5f, 90), CCFadeOut::create(1), nullptr); },
        [] { return CCRepeat::create(CCJumpBy::create(0.25f, CCPoint(5, 0), 5, 1), 3); },
        [] { return CCRepeatForever::create(CCScaleTo::create(0.3f, 2)); },
        [] { return CCReverseTime::create(CCMoveBy::create(1, CCPoint(0, 30))); },
        [] { return CCSpeed::create(CCMoveBy::create(1, CCPoint(30, 0)), 0.5f); },
        [] { return CCEaseBackInOut::create(CCMoveBy::create(1, CCPoint(30, 0))); },
        [] { return CCEaseIn::create(CCSequence::create(CCPlace::create(CCPoint(2, 2)), CCToggleVisibility::create(), nullptr), 2); },
    };
    for (const auto& make : makers) {
        CCAction* original = make();
        SCOPED_TRACE(typeid(*original).name());
        original->setTag(5);
        // Started and stepped once before it is copied: the copy starts fresh.
        TestNode* a = node();
        run(original, a);
        tick(0.1f);
        CCAction* copy = static_cast<CCAction*>(original->copy());
        EXPECT_EQ(typeid(*copy), typeid(*original));
        EXPECT_EQ(copy->getTag(), 5);
        EXPECT_EQ(copy->getTarget(), nullptr);
        TestNode* b = node();
        run(copy, b);
        copy->release();
        tick(0.1f);
        for (int i = 0; i < 12; ++i) {
            // b runs one frame behind a; compare a's state with b's after
            // b catches up.
            CCPoint pa = a->getPosition();
            float ra = a->getRotationX(), sa = a->getScaleY(), ka = a->getSkewY();
            GLubyte oa = a->getOpacity();
            ccColor3B ca = a->getColor();
            bool va = a->isVisible();
            manager->pauseTarget(a);
            tick(0.1f);
            manager->resumeTarget(a);
            EXPECT_NEAR(b->getPositionX(), pa.x, 1e-4);
            EXPECT_NEAR(b->getPositionY(), pa.y, 1e-4);
            EXPECT_NEAR(b->getRotationX(), ra, 1e-4);
            EXPECT_NEAR(b->getScaleY(), sa, 1e-4);
            EXPECT_NEAR(b->getSkewY(), ka, 1e-4);
            EXPECT_EQ(b->getOpacity(), oa);
            EXPECT_TRUE(ccc3BEqual(b->getColor(), ca));
            EXPECT_EQ(b->isVisible(), va);
            manager->pauseTarget(b);
            tick(0.1f);
            manager->resumeTarget(b);
        }
        manager->removeAllActionsFromTarget(a);
        manager->removeAllActionsFromTarget(b);
    }
}

} // namespace

} // namespace cc_action_composite_test
