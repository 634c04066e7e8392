/*
 * Implements the base action's lifecycle and two wrappers. A CCSpeed holds one retained interval
 * action and passes start, stop, done checks and reverse on to it, scaling only the seconds given
 * to step(). A CCFollow retains the followed node, works out its clamp limits once from the window
 * size and world rectangle, and on each step moves its own target from the followed node's
 * position.
 */
#include "engine/actions/CCAction.h"

#include "engine/CCDirector.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/support/CCPointExtension.h"

namespace engine {

// ---- CCAction -----------------------------------------------------------

CCAction::CCAction()
    : m_pOriginalTarget(nullptr)
    , m_pTarget(nullptr)
    , m_nTag(kCCActionTagInvalid)
{
}

CCAction::~CCAction() {}

CCAction* CCAction::create()
{
    CCAction* pRet = new CCAction();
    pRet->autorelease();
    return pRet;
}

CCObject* CCAction::copyWithZone(CCZone* pZone)
{
    // Only the tag is carried over, and the targets stay null, so the copy is unstarted.
    CCAction* pCopy = actionCopyTarget<CCAction>(pZone);
    pCopy->m_nTag = m_nTag;
    return pCopy;
}

bool CCAction::isDone(void)
{
    return true;
}

void CCAction::startWithTarget(CCNode* pTarget)
{
    // Both targets are set here; stop() later clears only m_pTarget.
    m_pOriginalTarget = m_pTarget = pTarget;
}

void CCAction::stop(void)
{
    m_pTarget = nullptr;
}

void CCAction::step(float dt)
{
    CC_UNUSED_PARAM(dt);
}

void CCAction::update(float time)
{
    CC_UNUSED_PARAM(time);
}

CCFiniteTimeAction* CCFiniteTimeAction::reverse(void)
{
    return nullptr;
}

// ---- CCSpeed ------------------------------------------------------------

CCSpeed::~CCSpeed()
{
    CC_SAFE_RELEASE(m_pInnerAction);
}

CCSpeed* CCSpeed::create(CCActionInterval* pAction, float fSpeed)
{
    CCSpeed* pRet = new CCSpeed();
    pRet->initWithAction(pAction, fSpeed);
    pRet->autorelease();
    return pRet;
}

bool CCSpeed::initWithAction(CCActionInterval* pAction, float fSpeed)
{
    setInnerAction(pAction);
    m_fSpeed = fSpeed;
    return true;
}

void CCSpeed::setInnerAction(CCActionInterval* pAction)
{
    if (m_pInnerAction != pAction) {
        // Retaining before releasing keeps pAction alive even when the old inner action held the
        // only reference to it.
        CC_SAFE_RETAIN(pAction);
        CC_SAFE_RELEASE(m_pInnerAction);
        m_pInnerAction = pAction;
    }
}

CCObject* CCSpeed::copyWithZone(CCZone* pZone)
{
    CCSpeed* pCopy = actionCopyTarget<CCSpeed>(pZone);
    // Handing pCopy down in a zone makes the parent fill this object instead of making a plain
    // CCAction.
    CCZone zone(pCopy);
    CCAction::copyWithZone(&zone);
    CCActionInterval* pInner = static_cast<CCActionInterval*>(m_pInnerAction->copy());
    // initWithAction retains the inner copy, so after the autorelease the new CCSpeed holds the
    // only lasting reference.
    pInner->autorelease();
    pCopy->initWithAction(pInner, m_fSpeed);
    return pCopy;
}

void CCSpeed::startWithTarget(CCNode* pTarget)
{
    CCAction::startWithTarget(pTarget);
    m_pInnerAction->startWithTarget(pTarget);
}

void CCSpeed::stop()
{
    m_pInnerAction->stop();
    CCAction::stop();
}

void CCSpeed::step(float dt)
{
    // Example: speed 2 and a 0.016 s frame give the inner action 0.032 s; speed 0 freezes it.
    m_pInnerAction->step(dt * m_fSpeed);
}

bool CCSpeed::isDone()
{
    return m_pInnerAction->isDone();
}

CCSpeed* CCSpeed::reverse()
{
    CCActionInterval* pInnerReverse = static_cast<CCActionInterval*>(m_pInnerAction->reverse());
    return pInnerReverse ? CCSpeed::create(pInnerReverse, m_fSpeed) : nullptr;
}

// ---- CCFollow -----------------------------------------------------------

CCFollow::CCFollow()
    : m_pobFollowedNode(nullptr)
    , m_bBoundarySet(false)
    , m_bBoundaryFullyCovered(false)
    , m_fLeftBoundary(0)
    , m_fRightBoundary(0)
    , m_fTopBoundary(0)
    , m_fBottomBoundary(0)
{
}

CCFollow::~CCFollow()
{
    CC_SAFE_RELEASE(m_pobFollowedNode);
}

CCFollow* CCFollow::create(CCNode* pFollowedNode, const CCRect& rect)
{
    CCFollow* pRet = new CCFollow();
    pRet->initWithTarget(pFollowedNode, rect);
    pRet->autorelease();
    return pRet;
}

bool CCFollow::initWithTarget(CCNode* pFollowedNode, const CCRect& rect)
{
    CC_SAFE_RETAIN(pFollowedNode);
    CC_SAFE_RELEASE(m_pobFollowedNode);
    m_pobFollowedNode = pFollowedNode;
    m_obWorldRect = rect;
    // A zero rectangle means no boundary: the four limits stay 0 and step() moves the target
    // freely.
    m_bBoundarySet = !rect.equals(CCRect());
    m_bBoundaryFullyCovered = false;

    CCSize winSize = CCDirector::sharedDirector()->getWinSize();
    m_obFullScreenSize = CCPoint(winSize.width, winSize.height);
    m_obHalfScreenSize = m_obFullScreenSize * 0.5f;

    if (m_bBoundarySet) {
        // The limits are ranges for the target's position. Example: window 480 x 320 and world (0,
        // 0, 1000, 600) give x from -520 to 0 and y from -280 to 0.
        m_fLeftBoundary = -((rect.origin.x + rect.size.width) - m_obFullScreenSize.x);
        m_fRightBoundary = -rect.origin.x;
        m_fTopBoundary = -rect.origin.y;
        m_fBottomBoundary = -((rect.origin.y + rect.size.height) - m_obFullScreenSize.y);

        // A world narrower (or lower) than the window is centred in it.
        if (m_fRightBoundary < m_fLeftBoundary) {
            // Example: a world 300 wide in a 480 window gives left 180 and right 0; both become
            // 90, placing the world's 300 pixels in the middle of the window.
            m_fRightBoundary = m_fLeftBoundary = (m_fLeftBoundary + m_fRightBoundary) / 2;
        }
        if (m_fTopBoundary < m_fBottomBoundary) {
            m_fTopBoundary = m_fBottomBoundary = (m_fTopBoundary + m_fBottomBoundary) / 2;
        }
        if (m_fTopBoundary == m_fBottomBoundary && m_fLeftBoundary == m_fRightBoundary) {
            // Both ranges have shrunk to one value, so step() leaves the target where it is.
            m_bBoundaryFullyCovered = true;
        }
    }
    return true;
}

CCObject* CCFollow::copyWithZone(CCZone* pZone)
{
    CCFollow* pCopy = actionCopyTarget<CCFollow>(pZone);
    CCZone zone(pCopy);
    CCAction::copyWithZone(&zone);
    pCopy->initWithTarget(m_pobFollowedNode, m_obWorldRect);
    return pCopy;
}

void CCFollow::step(float dt)
{
    CC_UNUSED_PARAM(dt);
    if (!m_pobFollowedNode || !m_pTarget) {
        return;
    }
    // Example: half window (240, 160) and followed node at (600, 200) give (-360, -40); with the
    // limits above both stay inside their ranges.
    CCPoint p = m_obHalfScreenSize - m_pobFollowedNode->getPosition();
    if (!m_bBoundarySet) {
        m_pTarget->setPosition(p);
    } else if (!m_bBoundaryFullyCovered) {
        m_pTarget->setPosition(CCPoint(clampf(p.x, m_fLeftBoundary, m_fRightBoundary),
                                       clampf(p.y, m_fBottomBoundary, m_fTopBoundary)));
    }
}

bool CCFollow::isDone()
{
    return !m_pobFollowedNode || !m_pobFollowedNode->isRunning();
}

void CCFollow::stop()
{
    CCAction::stop();
}

} // namespace engine
