/*
 * Lets Lua scripts attach functions to studio widgets and armature animations, read and write
 * layout margins as tables, and play movement lists. Each script function is stored as a handler
 * id inside a glue object (LuaStudioEventListener or LuaArmatureWrapper). The engine calls that
 * object back through a selector, and it pushes the event's arguments and runs the handler while
 * HoldDuringCall keeps it and its caller alive. Each new glue becomes the engine object's user
 * object, and LuaGlueChain::takeOver makes it keep earlier glue of other families while one of its
 * own family is dropped. Glue destructors release their handler id and take themselves off their
 * widget or animation.
 */
#include "scripting/lua/engine_support/LuaEngineStudioManual.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "engine/platform/CCCommon.h"
#include "engine/script_support/CCScriptSupport.h"
#include "extensions/studio/GUI/Layouts/UILayoutParameter.h"
#include "extensions/studio/armature/animation/CCArmatureAnimation.h"
#include "extensions/studio/armature/utils/CCArmatureDataManager.h"
#include "scripting/lua/engine_support/CCLuaEngine.h"
#include "scripting/lua/engine_support/LuaManualSupport.h"
#include "scripting/lua/tolua/tolua_fix.h"

namespace engine {

using extension::CCArmature;
using extension::CCArmatureAnimation;
using extension::CCArmatureDataManager;
using extension::CCBone;
using extension::MovementEventType;

namespace {

CCLuaStack* luaStack()
{
    // Null when the running script engine is not the Lua one; every callback then returns without
    // doing anything.
    CCLuaEngine* engine = dynamic_cast<CCLuaEngine*>(CCScriptEngineManager::sharedManager()->getScriptEngine());
    return engine ? engine->getLuaStack() : nullptr;
}

void releaseHandler(int handler)
{
    // Id 0 stands for no handler and is never passed to the engine.
    if (!handler) {
        return;
    }
    if (CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine()) {
        engine->removeScriptHandler(handler);
    }
}

// Keeps the objects alive for the length of a call into scripts: the script
// may drop the glue (by registering another function) or the object that
// called it.
class HoldDuringCall {
public:
    // glue must not be null; caller may be, as in the async load callback.
    HoldDuringCall(CCObject* glue, CCObject* caller) : m_glue(glue), m_caller(caller)
    {
        m_glue->retain();
        if (m_caller) {
            m_caller->retain();
        }
    }
    ~HoldDuringCall()
    {
        // The glue first: going, it may still take itself off its caller.
        m_glue->release();
        if (m_caller) {
            m_caller->release();
        }
    }
    HoldDuringCall(const HoldDuringCall&) = delete;
    HoldDuringCall& operator=(const HoldDuringCall&) = delete;

private:
    CCObject* m_glue;
    CCObject* m_caller;
};

} // namespace

// ---- The chain of glue objects of one engine object ---------------------------------

LuaGlueChain::~LuaGlueChain()
{
    // Releases each glue of another family that this head kept alive.
    for (LuaGlueChain* kept : m_kept) {
        kept->release();
    }
}

void LuaGlueChain::takeOver(CCObject* previous)
{
    // previous is the engine object's earlier user object. Anything that is not a chain, or this
    // object itself, is left alone and not kept.
    LuaGlueChain* chain = dynamic_cast<LuaGlueChain*>(previous);
    if (!chain || chain == this) {
        return;
    }
    // Candidates are the earlier head plus what it kept, and only those of another family are
    // retained here. Example: with touch listener A kept by slider listener B, a new touch
    // listener C keeps B but not A.
    std::vector<LuaGlueChain*> candidates = chain->m_kept;
    candidates.push_back(chain);
    for (LuaGlueChain* candidate : candidates) {
        if (candidate->m_family != m_family) {
            candidate->retain();
            m_kept.push_back(candidate);
        }
    }
    // The previous head keeps nothing now: what it kept is either kept here
    // or replaced by this one.
    std::vector<LuaGlueChain*> dropped;
    // Swapping first empties the earlier head's list before anything is released, so a destructor
    // that runs during these releases finds it empty; in the example, A is released here.
    dropped.swap(chain->m_kept);
    for (LuaGlueChain* kept : dropped) {
        kept->release();
    }
}

// ---- Widget listeners ----------------------------------------------------------------

LuaStudioEventListener* LuaStudioEventListener::create()
{
    // The create path is autoreleased; addListener builds its listeners with new instead.
    LuaStudioEventListener* listener = new LuaStudioEventListener();
    listener->autorelease();
    return listener;
}

LuaStudioEventListener::~LuaStudioEventListener()
{
    // Takes itself off the widget so the widget no longer calls back this listener; the handler id
    // is released after that.
    if (m_pWidget) {
        m_pWidget->dropEventListener(this);
    }
    releaseHandler(m_handler);
}

void LuaStudioEventListener::attach(gui::Widget* widget, Family family)
{
    m_pWidget = widget;
    m_family = family;
}

void LuaStudioEventListener::eventCallbackFunc(CCObject* sender, int type)
{
    CCLuaStack* stack = luaStack();
    // Without a handler or a Lua stack, the event is dropped.
    if (!m_handler || !stack) {
        return;
    }
    // Holds this listener and the sender until the script returns, since the script may replace
    // the listener or drop the widget.
    HoldDuringCall hold(this, sender);
    stack->pushCCObject(sender, "CCObject");
    stack->pushInt(type);
    // Two arguments: the sender as CCObject and the event type. clean() afterwards resets the
    // stack.
    stack->executeFunctionByHandler(m_handler, 2);
    stack->clean();
}

// ---- Armature callbacks ------------------------------------------------------------

LuaArmatureWrapper::~LuaArmatureWrapper()
{
    if (m_pAnimation) {
        // Clears a registration only if it still points to this wrapper, so a wrapper replaced by
        // a newer one of its family leaves the newer registration in place.
        if (m_family == kMovement && m_pAnimation->getMovementEventTarget() == this) {
            m_pAnimation->setMovementEventCallFunc(nullptr, nullptr);
        }
        if (m_family == kFrame && m_pAnimation->getFrameEventTarget() == this) {
            m_pAnimation->setFrameEventCallFunc(nullptr, nullptr);
        }
    }
    releaseHandler(m_handler);
}

void LuaArmatureWrapper::attach(CCArmatureAnimation* animation, Family family)
{
    m_pAnimation = animation;
    m_family = family;
}

void LuaArmatureWrapper::movementEventCallback(CCArmature* armature, MovementEventType type, const char* movementID)
{
    CCLuaStack* stack = luaStack();
    if (!m_handler || !stack) {
        return;
    }
    HoldDuringCall hold(this, m_pAnimation);
    stack->pushCCObject(armature, "CCArmature");
    stack->pushInt(type);
    // A null movement id is passed as an empty string, so the handler always gets a string as its
    // third argument.
    stack->pushString(movementID ? movementID : "");
    stack->executeFunctionByHandler(m_handler, 3);
    stack->clean();
}

void LuaArmatureWrapper::frameEventCallback(CCBone* bone, const char* frameEventName, int originFrameIndex,
                                            int currentFrameIndex)
{
    CCLuaStack* stack = luaStack();
    if (!m_handler || !stack) {
        return;
    }
    HoldDuringCall hold(this, m_pAnimation);
    stack->pushCCObject(bone, "CCBone");
    // A null event name likewise becomes "", keeping the four arguments in the same order.
    stack->pushString(frameEventName ? frameEventName : "");
    stack->pushInt(originFrameIndex);
    stack->pushInt(currentFrameIndex);
    stack->executeFunctionByHandler(m_handler, 4);
    stack->clean();
}

void LuaArmatureWrapper::addArmatureFileInfoAsyncCallback(float percent)
{
    CCLuaStack* stack = luaStack();
    if (!m_handler || !stack) {
        return;
    }
    // The async loader has no animation to hold, only the wrapper itself.
    HoldDuringCall hold(this, nullptr);
    stack->pushFloat(percent);
    stack->executeFunctionByHandler(m_handler, 1);
    stack->clean();
}

} // namespace engine

using namespace engine;
using namespace engine::gui;

namespace {

// Raises the binding's argument error naming the function ("#f" lets tolua
// add what it expected), or with err null, its "invalid 'self'" error. The
// error does not return (it unwinds the script call): the callers keep
// nothing on their frame that needs a destructor.
void raiseBindingError(lua_State* L, const char* function, tolua_Error* err)
{
    // 128 bytes; snprintf truncates a long function name instead of overrunning.
    char message[128];
    if (err)
        std::snprintf(message, sizeof message, "#ferror in function '%s'.", function);
    else
        std::snprintf(message, sizeof message, "invalid 'self' in function '%s'", function);
    // tolua_error raises a Lua error, so this call does not return to its caller.
    tolua_error(L, message, err);
}

// ---- Widget listeners ------------------------------------------------------------------

// Checks (widget of the class, function, nothing more) and returns the
// widget and the function's new handler id; raises the binding error
// otherwise.
template <class W>
W* listenerArguments(lua_State* L, const char* type, const char* function, int* handler)
{
    tolua_Error err;
    // The function is referenced only after every check passes, so a raised error leaves no
    // handler id behind.
    if (!tolua_isusertype(L, 1, type, 0, &err) || !toluafix_isfunction(L, 2, "LUA_FUNCTION", 0, &err) ||
        !tolua_isnoobj(L, 3, &err)) {
        raiseBindingError(L, function, &err);
        return nullptr;
    }
    W* widget = static_cast<W*>(tolua_tousertype(L, 1, 0));
    if (!widget) {
        raiseBindingError(L, function, nullptr);
        return nullptr;
    }
    *handler = toluafix_ref_function(L, 2, 0);
    return widget;
}

// A new listener holding the handler, registered for its family by
// `registerOn` and made the widget's user object (an earlier listener of the
// same family goes with its handler id; those of other families stay alive).
template <class W, class Register>
int addListener(lua_State* L, const char* type, const char* function, LuaStudioEventListener::Family family,
                Register registerOn)
{
    int handler = 0;
    W* widget = listenerArguments<W>(L, type, function, &handler);
    if (!widget) {
        return 0;
    }
    // Held by the widget alone (not by the frame's pool), so that it never
    // outlives the widget it takes itself off when it goes.
    LuaStudioEventListener* listener = new (std::nothrow) LuaStudioEventListener();
    // The handler is already referenced, so it is released before raising, or its id would never
    // be freed.
    if (!listener) {
        releaseHandler(handler);
        tolua_error(L, "LuaStudioEventListener create fail\n", nullptr);
        return 0;
    }
    listener->setHandler(handler);
    listener->attach(widget, family);
    // The widget's current user object is handed over before it is replaced, so other families'
    // listeners stay alive.
    listener->takeOver(widget->getUserObject());
    // Registered before it becomes the user object, so that the listener it
    // replaces no longer sees itself registered when it goes.
    registerOn(widget, listener);
    widget->setUserObject(listener);
    // Drops the reference from new, leaving the widget's hold as the one that keeps the listener.
    listener->release();
    return 0;
}

int lua_Widget_addTouchEventListener(lua_State* L)
{
    return addListener<Widget>(L, "Widget", "addTouchEventListener", LuaStudioEventListener::kTouch,
                               [](Widget* w, LuaStudioEventListener* l) {
                                   // The widget classes differ only in this registration, which
                                   // binds the class's event selector to the new listener.
                                   w->addTouchEventListener(l, toucheventselector(LuaStudioEventListener::touchEvent));
                               });
}

int lua_CheckBox_addEventListenerCheckBox(lua_State* L)
{
    return addListener<CheckBox>(
        L, "CheckBox", "addEventListenerCheckBox", LuaStudioEventListener::kCheckBox,
        [](CheckBox* w, LuaStudioEventListener* l) {
            w->addEventListenerCheckBox(l, checkboxselectedeventselector(LuaStudioEventListener::checkBoxEvent));
        });
}

int lua_Slider_addEventListenerSlider(lua_State* L)
{
    return addListener<Slider>(
        L, "Slider", "addEventListenerSlider", LuaStudioEventListener::kSlider, [](Slider* w, LuaStudioEventListener* l) {
            w->addEventListenerSlider(l, sliderpercentchangedselector(LuaStudioEventListener::sliderEvent));
        });
}

int lua_TextField_addEventListenerTextField(lua_State* L)
{
    return addListener<TextField>(
        L, "TextField", "addEventListenerTextField", LuaStudioEventListener::kTextField,
        [](TextField* w, LuaStudioEventListener* l) {
            w->addEventListenerTextField(l, textfieldeventselector(LuaStudioEventListener::textFieldEvent));
        });
}

int lua_ScrollView_addEventListenerScrollView(lua_State* L)
{
    return addListener<ScrollView>(
        L, "ScrollView", "addEventListenerScrollView", LuaStudioEventListener::kScrollView,
        [](ScrollView* w, LuaStudioEventListener* l) {
            w->addEventListenerScrollView(l, scrollvieweventselector(LuaStudioEventListener::scrollViewEvent));
        });
}

int lua_PageView_addEventListenerPageView(lua_State* L)
{
    return addListener<PageView>(
        L, "PageView", "addEventListenerPageView", LuaStudioEventListener::kPageView,
        [](PageView* w, LuaStudioEventListener* l) {
            w->addEventListenerPageView(l, pagevieweventselector(LuaStudioEventListener::pageViewEvent));
        });
}

int lua_ListView_addEventListenerListView(lua_State* L)
{
    return addListener<ListView>(
        L, "ListView", "addEventListenerListView", LuaStudioEventListener::kListView,
        [](ListView* w, LuaStudioEventListener* l) {
            w->addEventListenerListView(l, listvieweventselector(LuaStudioEventListener::listViewEvent));
        });
}

// ---- Layout margins ----------------------------------------------------------------------

int lua_LayoutParameter_setMargin(lua_State* L)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "LayoutParameter", 0, &err) || !tolua_istable(L, 2, 0, &err) ||
        !tolua_isnoobj(L, 3, &err)) {
        tolua_error(L, "#ferror in function 'setMargin'.", &err);
        return 0;
    }
    LayoutParameter* self = static_cast<LayoutParameter*>(tolua_tousertype(L, 1, 0));
    if (!self) {
        tolua_error(L, "invalid 'self' in function 'setMargin'", nullptr);
        return 0;
    }
    static const char* const kFields[] = {"left", "top", "right", "bottom"};
    float values[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        lua_getfield(L, 2, kFields[i]);
        // The type is checked before converting, so a string such as "4" is refused even though
        // lua_tonumber would convert it.
        const bool number = lua_type(L, -1) == LUA_TNUMBER;
        values[i] = static_cast<float>(lua_tonumber(L, -1));
        lua_pop(L, 1);
        // Example: {left = 1, top = 2, right = 3} reads nil for bottom and raises with the
        // expected-table text as the type.
        if (!number) {
            err.index = 2;
            err.array = 0;
            err.type = "table of numbers left, top, right and bottom";
            tolua_error(L, "#ferror in function 'setMargin'.", &err);
            return 0;
        }
    }
    // values is in kFields order, which matches Margin's argument order: left, top, right, bottom.
    self->setMargin(Margin(values[0], values[1], values[2], values[3]));
    return 0;
}

int lua_LayoutParameter_getMargin(lua_State* L)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "LayoutParameter", 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, "#ferror in function 'getMargin'.", &err);
        return 0;
    }
    LayoutParameter* self = static_cast<LayoutParameter*>(tolua_tousertype(L, 1, 0));
    if (!self) {
        tolua_error(L, "invalid 'self' in function 'getMargin'", nullptr);
        return 0;
    }
    const Margin& margin = self->getMargin();
    // Each call returns a fresh table with four preset hash slots, so changing it does not change
    // the margin.
    lua_createtable(L, 0, 4);
    lua_pushnumber(L, margin.left);
    lua_setfield(L, -2, "left");
    lua_pushnumber(L, margin.top);
    lua_setfield(L, -2, "top");
    lua_pushnumber(L, margin.right);
    lua_setfield(L, -2, "right");
    lua_pushnumber(L, margin.bottom);
    lua_setfield(L, -2, "bottom");
    return 1;
}

// ---- Armature callbacks ------------------------------------------------------------------

// A wrapper for the function at 2, made the animation's user object (an
// earlier wrapper of the same kind goes; the other kind's stays alive) and
// handed to `setTarget`.
template <class SetTarget>
int setAnimationCallback(lua_State* L, const char* function, LuaArmatureWrapper::Family family, SetTarget setTarget)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "CCArmatureAnimation", 0, &err) ||
        !toluafix_isfunction(L, 2, "LUA_FUNCTION", 0, &err) || !tolua_isnoobj(L, 3, &err)) {
        raiseBindingError(L, function, &err);
        return 0;
    }
    CCArmatureAnimation* animation = static_cast<CCArmatureAnimation*>(tolua_tousertype(L, 1, 0));
    if (!animation) {
        raiseBindingError(L, function, nullptr);
        return 0;
    }
    // Not autoreleased: as in addListener, the animation's user object ends up as the only hold.
    // The function is referenced only after every check.
    LuaArmatureWrapper* wrapper = new LuaArmatureWrapper(toluafix_ref_function(L, 2, 0));
    wrapper->attach(animation, family);
    wrapper->takeOver(animation->getUserObject());
    // Set as target before it becomes the user object, so the replaced same-family wrapper, when
    // destroyed, finds the new one as target and leaves it.
    setTarget(animation, wrapper);
    animation->setUserObject(wrapper);
    wrapper->release();
    return 0;
}

int lua_CCArmatureAnimation_setMovementEventCallFunc(lua_State* L)
{
    return setAnimationCallback(L, "setMovementEventCallFunc", LuaArmatureWrapper::kMovement,
                                [](CCArmatureAnimation* a, LuaArmatureWrapper* w) {
                                    a->setMovementEventCallFunc(
                                        w, movementEvent_selector(LuaArmatureWrapper::movementEventCallback));
                                });
}

int lua_CCArmatureAnimation_setFrameEventCallFunc(lua_State* L)
{
    return setAnimationCallback(L, "setFrameEventCallFunc", LuaArmatureWrapper::kFrame,
                                [](CCArmatureAnimation* a, LuaArmatureWrapper* w) {
                                    a->setFrameEventCallFunc(
                                        w, frameEvent_selector(LuaArmatureWrapper::frameEventCallback));
                                });
}

// addArmatureFileInfoAsync(imagePath, plistPath, configFile, func) or
// addArmatureFileInfoAsync(configFile, func); the loader keeps the wrapper
// until it calls back.
int lua_CCArmatureDataManager_addArmatureFileInfoAsync(lua_State* L)
{
    tolua_Error err;
    // The full form is tried first. When both forms fail, err holds the mismatch of the short
    // form, which was checked last.
    const bool full = tolua_isusertype(L, 1, "CCArmatureDataManager", 0, &err) && tolua_isstring(L, 2, 0, &err) &&
                      tolua_isstring(L, 3, 0, &err) && tolua_isstring(L, 4, 0, &err) &&
                      toluafix_isfunction(L, 5, "LUA_FUNCTION", 0, &err) && tolua_isnoobj(L, 6, &err);
    if (!full && !(tolua_isusertype(L, 1, "CCArmatureDataManager", 0, &err) && tolua_isstring(L, 2, 0, &err) &&
                   toluafix_isfunction(L, 3, "LUA_FUNCTION", 0, &err) && tolua_isnoobj(L, 4, &err))) {
        tolua_error(L, "#ferror in function 'addArmatureFileInfoAsync'.", &err);
        return 0;
    }
    CCArmatureDataManager* manager = static_cast<CCArmatureDataManager*>(tolua_tousertype(L, 1, 0));
    if (!manager) {
        tolua_error(L, "invalid 'self' in function 'addArmatureFileInfoAsync'", nullptr);
        return 0;
    }
    // The handler sits at 5 in the full form and at 3 in the short one.
    LuaArmatureWrapper* wrapper = new LuaArmatureWrapper(toluafix_ref_function(L, full ? 5 : 3, 0));
    wrapper->autorelease();
    if (full) {
        manager->addArmatureFileInfoAsync(tolua_tostring(L, 2, ""), tolua_tostring(L, 3, ""), tolua_tostring(L, 4, ""),
                                          wrapper,
                                          schedule_selector(LuaArmatureWrapper::addArmatureFileInfoAsyncCallback));
    } else {
        manager->addArmatureFileInfoAsync(tolua_tostring(L, 2, ""), wrapper,
                                          schedule_selector(LuaArmatureWrapper::addArmatureFileInfoAsyncCallback));
    }
    return 0;
}

// ---- Movement lists ------------------------------------------------------------------------

// The longest movement list a script may hand over; a longer one is refused.
constexpr size_t kMaxMovementList = 1024;

enum class ListEntry { kName, kIndex };

// Names must be real strings; a number entry is not accepted as a name.
bool isListEntry(lua_State* L, int index, ListEntry kind)
{
    if (kind == ListEntry::kName) {
        return lua_type(L, index) == LUA_TSTRING;
    }
    if (lua_type(L, index) != LUA_TNUMBER) {
        return false;
    }
    const lua_Number n = lua_tonumber(L, index);
    // The entry must be whole and fit in an int: 3 passes, 2.5 fails because it truncates to 2,
    // and 3e9 fails the range check.
    return n == static_cast<lua_Number>(static_cast<long long>(n)) && n >= -2147483648.0 && n <= 2147483647.0;
}

// animation:playWithNames({names}, durationTo = -1, loop = true) and
// animation:playWithIndexes({indexes}, ...): the list is read from the
// table's entries 1..n. Every check comes before any C++ object is made,
// since a binding error unwinds the call.
int playMovementList(lua_State* L, const char* function, ListEntry kind)
{
    tolua_Error err;
    bool ok = tolua_isusertype(L, 1, "CCArmatureAnimation", 0, &err) && tolua_istable(L, 2, 0, &err) &&
              tolua_isnumber(L, 3, 1, &err) && tolua_isboolean(L, 4, 1, &err) && tolua_isnoobj(L, 5, &err);
    // lua_objlen gives a border of the table, so a hole in the list can end it early.
    const size_t count = ok ? lua_objlen(L, 2) : 0;
    // Stops at the first bad entry or after kMaxMovementList entries; entries past the cap are not
    // checked, since such a list is refused below anyway.
    for (size_t i = 1; ok && i <= count && i <= kMaxMovementList; ++i) {
        lua_rawgeti(L, 2, static_cast<int>(i));
        ok = isListEntry(L, -1, kind);
        lua_pop(L, 1);
        if (!ok) {
            err.index = 2;
            err.array = 0;
            err.type = kind == ListEntry::kName ? "table of names" : "table of whole numbers";
        }
    }
    if (!ok) {
        raiseBindingError(L, function, &err);
        return 0;
    }
    CCArmatureAnimation* animation = static_cast<CCArmatureAnimation*>(tolua_tousertype(L, 1, 0));
    if (!animation) {
        raiseBindingError(L, function, nullptr);
        return 0;
    }
    // An over-long list is logged and ignored without raising, and no vector is built.
    if (count > kMaxMovementList) {
        CCLog("%s: a list of %zu movements is longer than %zu; nothing is played", function, count,
              kMaxMovementList);
        return 0;
    }
    // Omitted arguments default to durationTo -1 and loop true.
    const int durationTo = static_cast<int>(tolua_tonumber(L, 3, -1));
    const bool loop = tolua_toboolean(L, 4, 1) != 0;
    if (kind == ListEntry::kName) {
        std::vector<std::string> names;
        names.reserve(count);
        for (size_t i = 1; i <= count; ++i) {
            lua_rawgeti(L, 2, static_cast<int>(i));
            size_t length = 0;
            // The length keeps names with embedded zero bytes whole.
            const char* text = lua_tolstring(L, -1, &length);
            names.emplace_back(text, length);
            lua_pop(L, 1);
        }
        animation->playWithNames(names, durationTo, loop);
    } else {
        std::vector<int> indexes;
        indexes.reserve(count);
        for (size_t i = 1; i <= count; ++i) {
            lua_rawgeti(L, 2, static_cast<int>(i));
            // Every entry was checked as a whole number within int range, so this cast keeps its
            // value.
            indexes.push_back(static_cast<int>(lua_tonumber(L, -1)));
            lua_pop(L, 1);
        }
        animation->playWithIndexes(indexes, durationTo, loop);
    }
    return 0;
}

int lua_CCArmatureAnimation_playWithNames(lua_State* L)
{
    return playMovementList(L, "playWithNames", ListEntry::kName);
}

int lua_CCArmatureAnimation_playWithIndexes(lua_State* L)
{
    return playMovementList(L, "playWithIndexes", ListEntry::kIndex);
}

} // namespace

int register_all_engine_studio_manual(lua_State* L)
{
    // With no state, nothing is registered.
    if (!L) {
        return 0;
    }
    static const luaL_Reg widget[] = {{"addTouchEventListener", lua_Widget_addTouchEventListener}, {nullptr, nullptr}};
    static const luaL_Reg checkBox[] = {{"addEventListenerCheckBox", lua_CheckBox_addEventListenerCheckBox},
                                        {nullptr, nullptr}};
    static const luaL_Reg slider[] = {{"addEventListenerSlider", lua_Slider_addEventListenerSlider}, {nullptr, nullptr}};
    static const luaL_Reg textField[] = {{"addEventListenerTextField", lua_TextField_addEventListenerTextField},
                                         {nullptr, nullptr}};
    static const luaL_Reg scrollView[] = {{"addEventListenerScrollView", lua_ScrollView_addEventListenerScrollView},
                                          {nullptr, nullptr}};
    static const luaL_Reg pageView[] = {{"addEventListenerPageView", lua_PageView_addEventListenerPageView},
                                        {nullptr, nullptr}};
    static const luaL_Reg listView[] = {{"addEventListenerListView", lua_ListView_addEventListenerListView},
                                        {nullptr, nullptr}};
    static const luaL_Reg layoutParameter[] = {
        {"setMargin", lua_LayoutParameter_setMargin},
        {"getMargin", lua_LayoutParameter_getMargin},
        {nullptr, nullptr},
    };
    static const luaL_Reg animation[] = {
        {"setMovementEventCallFunc", lua_CCArmatureAnimation_setMovementEventCallFunc},
        {"setFrameEventCallFunc", lua_CCArmatureAnimation_setFrameEventCallFunc},
        {"playWithNames", lua_CCArmatureAnimation_playWithNames},
        {"playWithIndexes", lua_CCArmatureAnimation_playWithIndexes},
        {nullptr, nullptr},
    };
    static const luaL_Reg manager[] = {
        {"addArmatureFileInfoAsync", lua_CCArmatureDataManager_addArmatureFileInfoAsync},
        {nullptr, nullptr},
    };
    // Adds each set of functions to its class table, next to the generated binding's functions.
    luamanual::registerInto(L, "Widget", widget);
    luamanual::registerInto(L, "CheckBox", checkBox);
    luamanual::registerInto(L, "Slider", slider);
    luamanual::registerInto(L, "TextField", textField);
    luamanual::registerInto(L, "ScrollView", scrollView);
    luamanual::registerInto(L, "PageView", pageView);
    luamanual::registerInto(L, "ListView", listView);
    luamanual::registerInto(L, "LayoutParameter", layoutParameter);
    luamanual::registerInto(L, "CCArmatureAnimation", animation);
    luamanual::registerInto(L, "CCArmatureDataManager", manager);
    return 0;
}
