// The bounded string and table functions answer as the language's own do:
// each expression is evaluated in a state with the standard libraries and
// in one with the bounded functions, and the answers (every result, or the
// error) must agree.
#include <string>

#include <gtest/gtest.h>

extern "C" {
#include <lualib.h>
}

#include "scripting/lua/engine_support/LuaBoundedLibraries.h"
#include "scripting/lua/engine_support/LuaScriptLimits.h"

namespace bounded_libraries_test {

namespace {

// Every result of the expression as text, joined by '|', or "error: ..."
// without the chunk's name.
std::string answer(lua_State* L, const std::string& expression)
{
    // The expression runs inside pcall within a function, and its results are r[2] onward.
    // table.maxn counts only stored keys, so string.find('hello', 'xyz') gives r = {true, nil},
    // maxn 1 and an empty answer. The chunk:line: prefix is stripped from errors, so a message
    // raised from Lua code compares equal to one raised without a location.
    const std::string code = "local r = {pcall(function() return " + expression +
                             " end)} "
                             "if not r[1] then return 'error: ' .. tostring(r[2]):gsub('^[^:]*:%d+: ', '') end "
                             "local out = {} for i = 2, table.maxn(r) do out[#out + 1] = tostring(r[i]) end "
                             "return table.concat(out, '|')";
    // A failure to load or run the wrapper itself is returned with a host error prefix instead of
    // reaching the caller as a Lua error.
    if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 1);
        return "host error: " + error;
    }
    // lua_tostring gives null for a value that is neither a string nor a number; that case becomes
    // <no text>.
    std::string result = lua_tostring(L, -1) ? lua_tostring(L, -1) : "<no text>";
    lua_pop(L, 1);
    return result;
}

TEST(BoundedLibrariesTest, AnswersAsTheStandardLibraryDoes)
{
    lua_State* standard = luaL_newstate();
    luaL_openlibs(standard);
    // This state is made, and later closed, through LuaScriptLimits. The standard libraries are
    // opened first and the bounded functions after, so luaL_openlibs can not overwrite anything
    // the bounded set installs.
    lua_State* bounded = engine::LuaScriptLimits::newState();
    luaL_openlibs(bounded);
    engine::LuaBoundedLibraries::open(bounded);

    // Expressions with several results (captures, positions, gsub's count) are compared on all of
    // them joined by '|'. The error cases are compared on the message only.
    const char* const expressions[] = {
        // find: plain, with patterns, positions, anchors, captures.
        "string.find('hello world', 'o w')",
        "string.find('hello world', 'o', 6)",
        "string.find('hello', 'l', -2)",
        "string.find('hello', 'xyz')",
        "string.find('a.b', '.', 1, true)",
        "string.find('', '')",
        "string.find('abc', '', 10)",
        "string.find('abc', '^b')",
        "string.find('abc', 'c$')",
        "string.find('a$c', '$c')",
        "string.find('key = value', '(%w+)%s*=%s*(%w+)')",
        "string.find('hello', '()ll()')",
        // classes and sets.
        "string.match('  x1_Y  ', '%s*([%w_]+)')",
        "string.match('2024-01-05', '(%d+)-(%d+)-(%d+)')",
        "string.match('abc123', '%a+')",
        "string.match('ABC', '%l')",
        "string.match('\\0x', '%z')",
        "string.match('a-b', '[%-]')",
        "string.match('hello', '[^aeiou]+')",
        "string.match('x9', '[a-z][0-9]')",
        "string.match('THE (quick) fox', '%((%a+)%)')",
        "string.match('f(a(b)c)d', '%b()')",
        "string.match('THE (quick) fox', '%f[%a]%a+', 5)",
        "string.match('hello hello', '(h%a+) %1')",
        "string.match('aaa', 'a-')",
        "string.match('aaa', 'a-$')",
        "string.match('aaab', 'a*b')",
        "string.match('b', 'a+b')",
        "string.match('ab', 'a?b')",
        "string.match('caaat', 'ca+t')",
        "string.match('x', '.-')",
        // gmatch and gsub.
        ("(function() local t = {} for k, v in string.gmatch('a=1, b=2', '(%w+)=(%w+)') do t[#t+1] = k .. v end "
         "return table.concat(t, ',') end)()"),
        "(function() local n = 0 for w in string.gmatch('one two  three', '%a*') do n = n + 1 end return n end)()",
        "string.gsub('hello world', 'o', '0')",
        "string.gsub('hello world', 'o', '0', 1)",
        "string.gsub('hello', '', '-')",
        "string.gsub('abc', '%w', '%0%0')",
        "string.gsub('hello world', '(%w+)', '<%1>')",
        "string.gsub('$name is $age', '%$(%w+)', {name = 'ann', age = 7})",
        "string.gsub('abc', '%w', function(c) if c == 'b' then return false end return c:upper() end)",
        "string.gsub('abc', '^a', 'x')",
        "string.gsub('x = 1', '%s', '%%')",
        // errors.
        "string.find('a', '%')",
        "string.find('a', '[a')",
        "string.find('a', '(a')",
        "string.find('a', 'a)')",
        "string.find('a', '%1')",
        "string.find('a', '%b')",
        "string.find('a', '%f')",
        "string.gsub('a', 'a', '%2')",
        "string.gsub('a', 'a', true)",
        "string.gsub('abc', '%w', {a = {}})",
        // rep and concat.
        "string.rep('ab', 3)",
        "string.rep('ab', 0)",
        "string.rep('ab', -1)",
        "string.rep('', 5)",
        "string.rep('x', 2.7)",
        "table.concat({1, 2, 3}, ', ')",
        "table.concat({1, 2, 3}, ', ', 2)",
        "table.concat({1, 2, 3}, ', ', 2, 1)",
        "table.concat({'a', {}, 'c'})",
        "table.concat({})",
        "('%d'):rep(2)",
        // sort, insert and remove.
        "(function() local t = {5, 3, 9, 1, 7, 3} table.sort(t) return table.concat(t, ',') end)()",
        "(function() local t = {'pear', 'apple', 'fig', 'Apple'} table.sort(t) return table.concat(t, ',') end)()",
        ("(function() local t = {5, 3, 9, 1, 7} table.sort(t, function(a, b) return a > b end) "
         "return table.concat(t, ',') end)()"),
        "(function() local t = {} table.sort(t) return #t end)()",
        "(function() local t = {2, 1} table.sort(t, nil) return table.concat(t, ',') end)()",
        "table.sort({1, 2}, 3)",
        "table.sort(nil)",
        "(function() table.sort({3, 1, 2}, function(a, b) error('no order') end) end)()",
        "(function() local t = {1, 2, 3} table.insert(t, 1, 0) table.insert(t, 9) return table.concat(t, ',') end)()",
        "(function() local t = {1, 2, 3} local r = table.remove(t, 1) return r .. ':' .. table.concat(t, ',') end)()",
        "(function() local t = {1, 2, 3} return table.remove(t) .. ':' .. #t end)()",
        "(function() local t = {} return tostring(table.remove(t)) end)()",
    };
    // The failing expression is printed next to its mismatch.
    for (const char* expression : expressions)
        EXPECT_EQ(answer(standard, expression), answer(bounded, expression)) << expression;

    lua_close(standard);
    // Closed through the same LuaScriptLimits that made it, while the standard state uses
    // lua_close.
    engine::LuaScriptLimits::closeState(bounded);
}

} // namespace

} // namespace bounded_libraries_test
