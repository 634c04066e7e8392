// Per-frame cost of the main scene with the HUD shown: one pass of the
// director's main loop (scheduler with the running actions of the HUD's
// effects, visit and draw of the HUD, the main bar and the overlay, buffer
// swap), on an offscreen 960x640 window with Mesa's software renderer.
//
// The goal is a quarter of the frame interval, 1/24 s / 4 = 10.4 ms, on two
// cores; the "share_of_budget" counter gives the measured frame as a share
// of it.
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
#include "Classes/scene/LayerRoot.h"
#include "Classes/scene/SceneMain.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "engine/CCDirector.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCImage.h"
#include "tools/layout/LayoutFileWriter.h"
#include "bench/BenchSupport.h"

using namespace engine;

namespace {

const char* const kLayouts[] = {"main_btn.txt", "main-main.txt", "main-main_H.txt"};

bool writeLayout(const std::filesystem::path& description, const std::string& dir)
{
    std::ifstream in(description);
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().empty()) return false;
    const layoutgen::Description d = layoutgen::parseDescription(text.str());
    for (const layoutgen::Sheet& sheet : d.sheets) {
        std::ofstream(dir + sheet.name + ".plist") << layoutgen::writeSheetPlist(sheet, sheet.name + ".png");
        std::vector<unsigned char> pixels = layoutgen::sheetPixels(sheet.layout);
        CCImage* image = new CCImage();
        const bool ok = image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()), CCImage::kFmtRawData,
                                                 std::max(1, sheet.layout.width), std::max(1, sheet.layout.height), 8) &&
                        image->saveToFile((dir + sheet.name + ".png").c_str(), false);
        image->release();
        if (!ok) return false;
    }
    std::ofstream(dir + d.name + ".json") << layoutgen::writeLayout(d, layoutgen::Generation::Newer);
    return true;
}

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

    char pattern[] = "/tmp/bench-mainscene-XXXXXX";
    if (!mkdtemp(pattern)) return nullptr;
    static std::string folder = std::string(pattern) + "/";
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
    const std::filesystem::path samples = std::filesystem::path(BENCH_SOURCE_DIR) / "tools" / "layout" / "samples";
    for (const char* name : kLayouts)
        if (!writeLayout(samples / name, folder)) return nullptr;
    CCFileUtils::sharedFileUtils()->addSearchPath(folder.c_str());

    protocol::game_server::S2C_CharacterData character;
    protocol::game_server::SPlayerBaseData& b = character.playerFullData.playerBaseData;
    b.name = "Bench";
    b.level = 30;
    b.money = 123456;
    b.cristal = 15000;
    character.playerStatus.abilityData[protocol::game_server::ABILITY_TYPE_BATTLE_POWER] = 4321;
    DPlayerData::GetInstance()->InitData(character);

    UIHelperOverlayer::sharedLayerEx();
    overlayGlobals().currentOrientation = overlayGlobals().requestedOrientation = SCREEN_TWITTERLATORLEFT;
    CCScene* next = SceneMain::scene();
    if (!next) return nullptr;
    UIHelperOverlayer::attachToScene(next);
    director->runWithScene(next);
    for (int i = 0; i < 3; ++i) director->mainLoop();
    scene = SceneMain::sharedSceneMain();
    if (!scene || !LayerRoot::sharedLayerRoot() || !LayerRoot::sharedLayerRoot()->GetLayout()) scene = nullptr;
    return scene;
}

void BM_MainSceneFrameWithHud(benchmark::State& state)
{
    SceneMain* scene = setup();
    if (!scene) {
        state.SkipWithError("no GL context, no layouts or no HUD");
        return;
    }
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
BENCHMARK(BM_MainSceneFrameWithHud)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
