// The cost of replaying fights with the replay model alone (no view): a long
// fight of 100 rounds with 10 fighters a side, from loading to the result,
// one tick at a time as the pump drives it; and one tick of a 3-against-3
// fight. The fight's debug lines go to a log that discards them, as a
// release log would.
// BM_JoinFightUnderWay: a fight joined under way (the client came in while
// it ran), caught up to where the server says it is: played to its end
// (arg 0), or joined with played counts and a countdown near 2^32 (arg 1),
// which one jump covers, so both take about as long; stepped one by one,
// the far join would hold the main thread for minutes.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "Classes/TemplateData.h"
#include "Classes/scene/battle/BattleStructure.h"
#include "tools/fights/BattleTexts.h"
#include "tools/fights/SampleFights.h"

using protocol::game_server::S2C_SyncFightData;
using protocol::game_server::S2C_SyncInitFightData;

namespace {

// The texts of the battle log, so that every line is formatted.
void loadTexts()
{
    static bool done = false;
    if (done) return;
    done = true;
    fights::loadBattleTexts({"ST_BATTLE_BEGIN", "ST_FIND_TARGET", "FIGHT_ROUNT", "BAT_NORMALSKILL_NAME",
                             "BAT_NORMAL_ATT", "BAT_NORMAL_MISS", "BAT_CRIT_ATT", "BAT_SELF_ADDHP", "BAT_OTHER_ADDHP",
                             "BAT_NORMAL_DECMP", "BAT_NORMAL_DECMP_CRIT", "BAT_SKILL_FROZEN", "BAT_SKILL_VERTIGO",
                             "BAT_SKILL_POISON", "BAT_BATFIELD_HDUN", "BAT_BATFIELD_FIND"},
                            "%s uses %s on %s: %u");
}

void BM_ReplayLongFight(benchmark::State& state)
{
    loadTexts();
    const auto rounds = static_cast<uint32_t>(state.range(0));
    const auto perSide = static_cast<uint32_t>(state.range(1));
    const auto msg = fights::throughWire(fights::longFight(rounds, perSide, 150));
    FightDatStruct fight(1);
    int64_t ticks = 0;
    for (auto _ : state) {
        fight.SetMagData(msg);
        fight.FightBegin();
        while (fight.loaded()) {
            fight.ShowMsg();
            ++ticks;
        }
        benchmark::DoNotOptimize(fight.battleLog.back());
    }
    state.counters["ticks/fight"] = static_cast<double>(ticks) / static_cast<double>(state.iterations());
    state.counters["ticks"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplayLongFight)->Args({100, 10})->Args({100, 3})->Unit(benchmark::kMillisecond);

// One tick of a 3-against-3 fight, on average over a whole fight.
void BM_ReplayTick3v3(benchmark::State& state)
{
    loadTexts();
    const auto msg = fights::throughWire(fights::longFight(30, 3, 150));
    FightDatStruct fight(1);
    fight.SetMagData(msg);
    fight.FightBegin();
    for (auto _ : state) {
        if (!fight.loaded()) {
            state.PauseTiming();
            fight.SetMagData(msg);
            fight.FightBegin();
            state.ResumeTiming();
        }
        fight.ShowMsg();
    }
}
BENCHMARK(BM_ReplayTick3v3);

void BM_JoinFightUnderWay(benchmark::State& state)
{
    loadTexts();
    const bool farPastTheEnd = state.range(0) != 0;
    const S2C_SyncFightData fight = fights::throughWire(fights::longFight(30, 3, 150));
    S2C_SyncInitFightData init;
    init.ownSide = fight.ownSide;
    init.enemySide = fight.enemySide;
    init.frames = fight.frames;
    init.fightResult = fight.fightResult;
    init.turnBase = fight.turnBase;
    if (farPastTheEnd) {
        init.fightResult.waitSteps = 0xFFFFFFFEu;
        init.playedFrames = 0xFFFFFFFFu;
    } else {
        // Up to the fight's end: the replay's own steps, counted once.
        FightDatStruct probe(1);
        probe.SetMagData(fight);
        probe.FightBegin();
        while (probe.loaded()) {
            probe.ShowMsg();
            ++init.playedFrames;
        }
    }
    FightPump pump;
    for (auto _ : state) {
        if (!pump.LoadUnderWay(init)) {
            state.SkipWithError("the fight was dropped");
            return;
        }
        benchmark::DoNotOptimize(pump.fight(0).waitSeconds);
    }
}
BENCHMARK(BM_JoinFightUnderWay)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The replay writes a debug line per frame and per logged step; keep them
    // out of the figures' output.
    if (!std::freopen("/dev/null", "w", stderr)) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
