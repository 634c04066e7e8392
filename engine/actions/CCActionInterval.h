#pragma once

// Actions that last a given time, and the composites that build larger
// actions out of smaller ones.
//
// CCActionInterval turns the frame times of step() into a normalised time:
// the first step after a start counts no time and updates with 0, the last
// updates with exactly 1. A duration of 0 is stored as the single-precision
// epsilon so that the division is defined.
//
// Composites: CCSequence (one after the other), CCSpawn (both at once, the
// shorter padded with a delay), CCRepeat (n times), CCRepeatForever,
// CCReverseTime (played backwards), CCDelayTime (waits), ExtraAction (the
// filler partner of a single action) and CCTargetedAction (runs an action
// on a fixed node).

#include <cstdarg>

#include "engine/actions/CCAction.h"

namespace engine {

class CCArray;

// The smallest duration an interval action stores.
extern const float kCCActionMinDuration;

class CCActionInterval : public CCFiniteTimeAction {
public:
    CCActionInterval() : m_elapsed(0), m_bFirstTick(true) {}

    static CCActionInterval* create(float d);
    // Always true.
    bool initWithDuration(float d);

    float getElapsed(void) const { return m_elapsed; }

    CCObject* copyWithZone(CCZone* pZone) override;
    bool isDone(void) override;
    void step(float dt) override;
    void startWithTarget(CCNode* pTarget) override;
    // Null: a plain interval action has no reverse.
    CCActionInterval* reverse(void) override;

    // Grid effects with an amplitude override these; here they do nothing.
    virtual void setAmplitudeRate(float amp);
    virtual float getAmplitudeRate(void);

protected:
    float m_elapsed;
    bool m_bFirstTick;
};

class CCSequence : public CCActionInterval {
public:
    CCSequence() : m_split(0), m_last(-1) { m_pActions[0] = m_pActions[1] = nullptr; }
    ~CCSequence() override;

    // Null when pAction1 is null; the list ends with a null. One action is
    // paired with an ExtraAction; more are folded from the left.
    static CCSequence* create(CCFiniteTimeAction* pAction1, ...);
    static CCSequence* createWithVariableList(CCFiniteTimeAction* pAction1, va_list args);
    // Null for an empty array.
    static CCSequence* create(CCArray* arrayOfActions);
    // Both must not be null.
    static CCSequence* createWithTwoActions(CCFiniteTimeAction* pActionOne, CCFiniteTimeAction* pActionTwo);
    bool initWithTwoActions(CCFiniteTimeAction* pActionOne, CCFiniteTimeAction* pActionTwo);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void stop(void) override;
    void update(float t) override;
    CCActionInterval* reverse(void) override;

protected:
    CCFiniteTimeAction* m_pActions[2];
    float m_split;
    int m_last;
};

class CCRepeat : public CCActionInterval {
public:
    CCRepeat() : m_uTimes(0), m_uTotal(0), m_bActionInstant(false), m_bInnerRunning(false), m_pInnerAction(nullptr) {}
    ~CCRepeat() override;

    // Runs the action exactly times times (an instant action too).
    static CCRepeat* create(CCFiniteTimeAction* pAction, unsigned int times);
    bool initWithAction(CCFiniteTimeAction* pAction, unsigned int times);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void stop(void) override;
    void update(float dt) override;
    bool isDone(void) override;
    CCActionInterval* reverse(void) override;

    CCFiniteTimeAction* getInnerAction() { return m_pInnerAction; }
    void setInnerAction(CCFiniteTimeAction* pAction);

protected:
    unsigned int m_uTimes;
    // Repetitions completed since the start.
    unsigned int m_uTotal;
    bool m_bActionInstant;
    // The inner action has been started and not stopped since.
    bool m_bInnerRunning;
    CCFiniteTimeAction* m_pInnerAction;
};

// Repeats an interval action until it is removed; the time a cycle
// overshoots is carried into the next, so cycles do not drift.
class CCRepeatForever : public CCActionInterval {
public:
    CCRepeatForever() : m_pInnerAction(nullptr) {}
    ~CCRepeatForever() override;

    static CCRepeatForever* create(CCActionInterval* pAction);
    bool initWithAction(CCActionInterval* pAction);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void step(float dt) override;
    // Never: it ends only when removed.
    bool isDone(void) override;
    CCActionInterval* reverse(void) override;

    CCActionInterval* getInnerAction() { return m_pInnerAction; }
    void setInnerAction(CCActionInterval* pAction);

protected:
    CCActionInterval* m_pInnerAction;
};

class CCSpawn : public CCActionInterval {
public:
    CCSpawn() : m_pOne(nullptr), m_pTwo(nullptr) {}
    ~CCSpawn() override;

    // The same null and single-action rules and left fold as the sequence.
    static CCSpawn* create(CCFiniteTimeAction* pAction1, ...);
    static CCSpawn* createWithVariableList(CCFiniteTimeAction* pAction1, va_list args);
    static CCSpawn* create(CCArray* arrayOfActions);
    static CCSpawn* createWithTwoActions(CCFiniteTimeAction* pAction1, CCFiniteTimeAction* pAction2);
    // The shorter action is followed by a delay up to the longer one's end.
    bool initWithTwoActions(CCFiniteTimeAction* pAction1, CCFiniteTimeAction* pAction2);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void stop(void) override;
    void update(float time) override;
    CCActionInterval* reverse(void) override;

protected:
    CCFiniteTimeAction* m_pOne;
    CCFiniteTimeAction* m_pTwo;
};

// Waits; its update does nothing.
class CCDelayTime : public CCActionInterval {
public:
    static CCDelayTime* create(float d);
    void update(float time) override;
    CCActionInterval* reverse(void) override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

// Plays an action backwards: the inner action sees 1 - t.
class CCReverseTime : public CCActionInterval {
public:
    CCReverseTime() : m_pOther(nullptr) {}
    ~CCReverseTime() override;

    static CCReverseTime* create(CCFiniteTimeAction* pAction);
    bool initWithAction(CCFiniteTimeAction* pAction);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void stop(void) override;
    void update(float time) override;
    // An autoreleased copy of the inner action.
    CCActionInterval* reverse(void) override;

protected:
    CCFiniteTimeAction* m_pOther;
};

// The partner of a single action in a sequence or spawn: duration 0, does
// nothing, done from the start.
class ExtraAction : public CCFiniteTimeAction {
public:
    static ExtraAction* create();
    CCObject* copyWithZone(CCZone* pZone) override;
    ExtraAction* reverse(void) override;
    void update(float time) override;
    void step(float dt) override;
};

// Runs an action on a fixed node (retained; null allowed) instead of on the
// node that runs the targeted action, so that one sequence can drive several
// nodes.
class CCTargetedAction : public CCActionInterval {
public:
    CCTargetedAction() : m_pForcedTarget(nullptr), m_pAction(nullptr) {}
    ~CCTargetedAction() override;

    static CCTargetedAction* create(CCNode* pTarget, CCFiniteTimeAction* pAction);
    bool initWithTarget(CCNode* pTarget, CCFiniteTimeAction* pAction);

    virtual CCNode* getForcedTarget() { return m_pForcedTarget; }
    virtual void setForcedTarget(CCNode* pForcedTarget);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    // Stops the inner action only; this action's own target stays.
    void stop(void) override;
    void update(float time) override;

protected:
    CCNode* m_pForcedTarget;
    CCFiniteTimeAction* m_pAction;
};

} // namespace engine
