// Cost of the engine calling into scripts: a node event delivered to the
// node's Lua handler (CCLuaEngine::executeNodeEvent: handler lookup by id,
// traceback check, protected call, result conversion, stack cleanup), and a
// small server message offered to the script global onMsgComing. Each sits
// beside its baseline: the same Lua function called straight through the Lua
// C API (a registry reference or a global, the arguments, lua_pcall), which
// is the least any binding has to do.

#include <benchmark/benchmark.h>

#include "Classes/ScriptEntryPoints.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/script_support/CCScriptSupport.h"
#include "scripting/lua/engine_support/CCLuaEngine.h"
#include "scripting/lua/tolua/tolua_fix.h"

using namespace engine;

namespace {

const char kScript[] =
    "count = 0 "
    "function onNodeEvent(event) if event == 'enter' then count = count + 1 end end "
    "function onMsgComing(id, buffer, length, position) count = count + id end";

struct Host {
    Host()
    {
        startScriptHost();
        lua = CCLuaEngine::defaultEngine();
        L = lua->getLuaStack()->getLuaState();
        lua->executeString(kScript);
        node = new CCNode();
        lua_getglobal(L, "onNodeEvent");
        node->registerScriptHandler(toluafix_ref_function(L, -1, 0));
        lua_settop(L, 0);
        lua_getglobal(L, "onNodeEvent");
        rawRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    ~Host()
    {
        luaL_unref(L, LUA_REGISTRYINDEX, rawRef);
        node->release();
        CCPoolManager::sharedPoolManager()->pop();
        CCScriptEngineManager::purgeSharedManager();
    }
    CCLuaEngine* lua;
    lua_State* L;
    CCNode* node;
    int rawRef;
};

const char kMessage[] = "\x05\xA2hi";

void BM_NodeEventThroughEngine(benchmark::State& state)
{
    Host host;
    for (auto _ : state)
        benchmark::DoNotOptimize(host.lua->executeNodeEvent(host.node, kCCNodeOnEnter));
}
BENCHMARK(BM_NodeEventThroughEngine);

void BM_NodeEventBaselineRawLua(benchmark::State& state)
{
    Host host;
    lua_State* L = host.L;
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, host.rawRef);
        lua_pushstring(L, "enter");
        lua_pcall(L, 1, 1, 0);
        benchmark::DoNotOptimize(lua_tointeger(L, -1));
        lua_settop(L, 0);
    }
}
BENCHMARK(BM_NodeEventBaselineRawLua);

void BM_OnMsgComingSmallMessage(benchmark::State& state)
{
    Host host;
    for (auto _ : state)
        scriptOnMsgComing(5, kMessage, 4, 1);
}
BENCHMARK(BM_OnMsgComingSmallMessage);

void BM_OnMsgComingBaselineRawLua(benchmark::State& state)
{
    Host host;
    lua_State* L = host.L;
    for (auto _ : state) {
        lua_getglobal(L, "onMsgComing");
        lua_pushinteger(L, 5);
        lua_pushlightuserdata(L, const_cast<char*>(kMessage));
        lua_pushinteger(L, 4);
        lua_pushinteger(L, 1);
        lua_pcall(L, 4, 1, 0);
        lua_settop(L, 0);
    }
}
BENCHMARK(BM_OnMsgComingBaselineRawLua);

} // namespace

BENCHMARK_MAIN();
