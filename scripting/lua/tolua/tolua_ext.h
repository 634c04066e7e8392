#pragma once

// The binding runtime's start-up with this system's additions. Every
// generated binding opens the runtime through tolua_ext_open: the runtime
// itself (tolua_open), then, on the first run, the value root table
// "tolua_value_root" (address -> userdata, keeping the userdata of live
// engine objects alive), "isnull" in the module "tolua", and on every run
// the 64-bit integer type. The stack top is left as it was found.

#include <tolua++.h>

void tolua_ext_open(lua_State* L);

// tolua.isnull(u): true when u is no userdata or its object pointer is null.
int tolua_isnull(lua_State* L);
