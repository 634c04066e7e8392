/*
 * Tests how the script engine manager and the script handler entries pass handlers and ownership
 * to the installed engine. A RecordingScriptEngine writes what it is asked into a shared
 * ScriptRecord that outlives the engine, so a test can read the counts after the manager deletes
 * the engine. After each test the fixture pops the autorelease pool and then purges the manager.
 * That order releases pooled entries and deletes any engine still installed.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CCScheduler.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/script_support/CCScriptSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingScriptEngine.h"

namespace cc_script_support_test {

using namespace engine;
using testsupport::RecordingScriptEngine;
using testsupport::ScriptRecord;

namespace {

class ScriptSupportTest : public testing::Test {
protected:
    void TearDown() override
    {
        // Draining the pool before purging lets entries still held by it be released while the
        // engine is installed.
        CCPoolManager::sharedPoolManager()->pop();
        CCScriptEngineManager::purgeSharedManager();
    }
};

TEST_F(ScriptSupportTest, InstallingTheInstalledEngineAgainKeepsIt)
{
    auto first = std::make_shared<ScriptRecord>();
    auto* engine = new RecordingScriptEngine(first);
    CCScriptEngineManager* manager = CCScriptEngineManager::sharedManager();
    manager->setScriptEngine(engine);
    // Setting the same engine twice must not delete it: enginesDeleted stays 0 and the engine
    // still runs scripts.
    manager->setScriptEngine(engine);
    EXPECT_EQ(first->enginesDeleted, 0);
    ASSERT_EQ(manager->getScriptEngine(), engine);
    manager->getScriptEngine()->executeString("print(1)"); // still a live engine
    EXPECT_EQ(first->callsOf("string").size(), 1u);

    // Replacing it deletes it, once.
    auto second = std::make_shared<ScriptRecord>();
    // Installing a different engine deletes the previous one exactly once.
    manager->setScriptEngine(new RecordingScriptEngine(second));
    EXPECT_EQ(first->enginesDeleted, 1);
    EXPECT_EQ(second->enginesDeleted, 0);

    // Purging deletes the installed engine. sharedManager then builds a new manager with no
    // engine, so assertions are no longer handled.
    CCScriptEngineManager::purgeSharedManager();
    EXPECT_EQ(second->enginesDeleted, 1);
    EXPECT_EQ(CCScriptEngineManager::sharedManager()->getScriptEngine(), nullptr);
    EXPECT_FALSE(cc_assert_script_compatible("after purge"));
}

TEST_F(ScriptSupportTest, AssertionsAreOfferedToTheInstalledEngine)
{
    EXPECT_FALSE(cc_assert_script_compatible("no engine"));

    auto record = RecordingScriptEngine::install();
    // The engine sees every assertion message, and the function returns the engine's answer, which
    // is false until handleAssertResult is set.
    EXPECT_FALSE(cc_assert_script_compatible("not handled"));
    record->handleAssertResult = true;
    EXPECT_TRUE(cc_assert_script_compatible("handled"));
    EXPECT_EQ(record->asserts, (std::vector<std::string>{"not handled", "handled"}));
}

TEST_F(ScriptSupportTest, EntryIdsFollowOneCounterForEveryKind)
{
    auto record = RecordingScriptEngine::install();
    // Every entry kind draws its id from one counter, so four creations in a row give consecutive
    // ids. The starting value is only known to be at least 1.
    int a = CCScriptHandlerEntry::create(1)->getEntryId();
    int b = CCSchedulerScriptHandlerEntry::create(2, 0.5f, false)->getEntryId();
    int c = CCTouchScriptHandlerEntry::create(3, true, -5, false)->getEntryId();
    int d = CCScriptHandlerEntry::create(4)->getEntryId();
    EXPECT_GE(a, 1);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);
    EXPECT_EQ(d, a + 3);
}

TEST_F(ScriptSupportTest, EveryKindOfEntryGivesItsHandlerBackOnce)
{
    auto record = RecordingScriptEngine::install();

    CCScriptHandlerEntry* plain = CCScriptHandlerEntry::create(11);
    CCSchedulerScriptHandlerEntry* timerEntry = CCSchedulerScriptHandlerEntry::create(12, 0.5f, true);
    CCTouchScriptHandlerEntry* touch = CCTouchScriptHandlerEntry::create(13, true, -7, true);
    // Handler 0 stands for no handler, so it is not given back when the entry is released.
    CCScriptHandlerEntry* none = CCScriptHandlerEntry::create(0);
    // Retained so the entries survive the pool pop below and are freed only by the releases that
    // follow.
    plain->retain();
    timerEntry->retain();
    touch->retain();
    none->retain();

    // What the users of the entries read.
    EXPECT_EQ(plain->getHandler(), 11);
    // The create arguments map to (handler, interval, paused) for timers and (handler,
    // multiTouches, priority, swallows) for touches.
    ASSERT_NE(timerEntry->getTimer(), nullptr);
    EXPECT_EQ(timerEntry->getTimer()->getScriptHandler(), 12);
    EXPECT_FLOAT_EQ(timerEntry->getTimer()->getInterval(), 0.5f);
    EXPECT_EQ(timerEntry->getTimer()->getTarget(), nullptr);
    EXPECT_TRUE(timerEntry->isPaused());
    EXPECT_FALSE(timerEntry->isMarkedForDeletion());
    EXPECT_TRUE(touch->isMultiTouches());
    EXPECT_EQ(touch->getPriority(), -7);
    EXPECT_TRUE(touch->getSwallowsTouches());

    CCPoolManager::sharedPoolManager()->pop(); // the entries outlive the frame
    EXPECT_TRUE(record->removedHandlers.empty());

    plain->release();
    timerEntry->release();
    touch->release();
    none->release();
    // Each real handler is given back once, in release order, and handler 0 never is.
    EXPECT_EQ(record->removedHandlers, (std::vector<int>{11, 12, 13}));
}

TEST_F(ScriptSupportTest, EntryOutlivingTheEngineLogsInsteadOfCrashing)
{
    testsupport::LogCapture log;
    RecordingScriptEngine::install();
    CCScriptHandlerEntry* entry = CCScriptHandlerEntry::create(21);
    entry->retain();
    // Removing the engine while the entry is still retained leaves handler 21 with no engine to
    // return to, so its release logs instead.
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
    entry->release();
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(log.count("script handler 21 outlived the script engine"), 1);
}

} // namespace

} // namespace cc_script_support_test
