#pragma once

// The binding runtime's start-up with this system's additions. Every
// generated binding opens the runtime through tolua_ext_open: the runtime
// itself (tolua_open), then, on the first run, the value root table
// "tolua_value_root" (address -> userdata, keeping the userdata of live
// engine objects alive), "isnull" in the module "tolua", and on every run
// the 64-bit integer type. The stack top is left as it was found.

#include <tolua++.h>

void tolua_ext_open(lua_State* L);

namespace engine {
class CCArray;
}
// A new autoreleased array holding the objects of an array that an engine
// object owns (null for null): what scripts get in its place.
engine::CCArray* tolua_ext_copy_array(engine::CCArray* owned);

// tolua.isnull(u): true when u is no userdata or its object pointer is null.
int tolua_isnull(lua_State* L);

// The value on top of the stack is a view into the value at ownerIndex: a
// field of a structure that scripts hold (a rectangle's origin, say). The
// view keeps its owner alive through its peer table, so the field's memory
// lives as long as the view does. The stack is left as it was.
void tolua_ext_keep_owner(lua_State* L, int ownerIndex);

// Wraps the metamethods of every bound type in a check of their arguments:
// scripts can call them directly (CCNode.__gc(x)), and the runtime's own
// versions follow what they are given as one of its objects. Run after the
// bindings are open; running it again wraps only what is new.
void tolua_ext_guard_events(lua_State* L);
