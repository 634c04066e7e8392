#pragma once

// The platform side of the accelerometer on Linux.
//
// CCDeviceAccelerometer stands in for the device's motion sensor. A desktop
// has none, so readings arrive only when something (a test) feeds them with
// feedSample; the sensor hands them to its listener, if it has one, as the
// device would.
//
// AccelerometerDispatcher is the engine's listener on that sensor: it keeps
// the engine's delegate and one CCAcceleration record, turns each reading to
// the orientation of the user interface and hands the record to the delegate.
//
// Main thread only.

#include "engine/platform/CCAccelerometerDelegate.h"

namespace engine {

// Orientation of the user interface, numbered as the device reports it.
enum CCInterfaceOrientation {
    kCCInterfaceOrientationPortrait = 1,
    kCCInterfaceOrientationPortraitUpsideDown = 2,
    kCCInterfaceOrientationLandscapeRight = 3,
    kCCInterfaceOrientationLandscapeLeft = 4,
};

class CCDeviceAccelerometerListener {
public:
    virtual ~CCDeviceAccelerometerListener() {}
    // One reading in the device's own axes.
    virtual void accelerometerDidAccelerate(double x, double y, double z, double timestamp) = 0;
};

class CCDeviceAccelerometer {
public:
    // The single sensor, created on first use.
    static CCDeviceAccelerometer* sharedAccelerometer();

    // The listener that receives readings (null: none are delivered).
    void setDelegate(CCDeviceAccelerometerListener* pListener) { m_pListener = pListener; }
    CCDeviceAccelerometerListener* getDelegate() const { return m_pListener; }
    // Seconds between readings; kept for whoever feeds them.
    void setUpdateInterval(double seconds) { m_updateInterval = seconds; }
    double getUpdateInterval() const { return m_updateInterval; }

    // Delivers one reading to the listener; dropped without one.
    void feedSample(double x, double y, double z, double timestamp);

    // The orientation of the user interface (the launch orientation; the
    // client never rotates by itself). Portrait until the application sets it.
    static void setStatusBarOrientation(CCInterfaceOrientation orientation);
    static CCInterfaceOrientation getStatusBarOrientation();

private:
    CCDeviceAccelerometer() = default;

    CCDeviceAccelerometerListener* m_pListener = nullptr;
    double m_updateInterval = 0.0;
};

class AccelerometerDispatcher : public CCDeviceAccelerometerListener {
public:
    // The single instance, created on first use (name as the engine has
    // always spelled it).
    static AccelerometerDispatcher* sharedAccelerometerDispather();
    // Destroys the instance, if any; the next call above makes a new one.
    static void purgeSharedAccelerometerDispatcher();

    // Stores the delegate. A delegate makes this object the sensor's
    // listener; null detaches it from the sensor.
    void addDelegate(CCAccelerometerDelegate* pDelegate);
    // Sets the sensor's update interval.
    void setAccelerometerInterval(float interval);

    // The sensor's callback: without a delegate nothing happens (the record
    // keeps its last values). Otherwise the reading is copied into the
    // record, x and y are turned to the user interface's orientation and the
    // delegate receives the record.
    void accelerometerDidAccelerate(double x, double y, double z, double timestamp) override;

    CCAccelerometerDelegate* delegate_() const { return m_pDelegate; }
    void setDelegate_(CCAccelerometerDelegate* pDelegate) { m_pDelegate = pDelegate; }
    CCAcceleration* acceleration_() const { return m_pAcceleration; }
    // Takes ownership of the record (the previous one is freed); null is
    // ignored, since the dispatcher always needs a record to fill.
    void setAcceleration_(CCAcceleration* pAcceleration);

private:
    AccelerometerDispatcher();
    ~AccelerometerDispatcher() override;
    AccelerometerDispatcher(const AccelerometerDispatcher&) = delete;
    AccelerometerDispatcher& operator=(const AccelerometerDispatcher&) = delete;

    CCAccelerometerDelegate* m_pDelegate;
    CCAcceleration* m_pAcceleration;
};

} // namespace engine
