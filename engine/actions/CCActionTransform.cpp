/*
 * Implements the interval actions that animate a node's rotation, position, skew, jump arc, Bezier
 * path, scale and visibility over a normalised time t from 0 to 1. Each type is made by create,
 * which runs initWithDuration and returns the object through autoreleased. startWithTarget reads
 * the node's current state and works out the deltas, and update(t) then writes start + delta * t.
 * Most "To" variants derive from or reuse a "By" sibling and recompute its delta when they start.
 * The position-based actions go through accumulatePosition, so movement that something else gives
 * the node during the run is kept.
 */
#include "engine/actions/CCActionTransform.h"

#include <cmath>

#include "engine/base/CCAutoreleased.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/platform/CCPlatformMacros.h"

namespace engine {

namespace {

// The shortest turn from start to end: within -180 .. 180.
float shortestDelta(float end, float start)
{
    float delta = end - start;
    // One wrap each way puts the result in -180 .. 180 only when end - start lies within -540 ..
    // 540. For example, end 350 and start 10 give 340, which becomes -20, a short turn backwards.
    if (delta > 180) {
        delta -= 360;
    }
    if (delta < -180) {
        delta += 360;
    }
    return delta;
}

// Moves the node to start + offset, first adding to start whatever moved
// the node since the last update.
void accumulatePosition(CCNode* pTarget, CCPoint& startPosition, CCPoint& previousPosition, const CCPoint& offset)
{
    // Example: start (0,0), previous (10,0), and the node is now at (15,0) because something else
    // moved it. Start becomes (5,0), and the node goes to (5,0) + offset.
    CCPoint currentPos = pTarget->getPosition();
    startPosition = startPosition + (currentPos - previousPosition);
    CCPoint newPos = startPosition + offset;
    pTarget->setPosition(newPos);
    // Previous is stored as the position set here, so the next call measures only movement made by
    // others.
    previousPosition = newPos;
}

} // namespace

// ---- Rotation -----------------------------------------------------------

CCRotateTo::CCRotateTo()
    : m_fDstAngleX(0)
    , m_fStartAngleX(0)
    , m_fDiffAngleX(0)
    , m_fDstAngleY(0)
    , m_fStartAngleY(0)
    , m_fDiffAngleY(0)
{
}

CCRotateTo* CCRotateTo::create(float fDuration, float fDeltaAngle)
{
    // A single angle is used for both X and Y.
    return create(fDuration, fDeltaAngle, fDeltaAngle);
}

CCRotateTo* CCRotateTo::create(float fDuration, float fDeltaAngleX, float fDeltaAngleY)
{
    CCRotateTo* pRet = new CCRotateTo();
    // The result of initWithDuration is not checked; every initWithDuration shown here returns
    // true.
    pRet->initWithDuration(fDuration, fDeltaAngleX, fDeltaAngleY);
    return autoreleased(pRet);
}

bool CCRotateTo::initWithDuration(float fDuration, float fDeltaAngle)
{
    return initWithDuration(fDuration, fDeltaAngle, fDeltaAngle);
}

bool CCRotateTo::initWithDuration(float fDuration, float fDeltaAngleX, float fDeltaAngleY)
{
    // The base's return value is ignored, so this always reports true.
    CCActionInterval::initWithDuration(fDuration);
    m_fDstAngleX = fDeltaAngleX;
    m_fDstAngleY = fDeltaAngleY;
    return true;
}

CCObject* CCRotateTo::copyWithZone(CCZone* pZone)
{
    // The zone wraps pCopy, so the base's copy is handed this same object. The parameters are then
    // set again by re-running initWithDuration.
    CCRotateTo* pCopy = actionCopyTarget<CCRotateTo>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_fDstAngleX, m_fDstAngleY);
    return pCopy;
}

void CCRotateTo::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);

    m_fStartAngleX = pTarget->getRotationX();
    // fmodf keeps the sign of the dividend, so the start angle ends up in -360 .. 360 with its own
    // sign. For example, 370 becomes 10, and a target of 90 then gives a turn of 80.
    m_fStartAngleX = fmodf(m_fStartAngleX, m_fStartAngleX > 0 ? 360.f : -360.f);
    m_fDiffAngleX = shortestDelta(m_fDstAngleX, m_fStartAngleX);

    m_fStartAngleY = pTarget->getRotationY();
    m_fStartAngleY = fmodf(m_fStartAngleY, m_fStartAngleY > 0 ? 360.f : -360.f);
    m_fDiffAngleY = shortestDelta(m_fDstAngleY, m_fStartAngleY);
}

void CCRotateTo::update(float time)
{
    if (m_pTarget) {
        // At time 1 the angle equals start + diff, which can differ from the target by a whole
        // turn. For example, start -350 and target 0 give diff -10, so it ends at -360, the same
        // pose.
        m_pTarget->setRotationX(m_fStartAngleX + m_fDiffAngleX * time);
        m_pTarget->setRotationY(m_fStartAngleY + m_fDiffAngleY * time);
    }
}

CCRotateBy::CCRotateBy()
    : m_fAngleX(0)
    , m_fStartAngleX(0)
    , m_fAngleY(0)
    , m_fStartAngleY(0)
{
}

CCRotateBy* CCRotateBy::create(float fDuration, float fDeltaAngle)
{
    return create(fDuration, fDeltaAngle, fDeltaAngle);
}

CCRotateBy* CCRotateBy::create(float fDuration, float fDeltaAngleX, float fDeltaAngleY)
{
    CCRotateBy* pRet = new CCRotateBy();
    pRet->initWithDuration(fDuration, fDeltaAngleX, fDeltaAngleY);
    return autoreleased(pRet);
}

bool CCRotateBy::initWithDuration(float fDuration, float fDeltaAngle)
{
    return initWithDuration(fDuration, fDeltaAngle, fDeltaAngle);
}

bool CCRotateBy::initWithDuration(float fDuration, float fDeltaAngleX, float fDeltaAngleY)
{
    CCActionInterval::initWithDuration(fDuration);
    m_fAngleX = fDeltaAngleX;
    m_fAngleY = fDeltaAngleY;
    return true;
}

CCObject* CCRotateBy::copyWithZone(CCZone* pZone)
{
    CCRotateBy* pCopy = actionCopyTarget<CCRotateBy>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_fAngleX, m_fAngleY);
    return pCopy;
}

void CCRotateBy::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    // No normalising or wrapping is done here: the full angle is added, so 720 gives two whole
    // turns.
    m_fStartAngleX = pTarget->getRotationX();
    m_fStartAngleY = pTarget->getRotationY();
}

void CCRotateBy::update(float time)
{
    if (m_pTarget) {
        m_pTarget->setRotationX(m_fStartAngleX + m_fAngleX * time);
        m_pTarget->setRotationY(m_fStartAngleY + m_fAngleY * time);
    }
}

CCActionInterval* CCRotateBy::reverse()
{
    // The reverse keeps the duration and negates both angles.
    return CCRotateBy::create(m_fDuration, -m_fAngleX, -m_fAngleY);
}

// ---- Movement -----------------------------------------------------------

CCMoveBy* CCMoveBy::create(float duration, const CCPoint& deltaPosition)
{
    CCMoveBy* pRet = new CCMoveBy();
    pRet->initWithDuration(duration, deltaPosition);
    return autoreleased(pRet);
}

bool CCMoveBy::initWithDuration(float duration, const CCPoint& deltaPosition)
{
    CCActionInterval::initWithDuration(duration);
    m_positionDelta = deltaPosition;
    return true;
}

CCObject* CCMoveBy::copyWithZone(CCZone* pZone)
{
    CCMoveBy* pCopy = actionCopyTarget<CCMoveBy>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_positionDelta);
    return pCopy;
}

void CCMoveBy::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    // Both are set to the current position so the first accumulatePosition sees no outside
    // movement.
    m_previousPosition = m_startPosition = pTarget->getPosition();
}

void CCMoveBy::update(float t)
{
    if (m_pTarget) {
        // The offset grows linearly. For example, a delta of (100,0) at t 0.5 moves the node to
        // start + (50,0).
        accumulatePosition(m_pTarget, m_startPosition, m_previousPosition, m_positionDelta * t);
    }
}

CCActionInterval* CCMoveBy::reverse()
{
    return CCMoveBy::create(m_fDuration, CCPoint(-m_positionDelta.x, -m_positionDelta.y));
}

CCMoveTo* CCMoveTo::create(float duration, const CCPoint& position)
{
    CCMoveTo* pRet = new CCMoveTo();
    pRet->initWithDuration(duration, position);
    return autoreleased(pRet);
}

bool CCMoveTo::initWithDuration(float duration, const CCPoint& position)
{
    CCActionInterval::initWithDuration(duration);
    m_endPosition = position;
    return true;
}

CCObject* CCMoveTo::copyWithZone(CCZone* pZone)
{
    CCMoveTo* pCopy = actionCopyTarget<CCMoveTo>(pZone);
    CCZone zone(pCopy);
    // CCMoveBy's copy re-inits the copy with the current delta, and the next line then sets the
    // end point that startWithTarget turns into a delta.
    CCMoveBy::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_endPosition);
    return pCopy;
}

void CCMoveTo::startWithTarget(CCNode* pTarget)
{
    CCMoveBy::startWithTarget(pTarget);
    // The delta is fixed at start from where the node is. For example, end (100,50) from (40,50)
    // gives (60,0).
    m_positionDelta = m_endPosition - pTarget->getPosition();
}

// ---- Skew ---------------------------------------------------------------

CCSkewTo::CCSkewTo()
    : m_fSkewX(0)
    , m_fSkewY(0)
    , m_fStartSkewX(0)
    , m_fStartSkewY(0)
    , m_fEndSkewX(0)
    , m_fEndSkewY(0)
    , m_fDeltaX(0)
    , m_fDeltaY(0)
{
}

CCSkewTo* CCSkewTo::create(float t, float sx, float sy)
{
    CCSkewTo* pRet = new CCSkewTo();
    pRet->initWithDuration(t, sx, sy);
    return autoreleased(pRet);
}

bool CCSkewTo::initWithDuration(float t, float sx, float sy)
{
    CCActionInterval::initWithDuration(t);
    m_fEndSkewX = sx;
    m_fEndSkewY = sy;
    return true;
}

CCObject* CCSkewTo::copyWithZone(CCZone* pZone)
{
    CCSkewTo* pCopy = actionCopyTarget<CCSkewTo>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->CCSkewTo::initWithDuration(m_fDuration, m_fEndSkewX, m_fEndSkewY);
    return pCopy;
}

void CCSkewTo::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);

    m_fStartSkewX = pTarget->getSkewX();
    m_fStartSkewX = fmodf(m_fStartSkewX, m_fStartSkewX > 0 ? 180.f : -180.f);
    // Example: end -170 and start 170 give -340, which wraps to +20, the shorter way round.
    m_fDeltaX = m_fEndSkewX - m_fStartSkewX;
    if (m_fDeltaX > 180) {
        m_fDeltaX -= 360;
    }
    if (m_fDeltaX < -180) {
        m_fDeltaX += 360;
    }

    m_fStartSkewY = pTarget->getSkewY();
    m_fStartSkewY = fmodf(m_fStartSkewY, m_fStartSkewY > 0 ? 360.f : -360.f);
    m_fDeltaY = m_fEndSkewY - m_fStartSkewY;
    if (m_fDeltaY > 180) {
        m_fDeltaY -= 360;
    }
    if (m_fDeltaY < -180) {
        m_fDeltaY += 360;
    }
}

void CCSkewTo::update(float t)
{
    if (m_pTarget) {
        m_pTarget->setSkewX(m_fStartSkewX + m_fDeltaX * t);
        m_pTarget->setSkewY(m_fStartSkewY + m_fDeltaY * t);
    }
}

CCSkewBy* CCSkewBy::create(float t, float sx, float sy)
{
    CCSkewBy* pRet = new CCSkewBy();
    pRet->initWithDuration(t, sx, sy);
    return autoreleased(pRet);
}

bool CCSkewBy::initWithDuration(float t, float deltaSkewX, float deltaSkewY)
{
    // The deltas are also stored as the "end" skew here, but startWithTarget replaces those values
    // before any update.
    CCSkewTo::initWithDuration(t, deltaSkewX, deltaSkewY);
    m_fSkewX = deltaSkewX;
    m_fSkewY = deltaSkewY;
    return true;
}

CCObject* CCSkewBy::copyWithZone(CCZone* pZone)
{
    CCSkewBy* pCopy = actionCopyTarget<CCSkewBy>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_fSkewX, m_fSkewY);
    return pCopy;
}

void CCSkewBy::startWithTarget(CCNode* pTarget)
{
    CCSkewTo::startWithTarget(pTarget);
    // This overwrites the wrapped delta worked out by CCSkewTo with the raw one, so a skew-by of
    // 270 stays 270. The start value keeps CCSkewTo's normalising.
    m_fDeltaX = m_fSkewX;
    m_fDeltaY = m_fSkewY;
    m_fEndSkewX = m_fStartSkewX + m_fDeltaX;
    m_fEndSkewY = m_fStartSkewY + m_fDeltaY;
}

CCActionInterval* CCSkewBy::reverse()
{
    return CCSkewBy::create(m_fDuration, -m_fSkewX, -m_fSkewY);
}

// ---- Jumps --------------------------------------------------------------

CCJumpBy* CCJumpBy::create(float duration, const CCPoint& position, float height, unsigned int jumps)
{
    CCJumpBy* pRet = new CCJumpBy();
    pRet->initWithDuration(duration, position, height, jumps);
    return autoreleased(pRet);
}

bool CCJumpBy::initWithDuration(float duration, const CCPoint& position, float height, unsigned int jumps)
{
    CCActionInterval::initWithDuration(duration);
    m_delta = position;
    m_height = height;
    m_nJumps = jumps;
    return true;
}

CCObject* CCJumpBy::copyWithZone(CCZone* pZone)
{
    CCJumpBy* pCopy = actionCopyTarget<CCJumpBy>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_delta, m_height, m_nJumps);
    return pCopy;
}

void CCJumpBy::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    m_previousPos = m_startPosition = pTarget->getPosition();
}

void CCJumpBy::update(float t)
{
    if (m_pTarget) {
        // frac is the progress within the current jump. 4 * frac * (1 - frac) is 0 at each end of
        // a jump and 1 at its middle. For example, with 2 jumps, t 0.25 gives frac 0.5, so the arc
        // is at full height.
        float frac = fmodf(t * m_nJumps, 1.0f);
        float y = m_height * 4 * frac * (1 - frac);
        // The vertical part of the delta is added on top of the arc. At t 1, fmodf(jumps, 1) is 0,
        // so only the delta remains and the node lands exactly on it.
        y += m_delta.y * t;
        float x = m_delta.x * t;
        accumulatePosition(m_pTarget, m_startPosition, m_previousPos, CCPoint(x, y));
    }
}

CCActionInterval* CCJumpBy::reverse()
{
    // The reverse negates the displacement but keeps the height and the jump count, so the arcs
    // still rise upwards.
    return CCJumpBy::create(m_fDuration, CCPoint(-m_delta.x, -m_delta.y), m_height, m_nJumps);
}

CCJumpTo* CCJumpTo::create(float duration, const CCPoint& position, float height, int jumps)
{
    CCJumpTo* pRet = new CCJumpTo();
    pRet->initWithDuration(duration, position, height, jumps);
    return autoreleased(pRet);
}

bool CCJumpTo::initWithDuration(float duration, const CCPoint& position, float height, int jumps)
{
    // The target point is passed as the delta only as a starting value; startWithTarget replaces
    // it with target - start.
    CCJumpBy::initWithDuration(duration, position, height, static_cast<unsigned int>(jumps));
    m_endPosition = position;
    return true;
}

CCObject* CCJumpTo::copyWithZone(CCZone* pZone)
{
    CCJumpTo* pCopy = actionCopyTarget<CCJumpTo>(pZone);
    CCZone zone(pCopy);
    CCJumpBy::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_endPosition, m_height, static_cast<int>(m_nJumps));
    return pCopy;
}

void CCJumpTo::startWithTarget(CCNode* pTarget)
{
    CCJumpBy::startWithTarget(pTarget);
    // m_startPosition was just set by CCJumpBy::startWithTarget from the node's current position.
    m_delta = m_endPosition - m_startPosition;
}

// ---- Bezier curves ------------------------------------------------------

namespace {

// The cubic Bezier polynomial from 0 through the control points b and c to
// d, at t.
float bezierat(float b, float c, float d, float t)
{
    // The first control point is the origin, so its term is multiplied by 0, and the result is an
    // offset from the start. For example, at t 0.5 the result is 0.375b + 0.375c + 0.125d.
    return powf(1 - t, 3) * 0 + 3 * t * powf(1 - t, 2) * b + 3 * powf(t, 2) * (1 - t) * c + powf(t, 3) * d;
}

} // namespace

CCBezierBy* CCBezierBy::create(float t, const ccBezierConfig& c)
{
    CCBezierBy* pRet = new CCBezierBy();
    pRet->initWithDuration(t, c);
    return autoreleased(pRet);
}

bool CCBezierBy::initWithDuration(float t, const ccBezierConfig& c)
{
    CCActionInterval::initWithDuration(t);
    m_sConfig = c;
    return true;
}

CCObject* CCBezierBy::copyWithZone(CCZone* pZone)
{
    CCBezierBy* pCopy = actionCopyTarget<CCBezierBy>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_sConfig);
    return pCopy;
}

void CCBezierBy::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    m_previousPosition = m_startPosition = pTarget->getPosition();
}

void CCBezierBy::update(float time)
{
    if (m_pTarget) {
        const ccBezierConfig& c = m_sConfig;
        float x = bezierat(c.controlPoint_1.x, c.controlPoint_2.x, c.endPosition.x, time);
        float y = bezierat(c.controlPoint_1.y, c.controlPoint_2.y, c.endPosition.y, time);
        // The curve is applied relative to the start, and any outside movement is carried along by
        // accumulatePosition.
        accumulatePosition(m_pTarget, m_startPosition, m_previousPosition, CCPoint(x, y));
    }
}

CCActionInterval* CCBezierBy::reverse()
{
    ccBezierConfig r;
    // The reverse runs the same curve backwards from its end: the control points swap order and
    // shift by -end. For example, end (100,0) with controls (0,50) and (100,50) gives end (-100,0)
    // with controls (0,50) and (-100,50).
    r.endPosition = -m_sConfig.endPosition;
    r.controlPoint_1 = m_sConfig.controlPoint_2 - m_sConfig.endPosition;
    r.controlPoint_2 = m_sConfig.controlPoint_1 - m_sConfig.endPosition;
    return CCBezierBy::create(m_fDuration, r);
}

CCBezierTo* CCBezierTo::create(float t, const ccBezierConfig& c)
{
    CCBezierTo* pRet = new CCBezierTo();
    pRet->initWithDuration(t, c);
    return autoreleased(pRet);
}

bool CCBezierTo::initWithDuration(float t, const ccBezierConfig& c)
{
    CCActionInterval::initWithDuration(t);
    m_sToConfig = c;
    return true;
}

CCObject* CCBezierTo::copyWithZone(CCZone* pZone)
{
    CCBezierTo* pCopy = actionCopyTarget<CCBezierTo>(pZone);
    CCZone zone(pCopy);
    // CCBezierBy's copy re-inits the copy with m_sConfig; the next line then sets the absolute
    // points that startWithTarget converts.
    CCBezierBy::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_sToConfig);
    return pCopy;
}

void CCBezierTo::startWithTarget(CCNode* pTarget)
{
    CCBezierBy::startWithTarget(pTarget);
    // The absolute points become offsets from where the node starts, because CCBezierBy::update
    // treats m_sConfig as relative. This is redone at each start.
    m_sConfig.controlPoint_1 = m_sToConfig.controlPoint_1 - m_startPosition;
    m_sConfig.controlPoint_2 = m_sToConfig.controlPoint_2 - m_startPosition;
    m_sConfig.endPosition = m_sToConfig.endPosition - m_startPosition;
}

// ---- Scale --------------------------------------------------------------

CCScaleTo::CCScaleTo()
    : m_fStartScaleX(0)
    , m_fStartScaleY(0)
    , m_fEndScaleX(0)
    , m_fEndScaleY(0)
    , m_fDeltaX(0)
    , m_fDeltaY(0)
{
}

CCScaleTo* CCScaleTo::create(float duration, float s)
{
    // A single value scales both axes equally.
    return create(duration, s, s);
}

CCScaleTo* CCScaleTo::create(float duration, float sx, float sy)
{
    CCScaleTo* pRet = new CCScaleTo();
    pRet->initWithDuration(duration, sx, sy);
    return autoreleased(pRet);
}

bool CCScaleTo::initWithDuration(float duration, float s)
{
    return initWithDuration(duration, s, s);
}

bool CCScaleTo::initWithDuration(float duration, float sx, float sy)
{
    CCActionInterval::initWithDuration(duration);
    m_fEndScaleX = sx;
    m_fEndScaleY = sy;
    return true;
}

CCObject* CCScaleTo::copyWithZone(CCZone* pZone)
{
    CCScaleTo* pCopy = actionCopyTarget<CCScaleTo>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_fEndScaleX, m_fEndScaleY);
    return pCopy;
}

void CCScaleTo::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    m_fStartScaleX = pTarget->getScaleX();
    m_fStartScaleY = pTarget->getScaleY();
    m_fDeltaX = m_fEndScaleX - m_fStartScaleX;
    m_fDeltaY = m_fEndScaleY - m_fStartScaleY;
}

void CCScaleTo::update(float time)
{
    if (m_pTarget) {
        m_pTarget->setScaleX(m_fStartScaleX + m_fDeltaX * time);
        m_pTarget->setScaleY(m_fStartScaleY + m_fDeltaY * time);
    }
}

CCScaleBy* CCScaleBy::create(float duration, float s)
{
    return create(duration, s, s);
}

CCScaleBy* CCScaleBy::create(float duration, float sx, float sy)
{
    CCScaleBy* pRet = new CCScaleBy();
    pRet->initWithDuration(duration, sx, sy);
    return autoreleased(pRet);
}

CCObject* CCScaleBy::copyWithZone(CCZone* pZone)
{
    CCScaleBy* pCopy = actionCopyTarget<CCScaleBy>(pZone);
    CCZone zone(pCopy);
    CCScaleTo::copyWithZone(&zone);
    return pCopy;
}

void CCScaleBy::startWithTarget(CCNode* pTarget)
{
    CCScaleTo::startWithTarget(pTarget);
    // Here the end values act as factors. For example, a start scale of 2 and a factor of 1.5 give
    // a delta of 1, so the scale ends at 3.
    m_fDeltaX = m_fStartScaleX * m_fEndScaleX - m_fStartScaleX;
    m_fDeltaY = m_fStartScaleY * m_fEndScaleY - m_fStartScaleY;
}

CCActionInterval* CCScaleBy::reverse()
{
    // The reverse uses reciprocal factors, so a factor of 2 reverses to 0.5.
    return CCScaleBy::create(m_fDuration, 1 / m_fEndScaleX, 1 / m_fEndScaleY);
}

// ---- Blink --------------------------------------------------------------

CCBlink* CCBlink::create(float duration, unsigned int uBlinks)
{
    CCBlink* pRet = new CCBlink();
    pRet->initWithDuration(duration, uBlinks);
    return autoreleased(pRet);
}

bool CCBlink::initWithDuration(float duration, unsigned int uBlinks)
{
    CCActionInterval::initWithDuration(duration);
    m_nTimes = uBlinks;
    return true;
}

CCObject* CCBlink::copyWithZone(CCZone* pZone)
{
    CCBlink* pCopy = actionCopyTarget<CCBlink>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_nTimes);
    return pCopy;
}

void CCBlink::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    // The visibility is remembered so that stop can restore it whatever phase the blink ended in.
    m_bOriginalState = pTarget->isVisible();
}

void CCBlink::stop()
{
    if (m_pTarget) {
        // Visibility is restored before the base stop, while m_pTarget is still set.
        m_pTarget->setVisible(m_bOriginalState);
    }
    CCActionInterval::stop();
}

void CCBlink::update(float time)
{
    // Once the action is done, update leaves visibility alone, and stop sets the original state.
    if (m_pTarget && !isDone()) {
        // Each blink is one slice of time, hidden in its first half and visible in its second. For
        // example, with 4 blinks the slice is 0.25: t 0.1 gives m 0.1, which is hidden, and t 0.2
        // gives m 0.2, which is visible.
        float slice = 1.0f / m_nTimes;
        float m = fmodf(time, slice);
        m_pTarget->setVisible(m > slice / 2);
    }
}

CCActionInterval* CCBlink::reverse()
{
    // A blink looks the same backwards, so the reverse is an identical blink.
    return CCBlink::create(m_fDuration, m_nTimes);
}

} // namespace engine
