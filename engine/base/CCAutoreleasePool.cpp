#include "engine/base/CCAutoreleasePool.h"

#include <vector>

namespace engine {

namespace {
CCPoolManager* s_pPoolManager = nullptr;
}

CCAutoreleasePool::CCAutoreleasePool()
    : m_pManagedObjectArray(new CCArray())
{
}

CCAutoreleasePool::~CCAutoreleasePool()
{
    clear();
    CC_SAFE_DELETE(m_pManagedObjectArray);
}

void CCAutoreleasePool::addObject(CCObject* pObject)
{
    m_pManagedObjectArray->addObject(pObject);
    ++(pObject->m_uAutoReleaseCount);
    // The pool's reference replaces the caller's: the count is unchanged.
    pObject->release();
}

void CCAutoreleasePool::removeObject(CCObject* pObject)
{
    // Every occurrence goes: the object is being destroyed, and a pointer left
    // behind would be released again by the drain.
    while (m_pManagedObjectArray->containsObject(pObject)) {
        m_pManagedObjectArray->removeObject(pObject, false);
    }
}

void CCAutoreleasePool::clear()
{
    ccArray* pending = m_pManagedObjectArray->data;
    if (pending->num == 0) {
        return;
    }
    std::vector<CCObject*> drained;
    drained.reserve(pending->num);
    for (unsigned int i = 0; i < pending->num; i++) {
        CCObject* pObj = pending->arr[i];
        if (!pObj) {
            break;
        }
        drained.push_back(pObj);
    }
    // Detach the entries before releasing anything: a destructor run by the
    // drain may autorelease new objects into this very pool.
    for (unsigned int i = 0; i < pending->num; i++) {
        pending->arr[i] = nullptr;
    }
    pending->num = 0;

    for (CCObject* pObj : drained) {
        --(pObj->m_uAutoReleaseCount);
    }
    for (CCObject* pObj : drained) {
        pObj->release();
    }
}

CCPoolManager* CCPoolManager::sharedPoolManager()
{
    if (!s_pPoolManager) {
        s_pPoolManager = new CCPoolManager();
    }
    return s_pPoolManager;
}

void CCPoolManager::purgePoolManager()
{
    // Forgotten first: an object autoreleased by a destructor while the
    // pools go down lands in a new manager instead of a dying one.
    CCPoolManager* manager = s_pPoolManager;
    s_pPoolManager = nullptr;
    delete manager;
}

CCPoolManager::CCPoolManager()
    : m_pReleasePoolStack(new CCArray())
    , m_pCurReleasePool(nullptr)
{
}

CCPoolManager::~CCPoolManager()
{
    finalize();
    m_pCurReleasePool = nullptr;
    // Deleting the stack releases the pools; each drains what destructors
    // added to it during the drain above.
    CCArray* stack = m_pReleasePoolStack;
    m_pReleasePoolStack = nullptr;
    delete stack;
}

void CCPoolManager::finalize()
{
    CCObject* pObj = nullptr;
    CCARRAY_FOREACH(m_pReleasePoolStack, pObj)
    {
        static_cast<CCAutoreleasePool*>(pObj)->clear();
    }
}

void CCPoolManager::push()
{
    CCAutoreleasePool* pPool = new CCAutoreleasePool();
    m_pCurReleasePool = pPool;
    m_pReleasePoolStack->addObject(pPool);
    pPool->release();
}

void CCPoolManager::pop()
{
    if (!m_pCurReleasePool) {
        return;
    }
    unsigned int nCount = m_pReleasePoolStack->count();
    m_pCurReleasePool->clear();
    if (nCount > 1) {
        m_pReleasePoolStack->removeObjectAtIndex(nCount - 1);
        m_pCurReleasePool = static_cast<CCAutoreleasePool*>(m_pReleasePoolStack->objectAtIndex(nCount - 2));
    }
}

void CCPoolManager::removeObject(CCObject* pObject)
{
    // Every pool is searched, not just the current one: an object pending in
    // a lower pool and destroyed early must not be released by that pool's
    // later drain.
    if (!m_pReleasePoolStack) {
        return;
    }
    CCObject* pPool = nullptr;
    CCARRAY_FOREACH_REVERSE(m_pReleasePoolStack, pPool)
    {
        static_cast<CCAutoreleasePool*>(pPool)->removeObject(pObject);
    }
}

void CCPoolManager::addObject(CCObject* pObject)
{
    if (!m_pCurReleasePool) {
        push();
    }
    m_pCurReleasePool->addObject(pObject);
}

} // namespace engine
