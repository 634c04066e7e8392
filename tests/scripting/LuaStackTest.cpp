/*
 * Checks the binding layer between the engine and its Lua state: the registry tables and globals
 * made at start-up, bound class hierarchies and value types, what the state withholds, how objects
 * map to userdata and when they read as null, handler ids, conversion of call results to integers,
 * error reporting, return arrays, print, pushing CCLuaValue, and search paths and loaders. Every
 * test works through the fixture's m_engine, m_stack and L and its helpers run, eval, errorOf and
 * handlerOf. Many end by checking that nothing is left on the Lua stack or in the call depth.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/CCArray.h"
#include "engine/base/CCBool.h"
#include "engine/base/CCDouble.h"
#include "engine/base/CCString.h"
#include "engine/base_nodes/CCNode.h"
#include "scripting/lua/tolua/tolua_fix.h"
#include "tests/scripting/LuaTestSupport.h"
#include "tests/support/LogCapture.h"

namespace lua_stack_test {

using namespace engine;

namespace {

using testsupport::LogCapture;
using testsupport::LuaTest;

class LuaStackTest : public LuaTest {};

TEST_F(LuaStackTest, StartUpCreatesTheRegistryTablesAndGlobals)
{
    // Each of these names must already be a table in the registry as soon as the state starts.
    for (const char* table : {"toluafix_refid_ptr_mapping", "toluafix_refid_type_mapping",
                              "toluafix_refid_function_mapping", "tolua_value_root", "lib.__int64", "tolua_ubox"}) {
        lua_getfield(L, LUA_REGISTRYINDEX, table);
        EXPECT_TRUE(lua_istable(L, -1)) << table;
        lua_settop(L, 0);
    }
    // Dotted names are resolved by the script itself, so a missing class and a missing method both
    // show up as a type other than function.
    for (const char* global : {"i64.new", "tolua.isnull", "tolua.cast", "CCNode.create", "CCScene.create",
                               "CCDirector.sharedDirector", "CCFileUtils.sharedFileUtils",
                               "CCUserDefault.sharedUserDefault", "CCTextureCache.sharedTextureCache",
                               "CCNotificationCenter.sharedNotificationCenter", "CCArray.create", "print",
                               "CCNodeRGBA.create", "CCParallaxNode.create", "CCTileMapAtlas.create", "ccc3",
                               "CCSprite.createWithSpriteFrameName", "CCSpriteFrameCache.sharedSpriteFrameCache",
                               "CCAnimation.createWithSpriteFrames", "CCAnimationCache.sharedAnimationCache",
                               "CCSpriteBatchNode.create", "CCEaseBounceInOut.create", "CCRepeatForever.create",
                               "CCCallFuncN.create", "CCTintBy.create", "CCParticleSystemQuad.create",
                               "CCParticleRain.create", "CCTMXTiledMap.create", "CCDictionary.create"})
        EXPECT_EQ("function", eval("type(" + std::string(global) + ")")) << global;
}

TEST_F(LuaStackTest, BoundClassesKeepTheirInheritanceAndValueTypes)
{
    run("p = CCParallaxNode:create()");
    // CCParallaxNode must lack the coloured node's methods, so inheritance follows the bound
    // classes.
    EXPECT_EQ("nil", eval("p.setColor")); // a node, not a coloured node
    run("n = CCNodeRGBA:create(); n:setColor(ccc3(1, 2, 3)); n:setPosition(CCPoint(4, 5)); "
        "c = n:getColor(); q = n:getPosition()");
    EXPECT_EQ("1 2 3 4 5 CCNodeRGBA", eval("table.concat({c.r, c.g, c.b, q.x, q.y, tolua.type(n)}, ' ')"));
    run("d = CCDictionary:create(); d:setObject(CCString:create('by name'), 'k'); "
        "e = CCDictionary:create(); e:setObject(CCString:create('by number'), 7)");
    // objectForKey must be cast to CCString before use, while valueForKey with a numeric key
    // returns a string directly; each dictionary holds one entry, so the counts add to 2.
    EXPECT_EQ("by name by number 2", eval("tolua.cast(d:objectForKey('k'), 'CCString'):getCString() .. ' ' .. "
                                          "e:valueForKey(7):getCString() .. ' ' .. d:count() + e:count()"));
}

TEST_F(LuaStackTest, TheStateOffersNothingThatReachesOutsideIt)
{
    // Each name here must read as nil.
    const char* absent[] = {"os.execute", "os.exit",   "os.getenv", "os.remove",  "os.rename",
                            "os.tmpname", "io.popen",  "io.open",   "io.lines",   "io.input",
                            "io.output",  "io.tmpfile", "io.close", "loadfile",   "dofile",
                            "package.loadlib", "package.loaders[3]", "package.loaders[4]",
                            "CCRenderTexture.saveToFile"};
    for (const char* name : absent)
        EXPECT_EQ("nil", eval(name)) << name;
    // With an empty cpath no native module can be found.
    EXPECT_EQ("", eval("package.cpath"));
    for (const char* kept : {"os.time", "os.clock", "os.date", "io.write", "string.format", "math.floor",
                             "table.concat", "coroutine.wrap", "debug.traceback", "require"})
        EXPECT_EQ("function", eval(std::string("type(") + kept + ")")) << kept;
    // Only two loaders remain in package.loaders.
    EXPECT_EQ("2", eval("#package.loaders"));
    EXPECT_NE(std::string::npos, errorOf("require 'socket.core'").find("module 'socket.core' not found"));
    // Precompiled chunks are refused by every compile entry scripts have.
    run("local f, e = loadstring(string.dump(function() return 1 end)); r1 = tostring(f) .. ' ' .. e");
    EXPECT_EQ("nil precompiled chunks are not accepted", eval("r1"));
    // The reader returns the dumped bytes once and then nil, so the refusal also covers chunks
    // assembled by load.
    run("local s = string.dump(function() return 1 end); local done = false; "
        "local f, e = load(function() if done then return nil end done = true return s end); "
        "r2 = tostring(f) .. ' ' .. e");
    EXPECT_EQ("nil precompiled chunks are not accepted", eval("r2"));
    EXPECT_EQ("3", eval("loadstring('return 1 + 2')()"));
    // The reader hands out 'return ', 40 spaces and '4' in turn, then nil once parts runs out;
    // pieces of source text are still joined and compiled.
    run("local parts = {'return ', string.rep(' ', 40), '4'}; local i = 0; "
        "r3 = load(function() i = i + 1 return parts[i] end)()");
    EXPECT_EQ("4", eval("r3"));
    // An error raised inside the reader reaches the caller with its own message.
    EXPECT_NE(std::string::npos, errorOf("load(function() error('reader failed') end)").find("reader failed"));
}

TEST_F(LuaStackTest, AnObjectOfAnUnboundTypeGoesToScriptsAsAnObject)
{
    CCNode* node = CCNode::create();
    LogCapture log;
    // An unknown type name still pushes one value, typed as CCObject, and logs the name once.
    m_stack->pushCCObject(node, "NoSuchBoundType");
    ASSERT_EQ(1, lua_gettop(L)) << "exactly one value pushed";
    lua_setglobal(L, "u");
    EXPECT_EQ("CCObject", eval("tolua.type(u)"));
    EXPECT_EQ(1, log.count("no bound type \"NoSuchBoundType\""));
}

TEST_F(LuaStackTest, HandlerIdsStartAtOneAndAreNeverReused)
{
    // The counter belongs to the process: the first id is checked in a fresh one.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(std::_Exit(handlerOf("function() end")), testing::ExitedWithCode(1), "");

    int first = handlerOf("function() return 1 end");
    // A removed id is not handed out again: the next one is the following number.
    m_engine->removeScriptHandler(first);
    int second = handlerOf("function() return 2 end");
    EXPECT_EQ(first + 1, second);
    EXPECT_FALSE(m_stack->pushFunctionByHandler(first));
    // Reallocating copies the function under a new id, which runs and returns 2; reallocating a
    // removed id returns -1.
    int copy = m_engine->reallocateScriptHandler(second);
    EXPECT_EQ(second + 1, copy);
    EXPECT_EQ(2, m_stack->executeFunctionByHandler(copy, 0));
    EXPECT_EQ(-1, m_engine->reallocateScriptHandler(first));
    EXPECT_EQ(0, lua_gettop(L));
    // With an empty stack, slot 1 holds nothing to reference, so the result is 0.
    EXPECT_EQ(0, toluafix_ref_function(L, 1, 0)); // nothing there
}

TEST_F(LuaStackTest, OneObjectIsOneUserdataAndReadsAsNullOnceReleased)
{
    CCNode* node = new CCNode(); // owned here alone, so release destroys it
    m_stack->pushCCObject(node, "CCNode");
    lua_setglobal(L, "a");
    // Pushing an object stores its m_uID in m_nLuaID, which links the object to its userdata.
    EXPECT_EQ(static_cast<int>(node->m_uID), node->m_nLuaID);
    // Pushing the same object again, even under another type name, or reading it back through
    // getParent, yields the same userdata.
    m_stack->pushCCObject(node, "CCObject");
    lua_setglobal(L, "b");
    CCNode* child = CCNode::create();
    node->addChild(child);
    m_stack->pushCCObject(child, "CCNode");
    lua_setglobal(L, "child");
    run("c = child:getParent()");
    EXPECT_EQ("true", eval("rawequal(a, b) and rawequal(a, c)"));
    // A field set on one reference is seen through every other, since they are one userdata.
    run("a.note = 'kept'; a:setTag(7)");
    EXPECT_EQ(7, node->getTag());
    EXPECT_EQ("kept", eval("b.note"));
    EXPECT_EQ("false", eval("tolua.isnull(a)"));

    // The release destroys the node; popping the autorelease pool then frees the child.
    node->release();
    CCPoolManager::sharedPoolManager()->pop(); // and the child with it at the frame's end
    // Once freed, the object reads as null, its fields are gone and calling a method on it fails
    // with "invalid 'self'".
    EXPECT_EQ("true", eval("tolua.isnull(a)"));
    EXPECT_EQ("true", eval("tolua.isnull(child)"));
    EXPECT_EQ("nil", eval("a.note"));
    EXPECT_NE(std::string::npos, errorOf("a:setTag(1)").find("invalid 'self'"));
    // lua_next returning 0 means tolua_value_root is empty.
    lua_getfield(L, LUA_REGISTRYINDEX, "tolua_value_root");
    lua_pushnil(L);
    EXPECT_EQ(0, lua_next(L, -2)) << "the value root still holds the object";
    lua_settop(L, 0);

    // A removal for an id the state never saw, or id 0, changes nothing.
    EXPECT_EQ(-2, toluafix_remove_ccobject_by_refid(L, 123456));
    // Id 0 returns -1, and an id the state never saw returns -2.
    EXPECT_EQ(-1, toluafix_remove_ccobject_by_refid(L, 0));
}

TEST_F(LuaStackTest, ObjectsMadeByScriptsAreTrackedToo)
{
    // n is retained from the script, while child is only autoreleased, and getChildByTag returns
    // the same userdata as child.
    run("n = CCNode:create(); n:retain(); child = CCNode:create(); n:addChild(child, 0, 5); "
        "same = n:getChildByTag(5)");
    EXPECT_EQ("true", eval("rawequal(child, same)"));
    run("child:removeFromParent()");
    // Once removed from its parent, the child is held only by the pool, so popping the pool frees
    // it while the retained n stays valid.
    CCPoolManager::sharedPoolManager()->pop(); // the frame ends: nobody owns the child any more
    EXPECT_EQ("true", eval("tolua.isnull(child)"));
    EXPECT_EQ("false", eval("tolua.isnull(n)"));
    // The script's own release frees n.
    run("n:release()");
    EXPECT_EQ("true", eval("tolua.isnull(n)"));
}

TEST_F(LuaStackTest, ValuesReadFromObjectsOutliveThem)
{
    // A value an object returns by reference is the script's own copy: it
    // neither follows the object nor dies with it.
    run("n = CCNodeRGBA:create(); n:setPosition(CCPoint(3, 4)); n:setColor(ccc3(5, 6, 7)); "
        "p = n:getPosition(); c = n:getColor(); n:setPosition(CCPoint(8, 9))");
    // Nothing retains n, so popping the pool frees it; collecting garbage then checks that p and c
    // survive as copies.
    CCPoolManager::sharedPoolManager()->pop();
    run("collectgarbage('collect')");
    // p still reads 3 4 rather than 8 9, and c.g is 6.
    EXPECT_EQ("true 3 4 6", eval("tostring(tolua.isnull(n)) .. ' ' .. p.x .. ' ' .. p.y .. ' ' .. c.g"));

    // A field of a structure stays a view into it, and keeps it alive.
    run("r = CCRect(1, 2, 3, 4); o = r.origin; o.x = 10; s = CCRect(5, 6, 7, 8).size; "
        "collectgarbage('collect')");
    EXPECT_EQ("10 10 7 8", eval("r.origin.x .. ' ' .. o.x .. ' ' .. s.width .. ' ' .. s.height"));
    // With r gone, o keeps the structure alive: y goes from 2 to 3.
    run("r = nil; collectgarbage('collect'); o.y = o.y + 1");
    EXPECT_EQ("3", eval("o.y"));
}

TEST_F(LuaStackTest, CallResultsBecomeIntegers)
{
    struct Case {
        const char* returned;
        int expected;
    } cases[] = {{"true", 1},  {"false", 0},  {"'12'", 12},   {"'abc'", 0}, {"{}", 0},
                 {"2.7", 2},   {"-2.7", -2},  {"nil", 0},     {"1e300", 2147483647}, {"0/0", 0}};
    for (const Case& c : cases) {
        int id = handlerOf(std::string("function() return ") + c.returned + " end");
        EXPECT_EQ(c.expected, m_stack->executeFunctionByHandler(id, 0)) << c.returned;
        EXPECT_EQ(0, lua_gettop(L));
    }
}

TEST_F(LuaStackTest, ErrorsAreReportedOnceAndNeverEscape)
{
    LogCapture log;
    EXPECT_EQ(0, m_engine->executeString("error('boom')"));
    // A runtime error is logged exactly once with the [LUA ERROR] prefix.
    EXPECT_EQ(1, log.count("[LUA ERROR]"));
    EXPECT_TRUE(log.contains("boom"));

    // A chunk that does not compile is reported with the compiler's message.
    log.clear();
    EXPECT_EQ(0, m_engine->executeString("x = = 1"));
    EXPECT_EQ(1, log.count("[LUA ERROR]"));
    // The compiler's own message is logged, and not the one for a value that is not a function.
    EXPECT_TRUE(log.contains("unexpected symbol near '='"));
    EXPECT_FALSE(log.contains("is not function"));

    log.clear();
    EXPECT_EQ(0, m_engine->executeGlobalFunction("noSuchFunction"));
    EXPECT_TRUE(log.contains("[LUA ERROR] name 'noSuchFunction' does not represent a Lua function"));
    EXPECT_EQ(0, m_stack->executeFunctionByHandler(9999, 0));
    EXPECT_TRUE(log.contains("[LUA ERROR] function refid '9999' does not reference a Lua function"));
    lua_pushnumber(L, 1);
    // executeFunction expects a function below its arguments; a number at the top is reported at
    // index -1.
    EXPECT_EQ(0, m_stack->executeFunction(0));
    EXPECT_TRUE(log.contains("value at stack [-1] is not function"));

    // With a traceback handler, it sees every error, and each is logged once
    // as any other, so that a walk through the screens finds it.
    log.clear();
    // The handler receives each message, and the log notes that it was handed to __G__TRACKBACK__.
    run("seen = {}; __G__TRACKBACK__ = function(msg) seen[#seen + 1] = msg end");
    EXPECT_EQ(0, m_engine->executeString("error('first')"));
    int id = handlerOf("function() error('second') end");
    EXPECT_EQ(0, m_stack->executeFunctionByHandler(id, 0));
    EXPECT_EQ("2", eval("#seen"));
    EXPECT_NE(std::string::npos, eval("seen[2]").find("second"));
    EXPECT_EQ(2, log.count("[LUA ERROR]"));
    EXPECT_EQ(1, log.count("first (handed to __G__TRACKBACK__)"));
    EXPECT_EQ(1, log.count("second (handed to __G__TRACKBACK__)"));
    EXPECT_EQ(0, lua_gettop(L));
    // The depth returns to zero after each failed call.
    EXPECT_EQ(0, m_stack->getCallDepth());
}

TEST_F(LuaStackTest, ReturnArrayTakesResultsLastFirst)
{
    CCNode* node = CCNode::create();
    m_stack->pushCCObject(node, "CCNode");
    lua_setglobal(L, "node");
    int id = handlerOf("function(x) return x, 'text', 2.5, true, node, i64.new(1), nil end");
    CCArray* results = CCArray::create();
    m_stack->pushInt(1);
    // Results are taken from the top of the stack down, so they arrive last first. The trailing
    // nil and the i64 are skipped, leaving node, true, 2.5, 'text' and x, the last as a CCDouble.
    ASSERT_TRUE(m_stack->executeFunctionReturnArray(id, 1, 7, results));
    ASSERT_EQ(5u, results->count()); // nil and the 64-bit value add nothing
    EXPECT_EQ(node, results->objectAtIndex(0));
    EXPECT_TRUE(static_cast<CCBool*>(results->objectAtIndex(1))->getValue());
    EXPECT_DOUBLE_EQ(2.5, static_cast<CCDouble*>(results->objectAtIndex(2))->getValue());
    EXPECT_STREQ("text", static_cast<CCString*>(results->objectAtIndex(3))->getCString());
    EXPECT_DOUBLE_EQ(1.0, static_cast<CCDouble*>(results->objectAtIndex(4))->getValue());
    EXPECT_EQ(0, lua_gettop(L));

    // With no array to fill, the call reports false.
    EXPECT_FALSE(m_stack->executeFunctionReturnArray(id, 1, 1, nullptr));
    int failing = handlerOf("function() error('x') end");
    m_stack->pushInt(1);
    // A failing function reports false and still leaves the stack empty.
    EXPECT_FALSE(m_stack->executeFunctionReturnArray(failing, 1, 1, results));
    EXPECT_EQ(0, lua_gettop(L));
}

TEST_F(LuaStackTest, PrintJoinsItsArgumentsWithTabs)
{
    LogCapture log;
    run("print(1, nil, 'x', true, {}, print)");
    // Output carries the [LUA-print] prefix, and tables and functions print as their type names
    // without addresses.
    EXPECT_TRUE(log.contains("[LUA-print] 1\tnil\tx\ttrue\ttable\tfunction"));
}

TEST_F(LuaStackTest, PushesValuesOfEveryKind)
{
    CCLuaValueDict dict;
    dict["n"] = CCLuaValue::intValue(3);
    // The string keeps its embedded zero byte, so its length in the script is 3.
    dict["s"] = CCLuaValue::stringValue(std::string("a\0b", 3));
    CCLuaValueArray array{CCLuaValue::floatValue(0.5f), CCLuaValue::booleanValue(true), CCLuaValue::dictValue(dict)};
    m_stack->pushCCLuaValue(CCLuaValue::arrayValue(array));
    lua_setglobal(L, "v");
    // Array elements take indices from 1, and the dictionary becomes a nested table keyed by name.
    EXPECT_EQ("0.5 true 3 3", eval("v[1] .. ' ' .. tostring(v[2]) .. ' ' .. v[3].n .. ' ' .. #v[3].s"));
}

TEST_F(LuaStackTest, SearchPathsAndLoadersGoWhereScriptsFindThem)
{
    m_engine->addSearchPath("/some/dir");
    // The new directory is appended to package.path as a ?.lua pattern.
    EXPECT_NE(std::string::npos, eval("package.path").find(";/some/dir/?.lua"));
    // The loader compiles a chunk that returns the module name followed by " from the loader", and
    // it is added as a third loader.
    m_engine->addLuaLoader([](lua_State* L) -> int {
        lua_pushfstring(L, "return '%s from the loader'", luaL_checkstring(L, 1));
        luaL_loadstring(L, lua_tostring(L, -1));
        return 1;
    });
    EXPECT_EQ("3", eval("#package.loaders"));
    EXPECT_EQ("mod from the loader", eval("require 'mod'"));
    // Adding a null loader leaves the count at 3.
    m_engine->addLuaLoader(nullptr);
    EXPECT_EQ("3", eval("#package.loaders"));
}

} // namespace

} // namespace lua_stack_test
