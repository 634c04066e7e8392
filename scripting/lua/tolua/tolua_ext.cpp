#include "scripting/lua/tolua/tolua_ext.h"

#include <cstring>

#include "scripting/lua/tolua/tolua_int64.h"

#include "engine/base/CCArray.h"

namespace {
const char kWholeString[] = "string without zero bytes";
}

bool tolua_ext_is_runtime_field(const char* name)
{
    return name && (name[0] == '.' || std::strncmp(name, "tolua_", 6) == 0);
}

bool tolua_ext_is_whole_cstring(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TNUMBER)
        return true;
    if (lua_type(L, index) != LUA_TSTRING)
        return false;
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return std::strlen(text) == length;
}

int tolua_ext_isstring(lua_State* L, int lo, int def, tolua_Error* err)
{
    if (!tolua_isstring(L, lo, def, err))
        return 0;
    if (lua_isnoneornil(L, lo) || tolua_ext_is_whole_cstring(L, lo))
        return 1;
    err->index = lo;
    err->array = 0;
    err->type = kWholeString;
    return 0;
}

const char* tolua_ext_checkname(lua_State* L, int index)
{
    const char* text = luaL_checkstring(L, index);
    if (!tolua_ext_is_whole_cstring(L, index))
        luaL_argerror(L, index, "string without zero bytes expected, got a string holding a zero byte");
    return text;
}

int tolua_isnull(lua_State* L)
{
    bool isNull = true;
    switch (lua_type(L, 1)) {
    case LUA_TUSERDATA: {
        void* storage = lua_touserdata(L, 1);
        isNull = lua_objlen(L, 1) < sizeof(void*) || *static_cast<void**>(storage) == nullptr;
        break;
    }
    case LUA_TLIGHTUSERDATA:
        isNull = lua_touserdata(L, 1) == nullptr;
        break;
    default:
        break;
    }
    lua_pushboolean(L, isNull);
    return 1;
}

void tolua_ext_keep_owner(lua_State* L, int ownerIndex)
{
    if (ownerIndex < 0 && ownerIndex > LUA_REGISTRYINDEX) {
        ownerIndex = lua_gettop(L) + ownerIndex + 1;
    }
    if (lua_type(L, -1) != LUA_TUSERDATA || lua_type(L, ownerIndex) != LUA_TUSERDATA) {
        return;
    }
    // The peer is the registry while the view has none of its own.
    lua_getfenv(L, -1);
    if (!lua_istable(L, -1) || lua_rawequal(L, -1, LUA_REGISTRYINDEX)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfenv(L, -3);
    }
    lua_pushstring(L, ".owner");
    lua_pushvalue(L, ownerIndex);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void tolua_ext_open(lua_State* L)
{
    int top = lua_gettop(L);
    tolua_open(L);

    lua_pushstring(L, "tolua_value_root");
    lua_rawget(L, LUA_REGISTRYINDEX);
    bool firstRun = !lua_istable(L, -1);
    lua_pop(L, 1);
    if (firstRun) {
        lua_pushstring(L, "tolua_value_root");
        lua_newtable(L);
        lua_rawset(L, LUA_REGISTRYINDEX);

        lua_getglobal(L, "tolua");
        if (lua_istable(L, -1)) {
            lua_pushstring(L, "isnull");
            lua_pushcfunction(L, tolua_isnull);
            lua_rawset(L, -3);
        }
        lua_pop(L, 1);
    }
    luaopen_int64(L);
    lua_settop(L, top);
}

namespace {

// The runtime's metamethods assume their object is one of its userdata (or,
// for lookups, a class table), and follow it unchecked. Scripts can reach
// them as fields of any class (CCNode.__index, CCNode.__gc), so each is
// wrapped in a check that it is given an object of a bound type or a bound
// class's table. Upvalue 1 is the original event, upvalue 2 its kind,
// upvalue 3 the type's metatable.
enum EventKind { kCollect, kLookup, kObjectOrClass, kEitherOperand, kCollector };

// A type's collector frees the object of a userdata of exactly that type,
// once: the userdata's pointer is cleared after it ran, so a second call
// (a script calling it, then the collection) frees nothing. Upvalue 1 is
// the collector, upvalue 3 the type's metatable.
int guardedCollector(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TUSERDATA || !lua_getmetatable(L, 1))
        return 0;
    const bool sameType = lua_rawequal(L, -1, lua_upvalueindex(3)) != 0;
    lua_pop(L, 1);
    void** holder = static_cast<void**>(lua_touserdata(L, 1));
    if (!sameType || !holder || !*holder)
        return 0;
    lua_settop(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_call(L, 1, 0);
    *holder = nullptr;
    return 0;
}

bool isBoundObject(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index))
        return false;
    lua_pushliteral(L, "tolua_super");
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushvalue(L, -2);
    lua_rawget(L, -2);
    const bool bound = lua_istable(L, -1);
    lua_pop(L, 3);
    return bound;
}

// A bound type's own table (what scripts see as the class).
bool isBoundClass(lua_State* L, int index)
{
    if (!lua_istable(L, index))
        return false;
    lua_pushliteral(L, "tolua_super");
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushvalue(L, index);
    lua_rawget(L, -2);
    const bool bound = lua_istable(L, -1);
    lua_pop(L, 2);
    return bound;
}

bool acceptable(lua_State* L, int index)
{
    return isBoundClass(L, index) || isBoundObject(L, index);
}

// Whether the value at index is a userdata of the type that owns the event
// (upvalue 3): the way the interpreter calls every event, checked first.
bool ownObject(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index))
        return false;
    const bool own = lua_rawequal(L, -1, lua_upvalueindex(3)) != 0;
    lua_pop(L, 1);
    return own;
}

bool isFieldName(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    return type == LUA_TSTRING || type == LUA_TNUMBER;
}

int guardedEvent(lua_State* L)
{
    const auto kind = static_cast<EventKind>(lua_tointeger(L, lua_upvalueindex(2)));
    if (ownObject(L, 1) && (kind != kLookup || isFieldName(L, 2))) {
        return tolua_ext_call_upvalue(L);
    }
    bool ok = false;
    switch (kind) {
    case kCollect:
        ok = isBoundObject(L, 1);
        if (!ok)
            return 0;
        break;
    case kLookup:
        // Fields are named by strings or numbers.
        ok = acceptable(L, 1) && isFieldName(L, 2);
        break;
    case kObjectOrClass:
        ok = acceptable(L, 1);
        break;
    case kEitherOperand:
        ok = acceptable(L, 1) || acceptable(L, 2);
        break;
    case kCollector:
        break;
    }
    if (!ok)
        return luaL_error(L, "a class's metamethod was called on a %s, not on an object of the class",
                          luaL_typename(L, 1));
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// A field read or write, the interpreter's call for every field of an
// object a script uses. The way the interpreter calls it (an object of the
// type, a field name) goes straight to the original, a plain C function
// without upvalues, called on this frame; anything else is checked by
// guardedEvent. Same upvalues as guardedEvent.
int guardedLookup(lua_State* L)
{
    if (lua_type(L, 2) == LUA_TSTRING && tolua_ext_is_runtime_field(lua_tostring(L, 2))) {
        lua_pushnil(L);
        return 1;
    }
    if (ownObject(L, 1) && isFieldName(L, 2))
        return lua_tocfunction(L, lua_upvalueindex(1))(L);
    return guardedEvent(L);
}

void guardMetatable(lua_State* L, int metatable)
{
    static const struct {
        const char* name;
        EventKind kind;
    } events[] = {{"__gc", kCollect},          {"__index", kLookup}, {"__newindex", kLookup},
                  {"__call", kObjectOrClass},  {"__add", kEitherOperand},   {"__sub", kEitherOperand},
                  {"__mul", kEitherOperand},   {"__div", kEitherOperand},   {"__lt", kEitherOperand},
                  {"__le", kEitherOperand},    {"__eq", kEitherOperand},    {"__len", kObjectOrClass}};
    lua_pushliteral(L, ".collector");
    lua_rawget(L, metatable);
    if (lua_iscfunction(L, -1) && lua_tocfunction(L, -1) != guardedCollector) {
        lua_pushinteger(L, kCollector);
        lua_pushvalue(L, metatable);
        lua_pushcclosure(L, guardedCollector, 3);
        lua_pushliteral(L, ".collector");
        lua_insert(L, -2);
        lua_rawset(L, metatable);
    } else {
        lua_pop(L, 1);
    }
    for (const auto& event : events) {
        lua_pushstring(L, event.name);
        lua_rawget(L, metatable);
        // Only the runtime's own events; a wrapped one is a closure already.
        if (lua_iscfunction(L, -1) && lua_tocfunction(L, -1) != guardedEvent &&
            lua_tocfunction(L, -1) != guardedLookup) {
            // lua_getupvalue pushes the upvalue when there is one.
            const bool plain = lua_getupvalue(L, -1, 1) == nullptr;
            if (!plain)
                lua_pop(L, 1);
            lua_pushinteger(L, event.kind);
            lua_pushvalue(L, metatable);
            lua_pushcclosure(L, event.kind == kLookup && plain ? guardedLookup : guardedEvent, 3);
            lua_pushstring(L, event.name);
            lua_insert(L, -2);
            lua_rawset(L, metatable);
        } else {
            lua_pop(L, 1);
        }
    }
}

} // namespace

void tolua_ext_guard_events(lua_State* L)
{
    const int top = lua_gettop(L);
    lua_pushliteral(L, "tolua_super");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        const int supers = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, supers) != 0) {
            lua_pop(L, 1);
            if (lua_istable(L, -1))
                guardMetatable(L, lua_gettop(L));
        }
    }
    lua_settop(L, top);
}

engine::CCArray* tolua_ext_copy_array(engine::CCArray* owned)
{
    return owned ? engine::CCArray::createWithElementsOf(owned) : nullptr;
}

int tolua_ext_call_upvalue(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}
