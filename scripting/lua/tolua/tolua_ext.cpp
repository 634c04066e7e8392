#include "scripting/lua/tolua/tolua_ext.h"

#include "scripting/lua/tolua/tolua_int64.h"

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
