#pragma once

// What the hand-written binding files share.

#include <tolua++.h>

namespace luamanual {

// Puts the functions into the class table of the type (a later registration
// under an existing name replaces it), when the type has a class table.
inline void registerInto(lua_State* L, const char* type, const luaL_Reg* functions)
{
    lua_pushstring(L, type);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        for (const luaL_Reg* f = functions; f->name; ++f) {
            lua_pushstring(L, f->name);
            lua_pushcfunction(L, f->func);
            lua_rawset(L, -3);
        }
    }
    lua_pop(L, 1);
}

} // namespace luamanual
