// Fills the item store with 2,000 pieces of equipment one by one (as the
// login does), beside the straightforward store that appends each item and
// sorts its whole list again, on the same items in the same run. Both give
// the same order; the figure to watch is the cost per fill and the ratio.
#include <algorithm>
#include <chrono>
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

// Append, then a stable sort of the whole id list with map lookups.
void sortingFill(const std::vector<ItemPtr>& items, std::map<uint64_t, ItemPtr>& map, std::vector<uint64_t>& list)
{
    map.clear();
    list.clear();
    auto key = [&map](uint64_t id) {
        auto* e = static_cast<ItemEquipment*>(map.find(id)->second.get());
        return e->getColorIdx() * 100000u + e->GetScore();
    };
    for (const ItemPtr& item : items) {
        map[item->uniqueId] = item;
        list.push_back(item->uniqueId);
        std::stable_sort(list.begin(), list.end(), [&](uint64_t a, uint64_t b) { return key(a) > key(b); });
    }
}

void BM_FillStoreOneByOne(benchmark::State& state)
{
    const std::vector<ItemPtr> items = makeItems();
    std::map<uint64_t, ItemPtr> map;
    std::vector<uint64_t> list;
    using Clock = std::chrono::steady_clock;
    double storeSeconds = 0, sortingSeconds = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        ItemManager store;
        for (const ItemPtr& item : items) store.AddItem(item);
        const Clock::time_point t1 = Clock::now();
        sortingFill(items, map, list);
        const Clock::time_point t2 = Clock::now();
        if (store.GetEquipList() != list) {
            state.SkipWithError("the store's order differs from sorting after every add");
            return;
        }
        storeSeconds += std::chrono::duration<double>(t1 - t0).count();
        sortingSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["store_ms"] = storeSeconds * 1e3 / n;
    state.counters["sort_each_add_ms"] = sortingSeconds * 1e3 / n;
    state.counters["us_per_add"] = storeSeconds * 1e6 / n / kItems;
    if (storeSeconds > 0) state.counters["sorting_per_store"] = sortingSeconds / storeSeconds;
}
BENCHMARK(BM_FillStoreOneByOne)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
