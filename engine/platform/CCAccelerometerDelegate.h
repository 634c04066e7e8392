#pragma once

// One accelerometer reading and the interface of the object that receives
// the readings.

namespace engine {

// Acceleration in units of g along the user interface's axes, and the time
// of the reading in seconds.
struct CCAcceleration {
    double x;
    double y;
    double z;
    double timestamp;
};

class CCAccelerometerDelegate {
public:
    virtual ~CCAccelerometerDelegate() {}
    virtual void didAccelerate(CCAcceleration* pAccelerationValue) = 0;
};

} // namespace engine
