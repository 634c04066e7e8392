// The application loop and display link with a 60 Hz clock stepped by hand:
// which refreshes reach the director, how the interval is derived, and when
// the loop ends.
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/CCApplication.h"
#include "engine/platform/CCDirectorCaller.h"
#include "tests/support/EnvironmentGuard.h"

namespace application_loop_test {

using namespace engine;

namespace {

// Time moves only when the loop sleeps: each sleep lands exactly on the
// requested time, or later by `lateBy` when a test makes the loop late.
class SteppedClock : public CCRefreshClock {
public:
    double now() override { return m_now; }
    void sleepUntil(double seconds) override
    {
        if (seconds > m_now) {
            m_now = seconds + lateBy;
        }
        ++sleeps;
    }
    // The refresh index of the current time.
    long refresh() const { return std::lround(m_now * 60.0); }

    double lateBy = 0;
    int sleeps = 0;

private:
    double m_now = 0;
};

// Stands in for the director: records the refresh of every main-loop call
// and runs a per-frame action.
class RecordingTarget : public CCDisplayLinkTarget {
public:
    explicit RecordingTarget(SteppedClock& clock) : m_clock(clock) {}
    void mainLoop() override
    {
        refreshes.push_back(m_clock.refresh());
        if (onFrame) {
            onFrame(refreshes.size());
        }
    }
    std::vector<long> refreshes;
    std::function<void(size_t)> onFrame;

private:
    SteppedClock& m_clock;
};

class TestApplication : public CCApplication {
public:
    explicit TestApplication(double interval, bool launches = true) : m_interval(interval), m_launches(launches) {}
    bool applicationDidFinishLaunching() override
    {
        ++launches;
        // As the director does: its first interval already builds a link.
        setAnimationInterval(m_interval);
        return m_launches;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    int launches = 0;

private:
    double m_interval;
    bool m_launches;
};

class ApplicationLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CCApplication::setRefreshClock(&clock);
        CCDirectorCaller::setTarget(&target);
    }
    void TearDown() override
    {
        CCApplication::setRefreshClock(nullptr);
        CCApplication::setFrameLimit(0);
        CCDirectorCaller::setTarget(nullptr);
        CCDirectorCaller::destroy();
    }
    SteppedClock clock;
    RecordingTarget target{clock};
};

TEST_F(ApplicationLoopTest, OneTwentyFourthOfASecondCallsTheDirectorEverySecondRefresh)
{
    TestApplication app(1.0 / 24);
    CCApplication::setFrameLimit(6);
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(app.launches, 1);
    EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->getInterval(), 2);
    EXPECT_EQ(target.refreshes, (std::vector<long>{2, 4, 6, 8, 10, 12}));
}

TEST_F(ApplicationLoopTest, PausingToAQuarterSecondCallsEveryFifteenthRefresh)
{
    TestApplication app(1.0 / 24);
    // Frame 2 pauses (the director's pause sets 0.25 s) and frame 4 resumes.
    target.onFrame = [](size_t frame) {
        if (frame == 2) {
            CCApplication::sharedApplication()->setAnimationInterval(0.25);
        } else if (frame == 4) {
            CCApplication::sharedApplication()->setAnimationInterval(1.0 / 24);
        }
    };
    CCApplication::setFrameLimit(6);
    app.run();
    EXPECT_EQ(target.refreshes, (std::vector<long>{2, 4, 19, 34, 36, 38}));
}

TEST_F(ApplicationLoopTest, IntervalIsTheWholeNumberOfRefreshes)
{
    struct Case {
        double seconds;
        int refreshes;
    };
    const Case cases[] = {{1.0 / 24, 2}, {0.25, 15}, {1.0 / 60, 1}, {1.0 / 30, 2}, {1.0 / 20, 3}, {0.5, 30}};
    CCDirectorCaller* caller = CCDirectorCaller::sharedDirectorCaller();
    for (const Case& c : cases) {
        caller->setAnimationInterval(c.seconds);
        EXPECT_EQ(caller->getInterval(), c.refreshes) << c.seconds;
    }
    // Faster than the screen: every refresh.
    caller->setAnimationInterval(1.0 / 120);
    EXPECT_EQ(caller->getInterval(), 0);
    EXPECT_TRUE(caller->onRefresh());
}

TEST_F(ApplicationLoopTest, ALateLoopDeliversOneFrameForTheMissedRefreshes)
{
    CCDirectorCaller* caller = CCDirectorCaller::sharedDirectorCaller();
    caller->setAnimationInterval(1.0 / 24);
    EXPECT_FALSE(caller->onRefresh(1));
    EXPECT_TRUE(caller->onRefresh(1));
    // Seven refreshes passed while the main thread was busy: one frame, and
    // the count starts again.
    EXPECT_TRUE(caller->onRefresh(7));
    EXPECT_FALSE(caller->onRefresh(1));
    EXPECT_TRUE(caller->onRefresh(1));
    EXPECT_EQ(target.refreshes.size(), 3u);

    // The loop reports late refreshes the same way: each frame lands on an
    // odd refresh when every sleep overshoots by one and a half refreshes.
    target.refreshes.clear();
    clock.lateBy = 1.5 / 60;
    TestApplication app(1.0 / 24);
    CCApplication::setFrameLimit(3);
    app.run();
    EXPECT_EQ(target.refreshes.size(), 3u);
    for (size_t i = 1; i < target.refreshes.size(); ++i) {
        EXPECT_GE(target.refreshes[i] - target.refreshes[i - 1], 2);
    }
}

TEST_F(ApplicationLoopTest, AFailedLaunchReturnsZeroWithoutStartingTheLoop)
{
    TestApplication app(1.0 / 24, false);
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(app.launches, 1);
    EXPECT_TRUE(target.refreshes.empty());
    EXPECT_EQ(clock.sleeps, 0);
}

TEST_F(ApplicationLoopTest, TheLoopEndsWhenTheShutdownDeletesTheApplication)
{
    TestApplication* app = new TestApplication(1.0 / 24);
    // As the director's purge does on its last tick: the view's end destroys
    // the display link, then the application object is deleted.
    target.onFrame = [](size_t frame) {
        if (frame == 3) {
            CCDirectorCaller::destroy();
            delete CCApplication::sharedApplication();
        }
    };
    EXPECT_EQ(app->run(), 0);
    EXPECT_EQ(target.refreshes.size(), 3u);
    EXPECT_EQ(CCApplication::existingApplication(), nullptr);
    EXPECT_EQ(CCDirectorCaller::existingDirectorCaller(), nullptr);
}

TEST_F(ApplicationLoopTest, StoppingTheLinkStopsTheCalls)
{
    CCDirectorCaller* caller = CCDirectorCaller::sharedDirectorCaller();
    EXPECT_FALSE(caller->onRefresh(100)); // no link yet
    caller->setInterval(2);
    caller->startMainLoop();
    EXPECT_TRUE(caller->onRefresh(2));
    EXPECT_TRUE(caller->isLinked());
    CCDirectorCaller::destroy();
    EXPECT_EQ(CCDirectorCaller::existingDirectorCaller(), nullptr);
}

TEST(ApplicationTest, LanguageComesFromTheLocaleName)
{
    struct Case {
        const char* locale;
        ccLanguageType language;
    };
    const Case cases[] = {
        {"zh_CN.UTF-8", kLanguageChinese}, {"zh-Hans", kLanguageChinese}, {"pt-BR", kLanguagePortuguese},
        {"pt_BR.UTF-8", kLanguagePortuguese}, {"de", kLanguageGerman},  {"fr_FR@euro", kLanguageFrench},
        {"en_GB", kLanguageEnglish},        {"ja_JP", kLanguageJapanese}, {"ko", kLanguageKorean},
        {"ru_RU", kLanguageRussian},        {"it", kLanguageItalian},   {"es_ES", kLanguageSpanish},
        {"hu", kLanguageHungarian},         {"ar_EG", kLanguageArabic}, {"nl_NL", kLanguageEnglish},
        {"", kLanguageEnglish},             {nullptr, kLanguageEnglish}, {"zho", kLanguageEnglish},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ccLanguageFromLocale(c.locale), c.language) << (c.locale ? c.locale : "(null)");
    }
}

TEST(ApplicationTest, CurrentLanguageReadsTheEnvironmentInOrder)
{
    testsupport::EnvironmentGuard env;
    env.set("LANGUAGE", "pt_BR:en");
    env.set("LANG", "de_DE.UTF-8");
    TestApplication app(1.0 / 24);
    EXPECT_EQ(app.getCurrentLanguage(), kLanguagePortuguese);
    env.unset("LANGUAGE");
    env.unset("LC_ALL");
    env.unset("LC_MESSAGES");
    EXPECT_EQ(app.getCurrentLanguage(), kLanguageGerman);
    env.set("LANG", "C");
    EXPECT_EQ(app.getCurrentLanguage(), kLanguageEnglish);
    EXPECT_EQ(app.getTargetPlatform(), kTargetIphone);
}

} // namespace

} // namespace application_loop_test
