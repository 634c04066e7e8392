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
