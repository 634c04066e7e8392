/*
 * Keeps a list of handlers, one made for each added delegate, and calls each delegate's back or
 * menu method when a key message comes in. While a dispatch runs, the list is locked: adds and
 * removes are queued in two plain arrays and applied by applyPendingChanges when the outermost
 * dispatch ends, removals before additions. A queued add and a queued remove of the same delegate
 * cancel each other, so removing and then re-adding during a callback leaves the registration as
 * it was.
 */
#include "engine/keypad_dispatcher/CCKeypadDispatcher.h"

#include "engine/base/CCArray.h"
#include "engine/keypad_dispatcher/CCKeypadDelegate.h"
#include "engine/keypad_dispatcher/CCKeypadHandler.h"
#include "engine/support/data_support/ccCArray.h"

namespace engine {

CCKeypadDispatcher::CCKeypadDispatcher()
    : m_pDelegates(new CCArray(8))
    , m_bLocked(false)
    , m_bToAdd(false)
    , m_bToRemove(false)
    , m_pHandlersToAdd(ccCArrayNew(8))
    , m_pHandlersToRemove(ccCArrayNew(8))
{
}

CCKeypadDispatcher::~CCKeypadDispatcher()
{
    CC_SAFE_RELEASE(m_pDelegates);
    ccCArrayFree(m_pHandlersToAdd);
    ccCArrayFree(m_pHandlersToRemove);
}

void CCKeypadDispatcher::addDelegate(CCKeypadDelegate* pDelegate)
{
    if (!pDelegate) {
        return;
    }
    // An unlocked add does not look for an existing handler, so adding twice gives two handlers
    // and two calls for each key.
    if (!m_bLocked) {
        forceAddDelegate(pDelegate);
        return;
    }
    // An add that follows a pending remove of the same delegate undoes it;
    // the net effect equals doing both at once.
    if (ccCArrayContainsValue(m_pHandlersToRemove, pDelegate)) {
        ccCArrayRemoveValue(m_pHandlersToRemove, pDelegate);
        // The flag follows whether anything else is still queued.
        m_bToRemove = m_pHandlersToRemove->num > 0;
        return;
    }
    ccCArrayAppendValue(m_pHandlersToAdd, pDelegate);
    m_bToAdd = true;
}

void CCKeypadDispatcher::removeDelegate(CCKeypadDelegate* pDelegate)
{
    if (!pDelegate) {
        return;
    }
    if (!m_bLocked) {
        forceRemoveDelegate(pDelegate);
        return;
    }
    // Likewise a remove takes back a pending add of the same delegate.
    if (ccCArrayContainsValue(m_pHandlersToAdd, pDelegate)) {
        ccCArrayRemoveValue(m_pHandlersToAdd, pDelegate);
        m_bToAdd = m_pHandlersToAdd->num > 0;
        return;
    }
    ccCArrayAppendValue(m_pHandlersToRemove, pDelegate);
    m_bToRemove = true;
}

void CCKeypadDispatcher::forceAddDelegate(CCKeypadDelegate* pDelegate)
{
    CCKeypadHandler* pHandler = CCKeypadHandler::handlerWithDelegate(pDelegate);
    if (pHandler) {
        // When no handler could be made, nothing is added.
        m_pDelegates->addObject(pHandler);
    }
}

void CCKeypadDispatcher::forceRemoveDelegate(CCKeypadDelegate* pDelegate)
{
    // Only the first handler for the delegate is removed; a delegate added twice keeps its other
    // handler.
    for (unsigned int i = 0; i < m_pDelegates->count(); ++i) {
        CCKeypadHandler* pHandler = static_cast<CCKeypadHandler*>(m_pDelegates->objectAtIndex(i));
        if (pHandler->getDelegate() == pDelegate) {
            m_pDelegates->removeObjectAtIndex(i);
            return;
        }
    }
}

bool CCKeypadDispatcher::dispatchKeypadMSG(ccKeypadMSGType nMsgType)
{
    // The prior state is kept so that a dispatch started from inside a callback leaves the lock
    // on; only the outermost one applies the queues.
    const bool wasLocked = m_bLocked;
    m_bLocked = true;

    // The array does not change while locked; the handlers keep their
    // delegates alive through the calls.
    const unsigned int count = m_pDelegates->count();
    for (unsigned int i = 0; i < count; ++i) {
        CCKeypadHandler* pHandler = static_cast<CCKeypadHandler*>(m_pDelegates->objectAtIndex(i));
        CCKeypadDelegate* pDelegate = pHandler->getDelegate();
        // Any other message type calls nothing.
        switch (nMsgType) {
        case kTypeBackClicked:
            pDelegate->keyBackClicked();
            break;
        case kTypeMenuClicked:
            pDelegate->keyMenuClicked();
            break;
        }
    }

    m_bLocked = wasLocked;
    if (!m_bLocked) {
        applyPendingChanges();
    }
    // Returns true in every case.
    return true;
}

void CCKeypadDispatcher::applyPendingChanges()
{
    // Each flag is cleared before its queue is applied, and the queue is emptied after it.
    if (m_bToRemove) {
        m_bToRemove = false;
        for (unsigned int i = 0; i < m_pHandlersToRemove->num; ++i) {
            forceRemoveDelegate(static_cast<CCKeypadDelegate*>(m_pHandlersToRemove->arr[i]));
        }
        ccCArrayRemoveAllValues(m_pHandlersToRemove);
    }
    if (m_bToAdd) {
        m_bToAdd = false;
        for (unsigned int i = 0; i < m_pHandlersToAdd->num; ++i) {
            forceAddDelegate(static_cast<CCKeypadDelegate*>(m_pHandlersToAdd->arr[i]));
        }
        ccCArrayRemoveAllValues(m_pHandlersToAdd);
    }
}

} // namespace engine
