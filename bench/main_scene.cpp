// Per-frame cost of the main scene with the HUD shown: one pass of the
// director's main loop (scheduler with the running actions of the HUD's
// effects, visit and draw of the HUD, the main bar and the overlay, buffer
// swap), on an offscreen 960x640 window with Mesa's software renderer.
//
// The goal is a quarter of the frame interval, 1/24 s / 4 = 10.4 ms, on two
// cores; the "share_of_budget" counter gives the measured frame as a share
// of it. A second case draws the same frame with a message box of a
// three-sentence text (cancel and yes) open above the HUD. The offscreen
// swap finishes each frame on the renderer, so the figures are drawn
// frames, not recorded commands.
//
// The layouts are written at start-up by the layout tool from their
// descriptions in tools/layout/samples (as the bundle's are); the player
// record is a small generated character.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "Classes/CPObjectPool.h"
#include "Classes/DPlayerData.h"
#include "Classes/scene/main/LayerRoot.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "engine/CCDirector.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCImage.h"
#include "tools/layout/LayoutFileWriter.h"
#include "bench/BenchSupport.h"
#include "bench/MainSceneBench.h"
#include "bench/SampleLayouts.h"

using namespace engine;

namespace {

// The running main scene, built once; null when something is missing.
SceneMain* setup()
{
    static SceneMain* scene = nullptr;
    static bool ready = false;
    if (ready) return scene;
    ready = true;
    if (!benchsupport::openWindow()) return nullptr;
    CCDirector* director = CCDirector::sharedDirector();
    director->setAnimationInterval(1.0 / 24);

    if (benchsupport::sampleLayoutFolder("mainscene", {"main_btn.txt", "main-main.txt", "main-main_H.txt", "chat_widget.txt",
                                                          "alert-yesnook.txt"})
            .empty())
        return nullptr;

    protocol::game_server::S2C_CharacterData character;
    protocol::game_server::SPlayerBaseData& b = character.playerFullData.playerBaseData;
    b.name = "Bench";
    b.level = 30;
    b.money = 123456;
    b.cristal = 15000;
    character.playerStatus.abilityData[protocol::game_server::ABILITY_TYPE_BATTLE_POWER] = 4321;
    DPlayerData::GetInstance()->InitData(character);

    scene = benchsupport::runMainScene(SCREEN_TWITTERLATORLEFT);
    if (!scene || !LayerRoot::sharedLayerRoot() || !LayerRoot::sharedLayerRoot()->GetLayout()) scene = nullptr;
    return scene;
}

void runFrames(benchmark::State& state)
{
    CCDirector* director = CCDirector::sharedDirector();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        director->mainLoop();
        UpdateCPObjectPool();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double budget = 1.0 / 24 / 4;
    if (state.iterations() > 0) state.counters["share_of_budget"] = seconds / state.iterations() / budget;
}

// The message box open on the overlay, or null.
PopupMessageBox* openBox()
{
    for (UILayerEx::UIPopupLayer* p = UIHelperOverlayer::sharedLayerEx()->GetPopupStack(); p; p = p->GetParent())
        if (auto* box = dynamic_cast<PopupMessageBox*>(p)) return box;
    return nullptr;
}

// Runs frames for up to the given seconds, until done() holds.
template <typename Done>
bool framesUntil(double seconds, Done done)
{
    CCDirector* director = CCDirector::sharedDirector();
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        director->mainLoop();
        UpdateCPObjectPool();
    }
    return true;
}

void BM_MainSceneFrameWithHud(benchmark::State& state)
{
    SceneMain* scene = setup();
    if (!scene) {
        state.SkipWithError("no GL context, no layouts or no HUD");
        return;
    }
    runFrames(state);
}
BENCHMARK(BM_MainSceneFrameWithHud)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MainSceneFrameWithMessageBox(benchmark::State& state)
{
    SceneMain* scene = setup();
    if (!scene) {
        state.SkipWithError("no GL context, no layouts or no HUD");
        return;
    }
    std::string text;
    for (int i = 0; i < 3; ++i) text += "The caravan leaves at dawn; bring water, rope and the map. ";
    ShowMessage(text.c_str(), nullptr, nullptr, MBT_OKCANCEL);
    PopupMessageBox* box = openBox();
    if (!box) {
        state.SkipWithError("the message box did not open");
        return;
    }
    // Past the opening effect, so that the frames timed are the open box's.
    const auto opened = std::chrono::steady_clock::now();
    framesUntil(1.0, [&] { return std::chrono::steady_clock::now() - opened > std::chrono::milliseconds(500); });
    runFrames(state);
    // Closed as a cancel would close it, so that the other case runs on the
    // bare HUD whatever the order.
    box->Onbtn_cancel(nullptr);
    if (!framesUntil(5.0, [] { return openBox() == nullptr; })) state.SkipWithError("the message box did not close");
}
BENCHMARK(BM_MainSceneFrameWithMessageBox)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
