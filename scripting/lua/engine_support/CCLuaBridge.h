#pragma once

// Script functions handed to platform code travel as integer ids. A
// function passed more than once keeps its id; each hand-over raises the
// id's retain count. The registry tables "lua_bridge_function_id"
// (function -> id) and "lua_bridge_function_id_retain" (id -> count) hold
// the functions, so a function stays alive while its id may be used.

#include <lua.hpp>

namespace engine {

class CCLuaBridge {
public:
    // The function at functionIndex gets its id (a new one, from 1 up, the
    // first time it is seen), its retain count is raised by one and stored
    // in *retainCountOut when that is not null. Returns the id, or 0 (the
    // stack as it was) when the value is no function.
    static int retainLuaFunction(lua_State* L, int functionIndex, int* retainCountOut);

    // The state the bridge module was opened in.
    static lua_State* getLuaState() { return s_luaState; }
    static void setLuaState(lua_State* L) { s_luaState = L; }

private:
    static lua_State* s_luaState;
    static int s_newFunctionId;
};

} // namespace engine
