// Bone displays of the tool's walker: switching among sprite, armature and
// particle displays (from key frames and by script), filling entries, the
// names displays are looked up by, and collision contours that follow
// their bones.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/draw_nodes/CCDrawingPrimitives.h"
#include "engine/particle_nodes/CCParticleSystemQuad.h"
#include "extensions/studio/armature/display/CCDecorativeDisplay.h"
#include "extensions/studio/armature/display/CCDisplayFactory.h"
#include "extensions/studio/armature/display/CCDisplayManager.h"
#include "extensions/studio/armature/display/CCSkin.h"
#include "extensions/studio/armature/physics/CCColliderDetector.h"
#include "tests/engine/particle_nodes/ParticleTestSupport.h"
#include "tests/extensions/studio/armature/ArmatureTestSupport.h"
#include "tests/extensions/studio/armature/ArmatureStageSupport.h"
#include "tests/support/LogCapture.h"

namespace armaturestage {
namespace armature_display_test {
namespace {

// Fixture that loads the walker data and puts a "walker" armature on the stage at (200, 100);
// step, render, pixelIs and scene come from ArmatureStage.
class BoneDisplays : public ArmatureStage {
protected:
    CCArmature* walker()
    {
        loadWalker();
        CCArmature* armature = onStage("walker", 200, 100);
        // EXPECT instead of ASSERT, because gtest's ASSERT macros only work in functions returning
        // void; callers check the bones they look up.
        EXPECT_NE(armature, nullptr);
        return armature;
    }
};

// The hand starts on sprite display 0 and a key frame switches it to the prop armature. A script
// then forces a particle display, goes back to the prop, and hides the hand. Last, the walker is
// destroyed while the particles show.
TEST_F(BoneDisplays, HandSwitchesAmongSpriteArmatureAndParticle)
{
    CCArmature* armature = walker();
    CCBone* hand = armature->getBone("hand");
    ASSERT_EQ(hand->getDisplayRenderNodeType(), DISPLAY_SPRITE);
    EXPECT_NE(dynamic_cast<CCSkin*>(hand->getDisplayRenderNode()), nullptr);

    // "wave" moves the hand alone: it shows display 1, the prop armature,
    // from frame 6 on, and that key frame starts the prop's "spin".
    CCMovementData* wave = armature->getAnimation()->getAnimationData()->getMovement("wave");
    // Naming a movement on the hand's second key frame makes the switch to the prop armature also
    // start "spin" on the prop.
    wave->getMovementBoneData("hand")->getFrameData(1)->movementName = "spin";
    armature->getAnimation()->play("wave");
    EXPECT_EQ(armature->getBone("torso")->getDisplayRenderNode(), nullptr) << "bones without a track hide";
    // Seven steps take the movement past frame 6, where display 1 takes over.
    step(7);
    ASSERT_EQ(hand->getDisplayRenderNodeType(), DISPLAY_ARMATURE);
    CCArmature* prop = dynamic_cast<CCArmature*>(hand->getDisplayRenderNode());
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->getName(), "prop");
    EXPECT_EQ(hand->getChildArmature(), prop);
    EXPECT_EQ(prop->getParentBone(), hand);
    EXPECT_EQ(prop->getAnimation()->getCurrentMovementID(), "spin");
    // The blade (8 x 16, standing on the hand at (210, 140), just starting
    // to turn) is drawn through the walker: slot 0 of the prop's sheet.
    render();
    // (210, 144) lies on the blade just above its base; (222, 144) lies to its right, beyond the
    // blade's 8-pixel width.
    EXPECT_TRUE(pixelIs(210, 144, toolSlotColor(0)));
    EXPECT_TRUE(pixelIs(222, 144, kBackground));

    // A particle system added by script, shown by force: key frames leave
    // it alone, and it is placed on the hand while the armature updates.
    CCParticleSystemQuad* sparks = new CCParticleSystemQuad();
    ASSERT_TRUE(sparks->initWithTotalParticles(8));
    sparks->autorelease();
    // A node added by script is wrapped as display 2 in the hand's list.
    hand->addDisplay(sparks, 2);
    hand->changeDisplayWithIndex(2, true);
    EXPECT_EQ(hand->getDisplayRenderNodeType(), DISPLAY_PARTICLE);
    EXPECT_EQ(hand->getChildArmature(), nullptr) << "leaving the armature display clears the child armature";
    EXPECT_EQ(sparks->getParent(), armature) << "a coordinate frame, not a child";
    EXPECT_FALSE(armature->getChildren()->containsObject(sparks));
    step(3);
    EXPECT_EQ(hand->getDisplayRenderNode(), sparks);
    // (10, 40) is the hand at (210, 140) in the scene, measured from the armature at (200, 100):
    // the particle system is placed in the armature's space.
    EXPECT_NEAR(sparks->getPosition().x, 10, 1e-3);
    EXPECT_NEAR(sparks->getPosition().y, 40, 1e-3);
    render();

    // Back to the prop: it is the hand's child armature again.
    hand->changeDisplayWithIndex(1, true);
    EXPECT_EQ(hand->getChildArmature(), prop);
    EXPECT_EQ(prop->getParentBone(), hand);
    // The extra reference keeps the prop alive once the hand switches away from it and when the
    // walker is destroyed.
    prop->retain();
    // Index -1 hides the bone: no display, and no child armature.
    hand->changeDisplayWithIndex(-1, true);
    EXPECT_EQ(hand->getChildArmature(), nullptr);
    EXPECT_EQ(hand->getDisplayRenderNodeType(), DISPLAY_NONE);

    // The armature goes while the particles show, and the prop is kept by
    // someone else: both outlive it without pointing back at it.
    hand->changeDisplayWithIndex(2, true);
    // Kept alive so its parent can be checked after the walker is gone.
    sparks->retain();
    armature->removeFromParent();
    // Popping the pool drains the pending releases, so the removed walker is freed before the
    // checks below.
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(sparks->getParent(), nullptr);
    sparks->release();
    EXPECT_EQ(prop->getParentBone(), nullptr) << "the prop outlives the hand";
    // Updating the prop after its bone is gone must not reach back into the freed hand.
    prop->update(1.0f / 60);
    prop->release();
}

// A particle display is built from the plist named by displayName. It starts with no particles and
// emits as the bone updates. A path with no file leaves the bone with nothing to show.
TEST_F(BoneDisplays, AParticleDisplayFromDataEmitsWithItsBone)
{
    CCArmature* armature = walker();
    CCBone* hand = armature->getBone("hand");
    armaturetest::TempFolder dir;
    // Duration -1 keeps the emitter running, and a 2-second lifespan keeps the particles alive, so
    // the count can grow over 30 steps.
    const std::string path = dir.write("sparks.plist", particletest::plistText({{"maxParticles", "20"},
                                                                                {"duration", "-1"},
                                                                                {"particleLifespan", "2"},
                                                                                {"emitterType", "0"},
                                                                                {"startParticleSize", "4"}}));
    CCParticleDisplayData* data = CCParticleDisplayData::create();
    data->displayName = path;
    hand->addDisplay(data, 2);
    hand->changeDisplayWithIndex(2, true);
    ASSERT_EQ(hand->getDisplayRenderNodeType(), DISPLAY_PARTICLE);
    CCParticleSystem* system = dynamic_cast<CCParticleSystem*>(hand->getDisplayRenderNode());
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getParticleCount(), 0u);
    step(30);
    EXPECT_GT(system->getParticleCount(), 0u) << "the bone's update runs the system";
    render();

    CCParticleDisplayData* missing = CCParticleDisplayData::create();
    missing->displayName = dir.path() + "none.plist";
    hand->addDisplay(missing, 3);
    hand->changeDisplayWithIndex(3, true);
    // Step and render below must cope with a bone whose current display has no node.
    EXPECT_EQ(hand->getDisplayRenderNode(), nullptr) << "nothing to show";
    step(1);
    render();
}

// Covers addDisplay at the current index, past the end of the list and at -1 with a skin node,
// then re-selecting the current index and removing displays.
TEST_F(BoneDisplays, FillingEntriesAndTheForceFlag)
{
    CCArmature* armature = walker();
    CCBone* hand = armature->getBone("hand");
    CCDisplayManager* displays = hand->getDisplayManager();
    ASSERT_EQ(displays->getCurrentDisplayIndex(), 0);

    CCSpriteDisplayData* leg = CCSpriteDisplayData::create();
    leg->displayName = "leg.png";
    leg->skinData.x = 3;
    leg->skinData.y = 4;
    // Index 0 is the current display, so it is replaced and its skin is rebuilt at once.
    hand->addDisplay(leg, 0);
    CCSkin* shown = dynamic_cast<CCSkin*>(hand->getDisplayRenderNode());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getDisplayName(), "leg.png") << "the current index shows the new display at once";

    // Index 9 lies past the end of the two-entry list (sprite and prop), so the data becomes the
    // third entry.
    hand->addDisplay(leg, 9);
    EXPECT_EQ(displays->getDecorativeDisplayList()->count(), 3u) << "appended";
    EXPECT_EQ(hand->getDisplayRenderNode(), shown) << "another index changes nothing visible";

    // A skin added by script sits where the nearest earlier sprite sits.
    CCSkin* skin = CCSkin::createWithSpriteFrameName("hand.png");
    ASSERT_NE(skin, nullptr);
    hand->addDisplay(skin, -1);
    // The nearest earlier sprite data is the leg data added above, so the skin takes its (3, 4).
    EXPECT_EQ(skin->getSkinData().x, 3);
    EXPECT_EQ(skin->getSkinData().y, 4);
    EXPECT_EQ(skin->getBone(), hand);

    // Re-selecting the current index builds nothing new; only the force flag changes.
    hand->changeDisplayWithIndex(0, true);
    EXPECT_TRUE(displays->getForceChangeDisplay()) << "the same index only updates the force flag";
    EXPECT_EQ(hand->getDisplayRenderNode(), shown);

    // Removing the current display leaves no node and sets the current index to -1.
    hand->removeDisplay(0);
    EXPECT_EQ(hand->getDisplayRenderNode(), nullptr);
    EXPECT_EQ(displays->getCurrentDisplayIndex(), -1);
    // An index past the end removes nothing, so the count stays at 3.
    hand->removeDisplay(7);
    EXPECT_EQ(displays->getDecorativeDisplayList()->count(), 3u);
}

TEST_F(BoneDisplays, DisplayNamesLookUpFramesAndTextures)
{
    CCArmature* armature = walker();
    CCBone* hand = armature->getBone("hand");
    // stripExtension cuts at the last "." only, and leaves a name without a "." unchanged.
    EXPECT_EQ(CCDisplayFactory::stripExtension("weapon/sword.png"), "weapon/sword");
    EXPECT_EQ(CCDisplayFactory::stripExtension("effect"), "effect");
    EXPECT_EQ(CCDisplayFactory::stripExtension("a.b.png"), "a.b");

    struct Case {
        const char* displayName;
        bool shown;
    };
    // The frame is the name cut at its last "." plus ".png"; the texture
    // data (pivot) the name cut alone.
    const Case cases[] = {{"leg.png", true}, {"leg", true}, {"leg.jpg", true}, {"leg.old.png", false}};
    // "leg", "leg.png" and "leg.jpg" all cut to "leg" and look up frame "leg.png". "leg.old.png"
    // cuts to "leg.old", so it looks up "leg.old.png", which is not in the sheet, and no skin is
    // made.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.displayName);
        CCSpriteDisplayData* data = CCSpriteDisplayData::create();
        data->displayName = c.displayName;
        hand->addDisplay(data, 0);
        CCSkin* skin = dynamic_cast<CCSkin*>(hand->getDisplayRenderNode());
        // The ASSERT ends the test at the first case whose outcome differs.
        ASSERT_EQ(skin != nullptr, c.shown);
        if (skin) {
            EXPECT_EQ(skin->getDisplayName(), "leg.png");
            // The anchor comes from the texture data found under the cut name "leg".
            EXPECT_FLOAT_EQ(skin->getAnchorPoint().y, 1) << "the leg's pivot";
        }
    }
}

// An armature file whose armatures each have one bone "b" showing the
// armatures named (none for an empty name), with an empty animation each.
std::string nestingFile(const std::vector<std::pair<std::string, std::string>>& armatures)
{
    // Each pair adds one armature entry and one animation entry under the same name, with a comma
    // before every entry after the first.
    std::string data, animations;
    for (const auto& a : armatures) {
        // An empty second name gives bone "b" an empty display_data list.
        const std::string display =
            a.second.empty() ? "" : "{\"name\":\"" + a.second + "\",\"displayType\":1}";
        data += (data.empty() ? "" : ",") + std::string("{\"name\":\"") + a.first +
                "\",\"bone_data\":[{\"name\":\"b\",\"display_data\":[" + display + "]}]}";
        animations += (animations.empty() ? "" : ",") + std::string("{\"name\":\"") + a.first +
                      "\",\"mov_data\":[]}";
    }
    return "{\"armature_data\":[" + data + "],\"animation_data\":[" + animations + "]}";
}

// Armatures that would show themselves, directly or through another armature, are built with the
// repeat left out and one log line. A chain of 41 distinct armatures stops at a depth of 32.
TEST_F(BoneDisplays, ArmaturesShownInsideThemselvesOrTooDeepAreLeftOut)
{
    std::vector<std::pair<std::string, std::string>> armatures = {
        {"self", "self"}, {"a", "b"}, {"b", "a"}, {"holder", "leaf"}, {"leaf", ""}};
    // A chain c0 -> c1 -> ... -> c40 of distinct armatures.
    for (int i = 0; i <= 40; ++i) {
        // The last link, c40, shows nothing.
        armatures.emplace_back("c" + std::to_string(i), i < 40 ? "c" + std::to_string(i + 1) : "");
    }
    armaturetest::TempFolder dir;
    const std::string file = dir.write("nest.ExportJson", nestingFile(armatures));
    CCArmatureDataManager::sharedArmatureDataManager()->addArmatureFileInfo(file.c_str());

    // The armature each shows in its bone, down the nesting.
    auto shown = [](CCArmature* armature) {
        std::vector<std::string> names;
        while (armature) {
            names.push_back(armature->getName());
            CCBone* bone = armature->getBone("b");
            CCArray* displays = bone ? bone->getDisplayManager()->getDecorativeDisplayList() : nullptr;
            CCDecorativeDisplay* first =
                displays && displays->count() > 0 ? static_cast<CCDecorativeDisplay*>(displays->objectAtIndex(0))
                                                  : nullptr;
            armature = first ? dynamic_cast<CCArmature*>(first->getDisplay()) : nullptr;
        }
        return names;
    };
    struct Case {
        const char* name;
        std::vector<std::string> nesting;
        // Lines expected in the log: one when a repeat is left out, none for an ordinary nesting.
        int logged;
    };
    const Case cases[] = {
        {"self", {"self"}, 1},
        {"a", {"a", "b"}, 1},
        {"holder", {"holder", "leaf"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        CCArmature* armature = CCArmature::create(c.name);
        ASSERT_NE(armature, nullptr);
        EXPECT_EQ(shown(armature), c.nesting);
        EXPECT_EQ(log.count("CCArmature"), c.logged);
        EXPECT_EQ(log.count("would show itself through its bones"), c.logged);
    }
    testsupport::LogCapture log;
    CCArmature* deep = CCArmature::create("c0");
    ASSERT_NE(deep, nullptr);
    // 32 names, c0 to c31: c32 is the first armature left out, as the log line says.
    EXPECT_EQ(shown(deep).size(), 32u);
    EXPECT_EQ(log.count("armatures nest deeper than 32 at \"c32\""), 1);
}

// An armature file in which armature dN shows d(N+1) in each of its two
// bones, down to the last level's armature, which shows nothing: building
// d0 makes 2^(levels + 1) - 1 armatures.
std::string doublingFile(int levels)
{
    std::vector<std::pair<std::string, std::string>> armatures;
    std::string data, animations;
    // Levels run from 0 to levels. Each armature has bones "l" and "r", both showing the next
    // level, so the count doubles at each level: 8 levels give 2^9 - 1 = 511 armatures, and 9
    // levels give 1023.
    for (int i = 0; i <= levels; ++i) {
        const std::string name = "d" + std::to_string(i);
        std::string bones;
        for (const char* bone : {"l", "r"}) {
            const std::string display =
                i < levels ? "{\"name\":\"d" + std::to_string(i + 1) + "\",\"displayType\":1}" : "";
            bones += std::string(bones.empty() ? "" : ",") + "{\"name\":\"" + bone + "\",\"display_data\":[" +
                     display + "]}";
        }
        data += (data.empty() ? "" : ",") + std::string("{\"name\":\"") + name + "\",\"bone_data\":[" + bones + "]}";
        animations += (animations.empty() ? "" : ",") + std::string("{\"name\":\"") + name + "\",\"mov_data\":[]}";
    }
    return "{\"armature_data\":[" + data + "],\"animation_data\":[" + animations + "]}";
}

// The armatures an armature holds through its bones' displays, itself
// included.
size_t armaturesIn(CCArmature* armature)
{
    // Starts at 1 for the armature itself, then recurses into every armature held by any display
    // of any bone, current or not.
    size_t count = 1;
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(armature->getBoneDic(), element)
    {
        CCObject* object = nullptr;
        CCARRAY_FOREACH(static_cast<CCBone*>(element->getObject())->getDisplayManager()->getDecorativeDisplayList(),
                        object)
        {
            // dynamic_cast skips displays that are not armatures.
            if (CCArmature* shown = dynamic_cast<CCArmature*>(static_cast<CCDecorativeDisplay*>(object)->getDisplay())) {
                count += armaturesIn(shown);
            }
        }
    }
    return count;
}

// However small the file, one build makes no more than 512 armatures: a
// file whose armatures double at each level is refused whole, before any
// of it is built, with one line.
TEST_F(BoneDisplays, AFileWhoseArmaturesDoubleAtEachLevelBuildsAtMostFiveHundredTwelve)
{
    struct Case {
        int levels;
        size_t built; // 0: refused
    } cases[] = {{8, 511}, {9, 0}, {24, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        armaturetest::TempFolder dir;
        const std::string file = dir.write("doubling.ExportJson", doublingFile(c.levels));
        CCArmatureDataManager* manager = CCArmatureDataManager::sharedArmatureDataManager();
        // Each case loads its own file, and the removal at the end of the loop lets the next
        // case's "d0" come from the new file.
        manager->addArmatureFileInfo(file.c_str());
        // Capture starts after loading, so only lines logged by the build are counted.
        testsupport::LogCapture log;
        CCArmature* armature = CCArmature::create("d0");
        if (c.built) {
            ASSERT_NE(armature, nullptr);
            EXPECT_EQ(armaturesIn(armature), c.built);
            EXPECT_EQ(log.count("CCArmature"), 0);
        } else {
            EXPECT_EQ(armature, nullptr);
            EXPECT_EQ(log.count("CCArmature"), 1);
            EXPECT_EQ(log.count("armature \"d0\" would make more than 512 armatures"), 1);
        }
        manager->removeArmatureFileInfo(file.c_str());
    }
}

// Draws the armature's contours in the scene, after the armature.
class ContourDrawer : public CCNode {
public:
    // Stores the armature pointer without retaining it.
    explicit ContourDrawer(CCArmature* armature) : m_armature(armature) {}
    void draw() override
    {
        // White, so the outline can be found by matching white pixels.
        ccDrawColor4B(255, 255, 255, 255);
        m_armature->drawContour();
    }

private:
    CCArmature* m_armature;
};

// Collects the transformed vertices of all bodies, body by body, in list order.
std::vector<CCPoint> vertices(CCArray* bodies)
{
    std::vector<CCPoint> out;
    CCObject* body = nullptr;
    CCARRAY_FOREACH(bodies, body)
    {
        CCObject* v = nullptr;
        CCARRAY_FOREACH(static_cast<ColliderBody*>(body)->getCalculatedVertexList(), v)
        {
            out.emplace_back(static_cast<CCContourVertex2*>(v)->x, static_cast<CCContourVertex2*>(v)->y);
        }
    }
    return out;
}

TEST_F(BoneDisplays, ContoursFollowTheirBoneInTheArmaturesParentSpace)
{
    CCArmature* armature = walker();
    CCBone* torso = armature->getBone("torso");
    // The leg's texture has no contours, so its bone has no body list.
    EXPECT_EQ(armature->getBone("leg")->getColliderBodyList(), nullptr) << "a texture without contours";
    CCArray* bodies = torso->getColliderBodyList();
    ASSERT_NE(bodies, nullptr);
    ASSERT_EQ(bodies->count(), 1u);
    CCContourData* contour = static_cast<ColliderBody*>(bodies->objectAtIndex(0))->getContourData();
    ASSERT_EQ(contour->vertexList.count(), 4u);

    // The torso's pivot sits at (0, 40) in the armature, which stands at
    // (200, 100) in the scene.
    auto expected = [&](float dx) {
        std::vector<CCPoint> out;
        CCObject* v = nullptr;
        CCARRAY_FOREACH(&contour->vertexList, v)
        {
            out.emplace_back(200 + dx + static_cast<CCContourVertex2*>(v)->x, 140 + static_cast<CCContourVertex2*>(v)->y);
        }
        return out;
    };
    auto near = [](const std::vector<CCPoint>& a, const std::vector<CCPoint>& b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (size_t i = 0; i < a.size(); ++i) {
            if (std::fabs(a[i].x - b[i].x) > 1e-3 || std::fabs(a[i].y - b[i].y) > 1e-3) {
                return false;
            }
        }
        return true;
    };
    // Each check comes after a rendered and stepped frame, because the contours follow the
    // armature on the next frame, not at setPosition.
    render();
    step(1);
    EXPECT_TRUE(near(vertices(bodies), expected(0)));

    armature->setPosition(CCPoint(210, 100));
    render();
    step(1);
    EXPECT_TRUE(near(vertices(bodies), expected(10))) << "moved with the armature after the next frame";

    // Another display: the torso's polygons stay where they were last.
    CCSpriteDisplayData* other = CCSpriteDisplayData::create();
    other->displayName = "leg.png";
    torso->addDisplay(other, 1);
    torso->changeDisplayWithIndex(1, true);
    // The new display has no contours, so the bone's list is gone; the bodies held from before are
    // not moved when the armature moves to 250.
    EXPECT_EQ(torso->getColliderBodyList(), nullptr);
    armature->setPosition(CCPoint(250, 100));
    render();
    step(1);
    EXPECT_TRUE(near(vertices(bodies), expected(10)));

    // Shown again (and moved) with its sprite hidden, the outline is drawn.
    torso->changeDisplayWithIndex(0, true);
    // With the sprite hidden, only the outline drawn by ContourDrawer shows.
    torso->getDisplayManager()->setVisible(false);
    armature->setPosition(CCPoint(240, 100));
    ContourDrawer* drawer = new ContourDrawer(armature);
    drawer->init();
    drawer->autorelease();
    // z 10 puts the drawer after the armature.
    scene->addChild(drawer, 10);
    render();
    step(1);
    render();
    // dx 40 follows the move to x 240.
    EXPECT_TRUE(near(vertices(bodies), expected(40)));
    // Either column is accepted, since a line at x 230 may fall on pixel column 229 or 230.
    EXPECT_TRUE(pixelIs(229, 140, Rgb{255, 255, 255}) || pixelIs(230, 140, Rgb{255, 255, 255}))
        << "the left edge at x 230";
    // (240, 140) is the torso pivot, inside the outline.
    EXPECT_TRUE(pixelIs(240, 140, kBackground)) << "inside: the sprite is hidden";
}

// A detector without a bone: each body's transformed vertices start at (0, 0), updateTransform
// moves them only while the detector is active, and the contour data stays as it was.
TEST(ColliderDetector, BodiesStartAtZeroAndOnlyAnActiveDetectorMoves)
{
    CCContourData* contour = CCContourData::create();
    for (CCPoint p : {CCPoint(0, 0), CCPoint(4, 0), CCPoint(4, 2)}) {
        contour->addVertex(&p);
    }
    CCColliderDetector* detector = CCColliderDetector::create();
    detector->addContourData(contour);
    // A null list is accepted and adds nothing, so the count stays 1.
    detector->addContourDataList(nullptr);
    CCArray* list = detector->getColliderBodyList();
    ASSERT_EQ(list->count(), 1u);
    for (const CCPoint& p : vertices(list)) {
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(p.y, 0);
    }
    // Identity with a translation of 10 in x.
    CCAffineTransform shift = CCAffineTransformMake(1, 0, 0, 1, 10, 0);
    detector->updateTransform(shift);
    EXPECT_EQ(vertices(list)[1].x, 0) << "inactive";
    detector->setActive(true);
    detector->updateTransform(shift);
    // Vertex 1, (4, 0) in the data, moves to 4 + 10 = 14.
    EXPECT_EQ(vertices(list)[1].x, 14);
    EXPECT_EQ(static_cast<CCContourVertex2*>(contour->vertexList.objectAtIndex(1))->x, 4) << "the data is kept";
    // Drains the objects autoreleased by the create calls above.
    CCPoolManager::sharedPoolManager()->pop();
}

} // namespace
} // namespace armature_display_test
} // namespace armaturestage
