// Frame animations and their cache: durations and copies, animation lists
// of formats 1 and 2 with the sheets they name, malformed lists, and
// dispose and restore through the sprite frames.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/sprite_nodes/CCAnimation.h"
#include "engine/sprite_nodes/CCAnimationCache.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"
#include "tests/engine/sprite_nodes/SpriteTestSupport.h"
#include "tests/support/LogCapture.h"

namespace cc_animation_test {

using namespace engine;
using namespace spritetest;
using texturetest::TempDir;

namespace {

// Fixture for the animation tests. Each test starts with art/sheet.plist and art/sheet.png written
// to a temporary directory, and TearDown purges both shared caches. The frame names plain.png,
// rotated.png and trimmed.png resolve through that sheet, while gone.png is expected not to
// resolve.
class AnimationTest : public texturetest::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // gtest skips the test body after a fatal failure in SetUp, so the files are simply not
        // written.
        if (HasFatalFailure()) {
            return;
        }
        filetest::writeFile(dir.file("art/sheet.plist"), sheetPlist(2, "sheet.png"));
        texturetest::writePNG(dir.file("art/sheet.png"), 64, 64, sheetPixels());
    }
    void TearDown() override
    {
        // Both shared caches are emptied after every test, so the zero counts of animationCount
        // and frameCount that later tests expect hold at their start.
        CCAnimationCache::purgeSharedAnimationCache();
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        GLTest::TearDown();
    }

    CCAnimationCache* cache() { return CCAnimationCache::sharedAnimationCache(); }

    // An animation list in art/, naming art/sheet.plist relative to itself.
    std::string list(const std::string& name, const std::string& animations, const std::string& properties)
    {
        // The animations dictionary is always present. Passing an empty properties string leaves
        // out the properties key altogether, which the bare-list test relies on to get format 1
        // with no sprite sheets.
        std::string body = "<key>animations</key><dict>" + animations + "</dict>";
        if (!properties.empty()) {
            body += "<key>properties</key><dict>" + properties + "</dict>";
        }
        // Returns the written path. The malformed-list loop writes every case under the same name,
        // bad.plist.
        return filetest::writeFile(dir.file("art/" + name), plistDocument(body));
    }

    TempDir dir;
};

// The properties entry naming the sheet; the name is resolved relative to the list's own
// directory, art/.
const char* const kSheets = "<key>spritesheets</key><array><string>sheet.plist</string></array>";

// i must be below the animation's frame count; the element is cast to CCAnimationFrame without a
// check.
CCSpriteFrame* frameOf(CCAnimation* animation, unsigned int i)
{
    return static_cast<CCAnimationFrame*>(animation->getFrames()->objectAtIndex(i))->getSpriteFrame();
}

TEST_F(AnimationTest, DurationIsUnitsTimesDelayAndCopiesShareFrames)
{
    CCSpriteFrame* sprite = CCSpriteFrame::create("x.png", CCRect(0, 0, 1, 1));
    CCArray* frames = CCArray::create();
    for (float units : {1.0f, 2.0f, 1.0f}) {
        // The array takes its own reference in addObject, so releasing here leaves the array as
        // the only owner.
        CCAnimationFrame* frame = new CCAnimationFrame();
        frame->initWithSpriteFrame(sprite, units, nullptr);
        frames->addObject(frame);
        frame->release();
    }
    // Delay units 1 + 2 + 1 make 4, and 4 × 0.1 gives a duration of 0.4; the 2 loops do not enter
    // the duration.
    CCAnimation* animation = CCAnimation::create(frames, 0.1f, 2);
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 4.0f);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.4f);
    EXPECT_EQ(animation->getLoops(), 2u);

    animation->setRestoreOriginalFrame(true);
    // The animation copy shares its frame objects: index 1 is the very same pointer. It also keeps
    // the restore flag.
    CCAnimation* copy = static_cast<CCAnimation*>(animation->copy());
    EXPECT_EQ(copy->getFrames()->objectAtIndex(1), animation->getFrames()->objectAtIndex(1));
    EXPECT_TRUE(copy->getRestoreOriginalFrame());
    EXPECT_FLOAT_EQ(copy->getDuration(), 0.4f);
    copy->release();

    // Copying a single animation frame goes deeper than the animation copy: its sprite frame is a
    // new object with the same texture name.
    CCAnimationFrame* frameCopy = static_cast<CCAnimationFrame*>(
        static_cast<CCAnimationFrame*>(animation->getFrames()->objectAtIndex(0))->copy());
    EXPECT_NE(frameCopy->getSpriteFrame(), sprite);
    EXPECT_EQ(frameCopy->getSpriteFrame()->getTexname(), "x.png");
    frameCopy->release();

    // One frame from create plus one from addSpriteFrame, each one unit of 0.5, gives 1.0. Loops
    // default to 1.
    CCAnimation* simple = CCAnimation::createWithSpriteFrames(CCArray::createWithObject(sprite), 0.5f);
    simple->addSpriteFrame(sprite);
    EXPECT_FLOAT_EQ(simple->getDuration(), 1.0f);
    EXPECT_EQ(simple->getLoops(), 1u);
}

TEST_F(AnimationTest, ListsOfBothFormatsLoadTheirSheetsAndFrames)
{
    // Format 1 lists frames by name. In walk, gone.png is dropped, leaving 2 frames of 0.25 (0.5
    // in all), and rotated.png moves to index 1. empty loses its only frame and noframes has none,
    // so neither is kept.
    list("walk.plist",
         "<key>walk</key><dict><key>delay</key><real>0.25</real><key>frames</key><array>"
         "<string>plain.png</string><string>gone.png</string><string>rotated.png</string></array></dict>"
         "<key>empty</key><dict><key>delay</key><real>0.25</real><key>frames</key><array>"
         "<string>gone.png</string></array></dict>"
         "<key>noframes</key><dict><key>delay</key><real>1</real></dict>",
         std::string("<key>format</key><integer>1</integer>") + kSheets);
    cache()->addAnimationsWithFile(dir.file("art/walk.plist").c_str());
    CCAnimation* walk = cache()->animationByName("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->getFrames()->count(), 2u);
    EXPECT_FLOAT_EQ(walk->getDuration(), 0.5f);
    EXPECT_EQ(frameOf(walk, 1), CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("rotated.png"));
    EXPECT_EQ(cache()->animationByName("empty"), nullptr) << "format 1 keeps no animation without frames";
    EXPECT_EQ(cache()->animationByName("noframes"), nullptr);

    // In format 2, trimmed.png counts 2 units at 0.1, giving 0.2. The missing gone.png frame is
    // dropped together with its 5 units. Its notification dictionary becomes the frame's user
    // info.
    list("run.plist",
         "<key>run</key><dict><key>delayPerUnit</key><real>0.1</real><key>loops</key><integer>3</integer>"
         "<key>restoreOriginalFrame</key><true/><key>frames</key><array>"
         "<dict><key>spriteframe</key><string>trimmed.png</string><key>delayUnits</key><real>2</real>"
         "<key>notification</key><dict><key>step</key><string>left</string></dict></dict>"
         "<dict><key>spriteframe</key><string>gone.png</string><key>delayUnits</key><real>5</real></dict>"
         "</array></dict>"
         "<key>none</key><dict><key>delayPerUnit</key><real>0.1</real><key>frames</key><array>"
         "<dict><key>spriteframe</key><string>gone.png</string></dict></array></dict>",
         std::string("<key>format</key><integer>2</integer>") + kSheets);
    cache()->addAnimationsWithFile(dir.file("art/run.plist").c_str());
    CCAnimation* run = cache()->animationByName("run");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->getLoops(), 3u);
    EXPECT_TRUE(run->getRestoreOriginalFrame());
    EXPECT_FLOAT_EQ(run->getDuration(), 0.2f);
    CCAnimationFrame* step = static_cast<CCAnimationFrame*>(run->getFrames()->objectAtIndex(0));
    ASSERT_NE(step->getUserInfo(), nullptr);
    EXPECT_STREQ(step->getUserInfo()->valueForKey("step")->getCString(), "left");
    // Unlike format 1, format 2 keeps an animation whose frames all failed to resolve; it has zero
    // frames and the default of 1 loop.
    CCAnimation* none = cache()->animationByName("none");
    ASSERT_NE(none, nullptr) << "format 2 keeps it, empty";
    EXPECT_EQ(none->getFrames()->count(), 0u);
    EXPECT_EQ(none->getLoops(), 1u);

    // A sprite shows a frame of a cached animation.
    CCSprite* sprite = CCSprite::create();
    // The animation is looked up in the shared cache by name; index 1 is the rotated.png frame.
    sprite->setDisplayFrameWithAnimationName("walk", 1);
    EXPECT_TRUE(sprite->isFrameDisplayed(frameOf(walk, 1)));
}

TEST_F(AnimationTest, AListWithoutPropertiesIsFormatOneAndLoadsNoSheet)
{
    // With no properties the list is read as format 1 and no sheet is loaded, so plain.png is
    // unknown and the animation is dropped.
    list("bare.plist",
         "<key>a</key><dict><key>delay</key><real>1</real><key>frames</key><array>"
         "<string>plain.png</string></array></dict>",
         "");
    cache()->addAnimationsWithFile(dir.file("art/bare.plist").c_str());
    EXPECT_EQ(CCSpriteFrameCache::sharedSpriteFrameCache()->frameCount(), 0u);
    EXPECT_EQ(cache()->animationByName("a"), nullptr);

    // Once the sheet has been loaded by hand, the same list yields the animation with its one
    // frame.
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(dir.file("art/sheet.plist").c_str());
    cache()->addAnimationsWithFile(dir.file("art/bare.plist").c_str());
    ASSERT_NE(cache()->animationByName("a"), nullptr);
    EXPECT_EQ(cache()->animationByName("a")->getFrames()->count(), 1u);
}

TEST_F(AnimationTest, MalformedListsAddNothingAndLogOnce)
{
    const std::string f2 = std::string("<key>format</key><integer>2</integer>") + kSheets;
    const std::string goodFrame = "<dict><key>spriteframe</key><string>plain.png</string></dict>";
    // Each case gives the animations and properties to write, plus a text that the single logged
    // line must contain exactly once.
    struct Case {
        const char* name;
        std::string animations;
        std::string properties;
        const char* says;
    };
    // Cases with empty properties go through the format 1 path, where a frame must be a name
    // string. Every other case uses format 2 with a valid sheet, so the failure comes from the
    // animations alone.
    const Case cases[] = {
        {"format 3", "<key>a</key><dict><key>frames</key><array/></dict>",
         std::string("<key>format</key><integer>3</integer>") + kSheets, "format 3"},
        {"negative loops", "<key>a</key><dict><key>loops</key><integer>-1</integer><key>frames</key><array>" +
                               goodFrame + "</array></dict>",
         f2, "\"loops\" is not a whole number"},
        {"fractional loops", "<key>a</key><dict><key>loops</key><real>1.5</real><key>frames</key><array>" +
                                 goodFrame + "</array></dict>",
         f2, "\"loops\" is not a whole number"},
        {"negative delay", "<key>a</key><dict><key>delayPerUnit</key><real>-1</real><key>frames</key><array>" +
                               goodFrame + "</array></dict>",
         f2, "\"delayPerUnit\" is negative"},
        {"delay text", "<key>a</key><dict><key>delay</key><string>soon</string><key>frames</key><array/></dict>",
         "", "not a number"},
        {"negative units",
         "<key>a</key><dict><key>frames</key><array><dict><key>spriteframe</key><string>plain.png</string>"
         "<key>delayUnits</key><real>-2</real></dict></array></dict>",
         f2, "\"delayUnits\" is negative"},
        {"frames not an array", "<key>a</key><dict><key>frames</key><string>x</string></dict>", f2,
         "\"frames\" is not an array"},
        {"frame not a dictionary", "<key>a</key><dict><key>frames</key><array><string>x</string></array></dict>", f2,
         "not a dictionary"},
        {"frame name not text", "<key>a</key><dict><key>frames</key><array><dict/></array></dict>", "",
         "frame name that is not text"},
        {"notification not a dictionary",
         "<key>a</key><dict><key>frames</key><array><dict><key>spriteframe</key><string>plain.png</string>"
         "<key>notification</key><string>x</string></dict></array></dict>",
         f2, "\"notification\" is not a dictionary"},
        {"sheet not text", "<key>a</key><dict><key>frames</key><array/></dict>",
         "<key>format</key><integer>2</integer><key>spritesheets</key><array><dict/></array>",
         "sprite sheet that is not text"},
    };
    for (const Case& c : cases) {
        // Labels any failure with the case name.
        SCOPED_TRACE(c.name);
        list("bad.plist", c.animations, c.properties);
        // Created after the list is written, so it sees only the lines logged while the list
        // loads.
        testsupport::LogCapture log;
        cache()->addAnimationsWithFile(dir.file("art/bad.plist").c_str());
        EXPECT_EQ(cache()->animationCount(), 0u);
        // The list is rejected before its sheet is loaded, even though the sheet itself is valid.
        EXPECT_EQ(CCSpriteFrameCache::sharedSpriteFrameCache()->frameCount(), 0u) << "no sheet loaded either";
        EXPECT_EQ(log.lines().size(), 1u);
        // On failure, prints the first captured line to show what was actually logged.
        EXPECT_EQ(log.count(c.says), 1) << (log.lines().empty() ? "" : log.lines()[0]);
    }
    // Without "animations" nothing is added either.
    filetest::writeFile(dir.file("art/none.plist"), plistDocument("<key>properties</key><dict/>"));
    testsupport::LogCapture log;
    cache()->addAnimationsWithFile(dir.file("art/none.plist").c_str());
    EXPECT_EQ(log.count("no \"animations\""), 1);
}

TEST_F(AnimationTest, DisposeAndRestoreGoThroughTheSpriteFrames)
{
    list("run.plist",
         "<key>run</key><dict><key>delayPerUnit</key><real>0.1</real><key>frames</key><array>"
         "<dict><key>spriteframe</key><string>plain.png</string><key>delayUnits</key><real>1</real></dict>"
         "</array></dict>",
         std::string("<key>format</key><integer>2</integer>") + kSheets);
    cache()->addAnimationsWithFile(dir.file("art/run.plist").c_str());
    endFrame();  // the caches are now the only owners
    CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    CCAnimation* run = cache()->animationByName("run");
    // The frame object taken here is checked through both the dispose and the restore steps below.
    CCSpriteFrame* plain = frameOf(run, 0);

    // The animation holds its frame, so the frame pass leaves it; the
    // animation pass disposes it through the animation.
    frames->disposeUnusedSpriteFrames();
    EXPECT_FALSE(plain->isDisposed());
    // A frame that no animation holds can still be looked up by name after the frame pass.
    EXPECT_TRUE(frames->spriteFrameByName("rotated.png") != nullptr);
    cache()->disposeUnusedAnimations();
    EXPECT_TRUE(run->isDisposed());
    EXPECT_TRUE(plain->isDisposed());

    // Looking the animation up restores it; the frame resolves its texture
    // by name without holding it.
    EXPECT_EQ(cache()->animationByName("run"), run);
    EXPECT_FALSE(run->isDisposed());
    EXPECT_FALSE(plain->isDisposed());
    EXPECT_NE(plain->getTexture(), nullptr);

    // An animation somebody else holds is left alone.
    run->retain();
    cache()->disposeUnusedAnimations();
    EXPECT_FALSE(run->isDisposed());
    run->release();
}

} // namespace

} // namespace cc_animation_test
