// Cost of one frame (visit and drawing through the director) of a UI screen
// of 500 widgets on a hidden 960x640 window: 20 panels in a 5 x 4 grid, each
// with a solid background and 24 leaf widgets stacked by a vertical linear
// layout (more than fit, so clipping has work to do). The panels clip by
// nothing, by the stencil or by the scissor box. The "relayout" variant asks
// every panel to place its children again each frame.
//
// Leaves come from the table kLeafKinds, one kind after another: plain
// widgets, colour panels, image views stretched to their size, system-font
// labels and scale-9 buttons with a title; to measure another widget class,
// add a maker there. The images are small PNGs written to a temporary folder
// at start-up.
//
// The GL work runs on Mesa's software renderer here; the CPU column is the
// main thread alone. The offscreen swap finishes each frame on the
// renderer, so the time column, which iterations and rates follow, is the
// drawn frame.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "engine/CCDirector.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/platform/CCImage.h"
#include "extensions/studio/GUI/Layouts/UILayout.h"
#include "extensions/studio/GUI/System/UITouchGroup.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "bench/BenchSupport.h"

using namespace engine;
using namespace engine::gui;

using benchsupport::setUpDirector;

namespace {

const int kPanelColumns = 5;
const int kPanelRows = 4;
const int kLeavesPerPanel = 24;
const int kWidgets = kPanelColumns * kPanelRows * (1 + kLeavesPerPanel);
static_assert(kWidgets == 500, "a screen of 500 widgets");

// A plain widget of its own size.
Widget* makePlainLeaf(int i)
{
    Widget* widget = Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setSize(CCSize(150.0f - static_cast<float>(i % 5) * 10.0f, 18));
    return widget;
}

// A small panel with a solid colour: something to draw.
Widget* makeColourLeaf(int i)
{
    Layout* layout = Layout::create();
    layout->setSize(CCSize(150.0f - static_cast<float>(i % 7) * 10.0f, 18));
    layout->setBackGroundColor(ccc3(static_cast<GLubyte>(40 * (i % 6)), 120, 200));
    layout->setBackGroundColorType(LAYOUT_COLOR_SOLID);
    return layout;
}

// A PNG of w x h pixels of one colour (0xRRGGBBAA) in a temporary folder,
// removed at exit; its path, or "" when it can not be written.
std::string writeImage(const char* name, int w, int h, unsigned int colour)
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/bench_ui_widgets_XXXXXX";
        const char* made = mkdtemp(pattern);
        return made ? std::string(made) + "/" : std::string();
    }();
    static std::vector<std::string> written;
    if (folder.empty()) {
        return "";
    }
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = static_cast<unsigned char>(colour >> 24);
        pixels[i + 1] = static_cast<unsigned char>(colour >> 16);
        pixels[i + 2] = static_cast<unsigned char>(colour >> 8);
        pixels[i + 3] = static_cast<unsigned char>(colour);
    }
    const std::string path = folder + name;
    CCImage* image = new CCImage();
    const bool ok = image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()), CCImage::kFmtRawData, w,
                                             h, 8) &&
                    image->saveToFile(path.c_str(), false);
    image->release();
    if (!ok) {
        return "";
    }
    if (written.empty()) {
        std::atexit([] {
            for (const std::string& file : written) {
                std::remove(file.c_str());
            }
            std::remove(folder.c_str());
        });
    }
    written.push_back(path);
    return path;
}

const std::string& iconImage()
{
    static const std::string path = writeImage("icon.png", 16, 16, 0x40A0E0FF);
    return path;
}

const std::string& buttonImage(bool pressed)
{
    static const std::string normal = writeImage("button.png", 24, 12, 0x208040FF);
    static const std::string down = writeImage("button-pressed.png", 24, 12, 0x40C060FF);
    return pressed ? down : normal;
}

// An image view stretched to a size of its own.
Widget* makeImageLeaf(int i)
{
    ImageView* image = ImageView::create();
    image->loadTexture(iconImage().c_str());
    image->ignoreContentAdaptWithSize(false);
    image->setSize(CCSize(18.0f + static_cast<float>(i % 4) * 6.0f, 18));
    return image;
}

// A system-font label of its own text.
Widget* makeLabelLeaf(int i)
{
    Label* label = Label::create();
    label->setFontSize(14);
    label->setText("Item " + std::to_string(i));
    return label;
}

// A scale-9 button with a pressed image and a title.
Widget* makeButtonLeaf(int i)
{
    Button* button = Button::create();
    button->setScale9Enabled(true);
    button->loadTextures(buttonImage(false).c_str(), buttonImage(true).c_str(), nullptr);
    button->setSize(CCSize(90.0f + static_cast<float>(i % 3) * 10.0f, 18));
    button->setTitleText("OK");
    button->setTitleFontSize(12);
    return button;
}

typedef Widget* (*LeafMaker)(int);
const LeafMaker kLeafKinds[] = {makePlainLeaf, makeColourLeaf, makeImageLeaf, makeLabelLeaf, makeButtonLeaf};
const int kLeafKindCount = sizeof(kLeafKinds) / sizeof(kLeafKinds[0]);

enum Clipping { kNoClipping, kStencil, kScissor };

TouchGroup* buildScreen(Clipping clipping)
{
    TouchGroup* group = TouchGroup::create();
    int leaf = 0;
    for (int row = 0; row < kPanelRows; ++row) {
        for (int column = 0; column < kPanelColumns; ++column) {
            Layout* panel = Layout::create();
            panel->setSize(CCSize(180, 150));
            panel->setPosition(CCPoint(10.0f + 190.0f * column, 10.0f + 160.0f * row));
            panel->setBackGroundColor(ccc3(60, 60, static_cast<GLubyte>(30 * column)));
            panel->setBackGroundColorType(LAYOUT_COLOR_SOLID);
            panel->setLayoutType(LAYOUT_LINEAR_VERTICAL);
            if (clipping != kNoClipping) {
                panel->setClippingType(clipping == kStencil ? LAYOUT_CLIPPING_STENCIL : LAYOUT_CLIPPING_SCISSOR);
                panel->setClippingEnabled(true);
            }
            for (int i = 0; i < kLeavesPerPanel; ++i, ++leaf) {
                Widget* child = kLeafKinds[leaf % kLeafKindCount](leaf);
                LinearLayoutParameter* parameter = LinearLayoutParameter::create();
                parameter->setMargin(Margin(4, 2, 0, 0));
                child->setLayoutParameter(parameter);
                panel->addChild(child);
            }
            group->addWidget(panel);
        }
    }
    return group;
}

void runFrames(benchmark::State& state, Clipping clipping, bool relayout)
{
    if (!setUpDirector()) {
        state.SkipWithError("no GL window");
        return;
    }
    CCScene* scene = CCScene::create();
    TouchGroup* group = buildScreen(clipping);
    scene->addChild(group);
    CCDirector* director = CCDirector::sharedDirector();
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
    director->drawScene();  // enters the scene and places the children
    CCPoolManager::sharedPoolManager()->pop();

    CCArray* panels = group->getRootWidget()->getChildren();
    for (auto _ : state) {
        if (relayout) {
            CCObject* obj = nullptr;
            CCARRAY_FOREACH(panels, obj)
            {
                static_cast<Layout*>(obj)->requestDoLayout();
            }
        }
        director->drawScene();
    }
    state.counters["widgets"] = kWidgets;
    state.SetItemsProcessed(state.iterations() * kWidgets);
    CCPoolManager::sharedPoolManager()->pop();
}

void BM_UIScreenNoClipping(benchmark::State& state)
{
    runFrames(state, kNoClipping, false);
}
BENCHMARK(BM_UIScreenNoClipping)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_UIScreenStencilClipping(benchmark::State& state)
{
    runFrames(state, kStencil, false);
}
BENCHMARK(BM_UIScreenStencilClipping)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_UIScreenScissorClipping(benchmark::State& state)
{
    runFrames(state, kScissor, false);
}
BENCHMARK(BM_UIScreenScissorClipping)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_UIScreenScissorClippingRelayout(benchmark::State& state)
{
    runFrames(state, kScissor, true);
}
BENCHMARK(BM_UIScreenScissorClippingRelayout)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
