// Cost of one frame of a running scene transition on the director of a
// hidden 960x640 window, beside the baseline: one plain scene holding the
// content of both scenes, drawn by the same director frame. Each scene holds
// 200 sprites of the particle dot; the transitions are given a long
// duration so they never end while measured. Each frame ends with glFinish.
#include <cmath>
#include <cstdlib>
#include <functional>

#include <benchmark/benchmark.h>

#include "engine/CCDirector.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/layers_scenes_transitions_nodes/CCTransition.h"
#include "engine/layers_scenes_transitions_nodes/CCTransitionPageTurn.h"
#include "engine/particle_nodes/CCParticleExamples.h"
#include "engine/platform/CCGL.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "bench/BenchSupport.h"
#include "tests/support/SteppedClock.h"

using namespace engine;

namespace {

double g_now = 1000.0;

bool steppedClock(cc_timeval* tv)
{
    testsupport::setTimeval(g_now, tv);
    return true;
}

bool setUpDirector()
{
    static bool ready = false;
    if (!ready) {
        CCDirector::setClock(&steppedClock);
        if (!benchsupport::openWindow()) {
            return false;
        }
        ready = true;
    }
    return true;
}

void addSprites(CCNode* parent, int seed)
{
    for (int i = 0; i < 200; ++i) {
        CCSprite* s = CCSprite::createWithTexture(getDefaultTexture());
        s->setPosition(CCPoint(static_cast<float>((i * 37 + seed * 11) % 960), static_cast<float>((i * 53 + seed) % 640)));
        s->setScale(2);
        parent->addChild(s);
    }
}

void frame()
{
    g_now += 1.0 / 60;
    CCDirector::sharedDirector()->mainLoop();
    CC_GL(Finish)();
}

// Runs the first scene, then the transition to the second (or, without a
// factory, one scene with both contents), and measures frames.
void transitionFrame(benchmark::State& state, std::function<CCScene*(CCScene*)> make)
{
    if (!setUpDirector()) {
        state.SkipWithError("no GL window");
        return;
    }
    CCDirector* director = CCDirector::sharedDirector();
    CCScene* first = CCScene::create();
    addSprites(first, 1);
    if (!make) {
        addSprites(first, 2);
    }
    if (director->getRunningScene()) {
        director->replaceScene(first);
    } else {
        director->runWithScene(first);
    }
    frame();
    if (make) {
        CCScene* second = CCScene::create();
        addSprites(second, 2);
        director->replaceScene(make(second));
    }
    frame();
    frame();
    for (auto _ : state) {
        frame();
    }
}

const float kLong = 1e6f;

void BM_BaselineBothScenesInOne(benchmark::State& state)
{
    transitionFrame(state, nullptr);
}
BENCHMARK(BM_BaselineBothScenesInOne)->Unit(benchmark::kMicrosecond);

void BM_FadeFrame(benchmark::State& state)
{
    transitionFrame(state, [](CCScene* s) { return CCTransitionFade::create(kLong, s); });
}
BENCHMARK(BM_FadeFrame)->Unit(benchmark::kMicrosecond);

void BM_SlideInFrame(benchmark::State& state)
{
    transitionFrame(state, [](CCScene* s) { return CCTransitionSlideInL::create(kLong, s); });
}
BENCHMARK(BM_SlideInFrame)->Unit(benchmark::kMicrosecond);

void BM_CrossFadeFrame(benchmark::State& state)
{
    transitionFrame(state, [](CCScene* s) { return CCTransitionCrossFade::create(kLong, s); });
}
BENCHMARK(BM_CrossFadeFrame)->Unit(benchmark::kMicrosecond);

void BM_PageTurnFrame(benchmark::State& state)
{
    transitionFrame(state, [](CCScene* s) { return CCTransitionPageTurn::create(kLong, s, false); });
}
BENCHMARK(BM_PageTurnFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
