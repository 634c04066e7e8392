/*
 * Checks the platform helpers one at a time: the cap on log message length and the line format,
 * the message box that logs when there is no window, time differences and the current time with
 * null arguments, the device DPI and a thread's autorelease pool. Each test compares exact
 * captured text or values, so a change to a prefix, the cap or the null handling shows up here.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/CCCommon.h"
#include "engine/platform/CCDevice.h"
#include "engine/platform/CCThread.h"
#include "engine/platform/CCTime.h"
#include "tests/support/LogCapture.h"

namespace platform_services_test {

using namespace engine;

TEST(CCLog, LongMessageIsCutTo16383Characters)
{
    // LogCapture gathers each logged line while it exists, and lines() returns them one entry per
    // line.
    testsupport::LogCapture log;
    // 20000 is well above the cap, so the one captured line must hold exactly 16383 x's, with no
    // second line for the rest.
    std::string big(20000, 'x');
    CCLog("%s", big.c_str());
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::string(16383, 'x'));
}

TEST(CCLog, WritesPrefixAndMessageAsOneLineToStandardError)
{
    testsupport::LogCapture log;
    // Both streams are captured so the test can show that the message reaches standard error only.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    CCLog("value %d of %s", 7, "seven");
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
    // One line: header, prefix and message together.
    ASSERT_FALSE(err.empty());
    // The first newline sitting at the last character shows that header, prefix and message are
    // written as one line with a single trailing newline.
    EXPECT_EQ(err.find('\n'), err.size() - 1);
    // The header before the closing bracket varies, so only the text from ']' onward is matched.
    EXPECT_NE(err.find("] Engine: value 7 of seven\n"), std::string::npos);
    EXPECT_TRUE(log.contains("value 7 of seven"));
}

TEST(CCMessageBox, WithoutWindowLogsTitleMessageAndOk)
{
    testsupport::LogCapture log;
    // With no window, the alert is logged as 'Alert: [title] message [OK]'. A null title gives
    // empty brackets, as the second line shows.
    CCMessageBox("config [item.txt] load error!", "data load error");
    CCMessageBox("no title", nullptr);
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Alert: [data load error] config [item.txt] load error! [OK]");
    EXPECT_EQ(lines[1], "Alert: [] no title [OK]");
}

TEST(CCTime, TimersubCases)
{
    // a is 10.5 s and b is 11.25 s. timersubCC returns b minus a in milliseconds, so (a, b) gives
    // 750 and (b, a) gives -750.
    cc_timeval a{10, 500000}, b{11, 250000};
    EXPECT_DOUBLE_EQ(CCTime::timersubCC(&a, &b), 750.0);
    EXPECT_DOUBLE_EQ(CCTime::timersubCC(&b, &a), -750.0);
    // A null on either side gives 0 instead of a fault.
    EXPECT_DOUBLE_EQ(CCTime::timersubCC(nullptr, &b), 0.0);
    EXPECT_DOUBLE_EQ(CCTime::timersubCC(&a, nullptr), 0.0);
}

TEST(CCTime, GettimeofdayFillsAndToleratesNull)
{
    EXPECT_EQ(CCTime::gettimeofdayCC(nullptr, nullptr), 0);
    cc_timeval t{0, 0};
    EXPECT_EQ(CCTime::gettimeofdayCC(&t, nullptr), 0);
    // Only a lower bound on seconds is checked, because the clock's value varies. The microseconds
    // must stay within one second.
    EXPECT_GT(t.tv_sec, 1600000000);
    EXPECT_GE(t.tv_usec, 0);
    EXPECT_LT(t.tv_usec, 1000000);
}

TEST(CCDevice, DpiIsComputedOnceAndStable)
{
    int first = CCDevice::getDPI();
    EXPECT_EQ(first, 160);
    // A second call must return the same value as the first.
    EXPECT_EQ(CCDevice::getDPI(), first);
}

TEST(CCThread, PoolExistsOnlyAfterCreate)
{
    CCThread t;
    // A new thread object has no pool until createAutoreleasePool is called.
    EXPECT_FALSE(t.hasAutoreleasePool());
    t.createAutoreleasePool();
    EXPECT_TRUE(t.hasAutoreleasePool());
}

} // namespace platform_services_test
