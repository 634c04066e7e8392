#pragma once

// The process-wide Lua script engine: what the engine core calls, through the
// script-engine manager, whenever a node, timer, notification or other
// engine object has a script handler to run. It owns the script stack
// (CCLuaStack) for its whole life.

#include <string>

#include "engine/script_support/CCScriptSupport.h"
#include "scripting/lua/engine_support/CCLuaStack.h"

namespace engine {

namespace extension {
class CCTableView;
}

class CCLuaEngine : public CCScriptEngineProtocol {
public:
    // The one engine, built with its stack on first call.
    static CCLuaEngine* defaultEngine();
    // Releases the stack; the next defaultEngine() builds a new engine.
    ~CCLuaEngine() override;

    CCLuaStack* getLuaStack() { return m_stack; }

    ccScriptType getScriptType() override { return kScriptTypeLua; }

    virtual void addSearchPath(const char* path);
    virtual void addLuaLoader(lua_CFunction func);

    void removeScriptObjectByCCObject(CCObject* pObj) override;
    void removeScriptHandler(int nHandler) override;
    int reallocateScriptHandler(int nHandler) override;
    int executeString(const char* codes) override;
    int executeScriptFile(const char* filename) override;
    int executeGlobalFunction(const char* functionName) override;

    int executeNodeEvent(CCNode* pNode, int nAction) override;
    int executeMenuItemEvent(CCMenuItem* pMenuItem) override;
    int executeNotificationEvent(CCNotificationCenter* pNotificationCenter, const char* pszName,
                                 int nHandler) override;
    int executeCallFuncActionEvent(CCCallFunc* pAction, CCObject* pTarget) override;
    int executeSchedule(int nHandler, float dt, CCNode* pNode) override;
    int executeLayerTouchesEvent(CCLayer* pLayer, int eventType, CCSet* pTouches) override;
    int executeLayerTouchEvent(CCLayer* pLayer, int eventType, CCTouch* pTouch) override;
    int executeLayerKeypadEvent(CCLayer* pLayer, int eventType) override;
    int executeAccelerometerEvent(CCLayer* pLayer, CCAcceleration* pAccelerationValue) override;
    int executeEvent(int nHandler, const char* pEventName, CCObject* pEventSource,
                     const char* pEventSourceClassName) override;
    int executeEventWithArgs(int nHandler, CCArray* pArgs) override;

    bool handleAssert(const char* msg) override;
    // Hands the text to the script global "__onParseConfig" (type, text);
    // true when it answers non-zero.
    bool parseConfig(ConfigType type, const std::string& str) override;

    // The touch, keypad and accelerometer events by handler id, for the
    // layers that hold script handlers.
    int executeTouchesEventWithHandler(int nHandler, int eventType, CCSet* pTouches);
    int executeTouchEventWithHandler(int nHandler, int eventType, CCTouch* pTouch);
    int executeKeypadEventWithHandler(int nHandler, int eventType);
    int executeAccelerometerEventWithHandler(int nHandler, CCAcceleration* pAccelerationValue);

    // A table view's script handler of the kind: 0 scrolled and 1 zoomed get
    // the view; 2 touched, 3 highlighted, 4 unhighlighted and 5 will be
    // recycled get the view and the cell (pValue); 6 size and 7 cell get the
    // view and the index pValue points to and answer two values and one; 8
    // count gets the view and answers one. Answers go to pResultArray, the
    // last one first. 0 when the view is null or has no handler of the kind.
    int executeTableViewEvent(int nEventType, extension::CCTableView* pTableView, void* pValue,
                              CCArray* pResultArray);

private:
    CCLuaEngine() = default;
    bool init();

    static CCLuaEngine* s_defaultEngine;
    CCLuaStack* m_stack = nullptr;
};

} // namespace engine
