#pragma once

// Instant actions: done in one update, at once. They are the steps of a
// sequence that show or hide a node, place it, remove it from its parent or
// call back into the program or a script. step() calls update(1) whatever
// the frame's time; inside a sequence the sequence starts, updates (with 1)
// and stops them itself.

#include "engine/actions/CCAction.h"
#include "engine/support/ccTypeInfo.h"

namespace engine {

class CCActionInstant : public CCFiniteTimeAction {
public:
    CCActionInstant() {}
    ~CCActionInstant() override {}

    CCObject* copyWithZone(CCZone* pZone) override;
    bool isDone(void) override;
    void step(float dt) override;
    void update(float time) override;
    // An autoreleased copy of itself, for instant actions without a reverse
    // of their own.
    CCFiniteTimeAction* reverse(void) override;
};

class CCShow : public CCActionInstant {
public:
    static CCShow* create();
    void update(float time) override;
    // A hide.
    CCFiniteTimeAction* reverse(void) override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

class CCHide : public CCActionInstant {
public:
    static CCHide* create();
    void update(float time) override;
    // A show.
    CCFiniteTimeAction* reverse(void) override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

class CCToggleVisibility : public CCActionInstant {
public:
    static CCToggleVisibility* create();
    void update(float time) override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

// Removes its target from the parent, with or without cleaning it up.
class CCRemoveSelf : public CCActionInstant {
public:
    CCRemoveSelf() : m_bIsNeedCleanUp(true) {}
    static CCRemoveSelf* create(bool isNeedCleanUp = true);
    bool init(bool isNeedCleanUp);
    void update(float time) override;
    CCFiniteTimeAction* reverse(void) override;
    CCObject* copyWithZone(CCZone* pZone) override;

protected:
    bool m_bIsNeedCleanUp;
};

// Flips a sprite horizontally (true) or back (false). A node that is not a
// sprite is left alone (logged).
class CCFlipX : public CCActionInstant {
public:
    CCFlipX() : m_bFlipX(false) {}
    static CCFlipX* create(bool x);
    bool initWithFlipX(bool x);
    void update(float time) override;
    // A flip with the opposite value.
    CCFiniteTimeAction* reverse(void) override;
    CCObject* copyWithZone(CCZone* pZone) override;

protected:
    bool m_bFlipX;
};

// The same vertically.
class CCFlipY : public CCActionInstant {
public:
    CCFlipY() : m_bFlipY(false) {}
    static CCFlipY* create(bool y);
    bool initWithFlipY(bool y);
    void update(float time) override;
    CCFiniteTimeAction* reverse(void) override;
    CCObject* copyWithZone(CCZone* pZone) override;

protected:
    bool m_bFlipY;
};

// Sets the target's position.
class CCPlace : public CCActionInstant {
public:
    static CCPlace* create(const CCPoint& pos);
    bool initWithPosition(const CCPoint& pos);
    void update(float time) override;
    CCObject* copyWithZone(CCZone* pZone) override;

protected:
    CCPoint m_tPosition;
};

// Calls a member function of an object (the selector target, retained), a
// script handler, or both. The action owns its script handler: it gives it
// back to the script engine when it is destroyed, and a copy owns a
// duplicate of its own.
class CCCallFunc : public CCActionInstant {
public:
    CCCallFunc();
    ~CCCallFunc() override;

    // Null for a failed init (it does not fail).
    static CCCallFunc* create(CCObject* pSelectorTarget, SEL_CallFunc selector);
    // A call-function action that only calls the script handler.
    static CCCallFunc* create(int nHandler);

    // Retains the new selector target (null allowed) and releases the old.
    virtual bool initWithTarget(CCObject* pSelectorTarget);
    // Calls the callback, then the script handler.
    virtual void execute();

    void update(float time) override;
    CCObject* copyWithZone(CCZone* pZone) override;

    CCObject* getTargetCallback() { return m_pSelectorTarget; }
    void setTargetCallback(CCObject* pSel);
    int getScriptHandler() const { return m_nScriptHandler; }

protected:
    // Calls the installed script engine with the target, or logs that none
    // is installed.
    void executeScriptHandler(CCObject* pTarget);

    CCObject* m_pSelectorTarget;
    int m_nScriptHandler;
    // One of the three is set, by the class's own create.
    SEL_CallFunc m_pCallFunc;
    SEL_CallFuncN m_pCallFuncN;
    SEL_CallFuncND m_pCallFuncND;
};

// Calls back with the node that runs the action.
class CCCallFuncN : public CCCallFunc, public TypeInfo {
public:
    static CCCallFuncN* create(CCObject* pSelectorTarget, SEL_CallFuncN selector);
    static CCCallFuncN* create(int nHandler);

    uint32_t getClassTypeInfo() override;
    using CCCallFunc::initWithTarget;
    virtual bool initWithTarget(CCObject* pSelectorTarget, SEL_CallFuncN selector);
    void execute() override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

// Calls back with the node and a pointer of the caller's (not owned). It
// never calls a script handler.
class CCCallFuncND : public CCCallFuncN {
public:
    CCCallFuncND() : m_pData(nullptr) {}
    static CCCallFuncND* create(CCObject* pSelectorTarget, SEL_CallFuncND selector, void* d);

    using CCCallFuncN::initWithTarget;
    virtual bool initWithTarget(CCObject* pSelectorTarget, SEL_CallFuncND selector, void* d);
    void execute() override;
    CCObject* copyWithZone(CCZone* pZone) override;

protected:
    void* m_pData;
};

} // namespace engine
