#pragma once

// Animates a named float property of a target that implements
// CCActionTweenDelegate: every update hands the delegate the current value
// and the property's name. A target that is not a delegate is refused at
// the start (logged) and left alone.

#include <string>

#include "engine/actions/CCActionInterval.h"

namespace engine {

class CCActionTweenDelegate {
public:
    virtual ~CCActionTweenDelegate() {}
    virtual void updateTweenAction(float value, const char* key) = 0;
};

class CCActionTween : public CCActionInterval {
public:
    CCActionTween() : m_fFrom(0), m_fTo(0), m_fDelta(0) {}

    static CCActionTween* create(float aDuration, const char* key, float from, float to);
    bool initWithDuration(float aDuration, const char* key, float from, float to);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void update(float dt) override;
    // From `to` back to `from`.
    CCActionInterval* reverse() override;

protected:
    std::string m_strKey;
    float m_fFrom;
    float m_fTo;
    float m_fDelta;
};

} // namespace engine
