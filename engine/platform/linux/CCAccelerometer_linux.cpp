/*
 * Connects the engine's accelerometer calls to a simulated sensor. CCAccelerometer forwards its
 * delegate and interval to a dispatcher that is created on first use. The dispatcher becomes the
 * sensor's listener only while it has a delegate. A fed reading is copied into the dispatcher's
 * one reusable record, turned from device axes to the stored interface orientation, and passed to
 * the delegate.
 */
#include "engine/platform/CCAccelerometer.h"

#include "engine/platform/linux/AccelerometerDispatcher.h"

namespace engine {

namespace {

// Set by sharedAccelerometerDispather and reset to null by the destructor, so after a purge the
// getter builds a new dispatcher.
AccelerometerDispatcher* s_pAccelerometerDispatcher = nullptr;
// Read again for every reading, so a change takes effect from the next sample.
CCInterfaceOrientation s_statusBarOrientation = kCCInterfaceOrientationPortrait;

} // namespace

// ---- CCAccelerometer ------------------------------------------------------

void CCAccelerometer::setDelegate(CCAccelerometerDelegate* pDelegate)
{
    AccelerometerDispatcher::sharedAccelerometerDispather()->addDelegate(pDelegate);
}

void CCAccelerometer::setAccelerometerInterval(float interval)
{
    AccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerInterval(interval);
}

// ---- CCDeviceAccelerometer ------------------------------------------------

CCDeviceAccelerometer* CCDeviceAccelerometer::sharedAccelerometer()
{
    // A function-local static, built on the first call and kept until the program exits.
    static CCDeviceAccelerometer s_sensor;
    return &s_sensor;
}

void CCDeviceAccelerometer::feedSample(double x, double y, double z, double timestamp)
{
    if (m_pListener) {
        m_pListener->accelerometerDidAccelerate(x, y, z, timestamp);
    }
}

void CCDeviceAccelerometer::setStatusBarOrientation(CCInterfaceOrientation orientation)
{
    s_statusBarOrientation = orientation;
}

CCInterfaceOrientation CCDeviceAccelerometer::getStatusBarOrientation()
{
    return s_statusBarOrientation;
}

// ---- AccelerometerDispatcher ----------------------------------------------

AccelerometerDispatcher::AccelerometerDispatcher()
    : m_pDelegate(nullptr)
    , m_pAcceleration(new CCAcceleration{0.0, 0.0, 0.0, 0.0})
{
}

AccelerometerDispatcher::~AccelerometerDispatcher()
{
    CCDeviceAccelerometer* pSensor = CCDeviceAccelerometer::sharedAccelerometer();
    // Detaches only while the sensor still points here, so another listener installed since is
    // left in place.
    if (pSensor->getDelegate() == this) {
        pSensor->setDelegate(nullptr);
    }
    if (s_pAccelerometerDispatcher == this) {
        s_pAccelerometerDispatcher = nullptr;
    }
    m_pDelegate = nullptr;
    delete m_pAcceleration;
}

AccelerometerDispatcher* AccelerometerDispatcher::sharedAccelerometerDispather()
{
    if (!s_pAccelerometerDispatcher) {
        s_pAccelerometerDispatcher = new AccelerometerDispatcher();
    }
    return s_pAccelerometerDispatcher;
}

void AccelerometerDispatcher::purgeSharedAccelerometerDispatcher()
{
    // Deleting null does nothing; the destructor itself clears the static.
    delete s_pAccelerometerDispatcher;
}

void AccelerometerDispatcher::addDelegate(CCAccelerometerDelegate* pDelegate)
{
    m_pDelegate = pDelegate;
    // The dispatcher listens only while it has a delegate, so without one, readings are dropped at
    // the sensor.
    CCDeviceAccelerometer::sharedAccelerometer()->setDelegate(pDelegate ? this : nullptr);
}

void AccelerometerDispatcher::setAccelerometerInterval(float interval)
{
    CCDeviceAccelerometer::sharedAccelerometer()->setUpdateInterval(static_cast<double>(interval));
}

void AccelerometerDispatcher::setAcceleration_(CCAcceleration* pAcceleration)
{
    // Null is refused so there is always a record to fill. Handing back the current record returns
    // early, because deleting it first would free the record being stored.
    if (!pAcceleration || pAcceleration == m_pAcceleration) {
        return;
    }
    delete m_pAcceleration;
    m_pAcceleration = pAcceleration;
}

void AccelerometerDispatcher::accelerometerDidAccelerate(double x, double y, double z, double timestamp)
{
    if (!m_pDelegate) {
        return;
    }

    // The raw values go in first. The cases below compute x and y from the parameters, not from
    // the record, so neither axis is read after it was overwritten.
    m_pAcceleration->x = x;
    m_pAcceleration->y = y;
    m_pAcceleration->z = z;
    m_pAcceleration->timestamp = timestamp;

    // The device reports along its own axes; the game wants the axes of the
    // screen as the user holds it.
    switch (CCDeviceAccelerometer::getStatusBarOrientation()) {
    case kCCInterfaceOrientationPortraitUpsideDown:
        // Half a turn: both axes reverse.
        m_pAcceleration->x = -x;
        m_pAcceleration->y = -y;
        break;
    case kCCInterfaceOrientationLandscapeRight:
        // A quarter turn: a device reading (1, 2) becomes (-2, 1).
        m_pAcceleration->x = -y;
        m_pAcceleration->y = x;
        break;
    case kCCInterfaceOrientationLandscapeLeft:
        // The opposite quarter turn: a device reading (1, 2) becomes (2, -1).
        m_pAcceleration->x = y;
        m_pAcceleration->y = -x;
        break;
    case kCCInterfaceOrientationPortrait:
    default:
        break;
    }

    m_pDelegate->didAccelerate(m_pAcceleration);
}

} // namespace engine
