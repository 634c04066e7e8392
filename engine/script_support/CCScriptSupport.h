#pragma once

// The engine's only door to a script interpreter: an abstract engine and the
// manager that owns the installed one.
//
// This is the narrow part the object model needs (object death and assertion
// hooks). The full interface (execute operations, handler entries) grows
// here with the script-engine work.

namespace engine {

class CCObject;

// Script types reported by getScriptType().
enum ccScriptType {
    kScriptTypeNone = 0,
    kScriptTypeLua,
    kScriptTypeJavascript
};

class CCScriptEngineProtocol {
public:
    virtual ~CCScriptEngineProtocol() {}

    virtual ccScriptType getScriptType() { return kScriptTypeNone; }

    // An object that scripts may reference is being destroyed.
    virtual void removeScriptObjectByCCObject(CCObject* pObj) = 0;

    // Offered every failed engine assertion; true when the scripts handled it.
    virtual bool handleAssert(const char* msg) = 0;
};

// Holds the installed script engine (owned: deleted when replaced or purged).
class CCScriptEngineManager {
public:
    ~CCScriptEngineManager();

    CCScriptEngineProtocol* getScriptEngine() { return m_pScriptEngine; }
    // Deletes the installed engine, if any, then installs the given one.
    void setScriptEngine(CCScriptEngineProtocol* pScriptEngine);
    // Deletes the installed engine and leaves none.
    void removeScriptEngine();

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

// True when a script engine is installed and its handleAssert(msg) says the
// scripts handled the failed assertion.
bool cc_assert_script_compatible(const char* msg);

} // namespace engine
