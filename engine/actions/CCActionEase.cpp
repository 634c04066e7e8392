/*
 * Implements the ease actions, each holding one retained inner interval action that start, stop
 * and update are forwarded to. Each subclass's update maps t to its curve value before passing it
 * on; the elastic and back curves can leave the 0 to 1 range. The anonymous helpers build every
 * ease the same way. makeEase runs the base init and autoreleases, the rate and elastic variants
 * then set their parameter, and chainCopy copies through the parent so the copy keeps its
 * subclass. reverse always rebuilds from the reversed inner action, swapping the in and out curves
 * where they differ.
 */
#include "engine/actions/CCActionEase.h"

#include <cmath>

#include "engine/platform/CCPlatformMacros.h"
#include "engine/support/CCAngles.h"

namespace engine {

namespace {

const float kBackOvershoot = 1.70158f;
// The in-out back curve uses an overshoot 1.525 times the one-sided value.
const float kBackInOutOvershoot = 1.70158f * 1.525f;

// Makes an ease of class T around the action: null when the init fails.
template <class T>
T* makeEase(CCActionInterval* pAction)
{
    T* pRet = new T();
    // The base init is called by qualified name, which bypasses the rate and period overloads. The
    // callers set those values afterwards through setters, and a null action returns null before
    // any setter runs.
    if (!pRet->CCActionEase::initWithAction(pAction)) {
        pRet->release();
        return nullptr;
    }
    pRet->autorelease();
    return pRet;
}

template <class T>
T* makeRateEase(CCActionInterval* pAction, float fRate)
{
    T* pRet = makeEase<T>(pAction);
    if (pRet) {
        pRet->setRate(fRate);
    }
    return pRet;
}

template <class T>
T* makeElasticEase(CCActionInterval* pAction, float fPeriod)
{
    T* pRet = makeEase<T>(pAction);
    if (pRet) {
        pRet->setPeriod(fPeriod);
    }
    return pRet;
}

// A copy of class T filled by its parent class Base.
template <class T, class Base>
CCObject* chainCopy(T* self, CCZone* pZone)
{
    T* pCopy = actionCopyTarget<T>(pZone);
    CCZone zone(pCopy);
    // The qualified call is needed: an unqualified virtual call would reach T::copyWithZone again
    // and recurse without end. The zone carries pCopy down so the ancestors fill the same object.
    self->Base::copyWithZone(&zone);
    return pCopy;
}

} // namespace

// ---- CCActionEase -------------------------------------------------------

CCActionEase::~CCActionEase()
{
    CC_SAFE_RELEASE(m_pInner);
}

CCActionEase* CCActionEase::create(CCActionInterval* pAction)
{
    return makeEase<CCActionEase>(pAction);
}

bool CCActionEase::initWithAction(CCActionInterval* pAction)
{
    // A null inner action fails before anything changes. The inner action's duration is copied
    // into the ease once, here.
    if (!pAction || !CCActionInterval::initWithDuration(pAction->getDuration())) {
        return false;
    }
    // The new action is retained before the old one is released, so passing the action already
    // held cannot free it in between.
    pAction->retain();
    CC_SAFE_RELEASE(m_pInner);
    m_pInner = pAction;
    return true;
}

CCActionInterval* CCActionEase::getInnerAction()
{
    return m_pInner;
}

CCObject* CCActionEase::copyWithZone(CCZone* pZone)
{
    CCActionEase* pCopy = actionCopyTarget<CCActionEase>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    // The inner action is copied rather than shared, so the copy can run on another node. The copy
    // is autoreleased because initWithAction takes its own retain.
    CCActionInterval* pInner = static_cast<CCActionInterval*>(m_pInner->copy());
    pInner->autorelease();
    pCopy->CCActionEase::initWithAction(pInner);
    return pCopy;
}

void CCActionEase::startWithTarget(CCNode* pTarget)
{
    // The base start must come first: it sets m_pTarget, which the inner action is then started
    // on.
    CCActionInterval::startWithTarget(pTarget);
    m_pInner->startWithTarget(m_pTarget);
}

void CCActionEase::stop()
{
    m_pInner->stop();
    CCActionInterval::stop();
}

void CCActionEase::update(float time)
{
    m_pInner->update(time);
}

CCActionInterval* CCActionEase::reverse()
{
    // The plain ease passes t through unchanged, so reversing only needs the reversed inner
    // action.
    return CCActionEase::create(m_pInner->reverse());
}

// ---- Rate eases ---------------------------------------------------------

CCEaseRateAction* CCEaseRateAction::create(CCActionInterval* pAction, float fRate)
{
    return makeRateEase<CCEaseRateAction>(pAction, fRate);
}

bool CCEaseRateAction::initWithAction(CCActionInterval* pAction, float fRate)
{
    if (!CCActionEase::initWithAction(pAction)) {
        return false;
    }
    m_fRate = fRate;
    return true;
}

CCObject* CCEaseRateAction::copyWithZone(CCZone* pZone)
{
    CCEaseRateAction* pCopy = actionCopyTarget<CCEaseRateAction>(pZone);
    CCZone zone(pCopy);
    CCActionEase::copyWithZone(&zone);
    // The rate is set after the base copy, since the CCActionEase copy path knows nothing of it.
    pCopy->m_fRate = m_fRate;
    return pCopy;
}

CCActionInterval* CCEaseRateAction::reverse()
{
    return CCEaseRateAction::create(m_pInner->reverse(), 1 / m_fRate);
}

CCEaseIn* CCEaseIn::create(CCActionInterval* pAction, float fRate)
{
    return makeRateEase<CCEaseIn>(pAction, fRate);
}

void CCEaseIn::update(float time)
{
    // With rate 2, t = 0.5 gives 0.25, so the inner action lags early and catches up. t = 0 and t
    // = 1 map to themselves for any positive rate.
    m_pInner->update(powf(time, m_fRate));
}

CCActionInterval* CCEaseIn::reverse()
{
    // The reverse stays an ease-in, but its curve t^(1/r) is the curve CCEaseOut draws with rate
    // r.
    return CCEaseIn::create(m_pInner->reverse(), 1 / m_fRate);
}

CCObject* CCEaseIn::copyWithZone(CCZone* pZone)
{
    return chainCopy<CCEaseIn, CCEaseRateAction>(this, pZone);
}

CCEaseOut* CCEaseOut::create(CCActionInterval* pAction, float fRate)
{
    return makeRateEase<CCEaseOut>(pAction, fRate);
}

void CCEaseOut::update(float time)
{
    // With rate 2, t = 0.25 gives 0.5, so the inner action runs ahead early.
    m_pInner->update(powf(time, 1 / m_fRate));
}

CCActionInterval* CCEaseOut::reverse()
{
    return CCEaseOut::create(m_pInner->reverse(), 1 / m_fRate);
}

CCObject* CCEaseOut::copyWithZone(CCZone* pZone)
{
    return chainCopy<CCEaseOut, CCEaseRateAction>(this, pZone);
}

CCEaseInOut* CCEaseInOut::create(CCActionInterval* pAction, float fRate)
{
    return makeRateEase<CCEaseInOut>(pAction, fRate);
}

void CCEaseInOut::update(float time)
{
    // Time is doubled so each half runs the rate curve over 0 to 1. Worked with rate 2: t = 0.25
    // gives 0.5 x 0.5^2 = 0.125, and t = 0.75 gives 1 - 0.125 = 0.875. At t = 0.5 the second
    // branch gives 1 - 0.5 = 0.5, so the halves meet.
    time *= 2;
    if (time < 1) {
        m_pInner->update(0.5f * powf(time, m_fRate));
    } else {
        m_pInner->update(1.0f - 0.5f * powf(2 - time, m_fRate));
    }
}

CCActionInterval* CCEaseInOut::reverse()
{
    // The rate is kept because the curve is point-symmetric about (0.5, 0.5): 1 - f(1 - t) equals
    // f(t).
    return CCEaseInOut::create(m_pInner->reverse(), m_fRate);
}

CCObject* CCEaseInOut::copyWithZone(CCZone* pZone)
{
    return chainCopy<CCEaseInOut, CCEaseRateAction>(this, pZone);
}

// ---- Exponential --------------------------------------------------------

CCEaseExponentialIn* CCEaseExponentialIn::create(CCActionInterval* pAction)
{
    return makeEase<CCEaseExponentialIn>(pAction);
}

void CCEaseExponentialIn::update(float time)
{
    // t = 0 is passed as exactly 0. Otherwise the value is 2^(10(t - 1)) minus 0.001, so t = 0.5
    // gives 0.03125 - 0.001 = 0.03025.
    m_pInner->update(time == 0 ? 0 : exp2f(10 * (time - 1)) - 0.001f);
}

CCActionInterval* CCEaseExponentialIn::reverse()
{
    return CCEaseExponentialOut::create(m_pInner->reverse());
}

CCObject* CCEaseExponentialIn::copyWithZone(CCZone* pZone)
{
    return chainCopy<CCEaseExponentialIn, CCActionEase>(this, pZone);
}

CCEaseExponentialOut* CCEaseExponentialOut::create(CCActionInterval* pAction)
{
    return makeEase<CCEaseExponentialOut>(pAction);
}

void CCEaseExponentialOut::update(float time)
{
    // t = 1 is passed as exactly 1. Otherwise the value is 1 - 2^(-10t): 0 at t = 0 and 0.96875 at
    // t = 0.5.
    m_pInner->update(time == 1 ? 1 : -exp2f(-10 * time) + 1);
}

CCActionInterval* CCEaseExponentialOut::reverse()
{
    return CCEaseExponentialIn::create(m_pInner->reverse());
}

CCObject* CCEaseExponentialOut::copyWithZone(CCZone* pZone)
{
    return chainCopy<CCEaseExponentialOut, CCActionEase>(this, pZone);
}

CCEaseExponentialInOut* CCEaseExponentialInOut::create(CCActionInterval* pAction)
{
    return makeEase<CCEaseExponentialInOut>(pAction);
}

void CCEaseExponentialInOut::update(float time)
{
    time *= 2;
    if (time < 1) {
        // Each half is an exponential curve scaled by 0.5. At t = 0.5, time is 1 and the second
        // branch gives 0.5 x (-1 + 2) = 0.5.
        time = 0.5f * exp2f(10 * (time - 1));
    } else {
        time = 0.5f * (-exp2f(-10 * (time - 1)) + 2);
    }
    m_pInner->update(time);
}

CCActionInterval* CCEaseExponentialInOut::reverse()
{
    return CCEaseExponentialInOut::create(m_pInner->reverse());
}

CCObject* CCEaseExponentialInOut::copyWithZone(CCZone* pZone)
{
    return chainCopy<CCEaseExponentialInOut, CCActionEase>(this, pZone);
}

// ---- Sine ---------------------------------------------------------------

CCEaseSineIn* CCEaseSineIn::create(CCActionInterval* pAction)
{
    return makeEase<CCEaseSineIn>(pAction);
}

void CCEaseSineIn::update(float time)
{
    // One minus a cosine, so t = 0 gives exactly 0.
    m_pInner->update(-1 * cosf(time * kHalfPi) + 1);
}

CCActionInterval* CCEaseSineIn::reverse()
{
    return CCEaseSineOut::create(m_pInner->reverse());
}

CCObject* CCEaseSineIn::copyWithZone(CCZone* pZone)
{
    return chainCopy<CCEaseSineIn, CCActionEase>(this, pZone);
}

CCEaseSineOut* CCEaseSineOut::create(CCActionInterval* pAction)
{
    return makeEase<CCEaseSineOut>(pAction);
}

void CCEaseSineOut::update(float time)
{
    m_pInner->update(sinf(time * kHalfPi));
}

CCActionInterval* CCEaseSineOut::reverse()
{
    return CCEaseSineIn::create(m_pInner->reverse());
}

CCObject* CCEaseSineOut::copyWithZone(CCZone* pZone)
{
    return chainCopy<CCEaseSineOut, CCActionEase>(this, pZone);
}

CCEaseSineInOut* CCEaseSineInOut::create(CCActionInterval* pAction)
{
    return makeEase<CCEaseSineInOut>(pAction);
}

void CCEaseSineInOut::update(float time)
{
    // t = 0 gives -0.5 x (1 - 1) = 0.
    m_pInner->update(-0.5f * (cosf(kPi * time) - 1));
}

CCActionInterval* CCEaseSineInOut::reverse()
{
    return CCEaseSineInOut::create(m_pInner->reverse());
}

CCObject* CCEaseSineInOut::copyWithZone(CCZone* pZone)
{
    return chainCopy<CCEaseSineInOut, CCActionEase>(this, pZone);
}

// ---- Elastic ------------------------------------------------------------

CCEaseElastic* CCEaseElastic::create(CCActionInterval* pAction, float fPeriod)
{
    return makeElasticEase<CCEaseElastic>(pAction, fPeriod);
}

bool CCEaseElastic::initWithAction(CCActionInterval* pAction, float fPeriod)
{
    if (!CCActionEase::initWithAction(pAction)) {
        return false;
    }
    m_fPeriod = fPeriod;
    return true;
}

CCObject* CCEaseElastic::copyWithZone(CCZone* pZone)
{
    CCEaseElastic* pCopy = actionCopyTarget<CCEaseElastic>(pZone);
    CCZone zone(pCopy);
    CCActionEase::copyWithZone(&zone);
    pCopy->m_fPeriod = m_fPeriod;
    return pCopy;
}

CCActionInterval* CCEaseElastic::reverse()
{
    // Only a plain CCEaseElastic returns null here; each elastic subclass overrides reverse, but a
    // caller reversing through a CCEaseElastic pointer must check for null.
    return nullptr;
}

CCEaseElasticIn* CCEaseElasticIn::create(CCActionInterval* pAction)
{
    // The default period is 0.3, as in the other elastic eases.
    return create(pAction, 0.3f);
}

CCEaseElasticIn* CCEaseElasticIn::create(CCActionInterval* pAction, float fPeriod)
{
    return makeElasticEase<CCEaseElasticIn>(pAction, fPeriod);
}

void CCEaseElasticIn::update(float time)
{
    float newT;
    // The ends are passed exactly, so the inner action starts at 0 and finishes at 1. Between them
    // the value oscillates around 0 with growing size and goes below 0.
    if (time == 0 || time == 1) {
        newT = time;
    } else {
        // With period 0.3, s = 0.075, a quarter of the sine's period.
        float s = m_fPeriod / 4;
        time = time - 1;
        // time is shifted to t - 1 first, so the exponential factor is 2^-10 at the start and 1 at
        // the end.
        newT = -exp2f(10 * time) * sinf((time - s) * kTwoPi / m_fPeriod);
    }
    m_pInner->update(newT);
}

CCActionInterval* CCEaseElasticIn::reverse()
{
    return CCEaseElasticOut::create(m_pInner->reverse(), m_fPeriod);
}

CCObject* CCEaseElasticIn::copyWithZone(CCZone* pZone)
{
    return chainCopy<CCEaseElasticIn, CCEaseElastic>(this, pZone);
}

CCEaseElasticOut* CCEaseElasticOut::create(CCActionInterval* pAction)
{
    return create(pAction, 0.3f);
}

CCEaseElasticOut* CCEaseElasticOut::create(CCActionInterval* pAction, float fPeriod)
{
    return makeElasticEase<CCEaseElasticOut>(pAction, fPeriod);
}

void CCEaseElasticOut::update(float time)
{
    float newT;
    if (time == 0 || time == 1) {
        newT = time;
    } else {
        float s = m_fPeriod / 4;
        // The factor 2^(-10t) decays from 1, so the oscillation around 1 is largest early and
        // fades toward the end.
        newT = exp2f(-10 * time) * sinf((time - s) * kTwoPi / m_fPeriod) + 1;
    }
    m_pInner->update(newT);
}

CCActionInterval* CCEaseElasticOut::reverse()
{
    return CCEaseElasticIn::create(m_pInner->reverse(), m_fPeriod);
}

CCObject* CCEaseElasticOut::copyWithZone(CCZone* pZone)
{
    return chainCopy<CCEaseElasticOut, CCEaseElastic>(this, pZone);
}

CCEaseElasticInOut* CCEaseElasticInOut::create(CCActionInterval* pAction)
{
    return create(pAction, 0.3f);
}

CCEaseElasticInOut* CCEaseElasticInOut::create(CCActionInterval* pAction, float fPeriod)
{
    return makeElasticEase<CCEaseElasticInOut>(pAction, fPeriod);
}

void CCEaseElasticInOut::update(float time)
{
    float newT;
    if (time == 0 || time == 1) {
        newT = time;
    } else {
        // The value is written back to m_fPeriod, so 0.45 persists for later updates and for
        // copies or reversals made afterwards. Without it the sine argument below would divide by
        // zero.
        if (m_fPeriod == 0) {
            m_fPeriod = 0.3f * 1.5f;
        }
        float s = m_fPeriod / 4;
        // time now runs from -1 to 1. The negative half is the elastic-in curve and the other half
        // the elastic-out curve, each scaled by 0.5, with the out half lifted to end at 1.
        time = time * 2 - 1;
        if (time < 0) {
            newT = -0.5f * exp2f(10 * time) * sinf((time - s) * kTwoPi / m_fPeriod);
        } else {
            newT = exp2f(-10 * time) * sinf((time - s) * kTwoPi / m_fPeriod) * 0.5f + 1;
        }
    }
    m_pInner->update(newT);
}

CCActionInterval* CCEaseElasticInOut::reverse()
{
    return CCEaseElasticInOut::create(m_pInner->reverse(), m_fPeriod);
}

CCObject* CCEaseElasticInOut::copyWithZone(CCZone* pZone)
{
    return chainCopy<CCEaseElasticInOut, CCEaseElastic>(this, pZone);
}

// ---- Bounce -------------------------------------------------------------

CCEaseBounce* CCEaseBounce::create(CCActionInterval* pAction)
{
    return makeEase<CCEaseBounce>(pAction);
}

float CCEaseBounce::bounceTime(float time)
{
    // The thresholds are compared in double precision.
    const double t = time;
    // All four parabolas use the factor 7.5625, which equals 2.75 squared, so each reaches 1 at
    // its edges. At t = 1/2.75 the first gives 1 and the second gives 0.25 + 0.75 = 1. At t = 1
    // the last gives 7.5625 x (0.125 / 2.75)^2 + 0.984375 = 1.
    if (t < 1 / 2.75) {
        return 7.5625f * time * time;
    } else if (t < 2 / 2.75) {
        time -= 1.5f / 2.75f;
        return 7.5625f * time * time + 0.75f;
    } else if (t < 2.5 / 2.75) {
        time -= 2.25f / 2.75f;
        return 7.5625f * time * time + 0.9375f;
    }
    time -= 2.625f / 2.75f;
    return 7.5625f * time * time + 0.984375f;
}

CCObject* CCEaseBounce::copyWithZone(CCZone* pZone)
{
    return chainCopy<CCEaseBounce, CCActionEase>(this, pZone);
}

CCActionInterval* CCEaseBounce::reverse()
{
    // A plain bounce passes t through, so its reverse is a plain bounce of the reversed inner
    // action.
    return CCEaseBounce::create(m_pInner->reverse());
}

CCEaseBounceIn* CCEaseBounceIn::create(CCActionInterval* pAction)
{
    return makeEase<CCEaseBounceIn>(pAction);
}

void CCEaseBounceIn::update(float time)
{
    // The out curve runs backwards in time and is flipped: t = 0 gives 1 - bounceTime(1) = 0, and
    // t = 1 gives 1 - bounceTime(0) = 1.
    m_pInner->update(1 - bounceTime(1 - time));
}

CCActionInterval* CCEaseBounceIn::reverse()
{
    return CCEaseBounceOut::create(m_pInner->reverse());
}

CCObject* CCEaseBounceIn::copyWithZone(CCZone* pZone)
{
    // Copying through CCEaseBounce, which adds no fields, reaches the CCActionEase copy of the
    // inner action.
    return chainCopy<CCEaseBounceIn, CCEaseBounce>(this, pZone);
}

CCEaseBounceOut* CCEaseBounceOut::create(CCActionInterval* pAction)
{
    return makeEase<CCEaseBounceOut>(pAction);
}

void CCEaseBounceOut::update(float time)
{
    m_pInner->update(bounceTime(time));
}

CCActionInterval* CCEaseBounceOut::reverse()
{
    return CCEaseBounceIn::create(m_pInner->reverse());
}

CCObject* CCEaseBounceOut::copyWithZone(CCZone* pZone)
{
    return chainCopy<CCEaseBounceOut, CCEaseBounce>(this, pZone);
}

CCEaseBounceInOut* CCEaseBounceInOut::create(CCActionInterval* pAction)
{
    return makeEase<CCEaseBounceInOut>(pAction);
}

void CCEaseBounceInOut::update(float time)
{
    float newT;
    // Each half runs at double speed. t = 0 gives (1 - bounceTime(1)) x 0.5 = 0, and t = 0.5 takes
    // the second branch: bounceTime(0) x 0.5 + 0.5 = 0.5.
    if (time < 0.5f) {
        time = time * 2;
        newT = (1 - bounceTime(1 - time)) * 0.5f;
    } else {
        newT = bounceTime(time * 2 - 1) * 0.5f + 0.5f;
    }
    m_pInner->update(newT);
}

CCActionInterval* CCEaseBounceInOut::reverse()
{
    return CCEaseBounceInOut::create(m_pInner->reverse());
}

CCObject* CCEaseBounceInOut::copyWithZone(CCZone* pZone)
{
    return chainCopy<CCEaseBounceInOut, CCEaseBounce>(this, pZone);
}

// ---- Back ---------------------------------------------------------------

CCEaseBackIn* CCEaseBackIn::create(CCActionInterval* pAction)
{
    return makeEase<CCEaseBackIn>(pAction);
}

void CCEaseBackIn::update(float time)
{
    // Worked: t = 0.5 gives 0.25 x (2.70158 x 0.5 - 1.70158), about -0.088, so the inner action
    // first moves backwards. t = 1 gives 2.70158 - 1.70158 = 1.
    m_pInner->update(time * time * ((kBackOvershoot + 1) * time - kBackOvershoot));
}

CCActionInterval* CCEaseBackIn::reverse()
{
    return CCEaseBackOut::create(m_pInner->reverse());
}

CCObject* CCEaseBackIn::copyWithZone(CCZone* pZone)
{
    return chainCopy<CCEaseBackIn, CCActionEase>(this, pZone);
}

CCEaseBackOut* CCEaseBackOut::create(CCActionInterval* pAction)
{
    return makeEase<CCEaseBackOut>(pAction);
}

void CCEaseBackOut::update(float time)
{
    time = time - 1;
    // With u = t - 1 the back-in curve is flipped. t = 0 gives (-2.70158 + 1.70158) + 1 = 0, and t
    // = 0.8 gives about 1.046, so the value overshoots 1 before settling.
    m_pInner->update(time * time * ((kBackOvershoot + 1) * time + kBackOvershoot) + 1);
}

CCActionInterval* CCEaseBackOut::reverse()
{
    return CCEaseBackIn::create(m_pInner->reverse());
}

CCObject* CCEaseBackOut::copyWithZone(CCZone* pZone)
{
    return chainCopy<CCEaseBackOut, CCActionEase>(this, pZone);
}

CCEaseBackInOut* CCEaseBackInOut::create(CCActionInterval* pAction)
{
    return makeEase<CCEaseBackInOut>(pAction);
}

void CCEaseBackInOut::update(float time)
{
    time = time * 2;
    // The halves are the back-in and back-out curves with time doubled and results halved. At t =
    // 0.5 the second branch, with time -1, gives (-(s + 1) + s) / 2 + 1 = 0.5.
    if (time < 1) {
        m_pInner->update((time * time * ((kBackInOutOvershoot + 1) * time - kBackInOutOvershoot)) / 2);
    } else {
        time = time - 2;
        m_pInner->update((time * time * ((kBackInOutOvershoot + 1) * time + kBackInOutOvershoot)) / 2 + 1);
    }
}

CCActionInterval* CCEaseBackInOut::reverse()
{
    return CCEaseBackInOut::create(m_pInner->reverse());
}

CCObject* CCEaseBackInOut::copyWithZone(CCZone* pZone)
{
    return chainCopy<CCEaseBackInOut, CCActionEase>(this, pZone);
}

} // namespace engine
