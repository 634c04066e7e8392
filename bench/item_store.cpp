// Fills the item store with 2,000 pieces of equipment one by one (as the
// login does), beside a bare store doing the same finished work as fast as
// plainly possible: an id map and an id list kept in order by inserting each
// id in place (binary search on a parallel array of sort keys, after any
// equal key, as a stable order wants). Same items, same run, same order;
// the figure to watch is the cost per fill and the ratio.
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "Classes/item/ItemManager.h"

using namespace protocol::game_server;

namespace {

constexpr int kItems = 2000;

std::vector<ItemPtr> makeItems()
{
    std::mt19937 rng(11);
    std::vector<ItemPtr> items;
    for (int i = 0; i < kItems; ++i) {
        auto e = boost::shared_ptr<ItemEquipment>(new ItemEquipment);
        e->uniqueId = 1000 + static_cast<uint64_t>(i);
        e->m_randomPropertyCount = rng() % 5;
        e->m_score = 1 + rng() % 3000;  // a cached score, as after the first comparison
        items.push_back(e);
    }
    return items;
}

// Map insert, then the id goes in place into the list ordered by
// descending key; keys holds the list's keys in the same order.
void sortedInsertFill(const std::vector<ItemPtr>& items, std::map<uint64_t, ItemPtr>& map,
                      std::vector<uint64_t>& list, std::vector<uint64_t>& keys)
{
    map.clear();
    list.clear();
    keys.clear();
    for (const ItemPtr& item : items) {
        map[item->uniqueId] = item;
        auto* e = static_cast<ItemEquipment*>(item.get());
        const uint64_t key = static_cast<uint64_t>(e->getColorIdx()) * 100000u + e->GetScore();
        const auto at = std::upper_bound(keys.begin(), keys.end(), key, std::greater<uint64_t>());
        list.insert(list.begin() + (at - keys.begin()), item->uniqueId);
        keys.insert(at, key);
    }
}

void BM_FillStoreOneByOne(benchmark::State& state)
{
    const std::vector<ItemPtr> items = makeItems();
    std::map<uint64_t, ItemPtr> map;
    std::vector<uint64_t> list, keys;
    list.reserve(kItems);
    keys.reserve(kItems);
    using Clock = std::chrono::steady_clock;
    double storeSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        ItemManager store;
        for (const ItemPtr& item : items) store.AddItem(item);
        const Clock::time_point t1 = Clock::now();
        sortedInsertFill(items, map, list, keys);
        const Clock::time_point t2 = Clock::now();
        if (store.GetEquipList() != list) {
            state.SkipWithError("the store's order differs from the sorted insert");
            return;
        }
        storeSeconds += std::chrono::duration<double>(t1 - t0).count();
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["store_ms"] = storeSeconds * 1e3 / n;
    state.counters["sorted_insert_ms"] = bareSeconds * 1e3 / n;
    state.counters["us_per_add"] = storeSeconds * 1e6 / n / kItems;
    if (bareSeconds > 0) state.counters["store_per_sorted_insert"] = storeSeconds / bareSeconds;
}
BENCHMARK(BM_FillStoreOneByOne)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
