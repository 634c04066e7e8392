/*
 * Tests the reference-counted object model. These tests cover retain and release counts,
 * increasing ids, the stack of autorelease pools kept by CCPoolManager, the order in which pools
 * release objects, and how an object destroyed while still pending is removed from its pool. Most
 * tests use the fixture's drain() and its deaths vector: a Tracked object appends its tag to
 * deaths when it is destroyed, so each test checks when objects die and in what order.
 * FakeScriptEngine records the ids the object model reports on release and notes its own deletion.
 * The last tests check CCAssert with and without a script engine.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/CCArray.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/base/CCObject.h"
#include "engine/script_support/CCScriptSupport.h"
#include "tests/engine/base/ObjectTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingScriptEngine.h"

namespace cc_object_test {

using namespace engine;
using objtest::ObjectModelTest;
using objtest::Tracked;

namespace {

// A script engine that records what the object model tells it.
struct FakeScriptEngine : public testsupport::RecordingScriptEngine {
    // reported and deleted point at locals owned by the test. deleted may be null, as in the
    // assert test, which is why the destructor checks it. handles becomes the return value of
    // handleAssert.
    FakeScriptEngine(ccScriptType type, std::vector<unsigned>* reported, bool* deleted,
                     bool handles = false)
        : RecordingScriptEngine(std::make_shared<testsupport::ScriptRecord>(), type),
          m_type(type), m_reported(reported), m_deleted(deleted), m_handles(handles) {}
    // Setting the flag lets a test confirm that removeScriptEngine, or the purge of the manager,
    // actually deleted the engine.
    ~FakeScriptEngine() override
    {
        if (m_deleted) {
            *m_deleted = true;
        }
    }
    ccScriptType getScriptType() override { return m_type; }
    // Records the id of every object the object model reports on release.
    void removeScriptObjectByCCObject(CCObject* obj) override { m_reported->push_back(obj->m_uID); }
    bool handleAssert(const char*) override { return m_handles; }

    ccScriptType m_type;
    std::vector<unsigned>* m_reported;
    bool* m_deleted;
    bool m_handles;
};

} // namespace

using CCObjectTest = ObjectModelTest;

// Each construction takes the next id, so b's id is a's plus one. A new object starts with a count
// of 1, no pending autorelease and a script id of 0. The two releases of a balance the new and the
// retain.
TEST_F(CCObjectTest, FreshObjectHasOneReferenceNoPendingAndNextId)
{
    CCObject* a = new CCObject();
    CCObject* b = new CCObject();
    EXPECT_EQ(a->retainCount(), 1u);
    EXPECT_TRUE(a->isSingleReference());
    EXPECT_EQ(a->autoreleaseCount(), 0u);
    EXPECT_EQ(a->m_nLuaID, 0);
    EXPECT_EQ(b->m_uID, a->m_uID + 1);
    a->retain();
    EXPECT_EQ(a->retainCount(), 2u);
    EXPECT_FALSE(a->isSingleReference());
    a->release();
    a->release();
    b->release();
}

// Copy-constructing gives a new identity: a count of 1, a larger id and inequality with the
// source. The base copy() returns null. isEqual holds only for the same object.
TEST_F(CCObjectTest, CopyOfObjectIsNewIdentityAndCopyWithoutOverrideIsNull)
{
    CCObject* a = new CCObject();
    a->retain();
    CCObject b(*a);
    EXPECT_EQ(b.retainCount(), 1u);
    EXPECT_GT(b.m_uID, a->m_uID);
    EXPECT_EQ(a->copy(), nullptr);
    EXPECT_TRUE(a->isEqual(a));
    EXPECT_FALSE(a->isEqual(&b));
    a->release();
    a->release();
}

TEST_F(CCObjectTest, CreatedObjectLivesUntilTheFrameDrainExactly)
{
    // create() returns an object that already has one pending entry in the current pool, so the
    // caller does not own a reference of its own.
    Tracked* t = Tracked::create(&deaths, 1);
    EXPECT_EQ(t->retainCount(), 1u);
    EXPECT_EQ(t->autoreleaseCount(), 1u);
    // Still usable through the rest of the frame.
    t->retain();
    t->release();
    EXPECT_TRUE(deaths.empty());
    drain();
    EXPECT_EQ(deaths, std::vector<int>{1});
    // The single pool stays current for the next frame.
    EXPECT_EQ(CCPoolManager::sharedPoolManager()->poolCount(), 1u);
    EXPECT_NE(CCPoolManager::sharedPoolManager()->getCurrentPool(), nullptr);
}

// The drain releases once for each pending entry. Here the count goes from 2 to 1 and the pending
// count from 1 to 0, so the object outlives the drain until its final release.
TEST_F(CCObjectTest, RetainedAfterAutoreleaseSurvivesTheDrain)
{
    Tracked* t = Tracked::create(&deaths, 1);
    t->retain();
    drain();
    EXPECT_TRUE(deaths.empty());
    EXPECT_EQ(t->retainCount(), 1u);
    EXPECT_EQ(t->autoreleaseCount(), 0u);
    t->release();
    EXPECT_EQ(deaths, std::vector<int>{1});
}

// Each autorelease adds a separate pool entry. After two entries and a count of 2, the drain
// releases twice, to 0, and the object dies exactly once.
TEST_F(CCObjectTest, AutoreleasedTwiceIsReleasedTwice)
{
    Tracked* t = new Tracked(&deaths, 1);
    t->retain();  // 2
    t->autorelease();
    t->autorelease();
    EXPECT_EQ(t->autoreleaseCount(), 2u);
    EXPECT_EQ(t->retainCount(), 2u);
    EXPECT_EQ(CCPoolManager::sharedPoolManager()->getCurrentPool()->count(), 2u);
    drain();
    EXPECT_EQ(deaths, std::vector<int>{1});
}

TEST_F(CCObjectTest, DrainDestroysInTheOrderObjectsWereAutoreleased)
{
    // The pool releases its entries in the order they were added, so the tags die as 1, 2, 3, 4.
    for (int i = 1; i <= 4; ++i) {
        Tracked::create(&deaths, i);
    }
    drain();
    EXPECT_EQ(deaths, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(CCObjectTest, ObjectAutoreleasedByADestructorDuringTheDrainWaitsForTheNextDrain)
{
    Tracked* first = Tracked::create(&deaths, 1);
    // Object 2 is created, and so autoreleased, from inside object 1's destructor while the drain
    // is running. It must land in the pool for the next drain, not be released by the drain that
    // is already under way.
    first->onDestroy = [this](Tracked*) { Tracked::create(&deaths, 2); };
    drain();
    EXPECT_EQ(deaths, std::vector<int>{1});
    drain();
    EXPECT_EQ(deaths, (std::vector<int>{1, 2}));
}

TEST_F(CCObjectTest, PopWithOnePoolClearsItAndKeepsItCurrent)
{
    CCPoolManager* pm = CCPoolManager::sharedPoolManager();
    CCAutoreleasePool* pool = pm->getCurrentPool();
    Tracked::create(&deaths, 1);
    // With only one pool, pop drains it but keeps it as the current pool.
    pm->pop();
    EXPECT_EQ(pm->getCurrentPool(), pool);
    EXPECT_EQ(pool->count(), 0u);
    EXPECT_EQ(deaths.size(), 1u);
}

TEST_F(CCObjectTest, NestedPoolsDrainInOrder)
{
    CCPoolManager* pm = CCPoolManager::sharedPoolManager();
    CCAutoreleasePool* outer = pm->getCurrentPool();
    Tracked::create(&deaths, 1);

    pm->push();
    CCAutoreleasePool* inner = pm->getCurrentPool();
    EXPECT_NE(inner, outer);
    EXPECT_EQ(pm->poolCount(), 2u);
    Tracked::create(&deaths, 2);
    Tracked::create(&deaths, 3);

    // The pops release 2 and 3 from the inner pool, then 1 and 4 from the outer pool in the order
    // they were added, which gives {2, 3, 1, 4}.
    pm->pop();  // inner drains and goes; outer is current again
    EXPECT_EQ(deaths, (std::vector<int>{2, 3}));
    EXPECT_EQ(pm->getCurrentPool(), outer);
    EXPECT_EQ(pm->poolCount(), 1u);

    Tracked::create(&deaths, 4);
    pm->pop();
    EXPECT_EQ(deaths, (std::vector<int>{2, 3, 1, 4}));
}

TEST_F(CCObjectTest, FinalizeDrainsEveryPoolBottomFirst)
{
    CCPoolManager* pm = CCPoolManager::sharedPoolManager();
    Tracked::create(&deaths, 1);
    pm->push();
    Tracked::create(&deaths, 2);
    // finalize drains the bottom pool first and then the upper one, but pops neither pool.
    pm->finalize();
    EXPECT_EQ(deaths, (std::vector<int>{1, 2}));
    EXPECT_EQ(pm->poolCount(), 2u);
}

TEST_F(CCObjectTest, ObjectDestroyedWhilePendingLeavesThePoolWithoutASecondRelease)
{
    // new gives t a count of 1, and the two autoreleases below add two entries without changing
    // that count. With other's entry, the pool then holds 3 entries.
    Tracked* t = new Tracked(&deaths, 1);
    Tracked* other = Tracked::create(&deaths, 2);
    t->autorelease();
    t->autorelease();
    EXPECT_EQ(CCPoolManager::sharedPoolManager()->getCurrentPool()->count(), 3u);
    t->release();  // one more release than the owner had: destroyed now
    EXPECT_EQ(deaths, std::vector<int>{1});
    // Destroying t removed both of its entries, leaving only other's entry.
    EXPECT_EQ(CCPoolManager::sharedPoolManager()->getCurrentPool()->count(), 1u);
    drain();  // must not touch t (the sanitizer build checks this)
    EXPECT_EQ(deaths, (std::vector<int>{1, 2}));
    (void)other;
}

TEST_F(CCObjectTest, ObjectDestroyedWhilePendingInALowerPoolIsTakenOutOfThatPool)
{
    CCPoolManager* pm = CCPoolManager::sharedPoolManager();
    Tracked* t = Tracked::create(&deaths, 1);
    pm->push();
    // At this point t is pending in the outer pool, not in the current inner pool, so its
    // destruction must find and remove the entry in a pool below the top.
    t->release();  // destroyed while pending in the outer pool
    EXPECT_EQ(deaths, std::vector<int>{1});
    pm->pop();
    pm->pop();  // the outer drain must not release t again
    EXPECT_EQ(deaths, std::vector<int>{1});
}

TEST_F(CCObjectTest, AutoreleaseWithoutManagerOrPoolCreatesBoth)
{
    // Once the manager is purged, the autorelease inside create() must build a new manager and its
    // first pool.
    CCPoolManager::purgePoolManager();
    Tracked* t = Tracked::create(&deaths, 1);
    CCPoolManager* pm = CCPoolManager::sharedPoolManager();
    ASSERT_NE(pm->getCurrentPool(), nullptr);
    EXPECT_EQ(pm->poolCount(), 1u);
    EXPECT_EQ(t->autoreleaseCount(), 1u);
    pm->pop();
    EXPECT_EQ(deaths, std::vector<int>{1});
}

TEST_F(CCObjectTest, PurgePoolManagerDrainsAndALaterCallMakesAnEmptyOne)
{
    Tracked::create(&deaths, 1);
    CCPoolManager::sharedPoolManager()->push();
    Tracked::create(&deaths, 2);
    // Purging drains every pool, bottom first. The manager that sharedPoolManager() creates
    // afterwards has no pools until one is pushed, and pop on it does nothing.
    CCPoolManager::purgePoolManager();
    EXPECT_EQ(deaths, (std::vector<int>{1, 2}));
    CCPoolManager* fresh = CCPoolManager::sharedPoolManager();
    EXPECT_EQ(fresh->getCurrentPool(), nullptr);
    EXPECT_EQ(fresh->poolCount(), 0u);
    fresh->pop();  // nothing to do without a pool
}

TEST_F(CCObjectTest, ScriptEngineHearsAboutObjectsItHoldsAndType2HearsAboutAll)
{
    // A Lua engine is told about an object only when the object has a non-zero script id. A
    // Javascript engine is told about every object.
    struct Case {
        ccScriptType type;
        bool withScriptId;
        bool reported;
    } cases[] = {
        {kScriptTypeLua, true, true},
        {kScriptTypeLua, false, false},
        {kScriptTypeJavascript, false, true},
        {kScriptTypeJavascript, true, true},
    };
    // Holding one object keeps the live count above zero, so no release in the loop is the last
    // death. A last death purges the script engine manager, as the next test shows.
    CCObject* keepAlive = new CCObject();  // the manager must not be purged here
    for (const Case& c : cases) {
        std::vector<unsigned> reported;
        bool deleted = false;
        // A fresh engine is set for each case, and removeScriptEngine must delete it. The deleted
        // flag checks this.
        CCScriptEngineManager::sharedManager()->setScriptEngine(
            new FakeScriptEngine(c.type, &reported, &deleted));
        CCObject* obj = new CCObject();
        unsigned id = obj->m_uID;
        if (c.withScriptId) {
            obj->m_nLuaID = 7;
        }
        obj->release();
        EXPECT_EQ(!reported.empty(), c.reported) << "type " << c.type << " scriptId " << c.withScriptId;
        if (c.reported) {
            EXPECT_EQ(reported, std::vector<unsigned>{id});
        }
        CCScriptEngineManager::sharedManager()->removeScriptEngine();
        EXPECT_TRUE(deleted);
    }
    keepAlive->release();
}

TEST_F(CCObjectTest, LastObjectDeathPurgesTheScriptEngineManager)
{
    // Purging releases everything pending first, so that the live-object count can be zero.
    CCPoolManager::purgePoolManager();
    ASSERT_EQ(CCObject::liveObjectCount(), 0u) << "another object is alive in this process";
    std::vector<unsigned> reported;
    bool deleted = false;
    CCScriptEngineManager* before = CCScriptEngineManager::sharedManager();
    before->setScriptEngine(new FakeScriptEngine(kScriptTypeLua, &reported, &deleted));
    CCObject* last = new CCObject();
    EXPECT_EQ(CCObject::liveObjectCount(), 1u);
    // This release is the last death in the process. It deletes the engine, leaves the manager
    // without one, and makes the script-compatibility check report false.
    last->release();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(CCScriptEngineManager::sharedManager()->getScriptEngine(), nullptr);
    EXPECT_FALSE(cc_assert_script_compatible("anything"));
    CCPoolManager::sharedPoolManager()->push();  // for the fixture's balance
}

TEST(CCAssertDeathTest, FailedCheckLogsAndStops)
{
    // A failing CCAssert must log "Assert failed: " followed by its message and then end the
    // process. EXPECT_DEATH matches that text against the child's stderr.
    EXPECT_DEATH(
        {
            int index = 3;
            CCAssert(index < 2, "index out of range");
        },
        "Assert failed: index out of range");
}

TEST(CCAssertDeathTest, CheckHandledByScriptsStillStops)
{
    // The engine's handleAssert returns true here, yet the process must still end with SIGABRT.
    // The empty pattern means no particular output is required.
    EXPECT_EXIT(
        {
            std::vector<unsigned> reported;
            CCScriptEngineManager::sharedManager()->setScriptEngine(
                new FakeScriptEngine(kScriptTypeLua, &reported, nullptr, true));
            testsupport::LogCapture log;
            CCAssert(false, "handled by scripts");
        },
        testing::KilledBySignal(SIGABRT), "");
}

TEST(CCAssert, PassingCheckDoesNothing)
{
    // A passing check must write no log line at all.
    testsupport::LogCapture log;
    CCAssert(1 + 1 == 2, "arithmetic");
    EXPECT_TRUE(log.lines().empty());
}

} // namespace cc_object_test
