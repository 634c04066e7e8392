// Progress actions on a progress timer.
#include <gtest/gtest.h>

#include "engine/CCDirector.h"
#include "engine/actions/CCActionProgressTimer.h"
#include "engine/misc_nodes/CCProgressTimer.h"
#include "engine/platform/linux/CCGLWindow.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "tests/engine/actions/ActionTestSupport.h"
#include "tests/support/LogCapture.h"

namespace cc_action_progress_test {

using namespace engine;
using namespace actiontest;

namespace {

// Timers draw through sprites, which take a GL program.
class ProgressActionTest : public ActionTest {
protected:
    // Opens the window before the base set-up, since the sprites behind each timer need a GL
    // program; the assertion ends the test early if the window cannot be made.
    void SetUp() override
    {
        ASSERT_NE(CCGLWindow::create("progress action test", 64, 64, false), nullptr);
        ActionTest::SetUp();
    }
    void TearDown() override
    {
        // Tears down in the reverse order of set-up: the base first, then the timers kept by
        // timer(), then the director if one exists, and the window last.
        ActionTest::TearDown();
        for (CCProgressTimer* t : m_timers) {
            t->release();
        }
        if (CCDirector* d = CCDirector::existingDirector()) {
            d->purgeDirector();
        }
        CCGLWindow::destroy();
    }
    CCProgressTimer* timer(float percentage)
    {
        // Each timer wraps a fresh sprite and is retained so it lives until TearDown, which
        // releases every timer recorded in m_timers.
        CCProgressTimer* t = CCProgressTimer::create(CCSprite::create());
        t->retain();
        t->setPercentage(percentage);
        m_timers.push_back(t);
        return t;
    }

private:
    std::vector<CCProgressTimer*> m_timers;
};

TEST_F(ProgressActionTest, PercentagesRunFromTheStartToTheEnd)
{
    struct Case {
        const char* name;
        std::function<CCActionInterval*()> make;
        float start;
        float at[3];
    };
    // Each row runs a 1 s action on a new timer and reads it after three 0.5 s ticks, the first at
    // t = 0. For example, from 30 to 50 reads 30, then 30 + 20 * 0.5 = 40, then 50. A timer
    // starting at 100 is taken as starting from 0.
    const Case cases[] = {
        {"to 50 from a full bar starts from empty", [] { return CCProgressTo::create(1, 50); }, 100, {0, 25, 50}},
        {"to 50 from 30", [] { return CCProgressTo::create(1, 50); }, 30, {30, 40, 50}},
        {"to 50, copied", [] { return static_cast<CCActionInterval*>(CCProgressTo::create(1, 50)->copy()->autorelease()); },
         30, {30, 40, 50}},
        {"from 20 to 80", [] { return CCProgressFromTo::create(1, 20, 80); }, 0, {20, 50, 80}},
        {"from 20 to 80, reversed", [] { return CCProgressFromTo::create(1, 20, 80)->reverse(); }, 0, {80, 50, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCProgressTimer* t = timer(c.start);
        run(c.make(), t);
        for (int k = 0; k < 3; ++k) {
            tick(0.5f);
            EXPECT_FLOAT_EQ(t->getPercentage(), c.at[k]) << "t = " << k * 0.5;
        }
    }
    // Only the from-to form has a reverse; a progress-to gives null.
    EXPECT_EQ(CCProgressTo::create(1, 50)->reverse(), nullptr);

    // A node that is not a timer is left alone.
    testsupport::LogCapture log;
    // On a plain node the action is expected to log exactly once over all three ticks, not once
    // per tick.
    run(CCProgressTo::create(1, 50), node());
    tick(0.5f, 3);
    EXPECT_EQ(log.lines().size(), 1u);
}

} // namespace

} // namespace cc_action_progress_test
