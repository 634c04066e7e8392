#pragma once

// Camera actions: CCOrbitCamera moves the eye of its node's camera along a
// sphere around the camera's centre (the flip transitions use it). Angles
// are in degrees; a radius, z angle or x angle that is not a number is
// taken from the camera when the action starts.

#include "engine/actions/CCActionInterval.h"

namespace engine {

class CCActionCamera : public CCActionInterval {
public:
    CCActionCamera();
    // Played backwards in time.
    CCActionInterval* reverse() override;

protected:
    float m_fCenterXOrig;
    float m_fCenterYOrig;
    float m_fCenterZOrig;
    float m_fEyeXOrig;
    float m_fEyeYOrig;
    float m_fEyeZOrig;
    float m_fUpXOrig;
    float m_fUpYOrig;
    float m_fUpZOrig;
};

class CCOrbitCamera : public CCActionCamera {
public:
    CCOrbitCamera();
    static CCOrbitCamera* create(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX);
    bool initWithDuration(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ, float angleX,
                          float deltaAngleX);

    // The current eye in spherical coordinates around the centre: the
    // radius in units of the camera's standard eye distance, and the zenith
    // and azimuth in radians.
    void sphericalRadius(float* r, float* zenith, float* azimuth);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void update(float time) override;

protected:
    float m_fRadius;
    float m_fDeltaRadius;
    float m_fAngleZ;
    float m_fDeltaAngleZ;
    float m_fAngleX;
    float m_fDeltaAngleX;
    float m_fRadZ;
    float m_fRadDeltaZ;
    float m_fRadX;
    float m_fRadDeltaX;
};

} // namespace engine
