#pragma once

// The engine's front of the accelerometer: one delegate receives the
// readings, turned to the orientation of the user interface, at the chosen
// update interval. The director owns the single instance. The delegate is not
// retained: it must detach itself (setDelegate(nullptr)) before it goes away.
//
// A desktop has no accelerometer, so on Linux no reading ever arrives unless
// something feeds one to the platform stand-in (see
// engine/platform/linux/AccelerometerDispatcher.h). Main thread only.

#include "engine/platform/CCAccelerometerDelegate.h"

namespace engine {

class CCAccelerometer {
public:
    CCAccelerometer() {}
    ~CCAccelerometer() {}

    // The receiver of the readings, or null to stop them.
    void setDelegate(CCAccelerometerDelegate* pDelegate);
    // The time between two readings, in seconds.
    void setAccelerometerInterval(float interval);

private:
    CCAccelerometer(const CCAccelerometer&) = delete;
    CCAccelerometer& operator=(const CCAccelerometer&) = delete;
};

} // namespace engine
