#pragma once

// Keeps the receivers of the back and menu keys (layers register when their
// keypad input is switched on) and hands each key press to all of them, in
// the order they registered.
//
// A delegate may register and unregister from inside a key callback: while a
// key is being handed out the dispatcher is locked, such changes wait in two
// pending lists and are applied when the dispatch ends.
//
// Main thread only.

#include "engine/base/CCObject.h"

namespace engine {

class CCArray;
class CCKeypadDelegate;
struct _ccCArray;

enum ccKeypadMSGType {
    // The back key.
    kTypeBackClicked = 1,
    // The menu key.
    kTypeMenuClicked,
};

class CCKeypadDispatcher : public CCObject {
public:
    CCKeypadDispatcher();
    ~CCKeypadDispatcher() override;

    // Registers the delegate (null is ignored). There is no duplicate check:
    // a delegate added twice is held twice and hears each key twice.
    void addDelegate(CCKeypadDelegate* pDelegate);
    // Unregisters the first registration of the delegate; null and unknown
    // delegates are ignored.
    void removeDelegate(CCKeypadDelegate* pDelegate);

    // The immediate forms, used when the dispatcher is not locked.
    void forceAddDelegate(CCKeypadDelegate* pDelegate);
    void forceRemoveDelegate(CCKeypadDelegate* pDelegate);

    // Hands the key to every registered delegate in registration order.
    // Answers true.
    bool dispatchKeypadMSG(ccKeypadMSGType nMsgType);

    // The registered handlers in the order they are served (for inspection).
    CCArray* getDelegates() const { return m_pDelegates; }
    bool isLocked() const { return m_bLocked; }

private:
    CCKeypadDispatcher(const CCKeypadDispatcher&) = delete;
    CCKeypadDispatcher& operator=(const CCKeypadDispatcher&) = delete;

    void applyPendingChanges();

    CCArray* m_pDelegates;
    bool m_bLocked;
    bool m_bToAdd;
    bool m_bToRemove;
    struct _ccCArray* m_pHandlersToAdd;
    struct _ccCArray* m_pHandlersToRemove;
};

} // namespace engine
