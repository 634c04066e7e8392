// Cost of one whole frame of the director (scheduler, visit, drawing, buffer
// swap) over a scene of 10,000 sized nodes, half of them off screen (culled
// before anything is drawn), on a hidden 960x640 window. Every node on
// screen draws a filled square of its own (a draw node: its GL program,
// uniforms and one draw call), and every eighth node moves and turns each
// frame, so recomputing the transforms of moved nodes and reusing the kept
// ones of the others are inside what is measured. Items per second count
// nodes. The frame runs through the director's public drawScene, whatever
// way the node tree hands transforms down.
//
// The "LeavingOutUnchanged" cases run the same frames with the director
// leaving out unchanged frames, as the client does: every frame here
// changes, so each pays the dry run and the hashing of its GL calls on top
// of the drawing (what a changing frame costs for the idle frames' saving).
//
// The GL work itself runs on Mesa's software renderer here; the CPU column
// is the main thread alone (the engine's share), the real-time column,
// which iterations and rates follow, includes waiting for the renderer to
// finish the frame at the swap.
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/CCDirector.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/draw_nodes/CCDrawNode.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "bench/BenchSupport.h"

using namespace engine;

using benchsupport::setUpDirector;

namespace {

long g_draws = 0;

// A draw node that counts its draws.
class SquareNode : public CCDrawNode {
public:
    void draw() override
    {
        ++g_draws;
        CCDrawNode::draw();
    }
};

const int kNodes = 10000;
const int kMovedEvery = 8;

SquareNode* makeSquare(int i)
{
    SquareNode* node = new SquareNode();
    if (!node->init()) {
        node->release();
        return nullptr;
    }
    CCPoint corners[4] = {CCPoint(0, 0), CCPoint(40, 0), CCPoint(40, 40), CCPoint(0, 40)};
    const ccColor4F fill = {static_cast<float>(i % 7) / 7.0f, 0.5f, static_cast<float>(i % 5) / 5.0f, 1.0f};
    const ccColor4F none = {0, 0, 0, 0};
    node->drawPolygon(corners, 4, fill, 0, none);
    node->setContentSize(CCSize(40, 40));
    node->setAnchorPoint(CCPoint(0.5f, 0.5f));
    node->setRotation(static_cast<float>(i % 90));
    const float x = (i % 2 == 0) ? static_cast<float>(20 + (i * 7) % 900) : -100.0f - (i % 50);
    node->setPosition(x, static_cast<float>(20 + (i * 13) % 600));
    return node;
}

// Nodes 40x40, every second one placed left of the screen. With `nested`,
// 100 groups of 100 (each group an unsized container), else all children
// of the scene. The nodes that move each frame go into `moving`.
CCScene* buildScene(bool nested, std::vector<CCNode*>& moving)
{
    CCScene* scene = CCScene::create();
    CCNode* parent = scene;
    for (int i = 0; i < kNodes; ++i) {
        if (nested && i % 100 == 0) {
            parent = CCNode::create();
            scene->addChild(parent, i % 3 - 1);
        }
        SquareNode* node = makeSquare(i);
        if (!node) {
            return nullptr;
        }
        parent->addChild(node, i % 5 - 2);
        if (i % kMovedEvery == 0) {
            moving.push_back(node);
        }
        node->release();
    }
    return scene;
}

void runFrames(benchmark::State& state, bool nested, bool skipsUnchanged)
{
    if (!setUpDirector()) {
        state.SkipWithError("no GL window");
        return;
    }
    std::vector<CCNode*> moving;
    CCScene* scene = buildScene(nested, moving);
    if (!scene) {
        state.SkipWithError("a draw node did not initialise");
        return;
    }
    CCDirector* director = CCDirector::sharedDirector();
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
    director->drawScene(); // enters the scene and sorts the children, as the first frame would
    CCPoolManager::sharedPoolManager()->pop();

    director->setSkipsUnchangedFrames(skipsUnchanged);
    g_draws = 0;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        const float step = static_cast<float>(frame % 20) - 10.0f;
        for (CCNode* node : moving) {
            node->setPosition(node->getPositionX() + step * 0.1f, node->getPositionY());
            node->setRotation(node->getRotation() + 1.0f);
        }
        director->drawScene();
    }
    state.counters["drawn per frame"] = static_cast<double>(g_draws) / static_cast<double>(state.iterations());
    state.counters["moved per frame"] = static_cast<double>(moving.size());
    state.counters["left out per frame"] =
        static_cast<double>(director->getSkippedFrames()) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kNodes);
    director->setSkipsUnchangedFrames(false);
    CCPoolManager::sharedPoolManager()->pop();
}

void BM_FrameFlatScene(benchmark::State& state)
{
    runFrames(state, false, false);
}
BENCHMARK(BM_FrameFlatScene)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FrameFlatSceneLeavingOutUnchanged(benchmark::State& state)
{
    runFrames(state, false, true);
}
BENCHMARK(BM_FrameFlatSceneLeavingOutUnchanged)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FrameNestedScene(benchmark::State& state)
{
    runFrames(state, true, false);
}
BENCHMARK(BM_FrameNestedScene)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
