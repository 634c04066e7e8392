/*
 * Tests CCTexturePVR on version 2 and version 3 files. Every raw-format fixture, both plain and in
 * the .ccz and .gz containers, is compared level by level with the pattern the fixtures encode.
 * The GPU support flags decide whether BGRA8888 and PVRTC data are refused, and patched headers
 * check the bounds on size, data length, level count and metadata. setGPUSupport must be called
 * before the init call it is meant to affect. Each refusal is expected to log one line and leave
 * no mipmaps.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CCConfiguration.h"
#include "engine/textures/CCTexturePVR.h"
#include "tests/support/ImageTestSupport.h"
#include "tests/support/LogCapture.h"

namespace cc_texture_pvr_test {

using namespace engine;
using imagetest::Bytes;

namespace {

struct Format {
    const char* name;
    CCTexture2DPixelFormat format;
    unsigned bytesPerPixel;
    // v2Alpha is the hasAlpha expected for version 2 files and rowAlpha the one expected for
    // version 3.
    bool v2Alpha;  // the fixtures set the alpha mask for these
    bool rowAlpha;
    const char* digest;  // MD5 of all levels back to back
};

const Format kFormats[] = {
    {"bgra8888", kCCTexture2DPixelFormat_RGBA8888, 4, true, true, "873a8ea7297828be8b4388c39dc30c0f"},
    {"rgba8888", kCCTexture2DPixelFormat_RGBA8888, 4, true, true, "f1047bc5f9047c30e66b849e50f71219"},
    {"rgba4444", kCCTexture2DPixelFormat_RGBA4444, 2, true, true, "08139109ed23552b5b7e0cc3d6a418a8"},
    {"rgba5551", kCCTexture2DPixelFormat_RGB5A1, 2, true, true, "6d42781c7f5e0dbcd02d7666266a5150"},
    {"rgb565", kCCTexture2DPixelFormat_RGB565, 2, false, false, "a6a5e75680890b6003be1fb6e89b5059"},
    {"rgb888", kCCTexture2DPixelFormat_RGB888, 3, false, false, "9e4cc3276792cfd368ad24db4c832d55"},
    {"a8", kCCTexture2DPixelFormat_A8, 1, false, false, "aa4c52065d0f099f8d4e6f95ce570da9"},
    {"i8", kCCTexture2DPixelFormat_I8, 1, false, false, "fd1e2c38b007c9955d3990f617b599ac"},
    {"ai88", kCCTexture2DPixelFormat_AI88, 2, true, true, "ee749bcb91dfba2de15ee69a8851d50a"},
};

// The bytes a level of the fixtures holds for a pixel of the pattern.
Bytes encode(const std::string& format, imagetest::RGBA p)
{
    // Little-endian, low byte first, as the 16-bit formats are stored.
    auto le16 = [](unsigned v) { return Bytes{static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>(v >> 8)}; };
    if (format == "bgra8888") return {p.b, p.g, p.r, p.a};
    if (format == "rgba8888") return {p.r, p.g, p.b, p.a};
    // Keeps the top 4 bits of each channel with red in the high nibble. For example, opaque pure
    // red gives 0xF00F, stored as 0F F0.
    if (format == "rgba4444") return le16((p.r >> 4) << 12 | (p.g >> 4) << 8 | (p.b >> 4) << 4 | (p.a >> 4));
    // Alpha keeps only its top bit, so an alpha of 127 or below becomes 0.
    if (format == "rgba5551") return le16((p.r >> 3) << 11 | (p.g >> 3) << 6 | (p.b >> 3) << 1 | (p.a >> 7));
    if (format == "rgb565") return le16((p.r >> 3) << 11 | (p.g >> 2) << 5 | (p.b >> 3));
    if (format == "rgb888") return {p.r, p.g, p.b};
    if (format == "a8") return {p.a};
    if (format == "i8") return {p.r};
    // Any other name is encoded as AI88: red as intensity, then alpha.
    return {p.r, p.a};  // ai88
}

ccPVRGPUSupport fullSupport()
{
    // Only these three flags are set here. The refusal test passes a default-constructed value to
    // model a GPU lacking them.
    ccPVRGPUSupport s;
    s.npot = true;
    s.pvrtc = true;
    s.bgra8888 = true;
    return s;
}

struct Loader {
    CCTexturePVR* pvr = new CCTexturePVR();
    ~Loader() { pvr->release(); }
};

// Writes v little-endian over existing bytes, so at + 3 must lie inside the buffer.
void put32(Bytes* b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        (*b)[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

} // namespace

// Every raw format, both versions, plain and in both containers: 8x4 with
// levels 8x4, 4x2, 2x1 and 1x1, each exactly its pixels.
TEST(PVRLoad, EveryRawFormatInEveryContainer)
{
    // 9 formats, 2 versions and 3 containers make 54 loads, e.g. "v3_rgb565.pvr.gz".
    for (const Format& f : kFormats) {
        for (int version : {2, 3}) {
            for (const char* container : {"", ".ccz", ".gz"}) {
                std::string file = "v" + std::to_string(version) + "_" + f.name + ".pvr" + container;
                SCOPED_TRACE(file);
                testsupport::LogCapture log;
                Loader l;
                // Support is set before init so the BGRA8888 fixture is not refused.
                l.pvr->setGPUSupport(fullSupport());
                ASSERT_TRUE(l.pvr->initWithContentsOfFile(imagetest::fixture(file).c_str()));
                EXPECT_TRUE(log.lines().empty());
                EXPECT_EQ(l.pvr->getVersion(), version);
                EXPECT_EQ(l.pvr->getWidth(), 8u);
                EXPECT_EQ(l.pvr->getHeight(), 4u);
                EXPECT_EQ(l.pvr->getFormat(), f.format);
                ASSERT_NE(l.pvr->getFormatInfo(), nullptr);
                EXPECT_FALSE(l.pvr->getFormatInfo()->compressed);
                // The expected alpha depends on the version: version 2 uses the alpha-mask column
                // and version 3 the other one.
                EXPECT_EQ(l.pvr->hasAlpha(), version == 2 ? f.v2Alpha : f.rowAlpha);
                // The version 3 RGBA8888 fixture carries the premultiplied flag.
                EXPECT_EQ(l.pvr->hasPremultipliedAlpha(), version == 3 && std::string(f.name) == "rgba8888");
                EXPECT_EQ(l.pvr->isForcedPremultipliedAlpha(), version == 3);
                ASSERT_EQ(l.pvr->getNumberOfMipmaps(), 4u);

                Bytes all;
                unsigned w = 8, h = 4;
                for (unsigned level = 0; level < 4; ++level) {
                    const ccPVRMipmap& m = l.pvr->getMipmaps()[level];
                    // Each level is exactly its pixels, e.g. level 1 of RGBA8888 is 4 * 2 * 4 = 32
                    // bytes.
                    ASSERT_EQ(m.len, w * h * f.bytesPerPixel) << "level " << level;
                    Bytes want;
                    for (unsigned y = 0; y < h; ++y)
                        for (unsigned x = 0; x < w; ++x) {
                            Bytes px = encode(f.name, imagetest::pattern(int(x), int(y), int(level)));
                            want.insert(want.end(), px.begin(), px.end());
                        }
                    EXPECT_EQ(Bytes(m.address, m.address + m.len), want) << "level " << level;
                    all.insert(all.end(), m.address, m.address + m.len);
                    // Halving stops at 1, giving 8x4, 4x2, 2x1 and then 1x1.
                    w = w > 1 ? w / 2 : 1;
                    h = h > 1 ? h / 2 : 1;
                }
                EXPECT_EQ(imagetest::md5Hex(all), f.digest);
            }
        }
    }
}

TEST(PVRLoad, FormatsTheGPULacksAreRefusedClearly)
{
    struct Case {
        const char* file;
        ccPVRGPUSupport support;
        const char* log;
    } cases[] = {
        {"v2_bgra8888.pvr", ccPVRGPUSupport(), "BGRA8888 data, which this GPU does not support"},
        {"v3_bgra8888.pvr.ccz", ccPVRGPUSupport(), "BGRA8888 data, which this GPU does not support"},
        {"v2_pvrtc4.pvr", ccPVRGPUSupport(), "PVRTC 4bpp RGBA data, which this GPU does not support (no PVRTC)"},
        {"v3_pvrtc2_rgba.pvr", ccPVRGPUSupport(), "PVRTC 2bpp RGBA data"},
        {"v3_pvrtc4_rgb.pvr", ccPVRGPUSupport(), "PVRTC 4bpp RGB data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testsupport::LogCapture log;
        Loader l;
        l.pvr->setGPUSupport(c.support);
        EXPECT_FALSE(l.pvr->initWithContentsOfFile(imagetest::fixture(c.file).c_str()));
        // A refusal leaves neither mipmaps nor format info behind.
        EXPECT_EQ(l.pvr->getNumberOfMipmaps(), 0u);
        EXPECT_EQ(l.pvr->getFormatInfo(), nullptr);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(c.log)) << (log.lines().empty() ? "" : log.lines()[0]);
    }
}

// PVRTC levels come in blocks of 8 bytes, at least 2x2 blocks per level.
TEST(PVRLoad, PVRTCLevelsWithSupport)
{
    struct Case {
        const char* file;
        CCTexture2DPixelFormat format;
        bool alpha;
        unsigned levels;
        unsigned bpp;
    } cases[] = {
        {"v2_pvrtc4.pvr", kCCTexture2DPixelFormat_PVRTC4, true, 1, 4},
        {"v3_pvrtc2_rgba.pvr", kCCTexture2DPixelFormat_PVRTC2, true, 3, 2},
        {"v3_pvrtc4_rgb.pvr", kCCTexture2DPixelFormat_PVRTC4, false, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Loader l;
        l.pvr->setGPUSupport(fullSupport());
        ASSERT_TRUE(l.pvr->initWithContentsOfFile(imagetest::fixture(c.file).c_str()));
        EXPECT_EQ(l.pvr->getFormat(), c.format);
        EXPECT_TRUE(l.pvr->getFormatInfo()->compressed);
        EXPECT_EQ(l.pvr->getFormatInfo()->bpp, c.bpp);
        EXPECT_EQ(l.pvr->hasAlpha(), c.alpha);
        ASSERT_EQ(l.pvr->getNumberOfMipmaps(), c.levels);
        for (unsigned i = 0; i < c.levels; ++i)
            EXPECT_EQ(l.pvr->getMipmaps()[i].len, 32u);
    }
}

TEST(PVRLoad, NonPowerOfTwoVersion2NeedsNPOTSupport)
{
    // 100x100 A8, one level.
    Bytes data = imagetest::readBytes(imagetest::fixture("v2_a8.pvr"));
    // A 52-byte version 2 header plus 10000 one-byte pixels. The header has the height at offset
    // 4, the width at 8 and the data length at 20.
    data.resize(52 + 100 * 100, 7);
    put32(&data, 4, 100);
    put32(&data, 8, 100);
    put32(&data, 20, 100 * 100);
    // A new loader asks the configuration, which knows of no NPOT support
    // before the GPU has been asked.
    ASSERT_FALSE(CCConfiguration::sharedConfiguration()->supportsNPOT());
    Loader l;
    {
        testsupport::LogCapture log;
        EXPECT_FALSE(l.pvr->initWithData(data.data(), data.size(), "npot.pvr"));
        EXPECT_TRUE(log.contains("is 100x100, not a power of two"));
    }
    // Once support is set explicitly, even to the default-constructed value, the same data loads.
    l.pvr->setGPUSupport(ccPVRGPUSupport());
    ASSERT_TRUE(l.pvr->initWithData(data.data(), data.size(), "npot.pvr"));
    EXPECT_EQ(l.pvr->getNumberOfMipmaps(), 1u);
    EXPECT_EQ(l.pvr->getMipmaps()[0].len, 10000u);
}

// Headers that would make the loader read past its data or past its level
// table are refused; so is anything that is not PVR at all.
TEST(PVRLoad, MalformedFilesAreRefusedWithOneLogLine)
{
    const Bytes v2 = imagetest::readBytes(imagetest::fixture("v2_rgba4444.pvr"));
    const Bytes v3 = imagetest::readBytes(imagetest::fixture("v3_rgba4444.pvr"));
    ASSERT_FALSE(v2.empty());
    ASSERT_FALSE(v3.empty());
    auto set32 = [](Bytes b, size_t at, uint32_t v) {
        put32(&b, at, v);
        return b;
    };
    // A 1x1 A8 version 2 file whose data goes on for 17 one-byte levels.
    Bytes seventeen = set32(set32(set32(v2, 4, 1), 8, 1), 16, 0x1B);
    seventeen.resize(52 + 17);
    put32(&seventeen, 20, 17);
    // Version 3 with 17 levels announced.
    Bytes v3Levels = set32(v3, 44, 17);
    struct Case {
        const char* name;
        Bytes data;
        const char* log;
    } cases[] = {
        {"empty", Bytes(), "too short for a PVR header"},
        {"short", Bytes(v3.begin(), v3.begin() + 51), "too short for a PVR header"},
        {"not PVR", Bytes(64, 'x'), "not a PVR file"},
        {"v2 unknown pixel type", set32(v2, 16, 0x42), "unknown pixel type 0x42"},
        {"v2 zero width", set32(v2, 8, 0), "empty size 0x4"},
        {"v2 data length past the end", set32(v2, 20, 1000), "announces 1000 bytes of data"},
        {"v2 truncated level", Bytes(v2.begin(), v2.end() - 1), "announces"},
        {"v2 more than 16 levels", seventeen, "more than 16 mipmap levels"},
        {"v2 level larger than the data", set32(v2, 20, 70), "is truncated: level 1"},
        {"v3 unknown format", set32(v3, 8, 0x12345678), "unknown pixel format 0x0404040412345678"},
        {"v3 17 levels", v3Levels, "has 17 mipmap levels; at most 16"},
        {"v3 metadata past the end", set32(v3, 48, 0xFFFFFFF0u), "bytes of metadata"},
        {"v3 metadata eats the levels", set32(v3, 48, 80), "is truncated: level"},
        {"v3 truncated", Bytes(v3.begin(), v3.end() - 1), "is truncated: level 3"},
        {"v3 zero height", set32(v3, 24, 0), "empty size 8x0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        Loader l;
        EXPECT_FALSE(l.pvr->initWithData(c.data.data(), c.data.size(), "bad.pvr"));
        EXPECT_EQ(l.pvr->getNumberOfMipmaps(), 0u);
        // Each malformed input logs exactly one line, and that line must contain the expected
        // text.
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(c.log)) << (log.lines().empty() ? "" : log.lines()[0]);
    }
}

TEST(PVRLoad, ZeroLevelsLoadWithNothingToUpload)
{
    Bytes v3 = imagetest::readBytes(imagetest::fixture("v3_rgb565.pvr"));
    // Zero levels is accepted: the load succeeds, and the format is still reported.
    put32(&v3, 44, 0);
    Bytes v2 = imagetest::readBytes(imagetest::fixture("v2_rgb565.pvr"));
    // A version 2 data length of 0 likewise means no levels.
    put32(&v2, 20, 0);
    for (const Bytes& data : {v2, v3}) {
        Loader l;
        ASSERT_TRUE(l.pvr->initWithData(data.data(), data.size(), "empty.pvr"));
        EXPECT_EQ(l.pvr->getNumberOfMipmaps(), 0u);
        EXPECT_EQ(l.pvr->getFormat(), kCCTexture2DPixelFormat_RGB565);
    }
}

TEST(PVRLoad, MissingFilesAndReuse)
{
    testsupport::LogCapture log;
    Loader l;
    EXPECT_FALSE(l.pvr->initWithContentsOfFile("/nonexistent/a.pvr"));
    EXPECT_FALSE(l.pvr->initWithContentsOfFile("/nonexistent/a.pvr.ccz"));
    EXPECT_FALSE(l.pvr->initWithContentsOfFile("/nonexistent/a.pvr.gz"));
    // Each missing path logs one line, whatever its container suffix.
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_TRUE(log.contains("can not read \"/nonexistent/a.pvr\""));

    // A failed load after a good one leaves the loader empty.
    ASSERT_TRUE(l.pvr->initWithContentsOfFile(imagetest::fixture("v3_i8.pvr").c_str()));
    EXPECT_EQ(l.pvr->getNumberOfMipmaps(), 4u);
    // The failed load clears the four levels and the version from the earlier success.
    EXPECT_FALSE(l.pvr->initWithContentsOfFile("/nonexistent/a.pvr"));
    EXPECT_EQ(l.pvr->getNumberOfMipmaps(), 0u);
    EXPECT_EQ(l.pvr->getVersion(), 0);
}

} // namespace cc_texture_pvr_test
