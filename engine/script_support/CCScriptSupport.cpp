/*
 * Implements the handler-entry records and the process-wide script engine manager. Each entry
 * takes the next id from one shared counter when it is built. When it dies, it hands its handler
 * back to whatever engine the shared manager holds at that moment, or logs when none is installed.
 * The manager owns its engine: replacing or removing the engine deletes the old one, and purging
 * deletes the manager, whose destructor deletes the engine too. An entry that outlives the
 * engine's removal can no longer return its handler.
 */
#include "engine/script_support/CCScriptSupport.h"

#include "engine/CCScheduler.h"
#include "engine/platform/CCCommon.h"

namespace engine {

namespace {
// Created lazily by sharedManager() and set back to null by purgeSharedManager().
CCScriptEngineManager* s_pSharedScriptEngineManager = nullptr;
// Shared by every kind of handler entry; incremented before each use.
int s_nScriptHandlerEntryId = 0;
} // namespace

// ---------------------------------------------------------------------------
// Handler entries

CCScriptHandlerEntry::CCScriptHandlerEntry(int nHandler)
    : m_nHandler(nHandler)
    , m_nEntryId(++s_nScriptHandlerEntryId)
{
}

CCScriptHandlerEntry* CCScriptHandlerEntry::create(int nHandler)
{
    CCScriptHandlerEntry* entry = new CCScriptHandlerEntry(nHandler);
    // The caller receives an autoreleased object and must retain it to keep it.
    entry->autorelease();
    return entry;
}

CCScriptHandlerEntry::~CCScriptHandlerEntry()
{
    releaseHandler();
}

void CCScriptHandlerEntry::releaseHandler()
{
    // Zero means no handler is held, so a second call does nothing. This happens when a derived
    // destructor releases first and the base destructor runs afterwards.
    if (m_nHandler == 0) {
        return;
    }
    // The engine is looked up at release time, not at construction, so the handler goes to
    // whichever engine is installed now.
    CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
    if (engine) {
        engine->removeScriptHandler(m_nHandler);
    } else {
        CCLog("CCScriptHandlerEntry: script handler %d outlived the script engine; nothing to release it to",
              m_nHandler);
    }
    // Cleared even when no engine took the handler, so later calls return early.
    m_nHandler = 0;
}

CCSchedulerScriptHandlerEntry::CCSchedulerScriptHandlerEntry(int nHandler)
    : CCScriptHandlerEntry(nHandler)
    , m_pTimer(nullptr)
    , m_bPaused(false)
    , m_bMarkedForDeletion(false)
{
}

CCSchedulerScriptHandlerEntry* CCSchedulerScriptHandlerEntry::create(int nHandler, float fInterval,
                                                                     bool bPaused)
{
    CCSchedulerScriptHandlerEntry* entry = new CCSchedulerScriptHandlerEntry(nHandler);
    // init always returns true, so its result is not checked before autorelease.
    entry->init(fInterval, bPaused);
    entry->autorelease();
    return entry;
}

bool CCSchedulerScriptHandlerEntry::init(float fInterval, bool bPaused)
{
    m_pTimer = new CCTimer();
    // The timer gets the same handler number, but only the entry returns it to the engine.
    m_pTimer->initWithScriptHandler(m_nHandler, fInterval);
    m_bPaused = bPaused;
    return true;
}

CCSchedulerScriptHandlerEntry::~CCSchedulerScriptHandlerEntry()
{
    // The timer only borrows the handler; the entry gives it back (in the
    // base destructor) once the timer is gone.
    CC_SAFE_RELEASE_NULL(m_pTimer);
}

CCTouchScriptHandlerEntry::CCTouchScriptHandlerEntry(int nHandler, bool bIsMultiTouches, int nPriority,
                                                     bool bSwallowsTouches)
    : CCScriptHandlerEntry(nHandler)
    , m_bIsMultiTouches(bIsMultiTouches)
    , m_nPriority(nPriority)
    , m_bSwallowsTouches(bSwallowsTouches)
{
}

CCTouchScriptHandlerEntry* CCTouchScriptHandlerEntry::create(int nHandler, bool bIsMultiTouches,
                                                             int nPriority, bool bSwallowsTouches)
{
    CCTouchScriptHandlerEntry* entry =
        new CCTouchScriptHandlerEntry(nHandler, bIsMultiTouches, nPriority, bSwallowsTouches);
    entry->autorelease();
    return entry;
}

CCTouchScriptHandlerEntry::~CCTouchScriptHandlerEntry()
{
    // Releases here, so the base destructor later finds the handler at 0 and skips.
    releaseHandler();
}

// ---------------------------------------------------------------------------
// Manager

CCScriptEngineManager::~CCScriptEngineManager()
{
    // Deleting the manager deletes its installed engine too.
    removeScriptEngine();
}

void CCScriptEngineManager::setScriptEngine(CCScriptEngineProtocol* pScriptEngine)
{
    // Installing the same engine again must not delete it while keeping the
    // pointer.
    if (pScriptEngine == m_pScriptEngine) {
        return;
    }
    // The old engine is deleted before the pointer changes.
    removeScriptEngine();
    m_pScriptEngine = pScriptEngine;
}

void CCScriptEngineManager::removeScriptEngine()
{
    CCScriptEngineProtocol* engine = m_pScriptEngine;
    // Cleared before the delete, so any entry released while the engine is being destroyed finds
    // no engine and logs instead.
    m_pScriptEngine = nullptr;
    delete engine;
}

CCScriptEngineManager* CCScriptEngineManager::sharedManager()
{
    if (!s_pSharedScriptEngineManager) {
        s_pSharedScriptEngineManager = new CCScriptEngineManager();
    }
    return s_pSharedScriptEngineManager;
}

void CCScriptEngineManager::purgeSharedManager()
{
    CCScriptEngineManager* manager = s_pSharedScriptEngineManager;
    // Cleared first; the next sharedManager() call builds a fresh, empty manager.
    s_pSharedScriptEngineManager = nullptr;
    delete manager;
}

bool cc_assert_script_compatible(const char* msg)
{
    CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
    // False when no engine is installed.
    return engine && engine->handleAssert(msg);
}

} // namespace engine
