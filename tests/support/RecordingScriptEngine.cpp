/*
 * Implements the recording engine. Each execute operation, and parseConfig, packs its arguments
 * into a ScriptCall tagged with an op string and hands it to record. record appends the call to
 * the shared ScriptRecord, runs the record's onCall and answers 0. Removals and asserts go to
 * their own lists in the record without passing through record, so onCall never sees them. The
 * record is held by shared_ptr, so a test holding the pointer that install returns can still read
 * it after the manager deletes the engine.
 */
#include "tests/support/RecordingScriptEngine.h"

namespace testsupport {

using namespace engine;

// Copies the matching calls in their recorded order; an op that was never recorded yields an empty
// vector, not an error.
std::vector<ScriptCall> ScriptRecord::callsOf(const std::string& op) const
{
    std::vector<ScriptCall> out;
    for (const ScriptCall& call : calls) {
        if (call.op == op) {
            out.push_back(call);
        }
    }
    return out;
}

RecordingScriptEngine::RecordingScriptEngine(std::shared_ptr<ScriptRecord> record, ccScriptType type)
    : m_record(std::move(record))
    , m_type(type)
{
}

RecordingScriptEngine::~RecordingScriptEngine()
{
    // Counting here lets a test check that replacing or purging the engine deleted it, while the
    // record lives on through the test's shared pointer.
    m_record->enginesDeleted++;
}

std::shared_ptr<ScriptRecord> RecordingScriptEngine::install(ccScriptType type)
{
    auto record = std::make_shared<ScriptRecord>();
    // The manager is handed the raw engine; the returned record is the test's only way to reach
    // what it records.
    CCScriptEngineManager::sharedManager()->setScriptEngine(new RecordingScriptEngine(record, type));
    return record;
}

int RecordingScriptEngine::record(ScriptCall call)
{
    m_record->calls.push_back(call);
    // onCall runs after the call is stored, so code run from it already finds this call in calls.
    if (m_record->onCall) {
        m_record->onCall(call);
    }
    return 0;
}

void RecordingScriptEngine::removeScriptObjectByCCObject(CCObject* pObj)
{
    m_record->removedObjects.push_back(pObj);
}

void RecordingScriptEngine::removeScriptHandler(int nHandler)
{
    m_record->removedHandlers.push_back(nHandler);
}

int RecordingScriptEngine::reallocateScriptHandler(int nHandler)
{
    (void)nHandler;
    // Ignores the old handler and hands out 1000, then 1001 and so on, counting separately in each
    // engine instance.
    return m_nextHandler++;
}

int RecordingScriptEngine::executeString(const char* codes)
{
    ScriptCall call;
    call.op = "string";
    // A null pointer is recorded as an empty name, as in every operation below that takes a
    // string.
    call.name = codes ? codes : "";
    return record(call);
}

int RecordingScriptEngine::executeScriptFile(const char* filename)
{
    ScriptCall call;
    call.op = "file";
    call.name = filename ? filename : "";
    return record(call);
}

int RecordingScriptEngine::executeGlobalFunction(const char* functionName)
{
    ScriptCall call;
    call.op = "global";
    call.name = functionName ? functionName : "";
    return record(call);
}

int RecordingScriptEngine::executeNodeEvent(CCNode* pNode, int nAction)
{
    ScriptCall call;
    call.op = "nodeEvent";
    call.subject = pNode;
    call.event = nAction;
    return record(call);
}

int RecordingScriptEngine::executeMenuItemEvent(CCMenuItem* pMenuItem)
{
    ScriptCall call;
    call.op = "menuItem";
    call.subject = pMenuItem;
    return record(call);
}

int RecordingScriptEngine::executeNotificationEvent(CCNotificationCenter* pNotificationCenter,
                                                    const char* pszName, int nHandler)
{
    ScriptCall call;
    call.op = "notification";
    call.subject = pNotificationCenter;
    call.name = pszName ? pszName : "";
    call.handler = nHandler;
    return record(call);
}

int RecordingScriptEngine::executeCallFuncActionEvent(CCCallFunc* pAction, CCObject* pTarget)
{
    (void)pTarget;
    // Only the action is recorded; the target is dropped, as are the touches, touch, acceleration
    // and source class name below, so tests can not assert on them.
    ScriptCall call;
    call.op = "callFunc";
    call.subject = pAction;
    return record(call);
}

int RecordingScriptEngine::executeSchedule(int nHandler, float dt, CCNode* pNode)
{
    ScriptCall call;
    call.op = "schedule";
    call.handler = nHandler;
    call.dt = dt;
    call.subject = pNode;
    return record(call);
}

int RecordingScriptEngine::executeLayerTouchesEvent(CCLayer* pLayer, int eventType, CCSet* pTouches)
{
    (void)pTouches;
    ScriptCall call;
    call.op = "touches";
    call.subject = pLayer;
    call.event = eventType;
    return record(call);
}

int RecordingScriptEngine::executeLayerTouchEvent(CCLayer* pLayer, int eventType, CCTouch* pTouch)
{
    (void)pTouch;
    ScriptCall call;
    call.op = "touch";
    call.subject = pLayer;
    call.event = eventType;
    return record(call);
}

int RecordingScriptEngine::executeLayerKeypadEvent(CCLayer* pLayer, int eventType)
{
    ScriptCall call;
    call.op = "keypad";
    call.subject = pLayer;
    call.event = eventType;
    return record(call);
}

int RecordingScriptEngine::executeAccelerometerEvent(CCLayer* pLayer, CCAcceleration* pAccelerationValue)
{
    (void)pAccelerationValue;
    ScriptCall call;
    call.op = "accelerometer";
    call.subject = pLayer;
    return record(call);
}

int RecordingScriptEngine::executeEvent(int nHandler, const char* pEventName, CCObject* pEventSource,
                                        const char* pEventSourceClassName)
{
    (void)pEventSourceClassName;
    ScriptCall call;
    call.op = "event";
    call.handler = nHandler;
    call.name = pEventName ? pEventName : "";
    call.subject = pEventSource;
    return record(call);
}

int RecordingScriptEngine::executeEventWithArgs(int nHandler, CCArray* pArgs)
{
    ScriptCall call;
    call.op = "eventWithArgs";
    call.handler = nHandler;
    call.subject = pArgs;
    return record(call);
}

bool RecordingScriptEngine::handleAssert(const char* msg)
{
    m_record->asserts.push_back(msg ? msg : "");
    // The message is kept, with null kept as empty, and the answer is whatever the test put in
    // handleAssertResult, false by default.
    return m_record->handleAssertResult;
}

bool RecordingScriptEngine::parseConfig(ConfigType type, const std::string& str)
{
    ScriptCall call;
    call.op = "config";
    call.event = static_cast<int>(type);
    call.name = str;
    // The config type goes in event and the text in name; record's 0 is dropped and the parse
    // always reports success.
    record(call);
    return true;
}

} // namespace testsupport
