// Sprite sheets of every format: the frames they give (exact rectangles,
// offsets and original sizes), sprites made from them read back headless,
// aliases and removal, and malformed sheets that load nothing.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CCDirector.h"
#include "engine/base/CCDictionary.h"
#include "engine/sprite_nodes/CCAnimationCache.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"
#include "tests/engine/sprite_nodes/SpriteTestSupport.h"
#include "tests/support/LogCapture.h"

namespace cc_sprite_frame_cache_test {

using namespace engine;
using namespace spritetest;
using texturetest::TempDir;

namespace {

// Before each test, a fresh temporary directory gets a 64 x 64 sheet.png that every plist below
// names. TearDown purges the animation cache and then the sprite frame cache, so no frame outlives
// its test.
class SheetTest : public texturetest::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // A fatal failure in the GL setup skips the test body anyway, so the PNG is not written.
        if (HasFatalFailure()) {
            return;
        }
        texturetest::writePNG(dir.file("sheet.png"), 64, 64, sheetPixels());
    }
    void TearDown() override
    {
        CCAnimationCache::purgeSharedAnimationCache();
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        GLTest::TearDown();
    }

    std::string sheet(const std::string& name, const std::string& text)
    {
        return filetest::writeFile(dir.file(name), text);
    }

    CCSpriteFrameCache* cache() { return CCSpriteFrameCache::sharedSpriteFrameCache(); }

    TempDir dir;
};

// One frame as a sheet should describe it. Every field is in pixels: the rectangle in the sheet,
// whether it is stored turned, the trim offset and the untrimmed size.
struct ExpectedFrame {
    const char* key;
    CCRect rect;
    bool rotated;
    CCPoint offset;
    CCSize original;
};

// Four 16 x 8 frames lie side by side in the sheet's top eight rows. Formats 0 and 1 give only the
// two unrotated ones. The trimmed pair were cut from 32 x 32 pictures.
const ExpectedFrame kExpected[] = {
    {"plain.png", CCRect(0, 0, 16, 8), false, CCPoint(0, 0), CCSize(16, 8)},
    {"rotated.png", CCRect(16, 0, 16, 8), true, CCPoint(0, 0), CCSize(16, 8)},
    {"trimmed.png", CCRect(32, 0, 16, 8), false, CCPoint(4, -2), CCSize(32, 32)},
    {"rotated_trimmed.png", CCRect(48, 0, 16, 8), true, CCPoint(-3, 5), CCSize(32, 32)},
};

// Where the picture lands in a sprite of the frame placed with its
// content's bottom left corner at the origin: centred in the original
// size, moved by the offset.
CCPoint pictureOrigin(const ExpectedFrame& f)
{
    // For trimmed.png this gives x = 4 + (32 - 16) / 2 = 12 and y = -2 + (32 - 8) / 2 = 10. For
    // rotated_trimmed.png it gives (5, 17), and for both untrimmed frames (0, 0). All are whole
    // numbers, so the int casts below lose nothing.
    return CCPoint(f.offset.x + (f.original.width - 16) / 2, f.offset.y + (f.original.height - 8) / 2);
}

TEST_F(SheetTest, EveryFormatGivesExactFramesThatDrawTheirPicture)
{
    // Formats 0 and 1 load two frames and formats 2 and 3 load four. The skip at the rotated
    // frames follows the same split.
    for (int format = 0; format <= 3; ++format) {
        SCOPED_TRACE("format " + std::to_string(format));
        const std::string name = "sheet" + std::to_string(format) + ".plist";
        sheet(name, sheetPlist(format, "sheet.png"));
        cache()->addSpriteFramesWithFile(dir.file(name).c_str());
        ASSERT_EQ(cache()->frameCount(), format < 2 ? 2u : 4u);

        for (const ExpectedFrame& e : kExpected) {
            if (format < 2 && e.rotated) {
                continue;
            }
            SCOPED_TRACE(e.key);
            CCSpriteFrame* frame = cache()->spriteFrameByName(e.key);
            ASSERT_NE(frame, nullptr);
            // With a content scale of 1 the rectangle in points equals the one in pixels. The
            // content-scale test checks the scaled case.
            EXPECT_TRUE(frame->getRectInPixels().equals(e.rect));
            EXPECT_TRUE(frame->getRect().equals(e.rect));
            EXPECT_EQ(frame->isRotated(), e.rotated);
            EXPECT_TRUE(frame->getOffsetInPixels().equals(e.offset));
            EXPECT_TRUE(frame->getOriginalSizeInPixels().equals(e.original));
            EXPECT_EQ(frame->getKey(), e.key);
            EXPECT_EQ(frame->getPList(), dir.file(name));
            EXPECT_EQ(frame->getTexname(), dir.file("sheet.png"));

            CCSprite* sprite = CCSprite::createWithSpriteFrame(frame);
            ASSERT_NE(sprite, nullptr);
            // A sprite's content size is the untrimmed original size, not the 16 x 8 rectangle.
            EXPECT_TRUE(sprite->getContentSize().equals(e.original));
            // A zero anchor puts the content's bottom left at the origin, which pictureOrigin
            // assumes.
            sprite->setAnchorPoint(CCPoint(0, 0));
            startFrame();
            drawAlone(sprite);
            const CCPoint o = pictureOrigin(e);
            // The next check looks at x + 17, one pixel past the 16-pixel-wide picture.
            EXPECT_TRUE(quadrantsAre(static_cast<int>(o.x), static_cast<int>(o.y), kUpright));
            // Outside the trimmed picture nothing is drawn.
            EXPECT_TRUE(texturetest::pixelIs(static_cast<int>(o.x) + 17, static_cast<int>(o.y) + 4, 0, 0, 0));
        }
        // Every format uses the same keys, so the frames are cleared before the next format is
        // loaded.
        cache()->removeSpriteFrames();
        endFrame();
    }
}

// Format 3 also lists aliases. A lookup by alias returns the same frame object as a lookup by the
// key.
TEST_F(SheetTest, FormatThreeAliasesResolveToTheSameFrame)
{
    sheet("s.plist", sheetPlist(3, "sheet.png"));
    cache()->addSpriteFramesWithFile(dir.file("s.plist").c_str());
    CCSpriteFrame* byKey = cache()->spriteFrameByName("trimmed.png");
    ASSERT_NE(byKey, nullptr);
    EXPECT_EQ(cache()->spriteFrameByName("alias_trimmed.png"), byKey);

    // Removing by alias removes the frame; the alias resolves again once the
    // sheet is loaded again.
    cache()->removeSpriteFrameByName("alias_trimmed.png");
    EXPECT_EQ(cache()->spriteFrameByName("trimmed.png"), nullptr);
    EXPECT_EQ(cache()->spriteFrameByName("alias_trimmed.png"), nullptr);
    // Once a frame of the sheet is removed, the sheet no longer counts as loaded, so the next add
    // reads the file again.
    EXPECT_FALSE(cache()->isSheetLoaded(dir.file("s.plist").c_str()));
    cache()->addSpriteFramesWithFile(dir.file("s.plist").c_str());
    EXPECT_NE(cache()->spriteFrameByName("alias_trimmed.png"), nullptr);
}

TEST_F(SheetTest, LoadingRulesAndRemoval)
{
    // Without metadata: format 0 and no texture name, so only the form with
    // a texture loads it.
    sheet("bare.plist", sheetPlist(0, ""));
    testsupport::LogCapture log;
    cache()->addSpriteFramesWithFile(dir.file("bare.plist").c_str());
    EXPECT_EQ(cache()->frameCount(), 0u);
    // A sheet with no texture name and no texture argument loads nothing and logs exactly once.
    EXPECT_EQ(log.count("names no texture"), 1);
    // Naming the texture explicitly loads the two unrotated frames of format 0.
    cache()->addSpriteFramesWithFile(dir.file("bare.plist").c_str(), dir.file("sheet.png").c_str());
    EXPECT_EQ(cache()->frameCount(), 2u);

    // A key already cached keeps its first frame.
    CCSpriteFrame* first = cache()->spriteFrameByName("plain.png");
    sheet("again.plist", sheetPlist(1, "sheet.png"));
    cache()->addSpriteFramesWithFile(dir.file("again.plist").c_str());
    // This is the same pointer that bare.plist gave, not a new frame from again.plist.
    EXPECT_EQ(cache()->spriteFrameByName("plain.png"), first);

    // Unused frames go, and the sheets may be read again.
    first->retain();
    cache()->removeUnusedSpriteFrames();
    EXPECT_EQ(cache()->frameCount(), 1u);
    // again.plist lost a frame, so it no longer counts as loaded. Reading it again brings the
    // count back to 2.
    EXPECT_FALSE(cache()->isSheetLoaded(dir.file("again.plist").c_str()));
    first->release();

    cache()->addSpriteFramesWithFile(dir.file("again.plist").c_str());
    EXPECT_EQ(cache()->frameCount(), 2u);
    // Removing by file drops the keys that file lists. That includes plain.png, which was first
    // cached from bare.plist, so nothing remains.
    cache()->removeSpriteFramesFromFile(dir.file("again.plist").c_str());
    EXPECT_EQ(cache()->frameCount(), 0u);
    cache()->addSpriteFramesWithFile(dir.file("again.plist").c_str());
    // addImage returns the cache's texture for sheet.png. Removing by that texture leaves no
    // frames.
    cache()->removeSpriteFramesFromTexture(CCTextureCache::sharedTextureCache()->addImage(dir.file("sheet.png").c_str()));
    EXPECT_EQ(cache()->frameCount(), 0u);
}

TEST_F(SheetTest, PointsArePixelsDividedByTheContentScale)
{
    // At scale 2 the point values are the pixel values halved. For trimmed.png, (32, 0, 16, 8)
    // becomes (16, 0, 8, 4), the offset (4, -2) becomes (2, -1) and the size 32 becomes 16. The
    // in-pixels size stays 32.
    CCDirector::sharedDirector()->setContentScaleFactor(2.0f);
    sheet("s.plist", sheetPlist(1, "sheet.png"));
    cache()->addSpriteFramesWithFile(dir.file("s.plist").c_str());
    CCSpriteFrame* frame = cache()->spriteFrameByName("trimmed.png");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->getRect().equals(CCRect(16, 0, 8, 4)));
    EXPECT_TRUE(frame->getOffset().equals(CCPoint(2, -1)));
    EXPECT_TRUE(frame->getOriginalSize().equals(CCSize(16, 16)));
    EXPECT_TRUE(frame->getOriginalSizeInPixels().equals(CCSize(32, 32)));
    // The scale goes back to 1, the value the other tests compare against.
    CCDirector::sharedDirector()->setContentScaleFactor(1.0f);
}

TEST_F(SheetTest, MalformedSheetsLoadNothingAndLogOnce)
{
    // Each case changes one spot of a valid format 2 sheet, so that only one rule is broken.
    const std::string good = sheetPlist(2, "sheet.png");
    // Only the first occurrence is replaced. If the text is not found, a failure is recorded and
    // the sheet is returned unchanged.
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    // This is the smallest metadata naming sheet.png. It is used by the two cases that are built
    // without the good frames.
    const std::string meta =
        "<key>metadata</key><dict><key>textureFileName</key><string>sheet.png</string></dict>";
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    // 1e30 lies above the int range and -3e9 below it (about -2.1e9), and 2.5 is not whole; all
    // three are rejected. "Beyond" ends at 60 + 16 = 76 > 64. For the rotated case at y 50, a
    // height of 8 would end at 58, inside the sheet, so the expected rejection shows that the
    // turned 16 is what gets checked (66). The non-dictionary frame case re-adds the old dict
    // under the key y, so the document still parses.
    const Case cases[] = {
        {"format 4", replace("<integer>2</integer>", "<integer>4</integer>"), "format 4"},
        {"format not a number", replace("<integer>2</integer>", "<string>two</string>"), "not a number"},
        {"format past the int range", replace("<integer>2</integer>", "<real>1e30</real>"), "is not one of"},
        {"format below the int range", replace("<integer>2</integer>", "<real>-3e9</real>"), "is not one of"},
        {"format with a fraction", replace("<integer>2</integer>", "<real>2.5</real>"), "is not one of"},
        {"negative width", replace("{{0,0},{16,8}}", "{{0,0},{-16,8}}"), "unusable rectangle"},
        {"beyond the texture", replace("{{0,0},{16,8}}", "{{60,0},{16,8}}"), "outside its texture"},
        {"rotated beyond the texture", replace("{{16,0},{16,8}}", "{{16,50},{16,8}}"), "outside its texture"},
        {"rect text", replace("{{0,0},{16,8}}", "{{0,0},{16}}"), "not a rectangle"},
        {"infinite offset", replace("<string>{0,0}</string>", "<string>{1e39,0}</string>"), "not a point"},
        {"huge original size", replace("<string>{16,8}</string>", "<string>{16,1e9}</string>"),
         "unusable original size"},
        {"frame not a dictionary", replace("<key>plain.png</key><dict>", "<key>plain.png</key><string>x</string><key>y</key><dict>"),
         "is not a dictionary"},
        {"frames not a dictionary", plistDocument("<key>frames</key><array/>" + meta), "\"frames\" is not a dictionary"},
        {"no frames", plistDocument(meta), "no \"frames\""},
    };
    // Each bad sheet must load no frame, must not be marked loaded, and must log exactly one line
    // containing the case's phrase.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sheet("bad.plist", c.text);
        testsupport::LogCapture log;
        cache()->addSpriteFramesWithFile(dir.file("bad.plist").c_str());
        EXPECT_EQ(cache()->frameCount(), 0u);
        EXPECT_FALSE(cache()->isSheetLoaded(dir.file("bad.plist").c_str()));
        EXPECT_EQ(log.lines().size(), 1u);
        // On a mismatch, the first captured line is printed so that the actual message shows.
        EXPECT_EQ(log.count(c.says), 1) << (log.lines().empty() ? "" : log.lines()[0]);
    }

    testsupport::LogCapture log;
    // A file that does not exist is reported with its own message.
    cache()->addSpriteFramesWithFile(dir.file("missing.plist").c_str());
    EXPECT_EQ(log.count("not found"), 1);
}

TEST_F(SheetTest, FramesOwnTheirSheetNameAndKey)
{
    sheet("s.plist", sheetPlist(1, "sheet.png"));
    cache()->addSpriteFramesWithFile(dir.file("s.plist").c_str());
    CCSpriteFrame* frame = cache()->spriteFrameByName("plain.png");
    // The retain keeps the frame alive after the cache lets go of it.
    frame->retain();
    // The cache lets go of the frame and the sheet name; the frame's copies
    // stay good.
    cache()->removeSpriteFrames();
    EXPECT_EQ(frame->getKey(), "plain.png");
    EXPECT_EQ(frame->getPList(), dir.file("s.plist"));
    // The copy keeps the key and rectangle even after the original is released.
    CCSpriteFrame* copy = static_cast<CCSpriteFrame*>(frame->copy());
    frame->release();
    EXPECT_EQ(copy->getKey(), "plain.png");
    EXPECT_TRUE(copy->getRectInPixels().equals(CCRect(0, 0, 16, 8)));
    copy->release();
}

} // namespace

} // namespace cc_sprite_frame_cache_test
