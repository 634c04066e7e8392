// The action manager: stepping order, pausing, tags, and removal of actions
// and targets at any time, also from inside a running action's step.
#include <sys/mman.h>

#include <climits>
#include <new>

#include <gtest/gtest.h>

#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/base/CCSet.h"
#include "tests/engine/actions/ActionTestSupport.h"

namespace cc_action_manager_test {

using namespace engine;
using namespace actiontest;

namespace {

// Counts its steps and stops, runs a hook from its step, and is done after
// `length` steps (never for -1).
class HookAction : public CCAction {
public:
    // The trace is not owned and must outlive the action.
    HookAction(std::string name, std::vector<std::string>* trace, int length)
        : m_name(std::move(name)), m_trace(trace), m_length(length) {}
    // A length of -1 makes the action never finish on its own.
    static HookAction* create(const std::string& name, std::vector<std::string>* trace, int length = -1)
    {
        HookAction* a = new HookAction(name, trace, length);
        // After this, the pool holds the only reference until the manager or the test retains the
        // action.
        a->autorelease();
        return a;
    }
    void step(float) override
    {
        ++steps;
        m_trace->push_back(m_name);
        if (onStep) {
            // Copying the hook keeps the lambda and its captures alive even if the hook releases
            // this action or reassigns onStep; nothing after the call touches members.
            auto hook = onStep;
            hook();
        }
    }
    // With length 1 the action is done after its first step; with -1 isDone is never true.
    bool isDone() override { return m_length >= 0 && steps >= m_length; }
    void stop() override
    {
        // The stop line is written before the base stop, so in the trace it follows the step that
        // finished the action.
        m_trace->push_back(m_name + " stop");
        CCAction::stop();
    }
    int steps = 0;
    std::function<void()> onStep;

private:
    std::string m_name;
    std::vector<std::string>* m_trace;
    int m_length;
};

typedef std::vector<std::string> Lines;

TEST_F(ActionTest, PlainActionIsSteppedOnceStoppedAndRemoved)
{
    TestNode* n = node();
    CCAction* plain = CCAction::create();
    plain->retain();
    run(plain, n);
    EXPECT_EQ(plain->getTarget(), n);
    tick(0.1f);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(n), 0u);
    EXPECT_EQ(plain->getTarget(), nullptr);
    EXPECT_EQ(plain->getOriginalTarget(), n);
    // Only the test's retain and any pending autoreleases remain, so the manager kept no reference
    // after the action finished.
    EXPECT_EQ(plain->retainCount(), 1u + plain->autoreleaseCount()); // the manager let it go
    plain->release();
}

TEST_F(ActionTest, RemovalsFromInsideAStepKeepTheWalkOnTrack)
{
    struct Case {
        const char* name;
        // Which action's step removes what; the actions are a, b, c.
        std::function<void(CCActionManager*, TestNode*, HookAction*, HookAction*, HookAction*)> wire;
        Lines firstFrame;
        Lines secondFrame;
        unsigned left;
    };
    const Case cases[] = {
        {"an action removes itself: released after its step, not stopped, the next one still runs",
         [](CCActionManager* m, TestNode*, HookAction*, HookAction* b, HookAction*) {
             // b already stepped, so it appears in the first frame; it is not stopped, because no
             // "b stop" line follows.
             b->onStep = [m, b] { m->removeAction(b); };
         },
         {"a", "b", "c"}, {"a", "c"}, 2},
        {"the second removes the first: the index moves back, nothing skipped or stepped twice",
         [](CCActionManager* m, TestNode*, HookAction* a, HookAction* b, HookAction*) {
             // a sits before the walk's position, so removing it shifts c back; c must still run
             // exactly once in the first frame.
             b->onStep = [m, a] { m->removeAction(a); };
         },
         {"a", "b", "c"}, {"b", "c"}, 2},
        {"the first removes the third before it runs",
         [](CCActionManager* m, TestNode*, HookAction* a, HookAction*, HookAction* c) {
             // c is removed before its turn, so it never appears in either frame.
             a->onStep = [m, c] { m->removeAction(c); };
         },
         {"a", "b"}, {"a", "b"}, 2},
        {"an action removes all of its node's actions: the rest wait, the record goes",
         [](CCActionManager* m, TestNode* n, HookAction* a, HookAction*, HookAction*) {
             // No stop lines appear, so removal does not call stop, and b and c never run.
             a->onStep = [m, n] { m->removeAllActionsFromTarget(n); };
         },
         {"a"}, {}, 0},
        {"an action removes another by tag",
         [](CCActionManager* m, TestNode* n, HookAction* a, HookAction*, HookAction*) {
             // b carries tag 2, so the removal happens before b's turn and b is skipped.
             a->onStep = [m, n] { m->removeActionByTag(2, n); };
         },
         {"a", "c"}, {"a", "c"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace.clear();
        TestNode* n = node();
        HookAction* a = HookAction::create("a", &trace);
        HookAction* b = HookAction::create("b", &trace);
        HookAction* cc = HookAction::create("c", &trace);
        a->setTag(1);
        b->setTag(2);
        cc->setTag(3);
        run(a, n);
        run(b, n);
        run(cc, n);
        // The hooks are wired after all three actions are queued and before the first tick.
        c.wire(manager, n, a, b, cc);
        tick(0.1f);
        EXPECT_EQ(trace, c.firstFrame);
        trace.clear();
        tick(0.1f);
        EXPECT_EQ(trace, c.secondFrame);
        EXPECT_EQ(manager->numberOfRunningActionsInTarget(n), c.left);
        // A node whose record went can run actions again.
        run(HookAction::create("d", &trace, 1), n);
        EXPECT_EQ(manager->numberOfRunningActionsInTarget(n), c.left + 1);
        manager->removeAllActionsFromTarget(n);
    }
}

TEST_F(ActionTest, TargetsRemovedDuringTheWalkAreNeverTouchedAgain)
{
    // Three targets in table order; the first one's action removes the
    // others' actions, whose last reference is the manager's.
    bool secondDead = false;
    bool thirdDead = false;
    TestNode* first = node();
    // The callback flags the node's destruction, which is what the later checks rely on.
    TestNode* second = new TestNode([&] { secondDead = true; });
    TestNode* third = new TestNode([&] { thirdDead = true; });
    TestNode* fourth = node();

    HookAction* killer = HookAction::create("first", &trace);
    run(killer, first);
    run(HookAction::create("second", &trace), second);
    run(HookAction::create("third", &trace), third);
    run(HookAction::create("fourth", &trace), fourth);
    // After these releases the manager's references are the only ones, so removing the actions
    // destroys the nodes during the walk.
    second->release();
    third->release();
    killer->onStep = [&] {
        manager->removeAllActionsFromTarget(second);
        manager->removeAllActionsFromTarget(third);
    };
    tick(0.1f);
    EXPECT_TRUE(secondDead);
    EXPECT_TRUE(thirdDead);
    // The second and third targets are never stepped after their removal, and the fourth still
    // runs in order.
    EXPECT_EQ(trace, (Lines{"first", "fourth"}));
    trace.clear();
    tick(0.1f);
    EXPECT_EQ(trace, (Lines{"first", "fourth"}));
}

TEST_F(ActionTest, TargetWhoseActionsEndWithItsLastReferenceDiesAfterItsTurn)
{
    bool dead = false;
    TestNode* doomed = new TestNode([&] { dead = true; });
    TestNode* later = node();
    run(HookAction::create("doomed", &trace, 1), doomed);
    run(HookAction::create("later", &trace), later);
    doomed->release();
    tick(0.1f);
    EXPECT_TRUE(dead);
    // The stop and the step both finish before the node dies, and the next target still runs in
    // the same frame.
    EXPECT_EQ(trace, (Lines{"doomed", "doomed stop", "later"}));
}

TEST_F(ActionTest, ActionsAddedDuringTheWalkRunInTheSameFrame)
{
    TestNode* a = node();
    TestNode* fresh = node();
    HookAction* adder = HookAction::create("adder", &trace, 1);
    adder->onStep = [&] {
        run(HookAction::create("same node", &trace, 1), a);
        run(HookAction::create("new node", &trace, 1), fresh);
    };
    run(adder, a);
    tick(0.1f);
    // Actions added mid-walk run after the adder, both on its own node and on a node with no
    // record yet.
    EXPECT_EQ(trace, (Lines{"adder", "adder stop", "same node", "same node stop", "new node", "new node stop"}));
}

TEST_F(ActionTest, PausingResumingAndTags)
{
    TestNode* a = node();
    TestNode* b = node();
    TestNode* c = node();
    HookAction* first = HookAction::create("a1", &trace);
    HookAction* second = HookAction::create("a2", &trace);
    first->setTag(-1);
    second->setTag(-1);
    run(first, a);
    run(second, a);
    run(HookAction::create("b", &trace), b);
    // The action on c is added already paused.
    manager->addAction(HookAction::create("c", &trace), c, true);

    // The earlier of two actions with one tag; -1 and 4294967295 are one tag.
    EXPECT_EQ(manager->getActionByTag(4294967295u, a), first);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(c), 1u); // paused ones count

    // The set returned holds only the targets that were running, which are a and b; c was already
    // paused and stays out.
    CCSet* paused = manager->pauseAllRunningActions();
    EXPECT_EQ(paused->count(), 2);
    EXPECT_FALSE(paused->containsObject(c));
    tick(0.1f);
    EXPECT_TRUE(trace.empty());
    // Resuming just that set leaves c paused.
    manager->resumeTargets(paused);
    tick(0.1f);
    EXPECT_EQ(trace, (Lines{"a1", "a2", "b"}));

    trace.clear();
    // Only the first action with that tag goes; the second then becomes the match.
    manager->removeActionByTag(static_cast<unsigned>(-1), a);
    EXPECT_EQ(manager->getActionByTag(static_cast<unsigned>(-1), a), second);
    manager->pauseTarget(b);
    manager->resumeTarget(c);
    tick(0.1f);
    // b is paused and c is resumed, so a2 and c run.
    EXPECT_EQ(trace, (Lines{"a2", "c"}));
}

// A node placed at a chosen address.
class PinnedNode : public TestNode {
public:
    // Placement new returns the given address. The empty delete means release destroys the node
    // without freeing the mmap memory, which munmap frees later.
    static void* operator new(size_t, void* where) { return where; }
    static void operator delete(void*) {}
};

TEST_F(ActionTest, TargetsAreToldApartByTheirWholeAddress)
{
    // Two nodes whose addresses share their low 32 bits.
    const uintptr_t bases[] = {0x100100000000ull, 0x200100000000ull};
    void* mem[2] = {MAP_FAILED, MAP_FAILED};
    for (int i = 0; i < 2; ++i) {
        // MAP_FIXED_NOREPLACE fails instead of replacing an existing mapping. The address check
        // below also covers systems that place the mapping elsewhere.
        mem[i] = mmap(reinterpret_cast<void*>(bases[i]), 1 << 16, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (mem[i] != reinterpret_cast<void*>(bases[i])) {
            if (mem[i] != MAP_FAILED) {
                munmap(mem[i], 1 << 16);
            }
            if (i == 1) {
                munmap(mem[0], 1 << 16);
            }
            // GTEST_SKIP returns from the test after whatever was mapped has been unmapped.
            GTEST_SKIP() << "cannot map memory at the chosen addresses";
        }
    }
    PinnedNode* low = new (static_cast<char*>(mem[0]) + 64) PinnedNode();
    PinnedNode* high = new (static_cast<char*>(mem[1]) + 64) PinnedNode();
    ASSERT_EQ(reinterpret_cast<uintptr_t>(low) & 0xffffffffu, reinterpret_cast<uintptr_t>(high) & 0xffffffffu);

    run(HookAction::create("low", &trace), low);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(high), 0u);
    run(HookAction::create("high", &trace), high);
    run(HookAction::create("high", &trace), high);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(low), 1u);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(high), 2u);
    // Clearing the low node must leave the high node's two actions untouched.
    manager->removeAllActionsFromTarget(low);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(high), 2u);
    tick(0.1f);
    EXPECT_EQ(trace, (Lines{"high", "high"}));
    manager->removeAllActionsFromTarget(high);

    // This runs the destructors only; the memory is returned by the munmap calls.
    low->release();
    high->release();
    munmap(mem[0], 1 << 16);
    munmap(mem[1], 1 << 16);
}

TEST(ActionManagerDirector, ActionsStepBeforeEveryOtherUpdate)
{
    CCDirector* director = CCDirector::sharedDirector();
    CCScheduler* scheduler = director->getScheduler();

    // An update target of the lowest priority a user may take sees the
    // position that the action set in the same frame.
    struct Watcher : public CCObject {
        CCNode* watched = nullptr;
        std::vector<float> seen;
        void update(float) override { seen.push_back(watched->getPositionX()); }
    };
    Watcher* watcher = new Watcher();
    TestNode* n = new TestNode();
    watcher->watched = n;
    // kCCPriorityNonSystemMin is the lowest priority a user target may take, so the action manager
    // must update before it.
    scheduler->scheduleUpdateForTarget(watcher, kCCPriorityNonSystemMin, false);
    n->runAction(CCMoveBy::create(1, CCPoint(10, 0)));
    // The node is resumed explicitly so that its move steps during these scheduler updates.
    director->getActionManager()->resumeTarget(n);
    scheduler->update(0.5f);
    scheduler->update(0.5f);
    // The first update starts the move at 0; the second reaches t = 0.5 of the 1-second move,
    // giving 10 × 0.5 = 5.
    EXPECT_EQ(watcher->seen, (std::vector<float>{0, 5}));
    scheduler->unscheduleUpdateForTarget(watcher);
    n->stopAllActions();
    n->release();
    watcher->release();
}

} // namespace

} // namespace cc_action_manager_test
