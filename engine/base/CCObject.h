#pragma once

// The root of the engine's object hierarchy: an intrusive reference count,
// deferred release through autorelease pools, and the copy protocol.

#include "engine/platform/CCPlatformMacros.h"

namespace engine {

class CCObject;
class CCNode;
class CCEvent;
class CCDataVisitor;

// Where a copy goes: the object to copy into, or null for a new one.
class CCZone {
public:
    CCZone(CCObject* pObject = nullptr) : m_pCopyObject(pObject) {}

    CCObject* m_pCopyObject;
};

class CCCopying {
public:
    virtual ~CCCopying() {}
    // Returns a new object owned by the caller, or null for classes that do
    // not copy.
    virtual CCObject* copyWithZone(CCZone* pZone);
};

class CCObject : public CCCopying {
public:
    // Unique id, taken from the process-wide object counter (first object: 1).
    unsigned int m_uID;
    // Non-zero once a script engine holds a reference to this object.
    int m_nLuaID;

protected:
    unsigned int m_uReference;
    unsigned int m_uAutoReleaseCount;

public:
    CCObject();
    // A copy is a new object: fresh id and counts; nothing of the source's
    // identity is shared.
    CCObject(const CCObject& other);
    CCObject& operator=(const CCObject&) { return *this; }
    virtual ~CCObject();

    // Subtracts one reference; at zero the object deletes itself.
    void release();
    void retain();
    // Hands the object to the current autorelease pool; the reference count
    // is unchanged and the object is released once more at the pool's drain.
    CCObject* autorelease();
    // copyWithZone(null).
    CCObject* copy();

    bool isSingleReference() const { return m_uReference == 1; }
    unsigned int retainCount() const { return m_uReference; }
    // How many times the object waits in autorelease pools.
    unsigned int autoreleaseCount() const { return m_uAutoReleaseCount; }

    virtual bool isEqual(const CCObject* pObject);
    virtual void acceptVisitor(CCDataVisitor& visitor);
    virtual void update(float dt) { CC_UNUSED_PARAM(dt); }

    // Number of CCObjects alive in the process.
    static unsigned int liveObjectCount();

    friend class CCAutoreleasePool;
};

// Member-function pointers through which the engine calls back into objects.
typedef void (CCObject::*SEL_SCHEDULE)(float);
typedef void (CCObject::*SEL_CallFunc)();
typedef void (CCObject::*SEL_CallFuncN)(CCNode*);
typedef void (CCObject::*SEL_CallFuncND)(CCNode*, void*);
typedef void (CCObject::*SEL_CallFuncO)(CCObject*);
typedef void (CCObject::*SEL_MenuHandler)(CCObject*);
typedef void (CCObject::*SEL_EventHandler)(CCEvent*);
typedef int (CCObject::*SEL_Compare)(CCObject*);

#define schedule_selector(_SELECTOR) (engine::SEL_SCHEDULE)(&_SELECTOR)
#define callfunc_selector(_SELECTOR) (engine::SEL_CallFunc)(&_SELECTOR)
#define callfuncN_selector(_SELECTOR) (engine::SEL_CallFuncN)(&_SELECTOR)
#define callfuncND_selector(_SELECTOR) (engine::SEL_CallFuncND)(&_SELECTOR)
#define callfuncO_selector(_SELECTOR) (engine::SEL_CallFuncO)(&_SELECTOR)
#define menu_selector(_SELECTOR) (engine::SEL_MenuHandler)(&_SELECTOR)
#define event_selector(_SELECTOR) (engine::SEL_EventHandler)(&_SELECTOR)
#define compare_selector(_SELECTOR) (engine::SEL_Compare)(&_SELECTOR)

} // namespace engine
