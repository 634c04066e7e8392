// The object model's hot paths: autorelease with the per-frame drain, array
// appends and identity searches, dictionary lookups by string and integer.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/base/CCArray.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCInteger.h"
#include "engine/base/CCString.h"

using namespace engine;

// A frame's worth of autoreleased objects, then the drain.
static void BM_AutoreleaseAndDrain(benchmark::State& state)
{
    // A pool pushed for this benchmark receives the autoreleased integers, and each pop below
    // drains it.
    CCPoolManager* pm = CCPoolManager::sharedPoolManager();
    pm->push();
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // The result is unused on purpose: the timed cost is the creation and the later release in
        // the drain.
        for (int i = 0; i < n; ++i) {
            CCInteger::create(i);
        }
        pm->pop();
    }
    state.SetItemsProcessed(state.iterations() * n);
    // Tears the pool manager down so that later benchmarks do not start with its pools.
    CCPoolManager::purgePoolManager();
}
BENCHMARK(BM_AutoreleaseAndDrain)->Arg(100)->Arg(10000);

static void BM_ArrayAppend(benchmark::State& state)
{
    // The same object is appended n times, so the array holds n references to one object and only
    // the append cost is measured, starting each iteration from a new empty array.
    CCObject* obj = new CCObject();
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CCArray* arr = new CCArray();
        for (int i = 0; i < n; ++i) {
            arr->addObject(obj);
        }
        arr->release();
    }
    state.SetItemsProcessed(state.iterations() * n);
    obj->release();
}
BENCHMARK(BM_ArrayAppend)->Arg(16)->Arg(4096);

static void BM_ArrayIndexOfLast(benchmark::State& state)
{
    CCArray* arr = new CCArray();
    std::vector<CCObject*> objs;
    for (int i = 0; i < state.range(0); ++i) {
        objs.push_back(new CCObject());
        arr->addObject(objs.back());
        // The array keeps its own reference, so dropping the creation reference here leaves the
        // array as the only owner until it is released.
        objs.back()->release();
    }
    // The last object added, the worst case for a search that scans from the front.
    CCObject* last = objs.back();
    for (auto _ : state) {
        benchmark::DoNotOptimize(arr->indexOfObject(last));
    }
    arr->release();
}
BENCHMARK(BM_ArrayIndexOfLast)->Arg(64)->Arg(1024);

static void BM_DictionaryStringLookup(benchmark::State& state)
{
    CCDictionary* dict = new CCDictionary();
    std::vector<std::string> keys;
    for (int i = 0; i < state.range(0); ++i) {
        keys.push_back("textures/sprite_sheet_" + std::to_string(i) + ".png");
        CCInteger* v = new CCInteger(i);
        dict->setObject(v, keys.back());
        v->release();
    }
    // The index cycles through every key in turn, wrapping to 0 after the last, so each entry is
    // looked up equally often.
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dict->objectForKey(keys[i]));
        i = (i + 1) % keys.size();
    }
    dict->release();
}
BENCHMARK(BM_DictionaryStringLookup)->Arg(16)->Arg(4096);

static void BM_DictionaryIntegerLookup(benchmark::State& state)
{
    CCDictionary* dict = new CCDictionary();
    for (intptr_t k = 0; k < state.range(0); ++k) {
        CCInteger* v = new CCInteger(static_cast<int>(k));
        dict->setObject(v, k);
        v->release();
    }
    intptr_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dict->objectForKey(k));
        // Cycles 0 to range - 1 and wraps, matching the keys inserted above.
        k = (k + 1) % state.range(0);
    }
    dict->release();
}
BENCHMARK(BM_DictionaryIntegerLookup)->Arg(16)->Arg(4096);

BENCHMARK_MAIN();
