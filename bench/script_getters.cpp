// Cost of a script calling 10,000 bound getters: the game binding's
// DPlayerData:GetGold() (argument checks, self check, number push), a
// variable read through the binding (p.m_PetID), and an engine object's
// getter (node:getTag(), an object with a script id). Beside them: the same
// loop calling a hand-written lua_CFunction that does only the work (no
// checks), and the plain C++ loop over the getter. Each iteration runs one
// precompiled chunk of 10,000 calls.

#include <benchmark/benchmark.h>

#include "Classes/DPlayerData.h"
#include "Classes/ScriptEntryPoints.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/script_support/CCScriptSupport.h"
#include "scripting/lua/engine_support/CCLuaEngine.h"

using namespace engine;

namespace {

constexpr int kCalls = 10000;

// The getter without any checks: the object from the userdata, the value
// pushed.
int handWrittenGold(lua_State* L)
{
    DPlayerData* player = *static_cast<DPlayerData**>(lua_touserdata(L, 1));
    lua_pushnumber(L, player->GetGold());
    return 1;
}

struct Host {
    explicit Host(const char* loop)
    {
        DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.money = 7;
        startScriptHost();
        lua = CCLuaEngine::defaultEngine();
        L = lua->getLuaStack()->getLuaState();
        lua_register(L, "handWrittenGold", handWrittenGold);
        lua->executeString("p = DPlayerData:GetInstance(); node = CCNode:create(); node:retain(); node:setTag(3)");
        luaL_loadstring(L, loop);
        chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    ~Host()
    {
        luaL_unref(L, LUA_REGISTRYINDEX, chunk);
        lua->executeString("node:release()");
        CCPoolManager::sharedPoolManager()->pop();
        CCScriptEngineManager::purgeSharedManager();
    }
    double run()
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        if (lua_pcall(L, 0, 1, 0) != 0) {
            lua_pop(L, 1);
            return -1;
        }
        double sum = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return sum;
    }
    CCLuaEngine* lua;
    lua_State* L;
    int chunk;
};

void runLoop(benchmark::State& state, const char* loop)
{
    Host host(loop);
    if (host.run() < 0) {
        state.SkipWithError("the loop does not run");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(host.run());
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_BoundGetterFunction(benchmark::State& state)
{
    runLoop(state, "local p, s = p, 0 for i = 1, 10000 do s = s + p:GetGold() end return s");
}
BENCHMARK(BM_BoundGetterFunction);

void BM_BoundGetterVariable(benchmark::State& state)
{
    runLoop(state, "local p, s = p, 0 for i = 1, 10000 do s = s + p.m_PetID end return s");
}
BENCHMARK(BM_BoundGetterVariable);

void BM_BoundEngineObjectGetter(benchmark::State& state)
{
    runLoop(state, "local n, s = node, 0 for i = 1, 10000 do s = s + n:getTag() end return s");
}
BENCHMARK(BM_BoundEngineObjectGetter);

void BM_HandWrittenCFunction(benchmark::State& state)
{
    runLoop(state, "local p, s, f = p, 0, handWrittenGold for i = 1, 10000 do s = s + f(p) end return s");
}
BENCHMARK(BM_HandWrittenCFunction);

void BM_PlainCppLoop(benchmark::State& state)
{
    DPlayerData* player = DPlayerData::GetInstance();
    player->m_PlayerData.playerFullData.playerBaseData.money = 7;
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kCalls; ++i) {
            benchmark::DoNotOptimize(player);
            sum += player->GetGold();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_PlainCppLoop);

} // namespace

BENCHMARK_MAIN();
