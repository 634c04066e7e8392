#pragma once

// Actions on a progress timer's percentage: CCProgressTo runs from the
// timer's current percentage (a full bar starts again from empty) to a
// target; CCProgressFromTo runs between two given percentages. A node that
// is not a progress timer is left alone (logged at the start).

#include "engine/actions/CCActionInterval.h"

namespace engine {

class CCProgressTimer;

class CCProgressTo : public CCActionInterval {
public:
    CCProgressTo() : m_fTo(0), m_fFrom(0) {}
    static CCProgressTo* create(float duration, float fPercent);
    bool initWithDuration(float duration, float fPercent);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void update(float time) override;

protected:
    float m_fTo;
    float m_fFrom;
};

class CCProgressFromTo : public CCActionInterval {
public:
    CCProgressFromTo() : m_fTo(0), m_fFrom(0) {}
    static CCProgressFromTo* create(float duration, float fFromPercentage, float fToPercentage);
    bool initWithDuration(float duration, float fFromPercentage, float fToPercentage);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void update(float time) override;
    // From the end percentage back to the start one.
    CCActionInterval* reverse(void) override;

protected:
    float m_fTo;
    float m_fFrom;
};

} // namespace engine
