#pragma once

// The engine's only door to a script interpreter: the abstract engine, the
// manager that owns the installed one, and the small records that pair a
// script handler with engine-side state (script timers, touch
// registrations).
//
// Script functions are known to the engine only as integer handler
// references handed out by the script engine. Whoever stores a handler in a
// record below gives it back to the engine (removeScriptHandler) when the
// record dies.

#include <string>

#include "engine/base/CCObject.h"

namespace engine {

class CCArray;
class CCCallFunc;
class CCLayer;
class CCMenuItem;
class CCNode;
class CCNotificationCenter;
class CCSet;
class CCTimer;
class CCTouch;
struct CCAcceleration;

// Script types reported by getScriptType().
enum ccScriptType {
    kScriptTypeNone = 0,
    kScriptTypeLua,
    // An engine that wants to hear about every destroyed object, not only
    // those it has pushed to scripts.
    kScriptTypeJavascript
};

// Kinds of configuration text passed to parseConfig().
enum ConfigType {
    kConfigTypeNone = 0,
    // The trigger list of a scene file.
    kConfigTypeSceneEditor = 1
};

// A reference-counted holder of one script handler. Entry ids come from one
// process-wide counter shared by every kind of entry; the first entry gets 1.
class CCScriptHandlerEntry : public CCObject {
public:
    // An autoreleased entry with the next entry id.
    static CCScriptHandlerEntry* create(int nHandler);
    // Gives the handler back to the script engine when one is still held.
    ~CCScriptHandlerEntry() override;

    int getHandler() const { return m_nHandler; }
    int getEntryId() const { return m_nEntryId; }

protected:
    explicit CCScriptHandlerEntry(int nHandler);
    // Gives the handler back to the installed engine (once) and forgets it.
    void releaseHandler();

    int m_nHandler;
    int m_nEntryId;
};

// A script timer of the scheduler: the timer that calls the handler, and the
// flags the scheduler reads and sets.
class CCSchedulerScriptHandlerEntry : public CCScriptHandlerEntry {
public:
    // An autoreleased entry holding a new script timer (handler, interval),
    // not marked for deletion.
    static CCSchedulerScriptHandlerEntry* create(int nHandler, float fInterval, bool bPaused);
    ~CCSchedulerScriptHandlerEntry() override;

    CCTimer* getTimer() const { return m_pTimer; }
    bool isPaused() const { return m_bPaused; }
    void markedForDeletion() { m_bMarkedForDeletion = true; }
    bool isMarkedForDeletion() const { return m_bMarkedForDeletion; }

private:
    explicit CCSchedulerScriptHandlerEntry(int nHandler);
    bool init(float fInterval, bool bPaused);

    CCTimer* m_pTimer;
    bool m_bPaused;
    bool m_bMarkedForDeletion;
};

// A layer's script touch registration and the settings the touch dispatcher
// reads.
class CCTouchScriptHandlerEntry : public CCScriptHandlerEntry {
public:
    static CCTouchScriptHandlerEntry* create(int nHandler, bool bIsMultiTouches, int nPriority,
                                             bool bSwallowsTouches);
    ~CCTouchScriptHandlerEntry() override;

    bool isMultiTouches() const { return m_bIsMultiTouches; }
    int getPriority() const { return m_nPriority; }
    bool getSwallowsTouches() const { return m_bSwallowsTouches; }

private:
    CCTouchScriptHandlerEntry(int nHandler, bool bIsMultiTouches, int nPriority, bool bSwallowsTouches);

    bool m_bIsMultiTouches;
    int m_nPriority;
    bool m_bSwallowsTouches;
};

// The interface a script interpreter implements. The engine ignores the
// status integers of the execute operations; their meaning belongs to the
// engine that returns them.
class CCScriptEngineProtocol {
public:
    virtual ~CCScriptEngineProtocol() {}

    virtual ccScriptType getScriptType() = 0;

    // An object referenced by scripts is being destroyed.
    virtual void removeScriptObjectByCCObject(CCObject* pObj) = 0;
    // Releases a handler reference.
    virtual void removeScriptHandler(int nHandler) = 0;
    // Returns a new reference to the same function, or -1.
    virtual int reallocateScriptHandler(int nHandler) = 0;

    virtual int executeString(const char* codes) = 0;
    virtual int executeScriptFile(const char* filename) = 0;
    virtual int executeGlobalFunction(const char* functionName) = 0;

    // Node life-cycle event: 0 enter, 1 exit, 2 enter transition finished,
    // 3 exit transition started, 4 cleanup.
    virtual int executeNodeEvent(CCNode* pNode, int nAction) = 0;
    virtual int executeMenuItemEvent(CCMenuItem* pMenuItem) = 0;
    // A notification was posted to a script observer: call nHandler, the
    // observer's own handler, with the notification name as its argument.
    virtual int executeNotificationEvent(CCNotificationCenter* pNotificationCenter, const char* pszName,
                                         int nHandler) = 0;
    virtual int executeCallFuncActionEvent(CCCallFunc* pAction, CCObject* pTarget) = 0;
    // A script timer (pNode null) or a node's script update fired.
    virtual int executeSchedule(int nHandler, float dt, CCNode* pNode) = 0;
    virtual int executeLayerTouchesEvent(CCLayer* pLayer, int eventType, CCSet* pTouches) = 0;
    virtual int executeLayerTouchEvent(CCLayer* pLayer, int eventType, CCTouch* pTouch) = 0;
    // The back or menu key.
    virtual int executeLayerKeypadEvent(CCLayer* pLayer, int eventType) = 0;
    virtual int executeAccelerometerEvent(CCLayer* pLayer, CCAcceleration* pAccelerationValue) = 0;
    // A generic event to a handler: the event name, then the sender typed as
    // pEventSourceClassName when there is a sender.
    virtual int executeEvent(int nHandler, const char* pEventName, CCObject* pEventSource,
                             const char* pEventSourceClassName) = 0;
    virtual int executeEventWithArgs(int nHandler, CCArray* pArgs) = 0;

    // Offered every failed engine assertion; true when the scripts handled it.
    virtual bool handleAssert(const char* msg) = 0;
    virtual bool parseConfig(ConfigType type, const std::string& str) = 0;
};

// Holds the installed script engine and owns it: the engine is deleted when
// it is replaced or when the manager is purged.
class CCScriptEngineManager {
public:
    ~CCScriptEngineManager();

    // The installed engine, or null.
    CCScriptEngineProtocol* getScriptEngine() { return m_pScriptEngine; }
    // Deletes the installed engine, if any, then installs the given one.
    // Installing the engine that is already installed changes nothing.
    void setScriptEngine(CCScriptEngineProtocol* pScriptEngine);
    // Deletes the installed engine and leaves none.
    void removeScriptEngine();

    // The process-wide manager, created empty on first use.
    static CCScriptEngineManager* sharedManager();
    // Deletes the installed engine and the manager; the next sharedManager()
    // builds a new, empty one.
    static void purgeSharedManager();

private:
    CCScriptEngineManager() : m_pScriptEngine(nullptr) {}
    CCScriptEngineManager(const CCScriptEngineManager&) = delete;
    CCScriptEngineManager& operator=(const CCScriptEngineManager&) = delete;

    CCScriptEngineProtocol* m_pScriptEngine;
};

// The installed script engine, or null.
inline CCScriptEngineProtocol* installedScriptEngine()
{
    return CCScriptEngineManager::sharedManager()->getScriptEngine();
}

// True when a script engine is installed and its handleAssert(msg) says the
// scripts handled the failed assertion.
bool cc_assert_script_compatible(const char* msg);

} // namespace engine
