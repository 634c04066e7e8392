// Object pools and pooled actions: objects are handed out with one reference
// (the pool's), recycled only once nothing else holds them, reset before
// they are handed out again; the flat sequence, the add-colour tint and the
// call-function actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <random>
#include <string>
#include <vector>

#include "Classes/CCAddColorProtocol.h"
#include "Classes/CPActions.h"
#include "Classes/CPObjectPool.h"
#include "engine/base/CCArray.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/script_support/CCScriptSupport.h"
#include "tests/engine/actions/ActionTestSupport.h"
#include "tests/support/RecordingScriptEngine.h"

namespace cp_object_pool_test {

using actiontest::Recorder;

namespace {

// A node with an add colour, for the add-colour tint and the cascade.
class AddColorNode : public engine::CCNodeRGBA, public CCAddColorProtocol {
public:
    AddColorNode() { init(); }
};

class CPPoolTest : public actiontest::ActionTest {
protected:
    void TearDown() override
    {
        ClearCPObjectPool();
        actiontest::ActionTest::TearDown();
        engine::CCScriptEngineManager::sharedManager()->removeScriptEngine();
    }

    // Frames of recycling.
    static void recycle(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) UpdateCPObjectPool();
    }
};

// Counts its calls.
class Callee : public engine::CCObject {
public:
    void hit() { ++hits; }
    int hits = 0;
};

} // namespace

TEST_F(CPPoolTest, ObjectsAreRecycledOnlyOnceThePoolAloneHoldsThem)
{
    CPObjectPool<CPMoveTo>& pool = cpPool<CPMoveTo>();
    CPMoveTo* a = CPMoveTo::create(2, engine::CCPoint(10, 20));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->retainCount(), 1u);
    EXPECT_EQ(a->autoreleaseCount(), 0u);
    EXPECT_EQ(pool.inUseCount(), 1u);

    // Running it holds it: the scan leaves it, however often it looks.
    engine::CCNode* target = node();
    a->setTag(7);
    run(a, target);
    recycle(3);
    EXPECT_EQ(pool.inUseCount(), 1u);
    EXPECT_EQ(pool.freeCount(), 0u);
    tick(0);
    tick(1);
    EXPECT_FLOAT_EQ(target->getPositionX(), 5);
    tick(1.5f);  // done: the manager lets go
    EXPECT_EQ(a->retainCount(), 1u);

    recycle();
    EXPECT_EQ(pool.inUseCount(), 0u);
    EXPECT_EQ(pool.freeCount(), 1u);
    EXPECT_EQ(a->getTarget(), nullptr);
    EXPECT_EQ(a->getTag(), engine::kCCActionTagInvalid) << "a stale tag would find the next user's action";

    // The next request gets the same object, initialised afresh.
    CPMoveTo* b = CPMoveTo::create(4, engine::CCPoint(-8, 0));
    EXPECT_EQ(b, a);
    EXPECT_FLOAT_EQ(b->getDuration(), 4);
    EXPECT_EQ(pool.inUseCount(), 1u);
    EXPECT_EQ(pool.freeCount(), 0u);
    engine::CCNode* other = node();
    run(b, other);
    tick(0);
    tick(2);
    EXPECT_FLOAT_EQ(other->getPositionX(), -4);
}

TEST_F(CPPoolTest, AScanLooksAtAHundredObjectsRoundRobin)
{
    CPObjectPool<CPDelayTime>& pool = cpPool<CPDelayTime>();
    std::vector<CPDelayTime*> held;
    for (int i = 0; i < 250; ++i) {
        CPDelayTime* d = CPDelayTime::create(1);
        if (i % 50 == 0) {
            d->retain();
            held.push_back(d);
        }
    }
    ASSERT_EQ(pool.inUseCount(), 250u);
    // Every frame frees some and at most a hundred, going on where the
    // previous one stopped, until only the held ones are left.
    unsigned int frames = 0;
    for (unsigned int inUse = 250; inUse > held.size() && frames < 20; ++frames) {
        recycle();
        EXPECT_GT(inUse, pool.inUseCount()) << "frame " << frames;
        EXPECT_LE(inUse - pool.inUseCount(), 100u) << "frame " << frames;
        EXPECT_EQ(pool.inUseCount() + pool.freeCount(), 250u);
        inUse = pool.inUseCount();
    }
    EXPECT_EQ(pool.inUseCount(), held.size());
    EXPECT_GE(frames, 3u);
    recycle(3);
    EXPECT_EQ(pool.inUseCount(), held.size());
    for (CPDelayTime* d : held) {
        EXPECT_EQ(d->retainCount(), 2u);
        d->release();
    }
    recycle();
    EXPECT_EQ(pool.inUseCount(), 0u);
    EXPECT_EQ(pool.freeCount(), 250u);
}

TEST_F(CPPoolTest, SequencesKeepEveryActionAndRunThemInOrder)
{
    // Twelve actions, one of them instant: all are kept, retained and run.
    engine::CCArray* list = engine::CCArray::create();
    std::vector<Recorder*> recorders;
    for (int i = 0; i < 12; ++i) {
        Recorder* r = Recorder::create("a" + std::to_string(i), i == 5 ? 0.0f : 0.5f, &trace);
        recorders.push_back(r);
        list->addObject(r);
    }
    list->addObject(node());  // not an action: skipped
    const unsigned int before = recorders[0]->retainCount();
    CPSequence* s = CPSequence::create(list);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->actionCount(), 12);
    EXPECT_FLOAT_EQ(s->getDuration(), 11 * 0.5f + FLT_EPSILON);
    for (Recorder* r : recorders) EXPECT_EQ(r->retainCount(), before + 1);

    run(s, node());
    tick(0);
    for (int frame = 0; frame < 30 && !trace.empty() && trace.back() != "a11 stop"; ++frame) tick(0.25f);
    std::vector<std::string> starts;
    for (const std::string& line : trace)
        if (line.size() > 6 && line.compare(line.size() - 6, 6, " start") == 0) starts.push_back(line);
    ASSERT_EQ(starts.size(), 12u);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(starts[static_cast<size_t>(i)], "a" + std::to_string(i) + " start");
    // The zero-length action completes in the frame that reaches it and the
    // next one starts in the same frame.
    auto at = [&](const std::string& line) { return std::find(trace.begin(), trace.end(), line) - trace.begin(); };
    EXPECT_LT(at("a5 start"), at("a5 update 1"));
    EXPECT_EQ(at("a5 stop") + 1, at("a6 start"));

    // Recycling lets go of all twelve.
    tick(1);
    recycle();
    EXPECT_EQ(s->actionCount(), 0);
    for (Recorder* r : recorders) EXPECT_EQ(r->retainCount(), before);
    engine::CCPoolManager::sharedPoolManager()->pop();
}

TEST_F(CPPoolTest, SequenceFromAListAndEmptySequences)
{
    trace.clear();
    Recorder* a = Recorder::create("a", 1, &trace);
    Recorder* b = Recorder::create("b", 1, &trace);
    CPSequence* s = CPSequence::create(a, b, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->actionCount(), 2);
    EXPECT_EQ(s->actionAt(1), b);
    EXPECT_EQ(s->actionAt(2), nullptr);
    engine::CCNode* n = node();
    run(s, n);
    tick(0);
    tick(1.5f);
    EXPECT_EQ(trace, (std::vector<std::string>{"a start", "a update 0", "a update 1", "a stop", "b start",
                                               "b update 0.5"}));
    tick(1);
    EXPECT_EQ(trace.back(), "b stop");

    CPSequence* empty = CPSequence::create(static_cast<engine::CCFiniteTimeAction*>(nullptr));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->actionCount(), 0);
    EXPECT_NE(CPSequence::create(static_cast<engine::CCArray*>(nullptr)), nullptr);
    run(empty, n);
    tick(0);
    tick(0.1f);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(n), 0u);
    engine::CCPoolManager::sharedPoolManager()->pop();
}

TEST_F(CPPoolTest, CallFunctionsAreRecycledAndGiveBackTheirScriptHandlers)
{
    auto record = testsupport::RecordingScriptEngine::install();
    Callee* callee = new Callee();
    // Many effects, each with a call back: the pools stay as large as the
    // most in use at once.
    for (int frame = 0; frame < 50; ++frame) {
        std::vector<engine::CCAction*> running;
        for (int i = 0; i < 4; ++i) {
            CPCallFunc* f = CPCallFunc::create(callee, callfunc_selector(Callee::hit));
            ASSERT_NE(f, nullptr);
            running.push_back(f);
            running.push_back(CPCallFuncN::create(100 + frame * 4 + i));
        }
        engine::CCNode* n = node();
        for (engine::CCAction* a : running) run(a, n);
        tick(0);
        recycle();
    }
    EXPECT_EQ(callee->hits, 200);
    EXPECT_LE(cpPool<CPCallFunc>().inUseCount() + cpPool<CPCallFunc>().freeCount(), 4u);
    EXPECT_LE(cpPool<CPCallFuncN>().inUseCount() + cpPool<CPCallFuncN>().freeCount(), 4u);
    EXPECT_EQ(record->callsOf("callFunc").size(), 200u);
    std::vector<int> removed = record->removedHandlers, expected;
    std::sort(removed.begin(), removed.end());
    for (int h = 100; h < 300; ++h) expected.push_back(h);
    EXPECT_EQ(removed, expected) << "each handler given back once";
    // A recycled call-function no longer holds its selector target.
    EXPECT_EQ(callee->retainCount(), 1u);
    callee->release();
}

TEST_F(CPPoolTest, AddColorTintAnimatesTheAddColourAndItCascades)
{
    AddColorNode* parent = new AddColorNode();
    AddColorNode* child = new AddColorNode();
    AddColorNode* grandChild = new AddColorNode();
    parent->addChild(child);
    child->addChild(grandChild);
    parent->addChild(node());
    CPTintTo* tint = CPTintTo::createForAddColor(1, 255, 0, 0);
    ASSERT_NE(tint, nullptr);
    EXPECT_TRUE(tint->isAddColorMode());
    run(tint, parent);
    tick(0);
    tick(0.5f);
    EXPECT_EQ(parent->getAddColor().r, 127);
    EXPECT_EQ(grandChild->getAddColor().r, 127);
    EXPECT_EQ(parent->getColor().r, 255) << "the node's own colour is left alone";
    tick(0.5f);
    EXPECT_EQ(parent->getAddColor().r, 255);
    EXPECT_EQ(parent->getAddColor().g, 0);
    EXPECT_EQ(grandChild->getAddColor().r, 255);

    // Recycled, it tints plainly again.
    recycle();
    CPTintTo* plainTint = CPTintTo::create(1, 0, 0, 0);
    EXPECT_EQ(plainTint, tint);
    EXPECT_FALSE(plainTint->isAddColorMode());
    run(plainTint, parent);
    tick(0);
    tick(1);
    EXPECT_EQ(parent->getColor().r, 0);
    EXPECT_EQ(parent->getAddColor().r, 255);
    parent->release();
    child->release();
    grandChild->release();
}

TEST_F(CPPoolTest, ChurnRecyclesOnlyWhatNobodyHolds)
{
    // Random effects built from pooled actions, run on nodes that come and go
    // and cleared part-way; in the sanitizer build any object recycled or
    // destroyed while still held shows up as a use after free.
    std::mt19937 random(17);
    std::vector<engine::CCNode*> nodes;
    std::vector<engine::CCAction*> kept;
    for (int frame = 0; frame < 400; ++frame) {
        for (int k = 0; k < 6; ++k) {
            engine::CCNode* n = new engine::CCNode();
            n->init();
            nodes.push_back(n);
            engine::CCActionInterval* inner = CPSequence::create(
                CPMoveBy::create(0.1f * (random() % 4), engine::CCPoint(1, 1)), CPFadeIn::create(0.05f),
                CPDelayTime::create(0.02f * (random() % 3)), CPShow::create(), CPHide::create(),
                CPScaleTo::create(0.1f, 2), CPRotateBy::create(0.1f, 90), nullptr);
            engine::CCAction* action = inner;
            switch (random() % 4) {
            case 0: action = CPRepeatForever::create(inner); break;
            case 1: action = CPSpeed::create(inner, 2); break;
            case 2: action = CPSequence::create(inner, CPJumpTo::create(0.1f, engine::CCPoint(0, 0), 5, 1),
                                                CPRemoveSelf::create(true), nullptr);
                break;
            default: break;
            }
            if (random() % 5 == 0) {  // kept a while by its maker
                action->retain();
                kept.push_back(action);
            }
            run(action, n);
        }
        tick(1.0f / 30);
        recycle();
        // Nodes and kept actions go away at random.
        for (size_t i = 0; i < kept.size();) {
            if (random() % 5 == 0) {
                kept[i]->release();
                kept[i] = kept.back();
                kept.pop_back();
            } else {
                ++i;
            }
        }
        for (size_t i = 0; i < nodes.size();) {
            if (random() % 7 == 0) {
                manager->removeAllActionsFromTarget(nodes[i]);
                nodes[i]->release();
                nodes[i] = nodes.back();
                nodes.pop_back();
            } else {
                ++i;
            }
        }
        if (frame == 250) ClearCPObjectPool();
    }
    manager->removeAllActions();
    for (engine::CCNode* n : nodes) n->release();
    for (engine::CCAction* a : kept) a->release();
    recycle(50);
    for (int slot = 0; slot < kCPPoolCount; ++slot) {
        if (CPObjectPoolBase* pool = cpPoolSet().pools[slot]) {
            EXPECT_EQ(pool->inUseCount(), 0u) << "slot " << slot;
        }
    }
}

} // namespace cp_object_pool_test
