// The node tree: drawing order, culling, life cycle with actions and timers,
// transforms, script events and cascading colour.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/actions/CCAction.h"
#include "engine/actions/CCActionManager.h"
#include "engine/base/CCArray.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingScriptEngine.h"

namespace cc_node_test {

using namespace engine;
using namespace scenetest;

namespace {

typedef std::vector<std::string> Lines;

// An action that counts its steps and is done after `length` of them.
class CountingAction : public CCAction {
public:
    explicit CountingAction(int length) : m_length(length) {}
    static CountingAction* create(int length)
    {
        CountingAction* a = new CountingAction(length);
        a->autorelease();
        return a;
    }
    void step(float) override
    {
        ++steps;
        if (onStep) {
            auto hook = onStep;
            hook();
        }
    }
    bool isDone() override { return m_length >= 0 && steps >= m_length; }
    void stop() override
    {
        ++stops;
        CCAction::stop();
    }
    int steps = 0;
    int stops = 0;
    std::function<void()> onStep;

private:
    int m_length;
};

// A node with a timer that counts its calls.
class TimerNode : public CCNode {
public:
    void tick(float) { ++ticks; }
    int ticks = 0;
};

void stepFrame(float dt = 1.0f / 30)
{
    CCDirector::sharedDirector()->getScheduler()->update(dt);
}

class NodeTest : public GLSceneTest {};

TEST_F(NodeTest, ChildrenDrawInZOrderAroundTheParentsOwnDraw)
{
    TraceNode* parent = traceNode("parent");
    TraceNode* p1 = traceNode("z1");
    TraceNode* z0 = traceNode("z0");
    TraceNode* m1 = traceNode("z-1");
    parent->addChild(p1, 1);
    parent->addChild(z0, 0);
    parent->addChild(m1, -1);
    parent->visit();
    EXPECT_EQ(takeTrace(), (Lines{"z-1 draw", "parent draw", "z0 draw", "z1 draw"}));

    // Equal z order: the order of arrival; a reordered child goes behind its
    // equals.
    TraceNode* a = traceNode("a");
    TraceNode* b = traceNode("b");
    TraceNode* c = traceNode("c");
    TraceNode* root = traceNode("root");
    for (TraceNode* n : {a, b, c}) {
        root->addChild(n, 2);
    }
    root->visit();
    EXPECT_EQ(takeTrace(), (Lines{"root draw", "a draw", "b draw", "c draw"}));
    a->setZOrder(2);
    root->visit();
    EXPECT_EQ(takeTrace(), (Lines{"root draw", "b draw", "c draw", "a draw"}));
}

struct CullCase {
    const char* what;
    CCSize size;
    CCPoint anchor;
    CCPoint position;
    float rotation;
    bool culled;
};

TEST_F(NodeTest, CullingTestsTheWholeBoxAgainstTheVisibleArea)
{
    const CullCase cases[] = {
        {"box -110..-10 left of the screen", {100, 100}, {0.5f, 0.5f}, {-60, 50}, 0, true},
        {"box -90..10 reaches in", {100, 100}, {0.5f, 0.5f}, {-40, 50}, 0, false},
        {"right edge exactly at 0", {100, 100}, {0, 0}, {-100, 50}, 0, false},
        {"zero width is never culled", {0, 100}, {0, 0}, {-5000, 50}, 0, false},
        {"zero height off screen", {100, 0}, {0, 0}, {-5000, 50}, 0, true},
        {"above the top", {100, 100}, {0, 0}, {480, 641}, 0, true},
        // Rotated 45 degrees with its corner just above the top edge: its
        // lower corner reaches 70 points into the screen.
        {"rotated 45 at the top edge", {100, 100}, {0, 0}, {480, 650}, 45, false},
        {"rotated 90 at the left edge", {100, 100}, {0.5f, 0.5f}, {-45, 320}, 90, false},
    };
    for (const CullCase& c : cases) {
        CCNode* node = CCNode::create();
        node->setContentSize(c.size);
        node->setAnchorPoint(c.anchor);
        node->setPosition(c.position);
        node->setRotation(c.rotation);
        EXPECT_EQ(node->isCulled(), c.culled) << c.what;
    }
}

TEST_F(NodeTest, CulledNodeSkipsItsWholeSubtree)
{
    TraceNode* off = traceNode("off");
    off->setContentSize(CCSize(50, 50));
    off->setPosition(-200, 100);
    TraceNode* child = traceNode("child");
    child->setPosition(400, 0); // on screen by itself
    off->addChild(child);
    off->visit();
    EXPECT_TRUE(takeTrace().empty());

    off->setPosition(-20, 100);
    off->visit();
    EXPECT_EQ(takeTrace(), (Lines{"off draw", "child draw"}));
}

TEST_F(NodeTest, DeepTreesCullByTheTransformHandedDown)
{
    // A chain 50 deep, each link moved 8 points right, scaled and turned a
    // little, running off the right edge near its end: the visit's culling
    // must agree with the transform from the root at every depth, also after
    // a link in the middle moves.
    CCNode* root = CCNode::create();
    root->setPosition(600, 300);
    std::vector<TraceNode*> chain;
    CCNode* parent = root;
    for (int i = 0; i < 50; ++i) {
        TraceNode* link = traceNode("link" + std::to_string(i));
        link->setContentSize(CCSize(10, 10));
        link->setPosition(8, 1);
        link->setRotation(i % 2 ? 1.0f : -1.0f);
        link->setScale(1.001f);
        parent->addChild(link);
        chain.push_back(link);
        parent = link;
    }
    for (int round = 0; round < 2; ++round) {
        Lines expected;
        for (TraceNode* link : chain) {
            if (link->isCulled()) {
                break;  // a culled link hides the rest of the chain
            }
            expected.push_back(link->name() + " draw");
        }
        takeTrace();
        root->visit();
        EXPECT_EQ(takeTrace(), expected) << "round " << round;
        EXPECT_GT(expected.size(), round == 0 ? 40u : 20u);
        EXPECT_LT(expected.size(), 50u);
        chain[10]->setPosition(100, 1);
    }
}

TEST_F(NodeTest, CullingUsesTheVisibleOriginOfANoBorderView)
{
    // A 960x480 design on the 960x640 frame with no border: scale 4/3, the
    // visible part is x 120..840 of the design.
    view->setDesignResolutionSize(960, 480, kResolutionNoBorder);
    ASSERT_FLOAT_EQ(director->getVisibleOrigin().x, 120);
    CCNode* right = CCNode::create();
    right->setContentSize(CCSize(50, 50));
    right->setPosition(760, 100); // 760..810: beyond 720 but still visible
    EXPECT_FALSE(right->isCulled());
    CCNode* left = CCNode::create();
    left->setContentSize(CCSize(50, 50));
    left->setPosition(30, 100); // 30..80: cut off by the border
    EXPECT_TRUE(left->isCulled());
}

TEST_F(NodeTest, QuadsOverlapInZOrderAndARotatedEdgeQuadIsDrawn)
{
    CCScene* scene = CCScene::create();
    ColorQuad* red = ColorQuad::create(ccc3(255, 0, 0), 200, 200);
    ColorQuad* green = ColorQuad::create(ccc3(0, 255, 0), 200, 200);
    ColorQuad* blue = ColorQuad::create(ccc3(0, 0, 255), 200, 200);
    red->setPosition(100, 100);   // 100..300
    green->setPosition(200, 150); // 200..400
    blue->setPosition(250, 200);  // 250..450
    // Added in the reverse of their drawing order.
    scene->addChild(blue, 1);
    scene->addChild(green, 0);
    scene->addChild(red, -1);
    ColorQuad* edge = ColorQuad::create(ccc3(255, 255, 255), 100, 100);
    edge->setPosition(480, 650);
    edge->setRotation(45);
    scene->addChild(edge);

    CC_GL(Clear)(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene->visit();
    EXPECT_EQ(readPixel(150, 120), kRed);
    EXPECT_EQ(readPixel(220, 170), kGreen);   // green over red
    EXPECT_EQ(readPixel(280, 260), kBlue);    // blue over both
    EXPECT_EQ(readPixel(380, 170), kGreen);  // below blue
    EXPECT_EQ(readPixel(600, 500), kBlack);
    EXPECT_EQ(edge->draws, 1);
    EXPECT_EQ(readPixel(550, 630), (Pixel{255, 255, 255}));
}

TEST_F(NodeTest, NodeThatIsNotRunningHoldsItsActionsAndTimersUntilItEnters)
{
    TimerNode* node = new TimerNode();
    node->autorelease();
    CountingAction* action = CountingAction::create(-1);
    node->runAction(action);
    node->schedule(schedule_selector(TimerNode::tick));
    stepFrame();
    EXPECT_EQ(action->steps, 0);

    CCScene* scene = CCScene::create();
    scene->onEnter();
    scene->addChild(node);
    EXPECT_TRUE(node->isRunning());
    stepFrame(); // the timer's first frame only starts it
    stepFrame();
    EXPECT_EQ(action->steps, 2);
    EXPECT_EQ(node->ticks, 1);

    // Removed without cleanup: paused, still registered.
    scene->removeChild(node, false);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    stepFrame();
    EXPECT_EQ(action->steps, 2);
    EXPECT_EQ(node->ticks, 1);

    // Back in: it resumes. Removed with cleanup: gone for good.
    scene->addChild(node);
    stepFrame();
    EXPECT_EQ(action->steps, 3);
    EXPECT_EQ(node->ticks, 2);
    scene->removeChild(node, true);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    scene->addChild(node);
    stepFrame();
    EXPECT_EQ(action->steps, 3);
    EXPECT_EQ(node->ticks, 2);
    scene->onExit();
}

TEST_F(NodeTest, DestroyedParentCleansUpChildrenThatLiveOn)
{
    CCNode* parent = new CCNode();
    TimerNode* child = new TimerNode();
    parent->addChild(child);
    parent->onEnter();
    CountingAction* action = CountingAction::create(-1);
    child->runAction(action);
    child->schedule(schedule_selector(TimerNode::tick));
    stepFrame();
    stepFrame();
    ASSERT_EQ(child->ticks, 1);
    ASSERT_EQ(action->steps, 2);

    parent->onExit();
    parent->release();
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->numberOfRunningActions(), 0u);
    child->onEnter();
    stepFrame();
    stepFrame();
    EXPECT_EQ(child->ticks, 1);
    EXPECT_EQ(action->steps, 2);
    child->onExit();
    child->release();
}

TEST_F(NodeTest, ActionsFinishStopAndMayRemoveThemselvesWhileStepping)
{
    CCNode* node = CCNode::create();
    node->onEnter();
    CountingAction* twice = CountingAction::create(2);
    CountingAction* selfRemoving = CountingAction::create(-1);
    CountingAction* later = CountingAction::create(-1);
    later->setTag(7);
    selfRemoving->onStep = [node, selfRemoving] { node->stopAction(selfRemoving); };
    node->runAction(twice);
    node->runAction(selfRemoving);
    node->runAction(later);
    EXPECT_EQ(node->getActionByTag(7), later);

    stepFrame();
    EXPECT_EQ(selfRemoving->steps, 1);
    EXPECT_EQ(later->steps, 1); // the walk went on past the removed action
    EXPECT_EQ(node->numberOfRunningActions(), 2u);
    stepFrame();
    EXPECT_EQ(twice->stops, 1);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);

    node->pauseSchedulerAndActions();
    stepFrame();
    EXPECT_EQ(later->steps, 2);
    node->resumeSchedulerAndActions();
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    node->onExit();
}

TEST_F(NodeTest, ScriptNodeEventsFollowTheLifeCycle)
{
    auto record = testsupport::RecordingScriptEngine::install();
    CCNode* parent = CCNode::create();
    CCNode* child = CCNode::create();
    parent->addChild(child);
    parent->registerScriptHandler(41);
    child->registerScriptHandler(42);
    parent->onEnter();
    parent->onEnterTransitionDidFinish();
    parent->onExitTransitionDidStart();
    parent->onExit();
    parent->cleanup();

    std::vector<std::string> events;
    for (const auto& call : record->callsOf("nodeEvent")) {
        events.push_back((call.subject == parent ? "p" : "c") + std::to_string(call.event));
    }
    EXPECT_EQ(events, (Lines{"p0", "c0", "p2", "c2", "c3", "p3", "c1", "p1", "p4", "c4"}));

    parent->registerScriptHandler(43); // the old handler goes back
    EXPECT_EQ(record->removedHandlers, (std::vector<int>{41}));
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
}

TEST_F(NodeTest, BadChildrenAreRefusedAndLogged)
{
    testsupport::LogCapture log;
    CCNode* parent = CCNode::create();
    CCNode* other = CCNode::create();
    CCNode* child = CCNode::create();
    parent->addChild(nullptr);
    parent->addChild(parent);
    other->addChild(child);
    parent->addChild(child);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(child->getParent(), other);
    EXPECT_EQ(log.count("CCNode::addChild"), 3);

    // Removing a stranger or an unknown tag changes nothing.
    parent->addChild(CCNode::create(), 0, 5);
    parent->removeChild(child);
    parent->removeChildByTag(99);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    EXPECT_NE(parent->getChildByTag(5), nullptr);
}

TEST_F(NodeTest, TransformsAndTheirCaches)
{
    CCNode* parent = CCNode::create();
    CCNode* node = CCNode::create();
    parent->addChild(node);
    parent->setPosition(100, 50);
    parent->setScale(2);
    node->setContentSize(CCSize(10, 20));
    node->setAnchorPoint(CCPoint(0.5f, 0.5f));
    node->setPosition(5, 5);
    node->setRotation(90);
    EXPECT_FLOAT_EQ(node->getRotationY(), 90);

    // The anchor sits at (5, 5) in the parent, i.e. (110, 60) in the world.
    CCPoint world = node->convertToWorldSpaceAR(CCPoint(0, 0));
    EXPECT_NEAR(world.x, 110, 1e-4);
    EXPECT_NEAR(world.y, 60, 1e-4);
    CCPoint back = node->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 5, 1e-4);
    EXPECT_NEAR(back.y, 10, 1e-4);

    // Rotated 90 degrees clockwise, the 10x20 box lies 20 wide, 10 tall.
    CCRect box = node->boundingBox();
    EXPECT_NEAR(box.size.width, 20, 1e-4);
    EXPECT_NEAR(box.size.height, 10, 1e-4);

    // The additional transform takes part in the one recomputation after it
    // is set; a setter given the current value does not recompute.
    CCAffineTransform before = node->nodeToParentTransform();
    node->setAdditionalTransform(CCAffineTransformMake(1, 0, 0, 1, 3, 4));
    EXPECT_NEAR(node->nodeToParentTransform().tx, before.tx + 3, 1e-4);
    node->setAnchorPoint(CCPoint(0.5f, 0.5f));
    node->setContentSize(CCSize(10, 20));
    EXPECT_NEAR(node->nodeToParentTransform().tx, before.tx + 3, 1e-4);
    node->setPosition(5, 5);
    EXPECT_NEAR(node->nodeToParentTransform().tx, before.tx, 1e-4);
}

TEST_F(NodeTest, CascadingOpacityAndColourMultiplyIntoDescendants)
{
    CCNodeRGBA* parent = CCNodeRGBA::create();
    CCNodeRGBA* child = CCNodeRGBA::create();
    CCNodeRGBA* grandchild = CCNodeRGBA::create();
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setCascadeOpacityEnabled(true);
    child->setCascadeOpacityEnabled(true);
    child->setOpacity(128);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getOpacity(), 128);

    parent->setCascadeColorEnabled(true);
    parent->setColor(ccc3(255, 128, 0));
    EXPECT_EQ(child->getDisplayedColor().g, 128);
    EXPECT_EQ(child->getColor().g, 255);
}

} // namespace

} // namespace cc_node_test
