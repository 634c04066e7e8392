// Touch dispatch: priorities, claiming and swallowing, the hand-over to
// standard delegates, and registration changes made from inside a dispatch.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/CCArray.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/base/CCSet.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "engine/touch_dispatcher/CCTouchDispatcher.h"
#include "engine/touch_dispatcher/CCTouchHandler.h"
#include "tests/support/LogCapture.h"

namespace cc_touch_dispatcher_test {

using namespace engine;

namespace {

// Writes "<name> <call> <touch ids>" for every call into a shared trace.
class Probe : public CCObject, public CCTouchDelegate {
public:
    // Keeps a reference to the fixture's trace, so the trace must outlive the probe; the fixture
    // releases every probe in TearDown.
    Probe(std::vector<std::string>& trace, std::string name)
        : m_trace(trace)
        , m_name(std::move(name))
    {
    }

    // Records the call first, then works out the claim before the hook runs, so a hook that edits
    // claimIds only affects later touches.
    bool ccTouchBegan(CCTouch* t, CCEvent*) override
    {
        add("began", t);
        bool claim = claims(t);
        // Calling a copy keeps the closure alive while it assigns onBegan, as in
        // ChangesMadeDuringADispatchApplyWhenItEnds, where the hook clears itself.
        auto hook = onBegan; // the hook may replace itself
        if (hook) {
            hook(t);
        }
        return claim;
    }
    void ccTouchMoved(CCTouch* t, CCEvent*) override
    {
        add("moved", t);
        // Copied for the same reason as in ccTouchBegan.
        auto hook = onMoved;
        if (hook) {
            hook(t);
        }
    }
    // Ended and cancelled only record; they have no hooks.
    void ccTouchEnded(CCTouch* t, CCEvent*) override { add("ended", t); }
    void ccTouchCancelled(CCTouch* t, CCEvent*) override { add("cancelled", t); }
    // The set callbacks write "touches" plus the capitalised event name, for example "std
    // touchesBegan 1".
    void ccTouchesBegan(CCSet* s, CCEvent*) override { addSet("Began", s); }
    void ccTouchesMoved(CCSet* s, CCEvent*) override { addSet("Moved", s); }
    void ccTouchesEnded(CCSet* s, CCEvent*) override { addSet("Ended", s); }
    void ccTouchesCancelled(CCSet* s, CCEvent*) override { addSet("Cancelled", s); }

    // Ids this delegate claims on began (-1: all).
    std::vector<int> claimIds{-1};
    // Each hook runs after the trace line for its call has been written.
    std::function<void(CCTouch*)> onBegan, onMoved;
    // The set seen by the most recent set callback. It is not retained and is only compared by
    // address with the caller's set.
    CCSet* lastSet = nullptr;

private:
    // -1 matches any id. An empty claimIds claims nothing, which the tests use to make a delegate
    // that only watches.
    bool claims(CCTouch* t) const
    {
        for (int id : claimIds) {
            if (id == -1 || id == t->getID()) {
                return true;
            }
        }
        return false;
    }
    // For example "first began 0".
    void add(const char* what, CCTouch* t) { m_trace.push_back(m_name + " " + what + " " + std::to_string(t->getID())); }
    // The ids are sorted so that set iteration order does not affect the line: touches {2, 0} give
    // "s1 touchesCancelled 0 2".
    void addSet(const char* what, CCSet* s)
    {
        lastSet = s;
        std::vector<int> ids;
        for (CCSetIterator it = s->begin(); it != s->end(); ++it) {
            ids.push_back(static_cast<CCTouch*>(*it)->getID());
        }
        std::sort(ids.begin(), ids.end());
        std::string line = m_name + " touches" + what;
        for (int id : ids) {
            line += " " + std::to_string(id);
        }
        m_trace.push_back(line);
    }

    std::vector<std::string>& m_trace;
    std::string m_name;
};

class TouchDispatchTest : public ::testing::Test {
protected:
    // Three touches with ids 0, 1 and 2, at x = 0, 10 and 20 and y = 20. The id is also the index
    // into touch.
    void SetUp() override
    {
        disp = new CCTouchDispatcher();
        disp->init();
        for (int i = 0; i < 3; ++i) {
            touch[i] = new CCTouch();
            touch[i]->setTouchInfo(i, 10.0f * i, 20.0f);
        }
    }
    // Releases what SetUp and probe() created with new. Popping the pool then frees the
    // autoreleased sets and any other autoreleased objects made during the test.
    void TearDown() override
    {
        disp->release();
        for (Probe* p : probes) {
            p->release();
        }
        for (CCTouch* t : touch) {
            t->release();
        }
        CCPoolManager::sharedPoolManager()->pop();
    }

    // The fixture owns the single reference from new; TearDown releases it.
    Probe* probe(const std::string& name)
    {
        Probe* p = new Probe(trace, name);
        probes.push_back(p);
        return p;
    }

    // A set of the given touches, for one event.
    CCSet* set(std::initializer_list<int> ids)
    {
        // The set is autoreleased, so it stays valid until TearDown's pop. That is why a test can
        // keep one and dispatch it twice.
        CCSet* s = CCSet::create();
        for (int id : ids) {
            s->addObject(touch[id]);
        }
        return s;
    }

    // Returns the trace and leaves it empty, so each expectation sees only the calls made since
    // the previous take.
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(trace);
        return out;
    }

    CCTouchDispatcher* disp = nullptr;
    CCTouch* touch[3] = {};
    std::vector<Probe*> probes;
    std::vector<std::string> trace;
};

using Lines = std::vector<std::string>;

// Lower priority values are served first, so "first" (-128) sees each touch before "late" (0). It
// claims only touch 0 and swallows it. Touch 1 is not claimed by "first", so it reaches "late";
// because "late" does not swallow, touch 1 also reaches the standard delegate.
TEST_F(TouchDispatchTest, SwallowingDelegateOfLowerPriorityValueHidesItsTouchFromEveryoneElse)
{
    Probe* late = probe("late");
    Probe* first = probe("first");
    Probe* standard = probe("std");
    first->claimIds = {0};
    disp->addTargetedDelegate(late, 0, false);
    disp->addTargetedDelegate(first, -128, true);
    disp->addStandardDelegate(standard, 0);

    disp->touchesBegan(set({0, 1}), nullptr);
    // Touch 0 is swallowed by "first"; touch 1 goes on to "late" and, with
    // touch 0 taken out, to the standard delegate. (Touches of one set come
    // in set order, so compare without it.)
    Lines began = take();
    std::sort(began.begin(), began.end());
    EXPECT_EQ(began, (Lines{"first began 0", "first began 1", "late began 1", "std touchesBegan 1"}));

    // Later events of touch 0 reach only its claimant. Ending the touch removes it from the
    // handler's claimed touches, which leaves a count of 0.
    disp->touchesMoved(set({0}), nullptr);
    disp->touchesEnded(set({0}), nullptr);
    EXPECT_EQ(take(), (Lines{"first moved 0", "first ended 0"}));
    EXPECT_EQ(static_cast<CCTargetedTouchHandler*>(disp->findHandler(first))->getClaimedTouches()->count(), 0);
}

// Both delegates claim touch 0 without swallowing, and "a" (-1) is served before "b" (0).
TEST_F(TouchDispatchTest, DelegateThatStartsSwallowingCancelsTheTouchForLaterClaimants)
{
    Probe* a = probe("a");
    Probe* b = probe("b");
    disp->addTargetedDelegate(a, -1, false);
    disp->addTargetedDelegate(b, 0, false);
    disp->touchesBegan(set({0}), nullptr);
    disp->touchesMoved(set({0}), nullptr);
    EXPECT_EQ(take(), (Lines{"a began 0", "b began 0", "a moved 0", "b moved 0"}));

    // Set only after the first move, so that move is delivered to both. When "a" switches to
    // swallowing inside its move, "b" is cancelled in that same event; the next move and the end
    // reach "a" alone.
    a->onMoved = [this, a](CCTouch*) {
        static_cast<CCTargetedTouchHandler*>(disp->findHandler(a))->setSwallowsTouches(true);
    };
    disp->touchesMoved(set({0}), nullptr);
    disp->touchesMoved(set({0}), nullptr);
    disp->touchesEnded(set({0}), nullptr);
    EXPECT_EQ(take(), (Lines{"a moved 0", "b cancelled 0", "a moved 0", "a ended 0"}));
}

// Standard delegates are served by ascending priority value: s2 (1) before s1 (5). With no
// targeted handler, each one receives the caller's set object itself, as lastSet shows.
TEST_F(TouchDispatchTest, StandardDelegatesShareTheOriginalSetWhenNoTargetedDelegateExists)
{
    Probe* s1 = probe("s1");
    Probe* s2 = probe("s2");
    disp->addStandardDelegate(s1, 5);
    disp->addStandardDelegate(s2, 1);
    CCSet* touches = set({0, 2});
    disp->touchesCancelled(touches, nullptr);
    EXPECT_EQ(take(), (Lines{"s2 touchesCancelled 0 2", "s1 touchesCancelled 0 2"}));
    EXPECT_EQ(s1->lastSet, touches);

    // With a targeted delegate as well, the standard ones get a copy that a
    // swallowing claimant can shrink, never the caller's set.
    Probe* t = probe("t");
    // "t" claims nothing, so nothing is removed from the set. The standard delegates still get a
    // different set object, and the caller's set keeps both touches.
    t->claimIds = {};
    disp->addTargetedDelegate(t, 0, true);
    disp->touchesBegan(touches, nullptr);
    EXPECT_NE(s1->lastSet, touches);
    EXPECT_EQ(touches->count(), 2);
}

TEST_F(TouchDispatchTest, PriorityOrderingAndChanges)
{
    Probe* a = probe("a");
    Probe* b = probe("b");
    Probe* c = probe("c");
    for (Probe* p : {a, b, c}) {
        p->claimIds = {};
    }
    disp->addTargetedDelegate(a, 10, false);
    disp->addTargetedDelegate(b, 10, false); // same priority: served before a
    disp->addTargetedDelegate(c, -5, false);
    disp->touchesBegan(set({1}), nullptr);
    EXPECT_EQ(take(), (Lines{"c began 1", "b began 1", "a began 1"}));

    // The current value changes nothing, not even the order.
    disp->setPriority(10, a);
    disp->touchesBegan(set({1}), nullptr);
    EXPECT_EQ(take(), (Lines{"c began 1", "b began 1", "a began 1"}));

    // -10 is now the lowest value, so "a" moves ahead of "c" (-5).
    disp->setPriority(-10, a);
    disp->touchesBegan(set({1}), nullptr);
    EXPECT_EQ(take(), (Lines{"a began 1", "c began 1", "b began 1"}));

    // A delegate without a handler has nothing to change.
    disp->setPriority(3, probe("stranger"));
    EXPECT_EQ(disp->getTargetedHandlers()->count(), 3u);
}

// The second call is ignored: the handler keeps the first registration's priority 0 and its
// swallowing.
TEST_F(TouchDispatchTest, SecondRegistrationOfTheSameDelegateIsRefused)
{
    Probe* a = probe("a");
    disp->addTargetedDelegate(a, 0, true);
    disp->addTargetedDelegate(a, -50, false);
    ASSERT_EQ(disp->getTargetedHandlers()->count(), 1u);
    CCTargetedTouchHandler* h = static_cast<CCTargetedTouchHandler*>(disp->findHandler(a));
    EXPECT_EQ(h->getPriority(), 0);
    EXPECT_TRUE(h->isSwallowsTouches());

    // Of the four calls below, exactly two log lines mention "null", and none of the calls adds or
    // removes a handler.
    testsupport::LogCapture log;
    disp->addTargetedDelegate(nullptr, 0, false);
    disp->addStandardDelegate(nullptr, 0);
    disp->removeDelegate(nullptr);
    disp->removeDelegate(probe("never added"));
    EXPECT_EQ(log.count("null"), 2);
    EXPECT_EQ(disp->getTargetedHandlers()->count(), 1u);
}

// While the dispatcher is locked, removals and additions wait until the dispatch ends, so both "a"
// and "b" still receive touch 0.
TEST_F(TouchDispatchTest, ChangesMadeDuringADispatchApplyWhenItEnds)
{
    Probe* a = probe("a");
    Probe* b = probe("b");
    Probe* newcomer = probe("new");
    a->claimIds = {};
    b->claimIds = {};
    newcomer->claimIds = {};
    disp->addTargetedDelegate(a, 0, false);
    disp->addTargetedDelegate(b, 1, false);

    // The hook clears itself so that it runs only on the first began.
    a->onBegan = [&](CCTouch*) {
        a->onBegan = nullptr;
        EXPECT_TRUE(disp->isLocked());
        disp->removeDelegate(a);
        disp->addTargetedDelegate(newcomer, -100, false);
        // Removed and added back at once: the first registration stays.
        disp->removeDelegate(b);
        disp->addTargetedDelegate(b, -200, true);
    };
    disp->touchesBegan(set({0}), nullptr);
    EXPECT_EQ(take(), (Lines{"a began 0", "b began 0"}));

    // "a" is gone and the newcomer (-100) is served first. Because b's removal and re-adding
    // cancelled out, it keeps priority 1 and no swallowing.
    disp->touchesBegan(set({1}), nullptr);
    EXPECT_EQ(take(), (Lines{"new began 1", "b began 1"}));
    EXPECT_EQ(disp->findHandler(b)->getPriority(), 1);

    // Removing everything from inside a callback waits for the end too.
    newcomer->onBegan = [&](CCTouch*) { disp->removeAllDelegates(); };
    disp->touchesBegan(set({2}), nullptr);
    EXPECT_EQ(take(), (Lines{"new began 2", "b began 2"}));
    EXPECT_EQ(disp->getTargetedHandlers()->count(), 0u);
}

// An add and a remove queued in the same dispatch cancel out, so no standard handler exists once
// the dispatch ends.
TEST_F(TouchDispatchTest, AddedThenRemovedWithinADispatchNeverArrives)
{
    Probe* a = probe("a");
    Probe* ghost = probe("ghost");
    a->claimIds = {};
    disp->addTargetedDelegate(a, 0, false);
    a->onBegan = [&](CCTouch*) {
        disp->addStandardDelegate(ghost, 0);
        disp->removeDelegate(ghost);
    };
    disp->touchesBegan(set({0}), nullptr);
    EXPECT_EQ(disp->getStandardHandlers()->count(), 0u);
}

// Events are dropped, not held: after switching back on, the trace shows only the began sent
// afterwards.
TEST_F(TouchDispatchTest, DispatchingSwitchedOffDeliversNothing)
{
    Probe* a = probe("a");
    disp->addStandardDelegate(a, 0);
    disp->setDispatchEvents(false);
    disp->touchesBegan(set({0}), nullptr);
    EXPECT_TRUE(take().empty());
    disp->setDispatchEvents(true);
    disp->touchesBegan(set({0}), nullptr);
    EXPECT_EQ(take(), (Lines{"a touchesBegan 0"}));
}

// Each handler retains the delegate, so two registrations add 2 to the count. Popping the pool
// removes only the handlers' autorelease references, since the dispatcher still holds them.
// removeDelegate drops both handlers and both retains.
TEST_F(TouchDispatchTest, RegistrationKeepsTheDelegateAlive)
{
    Probe* a = probe("a");
    unsigned int before = a->retainCount();
    disp->addTargetedDelegate(a, 0, false);
    disp->addStandardDelegate(a, 0);
    CCPoolManager::sharedPoolManager()->pop(); // the new handlers were autoreleased
    EXPECT_EQ(a->retainCount(), before + 2);
    disp->removeDelegate(a);
    EXPECT_EQ(a->retainCount(), before);
}

// A new touch has id 0. The previous location is the point before the latest one, and it starts at
// (0, 0). The start location stays at the first point set, (5, 6).
TEST(TouchTest, PointsFollowSetTouchInfo)
{
    CCTouch* t = new CCTouch();
    EXPECT_EQ(t->getID(), 0);
    t->setTouchInfo(3, 5, 6);
    EXPECT_EQ(t->getID(), 3);
    EXPECT_TRUE(t->getPreviousLocationInView().equals(CCPoint(0, 0)));
    EXPECT_TRUE(t->getLocationInView().equals(CCPoint(5, 6)));
    t->setTouchInfo(3, 7, 8);
    EXPECT_TRUE(t->getPreviousLocationInView().equals(CCPoint(5, 6)));
    EXPECT_TRUE(t->getLocationInView().equals(CCPoint(7, 8)));
    EXPECT_TRUE(t->getStartLocationInView().equals(CCPoint(5, 6)));
    t->release();
}

} // namespace

} // namespace cc_touch_dispatcher_test
