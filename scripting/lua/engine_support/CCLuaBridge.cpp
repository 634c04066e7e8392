/*
 * Gives each Lua function handed to platform code a stable integer id and counts how often it has
 * been handed over. Both are kept in two registry tables that are created on first use.
 * s_newFunctionId is the last id given out, so ids rise from 1 for the life of the process.
 */
#include "scripting/lua/engine_support/CCLuaBridge.h"

namespace engine {

lua_State* CCLuaBridge::s_luaState = nullptr;
int CCLuaBridge::s_newFunctionId = 0;

namespace {

// Pushes the registry table of the name, creating it when missing.
void pushOrCreateRegistryTable(lua_State* L, const char* name)
{
    lua_getfield(L, LUA_REGISTRYINDEX, name);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, name);
    }
}

} // namespace

int CCLuaBridge::retainLuaFunction(lua_State* L, int functionIndex, int* retainCountOut)
{
    // A relative index is made absolute first, because the two tables pushed below move the top.
    // Pseudo-indices such as the registry are left as they are.
    if (functionIndex < 0 && functionIndex > LUA_REGISTRYINDEX)
        functionIndex = lua_gettop(L) + functionIndex + 1;
    if (lua_type(L, functionIndex) != LUA_TFUNCTION)
        return 0;
    const int top = lua_gettop(L);
    pushOrCreateRegistryTable(L, "lua_bridge_function_id");        // top + 1
    pushOrCreateRegistryTable(L, "lua_bridge_function_id_retain"); // top + 2

    lua_pushvalue(L, functionIndex);
    // The function itself is the key in the id table, so the same function passed again finds the
    // id it got before.
    lua_rawget(L, top + 1);
    int functionId = lua_isnumber(L, -1) ? static_cast<int>(lua_tointeger(L, -1)) : 0;
    lua_pop(L, 1);
    if (functionId == 0) {
        functionId = ++s_newFunctionId;
        lua_pushvalue(L, functionIndex);
        lua_pushinteger(L, functionId);
        lua_rawset(L, top + 1);
    }

    lua_rawgeti(L, top + 2, functionId);
    int retainCount = lua_isnumber(L, -1) ? static_cast<int>(lua_tointeger(L, -1)) : 0;
    lua_pop(L, 1);
    ++retainCount;
    lua_pushinteger(L, retainCount);
    lua_rawseti(L, top + 2, functionId);

    // Restores the stack to its height on entry, dropping both tables.
    lua_settop(L, top);
    if (retainCountOut)
        *retainCountOut = retainCount;
    return functionId;
}

} // namespace engine
