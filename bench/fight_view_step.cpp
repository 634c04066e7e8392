// The cost of one replay step of a 3-against-3 fight with its drawing: the
// battleground view shown in the main scene (an offscreen 960x640 window),
// its fight loaded, and each iteration one tick of the model that the view
// draws (panels, bars, floating numbers, hit flashes, flying skill names,
// round label, battle log). Side by side, the same ticks of the model with
// no view attached, the fastest way to do the same replay work without
// drawing. Between ticks (outside the timing) the scheduler runs for two
// seconds, so the step's effects finish and leave as they do on screen.
//
// The layouts are written at start-up from their descriptions in
// tools/layout/samples, as the bundle's are.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "Classes/CPObjectPool.h"
#include "Classes/DPlayerData.h"
#include "Classes/scene/battle/DlgBattleField.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCImage.h"
#include "tools/fights/BattleTexts.h"
#include "tools/fights/SampleFights.h"
#include "tools/layout/LayoutFileWriter.h"
#include "bench/BenchSupport.h"
#include "bench/MainSceneBench.h"
#include "bench/SampleLayouts.h"

using namespace engine;

namespace {

// The main scene with the battleground view shown; null when something is
// missing.
SceneMain* setup()
{
    static SceneMain* scene = nullptr;
    static bool ready = false;
    if (ready) return scene;
    ready = true;
    if (!benchsupport::openWindow()) return nullptr;
    CCDirector* director = CCDirector::sharedDirector();
    director->setAnimationInterval(1.0 / 24);

    if (benchsupport::sampleLayoutFolder("fightview",
                                         {"main_btn.txt", "main-main.txt", "main-main_H.txt", "battleground_battle.txt"})
            .empty())
        return nullptr;
    fights::loadBattleTexts({"ST_BATTLE_BEGIN", "ST_FIND_TARGET", "FIGHT_ROUNT", "BAT_NORMALSKILL_NAME",
                             "BAT_NORMAL_ATT", "BAT_NORMAL_MISS", "BAT_CRIT_ATT", "BAT_SELF_ADDHP", "BAT_OTHER_ADDHP",
                             "BAT_NORMAL_DECMP", "BAT_NORMAL_DECMP_CRIT", "BAT_SKILL_FROZEN", "BAT_SKILL_VERTIGO",
                             "BAT_SKILL_POISON", "BAT_BATFIELD_HDUN", "BAT_BATFIELD_FIND"},
                            "%s uses %s on %s: %u");

    protocol::game_server::S2C_CharacterData character;
    character.playerFullData.playerBaseData.name = "Bench";
    character.playerFullData.playerBaseData.level = 30;
    DPlayerData::GetInstance()->InitData(character);
    scene = benchsupport::runMainScene(SCREEN_PORTRAITOP);
    if (!scene) return nullptr;
    scene->ChangeState(MSS_BATTLE_FIELD);
    for (int i = 0; i < 3; ++i) director->mainLoop();
    if (!dynamic_cast<DlgBattleField*>(scene->GetBattleFieldLayer())) scene = nullptr;
    return scene;
}

// Ticks of a 30-round 3-against-3 battleground fight, starting over when it
// ends; with a view, each tick's drawing too.
void runSteps(benchmark::State& state, bool withView)
{
    SceneMain* scene = setup();
    if (!scene) {
        state.SkipWithError("no GL context, no layouts or no battleground view");
        return;
    }
    const auto msg = fights::throughWire(fights::longFight(30, 3, 150));
    FightDatStruct& fight = scene->GetFightPump().fight(1);
    FightView* view = dynamic_cast<DlgBattleField*>(scene->GetBattleFieldLayer());
    if (withView)
        AttachFightView(1, view);
    else
        DetachFightView(1, view);
    CCScheduler* scheduler = CCDirector::sharedDirector()->getScheduler();
    for (auto _ : state) {
        if (!fight.loaded()) {
            state.PauseTiming();
            fight.SetMagData(msg);
            fight.FightBegin();
            state.ResumeTiming();
        }
        fight.ShowMsg();
        state.PauseTiming();
        for (int i = 0; i < 4; ++i) scheduler->update(0.5f);
        UpdateCPObjectPool();
        state.ResumeTiming();
    }
    AttachFightView(1, view);
}

void BM_FightStep3v3_WithDrawing(benchmark::State& state)
{
    runSteps(state, true);
}
BENCHMARK(BM_FightStep3v3_WithDrawing)->Unit(benchmark::kMicrosecond);

void BM_FightStep3v3_ModelOnly(benchmark::State& state)
{
    runSteps(state, false);
}
BENCHMARK(BM_FightStep3v3_ModelOnly)->Unit(benchmark::kMicrosecond);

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
