/*
 * Registers and unregisters an object with the director's touch dispatcher, keypad dispatcher and
 * accelerometer, tracking each with a flag so a setter acts only on a change. The default handlers
 * do nothing, except that a targeted touch is always claimed. A change of touch mode or priority
 * re-registers by switching touches off and on. The destructor clears only the accelerometer
 * delegate; touch and keypad registrations are dropped through their setters, as the controller's
 * onExit does.
 */
#include "extensions/studio/Components/CCInputDelegate.h"

#include "engine/CCDirector.h"
#include "engine/keypad_dispatcher/CCKeypadDispatcher.h"
#include "engine/platform/CCAccelerometer.h"
#include "engine/touch_dispatcher/CCTouchDispatcher.h"

namespace engine {
namespace extension {

// Starts with all input off, all-at-once touch mode and priority 0.
CCInputDelegate::CCInputDelegate()
    : m_bTouchEnabled(false)
    , m_bAccelerometerEnabled(false)
    , m_bKeypadEnabled(false)
    , m_nTouchPriority(0)
    , m_eTouchMode(kCCTouchesAllAtOnce)
{
}

CCInputDelegate::~CCInputDelegate()
{
    if (m_bAccelerometerEnabled) {
        // The director and its accelerometer are both checked before the delegate is cleared.
        CCDirector* director = CCDirector::existingDirector();
        if (director && director->getAccelerometer()) {
            director->getAccelerometer()->setDelegate(nullptr);
        }
    }
}

bool CCInputDelegate::ccTouchBegan(CCTouch* pTouch, CCEvent* pEvent)
{
    (void)pTouch;
    (void)pEvent;
    // Returning true claims each targeted touch, so in one-by-one mode with swallowing it does not
    // reach the delegates after this one.
    return true;
}

void CCInputDelegate::ccTouchMoved(CCTouch* pTouch, CCEvent* pEvent)
{
    (void)pTouch;
    (void)pEvent;
}

void CCInputDelegate::ccTouchEnded(CCTouch* pTouch, CCEvent* pEvent)
{
    (void)pTouch;
    (void)pEvent;
}

void CCInputDelegate::ccTouchCancelled(CCTouch* pTouch, CCEvent* pEvent)
{
    (void)pTouch;
    (void)pEvent;
}

void CCInputDelegate::ccTouchesBegan(CCSet* pTouches, CCEvent* pEvent)
{
    (void)pTouches;
    (void)pEvent;
}

void CCInputDelegate::ccTouchesMoved(CCSet* pTouches, CCEvent* pEvent)
{
    (void)pTouches;
    (void)pEvent;
}

void CCInputDelegate::ccTouchesEnded(CCSet* pTouches, CCEvent* pEvent)
{
    (void)pTouches;
    (void)pEvent;
}

void CCInputDelegate::ccTouchesCancelled(CCSet* pTouches, CCEvent* pEvent)
{
    (void)pTouches;
    (void)pEvent;
}

void CCInputDelegate::didAccelerate(CCAcceleration* pAccelerationValue)
{
    (void)pAccelerationValue;
}

bool CCInputDelegate::isTouchEnabled()
{
    return m_bTouchEnabled;
}

void CCInputDelegate::setTouchEnabled(bool enabled)
{
    // The early return keeps the dispatcher from getting a duplicate add or remove.
    if (m_bTouchEnabled == enabled) {
        return;
    }
    // The flag changes even when no dispatcher exists, so isTouchEnabled reports the request
    // rather than a registration.
    m_bTouchEnabled = enabled;
    CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher();
    if (!dispatcher) {
        return;
    }
    if (enabled) {
        if (m_eTouchMode == kCCTouchesAllAtOnce) {
            // All-at-once registration always uses priority 0 and ignores m_nTouchPriority.
            dispatcher->addStandardDelegate(this, 0);
        } else {
            // The true argument swallows the touches this delegate claims.
            dispatcher->addTargetedDelegate(this, m_nTouchPriority, true);
        }
    } else {
        dispatcher->removeDelegate(this);
    }
}

void CCInputDelegate::setTouchMode(ccTouchesMode mode)
{
    if (m_eTouchMode != mode) {
        m_eTouchMode = mode;
        if (m_bTouchEnabled) {
            // Switching off and on re-registers with the new mode; while touches are off, only the
            // stored value changes.
            setTouchEnabled(false);
            setTouchEnabled(true);
        }
    }
}

void CCInputDelegate::setTouchPriority(int priority)
{
    if (m_nTouchPriority != priority) {
        m_nTouchPriority = priority;
        if (m_bTouchEnabled) {
            // For example, a change to -5 removes the delegate and adds it again, targeted at -5
            // in one-by-one mode.
            setTouchEnabled(false);
            setTouchEnabled(true);
        }
    }
}

int CCInputDelegate::getTouchPriority()
{
    return m_nTouchPriority;
}

int CCInputDelegate::getTouchMode()
{
    return m_eTouchMode;
}

bool CCInputDelegate::isAccelerometerEnabled()
{
    return m_bAccelerometerEnabled;
}

void CCInputDelegate::setAccelerometerEnabled(bool enabled)
{
    if (enabled == m_bAccelerometerEnabled) {
        return;
    }
    m_bAccelerometerEnabled = enabled;
    CCDirector* director = CCDirector::sharedDirector();
    if (director->getAccelerometer()) {
        // Points the accelerometer at this object when enabled, and at nothing when disabled.
        director->getAccelerometer()->setDelegate(enabled ? this : nullptr);
    }
}

bool CCInputDelegate::isKeypadEnabled()
{
    return m_bKeypadEnabled;
}

void CCInputDelegate::setKeypadEnabled(bool enabled)
{
    if (enabled == m_bKeypadEnabled) {
        return;
    }
    m_bKeypadEnabled = enabled;
    CCKeypadDispatcher* dispatcher = CCDirector::sharedDirector()->getKeypadDispatcher();
    if (!dispatcher) {
        return;
    }
    if (enabled) {
        // Keys reach this object only while it is registered; disabling removes it again.
        dispatcher->addDelegate(this);
    } else {
        dispatcher->removeDelegate(this);
    }
}

} // namespace extension
} // namespace engine
