// Render textures: a node drawn into one reads back the pixels it shows on
// screen, saved PNG and JPEG files decode to them in the format asked for,
// and a frame buffer the driver calls incomplete is a failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/misc_nodes/CCRenderTexture.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/textures/CCTexture2D.h"
#include "tests/engine/draw_nodes/DrawingTestSupport.h"
#include "tests/engine/platform/FileTestSupport.h"
#include "tests/support/LogCapture.h"

namespace cc_render_texture_test {

using namespace engine;
using scenetest::ColorQuad;
using scenetest::Pixel;

namespace {

// Draws a fixed picture of three coloured boxes, first to the screen and then into render
// textures, and compares the pixels between them.
class RenderTextureTest : public drawtest::DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        // Red, green and blue boxes over black, one of them half covered.
        picture = CCNode::create();
        // Retained so the picture outlives the autorelease pool and can move in and out of the
        // scene; TearDown drops this reference.
        picture->retain();
        auto box = [this](engine::ccColor3B c, float x, float y, float w, float h) {
            ColorQuad* q = ColorQuad::create(c, w, h);
            q->setPosition(x, y);
            picture->addChild(q);
        };
        box(ccc3(255, 0, 0), 100, 100, 200, 150);
        box(ccc3(0, 255, 0), 400, 300, 100, 300);
        box(ccc3(0, 0, 255), 250, 200, 200, 60);
    }
    void TearDown() override
    {
        picture->release();
        DrawingTest::TearDown();
    }

    // Sample points in the window and inside the image (rows bottom-up).
    const std::vector<CCPoint> points = {{150, 120}, {299, 249}, {450, 590}, {260, 210}, {445, 255},
                                         {600, 100}, {10, 630}, {101, 101}};

    // Reads RGBA8888 data, four bytes per pixel, with rows counted from the top. For example, x 10
    // on row 9 of a 960-wide image starts at byte (9 × 960 + 10) × 4 = 34600. Alpha is ignored.
    static Pixel pixelOf(CCImage* image, int x, int yFromTop)
    {
        const unsigned char* p = image->getData() + (static_cast<size_t>(yFromTop) * image->getWidth() + x) * 4;
        return Pixel{p[0], p[1], p[2]};
    }

    CCNode* picture = nullptr;
};

TEST_F(RenderTextureTest, ReadsBackWhatTheScreenShows)
{
    scene->addChild(picture);
    const std::vector<Pixel> screen = pixelsAfterFrame(points);
    // Removed without cleanup so the same picture can be visited into the texture.
    scene->removeChild(picture, false);

    CCRenderTexture* rt = CCRenderTexture::create(960, 640);
    ASSERT_NE(rt, nullptr);
    // Cleared to opaque black to match the screen's background.
    rt->beginWithClear(0, 0, 0, 1);
    picture->visit();
    rt->end();

    // false keeps GL's bottom-up row order, so row y matches window y. true flips it, so y 120 is
    // read at row 639 - 120 = 519.
    CCImage* bottomUp = rt->newCCImage(false);
    CCImage* topDown = rt->newCCImage(true);
    ASSERT_TRUE(bottomUp && topDown);
    EXPECT_EQ(bottomUp->getWidth(), 960);
    EXPECT_EQ(bottomUp->getHeight(), 640);
    for (size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        const int x = static_cast<int>(points[i].x);
        const int y = static_cast<int>(points[i].y);
        EXPECT_EQ(pixelOf(bottomUp, x, y), screen[i]);
        EXPECT_EQ(pixelOf(topDown, x, 639 - y), screen[i]);
    }
    bottomUp->release();
    topDown->release();

    // Its sprite shows the picture the right way up on screen.
    scene->addChild(rt);
    // Centred in the 960 by 640 window, the texture's sprite covers it exactly, so every sample
    // must equal the screen.
    rt->setPosition(480, 320);
    EXPECT_EQ(pixelsAfterFrame(points), screen);
}

TEST_F(RenderTextureTest, SavedFilesDecodeToThePixelsInTheFormatAskedFor)
{
    filetest::TempDir dir;
    // Relative names passed to saveToFile land in Documents under this directory, as the cases
    // expect.
    CCFileUtilsLinux::setDataDirectory(dir.path());
    CCRenderTexture* rt = CCRenderTexture::create(960, 640);
    ASSERT_NE(rt, nullptr);
    rt->beginWithClear(0, 0, 0, 1);
    picture->visit();
    rt->end();
    CCImage* expected = rt->newCCImage(true);
    ASSERT_NE(expected, nullptr);

    const std::string documents = dir.path() + "Documents/";
    struct Case {
        const char* what;
        std::function<bool()> save;
        std::string path;
        bool png;
    } cases[] = {
        {"full path .png", [&] { return rt->saveToFile((dir.path() + "shot.png").c_str()); }, dir.path() + "shot.png",
         true},
        {"full path other", [&] { return rt->saveToFile((dir.path() + "shot.jpg").c_str()); },
         dir.path() + "shot.jpg", false},
        {"PNG without .png", [&] { return rt->saveToFile("shot", kCCImageFormatPNG); }, documents + "shot", true},
        {"JPEG named .png", [&] { return rt->saveToFile("photo.png", kCCImageFormatJPEG); }, documents + "photo.png",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.save());
        const std::string bytes = filetest::readFile(c.path);
        ASSERT_GT(bytes.size(), 4u);
        // These are the first bytes of a PNG file and of a JPEG file.
        const std::string signature = c.png ? "\x89PNG" : "\xFF\xD8\xFF";
        EXPECT_EQ(bytes.compare(0, signature.size(), signature), 0);
        CCImage* decoded = new CCImage();
        // An unknown format lets the decoder go by the content, which the misnamed JPEG needs.
        ASSERT_TRUE(decoded->initWithImageFileThreadSafe(c.path.c_str(), CCImage::kFmtUnKnown));
        ASSERT_EQ(decoded->getWidth(), 960);
        ASSERT_EQ(decoded->getHeight(), 640);
        for (const CCPoint& p : points) {
            const int x = static_cast<int>(p.x);
            const int y = 639 - static_cast<int>(p.y);
            const Pixel want = pixelOf(expected, x, y);
            const Pixel got = pixelOf(decoded, x, y);
            const int tolerance = c.png ? 0 : 24; // JPEG loss, away from edges
            const bool interior = !(p.x == 299 || p.x == 101); // corner samples sit on a colour edge
            if (c.png || interior) {
                EXPECT_NEAR(got.r, want.r, tolerance) << x << "," << y;
                EXPECT_NEAR(got.g, want.g, tolerance) << x << "," << y;
                EXPECT_NEAR(got.b, want.b, tolerance) << x << "," << y;
            }
        }
        decoded->release();
    }
    // Only the two relative saves go to Documents; the full-path files sit beside it in the temp
    // directory.
    EXPECT_EQ(filetest::listFolder(documents), "photo.png shot"); // nothing left half-written
    expected->release();
}

TEST_F(RenderTextureTest, IncompleteFrameBufferIsAFailure)
{
    testsupport::LogCapture log;
    const CCGLFunctions saved = g_ccGL;
    // Only the status check is patched, to report an incomplete attachment. The whole table is
    // restored right after create, so later GL calls are real.
    g_ccGL.CheckFramebufferStatus = [](GLenum) -> GLenum { return GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT; };
    CCRenderTexture* rt = CCRenderTexture::create(64, 64);
    g_ccGL = saved;
    EXPECT_EQ(rt, nullptr);
    EXPECT_TRUE(log.contains("incomplete"));
    GLint bound = -1;
    CC_GL(GetIntegerv)(GL_FRAMEBUFFER_BINDING, &bound);
    // A failed create must leave the default frame buffer bound.
    EXPECT_EQ(bound, 0);
}

TEST_F(RenderTextureTest, SettingTheHeldSpriteAgainKeepsIt)
{
    CCRenderTexture* rt = CCRenderTexture::create(32, 32);
    ASSERT_NE(rt, nullptr);
    CCSprite* sprite = rt->getSprite();
    const unsigned int count = sprite->retainCount();
    // Setting the sprite it already holds must not change that sprite's retain count.
    rt->setSprite(sprite);
    EXPECT_EQ(rt->getSprite(), sprite);
    EXPECT_EQ(sprite->retainCount(), count);
    rt->setSprite(nullptr);
    rt->setSprite(sprite); // still alive: the render texture's child
    EXPECT_EQ(rt->getSprite()->getTexture(), rt->getTexture());
}

} // namespace

} // namespace cc_render_texture_test
