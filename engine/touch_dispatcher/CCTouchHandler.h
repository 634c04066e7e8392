#pragma once

// The dispatcher's record of one registered delegate: its priority (lower
// values are served first) and, for targeted delegates, the swallow flag and
// the touches the delegate has claimed.

#include "engine/base/CCObject.h"
#include "engine/touch_dispatcher/CCTouchDelegateProtocol.h"

namespace engine {

class CCSet;

class CCTouchHandler : public CCObject {
public:
    CCTouchHandler();
    // Releases the delegate's object.
    ~CCTouchHandler() override;

    // Stores the delegate (its CCObject side is retained while the handler
    // lives) and the priority. Answers true.
    virtual bool initWithDelegate(CCTouchDelegate* pDelegate, int nPriority);

    CCTouchDelegate* getDelegate() const { return m_pDelegate; }
    void setDelegate(CCTouchDelegate* pDelegate);
    int getPriority() const { return m_nPriority; }
    void setPriority(int nPriority) { m_nPriority = nPriority; }
    int getEnabledSelectors() const { return m_nEnabledSelectors; }
    void setEnalbedSelectors(int nValue) { m_nEnabledSelectors = nValue; }

protected:
    CCTouchDelegate* m_pDelegate;
    int m_nPriority;
    int m_nEnabledSelectors;
};

// A delegate that receives whole touch sets.
class CCStandardTouchHandler : public CCTouchHandler {
public:
    // Autoreleased; null when the delegate is null.
    static CCStandardTouchHandler* handlerWithDelegate(CCTouchDelegate* pDelegate, int nPriority);
};

// A delegate that receives one touch at a time and may swallow the touches
// it claims.
class CCTargetedTouchHandler : public CCTouchHandler {
public:
    CCTargetedTouchHandler();
    ~CCTargetedTouchHandler() override;

    // Autoreleased; null when the delegate is null.
    static CCTargetedTouchHandler* handlerWithDelegate(CCTouchDelegate* pDelegate, int nPriority, bool bSwallow);
    bool initWithDelegate(CCTouchDelegate* pDelegate, int nPriority, bool bSwallow);
    using CCTouchHandler::initWithDelegate;

    bool isSwallowsTouches() const { return m_bSwallowsTouches; }
    void setSwallowsTouches(bool bSwallowsTouches) { m_bSwallowsTouches = bSwallowsTouches; }
    // The touches this delegate claimed and has not yet seen end.
    CCSet* getClaimedTouches() const { return m_pClaimedTouches; }

private:
    bool m_bSwallowsTouches;
    CCSet* m_pClaimedTouches;
};

} // namespace engine
