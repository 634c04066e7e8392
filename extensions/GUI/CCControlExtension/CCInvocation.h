#pragma once

// A target-action pair kept by a control for one of its events: calling it
// runs the action on the target with the sender and the event.

#include "engine/base/CCObject.h"

namespace engine {
namespace extension {

// A control handler: a member function taking the sender and the event.
typedef void (CCObject::*SEL_CCControlHandler)(CCObject*, unsigned int);

#define cccontrol_selector(_SELECTOR) (engine::extension::SEL_CCControlHandler)(&_SELECTOR)

class CCInvocation : public CCObject {
public:
    // An autoreleased invocation holding the three values; the target is
    // not retained.
    static CCInvocation* create(CCObject* target, SEL_CCControlHandler action, unsigned int controlEvent);
    CCInvocation(CCObject* target, SEL_CCControlHandler action, unsigned int controlEvent);

    virtual SEL_CCControlHandler getAction() { return m_action; }
    virtual CCObject* getTarget() { return m_target; }
    virtual unsigned int getControlEvent() { return m_controlEvent; }

    // Calls the action on the target with (sender, the invocation's event);
    // nothing when either is null.
    void invoke(CCObject* sender);

protected:
    SEL_CCControlHandler m_action;
    CCObject* m_target;
    unsigned int m_controlEvent;
};

} // namespace extension
} // namespace engine
