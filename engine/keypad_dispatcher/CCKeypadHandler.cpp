/*
 * Holds one keypad delegate for the dispatcher and keeps the delegate's CCObject side retained
 * from setDelegate until it is replaced or the handler is destroyed.
 */
#include "engine/keypad_dispatcher/CCKeypadHandler.h"

namespace engine {

namespace {

// The delegate interface is a separate base, so its reference count is reached by a cross cast; a
// delegate that is not a CCObject gives null and is neither retained nor released.
CCObject* objectOf(CCKeypadDelegate* pDelegate)
{
    return dynamic_cast<CCObject*>(pDelegate);
}

} // namespace

CCKeypadHandler::CCKeypadHandler()
    : m_pDelegate(nullptr)
{
}

CCKeypadHandler::~CCKeypadHandler()
{
    if (m_pDelegate) {
        CC_SAFE_RELEASE(objectOf(m_pDelegate));
    }
}

void CCKeypadHandler::setDelegate(CCKeypadDelegate* pDelegate)
{
    // Returning early on the same pointer, and retaining the new delegate before releasing the old
    // one, keep a delegate from being freed while it is swapped.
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

bool CCKeypadHandler::initWithDelegate(CCKeypadDelegate* pDelegate)
{
    if (!pDelegate) {
        return false;
    }
    setDelegate(pDelegate);
    return true;
}

CCKeypadHandler* CCKeypadHandler::handlerWithDelegate(CCKeypadDelegate* pDelegate)
{
    CCKeypadHandler* pHandler = new CCKeypadHandler();
    if (!pHandler->initWithDelegate(pDelegate)) {
        pHandler->release();
        return nullptr;
    }
    pHandler->autorelease();
    return pHandler;
}

} // namespace engine
