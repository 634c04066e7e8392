/*
 * Tests the TGA loader on fixture files and on corrupted copies of them. Good files are checked
 * pixel by pixel against imagetest::pattern, bottom row first, and then by an MD5 digest of all
 * their bytes. Bad buffers must still return an image carrying an error status, no pixel data and
 * exactly one log line. TGAHolder frees every loaded image with tgaDestroy.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine/support/image_support/TGAlib.h"
#include "tests/support/ImageTestSupport.h"
#include "tests/support/LogCapture.h"

namespace tg_alib_test {

using namespace engine;
using imagetest::Bytes;
using imagetest::pattern;

namespace {

// Frees the image even when an ASSERT leaves the test early.
struct TGAHolder {
    tImageTGA* p;
    explicit TGAHolder(tImageTGA* image) : p(image) {}
    ~TGAHolder() { tgaDestroy(p); }
};

// The pixel the loader should hold at (x, row), rows counted from the
// bottom of the picture.
Bytes expectedPixel(int x, int row, int height, int depth, bool rleRun)
{
    // Loaded rows run bottom up while pattern's y runs top down: with height 3, row 0 is y 2.
    int y = height - 1 - row;
    // In the run-length fixtures the first three pixels of each row repeat pixel 0.
    imagetest::RGBA p = pattern(rleRun && x < 3 ? 0 : x, y);
    // Greyscale fixtures hold the pattern's green channel.
    if (depth == 8)
        return {p.g};
    if (depth == 24)
        return {p.r, p.g, p.b};
    return {p.r, p.g, p.b, p.a};
}

} // namespace

TEST(TGALoad, FixturesDecodeBottomRowFirstInRGBOrder)
{
    struct Case {
        const char* file;
        int type, width, height, depth;
        bool flipped, rle;
        const char* digest;
    } cases[] = {
        {"type2_24_5x3.tga", 2, 5, 3, 24, false, false, "82b127dadd3bae2738b47cd81de415c5"},
        {"type2_32_topdown_4x4.tga", 2, 4, 4, 32, true, false, "6e316134085049b89cce6b18337108a1"},
        {"type3_8_6x2.tga", 3, 6, 2, 8, false, false, "6190c4ab5a49fb26b5fce346d13714aa"},
        {"type10_32_7x4.tga", 10, 7, 4, 32, false, true, "f5f1dc0e1e992acd35dbd32e9e4c7617"},
        {"type10_24_5x3_id.tga", 10, 5, 3, 24, false, true, "b4f55a9bf7bcdcd301cf4da9c7967f6e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testsupport::LogCapture log;
        TGAHolder tga(tgaLoad(imagetest::fixture(c.file).c_str()));
        ASSERT_NE(tga.p, nullptr);
        ASSERT_EQ(tga.p->status, TGA_OK);
        EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(tga.p->type, c.type);
        EXPECT_EQ(tga.p->width, c.width);
        EXPECT_EQ(tga.p->height, c.height);
        EXPECT_EQ(tga.p->pixelDepth, c.depth);
        // Even the top-down fixture must come out bottom row first, because expectedPixel ignores
        // flipped.
        EXPECT_EQ(tga.p->flipped, c.flipped ? 1 : 0);
        const int bpp = c.depth / 8;
        for (int row = 0; row < c.height; ++row)
            for (int x = 0; x < c.width; ++x) {
                Bytes want = expectedPixel(x, row, c.height, c.depth, c.rle);
                // For the 5x3 24-bit fixture, pixel (2, 1) starts at byte (1 * 5 + 2) * 3 = 21.
                const unsigned char* got = tga.p->imageData + (size_t(row) * c.width + x) * bpp;
                ASSERT_EQ(Bytes(got, got + bpp), want) << "pixel " << x << "," << row;
            }
        EXPECT_EQ(imagetest::md5Hex(tga.p->imageData, size_t(c.width) * c.height * bpp), c.digest);
    }
}

TEST(TGALoad, BadFilesGiveAStatusAndOneLogLine)
{
    const Bytes plain = imagetest::readBytes(imagetest::fixture("type2_24_5x3.tga"));
    const Bytes rle = imagetest::readBytes(imagetest::fixture("type10_32_7x4.tga"));
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(rle.empty());
    // Overwrites bytes of a copy at TGA header offsets: 0 ID length, 2 image type, 12 and 14 width
    // and height (little-endian), 16 bits per pixel. 0x00, 0x80 gives width 0x8000, read as
    // -32768.
    auto with = [](Bytes b, size_t at, std::initializer_list<unsigned char> bytes) {
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
        return b;
    };
    // An RLE file whose first packet repeats one pixel 128 times: more than
    // the 28 pixels of the picture.
    Bytes runaway(rle.begin(), rle.begin() + 18);
    // Packet header 0xFF is a run of 0x7F + 1 = 128 copies of the one 32-bit pixel that follows,
    // against 7 * 4 = 28 pixels.
    runaway.insert(runaway.end(), {0xFF, 1, 2, 3, 4});
    struct Case {
        const char* name;
        Bytes data;
        int status;
        const char* log;
    } cases[] = {
        {"short header", Bytes(plain.begin(), plain.begin() + 17), TGA_ERROR_MEMORY, "shorter than a TGA header"},
        {"colour-mapped", with(plain, 2, {1}), TGA_ERROR_INDEXED_COLOR, "colour-mapped"},
        {"type 9", with(plain, 2, {9}), TGA_ERROR_COMPRESSED_FILE, "image type 9"},
        {"negative width", with(plain, 12, {0x00, 0x80}), TGA_ERROR_MEMORY, "unusable size -32768x3"},
        {"zero height", with(plain, 14, {0, 0}), TGA_ERROR_MEMORY, "unusable size 5x0"},
        {"huge", with(plain, 12, {0xFF, 0x7F, 0xFF, 0x7F}), TGA_ERROR_MEMORY, "unusable size 32767x32767"},
        {"15-bit pixels", with(plain, 16, {15}), TGA_ERROR_MEMORY, "15 bits per pixel"},
        {"truncated pixels", Bytes(plain.begin(), plain.end() - 1), TGA_ERROR_READING_FILE, "is truncated"},
        {"ID field past the end", with(plain, 0, {250}), TGA_ERROR_READING_FILE, "is truncated"},
        {"run past the last pixel", runaway, TGA_ERROR_READING_FILE, "runs past the end of the image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        TGAHolder tga(tgaLoadBuffer(c.data.data(), c.data.size(), "bad.tga"));
        // Failures still return an image object; only an unreadable path, below, gives null.
        ASSERT_NE(tga.p, nullptr);
        EXPECT_EQ(tga.p->status, c.status);
        EXPECT_EQ(tga.p->imageData, nullptr);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(c.log)) << (log.lines().empty() ? "" : log.lines()[0]);
    }

    testsupport::LogCapture log;
    EXPECT_EQ(tgaLoad("/nonexistent/map.tga"), nullptr);
    EXPECT_TRUE(log.contains("can not read"));
}

// Run-length data that stops early still loads; the pixels it never reached
// stay transparent black.
TEST(TGALoad, TruncatedRunLengthDataKeepsWhatWasDecoded)
{
    const Bytes rle = imagetest::readBytes(imagetest::fixture("type10_32_7x4.tga"));
    TGAHolder full(tgaLoadBuffer(rle.data(), rle.size()));
    ASSERT_EQ(full.p->status, TGA_OK);
    // 7 x 4 pixels of 4 bytes: 112 bytes.
    const size_t total = 7 * 4 * 4;
    // 19 leaves the 18-byte header and one byte, 40 stops partway, and size - 3 stops near the
    // end.
    for (size_t cut : {size_t(19), size_t(40), rle.size() - 3}) {
        SCOPED_TRACE(cut);
        testsupport::LogCapture log;
        TGAHolder part(tgaLoadBuffer(rle.data(), cut, "cut.tga"));
        ASSERT_EQ(part.p->status, TGA_OK);
        EXPECT_TRUE(log.contains("ends before its last pixel"));
        size_t same = 0;
        // Length of the prefix that matches the full decode.
        while (same < total && part.p->imageData[same] == full.p->imageData[same])
            ++same;
        // Only cuts past byte 40 must have decoded more than half the picture.
        if (cut > 40) {
            EXPECT_GT(same, total / 2);
        }
        // Starts at the first pixel that differs, rounded down: same = 13 starts at byte 12, and
        // every byte from there must be zero.
        for (size_t i = (same / 4) * 4; i < total; ++i)
            if (part.p->imageData[i] != 0)
                FAIL() << "byte " << i << " past the decoded pixels is " << int(part.p->imageData[i]);
    }
}

} // namespace tg_alib_test
