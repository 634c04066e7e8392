/*
 * Adds hand-written Lua bindings to engine classes and puts a memory cap in front of some
 * generated ones. The setters use pairOrValue to accept either two numbers or one point or size.
 * isFileExist asks LuaSandbox before it looks at the file system, and CCString:create charges its
 * text to LuaScriptLimits. register_all_engine_manual adds these functions to the class tables. It
 * then swaps certain CCArray and CCDictionary functions in their metatables for closures that run
 * an estimate from kGrowthEstimates and charge it before calling the original. The swap only takes
 * place where the generated C function is already in the metatable, so registration must run after
 * the generated binding is open.
 */
#include "scripting/lua/engine_support/LuaEngineManual.h"

#include <algorithm>
#include <string>

#include "engine/actions/CCActionGrid3D.h"
#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "scripting/lua/engine_support/LuaManualSupport.h"
#include "scripting/lua/engine_support/LuaSandbox.h"
#include "scripting/lua/tolua/tolua_ext.h"
#include "scripting/lua/engine_support/LuaScriptLimits.h"
#include "scripting/lua/tolua/tolua_fix.h"

namespace engine {

namespace {

// The two numbers at 2 and 3 (nothing after them), or one value of the
// type at 2 that is not nil (nothing after it). False, with the error of
// the form tried last, when neither fits.
template <class Value>
bool pairOrValue(lua_State* L, const char* selfType, const char* valueType, float* a, float* b, Value** value,
                 tolua_Error* err)
{
    *value = nullptr;
    // First form: self plus two numbers, as in node:setAnchorPoint(0.5, 0). *value stays null, so
    // the caller builds its point or size from a and b.
    if (tolua_isusertype(L, 1, selfType, 0, err) && tolua_isnumber(L, 2, 0, err) && tolua_isnumber(L, 3, 0, err) &&
        tolua_isnoobj(L, 4, err)) {
        *a = static_cast<float>(tolua_tonumber(L, 2, 0));
        *b = static_cast<float>(tolua_tonumber(L, 3, 0));
        return true;
    }
    // The second form is tried only when the first fails, and its checks overwrite err. When both
    // fail, the error describes this form's mismatch. A nil at 2 never matches.
    if (tolua_isusertype(L, 1, selfType, 0, err) && !tolua_isvaluenil(L, 2, err) &&
        tolua_isusertype(L, 2, valueType, 0, err) && tolua_isnoobj(L, 3, err)) {
        *value = static_cast<Value*>(tolua_tousertype(L, 2, 0));
        // A userdata of the right type that converts to null is refused like a wrong type, with
        // err pointing at argument 2 and valueType.
        if (*value) {
            return true;
        }
        err->index = 2;
        err->array = 0;
        err->type = valueType;
    }
    // On false, *value is null and err is filled; each caller raises it through tolua_error.
    return false;
}

int lua_CCNode_setAnchorPoint(lua_State* L)
{
    tolua_Error err;
    float x = 0, y = 0;
    CCPoint* point = nullptr;
    // tolua_error raises a Lua error that unwinds the call, so the return after it does not run.
    if (!pairOrValue(L, "CCNode", "CCPoint", &x, &y, &point, &err)) {
        tolua_error(L, "#ferror in function 'setAnchorPoint'.", &err);
        return 0;
    }
    CCNode* self = static_cast<CCNode*>(tolua_tousertype(L, 1, 0));
    if (!self) {
        tolua_error(L, "invalid 'self' in function 'setAnchorPoint'", nullptr);
        return 0;
    }
    // A point argument wins; otherwise the numbers are used, so setAnchorPoint(0.5, 1) sets
    // CCPoint(0.5, 1).
    self->setAnchorPoint(point ? *point : CCPoint(x, y));
    return 0;
}

int lua_CCNode_setContentSize(lua_State* L)
{
    tolua_Error err;
    float w = 0, h = 0;
    CCSize* size = nullptr;
    if (!pairOrValue(L, "CCNode", "CCSize", &w, &h, &size, &err)) {
        tolua_error(L, "#ferror in function 'setContentSize'.", &err);
        return 0;
    }
    CCNode* self = static_cast<CCNode*>(tolua_tousertype(L, 1, 0));
    if (!self) {
        tolua_error(L, "invalid 'self' in function 'setContentSize'", nullptr);
        return 0;
    }
    self->setContentSize(size ? *size : CCSize(w, h));
    return 0;
}

// setPosition(x, y) or setPosition(point) of one grid effect class.
template <class Effect>
int lua_effect_setPosition(lua_State* L, const char* type)
{
    tolua_Error err;
    float x = 0, y = 0;
    CCPoint* point = nullptr;
    // The self check uses the class name passed in, so each effect class only accepts its own
    // userdata at 1.
    if (!pairOrValue(L, type, "CCPoint", &x, &y, &point, &err)) {
        tolua_error(L, "#ferror in function 'setPosition'.", &err);
        return 0;
    }
    Effect* self = static_cast<Effect*>(tolua_tousertype(L, 1, 0));
    if (!self) {
        tolua_error(L, "invalid 'self' in function 'setPosition'", nullptr);
        return 0;
    }
    self->setPosition(point ? *point : CCPoint(x, y));
    return 0;
}

int lua_CCLens3D_setPosition(lua_State* L)
{
    return lua_effect_setPosition<CCLens3D>(L, "CCLens3D");
}

int lua_CCRipple3D_setPosition(lua_State* L)
{
    return lua_effect_setPosition<CCRipple3D>(L, "CCRipple3D");
}

int lua_CCTwirl_setPosition(lua_State* L)
{
    return lua_effect_setPosition<CCTwirl>(L, "CCTwirl");
}

// files:isFileExist(name) answers scripts only for files of the bundle and
// the writable folder; any other name is refused with one line and reads
// as absent.
int lua_CCFileUtils_isFileExist(lua_State* L)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "CCFileUtils", 0, &err) || !tolua_ext_isstring(L, 2, 0, &err) ||
        !tolua_isnoobj(L, 3, &err)) {
        tolua_error(L, "#ferror in function 'isFileExist'.", &err);
        return 0;
    }
    CCFileUtils* self = static_cast<CCFileUtils*>(tolua_tousertype(L, 1, 0));
    if (!self)
        return luaL_error(L, "invalid 'self' in function 'isFileExist'");
    const char* name = lua_tostring(L, 2);
    bool exists = false;
    // A refused name is logged, not raised, and answers false, so the script cannot tell it apart
    // from a missing file.
    if (LuaSandbox::mayScriptsProbe(name))
        exists = self->isFileExist(name);
    else
        CCLog("CCFileUtils:isFileExist refused for '%s': scripts ask only about files of the bundle and the "
              "writable folder, by names without '..'",
              name);
    // Always exactly one boolean result, including on refusal.
    lua_pushboolean(L, exists);
    return 1;
}

// CCString:create(text): the engine keeps the text, so it counts against
// the memory the scripts may hold; nil when it does not fit.
int lua_CCString_create(lua_State* L)
{
    tolua_Error err;
    if (!tolua_isusertable(L, 1, "CCString", 0, &err) || !tolua_isstring(L, 2, 0, &err) ||
        !tolua_isnoobj(L, 3, &err)) {
        tolua_error(L, "#ferror in function 'create'.", &err);
        return 0;
    }
    size_t length = 0;
    // The length is read so that text with embedded zero bytes is copied whole. A number at 2 also
    // passes tolua_isstring and is turned into its text here.
    const char* text = lua_tolstring(L, 2, &length);
    LuaScriptLimits* limits = LuaScriptLimits::of(L);
    // With no limits attached to this state there is no cap. Otherwise the text's byte count is
    // charged, e.g. 5 for "hello", and a refusal returns nil without making a CCString.
    if (limits && !limits->admitEngineMemory(length)) {
        lua_pushnil(L);
        return 1;
    }
    CCString* string = CCString::create(std::string(text, length));
    tolua_pushccobject(L, string, string, "CCString");
    return 1;
}

// Functions through which scripts make the engine hold more memory: array
// slots and dictionary entries count with the scripts' own memory (as the
// texts of CCString:create do), and a call whose growth would pass the cap is
// refused before it runs (one log line, nil returned, nothing changed). Each
// estimate reads the call's arguments; arguments of the wrong kind estimate
// nothing, and the function refuses them itself.
CCArray* arrayArgument(lua_State* L, int index)
{
    tolua_Error err;
    // The userdata type is checked first, so nil, numbers or tables yield null, and the estimates
    // built on this charge 0.
    if (lua_type(L, index) != LUA_TUSERDATA || !tolua_isusertype(L, index, "CCArray", 0, &err))
        return nullptr;
    return static_cast<CCArray*>(tolua_tousertype(L, index, nullptr));
}

CCDictionary* dictionaryArgument(lua_State* L, int index)
{
    tolua_Error err;
    if (lua_type(L, index) != LUA_TUSERDATA || !tolua_isusertype(L, index, "CCDictionary", 0, &err))
        return nullptr;
    return static_cast<CCDictionary*>(tolua_tousertype(L, index, nullptr));
}

size_t bytesToAddOne(lua_State* L)
{
    CCArray* array = arrayArgument(L, 1);
    // Costs one more slot of the array's storage. A missing array or null data charges nothing and
    // leaves the refusal to the binding.
    return array && array->data ? ccArrayBytesToAdd(array->data, 1) : 0;
}

size_t bytesToAddAll(lua_State* L)
{
    CCArray* array = arrayArgument(L, 1);
    CCArray* other = arrayArgument(L, 2);
    // Charges for all of the other array's elements at once; e.g. 3 objects gives
    // ccArrayBytesToAdd(data, 3).
    return array && array->data && other ? ccArrayBytesToAdd(array->data, other->count()) : 0;
}

size_t bytesToCopyArray(lua_State* L)
{
    CCArray* other = arrayArgument(L, 2);
    // One pointer slot per element of the source; 10 objects with 8-byte pointers charge 80 bytes.
    return other ? static_cast<size_t>(other->count()) * sizeof(CCObject*) : 0;
}

size_t bytesToReserve(lua_State* L)
{
    // A non-number reads as 0 and charges nothing. A positive capacity is clamped to
    // kCCArrayMaxReserve before multiplying, so 100 with 8-byte pointers charges 800.
    const lua_Number capacity = lua_tonumber(L, 2);
    return capacity > 0 ? static_cast<size_t>(std::min<lua_Number>(capacity, kCCArrayMaxReserve)) * sizeof(CCObject*)
                        : 0;
}

size_t bytesToSetEntry(lua_State* L)
{
    CCDictionary* dictionary = dictionaryArgument(L, 1);
    size_t length = 0;
    // The key is argument 3, and lua_isstring accepts strings and numbers. Only a real string's
    // length is read, so a number key charges like an empty key.
    if (!dictionary || !lua_isstring(L, 3))
        return 0;
    if (lua_type(L, 3) == LUA_TSTRING)
        lua_tolstring(L, 3, &length);
    return CCDictionary::bytesToAdd(length);
}

size_t bytesToCopyDictionary(lua_State* L)
{
    CCDictionary* other = dictionaryArgument(L, 2);
    // Each copied entry is charged as an entry with an empty key; the source keys' lengths are not
    // counted.
    return other ? other->count() * CCDictionary::bytesToAdd(0) : 0;
}

using GrowthEstimate = size_t (*)(lua_State*);
// The index passed to admitGrowthThroughTheCap selects from this array: 0 bytesToAddOne through 5
// bytesToCopyDictionary. Reordering it makes the functions registered in
// register_all_engine_manual charge with the wrong estimate.
const GrowthEstimate kGrowthEstimates[] = {bytesToAddOne, bytesToAddAll, bytesToCopyArray, bytesToReserve,
                                           bytesToSetEntry, bytesToCopyDictionary};

// Upvalue 1 the binding's function, upvalue 2 the index of its estimate.
int admittedByTheCap(lua_State* L)
{
    // The estimate reads the call's own arguments in place, before the wrapped function sees them.
    const size_t bytes = kGrowthEstimates[lua_tointeger(L, lua_upvalueindex(2))](L);
    LuaScriptLimits* limits = LuaScriptLimits::of(L);
    // A zero estimate, or a state without limits, goes through uncharged. A refusal returns nil,
    // and the wrapped function never runs.
    if (bytes > 0 && limits && !limits->admitEngineMemory(bytes)) {
        lua_pushnil(L);
        return 1;
    }
    // Passes the untouched call on to the original binding kept in upvalue 1.
    return tolua_ext_call_upvalue(L);
}

void admitGrowthThroughTheCap(lua_State* L, const char* type, const char* function, int estimate)
{
    // Pushes the metatable registered under the type name, or nil when there is none.
    luaL_getmetatable(L, type);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, function);
        // The raw lookup only finds functions set on this metatable itself. A missing or Lua
        // function is left unwrapped.
        lua_rawget(L, -2);
        if (lua_iscfunction(L, -1)) {
            lua_pushinteger(L, estimate);
            // The closure takes the original function, which sits below the estimate, as upvalue 1
            // and the estimate index as upvalue 2. The stack is now metatable, closure.
            lua_pushcclosure(L, admittedByTheCap, 2);
            lua_pushstring(L, function);
            // Moving the name below the closure lets rawset at -3 store the closure under the same
            // name in the metatable.
            lua_insert(L, -2);
            lua_rawset(L, -3);
        } else {
            lua_pop(L, 1);
        }
    }
    // Pops the metatable, or the nil pushed for a missing one, leaving the stack as it was on
    // entry.
    lua_pop(L, 1);
}

} // namespace

} // namespace engine

int register_all_engine_manual(lua_State* L)
{
    using namespace engine;
    if (!L) {
        return 0;
    }
    static const luaL_Reg node[] = {
        {"setAnchorPoint", lua_CCNode_setAnchorPoint},
        {"setContentSize", lua_CCNode_setContentSize},
        {nullptr, nullptr},
    };
    static const luaL_Reg lens[] = {{"setPosition", lua_CCLens3D_setPosition}, {nullptr, nullptr}};
    static const luaL_Reg ripple[] = {{"setPosition", lua_CCRipple3D_setPosition}, {nullptr, nullptr}};
    static const luaL_Reg twirl[] = {{"setPosition", lua_CCTwirl_setPosition}, {nullptr, nullptr}};
    static const luaL_Reg string[] = {{"create", lua_CCString_create}, {nullptr, nullptr}};
    luamanual::registerInto(L, "CCNode", node);
    luamanual::registerInto(L, "CCString", string);
    luamanual::registerInto(L, "CCLens3D", lens);
    luamanual::registerInto(L, "CCRipple3D", ripple);
    luamanual::registerInto(L, "CCTwirl", twirl);
    static const luaL_Reg files[] = {{"isFileExist", lua_CCFileUtils_isFileExist}, {nullptr, nullptr}};
    luamanual::registerInto(L, "CCFileUtils", files);
    // Runs after registerInto so the functions being wrapped are already set. insertObject is
    // charged like addObject, by one slot of the array at 1.
    admitGrowthThroughTheCap(L, "CCArray", "addObject", 0);
    admitGrowthThroughTheCap(L, "CCArray", "insertObject", 0);
    admitGrowthThroughTheCap(L, "CCArray", "addObjectsFromArray", 1);
    admitGrowthThroughTheCap(L, "CCArray", "createWithArray", 2);
    admitGrowthThroughTheCap(L, "CCArray", "createWithCapacity", 3);
    admitGrowthThroughTheCap(L, "CCDictionary", "setObject", 4);
    admitGrowthThroughTheCap(L, "CCDictionary", "createWithDictionary", 5);
    return 0;
}
