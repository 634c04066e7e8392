#include "scripting/lua/engine_support/LuaBindingSeal.h"

#include <string>
#include <vector>

#include "scripting/lua/tolua/tolua_ext.h"

namespace engine {

namespace {

// Registry keys: the tables marked read-only (weak keys), and the stand-in
// of each class by the class's table.
const char kLocked[] = "engine.seal.locked";
const char kStandIns[] = "engine.seal.standins";

// Metatables made by name outside the binding runtime's classes.
const char* const kNamedMetatables[] = {"lib.__int64", "FILE*"};

void pushWeakKeyedTable(lua_State* L, const char* key)
{
    lua_getfield(L, LUA_REGISTRYINDEX, key);
    if (lua_istable(L, -1))
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, key);
}

// The name of the bound class whose table (the type's metatable) is at the
// index, or null.
const char* classNameOf(lua_State* L, int index)
{
    if (!lua_istable(L, index))
        return nullptr;
    if (index < 0 && index > LUA_REGISTRYINDEX)
        index = lua_gettop(L) + index + 1;
    lua_pushvalue(L, index);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_type(L, -1) != LUA_TSTRING) {
        lua_pop(L, 1);
        return nullptr;
    }
    // registry[name] must be this very table: a stand-in is registered
    // under the name too, for the runtime's class checks.
    lua_pushvalue(L, -1);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool real = lua_rawequal(L, -1, index) != 0;
    lua_pop(L, 1);
    const char* name = real ? lua_tostring(L, -1) : nullptr;
    lua_pop(L, 1); // the name stays alive in the registry
    return name;
}

void hideMetatable(lua_State* L, int metatable)
{
    lua_pushliteral(L, "__metatable");
    lua_pushboolean(L, 0);
    lua_rawset(L, metatable);
}

// Reads of a stand-in (upvalue 1 the class, 2 its name): the class's field
// through the class's own lookup, except the runtime's fields.
int standInRead(lua_State* L)
{
    if (lua_type(L, 2) == LUA_TSTRING && LuaBindingSeal::isRuntimeField(lua_tostring(L, 2))) {
        lua_pushnil(L);
        return 1;
    }
    lua_settop(L, 2);
    lua_gettable(L, lua_upvalueindex(1));
    return 1;
}

int standInWrite(lua_State* L)
{
    return luaL_error(L, "class %s is read-only: its fields can not be set", lua_tostring(L, lua_upvalueindex(2)));
}

// A constructor call on the stand-in is the class's own (CCPoint(1, 2)).
int standInCall(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_replace(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Pushes the stand-in of the class at the index, made on first use.
void pushStandIn(lua_State* L, int cls, const char* name)
{
    pushWeakKeyedTable(L, kStandIns);
    const int standIns = lua_gettop(L);
    lua_pushvalue(L, cls);
    lua_rawget(L, standIns);
    if (lua_istable(L, -1)) {
        lua_remove(L, standIns);
        return;
    }
    lua_pop(L, 1);
    lua_newtable(L);
    const int standIn = lua_gettop(L);
    lua_newtable(L);
    lua_pushvalue(L, cls);
    lua_pushstring(L, name);
    lua_pushcclosure(L, standInRead, 2);
    lua_setfield(L, -2, "__index");
    lua_pushvalue(L, cls);
    lua_pushstring(L, name);
    lua_pushcclosure(L, standInWrite, 2);
    lua_setfield(L, -2, "__newindex");
    lua_pushvalue(L, cls);
    lua_pushcclosure(L, standInCall, 1);
    lua_setfield(L, -2, "__call");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, standIn);
    // The runtime checks a static call's class by registry[table] == name.
    lua_pushvalue(L, standIn);
    lua_pushstring(L, name);
    lua_rawset(L, LUA_REGISTRYINDEX);
    LuaBindingSeal::lock(L, standIn);
    lua_pushvalue(L, cls);
    lua_pushvalue(L, standIn);
    lua_rawset(L, standIns);
    lua_remove(L, standIns);
}

int refuseLocked(lua_State* L, const char* function)
{
    return luaL_error(L, "%s: the table is read-only (a bound class or a table handed to server code)", function);
}

// rawset(t, k, v) except on a locked table.
int checkedRawset(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checkany(L, 2);
    luaL_checkany(L, 3);
    if (LuaBindingSeal::isLocked(L, 1))
        return refuseLocked(L, "rawset");
    lua_settop(L, 3);
    lua_rawset(L, 1);
    return 1;
}

// A table function that writes its first argument (upvalue 1 the
// library's own, upvalue 2 its name), except on a locked table.
int checkedTableWrite(lua_State* L)
{
    if (lua_istable(L, 1) && LuaBindingSeal::isLocked(L, 1))
        return refuseLocked(L, lua_tostring(L, lua_upvalueindex(2)));
    return tolua_ext_call_upvalue(L);
}

void checkWrites(lua_State* L, const char* library, const char* field, const char* shownName)
{
    lua_getglobal(L, library);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, field);
    if (!lua_iscfunction(L, -1) || lua_tocfunction(L, -1) == checkedTableWrite) {
        lua_pop(L, 2);
        return;
    }
    lua_pushstring(L, shownName);
    lua_pushcclosure(L, checkedTableWrite, 2);
    lua_setfield(L, -2, field);
    lua_pop(L, 1);
}

void sealMetatables(lua_State* L)
{
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING && classNameOf(L, -1))
            hideMetatable(L, lua_gettop(L));
        lua_pop(L, 1);
    }
    for (const char* name : kNamedMetatables) {
        luaL_getmetatable(L, name);
        if (lua_istable(L, -1))
            hideMetatable(L, lua_gettop(L));
        lua_pop(L, 1);
    }
    lua_pushliteral(L, "");
    if (lua_getmetatable(L, -1)) {
        hideMetatable(L, lua_gettop(L));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

void replaceClassGlobals(lua_State* L)
{
    std::vector<std::string> names;
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING && classNameOf(L, -1))
            names.push_back(lua_tostring(L, -2));
        lua_pop(L, 1);
    }
    for (const std::string& global : names) {
        lua_pushstring(L, global.c_str());
        lua_rawget(L, LUA_GLOBALSINDEX);
        const int cls = lua_gettop(L);
        const char* name = classNameOf(L, cls);
        pushStandIn(L, cls, name);
        lua_pushstring(L, global.c_str());
        lua_insert(L, -2);
        lua_rawset(L, LUA_GLOBALSINDEX);
        lua_pop(L, 1);
    }
}

// debug keeps traceback (error handlers print it); newproxy goes.
void reduceDebug(lua_State* L)
{
    lua_getglobal(L, "debug");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "traceback");
        lua_newtable(L);
        lua_insert(L, -2);
        lua_setfield(L, -2, "traceback");
        lua_pushvalue(L, -1);
        lua_setglobal(L, "debug");
        lua_getglobal(L, "package");
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, "loaded");
            if (lua_istable(L, -1)) {
                lua_pushvalue(L, -3);
                lua_setfield(L, -2, "debug");
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 2);
    }
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_setglobal(L, "newproxy");
}

} // namespace

void LuaBindingSeal::seal(lua_State* L)
{
    const int top = lua_gettop(L);
    sealMetatables(L);
    replaceClassGlobals(L);
    lua_pushcfunction(L, checkedRawset);
    lua_setglobal(L, "rawset");
    checkWrites(L, "table", "insert", "table.insert");
    checkWrites(L, "table", "remove", "table.remove");
    checkWrites(L, "table", "sort", "table.sort");
    checkWrites(L, "tolua", "inherit", "tolua.inherit");
    reduceDebug(L);
    lua_settop(L, top);
}

void LuaBindingSeal::lock(lua_State* L, int index)
{
    if (index < 0 && index > LUA_REGISTRYINDEX)
        index = lua_gettop(L) + index + 1;
    pushWeakKeyedTable(L, kLocked);
    lua_pushvalue(L, index);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

bool LuaBindingSeal::isLocked(lua_State* L, int index)
{
    if (!lua_istable(L, index))
        return false;
    if (index < 0 && index > LUA_REGISTRYINDEX)
        index = lua_gettop(L) + index + 1;
    // A class's own table, or anything the runtime knows by name.
    lua_pushvalue(L, index);
    lua_rawget(L, LUA_REGISTRYINDEX);
    bool locked = lua_type(L, -1) == LUA_TSTRING;
    lua_pop(L, 1);
    if (!locked) {
        lua_getfield(L, LUA_REGISTRYINDEX, kLocked);
        if (lua_istable(L, -1)) {
            lua_pushvalue(L, index);
            lua_rawget(L, -2);
            locked = lua_toboolean(L, -1) != 0;
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    return locked;
}

bool LuaBindingSeal::isRuntimeField(const char* name)
{
    return tolua_ext_is_runtime_field(name);
}

} // namespace engine
