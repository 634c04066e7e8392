/*
 * Adapts the engine's script-engine calls to one Lua stack. Each execute method finds the script
 * handler id for the event and returns 0 at once when there is none or the event kind is unknown.
 * Otherwise it pushes the arguments onto m_stack, runs the handler through
 * executeFunctionByHandler with the argument count, and then cleans the stack. Event kinds reach
 * scripts as strings such as "enter" or "began". The engine is a lazily built process-wide object
 * that owns its CCLuaStack until destroyed, and every event method treats handler id 0 as no
 * script function.
 */
#include "scripting/lua/engine_support/CCLuaEngine.h"

#include "engine/CCDirector.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/base/CCArray.h"
#include "engine/base/CCBool.h"
#include "engine/base/CCDouble.h"
#include "engine/base/CCFloat.h"
#include "engine/base/CCInteger.h"
#include "engine/base/CCSet.h"
#include "engine/base/CCString.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/layers_scenes_transitions_nodes/CCLayer.h"
#include "engine/menu_nodes/CCMenuItem.h"
#include "engine/platform/CCAccelerometerDelegate.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "extensions/GUI/CCScrollView/CCTableView.h"

namespace engine {

CCLuaEngine* CCLuaEngine::s_defaultEngine = nullptr;

namespace {

// Node actions other than these five map to nullptr, which makes executeNodeEvent return 0 without
// calling the script.
const char* nodeEventName(int action)
{
    switch (action) {
    case kCCNodeOnEnter:
        return "enter";
    case kCCNodeOnExit:
        return "exit";
    case kCCNodeOnEnterTransitionDidFinish:
        return "enterTransitionFinish";
    case kCCNodeOnExitTransitionDidStart:
        return "exitTransitionStart";
    case kCCNodeOnCleanup:
        return "cleanup";
    default:
        return nullptr;
    }
}

const char* touchEventName(int eventType)
{
    static const char* const names[] = {"began", "moved", "ended", "cancelled"};
    // Event types 0 to 3 are began, moved, ended and cancelled. Any other value, negatives
    // included, gives nullptr, and the touch methods then skip the call.
    return eventType >= 0 && eventType < 4 ? names[eventType] : nullptr;
}

} // namespace

CCLuaEngine* CCLuaEngine::defaultEngine()
{
    if (!s_defaultEngine) {
        s_defaultEngine = new CCLuaEngine();
        s_defaultEngine->init();
    }
    return s_defaultEngine;
}

CCLuaEngine::~CCLuaEngine()
{
    // Clearing the static first lets the next defaultEngine() build a fresh engine instead of
    // returning this one.
    if (s_defaultEngine == this)
        s_defaultEngine = nullptr;
    CCLuaStack* stack = m_stack;
    // m_stack is nulled before the release, so a removeScriptObjectByCCObject or
    // removeScriptHandler call that reaches this engine meanwhile finds no stack and does nothing.
    m_stack = nullptr;
    CC_SAFE_RELEASE(stack);
}

bool CCLuaEngine::init()
{
    m_stack = CCLuaStack::create();
    // The engine holds its own reference to the stack, given up in the destructor.
    m_stack->retain();
    return true;
}

void CCLuaEngine::addSearchPath(const char* path)
{
    m_stack->addSearchPath(path);
}

void CCLuaEngine::addLuaLoader(lua_CFunction func)
{
    m_stack->addLuaLoader(func);
}

void CCLuaEngine::removeScriptObjectByCCObject(CCObject* pObj)
{
    if (m_stack && pObj)
        m_stack->removeScriptObjectByCCObject(pObj);
}

void CCLuaEngine::removeScriptHandler(int nHandler)
{
    if (m_stack)
        m_stack->removeScriptHandler(nHandler);
}

int CCLuaEngine::reallocateScriptHandler(int nHandler)
{
    int ret = m_stack->reallocateScriptHandler(nHandler);
    // As in every entry point here, the result is kept and the stack is cleaned after the call.
    m_stack->clean();
    return ret;
}

int CCLuaEngine::executeString(const char* codes)
{
    int ret = m_stack->executeString(codes);
    m_stack->clean();
    return ret;
}

int CCLuaEngine::executeScriptFile(const char* filename)
{
    int ret = m_stack->executeScriptFile(filename);
    m_stack->clean();
    return ret;
}

int CCLuaEngine::executeGlobalFunction(const char* functionName)
{
    int ret = m_stack->executeGlobalFunction(functionName);
    m_stack->clean();
    return ret;
}

int CCLuaEngine::executeNodeEvent(CCNode* pNode, int nAction)
{
    if (!pNode)
        return 0;
    int handler = pNode->getScriptHandler();
    const char* name = nodeEventName(nAction);
    if (!handler || !name)
        return 0;
    m_stack->pushString(name);
    int ret = m_stack->executeFunctionByHandler(handler, 1);
    m_stack->clean();
    return ret;
}

int CCLuaEngine::executeMenuItemEvent(CCMenuItem* pMenuItem)
{
    int handler = pMenuItem ? pMenuItem->getScriptTapHandler() : 0;
    if (!handler)
        return 0;
    // Until the binding covers menu items, the item reaches scripts as a node.
    lua_State* L = m_stack->getLuaState();
    // Whether a CCMenuItem metatable is registered decides the type the item is pushed as. The
    // lookup result is popped so only the handler's arguments remain.
    luaL_getmetatable(L, "CCMenuItem");
    const bool bound = !lua_isnil(L, -1);
    lua_pop(L, 1);
    // The handler receives two arguments: the item's tag, then the item itself.
    m_stack->pushInt(pMenuItem->getTag());
    m_stack->pushCCObject(pMenuItem, bound ? "CCMenuItem" : "CCNode");
    int ret = m_stack->executeFunctionByHandler(handler, 2);
    m_stack->clean();
    return ret;
}

int CCLuaEngine::executeNotificationEvent(CCNotificationCenter* pNotificationCenter, const char* pszName,
                                          int nHandler)
{
    (void)pNotificationCenter;
    if (!nHandler)
        return 0;
    m_stack->pushString(pszName);
    int ret = m_stack->executeFunctionByHandler(nHandler, 1);
    m_stack->clean();
    return ret;
}

int CCLuaEngine::executeCallFuncActionEvent(CCCallFunc* pAction, CCObject* pTarget)
{
    int handler = pAction ? pAction->getScriptHandler() : 0;
    if (!handler)
        return 0;
    int numArgs = 0;
    if (pTarget) {
        // The target is passed only when there is one, so the handler gets zero or one argument.
        m_stack->pushCCObject(pTarget, "CCNode");
        numArgs = 1;
    }
    int ret = m_stack->executeFunctionByHandler(handler, numArgs);
    m_stack->clean();
    return ret;
}

int CCLuaEngine::executeSchedule(int nHandler, float dt, CCNode* pNode)
{
    (void)pNode;
    if (!nHandler)
        return 0;
    // A scheduled handler gets only the elapsed time; the node is not passed.
    m_stack->pushFloat(dt);
    int ret = m_stack->executeFunctionByHandler(nHandler, 1);
    m_stack->clean();
    return ret;
}

// The layer's own handler entries say which script function hears its input.
static int layerTouchHandler(CCLayer* layer)
{
    // A null layer, or a layer with no touch entry, gives 0, which the handler-based methods treat
    // as nothing to call.
    CCTouchScriptHandlerEntry* entry = layer ? layer->getScriptTouchHandlerEntry() : nullptr;
    return entry ? entry->getHandler() : 0;
}

static int handlerOf(CCScriptHandlerEntry* entry)
{
    return entry ? entry->getHandler() : 0;
}

int CCLuaEngine::executeLayerTouchesEvent(CCLayer* pLayer, int eventType, CCSet* pTouches)
{
    return executeTouchesEventWithHandler(layerTouchHandler(pLayer), eventType, pTouches);
}

int CCLuaEngine::executeLayerTouchEvent(CCLayer* pLayer, int eventType, CCTouch* pTouch)
{
    return executeTouchEventWithHandler(layerTouchHandler(pLayer), eventType, pTouch);
}

int CCLuaEngine::executeLayerKeypadEvent(CCLayer* pLayer, int eventType)
{
    return executeKeypadEventWithHandler(pLayer ? handlerOf(pLayer->getScriptKeypadHandlerEntry()) : 0, eventType);
}

int CCLuaEngine::executeAccelerometerEvent(CCLayer* pLayer, CCAcceleration* pAccelerationValue)
{
    return executeAccelerometerEventWithHandler(
        pLayer ? handlerOf(pLayer->getScriptAccelerateHandlerEntry()) : 0, pAccelerationValue);
}

int CCLuaEngine::executeTouchesEventWithHandler(int nHandler, int eventType, CCSet* pTouches)
{
    const char* name = touchEventName(eventType);
    if (!nHandler || !name || !pTouches)
        return 0;
    m_stack->pushString(name);
    lua_State* L = m_stack->getLuaState();
    // All touches go into one flat table, three entries per touch: x, y and id, with the position
    // in GL coordinates. Two touches fill indices 1 to 6, the second touch starting at 4.
    lua_newtable(L);
    int index = 1;
    CCDirector* director = CCDirector::sharedDirector();
    for (CCSetIterator it = pTouches->begin(); it != pTouches->end(); ++it) {
        CCTouch* touch = static_cast<CCTouch*>(*it);
        CCPoint pt = director->convertToGL(touch->getLocationInView());
        lua_pushnumber(L, pt.x);
        lua_rawseti(L, -2, index++);
        lua_pushnumber(L, pt.y);
        lua_rawseti(L, -2, index++);
        lua_pushinteger(L, touch->getID());
        lua_rawseti(L, -2, index++);
    }
    // Two arguments are passed: the event name and the table.
    int ret = m_stack->executeFunctionByHandler(nHandler, 2);
    m_stack->clean();
    return ret;
}

int CCLuaEngine::executeTouchEventWithHandler(int nHandler, int eventType, CCTouch* pTouch)
{
    const char* name = touchEventName(eventType);
    if (!nHandler || !name || !pTouch)
        return 0;
    // The view location is converted to GL coordinates, and the handler then gets the name, x and
    // y.
    CCPoint pt = CCDirector::sharedDirector()->convertToGL(pTouch->getLocationInView());
    m_stack->pushString(name);
    m_stack->pushFloat(pt.x);
    m_stack->pushFloat(pt.y);
    int ret = m_stack->executeFunctionByHandler(nHandler, 3);
    m_stack->clean();
    return ret;
}

int CCLuaEngine::executeKeypadEventWithHandler(int nHandler, int eventType)
{
    // Keypad type 1 is the back key and 2 the menu key; other types are not passed to scripts.
    const char* name = eventType == 1 ? "backClicked" : eventType == 2 ? "menuClicked" : nullptr;
    if (!nHandler || !name)
        return 0;
    m_stack->pushString(name);
    int ret = m_stack->executeFunctionByHandler(nHandler, 1);
    m_stack->clean();
    return ret;
}

int CCLuaEngine::executeAccelerometerEventWithHandler(int nHandler, CCAcceleration* pAccelerationValue)
{
    if (!nHandler || !pAccelerationValue)
        return 0;
    m_stack->pushFloat(static_cast<float>(pAccelerationValue->x));
    m_stack->pushFloat(static_cast<float>(pAccelerationValue->y));
    m_stack->pushFloat(static_cast<float>(pAccelerationValue->z));
    // The timestamp is narrowed to float like the three axes.
    m_stack->pushFloat(static_cast<float>(pAccelerationValue->timestamp));
    int ret = m_stack->executeFunctionByHandler(nHandler, 4);
    m_stack->clean();
    return ret;
}

int CCLuaEngine::executeEvent(int nHandler, const char* pEventName, CCObject* pEventSource,
                              const char* pEventSourceClassName)
{
    if (!nHandler)
        return 0;
    m_stack->pushString(pEventName);
    int numArgs = 1;
    if (pEventSource) {
        // Without a class name the source is pushed as CCObject. Without a source, the handler
        // gets only the event name.
        m_stack->pushCCObject(pEventSource, pEventSourceClassName ? pEventSourceClassName : "CCObject");
        numArgs = 2;
    }
    int ret = m_stack->executeFunctionByHandler(nHandler, numArgs);
    m_stack->clean();
    return ret;
}

int CCLuaEngine::executeEventWithArgs(int nHandler, CCArray* pArgs)
{
    if (!nHandler || !pArgs)
        return 0;
    int numArgs = 0;
    for (unsigned int i = 0; i < pArgs->count(); ++i) {
        CCObject* arg = pArgs->objectAtIndex(i);
        // Null entries are skipped and not counted, so numArgs is the number of values actually
        // pushed and the remaining arguments close up.
        if (!arg)
            continue;
        // Each entry is tried against the boxed value types in turn and pushed as the plain Lua
        // value. CCDouble is narrowed to float, and any other object is pushed as a CCObject.
        if (CCInteger* integer = dynamic_cast<CCInteger*>(arg)) {
            m_stack->pushInt(integer->getValue());
        } else if (CCString* text = dynamic_cast<CCString*>(arg)) {
            m_stack->pushString(text->getCString(), static_cast<int>(text->length()));
        } else if (CCDouble* number = dynamic_cast<CCDouble*>(arg)) {
            m_stack->pushFloat(static_cast<float>(number->getValue()));
        } else if (CCFloat* single = dynamic_cast<CCFloat*>(arg)) {
            m_stack->pushFloat(single->getValue());
        } else if (CCBool* flag = dynamic_cast<CCBool*>(arg)) {
            m_stack->pushBoolean(flag->getValue());
        } else {
            m_stack->pushCCObject(arg, "CCObject");
        }
        ++numArgs;
    }
    int ret = m_stack->executeFunctionByHandler(nHandler, numArgs);
    m_stack->clean();
    return ret;
}

bool CCLuaEngine::handleAssert(const char* msg)
{
    bool ret = m_stack->handleAssert(msg);
    m_stack->clean();
    return ret;
}

bool CCLuaEngine::parseConfig(ConfigType type, const std::string& str)
{
    lua_State* L = m_stack->getLuaState();
    m_stack->pushGlobal("__onParseConfig");
    // When the global is not a function, it is popped and false is returned, so no call is
    // attempted.
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    m_stack->pushInt(static_cast<int>(type));
    m_stack->pushString(str.c_str(), static_cast<int>(str.size()));
    // The call runs the global pushed beneath the two arguments, and any non-zero answer gives
    // true.
    bool ret = m_stack->executeFunction(2) != 0;
    m_stack->clean();
    return ret;
}

int CCLuaEngine::executeTableViewEvent(int nEventType, extension::CCTableView* pTableView, void* pValue,
                                       CCArray* pResultArray)
{
    if (!pTableView)
        return 0;
    const int nHandler = pTableView->getScriptHandler(nEventType);
    if (!nHandler)
        return 0;
    int ret = 0;
    switch (nEventType) {
    case extension::CCTableView::kTableViewScroll:
    case extension::CCTableView::kTableViewZoom:
        m_stack->pushCCObject(pTableView, "CCTableView");
        ret = m_stack->executeFunctionByHandler(nHandler, 1);
        break;
    case extension::CCTableView::kTableCellTouched:
    case extension::CCTableView::kTableCellHighLight:
    case extension::CCTableView::kTableCellUnhighLight:
    case extension::CCTableView::kTableCellWillRecycle:
        m_stack->pushCCObject(pTableView, "CCTableView");
        m_stack->pushCCObject(static_cast<extension::CCTableViewCell*>(pValue), "CCTableViewCell");
        ret = m_stack->executeFunctionByHandler(nHandler, 2);
        break;
    case extension::CCTableView::kTableCellSizeForIndex:
    case extension::CCTableView::kTableCellSizeAtIndex:
        if (!pValue || !pResultArray)
            return 0;
        m_stack->pushCCObject(pTableView, "CCTableView");
        // The index arrives through pValue as an unsigned int and is pushed as an int.
        m_stack->pushInt(static_cast<int>(*static_cast<unsigned int*>(pValue)));
        // The handler's answers are collected in pResultArray: two for the size kind, one for the
        // cell kind. For these kinds ret stays 0.
        m_stack->executeFunctionReturnArray(
            nHandler, 2, nEventType == extension::CCTableView::kTableCellSizeForIndex ? 2 : 1, pResultArray);
        break;
    case extension::CCTableView::kNumberOfCellsInTableView:
        if (!pResultArray)
            return 0;
        m_stack->pushCCObject(pTableView, "CCTableView");
        m_stack->executeFunctionReturnArray(nHandler, 1, 1, pResultArray);
        break;
    default:
        // Unknown kinds return before anything is pushed, so the stack needs no cleaning.
        return 0;
    }
    m_stack->clean();
    return ret;
}

} // namespace engine
