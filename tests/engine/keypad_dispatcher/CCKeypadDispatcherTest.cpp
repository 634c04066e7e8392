// Keypad registry and key dispatch; the accelerometer's path from the sensor
// to the delegate with the turn to the user interface's orientation.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/CCArray.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/keypad_dispatcher/CCKeypadDelegate.h"
#include "engine/keypad_dispatcher/CCKeypadDispatcher.h"
#include "engine/keypad_dispatcher/CCKeypadHandler.h"
#include "engine/platform/CCAccelerometer.h"
#include "engine/platform/linux/AccelerometerDispatcher.h"

namespace cc_keypad_dispatcher_test {

using namespace engine;

namespace {

// Logs "<name> back" or "<name> menu" into the shared trace on each key, then runs onKey, which
// lets a test change the dispatcher from inside a dispatch.
class KeyProbe : public CCObject, public CCKeypadDelegate {
public:
    KeyProbe(std::vector<std::string>& trace, std::string name)
        : m_trace(trace)
        , m_name(std::move(name))
    {
    }
    void keyBackClicked() override
    {
        m_trace.push_back(m_name + " back");
        if (onKey) {
            onKey();
        }
    }
    void keyMenuClicked() override
    {
        m_trace.push_back(m_name + " menu");
        if (onKey) {
            onKey();
        }
    }
    // Optional; the hooks below clear it themselves, so they run on the first key only.
    std::function<void()> onKey;

private:
    // A reference into the fixture's trace. The fixture declares trace before a and b, so the
    // trace is built before the probes that refer to it.
    std::vector<std::string>& m_trace;
    std::string m_name;
};

class KeypadTest : public ::testing::Test {
protected:
    // Releases the one reference each object got from new, then purges the pool so the
    // autoreleased handlers go too.
    void TearDown() override
    {
        dispatcher->release();
        a->release();
        b->release();
        CCPoolManager::purgePoolManager();
    }
    std::vector<std::string> trace;
    CCKeypadDispatcher* dispatcher = new CCKeypadDispatcher();
    KeyProbe* a = new KeyProbe(trace, "a");
    KeyProbe* b = new KeyProbe(trace, "b");
};

TEST_F(KeypadTest, KeysReachDelegatesInRegistrationOrder)
{
    dispatcher->addDelegate(b);
    dispatcher->addDelegate(a);
    // The null delegate is ignored: the trace below names only b and a, in the order they were
    // added.
    dispatcher->addDelegate(nullptr);
    EXPECT_TRUE(dispatcher->dispatchKeypadMSG(kTypeBackClicked));
    EXPECT_TRUE(dispatcher->dispatchKeypadMSG(kTypeMenuClicked));
    EXPECT_EQ(trace, (std::vector<std::string>{"b back", "a back", "b menu", "a menu"}));
}

TEST_F(KeypadTest, RegistrationRetainsDelegateAndDuplicatesAreKept)
{
    dispatcher->addDelegate(a);
    dispatcher->addDelegate(a);
    EXPECT_EQ(dispatcher->getDelegates()->count(), 2u);
    // Popping the pool drops the handlers' autorelease references, so the count left on a comes
    // only from new and the dispatcher.
    CCPoolManager::sharedPoolManager()->pop(); // drain autoreleased handlers
    // 1 from new, plus 1 for each of the two handlers that wrap a, gives 3.
    EXPECT_EQ(a->retainCount(), 3u);

    // Removing drops only one of the duplicate registrations and its reference, so the count goes
    // from 3 to 2.
    dispatcher->removeDelegate(a);
    EXPECT_EQ(dispatcher->getDelegates()->count(), 1u);
    EXPECT_EQ(a->retainCount(), 2u);

    // Removing a delegate that was never added, or null, leaves the list as it was.
    dispatcher->removeDelegate(b); // never added
    dispatcher->removeDelegate(nullptr);
    EXPECT_EQ(dispatcher->getDelegates()->count(), 1u);

    dispatcher->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_EQ(trace, (std::vector<std::string>{"a back"}));
}

TEST_F(KeypadTest, ChangesMadeDuringDispatchWaitUntilItEnds)
{
    dispatcher->addDelegate(a);
    // The hook runs while the dispatcher walks its list, so the removal of a and the addition of b
    // are made while the dispatcher is locked.
    a->onKey = [&] {
        EXPECT_TRUE(dispatcher->isLocked());
        dispatcher->removeDelegate(a);
        dispatcher->addDelegate(b);
        a->onKey = nullptr;
    };
    dispatcher->dispatchKeypadMSG(kTypeBackClicked);
    // b was added during the dispatch: it did not hear the key that added it.
    EXPECT_EQ(trace, (std::vector<std::string>{"a back"}));
    // The changes take effect once the dispatch ends and the lock is off, so the next key reaches
    // only b.
    EXPECT_FALSE(dispatcher->isLocked());

    dispatcher->dispatchKeypadMSG(kTypeMenuClicked);
    EXPECT_EQ(trace, (std::vector<std::string>{"a back", "b menu"}));
}

TEST_F(KeypadTest, RemoveThenAddDuringDispatchKeepsOneRegistration)
{
    dispatcher->addDelegate(a);
    // When the changes are applied, removing and re-adding a cancel out, and so do adding and
    // removing b.
    a->onKey = [&] {
        dispatcher->removeDelegate(a);
        dispatcher->addDelegate(a);
        dispatcher->addDelegate(b);
        dispatcher->removeDelegate(b);
        a->onKey = nullptr;
    };
    dispatcher->dispatchKeypadMSG(kTypeBackClicked);
    ASSERT_EQ(dispatcher->getDelegates()->count(), 1u);
    // The list holds CCKeypadHandler wrappers rather than the delegates, hence the cast and
    // getDelegate.
    EXPECT_EQ(static_cast<CCKeypadHandler*>(dispatcher->getDelegates()->objectAtIndex(0))->getDelegate(), a);
}

TEST(KeypadHandlerTest, NullDelegateMakesNoHandler)
{
    // No handler is made for a null delegate; the pool is purged here because this test has no
    // fixture to do it.
    EXPECT_EQ(CCKeypadHandler::handlerWithDelegate(nullptr), nullptr);
    CCPoolManager::purgePoolManager();
}

// ---- accelerometer ---------------------------------------------------------

class AccelProbe : public CCAccelerometerDelegate {
public:
    // Keeps the reading by value, so the test can inspect it after the call returns.
    void didAccelerate(CCAcceleration* p) override
    {
        ++calls;
        last = *p;
    }
    int calls = 0;
    CCAcceleration last{};
};

class AccelerometerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Restores the shared state the other tests rely on: no delegate on the sensor, portrait
        // orientation and no shared dispatcher left over.
        accelerometer.setDelegate(nullptr);
        CCDeviceAccelerometer::setStatusBarOrientation(kCCInterfaceOrientationPortrait);
        AccelerometerDispatcher::purgeSharedAccelerometerDispatcher();
    }
    CCAccelerometer accelerometer;
    AccelProbe probe;
};

TEST_F(AccelerometerTest, ReadingsTurnWithTheUserInterface)
{
    struct Case {
        CCInterfaceOrientation orientation;
        double x, y;
    };
    // Sample (0.5, 0.25, -1) in each orientation.
    const Case cases[] = {
        {kCCInterfaceOrientationPortrait, 0.5, 0.25},
        {kCCInterfaceOrientationPortraitUpsideDown, -0.5, -0.25},
        {kCCInterfaceOrientationLandscapeRight, -0.25, 0.5},
        {kCCInterfaceOrientationLandscapeLeft, 0.25, -0.5},
    };
    accelerometer.setDelegate(&probe);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        // The sample (x, y) = (0.5, 0.25) comes out as (x, y) in portrait, (-x, -y) upside down,
        // (-y, x) in landscape right and (y, -x) in landscape left; z and the timestamp pass
        // through unchanged.
        CCDeviceAccelerometer::setStatusBarOrientation(c.orientation);
        CCDeviceAccelerometer::sharedAccelerometer()->feedSample(0.5, 0.25, -1.0, 12.5);
        EXPECT_DOUBLE_EQ(probe.last.x, c.x);
        EXPECT_DOUBLE_EQ(probe.last.y, c.y);
        EXPECT_DOUBLE_EQ(probe.last.z, -1.0);
        EXPECT_DOUBLE_EQ(probe.last.timestamp, 12.5);
    }
    // One delivery for each sample, one sample for each of the four orientations.
    EXPECT_EQ(probe.calls, 4);
}

TEST_F(AccelerometerTest, WithoutDelegateSamplesAreDroppedAndRecordKept)
{
    accelerometer.setDelegate(&probe);
    AccelerometerDispatcher* dispatcher = AccelerometerDispatcher::sharedAccelerometerDispather();
    // Setting a delegate on CCAccelerometer makes the shared dispatcher the device sensor's
    // delegate, and clearing it detaches the dispatcher again.
    EXPECT_EQ(CCDeviceAccelerometer::sharedAccelerometer()->getDelegate(), dispatcher);
    CCDeviceAccelerometer::sharedAccelerometer()->feedSample(0.1, 0.2, 0.3, 1.0);

    accelerometer.setDelegate(nullptr);
    EXPECT_EQ(CCDeviceAccelerometer::sharedAccelerometer()->getDelegate(), nullptr);
    CCDeviceAccelerometer::sharedAccelerometer()->feedSample(0.9, 0.9, 0.9, 2.0);
    // Even a sample that reaches the dispatcher directly is dropped.
    dispatcher->accelerometerDidAccelerate(0.9, 0.9, 0.9, 2.0);

    // Only the first sample arrived, and the record still holds it, so the dropped samples did not
    // overwrite it.
    EXPECT_EQ(probe.calls, 1);
    const CCAcceleration* record = dispatcher->acceleration_();
    EXPECT_DOUBLE_EQ(record->x, 0.1);
    EXPECT_DOUBLE_EQ(record->y, 0.2);
    EXPECT_DOUBLE_EQ(record->z, 0.3);
    EXPECT_DOUBLE_EQ(record->timestamp, 1.0);
}

TEST_F(AccelerometerTest, IntervalReachesTheSensor)
{
    // 0.25 is exact in float, so the sensor's double reads back equal to it.
    accelerometer.setAccelerometerInterval(0.25f);
    EXPECT_DOUBLE_EQ(CCDeviceAccelerometer::sharedAccelerometer()->getUpdateInterval(), 0.25);
}

TEST_F(AccelerometerTest, DestroyedDispatcherLeavesTheSensor)
{
    accelerometer.setDelegate(&probe);
    // Purging the shared dispatcher must also unhook it from the sensor, so a later sample reaches
    // no one.
    AccelerometerDispatcher::purgeSharedAccelerometerDispatcher();
    EXPECT_EQ(CCDeviceAccelerometer::sharedAccelerometer()->getDelegate(), nullptr);
    CCDeviceAccelerometer::sharedAccelerometer()->feedSample(1, 1, 1, 1);
    EXPECT_EQ(probe.calls, 0);
}

} // namespace

} // namespace cc_keypad_dispatcher_test
