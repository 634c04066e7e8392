// Texture objects on a real GLES2 context: uploads of raw data, images,
// text, PVR and PKM files, the live totals, the ETC1 alpha variants and
// drawing.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base_nodes/CCNode.h"
#include "engine/textures/CCTextureAtlas.h"
#include "tests/engine/textures/TextureTestSupport.h"
#include "tests/support/GLRecorder.h"
#include "tests/support/LogCapture.h"

namespace cc_texture2_d_test {

using namespace engine;
using namespace texturetest;

namespace {

// `TEST_FIXTURES_DIR` is a build-time path; the PVR and PKM fixtures live under its "images"
// folder.
std::string imageFixture(const std::string& name)
{
    return std::string(TEST_FIXTURES_DIR) + "/images/" + name;
}

// How often exactly this call was made.
int calls(const testsupport::GLRecorder& gl, const std::string& call)
{
    // This counts exact matches of the full recorded call, arguments included, so it can tell two
    // `PixelStorei` values apart.
    return static_cast<int>(std::count(gl.calls().begin(), gl.calls().end(), call));
}

// The pattern the image fixtures encode (see tools/fixtures).
Pixel pattern(int x, int y)
{
    // For texel (1, 0) this gives (37, 85, 163, 85). Alpha cycles through 0, 85, 170 and 255 along
    // each diagonal.
    return {(x * 37 + y * 11) & 0xFF, (x * 5 + y * 47 + 80) & 0xFF, (x * x * 3 + y * 19 + 160) & 0xFF,
            ((x + y) % 4) * 85};
}

class TextureTest : public GLTest {
protected:
    void TearDown() override
    {
        // `ETC1_supported` is global. It is reset to -1 so a test that forces software decoding
        // does not change the tests after it.
        ETC1_supported = -1;
        GLTest::TearDown();
    }

    // Draws the texture over the window's lower part, 8 pixels per texel,
    // with the texture's own program, blending off and no filtering.
    void drawScaled(CCTexture2D* texture)
    {
        startFrame();
        // `GL_ONE`, `GL_ZERO` writes the texel colour unblended, so low alpha does not mix it with
        // what is already on screen.
        ccGLBlendFunc(GL_ONE, GL_ZERO);
        // Alias parameters give nearest filtering, so each 8 by 8 block shows one texel's colour,
        // not a blend of neighbours.
        texture->setAliasTexParameters();
        texture->drawInRect(CCRect(0, 0, static_cast<float>(texture->getPixelsWide() * 8),
                                   static_cast<float>(texture->getPixelsHigh() * 8)));
    }

    // The colour drawn for texel (x, y) (y counted from the image's top) of
    // a texture drawn by drawScaled.
    Pixel texelOnScreen(CCTexture2D* texture, int x, int y)
    {
        // Adding 4 samples the centre of the texel's block, and y is flipped because the window's
        // origin is at the bottom. In a texture 4 high, texel (1, 0) is read at (12, 28).
        return readPixel(x * 8 + 4, (static_cast<int>(texture->getPixelsHigh()) - 1 - y) * 8 + 4);
    }
};

TEST_F(TextureTest, RawDataUploadsWithTheRowAlignmentAndCountsItsBytes)
{
    struct Case {
        CCTexture2DPixelFormat format;
        unsigned int w, h;
        int alignment;
        unsigned int bytes;
    };
    // Bytes are w * h * bytes per pixel; for example, RGB888 at 3 by 5 gives 45. The alignment is
    // the largest of 8, 4, 2 or 1 that divides a row's bytes: 9-byte rows take 1, 8 take 8, 12
    // take 4 and 6 take 2.
    const Case cases[] = {
        {kCCTexture2DPixelFormat_RGB888, 3, 5, 1, 45},   // rows of 9 bytes
        {kCCTexture2DPixelFormat_RGBA8888, 2, 2, 8, 16}, // rows of 8 bytes
        {kCCTexture2DPixelFormat_RGBA8888, 3, 1, 4, 12},
        {kCCTexture2DPixelFormat_RGB565, 3, 3, 2, 18},
        {kCCTexture2DPixelFormat_A8, 3, 2, 1, 6},
        {kCCTexture2DPixelFormat_AI88, 2, 2, 4, 8},
        {kCCTexture2DPixelFormat_RGBA4444, 4, 4, 8, 32},
        {kCCTexture2DPixelFormat_RGB5A1, 1, 1, 2, 2},
    };
    // 256 bytes of 0x7F cover the largest case, 45 bytes.
    const std::vector<unsigned char> data(64 * 4, 0x7F);
    for (const Case& c : cases) {
        // A recorder is built per case so each case's counts start from zero.
        testsupport::GLRecorder gl(true);
        CCTexture2D* texture = new CCTexture2D();
        ASSERT_TRUE(texture->initWithData(data.data(), c.format, c.w, c.h,
                                          CCSize(static_cast<float>(c.w), static_cast<float>(c.h))));
        // 0x0CF5 is `GL_UNPACK_ALIGNMENT`, and it must be set exactly once per upload.
        EXPECT_EQ(calls(gl, "PixelStorei(0x0CF5, " + std::to_string(c.alignment) + ")"), 1)
            << "format " << c.format;
        EXPECT_EQ(gl.count("TexImage2D"), 1);
        EXPECT_EQ(texture->getByteSize(), c.bytes) << "format " << c.format;
        // The live totals rise by this texture's bytes and by one texture, then fall back exactly
        // on release.
        EXPECT_EQ(CCTexture2D::getTexSize(), texSizeBefore + c.bytes);
        EXPECT_EQ(CCTexture2D::getTexCount(), texCountBefore + 1);
        EXPECT_EQ(texture->getShaderProgram(),
                  CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture));
        texture->release();
        EXPECT_EQ(CCTexture2D::getTexSize(), texSizeBefore);
        EXPECT_EQ(CCTexture2D::getTexCount(), texCountBefore);
    }

    // A compressed format is not raw data: the texture gets a name and no
    // image, and counts no bytes.
    testsupport::GLRecorder gl(true);
    CCTexture2D* empty = new CCTexture2D();
    // Init still succeeds and generates a GL name, but nothing is uploaded and no bytes are
    // counted.
    EXPECT_TRUE(empty->initWithData(data.data(), kCCTexture2DPixelFormat_PVRTC4, 4, 4, CCSize(4, 4)));
    EXPECT_EQ(gl.count("TexImage2D"), 0);
    EXPECT_NE(empty->getName(), 0u);
    EXPECT_EQ(empty->getByteSize(), 0u);
    empty->release();
}

TEST_F(TextureTest, ContentSmallerThanTheImageSetsMaxSAndMaxT)
{
    const std::vector<unsigned char> data(8 * 8 * 4, 0);
    CCTexture2D* texture = new CCTexture2D();
    ASSERT_TRUE(texture->initWithData(data.data(), kCCTexture2DPixelFormat_RGBA8888, 8, 8, CCSize(6, 2)));
    // maxS and maxT are content size over pixel size: 6 / 8 = 0.75 and 2 / 8 = 0.25.
    EXPECT_FLOAT_EQ(texture->getMaxS(), 0.75f);
    EXPECT_FLOAT_EQ(texture->getMaxT(), 0.25f);
    texture->release();
}

TEST_F(TextureTest, ImagesTakeTheDefaultAlphaFormatEvenWhenOpaque)
{
    struct Case {
        CCTexture2DPixelFormat format;
        unsigned int bytesPerPixel;
        int r, g, b;  // what the GPU shows for (200, 100, 50)
        int tolerance;
    };
    // Reduced formats keep only the top bits of each channel. RGBA4444 keeps 200 >> 4 = 12, which
    // the GPU expands to 12 * 17 = 204. RGB565 green keeps 100 >> 2 = 25, shown as 25 * 255 / 63 ≈
    // 101.
    const Case cases[] = {
        {kCCTexture2DPixelFormat_RGBA8888, 4, 200, 100, 50, 10},
        {kCCTexture2DPixelFormat_RGBA4444, 2, 204, 102, 51, 12},
        {kCCTexture2DPixelFormat_RGB5A1, 2, 206, 99, 49, 12},
        {kCCTexture2DPixelFormat_RGB565, 2, 206, 101, 49, 12},
        {kCCTexture2DPixelFormat_RGB888, 3, 200, 100, 50, 10},
    };
    // The image is 4 by 2, eight pixels, so the byte size is 8 times the bytes per pixel.
    CCImage* image = makeImage(4, 2, 0xC86432FF);  // opaque (200, 100, 50)
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        // The default alpha format is used even for this opaque image; RGB888 is only picked here
        // because the case sets it.
        CCTexture2D::setDefaultAlphaPixelFormat(c.format);
        CCTexture2D* texture = new CCTexture2D();
        ASSERT_TRUE(texture->initWithImage(image));
        EXPECT_EQ(texture->getPixelFormat(), c.format);
        EXPECT_EQ(texture->getByteSize(), 8 * c.bytesPerPixel);
        EXPECT_FALSE(texture->hasPremultipliedAlpha());  // raw pixels are straight
        drawScaled(texture);
        // Screen pixel (12, 4) is the centre of the block of texel 1 in the image's bottom row.
        EXPECT_TRUE(pixelIs(12, 4, c.r, c.g, c.b, c.tolerance));
        texture->release();
    }
    // The default is put back to RGBA8888 so later tests start from it.
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA8888);
    image->release();

    // A decoded PNG carries its premultiplied flag over.
    TempDir dir;
    // A 2 by 2 red image at about half alpha, written as a real PNG so it goes through decoding.
    writePNG(dir.file("half.png"), 2, 2, 0xFF000080);
    CCImage* png = new CCImage();
    ASSERT_TRUE(png->initWithImageFile(dir.file("half.png").c_str(), CCImage::kFmtPng));
    CCTexture2D* texture = new CCTexture2D();
    ASSERT_TRUE(texture->initWithImage(png));
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    texture->release();
    png->release();
}

TEST_F(TextureTest, AnImageWiderThanTheGPUTakesFailsWithoutAGLTexture)
{
    const int maxSize = CCConfiguration::sharedConfiguration()->getMaxTextureSize();
    ASSERT_GT(maxSize, 0);
    // One pixel wider than the GPU's limit must be refused before any GL texture exists, with one
    // log line and no change to the count.
    CCImage* image = makeImage(maxSize + 1, 1, 0xFFFFFFFF);
    testsupport::LogCapture log;
    testsupport::GLRecorder gl(true);
    CCTexture2D* texture = new CCTexture2D();
    EXPECT_FALSE(texture->initWithImage(image));
    EXPECT_EQ(gl.count("GenTextures"), 0);
    EXPECT_EQ(texture->getName(), 0u);
    EXPECT_EQ(CCTexture2D::getTexCount(), texCountBefore);
    EXPECT_EQ(log.count("does not fit this GPU"), 1);
    texture->release();
    image->release();

    // A null image is refused as well.
    EXPECT_FALSE(CCTexture2D().initWithImage(nullptr));
}

TEST_F(TextureTest, PVRFilesLoadWithTheirFormatAndLevels)
{
    struct Case {
        const char* file;
        CCTexture2DPixelFormat format;
        unsigned int bytes;
        bool checkColours;
    };
    // Every fixture is 8 by 4, so the bytes are 32 times the bytes per pixel. The files carry
    // mipmaps, yet the expected sizes count only the top level.
    const Case cases[] = {
        {"v2_rgba8888.pvr", kCCTexture2DPixelFormat_RGBA8888, 8 * 4 * 4, true},
        {"v3_rgba8888.pvr.ccz", kCCTexture2DPixelFormat_RGBA8888, 8 * 4 * 4, true},
        // BGRA files go up through the GPU's BGRA8888 extension.
        {"v2_bgra8888.pvr", kCCTexture2DPixelFormat_RGBA8888, 8 * 4 * 4, true},
        {"v3_bgra8888.pvr.gz", kCCTexture2DPixelFormat_RGBA8888, 8 * 4 * 4, true},
        {"v2_rgb888.pvr", kCCTexture2DPixelFormat_RGB888, 8 * 4 * 3, true},
        {"v3_rgb565.pvr", kCCTexture2DPixelFormat_RGB565, 8 * 4 * 2, false},
        {"v2_rgba4444.pvr.ccz", kCCTexture2DPixelFormat_RGBA4444, 8 * 4 * 2, false},
        {"v3_rgba5551.pvr", kCCTexture2DPixelFormat_RGB5A1, 8 * 4 * 2, false},
        {"v2_a8.pvr", kCCTexture2DPixelFormat_A8, 8 * 4, false},
        {"v3_i8.pvr", kCCTexture2DPixelFormat_I8, 8 * 4, false},
        {"v2_ai88.pvr.gz", kCCTexture2DPixelFormat_AI88, 8 * 4 * 2, false},
    };
    // The premultiplied flag applies to each PVR load that follows. It is switched off again after
    // the loop so later tests are unaffected.
    CCTexture2D::PVRImagesHavePremultipliedAlpha(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CCTexture2D* texture = new CCTexture2D();
        ASSERT_TRUE(texture->initWithPVRFile(imageFixture(c.file).c_str()));
        EXPECT_EQ(texture->getPixelFormat(), c.format);
        EXPECT_EQ(texture->getPixelsWide(), 8u);
        EXPECT_EQ(texture->getPixelsHigh(), 4u);
        EXPECT_FLOAT_EQ(texture->getMaxS(), 1.0f);
        EXPECT_TRUE(texture->hasMipmaps());
        EXPECT_TRUE(texture->hasPremultipliedAlpha());
        EXPECT_EQ(texture->getByteSize(), c.bytes);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // Only formats that keep 8 bits per channel are compared texel by texel with the pattern.
        if (c.checkColours) {
            drawScaled(texture);
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 8; ++x) {
                    const Pixel want = pattern(x, y);
                    const Pixel got = texelOnScreen(texture, x, y);
                    EXPECT_TRUE(near(got, want.r, want.g, want.b))
                        << "texel (" << x << ", " << y << ") is (" << got.r << ", " << got.g << ", " << got.b
                        << ")";
                }
            }
        }
        texture->release();
    }
    CCTexture2D::PVRImagesHavePremultipliedAlpha(false);
    EXPECT_EQ(CCTexture2D::getTexCount(), texCountBefore);
    EXPECT_EQ(CCTexture2D::getTexSize(), texSizeBefore);
}

TEST_F(TextureTest, PVRTCFilesFailOnAGPUWithoutPVRTC)
{
    // The test context must report no PVRTC support, or this test means nothing.
    ASSERT_FALSE(CCConfiguration::sharedConfiguration()->supportsPVRTC());
    testsupport::GLRecorder gl(true);
    for (const char* file : {"v2_pvrtc4.pvr", "v3_pvrtc2_rgba.pvr", "v3_pvrtc4_rgb.pvr"}) {
        CCTexture2D* texture = new CCTexture2D();
        EXPECT_FALSE(texture->initWithPVRFile(imageFixture(file).c_str())) << file;
        texture->release();
    }
    // None of the three files got as far as generating a GL texture.
    EXPECT_EQ(gl.count("GenTextures"), 0);
    EXPECT_EQ(CCTexture2D::getTexCount(), texCountBefore);
}

TEST_F(TextureTest, APVRFileWithoutLevelsMakesNoTexture)
{
    // A version 3 header for 8 x 8 RGBA8888 that announces no level.
    std::vector<unsigned char> header(52, 0);
    const unsigned char format[8] = {'r', 'g', 'b', 'a', 8, 8, 8, 8};
    // The identifier bytes and version are written one by one. Apart from the format and the size,
    // every other header field stays zero.
    header[0] = 'P';
    header[1] = 'V';
    header[2] = 'R';
    header[3] = 3;
    // The format field at offset 8 holds channel letters followed by their bit counts.
    std::copy(format, format + 8, header.begin() + 8);
    header[24] = 8;  // height
    header[28] = 8;  // width
    TempDir dir;
    const std::string path = dir.file("empty.pvr");
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(header.data(), 1, header.size(), file), header.size());
    std::fclose(file);

    testsupport::LogCapture log;
    CCTexture2D* texture = new CCTexture2D();
    // Loading fails before a GL name is taken, and logs once.
    EXPECT_FALSE(texture->initWithPVRFile(path.c_str()));
    EXPECT_EQ(texture->getName(), 0u);
    EXPECT_EQ(log.count("holds no image"), 1);
    EXPECT_EQ(CCTexture2D::getTexCount(), texCountBefore);
    texture->release();
}

TEST_F(TextureTest, PVRAndETCTexturesDrawOnTheirOwnWithTheDefaultProgram)
{
    CCGLProgram* plain = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture);
    for (const char* file : {"v2_rgba8888.pvr", "etc_10_8x8.pkm"}) {
        SCOPED_TRACE(file);
        CCTexture2D* texture = new CCTexture2D();
        const std::string path = imageFixture(file);
        // The loader is chosen by the file extension: ".pkm" goes to the ETC loader, anything else
        // to PVR.
        ASSERT_TRUE(std::string(file).find(".pkm") != std::string::npos ? texture->initWithETCFile(path.c_str())
                                                                         : texture->initWithPVRFile(path.c_str()));
        EXPECT_EQ(texture->getShaderProgram(), plain);
        drawScaled(texture);
        const Pixel p = texelOnScreen(texture, 1, 1);
        // A texel that is not pure black shows the texture reached the screen with the plain
        // program.
        EXPECT_GT(p.r + p.g + p.b, 0) << "nothing drawn";
        texture->release();
    }
}

TEST_F(TextureTest, ETCVariantsReportTheirAlphaAndChooseTheirProgram)
{
    CCNode* node = CCNode::create();
    // The node is given a known program first, so the test can see whether `visitShaderProgram`
    // replaces it.
    CCGLProgram* before = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);
    node->setShaderProgram(before);

    // "10": plain; the node keeps its program.
    CCTexture2D* plain = new CCTexture2D();
    ASSERT_TRUE(plain->initWithETCFile(imageFixture("etc_10_8x8.pkm").c_str()));
    EXPECT_FALSE(plain->hasAtlasAlpha());
    EXPECT_FALSE(plain->hasSeparateAlpha());
    EXPECT_FALSE(plain->visitShaderProgram(node));
    EXPECT_EQ(node->getShaderProgram(), before);
    EXPECT_EQ(plain->getPixelFormat(), kCCTexture2DPixelFormat_ETC1);
    EXPECT_EQ(plain->stringForFormat(), nullptr);
    // ETC1 has no format string, and its bits-per-pixel query returns all ones, not a real count.
    EXPECT_EQ(plain->bitsPerPixelForFormat(), 0xFFFFFFFFu);
    // 8 * 8 pixels at half a byte each gives 32.
    EXPECT_EQ(plain->getByteSize(), 32u);  // 8 x 8 pixels at half a byte

    // "11": half the stored height, atlas alpha, premultiplied.
    CCTexture2D* atlasAlpha = new CCTexture2D();
    // The file stores 8 by 16, and the texture reports 8 by 8; all 8 * 16 / 2 = 64 stored bytes
    // are counted.
    ASSERT_TRUE(atlasAlpha->initWithETCFile(imageFixture("etc_11_8x16.pkm").c_str()));
    EXPECT_EQ(atlasAlpha->getPixelsWide(), 8u);
    EXPECT_EQ(atlasAlpha->getPixelsHigh(), 8u);
    EXPECT_TRUE(atlasAlpha->hasAtlasAlpha());
    EXPECT_TRUE(atlasAlpha->hasPremultipliedAlpha());
    EXPECT_EQ(atlasAlpha->getByteSize(), 64u);  // the alpha half counts
    EXPECT_TRUE(atlasAlpha->visitShaderProgram(node));
    EXPECT_EQ(node->getShaderProgram(),
              CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture_AtlasAlpha));

    // "12": a second GL texture; bound on unit 1 with the colour.
    CCTexture2D* separate = new CCTexture2D();
    ASSERT_TRUE(separate->initWithETCFile(imageFixture("etc_12_8x8.pkm").c_str()));
    EXPECT_TRUE(separate->hasSeparateAlpha());
    EXPECT_NE(separate->getAlphaName(), separate->getName());
    // Two 8 by 8 ETC1 textures of 32 bytes each give 64.
    EXPECT_EQ(separate->getByteSize(), 64u);
    EXPECT_TRUE(separate->visitShaderProgram(node));
    EXPECT_EQ(node->getShaderProgram(),
              CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture_SeparateAlpha));

    // Drawn through an atlas, the alpha texture goes to unit 1.
    CCTextureAtlas* atlas = CCTextureAtlas::createWithTexture(separate, 1);
    // A zeroed quad is enough to make the atlas issue its draw calls.
    ccV3F_C4B_T2F_Quad quad = {};
    atlas->updateQuad(&quad, 0);
    {
        testsupport::GLRecorder gl(true);
        atlas->drawQuads();
        const std::vector<std::string>& calls = gl.calls();
        // 0x0DE1 is `GL_TEXTURE_2D`, and 0x84C1 below is `GL_TEXTURE1`. The alpha texture must be
        // bound right after switching to unit 1.
        const std::string bindAlpha = "BindTexture(0x0DE1, " + std::to_string(separate->getAlphaName()) + ")";
        auto alpha = std::find(calls.begin(), calls.end(), bindAlpha);
        ASSERT_NE(alpha, calls.end());
        ASSERT_NE(alpha, calls.begin());
        EXPECT_EQ(*(alpha - 1), "ActiveTexture(0x84C1)");
    }

    plain->release();
    atlasAlpha->release();
    separate->release();
    // The frame is ended before the totals are checked.
    endFrame();
    EXPECT_EQ(CCTexture2D::getTexCount(), texCountBefore);
    EXPECT_EQ(CCTexture2D::getTexSize(), texSizeBefore);
}

TEST_F(TextureTest, AFailedETC1UploadSwitchesTheRunToSoftwareDecoding)
{
    const std::string file = imageFixture("etc_10_8x8.pkm");

    // What the GPU shows of the compressed data.
    CCTexture2D* gpu = new CCTexture2D();
    ASSERT_TRUE(gpu->initWithETCFile(file.c_str()));
    drawScaled(gpu);
    std::vector<Pixel> expected;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            expected.push_back(texelOnScreen(gpu, x, y));
        }
    }
    gpu->release();

    // A GPU that refuses ETC1 data: the compressed upload fails with an
    // error, as it would without the extension.
    static CCGLFunctions real;
    real = g_ccGL;
    // The internal format argument is swapped so the real call raises a GL error, while every
    // other argument still passes through.
    g_ccGL.CompressedTexImage2D = [](GLenum target, GLint level, GLenum, GLsizei w, GLsizei h, GLint border,
                                     GLsizei size, const void* data) {
        real.CompressedTexImage2D(target, level, 0x1234, w, h, border, size, data);
    };
    testsupport::LogCapture log;
    CCTexture2D* software = new CCTexture2D();
    {
        testsupport::GLRecorder gl(true);
        ASSERT_TRUE(software->initWithETCFile(file.c_str()));
        EXPECT_EQ(gl.count("CompressedTexImage2D"), 1);
        // The fallback decodes to RGB and uploads it: 0x1907 is `GL_RGB` and 0x8363 is
        // `GL_UNSIGNED_SHORT_5_6_5`, 2 bytes a pixel, so 8 * 8 * 2 = 128 bytes.
        EXPECT_EQ(calls(gl, "TexImage2D(0, 0x1907, 8, 8, 0x1907, 0x8363)"), 1);
    }
    // One failed upload sets the flag to 0 for the rest of the run, and logs once.
    EXPECT_EQ(ETC1_supported, 0);
    EXPECT_EQ(log.count("decoded from now on"), 1);
    EXPECT_EQ(software->getByteSize(), 8u * 8u * 2u);
    drawScaled(software);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const Pixel& want = expected[size_t(y) * 8 + x];
            // Software decoding in 565 may differ from the GPU's decoding by up to 12 per channel.
            EXPECT_TRUE(near(texelOnScreen(software, x, y), want.r, want.g, want.b, 12))
                << "texel (" << x << ", " << y << ")";
        }
    }

    // Every later file goes the software way at once, separate alpha too.
    testsupport::GLRecorder gl(true);
    CCTexture2D* later = new CCTexture2D();
    ASSERT_TRUE(later->initWithETCFile(imageFixture("etc_12_8x8.pkm").c_str()));
    EXPECT_EQ(gl.count("CompressedTexImage2D"), 0);
    // The colour and the separate alpha each get their own decoded upload, giving 2 * 8 * 8 * 2
    // bytes.
    EXPECT_EQ(gl.count("TexImage2D"), 2);
    EXPECT_TRUE(later->hasSeparateAlpha());
    EXPECT_EQ(later->getByteSize(), 2u * 8u * 8u * 2u);
    // The real GL functions are put back before the releases, so later tests use the real driver.
    g_ccGL = real;

    software->release();
    later->release();
    EXPECT_EQ(CCTexture2D::getTexCount(), texCountBefore);
    EXPECT_EQ(CCTexture2D::getTexSize(), texSizeBefore);
}

TEST_F(TextureTest, TextRendersIntoAPremultipliedTexture)
{
    ccFontDefinition font;
    font.m_fontName = "simhei";
    font.m_fontSize = 16;
    font.m_alignment = kCCTextAlignmentCenter;
    font.m_vertAlignment = kCCVerticalTextAlignmentCenter;
    font.m_fontFillColor = ccc3(255, 0, 0);
    CCTexture2D* texture = new CCTexture2D();
    ASSERT_TRUE(texture->initWithString("Hi", &font));
    EXPECT_GT(texture->getPixelsWide(), 0u);
    EXPECT_GT(texture->getPixelsHigh(), 0u);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    texture->release();

    // The font code refuses this alignment value: init fails and logs once.
    font.m_vertAlignment = static_cast<CCVerticalTextAlignment>(3);
    testsupport::LogCapture log;
    CCTexture2D* refused = new CCTexture2D();
    EXPECT_FALSE(refused->initWithString("Hi", &font));
    EXPECT_EQ(log.count("vertical text alignment"), 1);
    refused->release();
}

TEST_F(TextureTest, TexnameIsKeptAsGivenAndCanBeCleared)
{
    // `EXPECT_EQ` on `const char*` compares pointers, so this checks the very pointer is kept. The
    // static array outlives the texture.
    static const char name[] = "/some/full/path.png";
    CCTexture2D texture;
    texture.setTexname(name);
    EXPECT_EQ(texture.getTexname(), name);
    texture.setTexname(nullptr);
    EXPECT_EQ(texture.getTexname(), nullptr);
}

} // namespace

} // namespace cc_texture2_d_test
