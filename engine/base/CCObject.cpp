#include "engine/base/CCObject.h"

#include "engine/base/CCAutoreleasePool.h"
#include "engine/base/CCDataVisitor.h"
#include "engine/script_support/CCScriptSupport.h"

namespace engine {

namespace {
// Both counters live on the main thread only (see CCObject's users).
unsigned int s_uObjectCounter = 0;   // last unique id handed out
unsigned int s_uLiveObjectCount = 0; // constructed minus destroyed
}

CCObject* CCCopying::copyWithZone(CCZone* pZone)
{
    CC_UNUSED_PARAM(pZone);
    return nullptr;
}

CCObject::CCObject()
    : m_uID(++s_uObjectCounter)
    , m_nLuaID(0)
    , m_uReference(1)
    , m_uAutoReleaseCount(0)
{
    ++s_uLiveObjectCount;
}

CCObject::CCObject(const CCObject& other)
    : CCCopying(other)
    , m_uID(++s_uObjectCounter)
    , m_nLuaID(0)
    , m_uReference(1)
    , m_uAutoReleaseCount(0)
{
    ++s_uLiveObjectCount;
}

CCObject::~CCObject()
{
    // Still pending in a pool (destroyed by extra release calls): take the
    // pointer out so the drain does not touch freed memory.
    if (m_uAutoReleaseCount > 0) {
        CCPoolManager::sharedPoolManager()->removeObject(this);
    }

    CCScriptEngineProtocol* pEngine = CCScriptEngineManager::sharedManager()->getScriptEngine();
    if (m_nLuaID) {
        if (pEngine) {
            pEngine->removeScriptObjectByCCObject(this);
        }
    } else if (pEngine && pEngine->getScriptType() == kScriptTypeJavascript) {
        pEngine->removeScriptObjectByCCObject(this);
    }

    // The script engine goes down with the last engine object.
    if (--s_uLiveObjectCount == 0) {
        CCScriptEngineManager::sharedManager();
        CCScriptEngineManager::purgeSharedManager();
    }
}

void CCObject::release()
{
    --m_uReference;
    if (m_uReference == 0) {
        delete this;
    }
}

void CCObject::retain()
{
    ++m_uReference;
}

CCObject* CCObject::autorelease()
{
    CCPoolManager::sharedPoolManager()->addObject(this);
    return this;
}

CCObject* CCObject::copy()
{
    return copyWithZone(nullptr);
}

bool CCObject::isEqual(const CCObject* pObject)
{
    return this == pObject;
}

void CCObject::acceptVisitor(CCDataVisitor& visitor)
{
    visitor.visitObject(this);
}

unsigned int CCObject::liveObjectCount()
{
    return s_uLiveObjectCount;
}

} // namespace engine
