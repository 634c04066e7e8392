// CPU cost per node of one frame's visit of 10,000 sized nodes, laid out as
// a flat tree (all children of the scene) beside the same nodes in 200
// chains 50 deep, on the director of a hidden 960x640 window. Every node is
// on screen and its own drawing is a counter, so the numbers are the tree
// walk, the transforms, the matrix stack and the culling test. The ratio
// benchmark runs both in turns and reports the deep tree's time over the
// flat one's ("deep_per_flat"); a visit whose cost grew with depth would
// put it far above 1.
#include <chrono>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "engine/CCDirector.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "bench/BenchSupport.h"

using namespace engine;

using benchsupport::setUpDirector;

namespace {

long g_draws = 0;

class CountingNode : public CCNode {
public:
    void draw() override { ++g_draws; }
};

const int kNodes = 10000;
const int kDepth = 50;

CountingNode* makeNode(float x, float y, int i)
{
    CountingNode* node = new CountingNode();
    node->setContentSize(CCSize(20, 20));
    node->setAnchorPoint(CCPoint(0.5f, 0.5f));
    node->setRotation(static_cast<float>(i % 3) - 1.0f);
    node->setPosition(x, y);
    node->autorelease();
    return node;
}

// With `deep`, 200 chains of 50 links, each link 4 points right and 2 up of
// the one before; else 10,000 children of the scene at spread positions.
CCScene* buildScene(bool deep)
{
    CCScene* scene = CCScene::create();
    CCNode* parent = scene;
    for (int i = 0; i < kNodes; ++i) {
        const int chain = i / kDepth;
        const float x0 = static_cast<float>(40 + (chain * 37) % 600);
        const float y0 = static_cast<float>(40 + (chain * 53) % 400);
        if (deep) {
            if (i % kDepth == 0) {
                parent = scene;
            }
            // A child's position is in its parent's box, whose origin is the
            // parent's bottom left corner (10, 10) below its anchor.
            CountingNode* link = i % kDepth == 0 ? makeNode(x0, y0, i) : makeNode(14, 12, i);
            parent->addChild(link);
            parent = link;
        } else {
            const int k = i % kDepth;
            scene->addChild(makeNode(x0 + 4.0f * k, y0 + 2.0f * k, i));
        }
    }
    return scene;
}

CCScene* readyScene(bool deep)
{
    CCScene* scene = buildScene(deep);
    scene->retain();
    CCPoolManager::sharedPoolManager()->pop();
    scene->visit();  // sorts the children once, as the first frame would
    return scene;
}

void visitFrame(benchmark::State& state, bool deep)
{
    if (!setUpDirector()) {
        state.SkipWithError("no GL window");
        return;
    }
    CCScene* scene = readyScene(deep);
    g_draws = 0;
    for (auto _ : state) {
        scene->visit();
    }
    state.counters["drawn per frame"] = static_cast<double>(g_draws) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kNodes);
    scene->release();
}

void BM_VisitFlatTree(benchmark::State& state)
{
    visitFrame(state, false);
}
BENCHMARK(BM_VisitFlatTree)->Unit(benchmark::kMicrosecond);

void BM_VisitTree50Deep(benchmark::State& state)
{
    visitFrame(state, true);
}
BENCHMARK(BM_VisitTree50Deep)->Unit(benchmark::kMicrosecond);

// Both trees in turns within one run, so that the ratio compares like with
// like.
void BM_DeepVsFlatRatio(benchmark::State& state)
{
    if (!setUpDirector()) {
        state.SkipWithError("no GL window");
        return;
    }
    using Clock = std::chrono::steady_clock;
    CCScene* flat = readyScene(false);
    CCScene* deep = readyScene(true);
    double flatSeconds = 0;
    double deepSeconds = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        flat->visit();
        const Clock::time_point t1 = Clock::now();
        deep->visit();
        const Clock::time_point t2 = Clock::now();
        flatSeconds += std::chrono::duration<double>(t1 - t0).count();
        deepSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double nodes = static_cast<double>(state.iterations()) * kNodes;
    if (flatSeconds > 0 && deepSeconds > 0) {
        state.counters["flat_ns_per_node"] = flatSeconds / nodes * 1e9;
        state.counters["deep_ns_per_node"] = deepSeconds / nodes * 1e9;
        state.counters["deep_per_flat"] = deepSeconds / flatSeconds;
    }
    flat->release();
    deep->release();
}
BENCHMARK(BM_DeepVsFlatRatio)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
