// Time to read a layout file of 300 widgets and build its widget tree, in
// each file generation, beside a bare parse of the same file (reading it and
// building the JSON document, nothing else).
//
// The layout is written by the layout tool at start-up into a temporary
// folder: a root panel with 13 panels of 22 widgets each (image views from
// a sprite sheet and from a file, system-font labels, scale-9 buttons with a
// title, loading bars), positions and colours on every widget, a layout
// parameter on every leaf, and one timeline. Every read builds the whole
// tree, then lets it go with its autorelease pool.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include "engine/CCDirector.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCImage.h"
#include "extensions/studio/Action/UIActionManager.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/Reader/GUIReader.h"
#include "tools/layout/LayoutFileWriter.h"
#include "bench/BenchSupport.h"

using namespace engine;

namespace {

const int kPanels = 13;
const int kLeavesPerPanel = 22;
// One root panel, plus 13 panels each holding 22 leaves, gives 1 + 13 * 23 = 300 widgets.
static_assert(1 + kPanels * (1 + kLeavesPerPanel) == 300, "a layout of 300 widgets");

// Builds the layout tool's text description. Panels sit on a grid five wide: panel 7 gets x = 10 +
// 2 * 190 = 390 and y = 10 + 1 * 160 = 170.
std::string description()
{
    std::string d = "layout bench design=960,640\n"
                    "sheet bench0 icon.png=16x16 btn.png=48x20 bar.png=64x8\n"
                    "Panel root width=960 height=640 colorType=1 bgColorR=20 bgColorOpacity=255\n";
    // n counts leaves across all panels, so the five widget kinds keep cycling from one panel to
    // the next. Templates with a single %d ignore the second argument.
    static const char* const kLeaves[] = {
        "ImageView icon%d fileName=frame:icon.png scaleX=1.5 opacity=200",
        "Label label%d text=\"Label %d\" fontSize=16 fontName=sans colorG=200",
        "Button button%d scale9Enable=true normal=frame:btn.png pressed=frame:btn.png scale9Width=80 "
        "scale9Height=24 text=OK fontSize=14 touchAble=true",
        "LoadingBar bar%d texture=frame:bar.png percent=60",
        "ImageView photo%d fileName=photo.png",
    };
    int n = 0;
    for (int p = 0; p < kPanels; ++p) {
        d += "  Panel panel" + std::to_string(p) + " width=180 height=300 x=" + std::to_string(10 + (p % 5) * 190) +
             " y=" + std::to_string(10 + (p / 5) * 160) + " layoutType=1 clipAble=true actiontag=" +
             std::to_string(100 + p) + "\n";
        for (int i = 0; i < kLeavesPerPanel; ++i, ++n) {
            char line[400];
            std::snprintf(line, sizeof line, kLeaves[n % 5], n, n);
            d += std::string("    ") + line + " x=" + std::to_string(i * 3) + " y=" + std::to_string(i * 20) +
                 " layoutParameter.type=1 layoutParameter.gravity=2 layoutParameter.marginTop=2\n";
        }
    }
    // Each panel gets two keyframes, opacity 0 at frame 0 and 255 at frame 10, keyed by the
    // panel's actiontag, 100 + p.
    d += "timeline show unittime=0.1\n";
    for (int p = 0; p < kPanels; ++p) {
        d += "frame " + std::to_string(100 + p) + " 0 opacity=0\nframe " + std::to_string(100 + p) + " 10 opacity=255\n";
    }
    return d;
}

struct Files {
    std::string older, newer;
};

// Does its setup once. ready is set before any step, so a failure is remembered: later calls see
// an empty f.newer and return null.
const Files* files()
{
    static Files f;
    static bool ready = false;
    if (ready) {
        return f.newer.empty() ? nullptr : &f;
    }
    ready = true;
    if (!benchsupport::openWindow()) {
        return nullptr;
    }

    char pattern[] = "/tmp/bench-layout-XXXXXX";
    if (!mkdtemp(pattern)) {
        return nullptr;
    }
    const std::string dir = std::string(pattern) + "/";
    // The handler reads f.newer at exit, so it removes the folder that the final paths were
    // written into.
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(f.newer).parent_path(), ec);
    });
    const layoutgen::Description d = layoutgen::parseDescription(description());
    const layoutgen::Sheet& sheet = d.sheets.front();
    std::ofstream(dir + "bench0.plist") << layoutgen::writeSheetPlist(sheet, "bench0.png");
    std::vector<unsigned char> pixels = layoutgen::sheetPixels(sheet.layout);
    CCImage* image = new CCImage();
    // The && chain stops at the first failure. One image is saved both as the sprite sheet's page
    // and as photo.png.
    const bool ok = image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()), CCImage::kFmtRawData,
                                             sheet.layout.width, sheet.layout.height, 8) &&
                    image->saveToFile((dir + "bench0.png").c_str(), false) &&
                    image->saveToFile((dir + "photo.png").c_str(), false);
    image->release();
    if (!ok) {
        return nullptr;
    }
    f.older = dir + "bench_old.json";
    f.newer = dir + "bench.json";
    std::ofstream(f.older) << layoutgen::writeLayout(d, layoutgen::Generation::Older);
    std::ofstream(f.newer) << layoutgen::writeLayout(d, layoutgen::Generation::Newer);
    return &f;
}

// Counts the widget itself plus all of its descendants, recursively.
int countWidgets(gui::Widget* widget)
{
    int n = 1;
    CCObject* child = nullptr;
    CCARRAY_FOREACH(widget->getChildren(), child)
    {
        n += countWidgets(static_cast<gui::Widget*>(child));
    }
    return n;
}

void readLayout(benchmark::State& state, bool newer)
{
    const Files* f = files();
    if (!f) {
        state.SkipWithError("no GL context or no temporary folder");
        return;
    }
    const std::string& path = newer ? f->newer : f->older;
    // One untimed read checks that the file builds the full 300-widget tree, before any timing
    // starts.
    gui::Widget* root = extension::GUIReader::shareReader()->widgetFromJsonFile(path.c_str());
    if (!root || countWidgets(root) != 300) {
        state.SkipWithError("the layout did not become a tree of 300 widgets");
        return;
    }
    CCPoolManager::sharedPoolManager()->pop();
    for (auto _ : state) {
        root = extension::GUIReader::shareReader()->widgetFromJsonFile(path.c_str());
        benchmark::DoNotOptimize(root);
        // Popping the pool each iteration frees the tree just built, so memory stays flat and the
        // release is timed along with the read.
        CCPoolManager::sharedPoolManager()->pop();
    }
    // Clears the actions that the reads registered from the layout's timeline.
    extension::ActionManager::purge();
    state.counters["widgets"] = 300;
}

void BM_ReadLayout300Older(benchmark::State& state)
{
    readLayout(state, false);
}
BENCHMARK(BM_ReadLayout300Older)->Unit(benchmark::kMillisecond);

void BM_ReadLayout300Newer(benchmark::State& state)
{
    readLayout(state, true);
}
BENCHMARK(BM_ReadLayout300Newer)->Unit(benchmark::kMillisecond);

// The same newer file read and parsed, and nothing more.
void BM_ParseLayout300Only(benchmark::State& state)
{
    const Files* f = files();
    if (!f) {
        state.SkipWithError("no GL context or no temporary folder");
        return;
    }
    for (auto _ : state) {
        unsigned long size = 0;
        // The returned buffer is owned by the caller and is freed right after the parse.
        unsigned char* bytes = CCFileUtils::sharedFileUtils()->getFileData(f->newer.c_str(), "r", &size);
        rapidjson::Document document;
        document.Parse<rapidjson::kParseIterativeFlag>(reinterpret_cast<const char*>(bytes), size);
        delete[] bytes;
        benchmark::DoNotOptimize(document.IsObject());
    }
}
BENCHMARK(BM_ParseLayout300Only)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
