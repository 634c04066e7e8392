#pragma once

// The base of everything a node can run through its action manager: an
// action is started on a target, stepped once per frame with the frame's
// delta time until it reports that it is done, then stopped. Timed actions
// turn the frame times into a normalised time from 0 to 1 and hand that to
// update(); only step() sees seconds.
//
// Copies: copy() gives a new, unstarted action of the same class with the
// same construction parameters, owned by the caller. A class's
// copyWithZone() fills the zone's object when a subclass has already made
// it, or makes one of its own class, lets its parent fill the parent's
// fields, then fills its own.
//
// Also here: CCSpeed, which runs an interval action at a scaled rate, and
// CCFollow, which keeps another node in the middle of the screen.

#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"

namespace engine {

class CCNode;
class CCActionInterval;

enum {
    // The tag of an action that has none.
    kCCActionTagInvalid = -1,
};

// The object a copyWithZone() fills: the one in the zone when a subclass
// made it, else a new T.
template <class T>
T* actionCopyTarget(CCZone* pZone)
{
    return (pZone && pZone->m_pCopyObject) ? static_cast<T*>(pZone->m_pCopyObject) : new T();
}

class CCAction : public CCObject {
public:
    CCAction();
    ~CCAction() override;

    // Autoreleased action that does nothing and is done at once.
    static CCAction* create();

    // Copies the tag into the zone's object (or a new plain action).
    CCObject* copyWithZone(CCZone* pZone) override;

    // True when the action has finished; the action manager then stops and
    // removes it. The base action is always done.
    virtual bool isDone(void);
    // Called by the action manager when the action starts on pTarget.
    virtual void startWithTarget(CCNode* pTarget);
    // Called when the action finishes by itself; the target is forgotten,
    // the original target is kept.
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

// An action with a duration in seconds, which can be played backwards.
class CCFiniteTimeAction : public CCAction {
public:
    CCFiniteTimeAction() : m_fDuration(0) {}
    ~CCFiniteTimeAction() override {}

    float getDuration() const { return m_fDuration; }
    void setDuration(float duration) { m_fDuration = duration; }

    // A new autoreleased action that plays this one backwards; null for
    // actions without a reverse.
    virtual CCFiniteTimeAction* reverse(void);

protected:
    float m_fDuration;
};

// Runs an interval action with every frame's time multiplied by a factor.
class CCSpeed : public CCAction {
public:
    CCSpeed() : m_fSpeed(1), m_pInnerAction(nullptr) {}
    ~CCSpeed() override;

    // Autoreleased; retains the action (which must not be null).
    static CCSpeed* create(CCActionInterval* pAction, float fSpeed);
    bool initWithAction(CCActionInterval* pAction, float fSpeed);

    float getSpeed() const { return m_fSpeed; }
    // Takes effect from the next frame.
    void setSpeed(float fSpeed) { m_fSpeed = fSpeed; }
    CCActionInterval* getInnerAction() const { return m_pInnerAction; }
    void setInnerAction(CCActionInterval* pAction);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void stop() override;
    void step(float dt) override;
    bool isDone(void) override;
    // A speed action of the same rate around the inner action's reverse;
    // null when the inner action has none.
    virtual CCSpeed* reverse(void);

protected:
    float m_fSpeed;
    CCActionInterval* m_pInnerAction;
};

// Moves its target (typically a layer) every frame so that the followed
// node stays in the middle of the window, optionally clamped so that the
// window never leaves a world rectangle. Ends when the followed node stops
// running.
class CCFollow : public CCAction {
public:
    CCFollow();
    ~CCFollow() override;

    // The rectangle (0, 0, 0, 0) means no boundary. The followed node is
    // retained and must not be null.
    static CCFollow* create(CCNode* pFollowedNode, const CCRect& rect = CCRect());
    bool initWithTarget(CCNode* pFollowedNode, const CCRect& rect = CCRect());

    bool isBoundarySet() const { return m_bBoundarySet; }
    void setBoudarySet(bool bValue) { m_bBoundarySet = bValue; }

    // The copy follows the same node within the same boundary.
    CCObject* copyWithZone(CCZone* pZone) override;
    void step(float dt) override;
    bool isDone(void) override;
    void stop(void) override;

protected:
    CCNode* m_pobFollowedNode;
    bool m_bBoundarySet;
    // The clamped range shrank to one point: the target stays where it is.
    bool m_bBoundaryFullyCovered;
    CCPoint m_obHalfScreenSize;
    CCPoint m_obFullScreenSize;
    float m_fLeftBoundary;
    float m_fRightBoundary;
    float m_fTopBoundary;
    float m_fBottomBoundary;
    // The rectangle given at initialisation, for copies.
    CCRect m_obWorldRect;
};

} // namespace engine
