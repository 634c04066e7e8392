/*
 * Tests the ETC1 decoder and the PKM loader. Hand-built blocks are decoded pixel by pixel. Whole
 * images check edge clipping, row stride and RGB565 packing. CCTextureETC is then checked against
 * fixture files, synthetic files built by pkmHeader and pkm, and malformed inputs. Each loader
 * test owns its texture through Loader, and LogCapture collects log lines so that a refusal can be
 * matched to exactly one message.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/textures/CCTextureETC.h"
#include "engine/textures/etc1.h"
#include "tests/support/ImageTestSupport.h"
#include "tests/support/LogCapture.h"

namespace cc_texture_etc_test {

using namespace engine;
using imagetest::Bytes;

namespace {

// Emits high and then low, each most significant byte first, so be32(0x01020304, 5) gives 01 02 03
// 04 00 00 00 05, the byte order of an ETC1 block.
Bytes be32(uint32_t high, uint32_t low)
{
    Bytes b;
    for (uint32_t v : {high, low})
        for (int i = 3; i >= 0; --i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return b;
}

// Individual mode, no flip: left half colour (8, 4, 2) x 17 with table 0
// ({2, 8}), right half (1, 15, 0) x 17 with table 7 ({47, 183}). Pixel
// (0, 0) has index 3 (minus the large step), pixel (3, 3) index 1 (plus the
// large step), all others index 0 (plus the small step).
const Bytes kIndividualBlock = be32(0x81u << 24 | 0x4Fu << 16 | 0x20u << 8 | (0u << 5) | (7u << 2),
                                    (1u << 16) | 1u | (1u << 15));

// Differential mode, flipped: top half (20, 10, 31) in 5 bits, bottom half
// the same plus (-3, +3, 0); tables 1 ({5, 17}) and 2 ({9, 29}); every
// pixel index 2 (minus the small step).
const Bytes kDifferentialBlock =
    be32((20u << 27) | (5u << 24) | (10u << 19) | (3u << 16) | (31u << 11) | (0u << 8) | (1u << 5) | (2u << 2) | 2 | 1,
         0xFFFF0000u);

struct Pixel {
    int r, g, b;
};

// The decoded block is 4 pixels wide with 3 bytes a pixel, row by row. For example, (1, 2) starts
// at byte 3 * (1 + 8) = 27.
Pixel at(const unsigned char* rgb, int x, int y)
{
    const unsigned char* p = rgb + 3 * (x + 4 * y);
    return {p[0], p[1], p[2]};
}

// The do/while(0) makes the macro a single statement, and px is evaluated once into p_.
#define EXPECT_PIXEL(px, R, G, B)                                                                                  \
    do {                                                                                                           \
        Pixel p_ = (px);                                                                                           \
        EXPECT_EQ(p_.r, R);                                                                                        \
        EXPECT_EQ(p_.g, G);                                                                                        \
        EXPECT_EQ(p_.b, B);                                                                                        \
    } while (0)

// Releasing in the destructor frees the texture even when an ASSERT leaves the test early.
struct Loader {
    CCTextureETC* etc = new CCTextureETC();
    ~Loader() { etc->release(); }
};

// Builds a 16-byte header: the magic, two version characters, two zero bytes, then the padded
// width and height followed by the real ones, each 16-bit big-endian.
Bytes pkmHeader(const char* version, unsigned w, unsigned h)
{
    // Rounds up to a multiple of 4, e.g. 6 becomes 9 & ~3 = 8.
    unsigned ew = (w + 3) & ~3u, eh = (h + 3) & ~3u;
    Bytes b = {'P', 'K', 'M', ' ', static_cast<unsigned char>(version[0]), static_cast<unsigned char>(version[1]), 0, 0};
    for (unsigned v : {ew, eh, w, h}) {
        b.push_back(static_cast<unsigned char>(v >> 8));
        b.push_back(static_cast<unsigned char>(v & 0xFF));
    }
    return b;
}

Bytes pkm(const char* version, unsigned w, unsigned h, int images)
{
    Bytes b = pkmHeader(version, w, h);
    // ETC1 takes half a byte per padded pixel, so 8x8 is 32 bytes and 64x64 is 2048.
    size_t image = size_t((w + 3) & ~3u) * ((h + 3) & ~3u) / 2;
    b.resize(b.size() + image * images, 0x11);
    return b;
}

} // namespace

TEST(ETC1Decode, BlocksFollowTheModifierTable)
{
    unsigned char rgb[48];
    etc1_decode_block(kIndividualBlock.data(), rgb);
    // A 4-bit value v expands to v * 17, so 8 becomes 136 before the table step is applied.
    EXPECT_PIXEL(at(rgb, 0, 0), 128, 60, 26);   // (136, 68, 34) - 8
    EXPECT_PIXEL(at(rgb, 1, 2), 138, 70, 36);   // + 2
    EXPECT_PIXEL(at(rgb, 2, 0), 64, 255, 47);   // (17, 255, 0) + 47, clamped
    EXPECT_PIXEL(at(rgb, 3, 3), 200, 255, 183); // + 183

    etc1_decode_block(kDifferentialBlock.data(), rgb);
    for (int x = 0; x < 4; ++x) {
        EXPECT_PIXEL(at(rgb, x, 0), 160, 77, 250);  // (165, 82, 255) - 5
        EXPECT_PIXEL(at(rgb, x, 1), 160, 77, 250);
        EXPECT_PIXEL(at(rgb, x, 2), 131, 98, 246);  // (140, 107, 255) - 9
        EXPECT_PIXEL(at(rgb, x, 3), 131, 98, 246);
    }
}

TEST(ETC1Decode, ImagesClipEdgeBlocksAndPackRGB565)
{
    // A 6x5 picture is 2x2 blocks; the right and bottom blocks are clipped.
    Bytes blocks;
    for (int i = 0; i < 4; ++i)
        blocks.insert(blocks.end(), kIndividualBlock.begin(), kIndividualBlock.end());
    // Stride 23 leaves 5 bytes after each 18-byte row, and the 0xEE fill shows which bytes were
    // written.
    const unsigned stride = 6 * 3 + 5;  // padding after each row stays untouched
    Bytes out(stride * 5 + 7, 0xEE);
    ASSERT_EQ(etc1_decode_image(blocks.data(), out.data(), 6, 5, 3, stride), 0);
    EXPECT_EQ(out[0], 128);                       // (0, 0)
    EXPECT_EQ(out[4 * 3], 128);                   // (4, 0): block 2, its pixel (0, 0)
    // Pixel (4, 4) falls in the bottom-right block, at its own (0, 0).
    EXPECT_EQ(out[stride * 4 + 4 * 3], 128);      // (4, 4): block 4, its pixel (0, 0)
    EXPECT_EQ(out[6 * 3], 0xEE);                  // row padding
    EXPECT_EQ(out[stride * 5], 0xEE);             // past the last row

    Bytes rgb565(4 * 4 * 2);
    // Pixel size 2 selects RGB565, and the stride of 8 is exactly 4 pixels of 2 bytes.
    ASSERT_EQ(etc1_decode_image(kIndividualBlock.data(), rgb565.data(), 4, 4, 2, 8), 0);
    // (128, 60, 26) -> 10000 001111 00011, little-endian.
    EXPECT_EQ(rgb565[0], 0xE3);
    EXPECT_EQ(rgb565[1], 0x81);

    // A pixel size of 4 is rejected with -1.
    EXPECT_EQ(etc1_decode_image(kIndividualBlock.data(), out.data(), 4, 4, 4, 16), -1);
    // 6x5 pads to 8x8, which is four blocks of 8 bytes.
    EXPECT_EQ(etc1_get_encoded_data_size(6, 5), 32u);
}

TEST(PKMLoad, VariantsAndTheirDecodedPixels)
{
    struct Case {
        const char* file;
        int version;
        unsigned width, height, imageWidth, imageHeight, imageSize;
        int images;
        bool atlas;
        const char* digest;  // MD5 of the RGB565 decode
    } cases[] = {
        {"etc_10_8x8.pkm", 10, 8, 8, 8, 8, 32, 1, false, "27937b5490575065bccb849b71860107"},
        {"etc_11_8x16.pkm", 11, 8, 8, 8, 16, 64, 1, true, "49a451bc564d953c560f2ff2b3d4b2e1"},
        {"etc_12_8x8.pkm", 12, 8, 8, 8, 8, 32, 2, false, "0dd33b11482dca3e1ed0d7aeb44d8129"},
        {"etc_10_2x2.pkm", 10, 2, 2, 2, 2, 8, 1, false, "7349525662f285f7184bd268da50a96c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testsupport::LogCapture log;
        Loader l;
        ASSERT_TRUE(l.etc->initWithFile(imagetest::fixture(c.file).c_str()));
        // A successful load logs nothing.
        EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(l.etc->getVersion(), c.version);
        EXPECT_EQ(l.etc->getWidth(), c.width);
        EXPECT_EQ(l.etc->getHeight(), c.height);
        EXPECT_EQ(l.etc->getImageWidth(), c.imageWidth);
        EXPECT_EQ(l.etc->getImageHeight(), c.imageHeight);
        EXPECT_EQ(l.etc->getImageSize(), c.imageSize);
        EXPECT_EQ(l.etc->getImageCount(), c.images);
        EXPECT_EQ(l.etc->getHasAtlasAlpha(), c.atlas);
        EXPECT_EQ(l.etc->getHasPremultAlpha(), c.atlas);
        EXPECT_EQ(l.etc->getCompressedSize(), size_t(c.imageSize) * c.images);
        // Two bytes a pixel for every image, e.g. 8 * 2 * 8 * 2 = 256 for the version 12 case.
        EXPECT_EQ(l.etc->getDecodedSize(), size_t(c.imageWidth) * 2 * c.imageHeight * c.images);

        const Bytes file = imagetest::readBytes(imagetest::fixture(c.file));
        for (int i = 0; i < c.images; ++i)
            EXPECT_EQ(0, std::memcmp(l.etc->getImageData(i), file.data() + 16 + i * c.imageSize, c.imageSize));
        // An index equal to the image count yields null.
        EXPECT_EQ(l.etc->getImageData(c.images), nullptr);

        std::vector<unsigned char> pixels;
        ASSERT_TRUE(l.etc->decodeRGB565(&pixels));
        ASSERT_EQ(pixels.size(), l.etc->getDecodedSize());
        // Each image decodes on its own: the second half is the alpha image.
        for (int i = 0; i < c.images; ++i) {
            Bytes one(l.etc->getDecodedImageSize());
            // Decoding each image alone checks that decodeRGB565 concatenates the images in order.
            etc1_decode_image(l.etc->getImageData(i), one.data(), c.imageWidth, c.imageHeight, 2, c.imageWidth * 2);
            EXPECT_EQ(0, std::memcmp(pixels.data() + i * one.size(), one.data(), one.size()));
        }
        EXPECT_EQ(imagetest::md5Hex(pixels.data(), pixels.size()), c.digest);
    }
}

TEST(PKMLoad, SizesFollowTheVariant)
{
    // "11" of 128x256 reports 128x128; "12" of 64x64 holds exactly two
    // images of 2048 bytes.
    Bytes atlas = pkm("11", 128, 256, 1);
    Loader a;
    ASSERT_TRUE(a.etc->initWithData(atlas.data(), atlas.size(), "atlas.pkm"));
    EXPECT_EQ(a.etc->getWidth(), 128u);
    EXPECT_EQ(a.etc->getHeight(), 128u);
    EXPECT_TRUE(a.etc->getHasAtlasAlpha());
    EXPECT_TRUE(a.etc->getHasPremultAlpha());

    Bytes separate = pkm("12", 64, 64, 2);
    // 16 header bytes plus two 2048-byte images make 4112.
    ASSERT_EQ(separate.size(), 16u + 2 * 2048);
    Loader s;
    ASSERT_TRUE(s.etc->initWithData(separate.data(), separate.size(), "separate.pkm"));
    EXPECT_EQ(s.etc->getImageCount(), 2);
    EXPECT_FALSE(s.etc->getHasAtlasAlpha());
}

TEST(PKMLoad, BadFilesAreRefused)
{
    Bytes separate = pkm("12", 64, 64, 2);
    Bytes longer = separate;
    longer.push_back(0);
    Bytes v13 = pkm("10", 8, 8, 1);
    // Byte 5 is the second version character, which turns "10" into "13".
    v13[5] = '3';
    Bytes badEncoded = pkm("10", 8, 8, 1);
    // Bytes 8 and 9 hold the padded width, big-endian, so byte 9 is its low byte.
    badEncoded[9] = 12;  // encoded width 12 for a width of 8
    struct Case {
        const char* name;
        Bytes data;
        const char* log;
    } cases[] = {
        {"12 one byte short", Bytes(separate.begin(), separate.end() - 1), "is 4111 bytes long"},
        {"12 one byte long", longer, "is 4113 bytes long"},
        {"version 13", v13, "PKM version \"13\""},
        {"11 of odd height", pkm("11", 8, 7, 1), "odd height 7"},
        {"encoded size mismatch", badEncoded, "encoded size 12x8"},
        {"not PKM", Bytes(40, 'P'), "not a PKM file"},
        {"short", Bytes(separate.begin(), separate.begin() + 15), "too short"},
        {"NPOT", pkm("10", 96, 64, 1), "load ETC texture with NPOT bad.pkm(96x64)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        Loader l;
        EXPECT_FALSE(l.etc->initWithData(c.data.data(), c.data.size(), "bad.pkm"));
        // A refused load leaves version and image count at zero.
        EXPECT_EQ(l.etc->getVersion(), 0);
        EXPECT_EQ(l.etc->getImageCount(), 0);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(c.log)) << (log.lines().empty() ? "" : log.lines()[0]);
    }

    testsupport::LogCapture log;
    Loader l;
    EXPECT_FALSE(l.etc->initWithFile("/nonexistent/x.pkm"));
    EXPECT_TRUE(log.contains("can not read \"/nonexistent/x.pkm\""));
    std::vector<unsigned char> pixels(3);
    // With nothing loaded, decoding fails and empties the vector it was given.
    EXPECT_FALSE(l.etc->decodeRGB565(&pixels));
    EXPECT_TRUE(pixels.empty());
}

#undef EXPECT_PIXEL

} // namespace cc_texture_etc_test
