// CPU cost of one frame of 5,000 sprites of one texture in a sprite batch
// node: the visit, each sprite's quad written into the atlas, the upload and
// the one draw call, on a hidden 960x640 window (Mesa; glFinish ends every
// frame so that the GPU's share is counted the same way everywhere).
//
// Baseline: the atlas alone drawing 5,000 quads prepared once (upload and
// draw call only), the least any frame of these sprites must cost. The
// ratio benchmarks run a batch frame and a baseline frame in turns and
// report "batch_per_atlas" for still sprites and for sprites that all
// move every frame (every quad recomputed).
#include <chrono>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/CCConfiguration.h"
#include "engine/CCDirector.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/base/CCArray.h"
#include "engine/platform/CCGL.h"
#include "engine/platform/CCImage.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteBatchNode.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"
#include "bench/BenchSupport.h"

using namespace engine;

namespace {

const int kSprites = 5000;

bool setUp()
{
    static bool ready = benchsupport::openWindow();
    return ready;
}

CCTexture2D* texture()
{
    static CCTexture2D* tex = [] {
        std::vector<unsigned char> pixels(16 * 16 * 4, 0xff);
        CCImage* image = new CCImage();
        image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()), CCImage::kFmtRawData, 16, 16, 8);
        CCTexture2D* t = new CCTexture2D();
        t->initWithImage(image);
        image->release();
        return t;
    }();
    return tex;
}

// 5,000 sprites of 4 x 4 points spread over the window.
CCSpriteBatchNode* makeBatch()
{
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(texture(), kSprites);
    batch->retain();
    for (int i = 0; i < kSprites; ++i) {
        CCSprite* sprite = CCSprite::createWithTexture(texture(), CCRect(0, 0, 4, 4));
        sprite->setPosition(CCPoint(static_cast<float>((i * 37) % 950), static_cast<float>((i * 53) % 630)));
        sprite->setRotation(static_cast<float>(i % 360));
        batch->addChild(sprite);
    }
    CCPoolManager::sharedPoolManager()->pop();
    batch->visit();  // first frame: sort and write every quad
    return batch;
}

void moveAll(CCSpriteBatchNode* batch, int frame)
{
    CCObject* object = nullptr;
    const float dx = (frame % 2) ? 1.0f : -1.0f;
    CCARRAY_FOREACH(batch->getChildren(), object)
    {
        CCSprite* sprite = static_cast<CCSprite*>(object);
        sprite->setPosition(CCPoint(sprite->getPositionX() + dx, sprite->getPositionY()));
    }
}

// The baseline: the batch's own quads, copied once into a bare atlas drawn
// with the same program and blend.
CCTextureAtlas* makeAtlas(CCSpriteBatchNode* batch)
{
    CCTextureAtlas* atlas = CCTextureAtlas::createWithTexture(texture(), kSprites);
    atlas->retain();
    ccV3F_C4B_T2F_Quad* quads = batch->getTextureAtlas()->getQuads();
    for (int i = 0; i < kSprites; ++i) {
        atlas->updateQuad(&quads[i], static_cast<unsigned int>(i));
    }
    return atlas;
}

void drawAtlas(CCTextureAtlas* atlas)
{
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);
    program->use();
    program->setUniformsForBuiltins();
    ccGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    atlas->getQuads();  // counts as changed: uploaded again, as a batch frame does
    atlas->drawQuads();
}

void BM_AtlasBaseline(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("no GL window");
        return;
    }
    CCSpriteBatchNode* batch = makeBatch();
    CCTextureAtlas* atlas = makeAtlas(batch);
    for (auto _ : state) {
        drawAtlas(atlas);
        CC_GL(Finish)();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
    atlas->release();
    batch->release();
}
BENCHMARK(BM_AtlasBaseline)->Unit(benchmark::kMicrosecond);

void batchFrames(benchmark::State& state, bool moving)
{
    if (!setUp()) {
        state.SkipWithError("no GL window");
        return;
    }
    CCSpriteBatchNode* batch = makeBatch();
    int frame = 0;
    for (auto _ : state) {
        if (moving) {
            moveAll(batch, ++frame);
        }
        batch->visit();
        CC_GL(Finish)();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
    batch->release();
}

void BM_BatchStillSprites(benchmark::State& state)
{
    batchFrames(state, false);
}
BENCHMARK(BM_BatchStillSprites)->Unit(benchmark::kMicrosecond);

void BM_BatchMovingSprites(benchmark::State& state)
{
    batchFrames(state, true);
}
BENCHMARK(BM_BatchMovingSprites)->Unit(benchmark::kMicrosecond);

void ratio(benchmark::State& state, bool moving)
{
    if (!setUp()) {
        state.SkipWithError("no GL window");
        return;
    }
    using Clock = std::chrono::steady_clock;
    CCSpriteBatchNode* batch = makeBatch();
    CCTextureAtlas* atlas = makeAtlas(batch);
    double atlasSeconds = 0;
    double batchSeconds = 0;
    int frame = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        drawAtlas(atlas);
        CC_GL(Finish)();
        const Clock::time_point t1 = Clock::now();
        if (moving) {
            moveAll(batch, ++frame);
        }
        batch->visit();
        CC_GL(Finish)();
        const Clock::time_point t2 = Clock::now();
        atlasSeconds += std::chrono::duration<double>(t1 - t0).count();
        batchSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    if (atlasSeconds > 0 && batchSeconds > 0) {
        const double frames = static_cast<double>(state.iterations());
        state.counters["atlas_us_per_frame"] = atlasSeconds / frames * 1e6;
        state.counters["batch_us_per_frame"] = batchSeconds / frames * 1e6;
        state.counters["batch_per_atlas"] = batchSeconds / atlasSeconds;
    }
    atlas->release();
    batch->release();
}

void BM_StillBatchVsAtlasRatio(benchmark::State& state)
{
    ratio(state, false);
}
BENCHMARK(BM_StillBatchVsAtlasRatio)->Unit(benchmark::kMicrosecond);

void BM_MovingBatchVsAtlasRatio(benchmark::State& state)
{
    ratio(state, true);
}
BENCHMARK(BM_MovingBatchVsAtlasRatio)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
