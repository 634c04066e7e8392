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

// True for the name of one of the runtime's own fields of a class (".get",
// ".set", ".collector", "tolua_ubox", ...): scripts read them as nil, from
// objects and classes alike, so none of them reaches a script.
bool tolua_ext_is_runtime_field(const char* name);

// Texts cross into C as the bytes up to their first zero byte. Every text a
// script hands to C is checked here, so that what a check sees is what C
// uses: a string holding a zero byte is refused. The checks of generated
// bindings for string arguments (char* and std::string) are this one, with
// the type text "string without zero bytes"; hand-written functions take
// names through tolua_ext_checkname.
bool tolua_ext_is_whole_cstring(lua_State* L, int index);
int tolua_ext_isstring(lua_State* L, int lo, int def, tolua_Error* err);
// The string argument at the index as C will see it; raises an argument
// error ("... without zero bytes expected") for a string holding a zero
// byte or a value that is no string.
const char* tolua_ext_checkname(lua_State* L, int index);

// For a C closure that stands in front of a function (its upvalue 1):
// calls that function with every argument of the call and returns all it
// returns.
int tolua_ext_call_upvalue(lua_State* L);
