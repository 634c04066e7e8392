/*
 * Tests how CCNotificationCenter hands notifications to script observers, watched through a
 * recording script engine, plus how CCNotificationObserver calls a native selector. Each test gets
 * a new centre and three plain target objects in SetUp and releases them in TearDown. The handlers
 * the engine was asked to run are read back through notified(), whose list grows with every post
 * over the whole test. A test can set record->onCall to act from inside a handler while a post is
 * still running.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/support/CCNotificationCenter.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingScriptEngine.h"

namespace cc_notification_center_test {

using namespace engine;
using testsupport::RecordingScriptEngine;
using testsupport::ScriptCall;

namespace {

class NotificationCenterTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the centre is made, so every post in the test is recorded.
        record = RecordingScriptEngine::install();
        centre = new CCNotificationCenter();
        for (auto*& t : targets) {
            t = new CCObject();
        }
    }

    void TearDown() override
    {
        // Cleared before anything is released, so no hook that captured this fixture outlives the
        // test.
        record->onCall = nullptr;
        centre->release();
        for (auto* t : targets) {
            t->release();
        }
        // Pops the pool manager's current pool at the end of every test.
        CCPoolManager::sharedPoolManager()->pop();
    }

    // (name, handler) of every notification the script engine was asked to
    // run, each checked to come from this centre.
    std::vector<std::pair<std::string, int>> notified() const
    {
        std::vector<std::pair<std::string, int>> out;
        for (const ScriptCall& call : record->callsOf("notification")) {
            EXPECT_EQ(call.subject, centre);
            out.emplace_back(call.name, call.handler);
        }
        return out;
    }

    using Calls = std::vector<std::pair<std::string, int>>;

    std::shared_ptr<testsupport::ScriptRecord> record;
    CCNotificationCenter* centre = nullptr;
    CCObject* targets[3] = {};
};

// Matching observers run in the order they were registered: targets[2], registered after the
// logout observer, still runs third for levelup.
TEST_F(NotificationCenterTest, EveryMatchingObserverRunsItsOwnHandlerInOrder)
{
    centre->registerScriptObserver(targets[0], 11, "levelup");
    centre->registerScriptObserver(targets[1], 12, "levelup");
    centre->registerScriptObserver(targets[0], 14, "logout");
    centre->registerScriptObserver(targets[2], 13, "levelup");

    // targets[0] has two observers, but only its "levelup" handler 11 runs here.
    centre->postNotification("levelup");
    EXPECT_EQ(notified(), (Calls{{"levelup", 11}, {"levelup", 12}, {"levelup", 13}}));

    // Script observers filter no sender: a post with an object reaches them.
    CCObject* sender = new CCObject();
    centre->postNotification("logout", sender);
    sender->release();
    EXPECT_EQ(notified().back(), (std::pair<std::string, int>{"logout", 14}));
    EXPECT_EQ(notified().size(), 4u);

    // A name with no observer adds no call.
    centre->postNotification("nobody-listens");
    EXPECT_EQ(notified().size(), 4u);
}

// A target and name pair counts once: the second handler, 99, is ignored and never runs.
TEST_F(NotificationCenterTest, RegisteringTheSamePairTwiceKeepsTheFirstHandler)
{
    centre->registerScriptObserver(targets[0], 11, "levelup");
    centre->registerScriptObserver(targets[0], 99, "levelup");
    EXPECT_TRUE(centre->observerExisted(targets[0], "levelup"));
    EXPECT_FALSE(centre->observerExisted(targets[1], "levelup"));
    EXPECT_FALSE(centre->observerExisted(targets[0], "logout"));

    centre->postNotification("levelup");
    EXPECT_EQ(notified(), (Calls{{"levelup", 11}}));
}

TEST_F(NotificationCenterTest, HandlerByNameIsTheFirstRegistered)
{
    centre->registerScriptObserver(targets[1], 21, "chat");
    centre->registerScriptObserver(targets[0], 22, "chat");
    centre->registerScriptObserver(targets[0], 23, "mail");

    // The lookup must match whole names only. "cha" must not find "chat", and empty, null or
    // unknown names give -1. For "chat" the first registration wins, giving 21 and not 22.
    const struct {
        const char* name;
        int handler;
    } cases[] = {{"chat", 21}, {"mail", 23}, {"", -1}, {nullptr, -1}, {"nobody", -1}, {"cha", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(centre->getObserverHandlerByName(c.name), c.handler) << (c.name ? c.name : "(null)");
    }
}

TEST_F(NotificationCenterTest, UnregisterAndRemoveAllObservers)
{
    centre->registerScriptObserver(targets[0], 11, "a");
    centre->registerScriptObserver(targets[0], 12, "b");
    centre->registerScriptObserver(targets[1], 13, "a");

    // removeAllObservers returns how many observers it removed, 0 for a target with none.
    EXPECT_EQ(centre->removeAllObservers(targets[2]), 0);
    centre->unregisterScriptObserver(targets[2], "a"); // not registered: nothing changes
    // targets[1] has no "b" observer, so both "a" observers remain and run in order.
    centre->unregisterScriptObserver(targets[1], "b");
    centre->postNotification("a");
    EXPECT_EQ(notified(), (Calls{{"a", 11}, {"a", 13}}));

    centre->unregisterScriptObserver(targets[1], "a");
    EXPECT_FALSE(centre->observerExisted(targets[1], "a"));
    // Both of targets[0]'s observers go, leaving none, so the next two posts add nothing and the
    // count stays 2.
    EXPECT_EQ(centre->removeAllObservers(targets[0]), 2);
    centre->postNotification("a");
    centre->postNotification("b");
    EXPECT_EQ(notified().size(), 2u);
    EXPECT_EQ(centre->getObserverHandlerByName("a"), -1);
}

// A post walks a copy of the list taken when it began. Handler 12 still runs though removed
// mid-post, and 13, added mid-post, waits for the next post.
TEST_F(NotificationCenterTest, PostWalksTheObserversItStartedWith)
{
    centre->registerScriptObserver(targets[0], 11, "tick");
    centre->registerScriptObserver(targets[1], 12, "tick");
    // The first handler removes the second observer and adds a third.
    record->onCall = [this](const ScriptCall& call) {
        if (call.handler == 11) {
            centre->unregisterScriptObserver(targets[1], "tick");
            centre->registerScriptObserver(targets[2], 13, "tick");
        }
    };
    centre->postNotification("tick");
    EXPECT_EQ(notified(), (Calls{{"tick", 11}, {"tick", 12}}));

    record->onCall = nullptr;
    centre->postNotification("tick");
    EXPECT_EQ(notified(), (Calls{{"tick", 11}, {"tick", 12}, {"tick", 11}, {"tick", 13}}));
}

TEST_F(NotificationCenterTest, SharedCentreStartsEmptyAfterPurge)
{
    // The shared centre is one instance until purged; purging twice is harmless, and the next call
    // makes an empty centre with script handler 0.
    CCNotificationCenter* shared = CCNotificationCenter::sharedNotificationCenter();
    EXPECT_EQ(CCNotificationCenter::sharedNotificationCenter(), shared);
    shared->registerScriptObserver(targets[0], 31, "x");
    CCNotificationCenter::purgeNotificationCenter();
    CCNotificationCenter::purgeNotificationCenter(); // nothing left to purge

    CCNotificationCenter* fresh = CCNotificationCenter::sharedNotificationCenter();
    EXPECT_EQ(fresh->getObserverHandlerByName("x"), -1);
    EXPECT_EQ(fresh->getScriptHandler(), 0);
    CCNotificationCenter::purgeNotificationCenter();
}

TEST_F(NotificationCenterTest, BadRegistrationsAndPostsAreLoggedAndIgnored)
{
    // Together the bad calls leave exactly two "not registered" lines, and the null post leaves
    // one "nothing posted" line, with nothing recorded.
    testsupport::LogCapture log;
    centre->registerScriptObserver(targets[0], 11, nullptr);
    // A zero handler is rejected like a null name, so the pair never exists.
    centre->registerScriptObserver(targets[0], 0, "levelup");
    EXPECT_FALSE(centre->observerExisted(targets[0], "levelup"));
    EXPECT_FALSE(centre->observerExisted(targets[0], nullptr));
    centre->unregisterScriptObserver(targets[0], nullptr);
    centre->postNotification(nullptr);
    EXPECT_TRUE(notified().empty());
    EXPECT_EQ(log.count("not registered"), 2);
    EXPECT_EQ(log.count("nothing posted"), 1);

    // Without a script engine a post to script observers only logs.
    centre->registerScriptObserver(targets[0], 11, "levelup");
    // With the engine removed the post can only log, once per post.
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
    centre->postNotification("levelup");
    EXPECT_EQ(log.count("no script engine to run the observers of \"levelup\""), 1);
}

TEST(CCNotificationObserver, PerformSelectorNeedsATargetAndASelector)
{
    struct Receiver : public CCObject {
        std::vector<CCObject*> got;
        void onNote(CCObject* o) { got.push_back(o); }
    };
    Receiver* receiver = new Receiver();
    CCObject* own = new CCObject();
    CCObject* posted = new CCObject();

    // performSelector passes the posted object, or the observer's own object when given null, so
    // the receiver gets posted and then own.
    CCNotificationObserver withSelector(receiver, callfuncO_selector(Receiver::onNote), "n", own);
    withSelector.performSelector(posted);
    withSelector.performSelector(nullptr);
    EXPECT_EQ(receiver->got, (std::vector<CCObject*>{posted, own}));
    EXPECT_STREQ(withSelector.getName(), "n");

    // An observer lacking a selector or a target calls nothing, so the receiver's list stays at 2.
    CCNotificationObserver noSelector(receiver, nullptr, "n", nullptr);
    noSelector.performSelector(posted); // nothing to call
    CCNotificationObserver noTarget(nullptr, callfuncO_selector(Receiver::onNote), "n", nullptr);
    noTarget.performSelector(posted);
    EXPECT_EQ(receiver->got.size(), 2u);

    receiver->release();
    own->release();
    posted->release();
}

} // namespace

} // namespace cc_notification_center_test
