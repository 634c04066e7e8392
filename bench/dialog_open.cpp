// Time to open and close a dialog built from a layout of 150 widgets: the
// dialog base loads the tree through the touch hub (a clone of the cached
// tree, as message boxes do), binds ten buttons by name, opens modally on a
// layer of the running scene with its fade, and closes at once.
//
// Cached: the hub already holds the layout, so an opening clones it.
// Uncached: the hub is emptied before each opening, so the file is read and
// its tree built again first.
//
// The layout is written by the layout tool into a temporary folder at
// start-up: a root panel with 7 panels of 20 widgets each (buttons with
// titles, image views from a sprite sheet, system-font labels, a loading
// bar), plus a title label and a close button.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "Classes/CPObjectPool.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/UILayerEx.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"
#include "engine/CCDirector.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/platform/CCImage.h"
#include "extensions/studio/Action/UIActionManager.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/Reader/GUIReader.h"
#include "tools/layout/LayoutFileWriter.h"
#include "bench/BenchSupport.h"

using namespace engine;

namespace {

const int kPanels = 7;
const int kLeavesPerPanel = 20;
static_assert(1 + kPanels * (1 + kLeavesPerPanel) + 2 == 150, "a layout of 150 widgets");

std::string description()
{
    std::string d = "layout dlgbench design=600,400\n"
                    "sheet dlgbench0 icon.png=16x16 btn.png=48x20 bar.png=64x8\n"
                    "Panel root width=600 height=400 colorType=1 bgColorR=20 bgColorOpacity=255\n"
                    "  Label title x=300 y=380 text=\"Dialog\" fontSize=20 fontName=sans\n"
                    "  Button btnClose x=580 y=380 touchAble=true normal=frame:btn.png\n";
    static const char* const kLeaves[] = {
        "Button button%d x=%d y=%d touchAble=true normal=frame:btn.png text=OK fontSize=14",
        "ImageView icon%d x=%d y=%d fileName=frame:icon.png",
        "Label label%d x=%d y=%d text=\"Label\" fontSize=14 fontName=sans",
        "LoadingBar bar%d x=%d y=%d texture=frame:bar.png percent=60",
    };
    int n = 0;
    for (int p = 0; p < kPanels; ++p) {
        d += "  Panel panel" + std::to_string(p) + " x=" + std::to_string(10 + p * 80) +
             " y=10 width=78 height=350\n";
        for (int i = 0; i < kLeavesPerPanel; ++i, ++n) {
            char line[300];
            std::snprintf(line, sizeof line, kLeaves[n % 4], n, 30, 10 + i * 16);
            d += std::string("    ") + line + "\n";
        }
    }
    return d;
}

struct Setup {
    std::string layout;
    CCScene* scene = nullptr;
    UILayerEx* layer = nullptr;
};

const Setup* setup()
{
    static Setup s;
    static bool ready = false;
    if (ready) return s.layout.empty() ? nullptr : &s;
    ready = true;
    if (!benchsupport::openWindow()) return nullptr;
    CCDirector* director = CCDirector::sharedDirector();

    char pattern[] = "/tmp/bench-dialog-XXXXXX";
    if (!mkdtemp(pattern)) return nullptr;
    const std::string dir = std::string(pattern) + "/";
    static std::string folder = dir;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
    const layoutgen::Description d = layoutgen::parseDescription(description());
    const layoutgen::Sheet& sheet = d.sheets.front();
    std::ofstream(dir + sheet.name + ".plist") << layoutgen::writeSheetPlist(sheet, sheet.name + ".png");
    std::vector<unsigned char> pixels = layoutgen::sheetPixels(sheet.layout);
    CCImage* image = new CCImage();
    const bool ok = image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()), CCImage::kFmtRawData,
                                             sheet.layout.width, sheet.layout.height, 8) &&
                    image->saveToFile((dir + sheet.name + ".png").c_str(), false);
    image->release();
    if (!ok) return nullptr;
    std::ofstream(dir + "dlgbench.json") << layoutgen::writeLayout(d, layoutgen::Generation::Newer);

    s.scene = CCScene::create();
    director->runWithScene(s.scene);
    director->mainLoop();
    s.layer = UILayerEx::create();
    s.scene->addChild(s.layer);
    s.layout = dir + "dlgbench.json";
    return &s;
}

class BenchDialog : public UILayerEx::UIPopupLayer {
public:
    void Onbtn(gui::Widget*) {}
    bool build(const char* file)
    {
        if (!init() || !initRootWidget(file, true)) return false;
        static const char* const kNames[] = {"btnClose", "button0",  "button4",  "button8",  "button12",
                                             "button16", "button20", "button24", "button28", "panel3:button60"};
        for (const char* name : kNames) addButtonHandler(name, static_cast<SEL_WidgetHandler>(&BenchDialog::Onbtn));
        return true;
    }
};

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

bool openAndClose(const Setup& s)
{
    BenchDialog* dialog = new BenchDialog();
    if (!dialog->build(s.layout.c_str())) {
        delete dialog;
        return false;
    }
    dialog->doModle(s.layer);
    dialog->release();
    dialog->close(true, false);
    CCPoolManager::sharedPoolManager()->pop();
    UpdateCPObjectPool();
    return true;
}

void openDialog(benchmark::State& state, bool cached)
{
    const Setup* s = setup();
    if (!s) {
        state.SkipWithError("no GL context or no temporary folder");
        return;
    }
    FuncAssemble::purge();
    gui::Widget* root = FuncAssemble::singleton()->LoadWidgetFromJsonFile(s->layout.c_str());
    if (!root || countWidgets(root) != 150 || !openAndClose(*s)) {
        state.SkipWithError("the layout did not become a dialog of 150 widgets");
        return;
    }
    for (auto _ : state) {
        if (!cached) {
            state.PauseTiming();
            FuncAssemble::purge();
            CCPoolManager::sharedPoolManager()->pop();
            state.ResumeTiming();
        }
        if (!openAndClose(*s)) {
            state.SkipWithError("the dialog did not open");
            return;
        }
    }
    FuncAssemble::purge();
    extension::ActionManager::purge();
    state.counters["widgets"] = 150;
}

void BM_OpenCloseDialog150Cached(benchmark::State& state)
{
    openDialog(state, true);
}
BENCHMARK(BM_OpenCloseDialog150Cached)->Unit(benchmark::kMicrosecond);

void BM_OpenCloseDialog150Uncached(benchmark::State& state)
{
    openDialog(state, false);
}
BENCHMARK(BM_OpenCloseDialog150Uncached)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
