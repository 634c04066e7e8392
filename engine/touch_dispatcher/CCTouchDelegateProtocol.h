#pragma once

// The interface of objects that receive touches from the touch dispatcher.
// A targeted delegate sees one touch at a time and claims it by answering
// true from ccTouchBegan; a standard delegate sees whole touch sets. Every
// operation does nothing by default, so a delegate overrides only the kind
// it registers for. A delegate is also a CCObject: its registration keeps it
// alive.

namespace engine {

class CCTouch;
class CCEvent;
class CCSet;

class CCTouchDelegate {
public:
    CCTouchDelegate() {}
    virtual ~CCTouchDelegate() {}

    // Targeted delegates. Answer true to claim the touch: the claiming
    // delegate then receives its moves and its end or cancel.
    virtual bool ccTouchBegan(CCTouch* pTouch, CCEvent* pEvent)
    {
        (void)pTouch;
        (void)pEvent;
        return false;
    }
    virtual void ccTouchMoved(CCTouch* pTouch, CCEvent* pEvent)
    {
        (void)pTouch;
        (void)pEvent;
    }
    virtual void ccTouchEnded(CCTouch* pTouch, CCEvent* pEvent)
    {
        (void)pTouch;
        (void)pEvent;
    }
    virtual void ccTouchCancelled(CCTouch* pTouch, CCEvent* pEvent)
    {
        (void)pTouch;
        (void)pEvent;
    }

    // Standard delegates.
    virtual void ccTouchesBegan(CCSet* pTouches, CCEvent* pEvent)
    {
        (void)pTouches;
        (void)pEvent;
    }
    virtual void ccTouchesMoved(CCSet* pTouches, CCEvent* pEvent)
    {
        (void)pTouches;
        (void)pEvent;
    }
    virtual void ccTouchesEnded(CCSet* pTouches, CCEvent* pEvent)
    {
        (void)pTouches;
        (void)pEvent;
    }
    virtual void ccTouchesCancelled(CCSet* pTouches, CCEvent* pEvent)
    {
        (void)pTouches;
        (void)pEvent;
    }
};

} // namespace engine
