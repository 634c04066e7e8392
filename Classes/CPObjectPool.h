#pragma once

// Object pools for the short-lived sprites and actions of effects, icons and
// HUD animations. A pooled object comes from its class's pool with a
// reference count of 1 held by the pool and is not autoreleased; whoever
// keeps it beyond the current frame takes a reference of its own (adding it
// to a node, running it, retaining it). Once only the pool holds it again,
// a recycling step resets it and moves it to the free list, from which the
// next request takes it.
//
// The pools live in one process-wide block, together with the animation
// scale map, the shared default sprite texture and the count of live effect
// animations. Main thread only; nothing is locked.
#include <map>
#include <string>

namespace engine {
class CCArray;
class CCObject;
class CCTexture2D;
}

// The pools of the pool set, in the order the per-frame step visits them.
enum CPPoolSlot {
    kCPPoolSprite,
    kCPPoolAnimate,
    kCPPoolRepeatForever,
    kCPPoolSequence,
    kCPPoolMoveTo,
    kCPPoolMoveBy,
    kCPPoolJumpTo,
    kCPPoolFadeOut,
    kCPPoolFadeIn,
    kCPPoolRemoveSelf,
    kCPPoolScaleTo,
    kCPPoolCallFunc,
    kCPPoolCallFuncN,
    kCPPoolRotateTo,
    kCPPoolRotateBy,
    kCPPoolDelayTime,
    kCPPoolHide,
    kCPPoolShow,
    kCPPoolSpeed,
    kCPPoolTintTo,
    kCPPoolClipTo,
    kCPPoolCount
};

// The lists and the recycling of one pool, whatever its class.
class CPObjectPoolBase {
public:
    // At most this many in-use objects are examined per recycling step.
    static constexpr unsigned int kScanLimit = 100;

    virtual ~CPObjectPoolBase();

    // One recycling step: up to kScanLimit in-use objects, round-robin from
    // where the previous step stopped; each held by nothing but the pool is
    // reset and moved to the free list.
    void update();
    // Releases every object of both lists (objects still held elsewhere live
    // on with their other holders).
    void clear();

    unsigned int inUseCount() const;
    unsigned int freeCount() const;

protected:
    CPObjectPoolBase();
    CPObjectPoolBase(const CPObjectPoolBase&) = delete;
    CPObjectPoolBase& operator=(const CPObjectPoolBase&) = delete;

    // The last free object, moved to the in-use list; null when none.
    engine::CCObject* takeFree();
    // A newly built object (reference count 1, the builder's) joins the
    // in-use list, which then holds its only reference.
    void adopt(engine::CCObject* fresh);
    // Returns an object to the state of a new one.
    virtual void resetObject(engine::CCObject* object) = 0;

private:
    engine::CCArray* m_free;
    engine::CCArray* m_inUse;
    unsigned int m_cursor = 0;
};

// The pool of class T. T provides:
//   static constexpr CPPoolSlot kPoolSlot;  its place in the pool set
//   static T* poolConstruct();              a new object (count 1) or null
//   void Reset();                           back to the state of a new one
template <class T>
class CPObjectPool : public CPObjectPoolBase {
public:
    // An object with reference count 1, held by the in-use list; null only
    // when a new object could not be built.
    T* alloc()
    {
        if (engine::CCObject* reused = takeFree()) return static_cast<T*>(reused);
        T* fresh = T::poolConstruct();
        if (!fresh) return nullptr;
        adopt(fresh);
        return fresh;
    }

protected:
    void resetObject(engine::CCObject* object) override { static_cast<T*>(object)->Reset(); }
};

// The process-wide pool set.
struct CPPoolSet {
    CPObjectPoolBase* pools[kCPPoolCount];          // made on first use of each
    std::map<std::string, float> scaleMap;          // animation name to scale
    engine::CCTexture2D* sharedDefaultTexture;      // retained; null until a sprite sets it
    bool scaleMapLoaded;
    unsigned int liveEffectCount;                   // effect animations not yet recycled

    CPPoolSet();
    ~CPPoolSet();
    CPPoolSet(const CPPoolSet&) = delete;
    CPPoolSet& operator=(const CPPoolSet&) = delete;
};

// The pool set, created on first use.
CPPoolSet& cpPoolSet();

// The pool of class T in the pool set, created on first use.
template <class T>
CPObjectPool<T>& cpPool()
{
    CPObjectPoolBase*& slot = cpPoolSet().pools[T::kPoolSlot];
    if (!slot) slot = new CPObjectPool<T>();
    return static_cast<CPObjectPool<T>&>(*slot);
}

// One recycling step of every pool, in slot order; once per frame.
void UpdateCPObjectPool();
// Releases the shared default texture and every object of every pool; when
// the overlay goes away.
void ClearCPObjectPool();
