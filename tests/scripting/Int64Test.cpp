/*
 * Checks the script's i64 type for signed 64-bit arithmetic, comparison and printing, for values
 * moving between C and scripts, for conversions and argument checks, and for reopening the
 * library. Each test drives the fixture's Lua state L through its run and eval helpers; eval
 * returns printed text, or text starting with "error: " when the expression fails.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "scripting/lua/tolua/tolua_int64.h"
#include "tests/scripting/LuaTestSupport.h"

namespace int64_test {

namespace {

using testsupport::LuaTest;

class Int64Test : public LuaTest {};

struct Case {
    const char* expression;
    const char* expected;
};

TEST_F(Int64Test, ComputesComparesAndPrintsAsSigned64BitValues)
{
    // Builds the extremes without overflowing: 1 doubled 62 times is 2^62, and 2^62 - 1 + 2^62 is
    // 2^63 - 1. MIN is then MAX + 1, which wraps to -2^63, and TWO63 names the same value.
    run("N = i64.new; MAX = N(1); for i = 1, 62 do MAX = MAX * 2 end; MAX = MAX - 1 + MAX; MIN = MAX + 1; "
        "TWO32 = N(4294967296); TWO63 = MIN; ALLONES = N(-1)");
    // Division truncates toward zero and a remainder takes the dividend's sign, so -7 / 2 is -3
    // and 7 % -2 is 1. Overflow wraps: (2^32 + 5) * 2^32 is 2^64 + 5 * 2^32, which leaves
    // 21474836480. N(1/0) saturates, N(0/0) gives 0, and a number compared with an i64 by == is
    // never equal.
    const Case cases[] = {
        {"N(-5)", "-5"},
        {"N(2^40)", "1099511627776"},
        {"N(3.9)", "3"},
        {"N(-3.9)", "-3"},
        {"N('12')", "12"},
        {"N({})", "0"},
        {"N()", "0"},
        {"N(1/0)", "9223372036854775807"},
        {"N(0/0)", "0"},
        {"MAX", "9223372036854775807"},
        {"MAX + 1", "-9223372036854775808"},
        {"MIN - 1", "9223372036854775807"},
        {"N(7) / 2", "3"},
        {"N(-7) / 2", "-3"},
        {"N(-7) % 2", "-1"},
        {"N(7) % -2", "1"},
        {"MIN / -1", "-9223372036854775808"},
        {"MIN % -1", "0"},
        {"TWO32 + 5", "4294967301"},
        {"(TWO32 + 5) * TWO32", "21474836480"},
        {"TWO32 * TWO32", "0"},
        {"TWO32 * 3 - TWO32", "8589934592"},
        {"10 - N(3)", "7"},
        {"N(1) == N(1)", "true"},
        {"N(1) == 1", "false"},
        {"N(1) ~= N(2)", "true"},
        {"N(-1) < N(0)", "true"},
        {"N(4294967295) < TWO32", "true"},
        {"TWO32 < N(4294967295)", "false"},
        {"TWO63 < N(0)", "true"},
        {"N(3) <= N(3)", "true"},
        {"N(4) <= N(3)", "false"},
        {"ALLONES", "-1"},
        {"N(1) < 2", "error: "},
        {"N(1) / 0", "error: "},
        {"N(1) % N(0)", "error: "},
    };
    for (const Case& c : cases) {
        std::string got = eval(c.expression);
        // An expected "error: " only fixes the prefix: the failure's message may say anything
        // after it.
        if (std::string(c.expected) == "error: ")
            EXPECT_EQ(0u, got.find("error: ")) << c.expression << " gave " << got;
        else
            EXPECT_EQ(c.expected, got) << c.expression;
    }
}

TEST_F(Int64Test, ValuesCrossBetweenTheClientAndScriptsWithAll64Bits)
{
    // The values have bits in both 32-bit halves and in the sign bit, so a conversion that kept
    // only one half, or lost the top bit, would fail one of them.
    const uint64_t values[] = {0, 1, (1ull << 32) + 5, 1ull << 63, 0x8000000100000002ull, 0xFFFFFFFFFFFFFFFFull};
    for (uint64_t value : values) {
        // Values with the top bit set go in as negative long longs; casting the result back to
        // uint64_t restores the same bit pattern.
        lua_pushint64(L, static_cast<long long>(value));
        lua_setglobal(L, "v");
        // Adding zero in the script checks a value produced by script arithmetic, not just the one
        // that was pushed.
        run("w = v + 0");
        lua_getglobal(L, "w");
        EXPECT_TRUE(lua_isint64(L, -1));
        // The 7 is the default for a non-i64 slot; it is unused here because w must already be an
        // i64.
        EXPECT_EQ(value, static_cast<uint64_t>(tolua_to_int64(L, -1, 7)));
        lua_settop(L, 0);
    }
    EXPECT_EQ("-1", eval("v")); // the last value, 2^64 - 1
}

TEST_F(Int64Test, ConversionsAndArgumentChecks)
{
    lua_settop(L, 0);
    lua_pushnumber(L, -3.9);
    lua_pushstring(L, "12");
    lua_pushstring(L, "x");
    lua_pushlightuserdata(L, &L);
    lua_newuserdata(L, 8); // another full userdata of the same size
    lua_newtable(L);
    lua_pushint64(L, -42);
    struct Expect {
        int index;
        bool isInt64;
        long long value;
    } expects[] = {{1, true, -3}, {2, true, 12}, {3, false, 0}, {4, false, 0}, {5, false, 0}, {6, false, 0}, {7, true, -42}};
    for (const Expect& e : expects) {
        EXPECT_EQ(e.isInt64, lua_isint64(L, e.index) != 0) << e.index;
        EXPECT_EQ(e.value, lua_toint64(L, e.index)) << e.index;
    }

    tolua_Error err{};
    // A failed check records the slot's index and the name "number" in err.
    EXPECT_FALSE(tolua_is_int64(L, 3, 0, &err));
    EXPECT_EQ(3, err.index);
    EXPECT_STREQ("number", err.type);
    // Index 9 lies past the seven values, so it is accepted only when a default is allowed, and
    // reading it yields the given default, 99.
    EXPECT_TRUE(tolua_is_int64(L, 9, 1, &err));
    EXPECT_FALSE(tolua_is_int64(L, 9, 0, &err));
    EXPECT_EQ(99, tolua_to_int64(L, 9, 99));
}

TEST_F(Int64Test, OpeningAgainKeepsOneType)
{
    lua_pushint64(L, 5);
    lua_setglobal(L, "before");
    // Reopening must reuse the existing type, or a value made before it would no longer compare
    // equal to, or add with, one made after.
    luaopen_int64(L);
    // Drops whatever luaopen_int64 left on the stack.
    lua_settop(L, 0);
    EXPECT_EQ("true", eval("before == i64.new(5)"));
    EXPECT_EQ("6", eval("before + 1"));
}

} // namespace

} // namespace int64_test
