#pragma once

// Pooled actions: drop-in variants of the engine's actions taken from object
// pools (see CPObjectPool.h), plus CPSequence, a flat sequence, and
// CPTintTo's add-colour variant. Every create() hands out an object with
// reference count 1 held by its pool, not autoreleased: running it (or any
// other retain) keeps it; once only the pool holds it again it is reset and
// handed out anew. A create whose engine initialiser fails gives null; the
// object goes back to its pool at a later recycling step.
#include <vector>

#include "Classes/CPObjectPool.h"
#include "engine/actions/CCActionFadeTint.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/actions/CCActionTransform.h"

namespace engine {
class CCArray;
}

// What every pooled action shares: its pool slot, how a new one is built,
// and the reset that clears its target (and its tag, so that a stale tag
// never finds the next user's action).
template <class Self, class Base, CPPoolSlot Slot>
class CPPooledAction : public Base {
public:
    static constexpr CPPoolSlot kPoolSlot = Slot;
    static Self* poolConstruct() { return new Self(); }
    void Reset() { clearTarget(); }

protected:
    static Self* take() { return cpPool<Self>().alloc(); }
    void clearTarget()
    {
        this->engine::CCAction::startWithTarget(nullptr);
        this->setTag(engine::kCCActionTagInvalid);
    }
};

class CPMoveTo : public CPPooledAction<CPMoveTo, engine::CCMoveTo, kCPPoolMoveTo> {
public:
    static CPMoveTo* create(float duration, const engine::CCPoint& position);
};

class CPMoveBy : public CPPooledAction<CPMoveBy, engine::CCMoveBy, kCPPoolMoveBy> {
public:
    static CPMoveBy* create(float duration, const engine::CCPoint& delta);
};

class CPJumpTo : public CPPooledAction<CPJumpTo, engine::CCJumpTo, kCPPoolJumpTo> {
public:
    static CPJumpTo* create(float duration, const engine::CCPoint& position, float height, int jumps);
};

class CPFadeOut : public CPPooledAction<CPFadeOut, engine::CCFadeOut, kCPPoolFadeOut> {
public:
    static CPFadeOut* create(float duration);
};

class CPFadeIn : public CPPooledAction<CPFadeIn, engine::CCFadeIn, kCPPoolFadeIn> {
public:
    static CPFadeIn* create(float duration);
};

class CPRemoveSelf : public CPPooledAction<CPRemoveSelf, engine::CCRemoveSelf, kCPPoolRemoveSelf> {
public:
    static CPRemoveSelf* create(bool cleanup = true);
};

class CPScaleTo : public CPPooledAction<CPScaleTo, engine::CCScaleTo, kCPPoolScaleTo> {
public:
    static CPScaleTo* create(float duration, float scale);
    static CPScaleTo* create(float duration, float scaleX, float scaleY);
};

class CPRotateTo : public CPPooledAction<CPRotateTo, engine::CCRotateTo, kCPPoolRotateTo> {
public:
    static CPRotateTo* create(float duration, float angle);
};

class CPRotateBy : public CPPooledAction<CPRotateBy, engine::CCRotateBy, kCPPoolRotateBy> {
public:
    static CPRotateBy* create(float duration, float angle);
};

class CPDelayTime : public CPPooledAction<CPDelayTime, engine::CCDelayTime, kCPPoolDelayTime> {
public:
    static CPDelayTime* create(float duration);
};

class CPHide : public CPPooledAction<CPHide, engine::CCHide, kCPPoolHide> {
public:
    static CPHide* create();
};

class CPShow : public CPPooledAction<CPShow, engine::CCShow, kCPPoolShow> {
public:
    static CPShow* create();
};

class CPRepeatForever : public CPPooledAction<CPRepeatForever, engine::CCRepeatForever, kCPPoolRepeatForever> {
public:
    static CPRepeatForever* create(engine::CCActionInterval* inner);
    // Also lets go of the inner action.
    void Reset();
};

class CPSpeed : public CPPooledAction<CPSpeed, engine::CCSpeed, kCPPoolSpeed> {
public:
    static CPSpeed* create(engine::CCActionInterval* inner, float speed);
    // Speed 0, inner action let go.
    void Reset();
};

// The call-function resets: target, selector target and selectors cleared,
// the script handler given back to the script engine.
template <class Self, class Base, CPPoolSlot Slot>
class CPPooledCallFunc : public CPPooledAction<Self, Base, Slot> {
public:
    void Reset();
};

class CPCallFunc : public CPPooledCallFunc<CPCallFunc, engine::CCCallFunc, kCPPoolCallFunc> {
public:
    // Null when initWithTarget fails.
    static CPCallFunc* create(engine::CCObject* selectorTarget, engine::SEL_CallFunc selector);
    static CPCallFunc* create(int scriptHandler);
};

// Recycled like the other pools, so that making one per effect does not
// grow its pool for the rest of the run.
class CPCallFuncN : public CPPooledCallFunc<CPCallFuncN, engine::CCCallFuncN, kCPPoolCallFuncN> {
public:
    static CPCallFuncN* create(int scriptHandler);
};

// One action after the other, all held flat by the sequence (however many
// are given). Its duration is the sum of theirs; one frame may run through
// several short ones.
class CPSequence : public CPPooledAction<CPSequence, engine::CCActionInterval, kCPPoolSequence> {
public:
    ~CPSequence() override;

    // The null-terminated list; never null (an empty list gives an empty
    // sequence, which finishes at once).
    static CPSequence* create(engine::CCFiniteTimeAction* first, ...);
    // The array's finite-time actions in order (other entries are skipped).
    static CPSequence* create(engine::CCArray* actions);

    // Target cleared, every held action released, back to empty.
    void Reset();

    int actionCount() const { return static_cast<int>(m_actions.size()); }
    engine::CCFiniteTimeAction* actionAt(int index) const;

    void startWithTarget(engine::CCNode* target) override;
    void update(float t) override;
    void stop() override;

private:
    void hold(engine::CCFiniteTimeAction* action);
    void start();  // the duration from the held actions

    std::vector<engine::CCFiniteTimeAction*> m_actions;  // retained
    int m_index = 0;
    float m_used = 0;  // time taken by the finished actions
};

// A tint; in add-colour mode it animates the target's add colour
// (CCAddColorProtocol) instead of its colour.
class CPTintTo : public CPPooledAction<CPTintTo, engine::CCTintTo, kCPPoolTintTo> {
public:
    static CPTintTo* create(float duration, unsigned char red, unsigned char green, unsigned char blue);
    static CPTintTo* createForAddColor(float duration, unsigned char red, unsigned char green, unsigned char blue);

    bool isAddColorMode() const { return m_addColorMode; }
    void Reset();

    void startWithTarget(engine::CCNode* target) override;
    void update(float t) override;

private:
    bool m_addColorMode = false;
};
