#pragma once

// The last step of the engine's create() functions: hand a new object to the
// current autorelease pool, or dispose of it when its init failed.

namespace engine {

template <class T>
T* autoreleased(T* p)
{
    p->autorelease();
    return p;
}

// The object autoreleased when its init succeeded; else released (deleted
// unless its init took references of its own) and null.
template <class T>
T* autoreleasedOrReleased(T* p, bool inited)
{
    if (!inited) {
        p->release();
        return nullptr;
    }
    return autoreleased(p);
}

// The object autoreleased when its init succeeded; else deleted and null.
template <class T>
T* autoreleasedOrDeleted(T* p, bool inited)
{
    if (!inited) {
        delete p;
        return nullptr;
    }
    return autoreleased(p);
}

} // namespace engine
