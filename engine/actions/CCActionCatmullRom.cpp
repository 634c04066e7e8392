/*
 * Implements the control-point list and the cardinal spline actions that move a node through it. A
 * spline action retains one CCPointArray. On each update it turns the action's time into a segment
 * index and a local time, fetches the four surrounding points through getControlPointAtIndex,
 * evaluates ccCardinalSplineAt and hands the result to updatePosition. The clamping in
 * getControlPointAtIndex supplies the missing neighbours at both ends. The By variants change only
 * updatePosition, which adds the start position, and reverse. startWithTarget must run before
 * update, since it sets the segment length, the refusal flag and the drift tracking.
 */
#include "engine/actions/CCActionCatmullRom.h"

#include <algorithm>

#include "engine/base_nodes/CCNode.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformMacros.h"

namespace engine {

// ---- CCPointArray -------------------------------------------------------

CCPointArray* CCPointArray::create(unsigned int capacity)
{
    CCPointArray* points = new CCPointArray();
    if (!points->initWithCapacity(capacity)) {
        points->release();
        return nullptr;
    }
    points->autorelease();
    return points;
}

bool CCPointArray::initWithCapacity(unsigned int capacity)
{
    m_controlPoints.clear();
    // The reserve is capped at 1024 points, so a huge capacity hint cannot force a huge
    // allocation; the vector still grows past it on demand, and clearing first makes a repeated
    // init start empty.
    m_controlPoints.reserve(std::min(capacity, 1024u));
    return true;
}

void CCPointArray::addControlPoint(CCPoint controlPoint)
{
    m_controlPoints.push_back(controlPoint);
}

void CCPointArray::insertControlPoint(CCPoint& controlPoint, unsigned int index)
{
    // An index equal to count is accepted and appends.
    if (index > count()) {
        CCLog("CCPointArray::insertControlPoint: index %u is past the end of %u points", index, count());
        return;
    }
    m_controlPoints.insert(m_controlPoints.begin() + index, controlPoint);
}

CCPoint CCPointArray::getControlPointAtIndex(unsigned int index)
{
    if (m_controlPoints.empty()) {
        CCLog("CCPointArray::getControlPointAtIndex: the list is empty");
        return CCPoint(0, 0);
    }
    // Because index is unsigned, update's p - 1 at p = 0 wraps to the largest value and clamps
    // here to the last point, and p + 1 or p + 2 past the end also clamp to the last point.
    index = std::min(index, count() - 1);
    return m_controlPoints[index];
}

void CCPointArray::replaceControlPoint(CCPoint& controlPoint, unsigned int index)
{
    if (index >= count()) {
        CCLog("CCPointArray::replaceControlPoint: index %u is past the end of %u points", index, count());
        return;
    }
    m_controlPoints[index] = controlPoint;
}

void CCPointArray::removeControlPointAtIndex(unsigned int index)
{
    if (index >= count()) {
        CCLog("CCPointArray::removeControlPointAtIndex: index %u is past the end of %u points", index, count());
        return;
    }
    m_controlPoints.erase(m_controlPoints.begin() + index);
}

CCPointArray* CCPointArray::reverse()
{
    CCPointArray* pReversed = CCPointArray::create(count());
    pReversed->m_controlPoints.assign(m_controlPoints.rbegin(), m_controlPoints.rend());
    return pReversed;
}

void CCPointArray::reverseInline()
{
    std::reverse(m_controlPoints.begin(), m_controlPoints.end());
}

CCObject* CCPointArray::copyWithZone(CCZone* pZone)
{
    CC_UNUSED_PARAM(pZone);
    CCPointArray* pCopy = new CCPointArray();
    pCopy->m_controlPoints = m_controlPoints;
    return pCopy;
}

CCPoint ccCardinalSplineAt(CCPoint& p0, CCPoint& p1, CCPoint& p2, CCPoint& p3, float tension, float t)
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    // Tension 1 gives s = 0, and the weights reduce to b2 = 2t^3 - 3t^2 + 1 and b3 = -2t^3 + 3t^2:
    // an eased run from p1 to p2 with no pull from p0 or p3.
    const float s = (1 - tension) / 2;

    // At t = 0 the weights are 0, 1, 0, 0, and at t = 1 they are 0, 0, 1, 0, so each segment
    // starts exactly on p1 and ends exactly on p2 whatever the tension.
    const float b1 = s * ((-t3 + (2 * t2)) - t);
    const float b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
    const float b3 = s * (t3 - 2 * t2 + t) + (-2 * t3 + 3 * t2);
    const float b4 = s * (t3 - t2);

    const float x = p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4;
    const float y = p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4;
    return CCPoint(x, y);
}

// ---- CCCardinalSplineTo -------------------------------------------------

CCCardinalSplineTo::CCCardinalSplineTo()
    : m_pPoints(nullptr)
    , m_fDeltaT(0)
    , m_fTension(0)
    , m_bRefused(false)
{
}

CCCardinalSplineTo::~CCCardinalSplineTo()
{
    CC_SAFE_RELEASE(m_pPoints);
}

namespace {

// Initialises and autoreleases a spline, or refuses a null or empty list.
template <class T>
T* createdSpline(T* pRet, bool ok)
{
    if (!ok) {
        pRet->release();
        return nullptr;
    }
    pRet->autorelease();
    return pRet;
}

bool usablePoints(CCPointArray* points)
{
    if (!points || points->count() == 0) {
        CCLog("CCCardinalSplineTo: a spline needs control points");
        return false;
    }
    return true;
}

} // namespace

CCCardinalSplineTo* CCCardinalSplineTo::create(float duration, CCPointArray* points, float tension)
{
    CCCardinalSplineTo* pRet = new CCCardinalSplineTo();
    return createdSpline(pRet, pRet->initWithDuration(duration, points, tension));
}

bool CCCardinalSplineTo::initWithDuration(float duration, CCPointArray* points, float tension)
{
    // A one-point list passes here; the two-point minimum is only checked in startWithTarget.
    if (!usablePoints(points) || !CCActionInterval::initWithDuration(duration)) {
        return false;
    }
    setPoints(points);
    m_fTension = tension;
    return true;
}

void CCCardinalSplineTo::setPoints(CCPointArray* points)
{
    if (points != m_pPoints) {
        CC_SAFE_RETAIN(points);
        CC_SAFE_RELEASE(m_pPoints);
        m_pPoints = points;
    }
}

CCObject* CCCardinalSplineTo::copyWithZone(CCZone* pZone)
{
    CCCardinalSplineTo* pCopy = actionCopyTarget<CCCardinalSplineTo>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    // The copy is given the same m_pPoints pointer, so source and copy both retain and share one
    // list.
    pCopy->CCCardinalSplineTo::initWithDuration(m_fDuration, m_pPoints, m_fTension);
    return pCopy;
}

void CCCardinalSplineTo::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    // This is checked at start, not only at init, because the shared list can shrink, or be
    // replaced through setPoints, after creation.
    m_bRefused = !m_pPoints || m_pPoints->count() < 2;
    if (m_bRefused) {
        CCLog("CCCardinalSplineTo: a spline needs at least two control points; the node stays where it is");
        m_fDeltaT = 0;
    } else {
        m_fDeltaT = 1.0f / static_cast<float>(m_pPoints->count() - 1);
    }
    // Both drift fields are reset on every start, so a reused action carries no drift from an
    // earlier run.
    m_previousPosition = pTarget->getPosition();
    m_accumulatedDiff = CCPoint(0, 0);
}

void CCCardinalSplineTo::update(float time)
{
    if (m_bRefused || !m_pTarget) {
        return;
    }
    unsigned int p;
    float lt;
    // At time 1 the index is set to the last point directly rather than trusting float division.
    // With lt = 1, ccCardinalSplineAt returns pp2, which clamps to the last point, so the run ends
    // exactly on it.
    if (time == 1) {
        p = m_pPoints->count() - 1;
        lt = 1;
    } else {
        // Worked: 5 points give m_fDeltaT = 0.25. Time 0.6 then gives p = 2 and lt = (0.6 - 0.5) /
        // 0.25 = 0.4, which is local time 0.4 on the segment from point 2 to point 3, with points
        // 1 and 4 as neighbours.
        p = static_cast<unsigned int>(time / m_fDeltaT);
        lt = (time - m_fDeltaT * static_cast<float>(p)) / m_fDeltaT;
    }

    // The point before the first is the index below 0: the last point.
    CCPoint pp0 = m_pPoints->getControlPointAtIndex(p - 1);
    CCPoint pp1 = m_pPoints->getControlPointAtIndex(p + 0);
    CCPoint pp2 = m_pPoints->getControlPointAtIndex(p + 1);
    CCPoint pp3 = m_pPoints->getControlPointAtIndex(p + 2);

    CCPoint newPos = ccCardinalSplineAt(pp0, pp1, pp2, pp3, m_fTension, lt);

    // Movement made by anything else since the last update is kept for the
    // rest of the run, not only in the frame in which it happened.
    m_accumulatedDiff = m_accumulatedDiff + (m_pTarget->getPosition() - m_previousPosition);
    newPos = newPos + m_accumulatedDiff;
    // updatePosition must record the position it writes in m_previousPosition, because the next
    // update measures drift against it; the By override does the same.
    updatePosition(newPos);
}

void CCCardinalSplineTo::updatePosition(CCPoint& newPos)
{
    m_pTarget->setPosition(newPos);
    m_previousPosition = newPos;
}

CCActionInterval* CCCardinalSplineTo::reverse()
{
    return CCCardinalSplineTo::create(m_fDuration, m_pPoints->reverse(), m_fTension);
}

// ---- CCCardinalSplineBy -------------------------------------------------

CCCardinalSplineBy* CCCardinalSplineBy::create(float duration, CCPointArray* points, float tension)
{
    CCCardinalSplineBy* pRet = new CCCardinalSplineBy();
    return createdSpline(pRet, pRet->initWithDuration(duration, points, tension));
}

CCObject* CCCardinalSplineBy::copyWithZone(CCZone* pZone)
{
    CCCardinalSplineBy* pCopy = actionCopyTarget<CCCardinalSplineBy>(pZone);
    CCZone zone(pCopy);
    CCCardinalSplineTo::copyWithZone(&zone);
    return pCopy;
}

void CCCardinalSplineBy::startWithTarget(CCNode* pTarget)
{
    CCCardinalSplineTo::startWithTarget(pTarget);
    m_startPosition = pTarget->getPosition();
}

void CCCardinalSplineBy::updatePosition(CCPoint& newPos)
{
    // The absolute position written is stored, not the relative one, so the drift measure in
    // update compares absolute with absolute.
    CCPoint p = newPos + m_startPosition;
    m_pTarget->setPosition(p);
    m_previousPosition = p;
}

CCActionInterval* CCCardinalSplineBy::reverse()
{
    // Relative steps between the points, walked backwards from the end.
    const std::vector<CCPoint>& pts = m_pPoints->getControlPoints();
    const size_t n = pts.size();
    std::vector<CCPoint> out(n);
    // For an empty list, out stays empty and CCCardinalSplineBy::create refuses it, so the result
    // is null.
    if (n > 0) {
        // Worked, with points (0,0), (10,0), (10,5): out is (0,0), then (0,0) - ((10,5) - (10,0))
        // = (0,-5), then (0,-5) - ((10,0) - (0,0)) = (-10,-5). Started where the forward run
        // ended, the node passes the forward origin plus (10,5), (10,0) and (0,0).
        out[0] = -pts[0];
        for (size_t k = 1; k < n; ++k) {
            out[k] = out[k - 1] - (pts[n - k] - pts[n - k - 1]);
        }
    }
    CCPointArray* pReversed = CCPointArray::create(static_cast<unsigned int>(n));
    pReversed->setControlPoints(out);
    return CCCardinalSplineBy::create(m_fDuration, pReversed, m_fTension);
}

// ---- Catmull-Rom --------------------------------------------------------

CCCatmullRomTo* CCCatmullRomTo::create(float dt, CCPointArray* points)
{
    CCCatmullRomTo* pRet = new CCCatmullRomTo();
    return createdSpline(pRet, pRet->initWithDuration(dt, points));
}

bool CCCatmullRomTo::initWithDuration(float dt, CCPointArray* points)
{
    return CCCardinalSplineTo::initWithDuration(dt, points, 0.5f);
}

CCObject* CCCatmullRomTo::copyWithZone(CCZone* pZone)
{
    CCCatmullRomTo* pCopy = actionCopyTarget<CCCatmullRomTo>(pZone);
    CCZone zone(pCopy);
    CCCardinalSplineTo::copyWithZone(&zone);
    return pCopy;
}

CCCatmullRomBy* CCCatmullRomBy::create(float dt, CCPointArray* points)
{
    CCCatmullRomBy* pRet = new CCCatmullRomBy();
    return createdSpline(pRet, pRet->initWithDuration(dt, points));
}

bool CCCatmullRomBy::initWithDuration(float dt, CCPointArray* points)
{
    // CCCardinalSplineBy has no init of its own, so this uses the cardinal init; the relative
    // behaviour comes from the By overrides. The reverse it inherits builds a CCCardinalSplineBy
    // with the same tension.
    return CCCardinalSplineTo::initWithDuration(dt, points, 0.5f);
}

CCObject* CCCatmullRomBy::copyWithZone(CCZone* pZone)
{
    CCCatmullRomBy* pCopy = actionCopyTarget<CCCatmullRomBy>(pZone);
    CCZone zone(pCopy);
    CCCardinalSplineBy::copyWithZone(&zone);
    return pCopy;
}

} // namespace engine
