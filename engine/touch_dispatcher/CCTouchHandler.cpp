/*
 * Keeps one registered touch delegate with its priority and enabled-selector value. While the
 * handler holds a delegate it retains the delegate's CCObject side, and it releases that object
 * when the delegate is replaced or the handler is destroyed. Both handlerWithDelegate factories
 * refuse a null delegate and return autoreleased handlers. A targeted handler also carries its
 * swallow flag and the set of touches it has claimed.
 */
#include "engine/touch_dispatcher/CCTouchHandler.h"

#include "engine/base/CCSet.h"
#include "engine/platform/CCPlatformMacros.h"

namespace engine {

namespace {

CCObject* objectOf(CCTouchDelegate* pDelegate)
{
    // This cross-casts from the delegate interface to the CCObject part of the same full object.
    // The result is null when the delegate's object does not derive from CCObject.
    return dynamic_cast<CCObject*>(pDelegate);
}

} // namespace

CCTouchHandler::CCTouchHandler()
    : m_pDelegate(nullptr)
    , m_nPriority(0)
    , m_nEnabledSelectors(0)
{
}

CCTouchHandler::~CCTouchHandler()
{
    if (m_pDelegate) {
        CC_SAFE_RELEASE(objectOf(m_pDelegate));
    }
}

void CCTouchHandler::setDelegate(CCTouchDelegate* pDelegate)
{
    // Setting the same delegate again returns here, so its retain count is not touched.
    if (pDelegate == m_pDelegate) {
        return;
    }
    if (pDelegate) {
        CC_SAFE_RETAIN(objectOf(pDelegate));
    }
    if (m_pDelegate) {
        CC_SAFE_RELEASE(objectOf(m_pDelegate));
    }
    m_pDelegate = pDelegate;
}

bool CCTouchHandler::initWithDelegate(CCTouchDelegate* pDelegate, int nPriority)
{
    setDelegate(pDelegate);
    m_nPriority = nPriority;
    // Re-initialising also resets the selector value to 0, whatever it was before.
    m_nEnabledSelectors = 0;
    return true;
}

CCStandardTouchHandler* CCStandardTouchHandler::handlerWithDelegate(CCTouchDelegate* pDelegate, int nPriority)
{
    if (!pDelegate) {
        return nullptr;
    }
    CCStandardTouchHandler* pHandler = new CCStandardTouchHandler();
    pHandler->initWithDelegate(pDelegate, nPriority);
    pHandler->autorelease();
    return pHandler;
}

CCTargetedTouchHandler::CCTargetedTouchHandler()
    : m_bSwallowsTouches(false)
    , m_pClaimedTouches(new CCSet())
{
}

CCTargetedTouchHandler::~CCTargetedTouchHandler()
{
    CC_SAFE_RELEASE(m_pClaimedTouches);
}

CCTargetedTouchHandler* CCTargetedTouchHandler::handlerWithDelegate(CCTouchDelegate* pDelegate, int nPriority,
                                                                    bool bSwallow)
{
    if (!pDelegate) {
        return nullptr;
    }
    CCTargetedTouchHandler* pHandler = new CCTargetedTouchHandler();
    pHandler->initWithDelegate(pDelegate, nPriority, bSwallow);
    pHandler->autorelease();
    return pHandler;
}

bool CCTargetedTouchHandler::initWithDelegate(CCTouchDelegate* pDelegate, int nPriority, bool bSwallow)
{
    CCTouchHandler::initWithDelegate(pDelegate, nPriority);
    // A re-initialised targeted handler starts with no claimed touches from its earlier use.
    m_pClaimedTouches->removeAllObjects();
    m_bSwallowsTouches = bSwallow;
    return true;
}

} // namespace engine
