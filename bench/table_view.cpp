// Cost of one frame (scheduler, visit and drawing through the director) of
// a 10,000-row table view on a hidden 960x640 window: a 400 x 600 vertical
// table of 40-point rows, each cell holding one solid-colour layer, built by
// a data source that takes cells back from the reuse queue.
//
// Compared:
// - TableViewScrolling: the offset moves every frame by the steps a drag
//   gives (7 points a frame, turning at either end), so rows leave and enter
//   sight and cells are recycled and rebuilt;
// - TableViewJumping: the offset jumps by a whole view height every frame,
//   so every visible row is new each frame (the worst case of recycling);
// - TableViewAtRest: the same table, still.
// The difference from the table at rest shows what scrolling costs; the
// counter cells_made shows that the table needs only about a view's worth of
// cell nodes whatever the number of rows.
//
// The GL work runs on Mesa's software renderer here; the CPU column is the
// main thread alone. The offscreen swap finishes each frame on the
// renderer, so the time column, which iterations and rates follow, is the
// drawn frame.
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "engine/CCDirector.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/layers_scenes_transitions_nodes/CCLayer.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "extensions/GUI/CCScrollView/CCTableView.h"
#include "bench/BenchSupport.h"

using namespace engine;
using namespace engine::extension;

using benchsupport::setUpDirector;

namespace {

const unsigned int kRows = 10000;
const float kRowHeight = 40.0f;
const CCSize kViewSize(400, 600);
const float kDragStep = 7.0f;

class Rows : public CCTableViewDataSource {
public:
    CCSize tableCellSizeForIndex(CCTableView*, unsigned int) override { return CCSize(kViewSize.width, kRowHeight); }
    CCTableViewCell* tableCellAtIndex(CCTableView* table, unsigned int idx) override
    {
        CCTableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = CCTableViewCell::create();
            CCLayerColor* fill = CCLayerColor::create(ccc4(0, 120, 200, 255), kViewSize.width - 20, kRowHeight - 4);
            fill->setTag(1);
            cell->addChild(fill);
            ++made;
        }
        static_cast<CCLayerColor*>(cell->getChildByTag(1))->setColor(ccc3(static_cast<GLubyte>(40 * (idx % 6)), 120, 200));
        return cell;
    }
    unsigned int numberOfCellsInTableView(CCTableView*) override { return kRows; }

    int made = 0;
};

enum Motion { kAtRest, kDragged, kJumping };

void runTable(benchmark::State& state, Motion motion)
{
    if (!setUpDirector()) {
        state.SkipWithError("no GL window");
        return;
    }
    Rows rows;
    CCTableView* table = CCTableView::create(&rows, kViewSize);
    table->setVerticalFillOrder(kCCTableViewFillTopDown);
    table->setPosition(CCPoint(280, 20));
    CCScene* scene = CCScene::create();
    scene->addChild(table);
    CCDirector* director = CCDirector::sharedDirector();
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
    director->drawScene();
    director->drawScene();
    CCPoolManager::sharedPoolManager()->pop();

    const float lowest = table->minContainerOffset().y;
    float step = motion == kJumping ? kViewSize.height : kDragStep;
    for (auto _ : state) {
        if (motion != kAtRest) {
            float y = table->getContentOffset().y + step;
            if (y > 0 || y < lowest) {
                step = -step;
                y = table->getContentOffset().y + step;
            }
            table->setContentOffset(CCPoint(0, y));
        }
        director->drawScene();
    }
    state.counters["rows"] = kRows;
    state.counters["cells_made"] = rows.made;
    state.counters["cells_in_use"] = table->getCellsUsed()->count();
    // The data source ends with this run; the table may outlive it on the
    // old scene.
    table->setDataSource(nullptr);
    CCPoolManager::sharedPoolManager()->pop();
}

void BM_TableViewScrolling(benchmark::State& state)
{
    runTable(state, kDragged);
}
BENCHMARK(BM_TableViewScrolling)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TableViewJumping(benchmark::State& state)
{
    runTable(state, kJumping);
}
BENCHMARK(BM_TableViewJumping)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TableViewAtRest(benchmark::State& state)
{
    runTable(state, kAtRest);
}
BENCHMARK(BM_TableViewAtRest)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
