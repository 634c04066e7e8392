// Sprites from descriptors (the refused ones give no sprite), looping
// animations from frame patterns and animation names, the box of an
// animation's frames, hero head icons, and the named animations with their
// scale map and effect cap.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Classes/CPAnimate.h"
#include "Classes/CPObjectPool.h"
#include "Classes/CPSprite.h"
#include "Classes/SpriteBuilders.h"
#include "engine/actions/CCActionAnimate.h"
#include "engine/CCScheduler.h"
#include "engine/actions/CCActionManager.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/sprite_nodes/CCAnimation.h"
#include "engine/sprite_nodes/CCAnimationCache.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/textures/CCTextureCache.h"
#include "tests/extensions/studio/gui/LeafWidgetTestSupport.h"
#include "tests/support/LogCapture.h"

namespace sprite_builders_test {

using namespace engine;

namespace {

// Fixture that loads one solid texture, registers named frames cut from it and builds trimmed
// animations from it; the sprite, animation and head-icon tests all draw on these frames.
class SpriteBuildersTest : public widgettest::LeafWidgetTest {
protected:
    void SetUp() override
    {
        widgettest::LeafWidgetTest::SetUp();
        if (HasFatalFailure()) return;
        // The picture's path is used twice: as a texture key here and as a plain-file descriptor
        // in the cases below, where it gives a 40 x 20 sprite.
        picture = images.solid("pic.png", 40, 20, widgettest::kRedRGBA);
        CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(picture.c_str());
        ASSERT_NE(texture, nullptr);
        frames = CCSpriteFrameCache::sharedSpriteFrameCache();
        // All five names share one 16 x 12 rect. hero_3.jpg and f_2.png are not registered, so the
        // head and pattern tests can check that a missing frame is refused or skipped.
        for (const char* name : {"icon", "hero_0.jpg", "hero_5.jpg", "f_1.png", "f_3.png"})
            frames->addSpriteFrame(CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 16, 12)), name);
        tex = texture;
    }
    void TearDown() override
    {
        // Pooled objects outlive a test's director; the next test starts with
        // empty pools.
        ClearCPObjectPool();
        widgettest::LeafWidgetTest::TearDown();
    }

    // An animation of two trimmed frames: 100 x 100 with a 20 x 30 rect
    // shifted (10, 0), and 120 x 80 with a 40 x 10 rect shifted (-20, -30).
    CCAnimation* trimmedAnimation()
    {
        CCArray* list = CCArray::create();
        // With the rect centred on the 100 x 100 frame and then moved by (10, 0), its centre is
        // (60, 50) and its corners are (50, 35)..(70, 65), the first corners named in the
        // touch-box test.
        list->addObject(CCSpriteFrame::createWithTexture(tex, CCRect(0, 0, 20, 30), false, CCPoint(10, 0),
                                                         CCSize(100, 100)));
        list->addObject(CCSpriteFrame::createWithTexture(tex, CCRect(0, 0, 40, 10), false, CCPoint(-20, -30),
                                                         CCSize(120, 80)));
        // 0.1 s per frame; the touch-box test reads only the frames' geometry, not their timing.
        return CCAnimation::createWithSpriteFrames(list, 0.1f);
    }

    std::string picture;
    CCTexture2D* tex = nullptr;
    CCSpriteFrameCache* frames = nullptr;
};

TEST_F(SpriteBuildersTest, DescriptorsGiveSpritesOrNothing)
{
    // Flip codes, traced through the cases: 1 flips X, 2 flips Y, 3 flips both, and 0 flips
    // neither. The last colon field is the scale, and a block after a comma becomes one child
    // sprite.
    struct Case {
        std::string descriptor;
        bool made;
        CCSize size;
        bool flipX, flipY;
        float scale;
        int children;
    } cases[] = {
        {picture, true, CCSize(40, 20), false, false, 1, 0},
        {"sheet:icon", true, CCSize(16, 12), false, false, 1, 0},
        {"sheet.plist:icon:1:0.5", true, CCSize(16, 12), true, false, 0.5f, 0},
        {"sheet:icon:3", true, CCSize(16, 12), true, true, 1, 0},
        {"sheet:icon:2:2," + picture, true, CCSize(16, 12), false, true, 2, 1},
        {"sheet:icon:0:1,", true, CCSize(16, 12), false, false, 1, 0},
        {picture + ",sheet:icon,sheet:icon", true, CCSize(40, 20), false, false, 1, 1},
        // The child that cannot be made is left out.
        {picture + ",/no/such.png", true, CCSize(40, 20), false, false, 1, 0},
        // Refused: no sprite, no crash.
        {"/no/such.png", false, CCSize(), false, false, 1, 0},
        {"sheet:nosuchframe", false, CCSize(), false, false, 1, 0},
        {"", false, CCSize(), false, false, 1, 0},
        {",", false, CCSize(), false, false, 1, 0},
        {":::", false, CCSize(), false, false, 1, 0},
    };
    for (const Case& c : cases) {
        testsupport::LogCapture log;
        CPSprite* s = CreateSprite(c.descriptor);
        // An ASSERT here stops the whole test at the first case whose made-or-refused result is
        // wrong, so the cases after it are not checked.
        ASSERT_EQ(s != nullptr, c.made) << c.descriptor;
        if (!s) {
            // At least one line, not exactly one, because a descriptor with several bad fields may
            // log more than once.
            EXPECT_GE(log.count("cannot be made"), 1) << c.descriptor;
            continue;
        }
        EXPECT_FLOAT_EQ(s->getContentSize().width, c.size.width) << c.descriptor;
        EXPECT_FLOAT_EQ(s->getContentSize().height, c.size.height) << c.descriptor;
        EXPECT_EQ(s->isFlipX(), c.flipX) << c.descriptor;
        EXPECT_EQ(s->isFlipY(), c.flipY) << c.descriptor;
        EXPECT_FLOAT_EQ(s->getScaleX(), c.scale) << c.descriptor;
        EXPECT_FLOAT_EQ(s->getAnchorPoint().x, 0.5f);
        ASSERT_EQ(static_cast<int>(s->getChildrenCount()), c.children) << c.descriptor;
        if (c.children) {
            CCNode* child = static_cast<CCNode*>(s->getChildren()->objectAtIndex(0));
            // The child sits at its parent's centre: for picture + ",sheet:icon" the parent is 40
            // x 20, so the child is at (20, 10).
            EXPECT_FLOAT_EQ(child->getPositionX(), c.size.width / 2) << c.descriptor;
            EXPECT_FLOAT_EQ(child->getPositionY(), c.size.height / 2) << c.descriptor;
            // In picture + ",sheet:icon,sheet:icon" the third block gives neither a second child
            // nor a grandchild.
            EXPECT_EQ(child->getChildrenCount(), 0u) << "blocks after the second are ignored";
        }
    }
}

TEST_F(SpriteBuildersTest, TheTouchBoxCoversEveryFrameAroundTheCentre)
{
    CCAnimate* animate = CCAnimate::create(trimmedAnimation());
    const CCRect box = CalcTouchRect(animate);
    // Corners (50, 35)..(70, 65) and, on the grown 120 x 100 frame,
    // (20, 15)..(60, 25): the union less half of 120 x 100.
    EXPECT_FLOAT_EQ(box.origin.x, -40);
    // The union spans x 20..70 and y 15..65, so it is 50 x 50. Less half of 120 x 100, which is
    // (60, 50), its origin is (-40, -35).
    EXPECT_FLOAT_EQ(box.origin.y, -35);
    EXPECT_FLOAT_EQ(box.size.width, 50);
    EXPECT_FLOAT_EQ(box.size.height, 50);

    // An animation with no frames and a null action both give a zero-sized box, not a crash.
    const CCRect none = CalcTouchRect(CCAnimate::create(CCAnimation::create()));
    EXPECT_FLOAT_EQ(none.size.width, 0);
    EXPECT_FLOAT_EQ(CalcTouchRect(nullptr).size.width, 0);
}

TEST_F(SpriteBuildersTest, AnimationsComeFromFramePatternsAndNames)
{
    // f_2 is missing and skipped.
    CCAnimation* frames3 = CreateAnimationOnly("f_%d.png", nullptr, 0.25f, 3);
    // A count of 3 tries f_1.png to f_3.png; only f_1 and f_3 exist, so two frames are left.
    ASSERT_NE(frames3, nullptr);
    EXPECT_EQ(frames3->getFrames()->count(), 2u);
    EXPECT_FLOAT_EQ(frames3->getDelayPerUnit(), 0.25f);
    // When no frame matches, the animation is still made, with no frames; it is not nullptr.
    EXPECT_EQ(CreateAnimationOnly("none_%d.png", nullptr, 0.1f, 4)->getFrames()->count(), 0u);

    CPSprite* looping = CreateAnimation("f_%d.png", nullptr, 0.25f, 3);
    ASSERT_NE(looping, nullptr);
    // CreateAnimation starts exactly one action on the sprite it returns: the looping animation.
    EXPECT_EQ(looping->numberOfRunningActions(), 1u);
    // Its running action holds it until it is shown and taken away again.
    scene->addChild(looping);

    CCAnimationCache::sharedAnimationCache()->addAnimation(trimmedAnimation(), "walk");
    CPSprite* walk = CreateAnimation(std::string("walk"));
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->numberOfRunningActions(), 1u);
    // A named animation's sprite takes the 50 x 50 size of its frames' common box, the same box
    // CalcTouchRect gave.
    EXPECT_FLOAT_EQ(walk->getContentSize().width, 50);
    EXPECT_FLOAT_EQ(walk->getContentSize().height, 50);
    scene->addChild(walk);
    walk->setPosition(CCPoint(300, 300));
    // Two passes of the main loop step the walk animation on screen, so its frames are displayed
    // at least once.
    director->mainLoop();
    director->mainLoop();

    testsupport::LogCapture log;
    EXPECT_EQ(CreateAnimation(std::string("nosuch")), nullptr);
    EXPECT_EQ(CreateAnimation(std::string("nosheet:nosuch")), nullptr);
    // Each failing name logs exactly one "nothing plays" line, with or without a sheet prefix.
    EXPECT_EQ(log.count("nothing plays"), 2) << "one line each";
}

TEST_F(SpriteBuildersTest, HeroHeadsByIndexRaceAndSex)
{
    // Index 2 with a second argument of 1 shows hero_5.jpg, scaled to 1.35. Indexes 6 and -1 both
    // show hero_0.jpg.
    CPSprite* head = MakeHeroHeadIcon(2, 1);
    ASSERT_NE(head, nullptr);
    EXPECT_FLOAT_EQ(head->getScale(), 1.35f);
    EXPECT_TRUE(head->isFrameDisplayed(frames->spriteFrameByName("hero_5.jpg")));
    EXPECT_TRUE(MakeHeroHeadIcon(6)->isFrameDisplayed(frames->spriteFrameByName("hero_0.jpg")));
    EXPECT_TRUE(MakeHeroHeadIcon(-1)->isFrameDisplayed(frames->spriteFrameByName("hero_0.jpg")));
    // The capture keeps the failure line that the unloaded hero_3.jpg causes.
    testsupport::LogCapture log;
    EXPECT_EQ(MakeHeroHeadIcon(1), nullptr) << "hero_3.jpg is not loaded";
}

// Writes scalemap.txt beside the picture, puts it on the search path and caches the ehit and walk
// animations, so named creates find both.
class NamedAnimationTest : public SpriteBuildersTest {
protected:
    void SetUp() override
    {
        SpriteBuildersTest::SetUp();
        if (HasFatalFailure()) return;
        // The scale map is read from the search paths on the first create.
        const std::string dir = picture.substr(0, picture.rfind('/') + 1);
        FILE* f = fopen((dir + "scalemap.txt").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Tab separates name and scale. The line with no tab is skipped, the \r before each \n is
        // dropped, and the final line needs no line end. The second walk line replaces the first,
        // so the map holds two names.
        fputs("ehit\t1.5\r\nno tab here\nwalk\t2\r\nwalk\t0.5", f);
        fclose(f);
        scalemap = dir + "scalemap.txt";
        CCFileUtils::sharedFileUtils()->addSearchPath(dir.c_str());
        // The map is read once per process; a test binary runs many tests.
        cpPoolSet().scaleMapLoaded = false;
        cpPoolSet().scaleMap.clear();
        for (const char* name : {"ehit", "walk"}) CCAnimationCache::sharedAnimationCache()->addAnimation(trimmedAnimation(), name);
    }
    void TearDown() override
    {
        // The file is removed so that no later test finds a scale map on the search path.
        std::remove(scalemap.c_str());
        SpriteBuildersTest::TearDown();
    }
    std::string scalemap;
};

TEST_F(NamedAnimationTest, TheScaleMapGivesPooledSpritesTheirBaseScale)
{
    // This first create reads the scale map; the asserts below check what it stored.
    CPAnimate* walk = CPAnimate::createAnimateByName("walk", "walk.plist", nullptr);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->getName(), "walk");
    const std::map<std::string, float>& map = cpPoolSet().scaleMap;
    EXPECT_EQ(map.size(), 2u);
    EXPECT_FLOAT_EQ(map.at("walk"), 0.5f) << "the later line wins";
    EXPECT_FLOAT_EQ(map.at("ehit"), 1.5f) << "a Windows line end is dropped";

    // On a pooled sprite off screen: no sound, but the scale.
    CPSprite* sprite = CPSprite::createWithTexture(tex);
    sprite->setPosition(CCPoint(-500, -500));
    sprite->setScale(2);
    scene->addChild(sprite);
    sprite->runAction(walk);
    // On a CPSprite the action sets base scale 0.5 from the map, and scaleX reads 1.0 once the
    // action starts, not the 2 set before.
    EXPECT_FLOAT_EQ(sprite->getBaseScale(), 0.5f);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.0f);

    // Any other node keeps its scale.
    CCSprite* plain = CCSprite::createWithTexture(tex);
    scene->addChild(plain);
    plain->runAction(CPAnimate::createAnimateByName("walk", nullptr, nullptr));
    // The plain sprite was never scaled, so 1.0 shows that the map's 0.5 was not applied to it.
    EXPECT_FLOAT_EQ(plain->getScaleX(), 1.0f);

    // Names: the file without its last extension; none without a file.
    EXPECT_EQ(CPAnimate::createAnimateByName("walk", "a.b.plist", nullptr)->getName(), "a.b");
    EXPECT_EQ(CPAnimate::createAnimateByName("walk", nullptr, "boom")->getSound(), "boom");
    // No name gives nullptr. So does an unknown name whose plist cannot be found.
    EXPECT_EQ(CPAnimate::createAnimateByName(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(CPAnimate::createAnimateByName("nosuch", "/no/such.plist", nullptr), nullptr);
}

TEST_F(NamedAnimationTest, EffectsAreCappedAtAHundredLiveOnes)
{
    std::vector<CPAnimate*> live;
    for (unsigned int i = 0; i < CPAnimate::kEffectCap; ++i) {
        CPAnimate* a = CPAnimate::createAnimateByName("ehit", nullptr, nullptr);
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isEffect());
        // Each effect is retained so that the pool cannot recycle it, keeping the live count at
        // the cap.
        a->retain();
        live.push_back(a);
    }
    EXPECT_EQ(cpPoolSet().liveEffectCount, 100u);

    // Over the cap: nothing to play, done at once, no frame changed.
    CPAnimate* idle = CPAnimate::createAnimateByName("ehit", nullptr, nullptr);
    ASSERT_NE(idle, nullptr);
    // Past the cap, an action is still returned, but it has no animation and is not an effect, so
    // the live count does not rise.
    EXPECT_EQ(idle->getAnimation(), nullptr);
    EXPECT_FALSE(idle->isEffect());
    CPSprite* target = CPSprite::createWithTexture(tex);
    scene->addChild(target);
    CCSpriteFrame* before = target->displayFrame();
    target->runAction(idle);
    // Two scheduler steps of 1/24 s let the empty action finish and be removed, leaving the frame
    // shown before.
    director->getScheduler()->update(1.0f / 24);
    director->getScheduler()->update(1.0f / 24);
    EXPECT_EQ(target->numberOfRunningActions(), 0u);
    EXPECT_TRUE(target->isFrameDisplayed(before));
    EXPECT_EQ(cpPoolSet().liveEffectCount, 100u);

    // Other names are not capped.
    CPAnimate* walk = CPAnimate::createAnimateByName("walk", nullptr, nullptr);
    ASSERT_NE(walk, nullptr);
    EXPECT_NE(walk->getAnimation(), nullptr);

    // An effect let go of counts down when its pool recycles it.
    live.back()->release();
    live.pop_back();
    for (int frame = 0; frame < 3; ++frame) UpdateCPObjectPool();
    EXPECT_EQ(cpPoolSet().liveEffectCount, 99u);
    CPAnimate* again = CPAnimate::createAnimateByName("ehit", nullptr, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->getAnimation(), nullptr);
    // This drops the retains still held on the 99 effects kept above.
    for (CPAnimate* a : live) a->release();
}

} // namespace

} // namespace sprite_builders_test
