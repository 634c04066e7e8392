/*
 * Routes touch events to registered delegates through two handler lists kept in ascending priority
 * order, one for targeted and one for standard handlers. touches() runs one phase: for each touch,
 * targeted handlers are asked in order, a claiming swallowing handler hides the touch from the
 * later ones, and the standard handlers then see whatever touches are left. While a dispatch runs,
 * m_bLocked diverts additions, removals and remove-all into queues and flags, which are applied
 * after it in that order. init must run before any other call, since it creates the lists.
 */
#include "engine/touch_dispatcher/CCTouchDispatcher.h"

#include <algorithm>
#include <vector>

#include "engine/base/CCArray.h"
#include "engine/base/CCSet.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/support/data_support/ccCArray.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "engine/touch_dispatcher/CCTouchHandler.h"

namespace engine {

namespace {

// The handlers of a list as they stand when a dispatch starts, each held for
// the length of the dispatch. A priority change made from inside a callback
// re-sorts the live list; walking this copy keeps the dispatch from serving a
// handler twice or skipping one.
class HandlerSnapshot {
public:
    explicit HandlerSnapshot(CCArray* pArray)
    {
        m_handlers.reserve(pArray->count());
        CCObject* pObj = nullptr;
        CCARRAY_FOREACH(pArray, pObj)
        {
            // Retaining each handler keeps it alive even when its delegate is removed from the
            // live list mid-dispatch.
            pObj->retain();
            m_handlers.push_back(static_cast<CCTouchHandler*>(pObj));
        }
    }
    ~HandlerSnapshot()
    {
        for (CCTouchHandler* pHandler : m_handlers) {
            pHandler->release();
        }
    }
    HandlerSnapshot(const HandlerSnapshot&) = delete;
    HandlerSnapshot& operator=(const HandlerSnapshot&) = delete;

    const std::vector<CCTouchHandler*>& handlers() const { return m_handlers; }

private:
    std::vector<CCTouchHandler*> m_handlers;
};

} // namespace

CCTouchDispatcher::CCTouchDispatcher()
    : m_pTargetedHandlers(nullptr)
    , m_pStandardHandlers(nullptr)
    , m_bLocked(false)
    , m_bToAdd(false)
    , m_bToRemove(false)
    , m_pHandlersToAdd(nullptr)
    , m_pHandlersToRemove(nullptr)
    , m_bToQuit(false)
    , m_bDispatchEvents(false)
{
    // Each phase index maps to itself, so touches() reads the phase of uIndex from this table.
    for (int i = 0; i < ccTouchMax; ++i) {
        m_sHandlerHelperData[i].m_type = i;
    }
}

CCTouchDispatcher::~CCTouchDispatcher()
{
    CC_SAFE_RELEASE(m_pTargetedHandlers);
    CC_SAFE_RELEASE(m_pStandardHandlers);
    CC_SAFE_RELEASE(m_pHandlersToAdd);
    if (m_pHandlersToRemove) {
        // The removal queue holds raw delegate pointers without references, so it is freed as a C
        // array rather than released.
        ccCArrayFree(m_pHandlersToRemove);
        m_pHandlersToRemove = nullptr;
    }
}

bool CCTouchDispatcher::init()
{
    // A second init drops the containers of the first, so every registration is lost.
    CC_SAFE_RELEASE(m_pTargetedHandlers);
    CC_SAFE_RELEASE(m_pStandardHandlers);
    CC_SAFE_RELEASE(m_pHandlersToAdd);
    if (m_pHandlersToRemove) {
        ccCArrayFree(m_pHandlersToRemove);
    }

    m_bDispatchEvents = true;
    // The arrays come back autoreleased; the dispatcher keeps its own reference until destruction
    // or the next init.
    m_pTargetedHandlers = CCArray::createWithCapacity(8);
    m_pTargetedHandlers->retain();
    m_pStandardHandlers = CCArray::createWithCapacity(4);
    m_pStandardHandlers->retain();
    m_pHandlersToAdd = CCArray::createWithCapacity(8);
    m_pHandlersToAdd->retain();
    m_pHandlersToRemove = ccCArrayNew(8);

    m_bToRemove = false;
    m_bToAdd = false;
    m_bToQuit = false;
    m_bLocked = false;

    for (int i = 0; i < ccTouchMax; ++i) {
        m_sHandlerHelperData[i].m_type = i;
    }
    return true;
}

void CCTouchDispatcher::forceAddHandler(CCTouchHandler* pHandler, CCArray* pArray)
{
    unsigned int u = 0;
    CCObject* pObj = nullptr;
    // u counts the handlers with a lower priority, so the new one goes after them and before those
    // of equal priority: into [-10, 0, 0, 5] a new 0 lands at slot 1, ahead of the existing 0s.
    CCARRAY_FOREACH(pArray, pObj)
    {
        CCTouchHandler* h = static_cast<CCTouchHandler*>(pObj);
        if (h->getDelegate() == pHandler->getDelegate()) {
            // Already registered in this list: the first registration stays.
            return;
        }
        if (h->getPriority() < pHandler->getPriority()) {
            ++u;
        }
    }
    pArray->insertObject(pHandler, u);
}

bool CCTouchDispatcher::queueAdd(CCTouchHandler* pHandler)
{
    CCTouchDelegate* pDelegate = pHandler->getDelegate();
    // The return value tells whether the handler was queued; callers shown here ignore it.
    if (ccCArrayContainsValue(m_pHandlersToRemove, pDelegate)) {
        // Removed and added again within one dispatch: the removal is taken
        // back and the earlier registration stays as it was.
        ccCArrayRemoveValue(m_pHandlersToRemove, pDelegate);
        return false;
    }
    m_pHandlersToAdd->addObject(pHandler);
    m_bToAdd = true;
    return true;
}

void CCTouchDispatcher::addStandardDelegate(CCTouchDelegate* pDelegate, int nPriority)
{
    if (!pDelegate) {
        CCLog("CCTouchDispatcher: ignoring a null standard delegate");
        return;
    }
    CCTouchHandler* pHandler = CCStandardTouchHandler::handlerWithDelegate(pDelegate, nPriority);
    // Outside a dispatch the handler goes straight into its sorted list.
    if (!m_bLocked) {
        forceAddHandler(pHandler, m_pStandardHandlers);
    } else {
        queueAdd(pHandler);
    }
}

void CCTouchDispatcher::addTargetedDelegate(CCTouchDelegate* pDelegate, int nPriority, bool bSwallowsTouches)
{
    if (!pDelegate) {
        CCLog("CCTouchDispatcher: ignoring a null targeted delegate");
        return;
    }
    CCTouchHandler* pHandler = CCTargetedTouchHandler::handlerWithDelegate(pDelegate, nPriority, bSwallowsTouches);
    if (!m_bLocked) {
        forceAddHandler(pHandler, m_pTargetedHandlers);
    } else {
        queueAdd(pHandler);
    }
}

void CCTouchDispatcher::forceRemoveDelegate(CCTouchDelegate* pDelegate)
{
    // A delegate is removed from both lists, whichever it was registered in.
    CCTouchHandler* pHandler = findHandler(m_pStandardHandlers, pDelegate);
    if (pHandler) {
        m_pStandardHandlers->removeObject(pHandler);
    }
    pHandler = findHandler(m_pTargetedHandlers, pDelegate);
    if (pHandler) {
        m_pTargetedHandlers->removeObject(pHandler);
    }
}

void CCTouchDispatcher::removeDelegate(CCTouchDelegate* pDelegate)
{
    if (!pDelegate) {
        return;
    }
    if (!m_bLocked) {
        forceRemoveDelegate(pDelegate);
        return;
    }
    // During a dispatch a pending addition is cancelled instead, since the delegate is not yet in
    // either list.
    CCTouchHandler* pHandler = findHandler(m_pHandlersToAdd, pDelegate);
    if (pHandler) {
        // Added and removed again within one dispatch: it never arrives.
        m_pHandlersToAdd->removeObject(pHandler);
        return;
    }
    // Only the delegate pointer is recorded; forceRemoveDelegate later does nothing for a delegate
    // found in neither list.
    ccCArrayAppendValue(m_pHandlersToRemove, pDelegate);
    m_bToRemove = true;
}

void CCTouchDispatcher::forceRemoveAllDelegates()
{
    m_pStandardHandlers->removeAllObjects();
    m_pTargetedHandlers->removeAllObjects();
}

void CCTouchDispatcher::removeAllDelegates()
{
    if (!m_bLocked) {
        forceRemoveAllDelegates();
    } else {
        // Applied after queued additions, so delegates added during the same dispatch are removed
        // too.
        m_bToQuit = true;
    }
}

CCTouchHandler* CCTouchDispatcher::findHandler(CCTouchDelegate* pDelegate)
{
    // The targeted list is searched first, so a delegate in both lists is found in the targeted
    // one.
    CCTouchHandler* pHandler = findHandler(m_pTargetedHandlers, pDelegate);
    if (!pHandler) {
        pHandler = findHandler(m_pStandardHandlers, pDelegate);
    }
    return pHandler;
}

CCTouchHandler* CCTouchDispatcher::findHandler(CCArray* pArray, CCTouchDelegate* pDelegate)
{
    if (!pArray || !pDelegate) {
        return nullptr;
    }
    CCObject* pObj = nullptr;
    CCARRAY_FOREACH(pArray, pObj)
    {
        CCTouchHandler* pHandler = static_cast<CCTouchHandler*>(pObj);
        if (pHandler->getDelegate() == pDelegate) {
            return pHandler;
        }
    }
    return nullptr;
}

void CCTouchDispatcher::rearrangeHandlers(CCArray* pArray)
{
    if (!pArray || pArray->count() < 2) {
        return;
    }
    // Sort the raw slots; the array keeps its one reference on each element.
    CCObject** first = pArray->data->arr;
    CCObject** last = first + pArray->data->num;
    std::stable_sort(first, last, [](CCObject* l, CCObject* r) {
        return static_cast<CCTouchHandler*>(l)->getPriority() < static_cast<CCTouchHandler*>(r)->getPriority();
    });
}

void CCTouchDispatcher::setPriority(int nPriority, CCTouchDelegate* pDelegate)
{
    CCTouchHandler* pHandler = findHandler(pDelegate);
    if (!pHandler) {
        // Nothing registered: there is no priority to change.
        return;
    }
    // Both lists are re-sorted because only the handler, not its list, is known here; a dispatch
    // under way keeps walking its own snapshot.
    if (pHandler->getPriority() != nPriority) {
        pHandler->setPriority(nPriority);
        rearrangeHandlers(m_pTargetedHandlers);
        rearrangeHandlers(m_pStandardHandlers);
    }
}

void CCTouchDispatcher::touches(CCSet* pTouches, CCEvent* pEvent, unsigned int uIndex)
{
    if (!pTouches || uIndex >= ccTouchMax) {
        return;
    }

    // From here until the queues are applied, registration calls made by delegates are queued
    // instead of changing the lists.
    m_bLocked = true;

    const unsigned int uTargetedHandlersCount = m_pTargetedHandlers->count();
    const unsigned int uStandardHandlersCount = m_pStandardHandlers->count();
    // A copy of the set is needed only when both kinds of handler exist, because only then must
    // swallowed touches be hidden from standard handlers. With standard handlers alone,
    // pMutableTouches is the incoming set itself.
    const bool bNeedsMutableSet = uTargetedHandlersCount && uStandardHandlersCount;

    CCSet* pMutableTouches = bNeedsMutableSet ? pTouches->mutableCopy() : pTouches;
    const int type = m_sHandlerHelperData[uIndex].m_type;

    if (uTargetedHandlersCount > 0) {
        HandlerSnapshot targeted(m_pTargetedHandlers);
        const std::vector<CCTouchHandler*>& handlers = targeted.handlers();

        // The loop walks the incoming set, so taking touches out of the copy does not disturb it.
        for (CCSetIterator setIter = pTouches->begin(); setIter != pTouches->end(); ++setIter) {
            CCTouch* pTouch = static_cast<CCTouch*>(*setIter);

            for (size_t i = 0; i < handlers.size(); ++i) {
                CCTargetedTouchHandler* pHandler = static_cast<CCTargetedTouchHandler*>(handlers[i]);
                if (!pHandler->getDelegate()) {
                    break;
                }

                bool bClaimed = false;
                // Only a began event lets a handler claim a touch; the later phases reach only
                // handlers that hold the touch as claimed.
                if (type == CCTOUCHBEGAN) {
                    bClaimed = pHandler->getDelegate()->ccTouchBegan(pTouch, pEvent);
                    if (bClaimed) {
                        pHandler->getClaimedTouches()->addObject(pTouch);
                    }
                } else if (pHandler->getClaimedTouches()->containsObject(pTouch)) {
                    bClaimed = true;
                    // Recorded so that a handler switching to swallowing inside this callback can
                    // be detected below.
                    const bool bSwallowedBefore = pHandler->isSwallowsTouches();
                    switch (type) {
                    case CCTOUCHMOVED:
                        pHandler->getDelegate()->ccTouchMoved(pTouch, pEvent);
                        break;
                    case CCTOUCHENDED:
                        pHandler->getDelegate()->ccTouchEnded(pTouch, pEvent);
                        // An ended or cancelled touch is no longer claimed, so no more events of
                        // it reach this handler.
                        pHandler->getClaimedTouches()->removeObject(pTouch);
                        break;
                    case CCTOUCHCANCELLED:
                        pHandler->getDelegate()->ccTouchCancelled(pTouch, pEvent);
                        pHandler->getClaimedTouches()->removeObject(pTouch);
                        break;
                    default:
                        break;
                    }
                    if (!bSwallowedBefore && pHandler->isSwallowsTouches()) {
                        // The delegate started swallowing inside its callback:
                        // the later delegates holding this touch lose it now.
                        for (size_t j = i + 1; j < handlers.size(); ++j) {
                            CCTargetedTouchHandler* pLater = static_cast<CCTargetedTouchHandler*>(handlers[j]);
                            if (pLater->getClaimedTouches()->containsObject(pTouch)) {
                                pLater->getDelegate()->ccTouchCancelled(pTouch, pEvent);
                                pLater->getClaimedTouches()->removeObject(pTouch);
                            }
                        }
                    }
                }

                // A swallowed touch reaches no later targeted handler, and, through the copy, no
                // standard handler.
                if (bClaimed && pHandler->isSwallowsTouches()) {
                    if (bNeedsMutableSet) {
                        pMutableTouches->removeObject(pTouch);
                    }
                    break;
                }
            }
        }
    }

    // When every touch was swallowed, the standard handlers are not called with an empty set.
    if (uStandardHandlersCount > 0 && pMutableTouches->count() > 0) {
        HandlerSnapshot standard(m_pStandardHandlers);
        for (CCTouchHandler* pHandler : standard.handlers()) {
            CCTouchDelegate* pDelegate = pHandler->getDelegate();
            if (!pDelegate) {
                break;
            }
            switch (type) {
            case CCTOUCHBEGAN:
                pDelegate->ccTouchesBegan(pMutableTouches, pEvent);
                break;
            case CCTOUCHMOVED:
                pDelegate->ccTouchesMoved(pMutableTouches, pEvent);
                break;
            case CCTOUCHENDED:
                pDelegate->ccTouchesEnded(pMutableTouches, pEvent);
                break;
            case CCTOUCHCANCELLED:
                pDelegate->ccTouchesCancelled(pMutableTouches, pEvent);
                break;
            default:
                break;
            }
        }
    }

    if (bNeedsMutableSet) {
        // Only the copy made above is released; the incoming set is left as it was passed.
        pMutableTouches->release();
    }

    // Unlocked before applying the queues; removals go first, then additions, then a remove-all. A
    // delegate removed and re-added within the dispatch never reaches either queue, because
    // queueAdd drops the pending removal, so its registration stays as it was.
    m_bLocked = false;

    if (m_bToRemove) {
        m_bToRemove = false;
        for (unsigned int i = 0; i < m_pHandlersToRemove->num; ++i) {
            forceRemoveDelegate(static_cast<CCTouchDelegate*>(m_pHandlersToRemove->arr[i]));
        }
        ccCArrayRemoveAllValues(m_pHandlersToRemove);
    }

    if (m_bToAdd) {
        m_bToAdd = false;
        CCObject* pObj = nullptr;
        CCARRAY_FOREACH(m_pHandlersToAdd, pObj)
        {
            CCTouchHandler* pHandler = static_cast<CCTouchHandler*>(pObj);
            // The handler's class decides which list it joins.
            if (dynamic_cast<CCTargetedTouchHandler*>(pHandler)) {
                forceAddHandler(pHandler, m_pTargetedHandlers);
            } else {
                forceAddHandler(pHandler, m_pStandardHandlers);
            }
        }
        // Clearing the queue drops its references; the lists now hold their own.
        m_pHandlersToAdd->removeAllObjects();
    }

    if (m_bToQuit) {
        m_bToQuit = false;
        forceRemoveAllDelegates();
    }
}

void CCTouchDispatcher::touchesBegan(CCSet* touches, CCEvent* pEvent)
{
    // Events arriving before init, while dispatching is off, are dropped.
    if (m_bDispatchEvents) {
        this->touches(touches, pEvent, CCTOUCHBEGAN);
    }
}

void CCTouchDispatcher::touchesMoved(CCSet* touches, CCEvent* pEvent)
{
    if (m_bDispatchEvents) {
        this->touches(touches, pEvent, CCTOUCHMOVED);
    }
}

void CCTouchDispatcher::touchesEnded(CCSet* touches, CCEvent* pEvent)
{
    if (m_bDispatchEvents) {
        this->touches(touches, pEvent, CCTOUCHENDED);
    }
}

void CCTouchDispatcher::touchesCancelled(CCSet* touches, CCEvent* pEvent)
{
    if (m_bDispatchEvents) {
        this->touches(touches, pEvent, CCTOUCHCANCELLED);
    }
}

} // namespace engine
