// The sprite: flips, tint and fade read back headless, a texture with a
// separate alpha image, quad placement and colours, blending per texture,
// and texture dispose and restore by file and by frame name.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/sprite_nodes/CCAnimationCache.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"
#include "tests/engine/sprite_nodes/SpriteTestSupport.h"
#include "tests/support/GLRecorder.h"
#include "tests/support/LogCapture.h"

namespace cc_sprite_test {

using namespace engine;
using namespace spritetest;
using texturetest::TempDir;

namespace {

// Before each test, the format 2 sheet, with all four frames, is loaded into the shared frame
// cache. TearDown purges both caches.
class SpriteTest : public texturetest::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        texturetest::writePNG(dir.file("sheet.png"), 64, 64, sheetPixels());
        filetest::writeFile(dir.file("sheet.plist"), sheetPlist(2, "sheet.png"));
        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(dir.file("sheet.plist").c_str());
    }
    void TearDown() override
    {
        CCAnimationCache::purgeSharedAnimationCache();
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        GLTest::TearDown();
    }

    // A sprite of the frame with its content's bottom left at the origin.
    CCSprite* spriteOf(const char* frame)
    {
        CCSprite* sprite = CCSprite::createWithSpriteFrameName(frame);
        // EXPECT rather than ASSERT, so that the helper can still return. The anchor is set only
        // on a sprite that was made.
        EXPECT_NE(sprite, nullptr) << frame;
        if (sprite) {
            sprite->setAnchorPoint(CCPoint(0, 0));
        }
        return sprite;
    }

    void draw(CCSprite* sprite)
    {
        // Starts a frame and draws only this sprite, so the read-back shows nothing else.
        startFrame();
        drawAlone(sprite);
    }

    TempDir dir;
};

TEST_F(SpriteTest, FlipsMirrorThePictureOfPlainAndRotatedFrames)
{
    // The colours are RGB only, as quadrantsAre compares them. flipX swaps the first two entries
    // and the last two. flipY swaps the first pair with the second.
    const unsigned int R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF;
    struct Case {
        bool flipX, flipY;
        std::vector<unsigned int> quadrants;
    };
    const Case cases[] = {
        {false, false, {R, G, B, W}},
        {true, false, {G, R, W, B}},
        {false, true, {B, W, R, G}},
        {true, true, {W, B, G, R}},
    };
    // rotated.png is stored turned in the sheet, yet it expects the same quadrants as plain.png,
    // so flips act on the shown picture.
    for (const char* frame : {"plain.png", "rotated.png"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(frame) + (c.flipX ? " flipX" : "") + (c.flipY ? " flipY" : ""));
            CCSprite* sprite = spriteOf(frame);
            sprite->setFlipX(c.flipX);
            sprite->setFlipY(c.flipY);
            draw(sprite);
            EXPECT_TRUE(quadrantsAre(0, 0, c.quadrants));
        }
    }
}

TEST_F(SpriteTest, FlippingATrimmedFrameMirrorsItsOffset)
{
    // Offset (4, -2) in a 32 x 32 picture: the quad at (12, 10); flipped in
    // x the offset becomes (-4, -2) and the quad moves to (4, 10).
    CCSprite* sprite = spriteOf("trimmed.png");
    // This matches pictureOrigin: x = 4 + 8 = 12 and y = -2 + 12 = 10.
    EXPECT_TRUE(sprite->getOffsetPosition().equals(CCPoint(12, 10)));
    sprite->setFlipX(true);
    EXPECT_TRUE(sprite->getOffsetPosition().equals(CCPoint(4, 10)));
    draw(sprite);
    // The picture is mirrored in x, in the same order as the flipX case.
    EXPECT_TRUE(quadrantsAre(4, 10, {0x00FF00, 0xFF0000, 0xFFFFFF, 0x0000FF}));
    sprite->setFlipY(true);
    // With flipY the offset y becomes 2, so y = 2 + 12 = 14.
    EXPECT_TRUE(sprite->getOffsetPosition().equals(CCPoint(4, 14)));
}

TEST_F(SpriteTest, TintAndFadeReadBack)
{
    struct Case {
        const char* name;
        ccColor3B colour;
        GLubyte opacity;
        std::vector<unsigned int> quadrants;
    };
    // A tint multiplies each channel. Red keeps the red quadrant, makes green and blue black, and
    // turns white red. Grey 128 gives 255 * 128 / 255 = 128, which is 0x80, in every lit channel.
    const Case cases[] = {
        {"red tint", ccc3(255, 0, 0), 255, {0xFF0000, 0x000000, 0x000000, 0xFF0000}},
        {"half grey", ccc3(128, 128, 128), 255, {0x800000, 0x008000, 0x000080, 0x808080}},
        // The PNG is premultiplied: the fade darkens the colours too.
        {"half opacity", ccc3(255, 255, 255), 128, {0x800000, 0x008000, 0x000080, 0x808080}},
        {"transparent", ccc3(255, 255, 255), 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCSprite* sprite = spriteOf("plain.png");
        sprite->setColor(c.colour);
        sprite->setOpacity(c.opacity);
        draw(sprite);
        EXPECT_TRUE(quadrantsAre(0, 0, c.quadrants));
    }

    // Opacity 128 on white, opacity modifying the colour: 128 everywhere.
    CCSprite* sprite = spriteOf("plain.png");
    sprite->setOpacity(128);
    // The quad's vertex colours hold the result: white scaled by 128 / 255 gives 128, and alpha is
    // 128.
    const ccV3F_C4B_T2F_Quad quad = sprite->getQuad();
    EXPECT_EQ(quad.tl.colors.r, 128);
    EXPECT_EQ(quad.br.colors.g, 128);
    EXPECT_EQ(quad.bl.colors.a, 128);
}

TEST_F(SpriteTest, BlendingFollowsTheTexture)
{
    // The sheet's PNG texture is premultiplied, so the source factor is GL_ONE and opacity scales
    // the colour.
    CCSprite* premultiplied = spriteOf("plain.png");
    EXPECT_EQ(premultiplied->getBlendFunc().src, static_cast<unsigned int>(GL_ONE));
    EXPECT_TRUE(premultiplied->isOpacityModifyRGB());

    CCImage* image = texturetest::makeImage(4, 4, 0xFFFFFFFF);
    CCTexture2D* straight = new CCTexture2D();
    ASSERT_TRUE(straight->initWithImage(image));
    image->release();
    // A straight-alpha texture gets SRC_ALPHA and ONE_MINUS_SRC_ALPHA, and opacity leaves the
    // colour alone.
    ASSERT_FALSE(straight->hasPremultipliedAlpha()) << "a decoded raw image is not premultiplied";
    CCSprite* sprite = CCSprite::createWithTexture(straight);
    straight->release();
    EXPECT_EQ(sprite->getBlendFunc().src, static_cast<unsigned int>(GL_SRC_ALPHA));
    EXPECT_EQ(sprite->getBlendFunc().dst, static_cast<unsigned int>(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_FALSE(sprite->isOpacityModifyRGB());
    // Only textures made by the texture cache carry a name.
    EXPECT_TRUE(sprite->getTexname().empty()) << "not made by the texture cache";

    // Without a texture: the white 2 x 2 image, shared through the cache.
    CCSprite* white = CCSprite::create();
    ASSERT_NE(white, nullptr);
    ASSERT_NE(white->getTexture(), nullptr);
    EXPECT_EQ(white->getTexture()->getPixelsWide(), 2u);
    // A second sprite without a texture gets the very same texture object.
    EXPECT_EQ(CCSprite::create()->getTexture(), white->getTexture());
}

// An ETC1 file of two 8 x 8 images (colour, then alpha), each made of four
// solid 4 x 4 blocks.
std::string separateAlphaFile(const std::string& path)
{
    // A solid differential block of a 5-bit colour; every pixel takes the
    // +2 modifier of table 0.
    auto block = [](int r5, int g5, int b5) {
        return std::string{static_cast<char>(r5 << 3), static_cast<char>(g5 << 3), static_cast<char>(b5 << 3), 0x02,
                           0, 0, 0, 0};
    };
    std::string file = {'P', 'K', 'M', ' ', '1', '2', 0, 0, 0, 8, 0, 8, 0, 8, 0, 8};
    // Blocks left to right, top row first: red, green / blue, white.
    file += block(31, 0, 0) + block(0, 31, 0) + block(0, 0, 31) + block(31, 31, 31);
    // Alpha: opaque, clear / opaque, about half.
    file += block(31, 31, 31) + block(0, 0, 0) + block(31, 31, 31) + block(16, 16, 16);
    return filetest::writeFile(path, file);
}

TEST_F(SpriteTest, SeparateAlphaTextureDrawsThroughItsAlphaImage)
{
    CCTexture2D* texture =
        CCTextureCache::sharedTextureCache()->addImage(separateAlphaFile(dir.file("alpha.pkm")).c_str());
    ASSERT_NE(texture, nullptr);
    // A texture with a separate alpha image makes the sprite choose the separate-alpha program
    // checked next.
    ASSERT_TRUE(texture->hasSeparateAlpha());
    CCSprite* sprite = CCSprite::createWithTexture(texture);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getShaderProgram(),
              CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture_SeparateAlpha));
    sprite->setAnchorPoint(CCPoint(0, 0));
    // Each 4 x 4 block becomes 8 x 8 pixels. The points read below are the block centres: top row
    // at y 12 and bottom row at y 4, left column at x 4 and right column at x 12.
    sprite->setScale(2.0f);  // 16 x 16 pixels on screen

    testsupport::GLRecorder gl(true);
    draw(sprite);
    // Besides the single draw call, the calls must bind the alpha image's name to GL_TEXTURE_2D
    // (0x0DE1).
    const std::string bindAlpha = "BindTexture(0x0DE1, " + std::to_string(texture->getAlphaName()) + ")";
    EXPECT_EQ(gl.count("DrawArrays"), 1);
    EXPECT_NE(std::find(gl.calls().begin(), gl.calls().end(), bindAlpha), gl.calls().end());
    EXPECT_TRUE(texturetest::pixelIs(4, 12, 255, 2, 2));    // red, opaque
    EXPECT_TRUE(texturetest::pixelIs(12, 12, 0, 0, 0));     // green, clear
    EXPECT_TRUE(texturetest::pixelIs(4, 4, 2, 2, 255));     // blue, opaque
    EXPECT_TRUE(texturetest::pixelIs(12, 4, 137, 137, 137, 14));  // white at about half
}

TEST_F(SpriteTest, DisposeAndRestoreByFileName)
{
    // A sprite made from a file records that path as its texture name. Restore uses it later.
    CCSprite* sprite = CCSprite::create(dir.file("sheet.png").c_str(), CCRect(0, 0, 16, 8));
    ASSERT_NE(sprite, nullptr);
    sprite->retain();
    sprite->setAnchorPoint(CCPoint(0, 0));
    sprite->setFlipX(true);
    sprite->setColor(ccc3(255, 255, 128));
    EXPECT_EQ(sprite->getTexname(), dir.file("sheet.png"));
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    // The count and byte total are taken after the purge. Dispose then lets removeUnusedTextures
    // free exactly one texture.
    const int count = CCTexture2D::getTexCount();
    const unsigned int bytes = CCTexture2D::getTexSize();

    sprite->dispose();
    // The second dispose changes nothing; the count below drops by one only.
    sprite->dispose();
    EXPECT_EQ(sprite->getTexture(), nullptr);
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    EXPECT_EQ(CCTexture2D::getTexCount(), count - 1);
    testsupport::GLRecorder gl(true);
    draw(sprite);
    // A disposed sprite issues no draw call.
    EXPECT_EQ(gl.count("DrawArrays"), 0);

    sprite->restore();
    // Restore reloads the same file, so the count and the byte total return to their earlier
    // values.
    EXPECT_EQ(CCTexture2D::getTexCount(), count);
    EXPECT_EQ(CCTexture2D::getTexSize(), bytes);
    draw(sprite);
    // The flip and the colour survive restore. The quadrants follow the flipX order, and the
    // colour (255, 255, 128) turns white into 0xFFFF80 and blue into 0x000080.
    EXPECT_TRUE(quadrantsAre(0, 0, {0x00FF00, 0xFF0000, 0xFFFF80, 0x000080}));
    sprite->release();
}

TEST_F(SpriteTest, RestoreByFrameNameTakesTheFrameAgain)
{
    CCSprite* sprite = spriteOf("rotated.png");
    sprite->retain();
    // A name ending in ":<frame>" is restored from the frame cache; a ':' at
    // index 1 is a drive letter, not a frame.
    CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("rotated.png");
    CCSpriteFrame* named = CCSpriteFrame::create("sheets:rotated.png", CCRect(0, 0, 1, 1));
    // Showing a frame gives the sprite that frame's name as its texture name.
    sprite->setDisplayFrame(named);
    EXPECT_EQ(sprite->getTexname(), "sheets:rotated.png");
    sprite->dispose();
    ASSERT_EQ(sprite->getTexture(), nullptr);
    // The part after the ':' is looked up in the frame cache. The sprite takes that frame's
    // texture and shows it.
    sprite->restore();
    ASSERT_NE(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getTexname(), frame->getTexname());
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));
    draw(sprite);
    EXPECT_TRUE(quadrantsAre(0, 0, kUpright));

    CCSprite* drive = spriteOf("plain.png");
    // Here the ':' is at index 1, so restore looks for the whole name as a file.
    drive->setDisplayFrame(CCSpriteFrame::create("C:rotated.png", CCRect(0, 0, 1, 1)));
    drive->dispose();
    testsupport::LogCapture log;
    drive->restore();
    EXPECT_EQ(drive->getTexture(), nullptr) << "looked up as a file, which is missing";
    sprite->release();
}

TEST_F(SpriteTest, MissingFramesAndFiles)
{
    testsupport::LogCapture log;
    CCSprite* sprite = new CCSprite();
    // A missing frame makes init fail and logs the frame name once.
    EXPECT_FALSE(sprite->initWithSpriteFrameName("nothing.png"));
    EXPECT_EQ(log.count("load sprite frame ( nothing.png ) failed"), 1);
    sprite->release();
    EXPECT_EQ(CCSprite::createWithSpriteFrameName("nothing.png"), nullptr);
    EXPECT_EQ(CCSprite::create(dir.file("nothing.png").c_str()), nullptr);
    EXPECT_EQ(CCSprite::createWithSpriteFrame(nullptr), nullptr);

    // An animation frame out of range changes nothing.
    CCSprite* shown = spriteOf("plain.png");
    // A missing animation leaves the shown rectangle as it was.
    shown->setDisplayFrameWithAnimationName("none", 0);
    EXPECT_TRUE(shown->getTextureRect().equals(CCRect(0, 0, 16, 8)));
}

TEST_F(SpriteTest, DisplayFrameDescribesWhatIsShown)
{
    CCSprite* sprite = spriteOf("rotated_trimmed.png");
    // The returned frame describes what is shown: the same rectangle, rotation, offset and
    // original size as the cached frame, which isFrameDisplayed then accepts.
    CCSpriteFrame* shown = sprite->displayFrame();
    EXPECT_TRUE(shown->getRectInPixels().equals(CCRect(48, 0, 16, 8)));
    EXPECT_TRUE(shown->isRotated());
    EXPECT_TRUE(shown->getOffsetInPixels().equals(CCPoint(-3, 5)));
    EXPECT_TRUE(shown->getOriginalSizeInPixels().equals(CCSize(32, 32)));
    EXPECT_TRUE(sprite->isFrameDisplayed(
        CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("rotated_trimmed.png")));
    EXPECT_FALSE(sprite->isFrameDisplayed(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("plain.png")));
}

} // namespace

} // namespace cc_sprite_test
