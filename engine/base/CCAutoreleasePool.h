#pragma once

// Deferred release: an autoreleased object waits in the current pool and is
// released once per pending entry when the pool drains (once per frame).

#include "engine/base/CCArray.h"
#include "engine/base/CCObject.h"

namespace engine {

class CCAutoreleasePool : public CCObject {
public:
    CCAutoreleasePool();
    ~CCAutoreleasePool() override;

    // Takes over one reference of the object until the next drain.
    void addObject(CCObject* pObject);
    // Forgets every pending entry of an object that is being destroyed,
    // without releasing it.
    void removeObject(CCObject* pObject);
    // Drains the pool: every pending entry is released once, the objects
    // going in the order they were added. Objects autoreleased while the
    // drain runs wait for the next one.
    void clear();

    // Number of pending entries.
    unsigned int count() const { return m_pManagedObjectArray->count(); }

private:
    CCArray* m_pManagedObjectArray;
};

class CCPoolManager {
public:
    CCPoolManager();
    ~CCPoolManager();

    static CCPoolManager* sharedPoolManager();
    // Drains and deletes the instance; the next sharedPoolManager() makes a
    // new, empty one.
    static void purgePoolManager();

    // Drains every pool, bottom first.
    void finalize();
    // A new pool becomes the current one.
    void push();
    // Drains the current pool and, unless it is the only one, drops it.
    void pop();

    void removeObject(CCObject* pObject);
    void addObject(CCObject* pObject);

    CCAutoreleasePool* getCurrentPool() const { return m_pCurReleasePool; }
    unsigned int poolCount() const { return m_pReleasePoolStack->count(); }

private:
    CCPoolManager(const CCPoolManager&) = delete;
    CCPoolManager& operator=(const CCPoolManager&) = delete;

    CCArray* m_pReleasePoolStack;
    CCAutoreleasePool* m_pCurReleasePool;
};

} // namespace engine
