// Scripts calling platform code by class and method name: only registered
// methods are reached, arguments arrive as a dictionary, results come back
// as script values, script functions travel as ids that keep them alive, and
// every failure is a result code, never a script error.
#include <cmath>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "proj.linux/PlatformBridge.h"
#include "proj.linux/ScriptBridgeMethods.h"
#include "scripting/lua/engine_support/CCLuaObjcBridge.h"
#include "tests/scripting/LuaTestSupport.h"
#include "tests/support/LogCapture.h"

namespace script_bridge_test {

using engine::CCLuaBridgeDictionary;
using engine::CCLuaBridgeValue;
using engine::CCLuaObjcBridge;

namespace {

// Fixture that registers a class "Probe" of test methods before each test and removes "Probe" and
// "Platform" after it, so no registration, including those made by registerScriptBridgeMethods,
// carries over into the next test.
class ScriptBridgeTest : public testsupport::LuaTest {
protected:
    void SetUp() override
    {
        testsupport::LuaTest::SetUp();
        // Registered as "echo:" with the colon, so a script reaches it only by passing a table; it
        // copies what arrived into m_received and answers with a nested dictionary whose "count"
        // is the number of entries received.
        CCLuaObjcBridge::registerStaticMethod("Probe", "echo:", [this](const CCLuaBridgeDictionary* args) {
            m_received = *args;
            CCLuaBridgeDictionary result;
            result["name"] = CCLuaBridgeValue::string("probe");
            result["count"] = CCLuaBridgeValue::integer(static_cast<int>(args->size()));
            CCLuaBridgeDictionary inner;
            inner["ok"] = CCLuaBridgeValue::boolean(true);
            result["inner"] = CCLuaBridgeValue::dictionary(inner);
            return CCLuaBridgeValue::dictionary(result);
        });
        // Registered without a colon, so it is reached only with nil arguments; the default value
        // it then returns arrives in the script as nil.
        CCLuaObjcBridge::registerStaticMethod("Probe", "nothing", [](const CCLuaBridgeDictionary* args) {
            return args ? CCLuaBridgeValue::string("got a table") : CCLuaBridgeValue();
        });
        CCLuaObjcBridge::registerStaticMethod("Probe", "yes", [](const CCLuaBridgeDictionary*) {
            return CCLuaBridgeValue::boolean(true);
        });
        CCLuaObjcBridge::registerStaticMethod("Probe", "seven", [](const CCLuaBridgeDictionary*) {
            return CCLuaBridgeValue::integer(7);
        });
        CCLuaObjcBridge::registerStaticMethod("Probe", "half", [](const CCLuaBridgeDictionary*) {
            return CCLuaBridgeValue::number(0.5f);
        });
        // Throws so the test can show an exception turning into result code -4 and a log line, not
        // a script error.
        CCLuaObjcBridge::registerStaticMethod("Probe", "fail:", [](const CCLuaBridgeDictionary*) -> CCLuaBridgeValue {
            throw std::runtime_error("probe failed");
        });
    }
    void TearDown() override
    {
        CCLuaObjcBridge::removeClass("Probe");
        CCLuaObjcBridge::removeClass("Platform");
        testsupport::LuaTest::TearDown();
    }

    // Copy of the last dictionary that echo: received, kept by value so the test can inspect it
    // after the call has returned.
    CCLuaBridgeDictionary m_received;
};

TEST_F(ScriptBridgeTest, CallsReachOnlyRegisteredMethodsAndConvertResults)
{
    // The cases fix the codes: -1 for a wrong argument count or a method name that is no string,
    // -2 for an unknown class, -3 for an unknown method, -4 for a method that threw.
    struct Case {
        const char* call;
        const char* expected; // the results joined by spaces
    } cases[] = {
        {"CCLuaObjcBridge.callStaticMethod('Probe', 'nothing', nil)", "true nil"},
        {"CCLuaObjcBridge.callStaticMethod('Probe', 'yes', nil)", "true true"},
        {"CCLuaObjcBridge.callStaticMethod('Probe', 'seven', nil)", "true 7"},
        {"CCLuaObjcBridge.callStaticMethod('Probe', 'half', nil)", "true 0.5"},
        {"CCLuaObjcBridge.callStaticMethod('Nobody', 'yes', nil)", "false -2"},
        {"CCLuaObjcBridge.callStaticMethod('Probe', 'missing', nil)", "false -3"},
        // With a table the method is looked up with its ":" form.
        {"CCLuaObjcBridge.callStaticMethod('Probe', 'nothing', {})", "false -3"},
        {"CCLuaObjcBridge.callStaticMethod('Probe', 'echo', nil)", "false -3"},
        {"CCLuaObjcBridge.callStaticMethod('Probe', 'yes')", "false -1"},
        {"CCLuaObjcBridge.callStaticMethod('Probe', 7, nil)", "false -1"},
        {"CCLuaObjcBridge.callStaticMethod('Probe', 'yes', nil, 1)", "false -1"},
        {"CCLuaObjcBridge.callStaticMethod('Probe', 'fail', {})", "false -4"},
    };
    testsupport::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // The wrapper packs every result with its count from select('#'), so trailing nils still
        // print: results true and nil give "true nil".
        std::string code = std::string("local r = (function(...) return {n = select('#', ...), ...} end)(") + c.call +
                           ") local t = {} for i = 1, r.n do t[i] = tostring(r[i]) end return table.concat(t, ' ')";
        EXPECT_EQ(c.expected, eval("(function() " + code + " end)()"));
    }
    // Only the "fail" case throws, so its message is logged exactly once across all cases.
    EXPECT_EQ(1, log.count("EXCEPTION THROW: probe failed"));
}

TEST_F(ScriptBridgeTest, ArgumentsArriveAsADictionaryAndFunctionsKeepTheirIds)
{
    // Six keys are passed, but the nested table in skipped is dropped, so five entries arrive; the
    // key 3 arrives as the string "3" and f as an integer id.
    run("f = function(x) return 'called ' .. x end "
        "ok, result = CCLuaObjcBridge.callStaticMethod('Probe', 'echo', "
        "  {n = 0.1, flag = false, text = 'hi', callback = f, skipped = {}, [3] = 'three'})");
    EXPECT_EQ("true probe 5 true", eval("tostring(ok) .. ' ' .. result.name .. ' ' .. result.count .. ' ' .. "
                                        "tostring(result.inner.ok)"));
    ASSERT_EQ(5u, m_received.size());
    EXPECT_EQ(CCLuaBridgeValue::Float, m_received["n"].kind);
    // The script number 0.1 arrives as a float, so it equals 0.1f rather than the double 0.1.
    EXPECT_EQ(0.1f, m_received["n"].floatValue); // float precision
    EXPECT_FALSE(m_received["flag"].booleanValue);
    EXPECT_EQ("hi", m_received["text"].stringValue);
    EXPECT_EQ("three", m_received["3"].stringValue);
    ASSERT_EQ(CCLuaBridgeValue::Integer, m_received["callback"].kind);
    const int id = m_received["callback"].integerValue;
    EXPECT_GE(id, 1);

    // The same function again: the same id, retained twice.
    run("CCLuaObjcBridge.callStaticMethod('Probe', 'echo', {again = f, other = function() end}) f = nil");
    // Passing f again reuses its id, while the new function takes the next one, id + 1; the f =
    // nil that follows drops the script's own reference.
    EXPECT_EQ(id, m_received["again"].integerValue);
    EXPECT_EQ(id + 1, m_received["other"].integerValue);
    // This registry table maps each id to its retain count, which is 2 after f has been passed
    // twice.
    lua_getfield(L, LUA_REGISTRYINDEX, "lua_bridge_function_id_retain");
    lua_rawgeti(L, -1, id);
    EXPECT_EQ(2, lua_tointeger(L, -1));
    lua_settop(L, 0);

    // The script dropped its function; the id still reaches it.
    lua_gc(L, LUA_GCCOLLECT, 0);
    // After a full collection the function can still be found, because this registry table holds
    // each function as a key with its id as the value.
    lua_getfield(L, LUA_REGISTRYINDEX, "lua_bridge_function_id");
    std::string called;
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        if (lua_tointeger(L, -1) == id) {
            // The key is copied before the call because lua_next needs the original left in place
            // to continue the walk; lua_pcall consumes the copy and its argument.
            lua_pushvalue(L, -2);
            lua_pushstring(L, "back");
            ASSERT_EQ(0, lua_pcall(L, 1, 1, 0));
            called = lua_tostring(L, -1);
            lua_pop(L, 1);
        }
        // Pops only the value and leaves the key for the next lua_next.
        lua_pop(L, 1);
    }
    lua_settop(L, 0);
    EXPECT_EQ("called back", called);
}

TEST_F(ScriptBridgeTest, ThePlatformFunctionsAreRegisteredAndCheckTheirArguments)
{
    // Registers the "Platform" class, which TearDown removes again.
    registerScriptBridgeMethods();
    EXPECT_EQ(std::string("true ") + getPlatformStr(),
              eval("(function() local ok, r = CCLuaObjcBridge.callStaticMethod('Platform', 'getPlatformStr', nil) "
                   "return tostring(ok) .. ' ' .. r end)()"));
    // Checks only that a value comes back, not which one.
    EXPECT_EQ("true true", eval("(function() local ok, r = CCLuaObjcBridge.callStaticMethod('Platform', "
                                "'isWifiConnected', nil) return tostring(ok) .. ' ' .. tostring(r ~= nil) end)()"));
    // A value the method needs that is missing is reported, not guessed.
    EXPECT_EQ("false -4", eval("(function() local ok, r = CCLuaObjcBridge.callStaticMethod('Platform', 'showUrl', "
                               "{link = 'x'}) return tostring(ok) .. ' ' .. r end)()"));
    // A number that is no int is refused the same way, not converted.
    for (const char* index : {"1e300", "-3e9", "0/0", "1/0"})
        EXPECT_EQ("false -4", eval(std::string("(function() local ok, r = CCLuaObjcBridge.callStaticMethod("
                                               "'Platform', 'lockScreenOrientation', {index = ") +
                                   index + "}) return tostring(ok) .. ' ' .. r end)()"))
            << index;
    // Only what was registered: nothing else of the process is reachable.
    EXPECT_EQ("false -3", eval("(function() local ok, r = CCLuaObjcBridge.callStaticMethod('Platform', 'appRestart', "
                               "nil) return tostring(ok) .. ' ' .. r end)()"));
}

} // namespace

} // namespace script_bridge_test
