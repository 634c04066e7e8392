// The armature node on stage: the tool's walker drawn at chosen frames of
// its walk cycle, its bone tree and skins against the data, atlas sharing
// (alone and under a batch node), and names and indexes that the data
// doesn't hold.

#include "engine/textures/CCTextureAtlas.h"
#include "extensions/studio/armature/animation/CCTween.h"
#include "extensions/studio/armature/display/CCBatchNode.h"
#include "extensions/studio/armature/display/CCDecorativeDisplay.h"
#include "extensions/studio/armature/display/CCDisplayFactory.h"
#include "extensions/studio/armature/display/CCDisplayManager.h"
#include "extensions/studio/armature/display/CCSkin.h"
#include "tests/extensions/studio/armature/ArmatureStageSupport.h"
#include "tests/support/LogCapture.h"

namespace armaturestage {
namespace armature_node_test {
namespace {

// Sheet slots of the walker's sub-textures.
const Rgb kTorso = toolSlotColor(0);
const Rgb kLeg = toolSlotColor(1);
const Rgb kHand = toolSlotColor(2);

// Adds nothing to ArmatureStage; it gives these tests their own suite name.
class ArmatureNode : public ArmatureStage {};

// The frame counts in the moments are steps from the previous moment, so samples are taken at
// frames 0, 6 and 12.
TEST_F(ArmatureNode, WalkCycleDrawsTheExpectedPixelsAtThreeTimes)
{
    loadWalker();
    CCArmature* walker = onStage("walker", 200, 100);
    ASSERT_NE(walker, nullptr);
    walker->getAnimation()->play("walk");

    // The armature's origin is at (200, 100): the torso (20 x 40, centred)
    // rests at y 140 and bobs up 4 by frame 12; the leg (8 x 24, hanging
    // from its top) swings from x -10 to +10 under it; the hand sits on the
    // torso's right edge, above it.
    struct Sample {
        int x, y;
        Rgb color;
    };
    struct Moment {
        int frames;
        std::vector<Sample> samples;
    };
    // The torso is 20 x 40 and centred at y 140, so it spans y 120 to 160 and y 162 is background
    // at frame 0. Raised 4 by frame 12, it spans y 124 to 164, so y 161 is torso and y 166 is not.
    // The leg's column moves from x 190 through 200 to about 210.
    const std::vector<Moment> moments = {
        {0, {{190, 108, kLeg}, {200, 108, kBackground}, {210, 108, kBackground}, {200, 140, kTorso},
             {200, 162, kBackground}, {210, 140, kHand}}},
        {6, {{190, 108, kBackground}, {200, 109, kLeg}, {210, 108, kBackground}, {200, 141, kTorso},
             {210, 141, kHand}}},
        {6, {{190, 108, kBackground}, {200, 108, kBackground}, {209, 110, kLeg}, {200, 161, kTorso},
             {210, 143, kHand}, {200, 166, kBackground}}},
    };
    // Steps accumulate across moments, so the moments must stay in this order.
    for (const Moment& m : moments) {
        step(m.frames);
        render();
        SCOPED_TRACE("after " + std::to_string(m.frames) + " more frames");
        for (const Sample& s : m.samples) {
            EXPECT_TRUE(pixelIs(s.x, s.y, s.color));
        }
    }
}

TEST_F(ArmatureNode, BoneTreeSkinsAndAtlasesFollowTheData)
{
    loadWalker();
    CCArmature* walker = onStage("walker");
    ASSERT_NE(walker, nullptr);
    CCArmatureData* data = CCArmatureDataManager::sharedArmatureDataManager()->getArmatureData("walker");
    // Each bone data entry must produce exactly one bone.
    ASSERT_EQ(walker->getBoneDic()->count(), data->boneDataDic.count());

    CCDictElement* e = nullptr;
    CCDICT_FOREACH(&data->boneDataDic, e)
    {
        CCBoneData* boneData = static_cast<CCBoneData*>(e->getObject());
        SCOPED_TRACE(boneData->name);
        CCBone* bone = walker->getBone(boneData->name.c_str());
        ASSERT_NE(bone, nullptr);
        EXPECT_EQ(bone->getBoneData(), boneData);
        EXPECT_EQ(bone->getParent(), walker) << "every bone is a node child of the armature";
        // A root bone is listed among the top bones; a child must appear in its parent's children
        // and not among the top bones.
        if (boneData->parentName.empty()) {
            EXPECT_EQ(bone->getParentBone(), nullptr);
            EXPECT_TRUE(walker->getTopBoneList()->containsObject(bone));
        } else {
            ASSERT_NE(bone->getParentBone(), nullptr);
            EXPECT_EQ(bone->getParentBone()->getName(), boneData->parentName);
            EXPECT_TRUE(bone->getParentBone()->getChildren()->containsObject(bone));
            EXPECT_FALSE(walker->getTopBoneList()->containsObject(bone));
        }
        CCArray* entries = bone->getDisplayManager()->getDecorativeDisplayList();
        ASSERT_EQ(entries->count(), boneData->displayDataList.count());
        for (unsigned int i = 0; i < entries->count(); ++i) {
            CCDecorativeDisplay* entry = static_cast<CCDecorativeDisplay*>(entries->objectAtIndex(i));
            CCDisplayData* displayData = boneData->getDisplayData(static_cast<int>(i));
            EXPECT_EQ(entry->getDisplayData()->displayType, displayData->displayType);
            // Only sprite displays become skins. A skin's anchor must equal the pivot of the
            // texture found by its display name without the extension.
            if (displayData->displayType == DISPLAY_SPRITE) {
                CCSkin* skin = dynamic_cast<CCSkin*>(entry->getDisplay());
                ASSERT_NE(skin, nullptr);
                EXPECT_EQ(skin->getDisplayName(), displayData->displayName);
                EXPECT_EQ(skin->getBone(), bone);
                CCTextureData* texture = CCArmatureDataManager::sharedArmatureDataManager()->getTextureData(
                    CCDisplayFactory::stripExtension(displayData->displayName).c_str());
                ASSERT_NE(texture, nullptr);
                EXPECT_FLOAT_EQ(skin->getAnchorPoint().x, texture->pivotX);
                EXPECT_FLOAT_EQ(skin->getAnchorPoint().y, texture->pivotY);
                // One sheet: every skin shares the armature's one atlas.
                EXPECT_EQ(skin->getTextureAtlas(), walker->getTexureAtlasWithTexture(skin->getTexture()));
            }
        }
    }
    // The walker has one sheet, so its three sprites are one draw call.
    g_uNumberOfDraws = 0;
    render();
    EXPECT_EQ(g_uNumberOfDraws, 1u);

    // Under a batch node the skins draw into the batch node's atlas, also
    // a skin added after the armature joined; taken out, they go back.
    CCBatchNode* batch = CCBatchNode::create();
    scene->addChild(batch);
    // retain keeps the walker alive while it has no parent between the removal and the re-add; the
    // release at the end balances it.
    walker->retain();
    walker->removeFromParent();
    batch->addChild(walker);
    CCSkin* torso = static_cast<CCSkin*>(walker->getBone("torso")->getDisplayRenderNode());
    CCTextureAtlas* batchAtlas = batch->getTexureAtlasWithTexture(torso->getTexture());
    EXPECT_EQ(torso->getTextureAtlas(), batchAtlas);
    // The skin is created after the walker joined the batch node, and added to the hand as display
    // 5, to show that late skins also pick up the batch atlas.
    CCSkin* late = CCSkin::createWithSpriteFrameName("leg.png");
    ASSERT_NE(late, nullptr);
    walker->getBone("hand")->addDisplay(late, 5);
    EXPECT_EQ(late->getTextureAtlas(), batchAtlas);
    step(1);
    render();
    EXPECT_TRUE(pixelIs(200, 140, kTorso)) << "drawn through the batch node";
    // Taken out of the batch node, the skins go back to the walker's own atlas.
    batch->removeChild(walker, true);
    EXPECT_EQ(torso->getTextureAtlas(), walker->getTexureAtlasWithTexture(torso->getTexture()));
    EXPECT_NE(torso->getTextureAtlas(), batchAtlas);
    walker->release();
}

// An empty name gives an armature called new_armature with no bones, and registers empty armature
// and animation data under that name. Its bounding box and offset are therefore zero.
TEST_F(ArmatureNode, EmptyNameMakesARegisteredArmatureWithoutBones)
{
    CCArmature* armature = CCArmature::create("");
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->getName(), "new_armature");
    EXPECT_EQ(armature->getBoneDic()->count(), 0u);
    EXPECT_NE(CCArmatureDataManager::sharedArmatureDataManager()->getArmatureData("new_armature"), nullptr);
    EXPECT_NE(CCArmatureDataManager::sharedArmatureDataManager()->getAnimationData("new_armature"), nullptr);
    const CCRect box = armature->boundingBox();
    EXPECT_EQ(box.size.width, 0);
    EXPECT_EQ(box.size.height, 0);
    EXPECT_EQ(armature->getOffsetPoint().x, 0);
    EXPECT_EQ(armature->getOffsetPoint().y, 0);
}

// Data made in code: bone "b" names parent "a" that comes later in the
// file, "orphan" names a parent that doesn't exist, "x" and "y" name each
// other.
void registerTangledArmature()
{
    // Builds the bone data by hand so that the ordering and link problems do not depend on any
    // file.
    CCArmatureData* data = CCArmatureData::create();
    data->name = "tangled";
    // Adds one bone data entry with the given name and parent name.
    auto bone = [&](const char* name, const char* parent) {
        CCBoneData* b = CCBoneData::create();
        b->name = name;
        b->parentName = parent;
        data->addBoneData(b);
    };
    bone("b", "a");
    bone("a", "");
    bone("orphan", "nobody");
    bone("x", "y");
    bone("y", "x");
    CCAnimationData* animation = CCAnimationData::create();
    animation->name = "tangled";
    // The armature and the animation are both registered under "tangled", which is the name
    // CCArmature::create looks up.
    CCArmatureDataManager::sharedArmatureDataManager()->addArmatureData("tangled", data);
    CCArmatureDataManager::sharedArmatureDataManager()->addAnimationData("tangled", animation);
}

// b is listed before its parent a, yet it is still linked to a. orphan is dropped with one log
// line, and x and y, which form a cycle, log once each. Only a and b remain as bones.
TEST_F(ArmatureNode, BonesAreBuiltParentFirstAndBrokenLinksAreLeftOutWithALogLine)
{
    registerTangledArmature();
    testsupport::LogCapture log;
    CCArmature* armature = CCArmature::create("tangled");
    ASSERT_NE(armature, nullptr);
    ASSERT_NE(armature->getBone("b"), nullptr);
    EXPECT_EQ(armature->getBone("b")->getParentBone(), armature->getBone("a"));
    EXPECT_EQ(armature->getBone("orphan"), nullptr);
    EXPECT_EQ(armature->getBone("x"), nullptr);
    EXPECT_EQ(armature->getBone("y"), nullptr);
    EXPECT_EQ(log.count("names a parent \"nobody\""), 1);
    EXPECT_EQ(log.count("is its own ancestor"), 2) << "x and y, each once";
    EXPECT_EQ(armature->getBoneDic()->count(), 2u);
}

TEST_F(ArmatureNode, NamesAndIndexesTheDataDoesNotHoldAreRefusedWithALogLine)
{
    loadWalker();
    testsupport::LogCapture log;

    EXPECT_EQ(CCArmature::create("nobody"), nullptr);
    EXPECT_EQ(log.count("no armature data named \"nobody\""), 1);

    CCArmature* walker = onStage("walker");
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->createBone("tail"), nullptr);
    EXPECT_EQ(log.count("has no bone \"tail\""), 1);
    // A second init on a live armature with an unknown name fails and leaves its four bones in
    // place.
    EXPECT_FALSE(walker->init("nobody")) << "a second init with an unknown name";
    EXPECT_EQ(walker->getBoneDic()->count(), 4u) << "the armature is left as it was";

    CCArmatureAnimation* animation = walker->getAnimation();
    animation->play("walk");
    animation->play("run");
    EXPECT_EQ(log.count("has no movement \"run\""), 1);
    // The walker has 3 movements, so index 3 and index -1 are both out of range and each logs its
    // own line.
    animation->playWithIndex(3);
    animation->playWithIndex(-1);
    EXPECT_EQ(log.count("has 3 movements; movement 3 can not be played"), 1);
    EXPECT_EQ(log.count("movement -1 can not be played"), 1);
    // The list includes index 7 and is refused; the current movement afterwards is still walk.
    animation->playWithIndexes({0, 7});
    EXPECT_EQ(log.count("with movement 7 is not played"), 1);
    EXPECT_EQ(animation->getCurrentMovementID(), "walk") << "the refused calls left the walk playing";
    animation->gotoAndPlay(24);
    EXPECT_EQ(log.count("frame 24 is outside"), 1);

    // A key frame whose display index is beyond the bone's displays.
    CCBone* leg = walker->getBone("leg");
    // The leg has one display, so index 3 is refused; asking twice still logs only once.
    leg->changeDisplayWithIndex(3, false);
    leg->changeDisplayWithIndex(3, false);
    EXPECT_EQ(log.count("bone \"leg\" has 1 displays; display 3 can not be shown"), 1) << "said once";
    EXPECT_EQ(leg->getDisplayManager()->getCurrentDisplayIndex(), 0);
    CCFrameData* frame = CCArmatureDataManager::sharedArmatureDataManager()
                             ->getAnimationData("walker")
                             ->getMovement("walk")
                             ->getMovementBoneData("leg")
                             ->getFrameData(1);
    // Changes the shared animation data so that the leg's key frame 1 asks for display 1. Twenty
    // steps later that frame is reached, logs once, and the leg keeps its current display.
    frame->displayIndex = 1;
    step(20);
    render();
    EXPECT_NE(leg->getDisplayRenderNode(), nullptr) << "the leg keeps showing its display";
    EXPECT_EQ(log.count("display 1 can not be shown"), 1);
}

// The file is unloaded and the manager purged. The armature still holds its own data and keeps
// animating: after 30 steps the torso is at y 142.
TEST_F(ArmatureNode, AnArmatureOutlivesTheUnloadOfItsFile)
{
    loadWalker();
    CCArmature* walker = onStage("walker");
    ASSERT_NE(walker, nullptr);
    walker->getAnimation()->play("walk");
    CCArmatureDataManager::sharedArmatureDataManager()->removeArmatureFileInfo(
        armatureFixture("walker.ExportJson").c_str());
    CCArmatureDataManager::purge();
    EXPECT_EQ(CCArmatureDataManager::sharedArmatureDataManager()->getArmatureData("walker"), nullptr);
    step(30);
    render();
    EXPECT_TRUE(pixelIs(200, 142, kTorso));
    EXPECT_EQ(walker->getArmatureData()->name, "walker");
}

TEST_F(ArmatureNode, BoneParentChangesAndRemoval)
{
    loadWalker();
    CCArmature* walker = onStage("walker");
    ASSERT_NE(walker, nullptr);
    CCBone* torso = walker->getBone("torso");
    CCBone* hand = walker->getBone("hand");
    CCBone* leg = walker->getBone("leg");

    // An unknown parent name makes the hand a top bone; the name "leg" then moves it under the
    // leg; null detaches it so that the leg no longer lists it.
    walker->changeBoneParent(hand, "nobody");
    EXPECT_EQ(hand->getParentBone(), nullptr);
    EXPECT_TRUE(walker->getTopBoneList()->containsObject(hand));
    walker->changeBoneParent(hand, "leg");
    EXPECT_EQ(hand->getParentBone(), leg);
    EXPECT_FALSE(walker->getTopBoneList()->containsObject(hand));
    walker->changeBoneParent(hand, nullptr);
    EXPECT_EQ(hand->getParentBone(), nullptr);
    EXPECT_FALSE(leg->getChildren()->containsObject(hand));

    walker->changeBoneParent(hand, "leg");
    // Removing the leg recursively also detaches the hand, which loses its render node, and drops
    // the leg from the torso's children.
    walker->removeBone(leg, true);
    EXPECT_EQ(walker->getBone("leg"), nullptr);
    EXPECT_EQ(hand->getParentBone(), nullptr) << "the descendant is detached";
    EXPECT_EQ(hand->getDisplayRenderNode(), nullptr);
    EXPECT_FALSE(torso->getChildren()->containsObject(leg));
    hand->changeDisplayWithIndex(0, false);
    EXPECT_NE(hand->getDisplayRenderNode(), nullptr) << "a detached bone can show its display again";
    step(3);
    render();
}

// Setting the unchanged blend function does not mark the bone dirty; changing dst to GL_ONE does.
// The render then clears the flag and splits the batch into two draws.
TEST_F(ArmatureNode, BlendFunctionChangeFlushesAroundTheBone)
{
    loadWalker();
    CCArmature* walker = onStage("walker");
    ASSERT_NE(walker, nullptr);
    CCBone* leg = walker->getBone("leg");
    leg->setBlendFunc(leg->getBlendFunc());
    EXPECT_FALSE(leg->isBlendDirty());
    ccBlendFunc additive = leg->getBlendFunc();
    additive.dst = GL_ONE;
    leg->setBlendFunc(additive);
    EXPECT_TRUE(leg->isBlendDirty());
    g_uNumberOfDraws = 0;
    render();
    EXPECT_FALSE(leg->isBlendDirty());
    EXPECT_EQ(g_uNumberOfDraws, 2u) << "the leg and what came before it, then the rest";
}

// When the version is at least 0.3, the bone's z order is the frame's z order plus the bone data's
// 2; at version 0.2 it is the frame's value alone. Bones only read the version again through
// setArmature.
TEST_F(ArmatureNode, ZOrderAddsTheBoneDataFromVersionPointThree)
{
    loadWalker();
    CCArmature* walker = onStage("walker");
    ASSERT_NE(walker, nullptr);
    CCBone* hand = walker->getBone("hand");
    hand->getTweenData()->zOrder = 5;
    hand->updateZOrder();
    EXPECT_EQ(hand->getZOrder(), 7) << "frame 5 + bone 2";
    walker->getArmatureData()->dataVersion = 0.2f;
    walker->getAnimation()->play("walk"); // bones take the version again only through setArmature
    hand->setArmature(walker);
    hand->getTweenData()->zOrder = 5;
    hand->updateZOrder();
    EXPECT_EQ(hand->getZOrder(), 5);
}

// The single step sets the bone positions before the hit test. A point on the overlap returns the
// hand, which has the higher z; a torso-only point returns the torso; a point outside every bone
// returns null.
TEST_F(ArmatureNode, BoneAtPointPrefersTheBoneDrawnLast)
{
    loadWalker();
    CCArmature* walker = onStage("walker", 200, 100);
    ASSERT_NE(walker, nullptr);
    step(1);
    // The hand (z 2) overlaps the torso's right edge (z 1).
    CCBone* at = walker->getBoneAtPoint(209, 140);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->getName(), "hand");
    ASSERT_NE(walker->getBoneAtPoint(195, 140), nullptr);
    EXPECT_EQ(walker->getBoneAtPoint(195, 140)->getName(), "torso");
    EXPECT_EQ(walker->getBoneAtPoint(400, 400), nullptr);
}

} // namespace
} // namespace armature_node_test
} // namespace armaturestage
