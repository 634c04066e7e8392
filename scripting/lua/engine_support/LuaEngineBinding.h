#pragma once

// The engine's generated binding, produced at build time by tolua++ from the
// package files in scripting/lua/package/.

#include <tolua++.h>

int tolua_Engine_open(lua_State* tolua_S);
