#pragma once

// Helpers of the armature runtime tests: a hidden GL window with a 960x640
// scene on stage (the director paused, so frames advance only when a test
// steps the scheduler), the tool's armature files loaded with their real
// sprite sheets, the colours the tool paints its sub-textures with, and a
// recorder of animation events.

#include <string>
#include <vector>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/CCScheduler.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "extensions/studio/armature/CCArmature.h"
#include "extensions/studio/armature/CCBone.h"
#include "extensions/studio/armature/animation/CCArmatureAnimation.h"
#include "extensions/studio/armature/utils/CCArmatureDataManager.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/engine/textures/TextureTestSupport.h"

namespace armaturestage {

using namespace engine;
using namespace engine::extension;

struct Rgb {
    int r, g, b;
};

// The fill colour the armature tool gives the sub-texture in slot i of a
// sheet (the order of the description's "texture" lines).
inline Rgb toolSlotColor(int i)
{
    return Rgb{60 + (i * 97) % 196, 60 + (i * 57 + 80) % 196, 60 + (i * 131 + 40) % 196};
}

inline ::testing::AssertionResult pixelIs(int x, int y, Rgb c)
{
    return texturetest::pixelIs(x, y, c.r, c.g, c.b, 12);
}

const Rgb kBackground{0, 0, 0};

inline std::string armatureFixture(const std::string& name)
{
    return std::string(TEST_FIXTURES_DIR) + "/armature/" + name;
}

// Events as lines, in the order the callbacks receive them.
class EventRecorder : public CCObject {
public:
    void onMovement(CCArmature* armature, MovementEventType type, const char* movement)
    {
        static const char* kinds[] = {"start", "complete", "loop_complete"};
        lines.push_back(std::string("movement ") + kinds[type] + " " + movement +
                        (armature ? "" : " (no armature)"));
        if (onMovementHook) {
            onMovementHook(type, movement);
        }
    }
    void onFrame(CCBone* bone, const char* event, int origin, int current)
    {
        lines.push_back("frame " + bone->getName() + " " + event + " " + std::to_string(origin) + " " +
                        std::to_string(current));
    }
    void listen(CCArmatureAnimation* animation)
    {
        animation->setMovementEventCallFunc(this, movementEvent_selector(EventRecorder::onMovement));
        animation->setFrameEventCallFunc(this, frameEvent_selector(EventRecorder::onFrame));
    }
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }

    std::vector<std::string> lines;
    std::function<void(MovementEventType, const char*)> onMovementHook;
};

class ArmatureStage : public scenetest::GLSceneTest {
protected:
    void SetUp() override
    {
        scenetest::GLSceneTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        director->setAnimationInterval(1.0 / 60);
        director->pause();
        scene = CCScene::create();
        director->runWithScene(scene);
        director->drawScene();
    }

    void TearDown() override
    {
        // The armatures go while the GL context is there.
        if (scene) {
            scene->removeAllChildrenWithCleanup(true);
        }
        CCPoolManager::sharedPoolManager()->pop();
        CCArmatureDataManager::purge();
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        CCPoolManager::sharedPoolManager()->pop();
        scenetest::GLSceneTest::TearDown();
    }

    // Loads <name>.ExportJson with its sheets from the fixtures.
    static void load(const std::string& name)
    {
        CCArmatureDataManager::sharedArmatureDataManager()->addArmatureFileInfo(
            armatureFixture(name + ".ExportJson").c_str());
    }

    // The walker and the prop its hand can hold.
    static void loadWalker()
    {
        load("prop");
        load("walker");
    }

    // An armature on stage at (x, y).
    CCArmature* onStage(const char* name, float x = 200, float y = 100)
    {
        CCArmature* armature = CCArmature::create(name);
        if (armature) {
            armature->setPosition(CCPoint(x, y));
            scene->addChild(armature);
        }
        return armature;
    }

    // n scheduler frames of dt seconds (1/60 s: one animation frame each).
    void step(int n = 1, float dt = 1.0f / 60)
    {
        for (int i = 0; i < n; ++i) {
            director->getScheduler()->update(dt);
        }
        CCPoolManager::sharedPoolManager()->pop();
    }

    // Draws the scene (no updates: the director is paused).
    void render() { director->drawScene(); }

    CCScene* scene = nullptr;
};

} // namespace armaturestage
