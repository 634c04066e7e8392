/*
 * Moves a node's camera eye along a spherical path. startWithTarget reads the camera's current eye
 * offset as radius, zenith and azimuth, filling any start value given as NaN from it; update()
 * then moves radius and both angles linearly with the normalised time and converts them back to an
 * eye position. Radii are in units of CCCamera::getZEye().
 */
#include "engine/actions/CCActionCamera.h"

#include <cfloat>
#include <cmath>

#include "engine/CCCamera.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/support/CCAngles.h"

namespace engine {

CCActionCamera::CCActionCamera()
    : m_fCenterXOrig(0)
    , m_fCenterYOrig(0)
    , m_fCenterZOrig(0)
    , m_fEyeXOrig(0)
    , m_fEyeYOrig(0)
    , m_fEyeZOrig(0)
    , m_fUpXOrig(0)
    , m_fUpYOrig(0)
    , m_fUpZOrig(0)
{
}

CCActionInterval* CCActionCamera::reverse()
{
    // Reuses this same action, wrapped in CCReverseTime.
    return CCReverseTime::create(this);
}

CCOrbitCamera::CCOrbitCamera()
    : m_fRadius(0)
    , m_fDeltaRadius(0)
    , m_fAngleZ(0)
    , m_fDeltaAngleZ(0)
    , m_fAngleX(0)
    , m_fDeltaAngleX(0)
    , m_fRadZ(0)
    , m_fRadDeltaZ(0)
    , m_fRadX(0)
    , m_fRadDeltaX(0)
{
}

CCOrbitCamera* CCOrbitCamera::create(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                     float angleX, float deltaAngleX)
{
    CCOrbitCamera* pRet = new CCOrbitCamera();
    pRet->initWithDuration(t, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX);
    pRet->autorelease();
    return pRet;
}

bool CCOrbitCamera::initWithDuration(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                     float angleX, float deltaAngleX)
{
    CCActionInterval::initWithDuration(t);
    m_fRadius = radius;
    m_fDeltaRadius = deltaRadius;
    m_fAngleZ = angleZ;
    m_fDeltaAngleZ = deltaAngleZ;
    m_fAngleX = angleX;
    m_fDeltaAngleX = deltaAngleX;
    // Only the deltas are converted here; the start angles may still be NaN and are converted in
    // startWithTarget.
    m_fRadDeltaZ = deltaAngleZ * kDegreesToRadians;
    m_fRadDeltaX = deltaAngleX * kDegreesToRadians;
    return true;
}

CCObject* CCOrbitCamera::copyWithZone(CCZone* pZone)
{
    CCOrbitCamera* pCopy = actionCopyTarget<CCOrbitCamera>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_fRadius, m_fDeltaRadius, m_fAngleZ, m_fDeltaAngleZ, m_fAngleX,
                            m_fDeltaAngleX);
    return pCopy;
}

void CCOrbitCamera::sphericalRadius(float* newRadius, float* zenith, float* azimuth)
{
    float ex, ey, ez, cx, cy, cz;
    CCCamera* pCamera = m_pTarget->getCamera();
    pCamera->getEyeXYZ(&ex, &ey, &ez);
    pCamera->getCenterXYZ(&cx, &cy, &cz);

    float x = ex - cx;
    float y = ey - cy;
    float z = ez - cz;

    // r is the length of the centre-to-eye offset, s its length in the xy plane. Example: eye (0,
    // 0, getZEye()) over centre (0, 0, 0) gives zenith 0, azimuth 0 and radius 1.
    float r = sqrtf(x * x + y * y + z * z);
    float s = sqrtf(x * x + y * y);
    // Guards the divisions below: an eye on the z axis or at the centre would otherwise divide by
    // zero.
    if (s == 0.0f) {
        s = FLT_EPSILON;
    }
    if (r == 0.0f) {
        r = FLT_EPSILON;
    }

    *zenith = acosf(z / r);
    // asinf only returns -90 to 90 degrees, so an offset with negative x is mirrored into the
    // other half circle.
    if (x < 0) {
        *azimuth = kPi - asinf(y / s);
    } else {
        *azimuth = asinf(y / s);
    }
    *newRadius = r / CCCamera::getZEye();
}

void CCOrbitCamera::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);

    float r, zenith, azimuth;
    sphericalRadius(&r, &zenith, &azimuth);
    // NaN means take the value from the camera's current position.
    if (std::isnan(m_fRadius)) {
        m_fRadius = r;
    }
    if (std::isnan(m_fAngleZ)) {
        m_fAngleZ = zenith * kRadiansToDegrees;
    }
    if (std::isnan(m_fAngleX)) {
        m_fAngleX = azimuth * kRadiansToDegrees;
    }
    m_fRadZ = m_fAngleZ * kDegreesToRadians;
    m_fRadX = m_fAngleX * kDegreesToRadians;
}

void CCOrbitCamera::update(float dt)
{
    if (!m_pTarget) {
        return;
    }
    // dt is the normalised time from 0 to 1. Example: radius 1 and delta 2 at 0.5 give 2 z-eye
    // units.
    float r = (m_fRadius + m_fDeltaRadius * dt) * CCCamera::getZEye();
    float za = m_fRadZ + m_fRadDeltaZ * dt;
    float xa = m_fRadX + m_fRadDeltaX * dt;

    float i = sinf(za) * cosf(xa) * r + m_fCenterXOrig;
    float j = sinf(za) * sinf(xa) * r + m_fCenterYOrig;
    float k = cosf(za) * r + m_fCenterZOrig;

    m_pTarget->getCamera()->setEyeXYZ(i, j, k);
}

} // namespace engine
