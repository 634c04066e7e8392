/*
 * Tests ZipUtils decompression: in-memory inflate of zlib and gzip streams with a size hint, reads
 * of gzip files, and CCZ files and buffers. Inputs come from zlib's own deflate and gzwrite
 * applied to deterministic sample bytes, or from image fixtures, so each result is compared byte
 * for byte with its plain source. Each failure case presets the output pointer to the dummy value
 * 1. It then checks the return code, that the pointer was reset to null, and that exactly one
 * ZipUtils log line names the cause. Freed frees each successful output with std::free when the
 * test scope ends.
 */
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "engine/support/zip_support/ZipUtils.h"
#include "tests/engine/platform/FileTestSupport.h"
#include "tests/support/ImageTestSupport.h"
#include "tests/support/LogCapture.h"

namespace zip_utils_test {

using namespace engine;
using imagetest::Bytes;

namespace {

// Bytes 0 to 39 of each 64-byte block repeat the index's low byte, and bytes 40 to 63 take bits 16
// to 23 of a linear congruential sequence seeded with 7. The data is the same on every run and
// compresses only in part.
Bytes sample(size_t n)
{
    Bytes b(n);
    unsigned v = 7;
    for (size_t i = 0; i < n; ++i) {
        v = v * 1103515245u + 12345u;
        b[i] = static_cast<unsigned char>((i % 64 < 40) ? (i & 0xFF) : (v >> 16));  // partly compressible
    }
    return b;
}

// windowBits 15 gives a zlib stream, 15 + 16 a gzip stream.
Bytes deflateWith(const Bytes& plain, int windowBits)
{
    z_stream s;
    std::memset(&s, 0, sizeof(s));
    // Level 9 and memLevel 8. With an output buffer of deflateBound plus 32 bytes, the single
    // Z_FINISH call has room for the whole stream, and the buffer is then trimmed to total_out.
    deflateInit2(&s, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&s, plain.size()) + 32);
    s.next_in = const_cast<Bytef*>(plain.data());
    s.avail_in = static_cast<uInt>(plain.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// Frees whatever the function under test stored in p, even when an ASSERT ends the test early;
// free on null does nothing.
struct Freed {
    unsigned char* p = nullptr;
    ~Freed() { std::free(p); }
};

} // namespace

TEST(ZipUtilsInflate, ZlibAndGzipStreamsGrowFromAnyHint)
{
    const Bytes plain = sample(300000);
    for (int windowBits : {15, 15 + 16}) {
        const Bytes packed = deflateWith(plain, windowBits);
        // Hints range from 1 byte, below the 300000-byte output, up to 1 MiB, above it. Growing
        // from a small buffer and over-allocating must both return exactly plain.size().
        for (unsigned hint : {1u, 1000u, 300000u, 1u << 20}) {
            SCOPED_TRACE("window " + std::to_string(windowBits) + " hint " + std::to_string(hint));
            Freed out;
            int n = ZipUtils::ccInflateMemoryWithHint(packed.data(), static_cast<unsigned>(packed.size()), &out.p,
                                                      hint);
            ASSERT_EQ(n, static_cast<int>(plain.size()));
            ASSERT_NE(out.p, nullptr);
            EXPECT_EQ(0, std::memcmp(out.p, plain.data(), plain.size()));
        }
    }
    Freed out;
    const Bytes packed = deflateWith(plain, 15);
    // The call without a hint must give the same length.
    EXPECT_EQ(ZipUtils::ccInflateMemory(packed.data(), static_cast<unsigned>(packed.size()), &out.p),
              static_cast<int>(plain.size()));
}

// A stream cut short used to make the buffer double without end; it is a
// data error now.
TEST(ZipUtilsInflate, TruncatedOrCorruptStreamsFailOnce)
{
    // The cases are: half a zlib stream; the stream without its last 4 bytes, the Adler-32
    // trailer, so only the check is missing; and 64 bytes that are not a zlib stream at all.
    const Bytes packed = deflateWith(sample(50000), 15);
    struct Case {
        const char* name;
        Bytes data;
        const char* log;
    } cases[] = {
        {"cut in half", Bytes(packed.begin(), packed.begin() + packed.size() / 2), "ends before its stream"},
        {"no checksum", Bytes(packed.begin(), packed.end() - 4), "ends before its stream"},
        {"garbage", Bytes(64, 0x5A), "inflate failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        // The non-null dummy proves the function itself writes null on failure.
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        unsigned outLength = 99;
        int err = ZipUtils::ccInflateMemoryWithHint(c.data.data(), static_cast<unsigned>(c.data.size()), &out,
                                                    &outLength, 16);
        EXPECT_EQ(err, Z_DATA_ERROR);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(outLength, 0u);
        EXPECT_EQ(log.count("ZipUtils"), 1);
        EXPECT_TRUE(log.contains(c.log)) << (log.lines().empty() ? "" : log.lines()[0]);

        out = reinterpret_cast<unsigned char*>(1);
        // The form without an output length reports failure as a length of 0.
        EXPECT_EQ(ZipUtils::ccInflateMemory(c.data.data(), static_cast<unsigned>(c.data.size()), &out), 0);
        EXPECT_EQ(out, nullptr);
    }
}

TEST(ZipUtilsGZip, ReadsInGrowingSteps)
{
    filetest::TempDir dir;
    // 512 KiB exactly fills the first read; 2 MiB + 1 needs three growths.
    for (size_t size : {size_t(0), size_t(100), size_t(512 * 1024), size_t(2 * 1024 * 1024 + 1)}) {
        SCOPED_TRACE(size);
        const Bytes plain = sample(size);
        std::string path = dir.path() + "data.gz";
        gzFile f = gzopen(path.c_str(), "wb");
        gzwrite(f, plain.data(), static_cast<unsigned>(plain.size()));
        gzclose(f);
        Freed out;
        ASSERT_EQ(ZipUtils::ccInflateGZipFile(path.c_str(), &out.p), static_cast<int>(size));
        ASSERT_NE(out.p, nullptr);
        // A zero-byte result still gives a non-null buffer, and there is nothing to compare.
        if (size > 0) {
            EXPECT_EQ(0, std::memcmp(out.p, plain.data(), plain.size()));
        }
    }
    // A file that is not compressed reads as it is.
    const Bytes plain = sample(1000);
    // zlib's gzip reader passes uncompressed input through unchanged, so the raw 1000 bytes come
    // back as they are.
    std::string raw = imagetest::writeBytes(dir.path() + "raw.gz", plain);
    Freed out;
    ASSERT_EQ(ZipUtils::ccInflateGZipFile(raw.c_str(), &out.p), 1000);
    EXPECT_EQ(0, std::memcmp(out.p, plain.data(), plain.size()));
}

TEST(ZipUtilsGZip, BadFilesFailWithMinusOne)
{
    filetest::TempDir dir;
    const Bytes packed = deflateWith(sample(200000), 15 + 16);
    Bytes corrupt = packed;
    // A gzip trailer is a 4-byte CRC-32 followed by a 4-byte length, so size - 6 falls in the
    // CRC's third byte.
    corrupt[corrupt.size() - 6] ^= 0xFF;  // the CRC no longer matches
    struct Case {
        const char* name;
        std::string path;
        const char* log;
    } cases[] = {
        {"missing", dir.path() + "missing.gz", "can not open"},
        {"truncated", imagetest::writeBytes(dir.path() + "cut.gz", Bytes(packed.begin(), packed.begin() + 5000)),
         "is corrupt"},
        {"bad checksum", imagetest::writeBytes(dir.path() + "crc.gz", corrupt), "gzip file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        EXPECT_EQ(ZipUtils::ccInflateGZipFile(c.path.c_str(), &out), -1);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(log.count("ZipUtils"), 1);
        EXPECT_TRUE(log.contains(c.log));
    }
}

TEST(ZipUtilsCCZ, InflatesFixturesToTheirPlainFiles)
{
    // Each fixture has a .ccz twin, which must inflate to exactly the plain file's bytes.
    for (const char* name : {"v2_rgba8888.pvr", "v3_a8.pvr", "v3_rgb565.pvr"}) {
        SCOPED_TRACE(name);
        const Bytes plain = imagetest::readBytes(imagetest::fixture(name));
        ASSERT_FALSE(plain.empty());
        Freed out;
        std::string path = imagetest::fixture(std::string(name) + ".ccz");
        ASSERT_EQ(ZipUtils::ccInflateCCZFile(path.c_str(), &out.p), static_cast<int>(plain.size()));
        EXPECT_EQ(0, std::memcmp(out.p, plain.data(), plain.size()));
    }
}

TEST(ZipUtilsCCZ, RefusesBadHeadersAndStreams)
{
    const Bytes good = imagetest::readBytes(imagetest::fixture("v2_rgba8888.pvr.ccz"));
    ASSERT_GT(good.size(), 20u);
    // Copies the valid file and overwrites the given bytes at an offset, so each case changes one
    // header field or one stretch of the stream.
    auto with = [&](size_t at, std::initializer_list<unsigned char> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
        return b;
    };
    struct Case {
        const char* name;
        Bytes data;
        const char* log;
    } cases[] = {
        {"short header", Bytes(good.begin(), good.begin() + 15), "too short"},
        {"bad signature", with(0, {'C', 'C', 'Y', '!'}), "not a CCZ file"},
        {"keyed variant", with(0, {'C', 'C', 'Z', 'p'}), "encrypted"},
        {"compression type 1", with(4, {0, 1}), "compression type 1"},
        {"version 3", with(6, {0, 3}), "version 3"},
        {"length larger than the stream", with(12, {0, 0, 0x10, 0}), "header says"},
        {"length smaller than the stream", with(12, {0, 0, 0, 10}), "does not inflate"},
        {"implausible length", with(12, {0xFF, 0xFF, 0xFF, 0xF0}), "claims"},
        {"corrupt stream", with(20, {0xDE, 0xAD, 0xBE, 0xEF}), "does not inflate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        // The buffer form takes a name used only for its log messages.
        EXPECT_EQ(ZipUtils::ccInflateCCZBuffer(c.data.data(), c.data.size(), &out, "x.ccz"), -1);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(log.count("ZipUtils"), 1);
        EXPECT_TRUE(log.contains(c.log)) << (log.lines().empty() ? "" : log.lines()[0]);
    }
    testsupport::LogCapture log;
    unsigned char* out = nullptr;
    // A missing file fails with -1 and logs that the CCZ file could not be read.
    EXPECT_EQ(ZipUtils::ccInflateCCZFile("/nonexistent/x.pvr.ccz", &out), -1);
    EXPECT_TRUE(log.contains("can not read CCZ file"));
}

} // namespace zip_utils_test
