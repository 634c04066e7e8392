/*
 * Implements the 64-bit integer script type: each value is an 8-byte full userdata tagged by the
 * registry metatable, and every arithmetic and ordering metamethod converts both operands with
 * lua_toint64, so plain numbers and 64-bit integers mix in one expression. Sums, differences and
 * products wrap around modulo 2^64, while division and modulo by zero raise a script error.
 * luaopen_int64 has to run before any push, because lua_pushint64 fetches the metatable from the
 * registry; values pushed earlier carry no metatable and are not recognised.
 */
#include "scripting/lua/tolua/tolua_int64.h"

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

const char* const kInt64Meta = "lib.__int64";

bool isInt64Userdata(lua_State* L, int index)
{
    // The size test rejects other userdata cheaply; only raw identity with the registry metatable
    // then counts.
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(int64_t))
        return false;
    if (!lua_getmetatable(L, index))
        return false;
    luaL_getmetatable(L, kInt64Meta);
    bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

int64_t readInt64(lua_State* L, int index)
{
    int64_t value;
    std::memcpy(&value, lua_touserdata(L, index), sizeof value);
    return value;
}

// A double truncated toward zero into the 64-bit range.
int64_t doubleToInt64(double d)
{
    if (std::isnan(d))
        return 0;
    // 2^63 is the first double above INT64_MAX and casting it would be undefined, so it clamps;
    // -2^63 is exact and reaches the cast. For example 1e19 gives INT64_MAX, -1e19 gives INT64_MIN
    // and -3.7 gives -3.
    if (d >= 9223372036854775808.0)
        return INT64_MAX;
    if (d < -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<int64_t>(d);
}

// Wrapping arithmetic on the unsigned image of the values.
int64_t fromBits(uint64_t bits)
{
    int64_t value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

int binaryOperands(lua_State* L, int64_t* a, int64_t* b)
{
    // A missing second operand becomes nil, which lua_tonumber reads as 0.
    lua_settop(L, 2);
    *a = lua_toint64(L, 1);
    *b = lua_toint64(L, 2);
    return 0;
}

int int64New(lua_State* L)
{
    lua_settop(L, 1);
    lua_pushint64(L, lua_toint64(L, 1));
    return 1;
}

int int64Add(lua_State* L)
{
    int64_t a, b;
    binaryOperands(L, &a, &b);
    // Unsigned addition wraps instead of overflowing: INT64_MAX + 1 gives INT64_MIN.
    lua_pushint64(L, fromBits(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)));
    return 1;
}

int int64Sub(lua_State* L)
{
    int64_t a, b;
    binaryOperands(L, &a, &b);
    lua_pushint64(L, fromBits(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)));
    return 1;
}

int int64Mul(lua_State* L)
{
    int64_t a, b;
    binaryOperands(L, &a, &b);
    lua_pushint64(L, fromBits(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)));
    return 1;
}

int int64Div(lua_State* L)
{
    int64_t a, b;
    binaryOperands(L, &a, &b);
    if (b == 0)
        return luaL_error(L, "64-bit integer division by zero");
    // The one quotient that does not fit wraps, as the other operations do.
    lua_pushint64(L, (a == INT64_MIN && b == -1) ? INT64_MIN : a / b);
    return 1;
}

int int64Mod(lua_State* L)
{
    int64_t a, b;
    binaryOperands(L, &a, &b);
    if (b == 0)
        return luaL_error(L, "64-bit integer modulo by zero");
    // INT64_MIN % -1 would overflow, and any remainder by -1 is 0. The sign follows the dividend
    // as in C++: -7 % 3 gives -1, not Lua's 2.
    lua_pushint64(L, (b == -1) ? 0 : a % b);
    return 1;
}

int int64Eq(lua_State* L)
{
    lua_settop(L, 2);
    // Both operands must be 64-bit integers, so any other userdata compares unequal whatever it
    // holds.
    lua_pushboolean(L, isInt64Userdata(L, 1) && isInt64Userdata(L, 2) && readInt64(L, 1) == readInt64(L, 2));
    return 1;
}

int int64Lt(lua_State* L)
{
    int64_t a, b;
    binaryOperands(L, &a, &b);
    lua_pushboolean(L, a < b);
    return 1;
}

int int64Le(lua_State* L)
{
    int64_t a, b;
    binaryOperands(L, &a, &b);
    lua_pushboolean(L, a <= b);
    return 1;
}

int int64ToString(lua_State* L)
{
    lua_settop(L, 1);
    char text[64];
    std::snprintf(text, sizeof text, "%" PRId64, static_cast<int64_t>(lua_toint64(L, 1)));
    lua_pushstring(L, text);
    return 1;
}

const luaL_Reg kMetamethods[] = {
    {"__add", int64Add}, {"__sub", int64Sub}, {"__mul", int64Mul},
    {"__div", int64Div}, {"__mod", int64Mod}, {"__eq", int64Eq},
    {"__lt", int64Lt},   {"__le", int64Le},   {"__tostring", int64ToString},
    {nullptr, nullptr}};

const luaL_Reg kModule[] = {{"new", int64New}, {nullptr, nullptr}};

} // namespace

int luaopen_int64(lua_State* L)
{
    // An existing metatable is reused; pointing __index at itself lets methods placed in it be
    // found.
    luaL_newmetatable(L, kInt64Meta);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    luaL_register(L, nullptr, kMetamethods);
    lua_pop(L, 1);
    // The module table stays on the stack as the single result.
    luaL_register(L, "i64", kModule);
    return 1;
}

void lua_pushint64(lua_State* L, long long value)
{
    void* storage = lua_newuserdata(L, sizeof(int64_t));
    int64_t v = value;
    std::memcpy(storage, &v, sizeof v);
    luaL_getmetatable(L, kInt64Meta);
    lua_setmetatable(L, -2);
}

int lua_isint64(lua_State* L, int index)
{
    int type = lua_type(L, index);
    if (type == LUA_TUSERDATA)
        return isInt64Userdata(L, index);
    if (type == LUA_TLIGHTUSERDATA)
        return 0;
    // Strings convertible to numbers pass as well.
    return lua_isnumber(L, index);
}

long long lua_toint64(lua_State* L, int index)
{
    int type = lua_type(L, index);
    if (type == LUA_TUSERDATA)
        return isInt64Userdata(L, index) ? readInt64(L, index) : 0;
    if (type == LUA_TLIGHTUSERDATA)
        return 0;
    return doubleToInt64(lua_tonumber(L, index));
}

int tolua_is_int64(lua_State* L, int index, int optional, tolua_Error* err)
{
    if (optional && lua_isnone(L, index))
        return 1;
    if (lua_isint64(L, index))
        return 1;
    err->index = index;
    err->array = 0;
    err->type = "number";
    return 0;
}

long long tolua_to_int64(lua_State* L, int index, long long def)
{
    // A negative index is compared by its magnitude, and one beyond the top yields the default.
    if (lua_gettop(L) < std::abs(index))
        return def;
    return lua_toint64(L, index);
}

void tolua_push_int64(lua_State* L, long long value)
{
    lua_pushint64(L, value);
}
