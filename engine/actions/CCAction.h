#pragma once

// The base of everything a node can run through its action manager: an
// action is started on a target, stepped once per frame with the frame's
// delta time until it reports that it is done, then stopped.

#include "engine/base/CCObject.h"

namespace engine {

class CCNode;

enum {
    // The tag of an action that has none.
    kCCActionTagInvalid = -1,
};

class CCAction : public CCObject {
public:
    CCAction();
    ~CCAction() override;

    // Autoreleased action that does nothing and is done at once.
    static CCAction* create();

    // True when the action has finished; the action manager then stops and
    // removes it. The base action is always done.
    virtual bool isDone(void);
    // Called by the action manager when the action starts on pTarget.
    virtual void startWithTarget(CCNode* pTarget);
    // Called when the action finishes or is removed while running; the
    // target is forgotten.
    virtual void stop(void);
    // Called once per frame with the elapsed seconds.
    virtual void step(float dt);
    // Called with the progress from 0 to 1 by time-based actions.
    void update(float time) override;

    CCNode* getTarget() const { return m_pTarget; }
    void setTarget(CCNode* pTarget) { m_pTarget = pTarget; }
    CCNode* getOriginalTarget() const { return m_pOriginalTarget; }
    void setOriginalTarget(CCNode* pOriginalTarget) { m_pOriginalTarget = pOriginalTarget; }
    int getTag() const { return m_nTag; }
    void setTag(int nTag) { m_nTag = nTag; }

protected:
    // Neither is retained: the target owns its actions through the action
    // manager, not the other way round.
    CCNode* m_pOriginalTarget;
    CCNode* m_pTarget;
    int m_nTag;
};

} // namespace engine
