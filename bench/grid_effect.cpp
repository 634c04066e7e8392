// Cost per frame of a 32 x 24 grid effect on a full-screen (960 x 640)
// node: one action-manager tick that recomputes every vertex or tile of the
// grid (waves in depth, the page curl, a tile shuffle). The baseline writes
// the same wave vertices straight into a plain array from the same rest
// positions, without the action and grid accessors.

#include <cmath>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/CCConfiguration.h"
#include "engine/CCDirector.h"
#include "engine/actions/CCActionGrid3D.h"
#include "engine/actions/CCActionManager.h"
#include "engine/actions/CCActionTiledGrid.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/linux/CCGLWindow.h"
#include "engine/platform/linux/CCHeapSettings.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"

using namespace engine;

namespace {

// 32 by 24 tiles means 33 by 25 = 825 vertices, the count that both the effects and the
// plain-array baseline report as items.
const CCSize kGrid(32, 24);
constexpr float kFrame = 1.0f / 60.0f;

// The lambda runs only once per process and its result is kept. If the window cannot be created,
// every later call returns false too, so each effect benchmark skips.
bool engineReady()
{
    static bool ready = [] {
        engine::keepHeapBetweenFrames();
        // The last argument 0 means a video driver already set in the environment is kept.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (!CCGLWindow::create("grid effect benchmark", 960, 640, false)) {
            return false;
        }
        ccGLInvalidateStateCache();
        CCConfiguration::sharedConfiguration()->gatherGPUInfo();
        CCShaderCache::sharedShaderCache();
        CCEGLView* view = CCEGLView::sharedOpenGLView();
        view->setFrameSize(960, 640);
        // The design size equals the frame size, so the view is not scaled.
        view->setDesignResolutionSize(960, 640, kResolutionShowAll);
        CCDirector::sharedDirector()->setOpenGLView(view);
        return true;
    }();
    return ready;
}

// Ticks an effect of (practically) endless duration on a full-screen node.
void runEffect(benchmark::State& state, CCAction* effect)
{
    // The node is retained here and released after the loop, so it stays alive for every tick.
    CCNode* node = CCNode::create();
    node->setContentSize(CCSize(960, 640));
    node->retain();
    // This is a private manager that no scheduler drives, so only the explicit update calls below
    // tick the effect, and nothing else does.
    CCActionManager* manager = new CCActionManager();
    manager->addAction(effect, node, false);
    // This untimed first tick starts the action, so the timed ticks measure steady frames.
    manager->update(kFrame);
    for (auto _ : state) {
        manager->update(kFrame);
    }
    // Tile shuffles are counted per vertex as well, which keeps the figures comparable with the
    // baseline.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>((kGrid.width + 1) * (kGrid.height + 1)));
    manager->release();
    node->release();
}

void BM_Waves3DFrame(benchmark::State& state)
{
    if (!engineReady()) {
        state.SkipWithError("no GL context");
        return;
    }
    // A duration of 1e6 seconds at 60 ticks a second lasts 6e7 ticks, far beyond any run. The 5
    // waves and amplitude 40 match the baseline's constants.
    runEffect(state, CCWaves3D::create(1e6f, kGrid, 5, 40));
}

void BM_PageTurnFrame(benchmark::State& state)
{
    if (!engineReady()) {
        state.SkipWithError("no GL context");
        return;
    }
    runEffect(state, CCPageTurn3D::create(1e6f, kGrid));
}

void BM_ShuffleTilesFrame(benchmark::State& state)
{
    if (!engineReady()) {
        state.SkipWithError("no GL context");
        return;
    }
    runEffect(state, CCShuffleTiles::create(1e6f, kGrid, 7));
}

// The wave vertices computed into a plain array.
void BM_DirectWaveVertices(benchmark::State& state)
{
    const int w = static_cast<int>(kGrid.width) + 1;
    const int h = static_cast<int>(kGrid.height) + 1;
    std::vector<ccVertex3F> rest(w * h), out(w * h);
    for (int i = 0; i < w; ++i) {
        for (int j = 0; j < h; ++j) {
            // The x step is 30 (960 / 32) and the y step is 640 / 24, so the rest grid spans the
            // whole node. The index i * h + j runs column by column.
            rest[i * h + j] = vertex3(i * 30.0f, j * 640.0f / 24, 0);
        }
    }
    float elapsed = 0;
    for (auto _ : state) {
        elapsed += kFrame;
        // The elapsed time is divided by the 1e6-second duration, as the effect's time is. For
        // example, after 60 frames elapsed is 1 and t is 1e-6.
        const float t = elapsed / 1e6f;
        // The phase is t times pi times 5 waves times 2. At t = 1e-6 that gives about 3.14e-5.
        const float phase = ((t * 3.14159274f) * 5) * 2;
        for (int k = 0; k < w * h; ++k) {
            ccVertex3F v = rest[k];
            v.z += sinf(phase + (v.x + v.y) * 0.01f) * 40;
            out[k] = v;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w * h));
}

} // namespace

BENCHMARK(BM_Waves3DFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageTurnFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShuffleTilesFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectWaveVertices)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The director is purged only if a benchmark created it.
    if (CCDirector* d = CCDirector::existingDirector()) {
        d->purgeDirector();
    }
    CCGLWindow::destroy();
    return 0;
}
