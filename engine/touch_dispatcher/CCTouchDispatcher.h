#pragma once

// Hands the touch sets that the GL view produces to the registered touch
// delegates, ordered by priority (lower values first). Targeted delegates
// come first, one touch at a time; a targeted delegate that claims a touch
// receives its moves and end, and when it swallows, later delegates never see
// that touch. Standard delegates then receive what is left of the set.
//
// Delegates may register and unregister from inside a touch callback: while a
// dispatch runs, such changes wait and are applied when it ends.
//
// Main thread only.

#include "engine/base/CCObject.h"

namespace engine {

class CCArray;
class CCSet;
class CCTouchDelegate;
class CCTouchHandler;
struct _ccCArray;

// What the GL view calls with each batch of touch events (the event is null
// on this platform).
class EGLTouchDelegate {
public:
    virtual void touchesBegan(CCSet* touches, CCEvent* pEvent) = 0;
    virtual void touchesMoved(CCSet* touches, CCEvent* pEvent) = 0;
    virtual void touchesEnded(CCSet* touches, CCEvent* pEvent) = 0;
    virtual void touchesCancelled(CCSet* touches, CCEvent* pEvent) = 0;
    virtual ~EGLTouchDelegate() {}
};

enum {
    CCTOUCHBEGAN,
    CCTOUCHMOVED,
    CCTOUCHENDED,
    CCTOUCHCANCELLED,

    ccTouchMax,
};

struct ccTouchHandlerHelperData {
    int m_type;
};

class CCTouchDispatcher : public CCObject, public EGLTouchDelegate {
public:
    CCTouchDispatcher();
    ~CCTouchDispatcher() override;

    // Empty lists, nothing queued, dispatching on. Answers true.
    bool init();

    bool isDispatchEvents() const { return m_bDispatchEvents; }
    void setDispatchEvents(bool bDispatchEvents) { m_bDispatchEvents = bDispatchEvents; }

    // Registers a delegate for whole touch sets. A delegate already in the
    // list keeps its first registration.
    void addStandardDelegate(CCTouchDelegate* pDelegate, int nPriority);
    // Registers a delegate for single touches; with bSwallowsTouches the
    // touches it claims are hidden from every later delegate.
    void addTargetedDelegate(CCTouchDelegate* pDelegate, int nPriority, bool bSwallowsTouches);
    // Unregisters the delegate from both lists; unknown and null delegates
    // are ignored.
    void removeDelegate(CCTouchDelegate* pDelegate);
    void removeAllDelegates();
    // Changes the priority of the delegate's handler and re-sorts the lists;
    // a delegate without a handler is ignored.
    void setPriority(int nPriority, CCTouchDelegate* pDelegate);

    // The handler of the delegate: targeted list first, then standard; null
    // when it has none.
    CCTouchHandler* findHandler(CCTouchDelegate* pDelegate);
    CCTouchHandler* findHandler(CCArray* pArray, CCTouchDelegate* pDelegate);

    void touches(CCSet* pTouches, CCEvent* pEvent, unsigned int uIndex);

    void touchesBegan(CCSet* touches, CCEvent* pEvent) override;
    void touchesMoved(CCSet* touches, CCEvent* pEvent) override;
    void touchesEnded(CCSet* touches, CCEvent* pEvent) override;
    void touchesCancelled(CCSet* touches, CCEvent* pEvent) override;

    // The handler lists in the order they are served (for inspection).
    CCArray* getTargetedHandlers() const { return m_pTargetedHandlers; }
    CCArray* getStandardHandlers() const { return m_pStandardHandlers; }
    // True while a dispatch runs.
    bool isLocked() const { return m_bLocked; }

protected:
    void forceRemoveDelegate(CCTouchDelegate* pDelegate);
    void forceAddHandler(CCTouchHandler* pHandler, CCArray* pArray);
    void forceRemoveAllDelegates();
    void rearrangeHandlers(CCArray* pArray);

private:
    CCTouchDispatcher(const CCTouchDispatcher&) = delete;
    CCTouchDispatcher& operator=(const CCTouchDispatcher&) = delete;

    // Queued registration while locked; false when the delegate's pending
    // removal was taken back instead.
    bool queueAdd(CCTouchHandler* pHandler);

    CCArray* m_pTargetedHandlers;
    CCArray* m_pStandardHandlers;
    bool m_bLocked;
    bool m_bToAdd;
    bool m_bToRemove;
    CCArray* m_pHandlersToAdd;
    struct _ccCArray* m_pHandlersToRemove;
    bool m_bToQuit;
    bool m_bDispatchEvents;
    ccTouchHandlerHelperData m_sHandlerHelperData[ccTouchMax];
};

} // namespace engine
