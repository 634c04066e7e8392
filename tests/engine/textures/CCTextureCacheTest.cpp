// The texture cache: one load per image, its key rules, the compressed
// substitution, the watch list of non-power-of-two images, texture names
// and their removal, and dispose and restore bringing the live totals back.
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "engine/base_nodes/CCAtlasNode.h"
#include "engine/platform/CCFileUtils.h"
#include "tests/engine/textures/TextureTestSupport.h"
#include "tests/support/GLRecorder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PictureHeaders.h"

namespace cc_texture_cache_test {

using namespace engine;
using namespace texturetest;
using picturetest::webpHeader;

namespace {

std::string imageFixture(const std::string& name)
{
    return std::string(TEST_FIXTURES_DIR) + "/images/" + name;
}

void copyFile(const std::string& from, const std::string& to)
{
    const std::string command = "cp '" + from + "' '" + to + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

void put32be(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// A PNG's signature, header chunk and an empty data chunk: the size is all
// a decoder reads first.
std::string pngHeader(uint32_t width, uint32_t height)
{
    std::string chunk = "IHDR";
    put32be(chunk, width);
    put32be(chunk, height);
    chunk += std::string("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA
    std::string out = "\x89PNG\r\n\x1a\n";
    put32be(out, 13);
    out += chunk;
    put32be(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), chunk.size())));
    put32be(out, 0); // an empty data chunk: the header is read up to it
    out += "IDAT";
    put32be(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4)));
    return out;
}

class TextureCacheTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        cache = CCTextureCache::sharedTextureCache();
        CCFileUtils::sharedFileUtils()->addSearchPath(dir.path().c_str());
    }
    void TearDown() override
    {
        CCTexture2D::setCompressedTextureLoadFirst(false);
        GLTest::TearDown();
    }

    TempDir dir;
    CCTextureCache* cache = nullptr;
};

TEST_F(TextureCacheTest, EachImageIsLoadedOnceUnderItsFullPath)
{
    const std::string full = writePNG(dir.file("hero.png"), 4, 4, 0xFF0000FF);
    testsupport::GLRecorder gl(true);
    CCTexture2D* first = cache->addImage("hero.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache->addImage("hero.png"), first);
    EXPECT_EQ(cache->addImage(full.c_str()), first);
    EXPECT_EQ(gl.count("TexImage2D"), 1);
    EXPECT_EQ(cache->count(), 1u);

    // The key is the full path; the texture is named with it.
    EXPECT_EQ(cache->textureForKey(full.c_str()), first);
    EXPECT_EQ(cache->textureForKey("hero.png"), nullptr);
    ASSERT_NE(first->getTexname(), nullptr);
    EXPECT_EQ(std::string(first->getTexname()), full);
}

TEST_F(TextureCacheTest, NamesThatAreTooShortOrMissingGiveNull)
{
    writePNG(dir.file("ab"), 2, 2, 0xFFFFFFFF);  // a PNG named without a suffix
    testsupport::LogCapture log;
    EXPECT_EQ(cache->addImage(nullptr), nullptr);
    EXPECT_EQ(cache->addImage("a"), nullptr);
    EXPECT_EQ(log.count("is no image name"), 2);
    EXPECT_EQ(cache->addImage(dir.file("absent.png").c_str()), nullptr);
    EXPECT_EQ(cache->count(), 0u);
    // Two characters are enough; the decoder recognises the data.
    EXPECT_NE(cache->addImage("ab"), nullptr);
}

TEST_F(TextureCacheTest, TheLoaderFollowsTheFileSuffix)
{
    // A folder named like a PVR file does not make its PNG a PVR file.
    ASSERT_EQ(mkdir(dir.file("sheet.pvr").c_str(), 0755), 0);
    writePNG(dir.file("sheet.pvr/bg.png"), 4, 4, 0x00FF00FF);
    ASSERT_EQ(mkdir(dir.file("maps.pkm").c_str(), 0755), 0);
    writePNG(dir.file("maps.pkm/Tile.PNG"), 4, 4, 0x00FF00FF);
    copyFile(imageFixture("v2_rgba8888.pvr.ccz"), dir.file("Icons.PVR.CCZ"));
    copyFile(imageFixture("etc_10_8x8.pkm"), dir.file("ground.PKM"));

    struct Case {
        const char* name;
        CCTexture2DPixelFormat format;
    };
    const Case cases[] = {
        {"sheet.pvr/bg.png", kCCTexture2DPixelFormat_RGBA8888},
        {"maps.pkm/Tile.PNG", kCCTexture2DPixelFormat_RGBA8888},
        {"Icons.PVR.CCZ", kCCTexture2DPixelFormat_RGBA8888},
        {"ground.PKM", kCCTexture2DPixelFormat_ETC1},
    };
    for (const Case& c : cases) {
        CCTexture2D* texture = cache->addImage(c.name);
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_EQ(texture->getPixelFormat(), c.format) << c.name;
    }
    EXPECT_TRUE(cache->addImage("Icons.PVR.CCZ")->hasMipmaps());
}

TEST_F(TextureCacheTest, ACompressedTwinReplacesThePNGWhenAskedFor)
{
    writePNG(dir.file("button.png"), 8, 4, 0xFFFFFFFF);
    copyFile(imageFixture("v2_rgba8888.pvr.ccz"), dir.file("button.pvr.ccz"));
    writePNG(dir.file("alone.png"), 8, 4, 0xFFFFFFFF);
    writePNG(dir.file("upper.PNG"), 8, 4, 0xFFFFFFFF);
    copyFile(imageFixture("v2_rgba8888.pvr.ccz"), dir.file("upper.pvr.ccz"));

    CCTexture2D::setCompressedTextureLoadFirst(true);
    CCTexture2D* twin = cache->addImage("button.png");
    ASSERT_NE(twin, nullptr);
    EXPECT_TRUE(twin->hasMipmaps()) << "the PVR file was loaded";
    EXPECT_EQ(std::string(twin->getTexname()), dir.file("button.pvr.ccz"));
    EXPECT_EQ(cache->addImage("button.png"), twin);

    // Only the PNG: it loads under its own path. An upper-case suffix is
    // never replaced, but still loads as a PNG.
    CCTexture2D* alone = cache->addImage("alone.png");
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(std::string(alone->getTexname()), dir.file("alone.png"));
    CCTexture2D* upper = cache->addImage("upper.PNG");
    ASSERT_NE(upper, nullptr);
    EXPECT_FALSE(upper->hasMipmaps());

    // With the switch off the PNG is what loads.
    CCTexture2D::setCompressedTextureLoadFirst(false);
    cache->removeAllTextures();
    CCTexture2D* png = cache->addImage("button.png");
    ASSERT_NE(png, nullptr);
    EXPECT_FALSE(png->hasMipmaps());
}

TEST_F(TextureCacheTest, UIImagesAreCachedOnlyUnderAKeyAndNeverWhenTheUploadFails)
{
    CCImage* image = makeImage(2, 2, 0x0000FFFF);
    CCTexture2D* a = cache->addUIImage(image, nullptr);
    CCTexture2D* b = cache->addUIImage(image, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(cache->count(), 0u);
    EXPECT_EQ(a->retainCount(), 1u) << "the caller owns it";
    a->release();
    b->release();

    CCTexture2D* keyed = cache->addUIImage(image, "snapshot");
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(cache->addUIImage(image, "snapshot"), keyed);
    EXPECT_EQ(cache->textureForKey("snapshot"), keyed);
    EXPECT_EQ(keyed->getTexname(), nullptr);
    image->release();

    // An image the GPU can not take is refused, and nothing is kept under
    // its key: the next attempt tries again.
    const int maxSize = CCConfiguration::sharedConfiguration()->getMaxTextureSize();
    CCImage* huge = makeImage(maxSize + 1, 1, 0xFFFFFFFF);
    testsupport::LogCapture log;
    EXPECT_EQ(cache->addUIImage(huge, "huge"), nullptr);
    EXPECT_EQ(cache->textureForKey("huge"), nullptr);
    EXPECT_EQ(cache->addUIImage(huge, "huge"), nullptr);
    EXPECT_EQ(log.count("could not be made a texture"), 2);
    huge->release();
    EXPECT_EQ(CCTexture2D::getTexCount(), texCountBefore + 1);
}

TEST_F(TextureCacheTest, AnImageTheGPURefusesIsNotCached)
{
    writePNG(dir.file("refused.png"), 4, 4, 0xFFFFFFFF);
    // An upload that GL rejects, as an out-of-memory driver would.
    static CCGLFunctions real;
    real = g_ccGL;
    g_ccGL.TexImage2D = [](GLenum target, GLint level, GLint, GLsizei w, GLsizei h, GLint border, GLenum format,
                           GLenum type, const void* pixels) {
        real.TexImage2D(target, level, GL_RGBA, -w, h, border, format, type, pixels);
    };
    testsupport::LogCapture log;
    EXPECT_EQ(cache->addImage("refused.png"), nullptr);
    EXPECT_EQ(cache->count(), 0u);
    EXPECT_EQ(CCTexture2D::getTexCount(), texCountBefore);
    EXPECT_EQ(log.count("GL refused"), 1);
    g_ccGL = real;

    // The next request loads it for real.
    CCTexture2D* texture = cache->addImage("refused.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 4u);
}

TEST_F(TextureCacheTest, RemovalClearsTheNamesOfTexturesThatLiveOn)
{
    const std::string kept = writePNG(dir.file("kept.png"), 2, 2, 0xFFFFFFFF);
    const std::string other = writePNG(dir.file("other.png"), 2, 2, 0xFFFFFFFF);
    const std::string third = writePNG(dir.file("third.png"), 2, 2, 0xFFFFFFFF);
    CCTexture2D* shown = cache->addImage(kept.c_str());
    shown->retain();  // as a sprite would
    CCTexture2D* shown2 = cache->addImage(other.c_str());
    shown2->retain();
    CCTexture2D* shown3 = cache->addImage(third.c_str());
    shown3->retain();

    cache->removeTextureForKey(kept.c_str());
    EXPECT_EQ(shown->getTexname(), nullptr);
    cache->removeTexture(shown2);
    EXPECT_EQ(shown2->getTexname(), nullptr);
    EXPECT_EQ(cache->textureForKey(other.c_str()), nullptr);
    cache->removeTextureForKey(nullptr);
    cache->removeTexture(nullptr);

    CCTextureCache::purgeSharedTextureCache();
    EXPECT_EQ(shown3->getTexname(), nullptr);
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->count(), 0u);

    shown->release();
    shown2->release();
    shown3->release();
    EXPECT_EQ(CCTexture2D::getTexCount(), texCountBefore);
}

TEST_F(TextureCacheTest, RemovingUnusedTexturesKeepsThoseHeldElsewhere)
{
    CCTexture2D* held = cache->addImage(writePNG(dir.file("held.png"), 2, 2, 0xFFFFFFFF).c_str());
    cache->addImage(writePNG(dir.file("loose1.png"), 2, 2, 0xFFFFFFFF).c_str());
    cache->addImage(writePNG(dir.file("loose2.png"), 2, 2, 0xFFFFFFFF).c_str());
    cache->addPVRImage(imageFixture("v2_rgba8888.pvr").c_str());
    endFrame();  // the PVR texture's autorelease
    held->retain();
    ASSERT_EQ(cache->count(), 4u);

    cache->removeUnusedTextures();
    EXPECT_EQ(cache->count(), 1u);
    EXPECT_EQ(cache->textureForKey(dir.file("held.png").c_str()), held);
    EXPECT_EQ(CCTexture2D::getTexCount(), texCountBefore + 1);
    held->release();
}

TEST_F(TextureCacheTest, TheWatchListLogsNamedNonPowerOfTwoPNGs)
{
    {
        FILE* list = std::fopen(dir.file("npotlist.lst").c_str(), "w");
        ASSERT_NE(list, nullptr);
        std::fputs("bg.png\tlogo.png\n  Upper.png\n", list);
        std::fclose(list);
    }
    ASSERT_EQ(mkdir(dir.file("ui").c_str(), 0755), 0);
    writePNG(dir.file("ui/Bg.png"), 512, 256, 0xFFFFFFFF);
    writePNG(dir.file("logo.png"), 256, 256, 0xFFFFFFFF);
    writePNG(dir.file("Upper.png"), 6, 3, 0xFFFFFFFF);
    writePNG(dir.file("other.png"), 6, 3, 0xFFFFFFFF);

    testsupport::LogCapture log;
    ASSERT_NE(cache->addImage("logo.png"), nullptr);  // square, power of two
    EXPECT_EQ(log.count("npotlist.lst"), 0) << "not read before a non-power-of-two image";

    ASSERT_NE(cache->addImage("ui/Bg.png"), nullptr);
    EXPECT_EQ(log.count("load npotlist.lst succeeded"), 1);
    EXPECT_EQ(log.count("load texture with NPOT " + dir.file("ui/Bg.png") + "(512x256)"), 1);

    ASSERT_NE(cache->addImage("Upper.png"), nullptr);  // listed with capitals: never matches
    ASSERT_NE(cache->addImage("other.png"), nullptr);
    EXPECT_EQ(log.count("load texture with NPOT"), 1);
    EXPECT_EQ(log.count("load npotlist.lst"), 1) << "read once per cache";
}

TEST_F(TextureCacheTest, AMissingWatchListIsReadOnce)
{
    writePNG(dir.file("wide.png"), 4, 2, 0xFFFFFFFF);
    writePNG(dir.file("tall.png"), 2, 4, 0xFFFFFFFF);
    testsupport::LogCapture log;
    ASSERT_NE(cache->addImage("wide.png"), nullptr);
    ASSERT_NE(cache->addImage("tall.png"), nullptr);
    EXPECT_EQ(log.count("load npotlist.lst failed"), 1);
}

// A node showing a texture by name, as sprites and atlas nodes do.
CCAtlasNode* nodeShowing(const std::string& file)
{
    CCAtlasNode* node = CCAtlasNode::create(file.c_str(), 2, 2, 1);
    EXPECT_NE(node, nullptr) << file;
    if (node) {
        node->retain();
    }
    return node;
}

TEST_F(TextureCacheTest, DisposeAndRestoreBringTheLiveTotalsBack)
{
    writePNG(dir.file("a.png"), 16, 16, 0xFF0000FF);
    writePNG(dir.file("b.png"), 8, 4, 0x00FF00FF);
    copyFile(imageFixture("etc_11_8x16.pkm"), dir.file("c.pkm"));
    copyFile(imageFixture("v3_rgb565.pvr.gz"), dir.file("d.pvr.gz"));

    std::vector<CCAtlasNode*> nodes;
    for (const char* name : {"a.png", "b.png", "c.pkm", "d.pvr.gz", "a.png"}) {
        nodes.push_back(nodeShowing(name));
    }
    endFrame();
    const int count = CCTexture2D::getTexCount();
    const unsigned int size = CCTexture2D::getTexSize();
    EXPECT_EQ(count, texCountBefore + 4);
    EXPECT_GT(size, texSizeBefore);

    // Off stage: every node drops its texture, the cache frees what only it
    // holds.
    for (CCAtlasNode* node : nodes) {
        node->dispose();
        EXPECT_EQ(node->getTexture(), nullptr);
    }
    cache->removeUnusedTextures();
    EXPECT_EQ(CCTexture2D::getTexCount(), texCountBefore);
    EXPECT_EQ(CCTexture2D::getTexSize(), texSizeBefore);
    EXPECT_EQ(cache->count(), 0u);

    // Back on stage: each image is loaded once more, by name.
    testsupport::GLRecorder gl(true);
    for (CCAtlasNode* node : nodes) {
        node->restore();
        EXPECT_NE(node->getTexture(), nullptr);
    }
    endFrame();
    EXPECT_EQ(gl.count("GenTextures"), 4);
    EXPECT_EQ(CCTexture2D::getTexCount(), count);
    EXPECT_EQ(CCTexture2D::getTexSize(), size);
    EXPECT_EQ(nodes[0]->getTexture(), nodes[4]->getTexture());
    EXPECT_EQ(nodes[0]->getTexture(), cache->textureForKey(dir.file("a.png").c_str()));

    for (CCAtlasNode* node : nodes) {
        node->release();
    }
    CCTextureCache::purgeSharedTextureCache();
    EXPECT_EQ(CCTexture2D::getTexCount(), texCountBefore);
    EXPECT_EQ(CCTexture2D::getTexSize(), texSizeBefore);
}

} // namespace

TEST_F(TextureCacheTest, PicturesLargerThanTheGameCanShowAreRefusedBeforeDecoding)
{
    // Files such as an update stores: headers of a few bytes asking for
    // pictures of hundreds of megabytes. How soon the refusal comes is
    // measured by bench/texture_load.cpp (BM_OversizedRefusalVsLoad).
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"bomb.webp", webpHeader(16383, 3160)}, // 207 MB of RGBA
        {"wide.webp", webpHeader(4097, 1)},
        {"tall.png", pngHeader(1, 4097)},
        {"square.png", pngHeader(2049, 2048)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir.file(c.name), std::ios::binary) << c.bytes;
        testsupport::LogCapture log;
        EXPECT_EQ(cache->addImage(c.name), nullptr);
        // One line, the refusal's: no decoder was started on the rest.
        EXPECT_EQ(log.count("unusable size"), 1);
        EXPECT_EQ(log.lines().size(), 1u) << testing::PrintToString(log.lines());
    }
    EXPECT_EQ(cache->count(), 0u);
    // The longest side a texture takes is still read.
    writePNG(dir.file("strip.png"), 4096, 1, 0xFF0000FF);
    EXPECT_NE(cache->addImage("strip.png"), nullptr);
}

namespace {

// A chunk whose length field claims `claimed` bytes, followed by `body` and
// its check sum.
std::string pngChunk(const char* type, uint32_t claimed, const std::string& body)
{
    std::string out;
    put32be(out, claimed);
    const std::string typed = type + body;
    out += typed;
    put32be(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size())));
    return out;
}

long peakResidentKB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

TEST_F(TextureCacheTest, PNGChunksClaimingMoreThanTheFileHoldsAreRefusedBeforeTheyAreBuffered)
{
    // The signature and header of an 8x8 picture with 16 colours, then a
    // chunk whose length field claims up to 2 GB in a file of a few bytes.
    const std::string header = pngHeader(8, 8).substr(0, 33);
    const struct {
        const char* name;
        std::string bytes;
        const char* refusal;
    } cases[] = {
        {"palette.png", header.substr(0, 24) + std::string("\x04\x03\x00\x00\x00", 5) + "\x36\x21\xa3\xb8" +
                            std::string("\x7d\x00\x00\x00sPLTE\x00\xcf\xdf", 12),
         "chunk sPLT claims 2097152000 bytes where 4 remain"},
        {"text.png", header + pngChunk("tEXt", 100u << 20, "Comment"), "chunk tEXt claims 104857600 bytes"},
        {"second.png", header + pngChunk("gAMA", 4, "abcd") + pngChunk("iCCP", 0x7FFFFFFF, ""),
         "chunk iCCP claims 2147483647 bytes where 4 remain"},
        {"unnamed.png", header + pngChunk("\x01\x02\x03\x04", 0xFFFFFFFF, "xy"), "chunk ???? claims 4294967295"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir.file(c.name), std::ios::binary) << c.bytes;
        testsupport::LogCapture log;
        const long peakBefore = peakResidentKB();
        EXPECT_EQ(cache->addImage(c.name), nullptr);
        EXPECT_LT(peakResidentKB() - peakBefore, 64 * 1024) << "kB more at the peak";
        EXPECT_EQ(log.count(c.refusal), 1) << testing::PrintToString(log.lines());
    }
    EXPECT_EQ(cache->count(), 0u);

    // Chunks that fit still load, whatever they are: a comment and an
    // unknown chunk in front of the image data of a real picture.
    std::ifstream in(writePNG(dir.file("plain.png"), 4, 4, 0xFF00FF00), std::ios::binary);
    std::string picture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    picture.insert(33, pngChunk("tEXt", 12, std::string("Comment\0ok!!", 12)) + pngChunk("zzZz", 3, "abc"));
    std::ofstream(dir.file("commented.png"), std::ios::binary) << picture;
    CCTexture2D* texture = cache->addImage("commented.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 4u);
}

} // namespace cc_texture_cache_test
