#pragma once

// Eases: interval actions that run an inner interval action on a remapped
// time. Updated at t (0 to 1), an ease updates its inner action with f(t),
// f being its curve; it takes the inner action's duration, starts and stops
// the inner action with itself, and reverses into the mirrored ease of the
// reversed inner action. A copy holds a copy of the inner action, so it can
// run beside its source.
//
// All arithmetic is single precision (powf, exp2f, sinf, cosf), with the
// single-precision constants written below.

#include "engine/actions/CCActionInterval.h"

namespace engine {

class CCActionEase : public CCActionInterval {
public:
    CCActionEase() : m_pInner(nullptr) {}
    ~CCActionEase() override;

    // Null when the init fails.
    static CCActionEase* create(CCActionInterval* pAction);
    // Takes the inner action's duration (the epsilon for 0); retains it.
    bool initWithAction(CCActionInterval* pAction);

    virtual CCActionInterval* getInnerAction();

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void stop(void) override;
    void update(float time) override;
    CCActionInterval* reverse(void) override;

protected:
    CCActionInterval* m_pInner;
};

// An ease with a rate, the exponent of the rate curves.
class CCEaseRateAction : public CCActionEase {
public:
    CCEaseRateAction() : m_fRate(0) {}
    static CCEaseRateAction* create(CCActionInterval* pAction, float fRate);
    bool initWithAction(CCActionInterval* pAction, float fRate);

    float getRate() const { return m_fRate; }
    void setRate(float rate) { m_fRate = rate; }

    CCObject* copyWithZone(CCZone* pZone) override;
    // Rate 1/r.
    CCActionInterval* reverse(void) override;

protected:
    float m_fRate;
};

class CCEaseIn : public CCEaseRateAction {
public:
    static CCEaseIn* create(CCActionInterval* pAction, float fRate);
    void update(float time) override;
    CCActionInterval* reverse(void) override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

class CCEaseOut : public CCEaseRateAction {
public:
    static CCEaseOut* create(CCActionInterval* pAction, float fRate);
    void update(float time) override;
    CCActionInterval* reverse(void) override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

class CCEaseInOut : public CCEaseRateAction {
public:
    static CCEaseInOut* create(CCActionInterval* pAction, float fRate);
    void update(float time) override;
    // The same rate.
    CCActionInterval* reverse(void) override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

class CCEaseExponentialIn : public CCActionEase {
public:
    static CCEaseExponentialIn* create(CCActionInterval* pAction);
    void update(float time) override;
    CCActionInterval* reverse(void) override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

class CCEaseExponentialOut : public CCActionEase {
public:
    static CCEaseExponentialOut* create(CCActionInterval* pAction);
    void update(float time) override;
    CCActionInterval* reverse(void) override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

class CCEaseExponentialInOut : public CCActionEase {
public:
    static CCEaseExponentialInOut* create(CCActionInterval* pAction);
    void update(float time) override;
    CCActionInterval* reverse(void) override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

class CCEaseSineIn : public CCActionEase {
public:
    static CCEaseSineIn* create(CCActionInterval* pAction);
    void update(float time) override;
    CCActionInterval* reverse(void) override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

class CCEaseSineOut : public CCActionEase {
public:
    static CCEaseSineOut* create(CCActionInterval* pAction);
    void update(float time) override;
    CCActionInterval* reverse(void) override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

class CCEaseSineInOut : public CCActionEase {
public:
    static CCEaseSineInOut* create(CCActionInterval* pAction);
    void update(float time) override;
    CCActionInterval* reverse(void) override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

// An ease with a period; used alone it passes t through.
class CCEaseElastic : public CCActionEase {
public:
    CCEaseElastic() : m_fPeriod(0.3f) {}
    static CCEaseElastic* create(CCActionInterval* pAction, float fPeriod);
    bool initWithAction(CCActionInterval* pAction, float fPeriod = 0.3f);

    float getPeriod() const { return m_fPeriod; }
    void setPeriod(float fPeriod) { m_fPeriod = fPeriod; }

    CCObject* copyWithZone(CCZone* pZone) override;
    // None: null.
    CCActionInterval* reverse(void) override;

protected:
    float m_fPeriod;
};

class CCEaseElasticIn : public CCEaseElastic {
public:
    static CCEaseElasticIn* create(CCActionInterval* pAction);
    static CCEaseElasticIn* create(CCActionInterval* pAction, float fPeriod);
    void update(float time) override;
    CCActionInterval* reverse(void) override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

class CCEaseElasticOut : public CCEaseElastic {
public:
    static CCEaseElasticOut* create(CCActionInterval* pAction);
    static CCEaseElasticOut* create(CCActionInterval* pAction, float fPeriod);
    void update(float time) override;
    CCActionInterval* reverse(void) override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

// A period of 0 becomes 0.3 x 1.5 at the first update inside the run.
class CCEaseElasticInOut : public CCEaseElastic {
public:
    static CCEaseElasticInOut* create(CCActionInterval* pAction);
    static CCEaseElasticInOut* create(CCActionInterval* pAction, float fPeriod);
    void update(float time) override;
    CCActionInterval* reverse(void) override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

// The bounce curve; used alone it passes t through.
class CCEaseBounce : public CCActionEase {
public:
    static CCEaseBounce* create(CCActionInterval* pAction);
    float bounceTime(float time);
    CCObject* copyWithZone(CCZone* pZone) override;
    CCActionInterval* reverse(void) override;
};

class CCEaseBounceIn : public CCEaseBounce {
public:
    static CCEaseBounceIn* create(CCActionInterval* pAction);
    void update(float time) override;
    CCActionInterval* reverse(void) override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

class CCEaseBounceOut : public CCEaseBounce {
public:
    static CCEaseBounceOut* create(CCActionInterval* pAction);
    void update(float time) override;
    CCActionInterval* reverse(void) override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

class CCEaseBounceInOut : public CCEaseBounce {
public:
    static CCEaseBounceInOut* create(CCActionInterval* pAction);
    void update(float time) override;
    CCActionInterval* reverse(void) override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

class CCEaseBackIn : public CCActionEase {
public:
    static CCEaseBackIn* create(CCActionInterval* pAction);
    void update(float time) override;
    CCActionInterval* reverse(void) override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

class CCEaseBackOut : public CCActionEase {
public:
    static CCEaseBackOut* create(CCActionInterval* pAction);
    void update(float time) override;
    CCActionInterval* reverse(void) override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

class CCEaseBackInOut : public CCActionEase {
public:
    static CCEaseBackInOut* create(CCActionInterval* pAction);
    void update(float time) override;
    CCActionInterval* reverse(void) override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

} // namespace engine
