// Cost of one scheduler tick with many registrations: 10,000 per-frame
// update targets (spread over negative, zero and positive priorities),
// 10,000 selector timers (one per target), and both together. Each iteration
// is one frame: update(dt) at 30 frames per second.

#include <vector>

#include <benchmark/benchmark.h>

#include "engine/CCScheduler.h"
#include "engine/base/CCAutoreleasePool.h"

using namespace engine;

namespace {

constexpr int kTargets = 10000;
constexpr float kFrame = 1.0f / 30.0f;

class Counter : public CCObject {
public:
    void update(float dt) override { m_total += dt; }
    void tick(float dt) { m_total += dt; }
    float m_total = 0;
};

struct Setup {
    CCScheduler* sched = new CCScheduler();
    std::vector<Counter*> targets;

    Setup(int updates, int timers, float interval)
    {
        int n = updates > timers ? updates : timers;
        for (int i = 0; i < n; ++i) {
            targets.push_back(new Counter());
        }
        for (int i = 0; i < updates; ++i) {
            // A third each below, at and above priority 0.
            int priority = (i % 3) - 1;
            sched->scheduleUpdateForTarget(targets[i], priority * (1 + i % 7), false);
        }
        for (int i = 0; i < timers; ++i) {
            sched->scheduleSelector(schedule_selector(Counter::tick), targets[i], interval, false);
        }
    }

    ~Setup()
    {
        sched->release();
        for (Counter* t : targets) {
            t->release();
        }
        CCPoolManager::sharedPoolManager()->pop();
    }
};

void runTicks(benchmark::State& state, int updates, int timers, float interval)
{
    Setup s(updates, timers, interval);
    s.sched->update(kFrame); // starts the timers
    for (auto _ : state) {
        s.sched->update(kFrame);
    }
    benchmark::DoNotOptimize(s.targets[0]->m_total);
    state.SetItemsProcessed(state.iterations() * (updates + timers));
    state.counters["registrations"] = updates + timers;
}

void BM_TickUpdates(benchmark::State& state)
{
    runTicks(state, kTargets, 0, 0);
}

// Every timer fires every frame.
void BM_TickTimersFiringEveryFrame(benchmark::State& state)
{
    runTicks(state, 0, kTargets, 0);
}

// Timers of 1 s: most frames only advance them.
void BM_TickTimersOfOneSecond(benchmark::State& state)
{
    runTicks(state, 0, kTargets, 1.0f);
}

void BM_TickUpdatesAndTimers(benchmark::State& state)
{
    runTicks(state, kTargets, kTargets, 0);
}

} // namespace

BENCHMARK(BM_TickUpdates)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickTimersFiringEveryFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickTimersOfOneSecond)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickUpdatesAndTimers)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
