// Cost of one frame (scheduler, visit and drawing through the director) of
// a 1,000-item list view on a hidden 960x640 window: a 400 x 600 vertical
// list of 40-point rows, each a panel with a solid colour, 4 points apart.
//
// Compared:
// - ListViewScrolling: the content moves every frame, by the steps a drag
//   gives (7 points a frame, turning at either end), so every frame places
//   the visible rows anew;
// - ListViewGliding: the content moves by an inertial glide, started again
//   whenever it stops (the per-frame update does the moving);
// - ListViewAtRest: the same list, still;
// - PlainLayoutAtRest: the same rows in a plain clipping panel of the same
//   size with a vertical linear layout, no scroll view.
// The rows outside the view are culled in every case; the difference shows
// what the scrolling itself costs.
//
// The GL work runs on Mesa's software renderer here; the CPU column is the
// main thread alone. The offscreen swap finishes each frame on the
// renderer, so the time column, which iterations and rates follow, is the
// drawn frame.
#include <cmath>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "engine/CCDirector.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "extensions/studio/GUI/Layouts/UILayout.h"
#include "extensions/studio/GUI/System/UITouchGroup.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "bench/BenchSupport.h"

using namespace engine;
using namespace engine::gui;

using benchsupport::setUpDirector;

namespace {

const int kItems = 1000;
const float kRowHeight = 40.0f;
const float kGap = 4.0f;
const CCSize kViewSize(400, 600);
const float kDragStep = 7.0f;

Layout* makeRow(int i)
{
    Layout* row = Layout::create();
    row->setSize(CCSize(360.0f - static_cast<float>(i % 5) * 20.0f, kRowHeight));
    row->setBackGroundColor(ccc3(static_cast<GLubyte>(40 * (i % 6)), 120, 200));
    row->setBackGroundColorType(LAYOUT_COLOR_SOLID);
    return row;
}

ListView* buildList()
{
    ListView* list = ListView::create();
    list->setSize(kViewSize);
    list->setPosition(CCPoint(280, 20));
    list->setItemsMargin(kGap);
    list->setGravity(LISTVIEW_GRAVITY_CENTER_HORIZONTAL);
    for (int i = 0; i < kItems; ++i) {
        list->pushBackCustomItem(makeRow(i));
    }
    return list;
}

Layout* buildPlainPanel()
{
    Layout* panel = Layout::create();
    panel->setSize(kViewSize);
    panel->setPosition(CCPoint(280, 20));
    panel->setClippingEnabled(true);
    panel->setLayoutType(LAYOUT_LINEAR_VERTICAL);
    for (int i = 0; i < kItems; ++i) {
        Layout* row = makeRow(i);
        LinearLayoutParameter* parameter = LinearLayoutParameter::create();
        parameter->setGravity(LINEAR_GRAVITY_CENTER_HORIZONTAL);
        parameter->setMargin(Margin(0, i == 0 ? 0.0f : kGap, 0, 0));
        row->setLayoutParameter(parameter);
        panel->addChild(row);
    }
    return panel;
}

// Puts the widget on a fresh running scene and draws it once (entering the
// scene, refreshing the list and placing the rows).
bool show(benchmark::State& state, Widget* widget)
{
    if (!setUpDirector()) {
        state.SkipWithError("no GL window");
        return false;
    }
    CCScene* scene = CCScene::create();
    TouchGroup* group = TouchGroup::create();
    group->addWidget(widget);
    scene->addChild(group);
    CCDirector* director = CCDirector::sharedDirector();
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
    director->drawScene();
    director->drawScene();
    CCPoolManager::sharedPoolManager()->pop();
    return true;
}

enum Motion { kAtRest, kDragged, kGliding };

void runList(benchmark::State& state, Motion motion)
{
    ListView* list = buildList();
    if (!show(state, list)) {
        return;
    }
    CCDirector* director = CCDirector::sharedDirector();
    float step = kDragStep;
    // How far the content went in all, to show that it moved.
    double travel = 0;
    float lastY = list->getInnerContainer()->getPosition().y;
    for (auto _ : state) {
        switch (motion) {
        case kDragged:
            if (!list->scrollChildren(0, step)) {
                step = -step;
            }
            break;
        case kGliding:
            if (!list->isAutoScrolling()) {
                // Half way down in a second and a half, then back to the top.
                const float y = list->getInnerContainer()->getPosition().y;
                list->scrollToPercentVertical(y < kViewSize.height - list->getInnerContainerSize().height / 2 ? 50 : 0,
                                              1.5f, true);
            }
            break;
        default:
            break;
        }
        director->drawScene();
        const float y = list->getInnerContainer()->getPosition().y;
        travel += std::fabs(y - lastY);
        lastY = y;
    }
    state.counters["items"] = kItems;
    state.counters["points_per_frame"] = benchmark::Counter(travel / static_cast<double>(state.iterations()));
    CCPoolManager::sharedPoolManager()->pop();
}

void BM_ListViewScrolling(benchmark::State& state)
{
    runList(state, kDragged);
}
BENCHMARK(BM_ListViewScrolling)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ListViewGliding(benchmark::State& state)
{
    runList(state, kGliding);
}
BENCHMARK(BM_ListViewGliding)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ListViewAtRest(benchmark::State& state)
{
    runList(state, kAtRest);
}
BENCHMARK(BM_ListViewAtRest)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlainLayoutAtRest(benchmark::State& state)
{
    Layout* panel = buildPlainPanel();
    if (!show(state, panel)) {
        return;
    }
    CCDirector* director = CCDirector::sharedDirector();
    for (auto _ : state) {
        director->drawScene();
    }
    state.counters["items"] = kItems;
    CCPoolManager::sharedPoolManager()->pop();
}
BENCHMARK(BM_PlainLayoutAtRest)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
