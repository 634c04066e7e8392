/*
 * Lets scripts call C++ handlers that the application registered under a class name and a
 * selector. Handlers live in a map of maps keyed by class, then selector, built on first use.
 * luaopen_luaoc publishes callStaticMethod. Each call checks the names, looks up the handler and
 * converts an optional argument table with readDictionary. It then runs a copy of the handler
 * inside try/catch and answers with two results: true plus the value from pushValue, or false plus
 * a code from fail.
 */
#include "scripting/lua/engine_support/CCLuaObjcBridge.h"

#include <cmath>
#include <exception>
#include <limits>

#include "engine/platform/CCCommon.h"
#include "scripting/lua/engine_support/CCLuaBridge.h"
#include "scripting/lua/tolua/tolua_ext.h"

namespace engine {

namespace {

// A function-local static is constructed on first call, so registration from other static
// initialisers finds it ready.
std::map<std::string, std::map<std::string, CCLuaBridgeMethod>>& registry()
{
    static std::map<std::string, std::map<std::string, CCLuaBridgeMethod>> methods;
    return methods;
}

// The table at index as a dictionary of arguments. Script errors can not
// arise here: keys are converted on a copy, values only read.
void readDictionary(lua_State* L, int index, CCLuaBridgeDictionary* out)
{
    lua_pushnil(L);
    // index must be absolute: the pushes below would shift a relative one. Keys of other types,
    // such as booleans or tables, are skipped.
    while (lua_next(L, index) != 0) {
        const int keyType = lua_type(L, -2);
        if (keyType == LUA_TSTRING || keyType == LUA_TNUMBER) {
            // lua_tolstring turns a number into a string in place; doing that to the key itself
            // would break lua_next. A table holding both 1 and "1" yields key "1" twice, and
            // whichever lua_next visits last wins.
            lua_pushvalue(L, -2);
            size_t length = 0;
            const char* text = lua_tolstring(L, -1, &length);
            std::string key(text, length);
            lua_pop(L, 1);
            switch (lua_type(L, -1)) {
            case LUA_TNUMBER: {
                // Beyond the float's range the cast is undefined: such a
                // number is kept as an infinity, which no method takes.
                const double number = lua_tonumber(L, -1);
                // For example, 1e39 is above the float maximum of about 3.4e38 and is stored as
                // +infinity. NaN passes through the cast unchanged.
                const float value = std::isnan(number) || std::fabs(number) <= std::numeric_limits<float>::max()
                                        ? static_cast<float>(number)
                                        : std::copysign(std::numeric_limits<float>::infinity(),
                                                        static_cast<float>(number > 0 ? 1 : -1));
                (*out)[key] = CCLuaBridgeValue::number(value);
                break;
            }
            case LUA_TBOOLEAN:
                (*out)[key] = CCLuaBridgeValue::boolean(lua_toboolean(L, -1) != 0);
                break;
            case LUA_TSTRING: {
                size_t valueLength = 0;
                const char* value = lua_tolstring(L, -1, &valueLength);
                (*out)[key] = CCLuaBridgeValue::string(std::string(value, valueLength));
                break;
            }
            case LUA_TFUNCTION:
                (*out)[key] = CCLuaBridgeValue::integer(CCLuaBridge::retainLuaFunction(L, -1, nullptr));
                break;
            default:
                break;
            }
        }
        // Pops the value and leaves the key for the next lua_next step.
        lua_pop(L, 1);
    }
}

// Failure also returns two results, so scripts can always unpack "ok, result".
int fail(lua_State* L, int code)
{
    lua_pushboolean(L, 0);
    lua_pushinteger(L, code);
    return 2;
}

} // namespace

// Each factory sets kind to match the one field it fills; the other fields keep their defaults.
CCLuaBridgeValue CCLuaBridgeValue::boolean(bool b)
{
    CCLuaBridgeValue v;
    v.kind = Boolean;
    v.booleanValue = b;
    return v;
}

CCLuaBridgeValue CCLuaBridgeValue::integer(int i)
{
    CCLuaBridgeValue v;
    v.kind = Integer;
    v.integerValue = i;
    return v;
}

CCLuaBridgeValue CCLuaBridgeValue::number(float f)
{
    CCLuaBridgeValue v;
    v.kind = Float;
    v.floatValue = f;
    return v;
}

CCLuaBridgeValue CCLuaBridgeValue::string(const std::string& s)
{
    CCLuaBridgeValue v;
    v.kind = String;
    v.stringValue = s;
    return v;
}

CCLuaBridgeValue CCLuaBridgeValue::dictionary(const std::map<std::string, CCLuaBridgeValue>& entries)
{
    CCLuaBridgeValue v;
    v.kind = Dictionary;
    v.entries = entries;
    return v;
}

void CCLuaObjcBridge::luaopen_luaoc(lua_State* L)
{
    // Records this state for CCLuaBridge; a second call rebinds both the state and the global
    // table.
    CCLuaBridge::setLuaState(L);
    lua_newtable(L);
    lua_pushcfunction(L, callObjcStaticMethod);
    lua_setfield(L, -2, "callStaticMethod");
    lua_setglobal(L, "CCLuaObjcBridge");
}

void CCLuaObjcBridge::registerStaticMethod(const std::string& className, const std::string& selector,
                                           CCLuaBridgeMethod method)
{
    // An empty std::function may be stored; a call then reports "method not found".
    registry()[className][selector] = std::move(method);
}

void CCLuaObjcBridge::removeClass(const std::string& className)
{
    registry().erase(className);
}

int CCLuaObjcBridge::callObjcStaticMethod(lua_State* L)
{
    // The third argument must be present but is not type-checked. Anything that is not a table
    // counts as no arguments, so ("A", "b", 5) looks up "b".
    if (lua_gettop(L) != 3 || lua_type(L, 1) != LUA_TSTRING || lua_type(L, 2) != LUA_TSTRING) {
        CCLog("CCLuaObjcBridge.callStaticMethod: expected (class name, method name, arguments table or nil)");
        return fail(L, kCCLuaBridgeErrorInvalidParameters);
    }
    // The names are looked up as C strings: one holding a zero byte would
    // name another method than the one a check of the whole text saw.
    if (!tolua_ext_is_whole_cstring(L, 1) || !tolua_ext_is_whole_cstring(L, 2)) {
        CCLog("CCLuaObjcBridge.callStaticMethod: a class or method name holding a zero byte is refused");
        return fail(L, kCCLuaBridgeErrorInvalidParameters);
    }
    const std::string className = lua_tostring(L, 1);
    const bool withArguments = lua_istable(L, 3);
    // For example, "showUrl" called with a table is looked up as "showUrl:".
    const std::string selector = std::string(lua_tostring(L, 2)) + (withArguments ? ":" : "");

    auto foundClass = registry().find(className);
    if (foundClass == registry().end()) {
        CCLog("CCLuaObjcBridge.callStaticMethod: class '%s' is not registered", className.c_str());
        return fail(L, kCCLuaBridgeErrorClassNotFound);
    }
    auto foundMethod = foundClass->second.find(selector);
    if (foundMethod == foundClass->second.end() || !foundMethod->second) {
        CCLog("CCLuaObjcBridge.callStaticMethod: class '%s' has no method '%s'", className.c_str(),
              selector.c_str());
        return fail(L, kCCLuaBridgeErrorMethodNotFound);
    }

    // C++ values live only inside this block; the only script error that
    // could unwind it is running out of memory while pushing the result.
    bool thrown = false;
    {
        CCLuaBridgeDictionary arguments;
        if (withArguments)
            readDictionary(L, 3, &arguments);
        // A copy: the method may register or remove methods.
        CCLuaBridgeMethod method = foundMethod->second;
        CCLuaBridgeValue result;
        try {
            // A call without a table passes a null pointer, not an empty dictionary.
            result = method(withArguments ? &arguments : nullptr);
        } catch (const std::exception& e) {
            CCLog("EXCEPTION THROW: %s", e.what());
            thrown = true;
        } catch (...) {
            CCLog("EXCEPTION THROW: %s.%s threw", className.c_str(), selector.c_str());
            thrown = true;
        }
        if (!thrown) {
            lua_pushboolean(L, 1);
            pushValue(L, result);
        }
    }
    // The error results are pushed only after the block has destroyed its C++ values.
    if (thrown)
        return fail(L, kCCLuaBridgeErrorExceptionOccurred);
    return 2;
}

void CCLuaObjcBridge::pushValue(lua_State* L, const CCLuaBridgeValue& value)
{
    // Dictionaries recurse into nested entries and push keys as strings. A float is widened to
    // lua_Number, so 0.1f reaches scripts as 0.100000001490116.
    switch (value.kind) {
    case CCLuaBridgeValue::None:
        lua_pushnil(L);
        break;
    case CCLuaBridgeValue::Boolean:
        lua_pushboolean(L, value.booleanValue ? 1 : 0);
        break;
    case CCLuaBridgeValue::Integer:
        lua_pushinteger(L, value.integerValue);
        break;
    case CCLuaBridgeValue::Float:
        lua_pushnumber(L, value.floatValue);
        break;
    case CCLuaBridgeValue::String:
        lua_pushlstring(L, value.stringValue.data(), value.stringValue.size());
        break;
    case CCLuaBridgeValue::Dictionary:
        lua_newtable(L);
        for (const auto& entry : value.entries) {
            lua_pushlstring(L, entry.first.data(), entry.first.size());
            pushValue(L, entry.second);
            lua_rawset(L, -3);
        }
        break;
    }
}

} // namespace engine
