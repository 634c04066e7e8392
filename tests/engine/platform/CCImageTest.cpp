/*
 * Tests CCImage decoding, failure handling and saving against fixture files and built byte
 * buffers. Each fixture in decodedFixtures is decoded and compared pixel by pixel with a function
 * that computes its expected RGBA from imagetest::pattern, within a tolerance for lossy formats,
 * and then checked against an MD5 digest of the whole buffer. The failure tests require a false
 * result, exactly one log line naming the problem, and an image that keeps the picture it held
 * before. The save tests write PNG and JPEG files and decode them again.
 */
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "engine/platform/CCImage.h"
#include "tests/engine/platform/FileTestSupport.h"
#include "tests/support/ImageTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryFolders.h"

namespace cc_image_test {

using namespace engine;
using imagetest::Bytes;
using imagetest::pattern;
using imagetest::premultiplied;
using imagetest::RGBA;

namespace {

// Owns one CCImage for a test scope and calls release when the scope ends; operator-> lets tests
// call CCImage members directly.
struct Image {
    CCImage* p = new CCImage();
    ~Image() { p->release(); }
    CCImage* operator->() { return p; }
};

// Expected-pixel functions for the fixtures, all derived from pattern: straight keeps alpha as it
// is, premult scales each colour by alpha, opaque forces alpha to 255 for formats without alpha,
// and grey uses the green channel as the grey level.
RGBA straight(int x, int y) { return pattern(x, y); }
RGBA premult(int x, int y)
{
    RGBA p = pattern(x, y);
    return {premultiplied(p.r, p.a), premultiplied(p.g, p.a), premultiplied(p.b, p.a), p.a};
}
RGBA opaque(int x, int y)
{
    RGBA p = pattern(x, y);
    return {p.r, p.g, p.b, 255};
}
RGBA grey(int x, int y)
{
    RGBA p = pattern(x, y);
    return {p.g, p.g, p.g, 255};
}
RGBA greyPremult(int x, int y)
{
    RGBA p = pattern(x, y);
    unsigned char g = premultiplied(p.g, p.a);
    return {g, g, g, p.a};
}
RGBA palette(int x, int y)
{
    // Picks a 16-entry palette index; x=2, y=5 gives (2+15)%16 = 1, and alpha (1%4)*85 = 85, so
    // the alphas cycle through 0, 85, 170 and 255.
    int i = (x + y * 3) % 16;
    RGBA p = pattern(i, 0);
    unsigned char a = static_cast<unsigned char>((i % 4) * 85);
    return {premultiplied(p.r, a), premultiplied(p.g, a), premultiplied(p.b, a), a};
}

// One fixture and what its decoding must give. Fixtures with the same digest must decode to
// identical bytes, such as an 8-bit and a 16-bit PNG of the same picture.
struct Decoded {
    const char* file;
    CCImage::EImageFormat format;
    int width, height;
    bool premultiplied;
    std::function<RGBA(int, int)> expected;
    double tolerance;           // mean difference per colour byte; 0: exact
    bool colourUnderClearAlpha; // compare colours where alpha is 0
    const char* digest;
};

const std::vector<Decoded>& decodedFixtures()
{
    static const std::vector<Decoded> cases = {
        {"rgba_8x8.png", CCImage::kFmtPng, 8, 8, true, premult, 0, true, "f981ef04a1f3f844809b717de0bd31b5"},
        {"rgb_8x8.png", CCImage::kFmtPng, 8, 8, false, opaque, 0, true, "9aaf447fd0cefff53b8f9c81ad70866a"},
        {"grey_8x8.png", CCImage::kFmtPng, 8, 8, false, grey, 0, true, "9b8299df6fa98765ab50c85824dbd273"},
        {"greyalpha_8x8.png", CCImage::kFmtPng, 8, 8, true, greyPremult, 0, true, "b606b5bcf2c91d49d03647709a4ccc81"},
        {"palette_8x8.png", CCImage::kFmtPng, 8, 8, true, palette, 0, true, "44b08733551eb9c793c81a77766b819f"},
        {"rgba16_8x8.png", CCImage::kFmtPng, 8, 8, true, premult, 0, true, "f981ef04a1f3f844809b717de0bd31b5"},
        {"npot_5x3.png", CCImage::kFmtPng, 5, 3, false, opaque, 0, true, "0c2d4293e6b95be49e3e6a7a0a5225a4"},
        {"interlaced_9x7.png", CCImage::kFmtPng, 9, 7, true, premult, 0, true, "663091e137281ab3dad40f95104c5db4"},
        {"rgb_16x16.jpg", CCImage::kFmtJpg, 16, 16, false, opaque, 8, true, "5bdfcce744aea7a3798ed847f8713998"},
        {"grey_8x8.jpg", CCImage::kFmtJpg, 8, 8, false, grey, 5, true, "b4e03cd551217ae6cc92d442c348a6aa"},
        {"cmyk_8x8.jpg", CCImage::kFmtJpg, 8, 8, false, opaque, 3, true, "ef9a59a05772d292ca3fd7d5597870d9"},
        {"rgb_8x8.tif", CCImage::kFmtTiff, 8, 8, false, opaque, 0, true, "9aaf447fd0cefff53b8f9c81ad70866a"},
        {"rgba_8x8_lzw.tif", CCImage::kFmtTiff, 8, 8, true, premult, 1, true, "f981ef04a1f3f844809b717de0bd31b5"},
        {"grey_8x8_deflate.tif", CCImage::kFmtTiff, 8, 8, false, grey, 0, true, "9b8299df6fa98765ab50c85824dbd273"},
        {"alpha_8x8_lossless.webp", CCImage::kFmtWebp, 8, 8, false, straight, 0, false, "6b49a26f3d50f26509825c76fa0668b5"},
        {"alpha_8x8_lossy.webp", CCImage::kFmtWebp, 8, 8, false, straight, 32, false, "7a12177e735719c7e1aab3b50b3d4803"},
    };
    return cases;
}

// Builds a PNG of a header with the given size and an empty image data
// chunk.
Bytes pngHeaderOnly(uint32_t width, uint32_t height)
{
    // The standard PNG signature, then the IHDR chunk's length of 13 and its type.
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // Width and then height as 32-bit big-endian values.
    for (uint32_t v : {width, height})
        for (int i = 3; i >= 0; --i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    // Bit depth 8 and colour type 6 (RGBA), then compression, filter and interlace set to 0.
    b.insert(b.end(), {8, 6, 0, 0, 0});
    // The chunk CRC covers the 4 type bytes and 13 data bytes starting at offset 12, which is 17
    // bytes.
    uLong crc = crc32(0, b.data() + 12, 17);
    for (int i = 3; i >= 0; --i)
        b.push_back(static_cast<unsigned char>(crc >> (8 * i)));
    // An IDAT chunk of length 0, whose CRC covers only its type bytes.
    const unsigned char idat[] = {0, 0, 0, 0, 'I', 'D', 'A', 'T'};
    b.insert(b.end(), idat, idat + 8);
    crc = crc32(0, idat + 4, 4);
    for (int i = 3; i >= 0; --i)
        b.push_back(static_cast<unsigned char>(crc >> (8 * i)));
    return b;
}

} // namespace

TEST(ImageDecode, FixturesDecodeToKnownRGBA)
{
    for (const Decoded& c : decodedFixtures()) {
        SCOPED_TRACE(c.file);
        testsupport::LogCapture log;
        Image img;
        ASSERT_TRUE(img->initWithImageFile(imagetest::fixture(c.file).c_str(), c.format));
        // A successful decode must log nothing.
        EXPECT_TRUE(log.lines().empty());
        ASSERT_EQ(img->getWidth(), c.width);
        ASSERT_EQ(img->getHeight(), c.height);
        // Every format decodes to 8-bit RGBA at 4 bytes per pixel and reports alpha, even when the
        // source has none.
        EXPECT_EQ(img->getBitsPerComponent(), 8);
        EXPECT_EQ(img->getDataLen(), c.width * c.height * 4);
        EXPECT_TRUE(img->hasAlpha());
        EXPECT_EQ(img->isPremultipliedAlpha(), c.premultiplied);
        const unsigned char* data = img->getData();
        int worst = 0;
        double total = 0;
        int compared = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                RGBA want = c.expected(x, y);
                const unsigned char* got = data + (size_t(y) * c.width + x) * 4;
                // Alpha must always match exactly; only the colour bytes may use the tolerance.
                ASSERT_EQ(got[3], want.a) << "alpha at " << x << "," << y;
                // Lossy WebP may hold any colour under alpha 0, so those pixels are skipped.
                if (want.a == 0 && !c.colourUnderClearAlpha)
                    continue;
                const unsigned char w[3] = {want.r, want.g, want.b};
                for (int k = 0; k < 3; ++k) {
                    int diff = std::abs(int(got[k]) - int(w[k]));
                    worst = std::max(worst, diff);
                    total += diff;
                    ++compared;
                }
            }
        // A tolerance of 0 demands that every byte match. Otherwise the mean is checked: for
        // rgb_16x16.jpg, compared is 16*16*3 = 768, and the total difference must stay at or below
        // 8*768.
        if (c.tolerance == 0)
            EXPECT_EQ(worst, 0);
        else
            EXPECT_LE(total / compared, c.tolerance);
        EXPECT_EQ(imagetest::md5Hex(data, size_t(img->getDataLen())), c.digest);
    }
}

// The platform decoder goes by the bytes, not by the format it is told.
TEST(ImageDecode, FormatHintDoesNotSteerThePlatformDecoder)
{
    const Bytes png = imagetest::readBytes(imagetest::fixture("rgb_8x8.png"));
    const Bytes jpg = imagetest::readBytes(imagetest::fixture("grey_8x8.jpg"));
    // PNG is left out, so every hint given here is wrong for the PNG bytes, and decoding must
    // still succeed.
    for (CCImage::EImageFormat f : {CCImage::kFmtJpg, CCImage::kFmtTiff, CCImage::kFmtUnKnown}) {
        Image a, b;
        EXPECT_TRUE(a->initWithImageData(const_cast<unsigned char*>(png.data()), int(png.size()), f));
        EXPECT_EQ(a->getWidth(), 8);
        EXPECT_TRUE(b->initWithImageData(const_cast<unsigned char*>(jpg.data()), int(jpg.size()), f));
    }
}

// Truncated and corrupt data of every format: false, one log line naming
// the problem, and the image keeps what it held.
TEST(ImageDecode, BadDataFailsAndKeepsThePreviousPicture)
{
    // Each fixture is cut down to its first 12 bytes and to its first half.
    for (const Decoded& c : decodedFixtures()) {
        const Bytes good = imagetest::readBytes(imagetest::fixture(c.file));
        std::vector<std::pair<std::string, Bytes>> bad = {
            {"header only", Bytes(good.begin(), good.begin() + 12)},
            {"half", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        };
        for (const auto& b : bad) {
            SCOPED_TRACE(std::string(c.file) + ", " + b.first);
            Image img;
            // A known 5x3 picture is loaded first, so the checks below can show that the failed
            // call left it untouched.
            ASSERT_TRUE(img->initWithImageFile(imagetest::fixture("npot_5x3.png").c_str()));
            const std::string before = imagetest::md5Hex(img->getData(), size_t(img->getDataLen()));
            testsupport::LogCapture log;
            EXPECT_FALSE(img->initWithImageData(const_cast<unsigned char*>(b.second.data()), int(b.second.size()),
                                                c.format));
            // Exactly one log line is expected for each failure, not one line per decoding step.
            EXPECT_EQ(log.lines().size(), 1u);
            EXPECT_TRUE(log.contains("CCImage: can not decode image data"));
            EXPECT_EQ(img->getWidth(), 5);
            EXPECT_EQ(img->getHeight(), 3);
            EXPECT_EQ(imagetest::md5Hex(img->getData(), size_t(img->getDataLen())), before);
        }
    }
    struct Case {
        const char* name;
        Bytes data;
        CCImage::EImageFormat format;
        const char* log;
    } cases[] = {
        {"unknown bytes", Bytes(100, 'z'), CCImage::kFmtPng, "not PNG, JPEG or TIFF data"},
        {"PNG with a bad CRC", [] {
             Bytes b = imagetest::readBytes(imagetest::fixture("rgba_8x8.png"));
             // Flipping bits in byte 40 corrupts the file, which the case expects to show up as a
             // bad CRC and a log line starting with "PNG:".
             b[40] ^= 0x55;
             return b;
         }(), CCImage::kFmtPng, "PNG:"},
        {"PNG too large", pngHeaderOnly(60000, 60000), CCImage::kFmtPng, "unusable size 60000x60000"},
        {"PNG wider than 65535", pngHeaderOnly(70000, 1), CCImage::kFmtPng, "PNG:"},
        {"WebP garbage", Bytes(64, 'w'), CCImage::kFmtWebp, "not WebP data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        Image img;
        EXPECT_FALSE(img->initWithImageData(const_cast<unsigned char*>(c.data.data()), int(c.data.size()), c.format));
        // A fresh image that fails to decode holds no data at all.
        EXPECT_EQ(img->getData(), nullptr);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(c.log)) << (log.lines().empty() ? "" : log.lines()[0]);
    }
}

TEST(ImageDecode, NoDataAndUnreadableFiles)
{
    filetest::TempDir dir;
    std::string empty = filetest::writeFile(dir.path() + "empty.png", "");
    struct Case {
        const char* name;
        std::function<bool(CCImage*)> call;
        const char* log;
    } cases[] = {
        {"null data", [](CCImage* i) { return i->initWithImageData(nullptr, 10); }, "no data"},
        {"zero length", [](CCImage* i) {
             unsigned char b = 0;
             return i->initWithImageData(&b, 0);
         }, "no data"},
        {"missing file", [](CCImage* i) { return i->initWithImageFile("/nonexistent/a.png"); }, "can not read"},
        {"empty file", [&](CCImage* i) { return i->initWithImageFileThreadSafe(empty.c_str()); }, "the file is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        Image img;
        EXPECT_FALSE(c.call(img.p));
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(c.log)) << (log.lines().empty() ? "" : log.lines()[0]);
    }
}

// Raw pixels are copied as they are; the length must hold them all.
TEST(ImageDecode, RawDataChecksItsLength)
{
    // 3x2 pixels at 4 bytes each is 24 bytes; multiplying by 9 gives distinct byte values, so any
    // reordering shows up.
    Bytes pixels(3 * 2 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 9);
    Image img;
    ASSERT_TRUE(img->initWithImageData(pixels.data(), int(pixels.size()), CCImage::kFmtRawData, 3, 2, 8));
    EXPECT_EQ(img->getWidth(), 3);
    EXPECT_EQ(img->getHeight(), 2);
    EXPECT_TRUE(img->hasAlpha());
    // Raw data is taken as straight alpha, never premultiplied.
    EXPECT_FALSE(img->isPremultipliedAlpha());
    EXPECT_EQ(0, std::memcmp(img->getData(), pixels.data(), pixels.size()));

    struct Case {
        const char* name;
        int length, width, height;
        const char* log;
    } cases[] = {
        {"one byte short", 23, 3, 2, "raw data of 23 bytes is shorter than the 24 bytes of 3x2 RGBA pixels"},
        {"zero width", 24, 0, 2, "usable size"},
        {"negative height", 24, 3, -2, "usable size"},
        {"wider than 65535", 24, 70000, 1, "usable size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        EXPECT_FALSE(img->initWithImageData(pixels.data(), c.length, CCImage::kFmtRawData, c.width, c.height, 8));
        EXPECT_TRUE(log.contains(c.log)) << (log.lines().empty() ? "" : log.lines()[0]);
        // Every rejected call must leave the 3x2 picture in place.
        EXPECT_EQ(img->getWidth(), 3);
    }
}

TEST(ImageSave, PngKeepsAlphaJpegDropsIt)
{
    filetest::TempDir dir;
    Image source;
    ASSERT_TRUE(source->initWithImageFile(imagetest::fixture("rgba_8x8.png").c_str()));

    // A PNG with alpha: straight alpha in the file; decoding premultiplies
    // again, so the pixels come back within rounding.
    std::string png = dir.path() + "shot.png";
    // The second argument is toRGB; false keeps the alpha channel.
    ASSERT_TRUE(source->saveToFile(png.c_str(), false));
    Bytes file = imagetest::readBytes(png);
    ASSERT_GT(file.size(), 26u);
    // Byte 25 is the IHDR colour type: 8 signature bytes, 4 length bytes, 4 type bytes, 4 width
    // bytes, 4 height bytes and 1 depth byte come before it.
    EXPECT_EQ(file[25], 6);  // colour type RGBA
    Image again;
    ASSERT_TRUE(again->initWithImageFile(png.c_str()));
    EXPECT_TRUE(again->isPremultipliedAlpha());
    // Saving converts to straight alpha and decoding premultiplies again, so rounding may move
    // each byte by 1.
    for (int i = 0; i < again->getDataLen(); ++i)
        ASSERT_NEAR(again->getData()[i], source->getData()[i], 1) << "byte " << i;

    // toRGB: a PNG without alpha.
    std::string rgb = dir.path() + "rgb.png";
    ASSERT_TRUE(source->saveToFile(rgb.c_str(), true));
    EXPECT_EQ(imagetest::readBytes(rgb)[25], 2);  // colour type RGB

    // Any other name: a JPEG.
    std::string jpg = dir.path() + "shot.jpeg";
    Image opaqueSource;
    ASSERT_TRUE(opaqueSource->initWithImageFile(imagetest::fixture("rgb_8x8.png").c_str()));
    ASSERT_TRUE(opaqueSource->saveToFile(jpg.c_str(), false));
    Bytes jfile = imagetest::readBytes(jpg);
    ASSERT_GE(jfile.size(), 3u);
    // 0xFF 0xD8 is the JPEG start-of-image marker.
    EXPECT_EQ(jfile[0], 0xFF);
    EXPECT_EQ(jfile[1], 0xD8);
    Image fromJpeg;
    ASSERT_TRUE(fromJpeg->initWithImageFile(jpg.c_str()));
    EXPECT_FALSE(fromJpeg->isPremultipliedAlpha());
    double total = 0;
    for (int i = 0; i < fromJpeg->getDataLen(); ++i)
        total += std::abs(int(fromJpeg->getData()[i]) - int(opaqueSource->getData()[i]));
    // The mean absolute difference per byte, including the alpha bytes that are 255 in both
    // images, must stay under 6.
    EXPECT_LT(total / fromJpeg->getDataLen(), 6.0);
}

// A write that fails is reported, not passed off as success.
TEST(ImageSave, FailuresAreReported)
{
    Image empty;
    {
        testsupport::LogCapture log;
        // A fresh image has nothing to save, so the call fails before any file is created.
        EXPECT_FALSE(empty->saveToFile(testsupport::temporaryPath("never.png").c_str()));
        EXPECT_TRUE(log.contains("nothing to save"));
    }
    Image img;
    ASSERT_TRUE(img->initWithImageFile(imagetest::fixture("rgb_8x8.png").c_str()));
    testsupport::LogCapture log;
    // The folder does not exist, so the write fails and logs exactly one line.
    EXPECT_FALSE(img->saveToFile("/nonexistent/folder/x.png"));
    EXPECT_EQ(log.lines().size(), 1u);
}

} // namespace cc_image_test
