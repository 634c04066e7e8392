#pragma once

// Touches, acceleration and keys for objects that are not layers (the
// controller component): switched on and off here, with the same
// registration rules as a layer's.
//
// Main thread only.

#include "engine/keypad_dispatcher/CCKeypadDelegate.h"
#include "engine/layers_scenes_transitions_nodes/CCLayer.h"
#include "engine/platform/CCAccelerometerDelegate.h"
#include "engine/touch_dispatcher/CCTouchDelegateProtocol.h"

namespace engine {
namespace extension {

class CCInputDelegate : public CCTouchDelegate, public CCAccelerometerDelegate, public CCKeypadDelegate {
protected:
    CCInputDelegate();

public:
    // Leaves the accelerometer when it still points here (the dispatchers of
    // touches and keys hold their delegates alive while registered).
    ~CCInputDelegate() override;

    // Claims every touch that reaches it; the other events do nothing.
    bool ccTouchBegan(CCTouch* pTouch, CCEvent* pEvent) override;
    void ccTouchMoved(CCTouch* pTouch, CCEvent* pEvent) override;
    void ccTouchEnded(CCTouch* pTouch, CCEvent* pEvent) override;
    void ccTouchCancelled(CCTouch* pTouch, CCEvent* pEvent) override;
    void ccTouchesBegan(CCSet* pTouches, CCEvent* pEvent) override;
    void ccTouchesMoved(CCSet* pTouches, CCEvent* pEvent) override;
    void ccTouchesEnded(CCSet* pTouches, CCEvent* pEvent) override;
    void ccTouchesCancelled(CCSet* pTouches, CCEvent* pEvent) override;
    void didAccelerate(CCAcceleration* pAccelerationValue) override;

    // Each setter acts only on a change. Touches: all at once (mode 0) as a
    // standard delegate at priority 0, one by one (mode 1) as a targeted
    // delegate at the stored priority that swallows what it claims.
    virtual bool isTouchEnabled();
    virtual void setTouchEnabled(bool value);
    virtual bool isAccelerometerEnabled();
    virtual void setAccelerometerEnabled(bool value);
    virtual bool isKeypadEnabled();
    virtual void setKeypadEnabled(bool value);
    // A change while touches are on registers again.
    virtual void setTouchMode(ccTouchesMode mode);
    virtual int getTouchMode();
    virtual void setTouchPriority(int priority);
    virtual int getTouchPriority();

protected:
    bool m_bTouchEnabled;
    bool m_bAccelerometerEnabled;
    bool m_bKeypadEnabled;

private:
    int m_nTouchPriority;
    ccTouchesMode m_eTouchMode;
};

} // namespace extension
} // namespace engine
