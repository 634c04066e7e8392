// CPU cost of one frame's visit and draw of a scene of 10,000 sized nodes,
// half of them off screen (culled before anything is drawn), on the director
// of a hidden 960x640 window. Each node's own drawing is a counter, so the
// numbers are the tree walk, the transforms, the matrix stack and the
// culling test. Items per second count nodes.
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "engine/CCDirector.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/linux/CCGLWindow.h"

using namespace engine;

namespace {

long g_draws = 0;

class CountingNode : public CCNode {
public:
    void draw() override { ++g_draws; }
};

const int kNodes = 10000;

// Nodes 40x40, every second one placed left of the screen. With `nested`,
// 100 groups of 100 (each group an unsized container), else all children
// of the scene.
CCScene* buildScene(bool nested)
{
    CCScene* scene = CCScene::create();
    CCNode* parent = scene;
    for (int i = 0; i < kNodes; ++i) {
        if (nested && i % 100 == 0) {
            parent = CCNode::create();
            scene->addChild(parent, i % 3 - 1);
        }
        CountingNode* node = new CountingNode();
        node->setContentSize(CCSize(40, 40));
        node->setAnchorPoint(CCPoint(0.5f, 0.5f));
        node->setRotation(static_cast<float>(i % 90));
        const float x = (i % 2 == 0) ? static_cast<float>(20 + (i * 7) % 900) : -100.0f - (i % 50);
        node->setPosition(x, static_cast<float>(20 + (i * 13) % 600));
        parent->addChild(node, i % 5 - 2);
        node->release();
    }
    return scene;
}

bool setUpDirector()
{
    static bool ready = false;
    if (!ready) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (!CCGLWindow::create("bench", 960, 640, false)) {
            return false;
        }
        CCEGLView* view = CCEGLView::sharedOpenGLView();
        view->setDesignResolutionSize(960, 640, kResolutionShowAll);
        CCDirector::sharedDirector()->setOpenGLView(view);
        ready = true;
    }
    return true;
}

void visitFrame(benchmark::State& state, bool nested)
{
    if (!setUpDirector()) {
        state.SkipWithError("no GL window");
        return;
    }
    CCScene* scene = buildScene(nested);
    scene->retain();
    CCPoolManager::sharedPoolManager()->pop();
    scene->visit(); // sorts the children once, as the first frame would

    g_draws = 0;
    for (auto _ : state) {
        scene->visit();
    }
    state.counters["drawn per frame"] = static_cast<double>(g_draws) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kNodes);
    scene->release();
}

void BM_VisitFlatScene(benchmark::State& state)
{
    visitFrame(state, false);
}
BENCHMARK(BM_VisitFlatScene)->Unit(benchmark::kMicrosecond);

void BM_VisitNestedScene(benchmark::State& state)
{
    visitFrame(state, true);
}
BENCHMARK(BM_VisitNestedScene)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
