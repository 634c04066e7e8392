#pragma once

// The keypad dispatcher's record of one registered delegate. The delegate's
// CCObject side is retained while the handler lives.

#include "engine/base/CCObject.h"
#include "engine/keypad_dispatcher/CCKeypadDelegate.h"

namespace engine {

class CCKeypadHandler : public CCObject {
public:
    CCKeypadHandler();
    ~CCKeypadHandler() override;

    // Autoreleased handler of the delegate; null when initWithDelegate fails.
    static CCKeypadHandler* handlerWithDelegate(CCKeypadDelegate* pDelegate);

    // Stores and retains the delegate. False for a null delegate.
    virtual bool initWithDelegate(CCKeypadDelegate* pDelegate);

    CCKeypadDelegate* getDelegate() const { return m_pDelegate; }
    void setDelegate(CCKeypadDelegate* pDelegate);

private:
    CCKeypadHandler(const CCKeypadHandler&) = delete;
    CCKeypadHandler& operator=(const CCKeypadHandler&) = delete;

    CCKeypadDelegate* m_pDelegate;
};

} // namespace engine
