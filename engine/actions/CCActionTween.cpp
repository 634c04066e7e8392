/*
 * Drives a named float on a target that implements CCActionTweenDelegate: the start records the
 * span from the start value to the end value, and each update hands the delegate the value for
 * that moment together with the key.
 */
#include "engine/actions/CCActionTween.h"

#include "engine/base_nodes/CCNode.h"
#include "engine/platform/CCCommon.h"

namespace engine {

CCActionTween* CCActionTween::create(float aDuration, const char* key, float from, float to)
{
    CCActionTween* pRet = new CCActionTween();
    pRet->initWithDuration(aDuration, key, from, to);
    pRet->autorelease();
    return pRet;
}

bool CCActionTween::initWithDuration(float aDuration, const char* key, float from, float to)
{
    CCActionInterval::initWithDuration(aDuration);
    // A null key is kept as an empty name, so the later c_str() calls always have a string.
    m_strKey = key ? key : "";
    m_fTo = to;
    m_fFrom = from;
    return true;
}

CCObject* CCActionTween::copyWithZone(CCZone* pZone)
{
    CCActionTween* pCopy = actionCopyTarget<CCActionTween>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_strKey.c_str(), m_fFrom, m_fTo);
    return pCopy;
}

void CCActionTween::startWithTarget(CCNode* pTarget)
{
    // The action starts even on a target that is not a delegate; update looks for the delegate
    // again each time and skips such a target.
    if (!dynamic_cast<CCActionTweenDelegate*>(pTarget)) {
        CCLog("CCActionTween: the node animated through \"%s\" does not take tween values; it is left alone",
              m_strKey.c_str());
    }
    CCActionInterval::startWithTarget(pTarget);
    m_fDelta = m_fTo - m_fFrom;
}

void CCActionTween::update(float dt)
{
    if (CCActionTweenDelegate* pDelegate = dynamic_cast<CCActionTweenDelegate*>(m_pTarget)) {
        // Counted back from the end, so dt 1 gives exactly m_fTo: from 10 to 30 at dt 0.25 gives
        // 30 - 20 * 0.75 = 15.
        pDelegate->updateTweenAction(m_fTo - m_fDelta * (1 - dt), m_strKey.c_str());
    }
}

CCActionInterval* CCActionTween::reverse()
{
    return CCActionTween::create(m_fDuration, m_strKey.c_str(), m_fTo, m_fFrom);
}

} // namespace engine
