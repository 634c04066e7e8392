#pragma once

// A script engine for tests: it runs no scripts, it records every call the
// engine core makes into it. The record outlives the engine (the manager
// deletes the engine when it is replaced or purged), so a test can still read
// it afterwards. A test can also run code "inside a handler" through onCall.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/script_support/CCScriptSupport.h"

namespace testsupport {

struct ScriptCall {
    // "schedule", "notification", "nodeEvent", "event", ...
    std::string op;
    int handler = 0;
    float dt = 0.0f;
    // Notification or event name, script text, function name.
    std::string name;
    // The node, centre, layer, ... the call was about.
    const void* subject = nullptr;
    int event = 0;
};

struct ScriptRecord {
    std::vector<ScriptCall> calls;
    std::vector<int> removedHandlers;
    std::vector<const engine::CCObject*> removedObjects;
    std::vector<std::string> asserts;
    // What handleAssert answers.
    bool handleAssertResult = false;
    int enginesDeleted = 0;
    // Run after a call is recorded (the execute operations only).
    std::function<void(const ScriptCall&)> onCall;

    // The calls of one kind, in order.
    std::vector<ScriptCall> callsOf(const std::string& op) const;
};

class RecordingScriptEngine : public engine::CCScriptEngineProtocol {
public:
    explicit RecordingScriptEngine(std::shared_ptr<ScriptRecord> record,
                                   engine::ccScriptType type = engine::kScriptTypeLua);
    ~RecordingScriptEngine() override;

    // Creates an engine, installs it with the script-engine manager and
    // returns its record.
    static std::shared_ptr<ScriptRecord> install(engine::ccScriptType type = engine::kScriptTypeLua);

    engine::ccScriptType getScriptType() override { return m_type; }
    void removeScriptObjectByCCObject(engine::CCObject* pObj) override;
    void removeScriptHandler(int nHandler) override;
    int reallocateScriptHandler(int nHandler) override;
    int executeString(const char* codes) override;
    int executeScriptFile(const char* filename) override;
    int executeGlobalFunction(const char* functionName) override;
    int executeNodeEvent(engine::CCNode* pNode, int nAction) override;
    int executeMenuItemEvent(engine::CCMenuItem* pMenuItem) override;
    int executeNotificationEvent(engine::CCNotificationCenter* pNotificationCenter, const char* pszName,
                                 int nHandler) override;
    int executeCallFuncActionEvent(engine::CCCallFunc* pAction, engine::CCObject* pTarget) override;
    int executeSchedule(int nHandler, float dt, engine::CCNode* pNode) override;
    int executeLayerTouchesEvent(engine::CCLayer* pLayer, int eventType, engine::CCSet* pTouches) override;
    int executeLayerTouchEvent(engine::CCLayer* pLayer, int eventType, engine::CCTouch* pTouch) override;
    int executeLayerKeypadEvent(engine::CCLayer* pLayer, int eventType) override;
    int executeAccelerometerEvent(engine::CCLayer* pLayer, engine::CCAcceleration* pAccelerationValue) override;
    int executeEvent(int nHandler, const char* pEventName, engine::CCObject* pEventSource,
                     const char* pEventSourceClassName) override;
    int executeEventWithArgs(int nHandler, engine::CCArray* pArgs) override;
    bool handleAssert(const char* msg) override;
    bool parseConfig(engine::ConfigType type, const std::string& str) override;

private:
    int record(ScriptCall call);

    std::shared_ptr<ScriptRecord> m_record;
    engine::ccScriptType m_type;
    int m_nextHandler = 1000;
};

} // namespace testsupport
