#include "Classes/CPObjectPool.h"

#include "Classes/gdefine.h"
#include "engine/base/CCArray.h"
#include "engine/script_support/CCScriptSupport.h"
#include "engine/textures/CCTexture2D.h"

namespace {

gdefine<CPPoolSet> g_poolSet;

} // namespace

CPObjectPoolBase::CPObjectPoolBase() : m_free(new engine::CCArray()), m_inUse(new engine::CCArray())
{
    m_free->init();
    m_inUse->init();
}

CPObjectPoolBase::~CPObjectPoolBase()
{
    m_free->release();
    m_inUse->release();
}

unsigned int CPObjectPoolBase::inUseCount() const
{
    return m_inUse->count();
}

unsigned int CPObjectPoolBase::freeCount() const
{
    return m_free->count();
}

engine::CCObject* CPObjectPoolBase::takeFree()
{
    const unsigned int count = m_free->count();
    if (count == 0) return nullptr;
    engine::CCObject* object = m_free->objectAtIndex(count - 1);
    m_inUse->addObject(object);
    m_free->removeLastObject();
    return object;
}

void CPObjectPoolBase::adopt(engine::CCObject* fresh)
{
    m_inUse->addObject(fresh);
    fresh->release();
}

void CPObjectPoolBase::update()
{
    unsigned int n = m_inUse->count();
    if (n > kScanLimit) n = kScanLimit;
    for (; n > 0; --n) {
        // Recycling shrinks the list: once it is empty there is nothing left
        // to look at.
        const unsigned int count = m_inUse->count();
        if (count == 0) break;
        if (m_cursor >= count) m_cursor = 0;
        const unsigned int index = m_cursor++;
        engine::CCObject* object = m_inUse->objectAtIndex(index);
        if (object->retainCount() != 1) continue;
        // A script that kept the object sees it as gone: the next request
        // hands the same object to someone else.
        if (object->m_nLuaID != 0) {
            if (engine::CCScriptEngineProtocol* scripts = engine::CCScriptEngineManager::sharedManager()->getScriptEngine())
                scripts->removeScriptObjectByCCObject(object);
            object->m_nLuaID = 0;
        }
        resetObject(object);
        // The reset may have released other objects of this pool, never
        // this one, which the in-use list still holds.
        m_free->addObject(object);
        m_inUse->removeObjectAtIndex(index);
    }
}

void CPObjectPoolBase::clear()
{
    m_inUse->removeAllObjects();
    m_free->removeAllObjects();
    m_cursor = 0;
}

CPPoolSet::CPPoolSet() : pools{}, sharedDefaultTexture(nullptr), scaleMapLoaded(false), liveEffectCount(0) {}

CPPoolSet::~CPPoolSet()
{
    // Clear every pool before deleting any: an object's destructor may
    // release objects of other pools.
    for (CPObjectPoolBase* pool : pools)
        if (pool) pool->clear();
    for (CPObjectPoolBase*& pool : pools) {
        delete pool;
        pool = nullptr;
    }
    if (sharedDefaultTexture) sharedDefaultTexture->release();
    sharedDefaultTexture = nullptr;
}

CPPoolSet& cpPoolSet()
{
    return *g_poolSet.get();
}

void UpdateCPObjectPool()
{
    CPPoolSet& set = cpPoolSet();
    for (CPObjectPoolBase* pool : set.pools)
        if (pool) pool->update();
}

void ClearCPObjectPool()
{
    CPPoolSet& set = cpPoolSet();
    if (set.sharedDefaultTexture) set.sharedDefaultTexture->release();
    set.sharedDefaultTexture = nullptr;
    for (CPObjectPoolBase* pool : set.pools)
        if (pool) pool->clear();
}
