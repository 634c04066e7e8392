// Per-frame cost of 50 armatures of 30 bones each, all animating at once: the
// scheduler's update (every armature's animation, tweens and bone walk) and
// the draw (each armature's skins collected into one shared atlas and
// flushed once), on a hidden 960x640 window (Mesa; glFinish ends every frame
// so that the GPU's share is counted the same way everywhere).
//
// Baselines: the same number of parts (1,500) as plain sprites of the same
// sheet, each moved by its own repeating actions (a move there and back,
// spawned with a turn), drawn one by one, and the same sprites in one sprite
// batch node. "Update" variants time the scheduler alone (no drawing):
// animation work against action work.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/platform/CCGL.h"
#include "engine/platform/CCImage.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteBatchNode.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "extensions/studio/armature/CCArmature.h"
#include "extensions/studio/armature/animation/CCArmatureAnimation.h"
#include "extensions/studio/armature/utils/CCArmatureDataManager.h"
#include "tools/armature/ArmatureFileWriter.h"
#include "bench/BenchSupport.h"

using namespace engine;
using namespace engine::extension;

namespace {

const int kArmatures = 50;
const int kBones = 30;
const int kTextures = 8;
const int kParts = kArmatures * kBones;
const float kFrame = 1.0f / 60;

armaturegen::Description runner()
{
    armaturegen::Description d;
    d.name = "runner";
    d.version = 1.1f;
    for (int i = 0; i < kBones; ++i) {
        armaturegen::Bone bone;
        bone.name = "bone" + std::to_string(i);
        if (i > 0) {
            bone.parent = "bone" + std::to_string((i - 1) / 2);
        }
        bone.node.x = static_cast<float>(i % 3) * 4;
        bone.node.y = 6;
        bone.node.z = i;
        armaturegen::Display display;
        display.kind = "sprite";
        display.name = "part" + std::to_string(i % kTextures) + ".png";
        bone.displays.push_back(display);
        d.bones.push_back(bone);
    }
    armaturegen::Movement run;
    run.name = "run";
    run.dr = 24;
    run.drtw = 24;
    for (int b = 0; b < kBones; ++b) {
        armaturegen::Track& track = run.track("bone" + std::to_string(b));
        // Three key frames a pass and a closing one equal to the first.
        for (int f = 0; f < 4; ++f) {
            armaturegen::Frame frame;
            frame.dr = f < 3 ? 8 : 1;
            const int k = f % 3;
            frame.node.x = static_cast<float>((b + k) % 5);
            frame.node.kx = 0.2f * static_cast<float>((b + k) % 4) - 0.3f;
            frame.node.ky = -frame.node.kx;
            frame.twe = k == 1 ? 2 : 0;
            track.frames.push_back(frame);
        }
    }
    d.movements.push_back(run);
    for (int t = 0; t < kTextures; ++t) {
        armaturegen::Texture texture;
        texture.name = "part" + std::to_string(t);
        texture.w = 12;
        texture.h = 8;
        d.textures.push_back(texture);
    }
    d.sheets.push_back("runner0");
    return d;
}

// Writes the runner's files once and loads them with their sheet.
bool setUp()
{
    static bool ready = [] {
        if (!benchsupport::openWindow()) {
            return false;
        }

        const armaturegen::Description d = runner();
        const std::string dir = "/tmp/bench_armature_animation_" + std::to_string(static_cast<long>(getpid())) + "/";
        std::filesystem::create_directories(dir);
        const armaturegen::SheetLayout layout = armaturegen::layoutSheet(d);
        std::vector<unsigned char> pixels(static_cast<size_t>(layout.width) * layout.height * 4, 0xff);
        CCImage* image = new CCImage();
        image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()), CCImage::kFmtRawData, layout.width,
                                 layout.height, 8);
        const bool saved = image->saveToFile((dir + "runner0.png").c_str(), false);
        image->release();
        std::ofstream(dir + "runner0.plist", std::ios::binary) << armaturegen::writeSheetPlist(layout, "runner0.png");
        std::ofstream(dir + "runner.ExportJson", std::ios::binary) << armaturegen::writeJson(d);
        CCArmatureDataManager::sharedArmatureDataManager()->addArmatureFileInfo((dir + "runner.ExportJson").c_str());
        std::filesystem::remove_all(dir);
        return saved && CCArmatureDataManager::sharedArmatureDataManager()->getArmatureData("runner") != nullptr;
    }();
    return ready;
}

// A running root (so its children are scheduled) holding the scene content.
CCNode* stage()
{
    CCNode* root = CCNode::create();
    root->retain();
    root->onEnter();
    return root;
}

void tearDown(CCNode* root)
{
    root->onExit();
    root->cleanup();
    root->release();
    CCPoolManager::sharedPoolManager()->pop();
}

CCNode* armatures()
{
    CCNode* root = stage();
    for (int i = 0; i < kArmatures; ++i) {
        CCArmature* armature = CCArmature::create("runner");
        armature->setPosition(CCPoint(static_cast<float>(40 + (i % 10) * 90), static_cast<float>(60 + (i / 10) * 120)));
        root->addChild(armature);
        armature->getAnimation()->play("run");
        // Each at another point of the pass.
        armature->getAnimation()->gotoAndPlay(i % 24);
    }
    CCPoolManager::sharedPoolManager()->pop();
    return root;
}

CCAction* movesFor(int i)
{
    const float d = 0.4f + 0.01f * static_cast<float>(i % 17);
    CCFiniteTimeAction* there = CCMoveBy::create(d, CCPoint(6, 3));
    CCFiniteTimeAction* back = CCMoveBy::create(d, CCPoint(-6, -3));
    CCFiniteTimeAction* turn = CCRotateBy::create(2 * d, 90);
    return CCRepeatForever::create(static_cast<CCActionInterval*>(
        CCSpawn::createWithTwoActions(CCSequence::createWithTwoActions(there, back), turn)));
}

CCNode* sprites(bool batched)
{
    CCNode* root = stage();
    CCNode* parent = root;
    if (batched) {
        CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("part0.png");
        CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(frame->getTexture(), kParts);
        root->addChild(batch);
        parent = batch;
    }
    for (int i = 0; i < kParts; ++i) {
        CCSprite* sprite =
            CCSprite::createWithSpriteFrameName(("part" + std::to_string(i % kTextures) + ".png").c_str());
        sprite->setPosition(CCPoint(static_cast<float>((i * 37) % 940 + 10), static_cast<float>((i * 53) % 620 + 10)));
        parent->addChild(sprite);
        sprite->runAction(movesFor(i));
    }
    CCPoolManager::sharedPoolManager()->pop();
    return root;
}

void frames(benchmark::State& state, CCNode* root, bool draw)
{
    CCScheduler* scheduler = CCDirector::sharedDirector()->getScheduler();
    for (auto _ : state) {
        scheduler->update(kFrame);
        if (draw) {
            root->visit();
            CC_GL(Finish)();
        }
    }
    state.SetItemsProcessed(state.iterations() * kParts);
    tearDown(root);
}

void BM_ArmaturesFrame(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("no GL window or armature files");
        return;
    }
    frames(state, armatures(), true);
}
BENCHMARK(BM_ArmaturesFrame)->Unit(benchmark::kMicrosecond);

void BM_SpritesByActionsFrame(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("no GL window or armature files");
        return;
    }
    frames(state, sprites(false), true);
}
BENCHMARK(BM_SpritesByActionsFrame)->Unit(benchmark::kMicrosecond);

void BM_BatchedSpritesByActionsFrame(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("no GL window or armature files");
        return;
    }
    frames(state, sprites(true), true);
}
BENCHMARK(BM_BatchedSpritesByActionsFrame)->Unit(benchmark::kMicrosecond);

void BM_ArmaturesUpdate(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("no GL window or armature files");
        return;
    }
    frames(state, armatures(), false);
}
BENCHMARK(BM_ArmaturesUpdate)->Unit(benchmark::kMicrosecond);

void BM_SpritesByActionsUpdate(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("no GL window or armature files");
        return;
    }
    frames(state, sprites(false), false);
}
BENCHMARK(BM_SpritesByActionsUpdate)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
