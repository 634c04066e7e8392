#pragma once

// The 64-bit integer type of the script state. Script numbers are doubles and
// lose 64-bit values (item ids, owner ids, 64-bit message fields), so these
// values travel as a full userdata of 8 bytes (signed two's complement, low
// word first) whose metatable is the registry entry "lib.__int64". Scripts
// make them with i64.new(x) and compute with + - * / %, ==, <, <= and
// tostring. Unsigned values travel with the same bits: 2^63 and above read
// as negative and come back unchanged.

#include <tolua++.h>

// Creates (or reuses) the metatable and the module "i64"; returns 1.
int luaopen_int64(lua_State* L);
void lua_pushint64(lua_State* L, long long value);
// True for a 64-bit integer; false for any other userdata; otherwise what the
// standard number test says.
int lua_isint64(lua_State* L, int index);
// The value of a 64-bit integer; 0 for other userdata; otherwise the number
// conversion truncated toward zero (NaN gives 0, values out of range the
// nearest end of the range).
long long lua_toint64(lua_State* L, int index);

// Argument check and conversion for generated wrappers.
int tolua_is_int64(lua_State* L, int index, int optional, tolua_Error* err);
long long tolua_to_int64(lua_State* L, int index, long long def);
void tolua_push_int64(lua_State* L, long long value);
