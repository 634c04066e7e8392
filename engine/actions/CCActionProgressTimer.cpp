/*
 * Implements the two percentage actions on a progress-timer node. create() builds and autoreleases
 * an action, and initWithDuration() stores its percentages. startWithTarget() checks the node's
 * type, and for CCProgressTo also reads the starting percentage. Each update(time) then sets the
 * percentage by linear interpolation from m_fFrom to m_fTo.
 */
#include "engine/actions/CCActionProgressTimer.h"

#include "engine/misc_nodes/CCProgressTimer.h"
#include "engine/platform/CCCommon.h"

namespace engine {

namespace {

// The target as a progress timer; logged when it is not one.
CCProgressTimer* progressTimer(CCNode* pTarget)
{
    // dynamic_cast gives null both for a null node and for a node of another type; only the second
    // case is logged.
    CCProgressTimer* pTimer = dynamic_cast<CCProgressTimer*>(pTarget);
    if (pTarget && !pTimer) {
        CCLog("CCProgressTo/CCProgressFromTo: the node is not a progress timer; it is left alone");
    }
    return pTimer;
}

} // namespace

CCProgressTo* CCProgressTo::create(float duration, float fPercent)
{
    CCProgressTo* pRet = new CCProgressTo();
    // The init result is not checked; both init functions return true.
    pRet->initWithDuration(duration, fPercent);
    pRet->autorelease();
    return pRet;
}

bool CCProgressTo::initWithDuration(float duration, float fPercent)
{
    CCActionInterval::initWithDuration(duration);
    m_fTo = fPercent;
    return true;
}

CCObject* CCProgressTo::copyWithZone(CCZone* pZone)
{
    CCProgressTo* pCopy = actionCopyTarget<CCProgressTo>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    // The copy gets this action's duration and percentages; a CCProgressTo copy reads its own
    // m_fFrom again when it starts.
    pCopy->initWithDuration(m_fDuration, m_fTo);
    return pCopy;
}

void CCProgressTo::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    if (CCProgressTimer* pTimer = progressTimer(pTarget)) {
        // Read at every start, so a rerun begins from the timer's percentage at that moment.
        m_fFrom = pTimer->getPercentage();
        // A full bar starts again from empty.
        if (m_fFrom == 100) {
            // Example: a timer at 100 with a target of 40 runs from 0 up to 40, not from 100 down.
            m_fFrom = 0;
        }
    }
}

void CCProgressTo::update(float time)
{
    // Checked again each frame, so a node of another type is never written. Example: from 20 to 80
    // at time 0.25 gives 20 + 60 × 0.25 = 35.
    if (CCProgressTimer* pTimer = dynamic_cast<CCProgressTimer*>(m_pTarget)) {
        pTimer->setPercentage(m_fFrom + (m_fTo - m_fFrom) * time);
    }
}

CCProgressFromTo* CCProgressFromTo::create(float duration, float fFromPercentage, float fToPercentage)
{
    CCProgressFromTo* pRet = new CCProgressFromTo();
    pRet->initWithDuration(duration, fFromPercentage, fToPercentage);
    pRet->autorelease();
    return pRet;
}

bool CCProgressFromTo::initWithDuration(float duration, float fFromPercentage, float fToPercentage)
{
    CCActionInterval::initWithDuration(duration);
    m_fTo = fToPercentage;
    m_fFrom = fFromPercentage;
    return true;
}

CCObject* CCProgressFromTo::copyWithZone(CCZone* pZone)
{
    CCProgressFromTo* pCopy = actionCopyTarget<CCProgressFromTo>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_fFrom, m_fTo);
    return pCopy;
}

void CCProgressFromTo::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    // Called only for its log line; m_fFrom keeps the value given to init.
    progressTimer(pTarget);
}

void CCProgressFromTo::update(float time)
{
    if (CCProgressTimer* pTimer = dynamic_cast<CCProgressTimer*>(m_pTarget)) {
        pTimer->setPercentage(m_fFrom + (m_fTo - m_fFrom) * time);
    }
}

CCActionInterval* CCProgressFromTo::reverse()
{
    // Same duration with the ends swapped: 20 to 80 reverses to 80 to 20.
    return CCProgressFromTo::create(m_fDuration, m_fTo, m_fFrom);
}

} // namespace engine
