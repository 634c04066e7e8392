// Cost of one action-manager tick with 10,000 running actions on 10,000
// nodes: a third each of forever-repeated sequences of moves, forever-
// repeated eased moves, and long repeats of a rotate-and-scale spawn. The
// baseline does the same property writes on the same nodes straight from a
// loop (the eased time computed inline), without the action machinery.

#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionManager.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/base_nodes/CCNode.h"

using namespace engine;

namespace {

constexpr int kNodes = 10000;
constexpr float kFrame = 1.0f / 60.0f;

CCAction* mixedAction(int i)
{
    switch (i % 3) {
    case 0:
        return CCRepeatForever::create(CCSequence::create(CCMoveBy::create(1, CCPoint(50, 0)),
                                                          CCMoveBy::create(1, CCPoint(-50, 0)), nullptr));
    case 1:
        return CCRepeatForever::create(CCEaseInOut::create(CCMoveBy::create(2, CCPoint(0, 40)), 2));
    default:
        return CCRepeat::create(CCSpawn::create(CCRotateBy::create(1, 90), CCScaleBy::create(1, 1.01f), nullptr),
                                1000000);
    }
}

struct Nodes {
    std::vector<CCNode*> nodes;
    Nodes()
    {
        for (int i = 0; i < kNodes; ++i) {
            nodes.push_back(new CCNode());
        }
    }
    ~Nodes()
    {
        for (CCNode* n : nodes) {
            n->release();
        }
    }
};

void BM_ActionManagerTick(benchmark::State& state)
{
    Nodes n;
    CCActionManager* manager = new CCActionManager();
    for (int i = 0; i < kNodes; ++i) {
        manager->addAction(mixedAction(i), n.nodes[i], false);
    }
    CCPoolManager::sharedPoolManager()->pop();
    manager->update(kFrame);
    for (auto _ : state) {
        manager->update(kFrame);
    }
    benchmark::DoNotOptimize(n.nodes[0]->getPositionX());
    state.SetItemsProcessed(state.iterations() * kNodes);
    manager->release();
}

// The same writes per node and frame from a plain loop.
void BM_DirectPropertyWrites(benchmark::State& state)
{
    Nodes n;
    std::vector<float> elapsed(kNodes, 0.0f);
    std::vector<CCPoint> start(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        start[i] = n.nodes[i]->getPosition();
    }
    for (auto _ : state) {
        for (int i = 0; i < kNodes; ++i) {
            CCNode* node = n.nodes[i];
            float e = elapsed[i] += kFrame;
            switch (i % 3) {
            case 0: {
                float t = fmodf(e, 2.0f);
                float x = t < 1 ? 50 * t : 50 - 50 * (t - 1);
                node->setPosition(CCPoint(start[i].x + x, start[i].y));
                break;
            }
            case 1: {
                float t = fmodf(e, 2.0f);
                float f = t < 1 ? 0.5f * powf(t, 2) : 1.0f - 0.5f * powf(2 - t, 2);
                node->setPosition(CCPoint(start[i].x, start[i].y + 40 * f));
                break;
            }
            default: {
                float t = fmodf(e, 1.0f);
                node->setRotationX(90 * t);
                node->setRotationY(90 * t);
                node->setScaleX(1 + 0.01f * t);
                node->setScaleY(1 + 0.01f * t);
                break;
            }
            }
        }
    }
    benchmark::DoNotOptimize(n.nodes[0]->getPositionX());
    state.SetItemsProcessed(state.iterations() * kNodes);
}

} // namespace

BENCHMARK(BM_ActionManagerTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectPropertyWrites)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
