// The package container, the download-cache file and the binary patch.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "Classes/scene/login/BinaryPatch.h"
#include "Classes/scene/login/PackageContainer.h"
#include "Classes/scene/hoverlayer/Crc32AndDirectories.h"

namespace package_and_patch_test {

using namespace updater;

namespace {

std::vector<char> bytesOf(const std::string& s)
{
    // Copies every byte of the string, including embedded NULs when the string was built with an
    // explicit length.
    return std::vector<char>(s.begin(), s.end());
}

// Runs TryUnpackData, reports its result through rc, and returns the output as a string only on
// result 0.
std::string unpack(PackageUnpacker& u, const std::vector<char>& data, unsigned crc, int* rc)
{
    const unsigned char* out = nullptr;
    unsigned long length = 0;
    *rc = u.TryUnpackData(crc, data, &out, &length);
    return *rc == 0 ? std::string(reinterpret_cast<const char*>(out), length) : std::string();
}

TEST(PackageContainer, UnpacksChecksAndPassesOtherBodiesThrough)
{
    PackageUnpacker u;
    int rc;
    const std::string text(100000, 'q');
    const std::vector<char> packed = PackPackage(text.data(), text.size());
    // A CRC of 0 skips the check, the CRC of the packed bytes passes, and any other value gives
    // kUnpackCrcMismatch.
    EXPECT_EQ(text, unpack(u, packed, 0, &rc));
    EXPECT_EQ(text, unpack(u, packed, GetCrc32(packed.data(), static_cast<int>(packed.size())), &rc));
    EXPECT_EQ(kUnpackCrcMismatch, u.TryUnpackData(12345, packed, nullptr, nullptr));

    // Seven bytes, or no magic: the body itself.
    EXPECT_EQ(std::string("pkg\0abc", 7), unpack(u, bytesOf(std::string("pkg\0abc", 7)), 0, &rc));
    EXPECT_EQ("plain text body", unpack(u, bytesOf("plain text body"), 0, &rc));
    // Passing the body through counts as success, not as an error.
    EXPECT_EQ(0, rc);

    // The length field disagrees with the stream, either way.
    for (uint32_t stated : {99999u, 100001u, 0u}) {
        std::vector<char> wrong = packed;
        // Overwrites the stated length at bytes 4 to 7 in native order; one less than 100000, one
        // more, and 0 all fail, so the length must match exactly.
        std::memcpy(wrong.data() + 4, &stated, 4);
        EXPECT_EQ(kUnpackLengthMismatch, u.TryUnpackData(0, wrong, nullptr, nullptr)) << stated;
    }
    // A length that overflows with the slack is refused before inflating.
    std::vector<char> huge = packed;
    // Adding slack to 0xFFFFFFF0 would wrap in 32 bits; the capacity check below shows no huge
    // buffer was set aside.
    const uint32_t big = 0xFFFFFFF0u;
    std::memcpy(huge.data() + 4, &big, 4);
    EXPECT_EQ(kUnpackLengthMismatch, u.TryUnpackData(0, huge, nullptr, nullptr));
    EXPECT_LT(u.capacity(), 64u * 1024 * 1024);
    // A corrupt or truncated stream.
    std::vector<char> corrupt = packed;
    // Byte 9 lies past the length field, inside the compressed stream.
    corrupt[9] ^= 0x55;
    EXPECT_EQ(kUnpackZlibError, u.TryUnpackData(0, corrupt, nullptr, nullptr));
    // Only the first 20 bytes, so the stream ends early.
    std::vector<char> cut(packed.begin(), packed.begin() + 20);
    EXPECT_EQ(kUnpackZlibError, u.TryUnpackData(0, cut, nullptr, nullptr));
    // The empty file packs and unpacks.
    EXPECT_EQ("", unpack(u, PackPackage("", 0), 0, &rc));
    EXPECT_EQ(0, rc);
}

TEST(DownloadCache, HandsBackOnlyWholeFilesOfTheSameKey)
{
    const std::string key = DownloadCacheKey("ui/a.json", 7, 0x11, 0x22, 100);
    // Slashes in the path become '@', so the cache file name has no directory part.
    EXPECT_EQ("ui@a.json", DownloadCacheFileName("ui/a.json"));
    const std::string data(40, 'd');
    const std::vector<char> file = EncodeDownloadCache(key, data.data(), data.size());
    std::vector<char> got;
    ASSERT_TRUE(DecodeDownloadCache(file, key, &got));
    EXPECT_EQ(data, std::string(got.begin(), got.end()));

    // A 256-character key is too long to encode, so the result is empty.
    const std::vector<char> longName = EncodeDownloadCache(std::string(256, 'n'), data.data(), data.size());
    EXPECT_TRUE(longName.empty());
    std::vector<char> shortData = file;
    shortData.resize(shortData.size() - 1);
    std::vector<char> bigLength = file;
    const uint32_t m = 1u << 24;
    // The length field follows a 4-byte prefix and the key; 1 << 24 claims 16 MiB of data.
    std::memcpy(bigLength.data() + 4 + key.size(), &m, 4);
    const struct {
        const char* name;
        std::vector<char> file;
        std::string key;
    } refused[] = {
        {"other revision", file, DownloadCacheKey("ui/a.json", 8, 0x11, 0x22, 100)},
        {"other size", file, DownloadCacheKey("ui/a.json", 7, 0x11, 0x22, 101)},
        {"truncated data", shortData, key},
        {"16 MiB data", bigLength, key},
        {"no magic", bytesOf("XC" + std::string(file.begin() + 2, file.end())), key},
        {"empty", {}, key},
    };
    // Each case is refused: another revision or size gives a different key, and truncated data, an
    // oversized length, a wrong magic and an empty file are rejected.
    for (const auto& c : refused)
        EXPECT_FALSE(DecodeDownloadCache(c.file, c.key, &got)) << c.name;
}

// A one-block patch over a control stream.
std::vector<unsigned char> patchOf(const std::vector<unsigned char>& stream)
{
    // A 20-byte header followed by the stream. The magic sits at 0, the CRC at 4, a block count of
    // 1 at byte 8, and the stream length at byte 18 as a single byte, so streams here stay under
    // 256 bytes.
    std::vector<unsigned char> p(20 + stream.size(), 0);
    std::memcpy(p.data(), "bcmp", 4);
    p[8] = 1;
    p[18] = static_cast<unsigned char>(stream.size());
    for (size_t i = 0; i < stream.size(); ++i)
        p[20 + i] = stream[i];
    // The CRC covers every byte from offset 8 on, so it is computed after all of them are in
    // place.
    const uint32_t crc = Crc32Append(0, p.data() + 8, p.size() - 8);
    std::memcpy(p.data() + 4, &crc, 4);
    return p;
}

// Uses the CRC of "xyz" as the old CRC and the expected text's CRC as the new one, so any other
// output fails the new-CRC check.
std::string rebuild(const std::string& oldText, std::vector<unsigned char> patch, int* rc, const std::string& expected)
{
    std::vector<unsigned char> old(oldText.begin(), oldText.end());
    MyVector<unsigned char> out;
    *rc = RebuildBinaryFile(old.data(), old.size(), patch.data(), patch.size(), GetCrc32(oldText.data(), 3),
                            GetCrc32(expected.data(), static_cast<int>(expected.size())), out);
    return std::string(out.data(), out.data() + out.size());
}

TEST(BinaryPatch, ReplaceInsertAndDeleteRuns)
{
    const struct {
        const char* name;
        std::vector<unsigned char> stream;
        std::string expected;
    } cases[] = {
        {"empty stream copies", {}, "xyz"},
        {"insert AB after x", {0x00, 0x12, 'A', 'B'}, "xAByz"},
        {"delete after skip 2", {0x00, 0x00, 0x21}, "xy"},
        {"replace one byte", {0x11, 'Q'}, "xQz"},
        // Delete y at 1, then insert at 3 (counted as if nothing was
        // deleted): it lands at output position 2, after the kept z.
        {"insert after delete", {0x00, 0x00, 0x11, 0x00, 0x31, 'K'}, "xzK"},
    };
    for (const auto& c : cases) {
        // 99 detects a call that never set the result.
        int rc = 99;
        EXPECT_EQ(c.expected, rebuild("xyz", patchOf(c.stream), &rc, c.expected)) << c.name;
        EXPECT_EQ(0, rc) << c.name;
    }
}

TEST(BinaryPatch, FailuresInOrderAndNeverOutsideTheBuffers)
{
    // The checks run in order: old CRC, magic, patch CRC, then new CRC.
    std::vector<unsigned char> old = {'x', 'y', 'z'};
    const unsigned oldCrc = Crc32Append(0, old.data(), 3);
    MyVector<unsigned char> out;
    // Output sized to 2, so a call that returns early can be seen to leave it untouched.
    out.resize(2);
    std::vector<unsigned char> good = patchOf({0x11, 'Q'});
    EXPECT_EQ(kRebuildOldCrc, RebuildBinaryFile(old.data(), 3, good.data(), good.size(), oldCrc + 1, 0, out));
    EXPECT_EQ(2u, out.size()) << "a wrong old CRC leaves the output untouched";
    std::vector<unsigned char> magic = good;
    // Byte 0 lies outside the CRC range, so only the magic is wrong.
    magic[0] = 'x';
    EXPECT_EQ(kRebuildMagic, RebuildBinaryFile(old.data(), 3, magic.data(), magic.size(), oldCrc, 0, out));
    std::vector<unsigned char> damaged = good;
    // The last byte lies inside the CRC range, so the stored patch CRC no longer matches.
    damaged.back() ^= 1;
    EXPECT_EQ(kRebuildPatchCrc, RebuildBinaryFile(old.data(), 3, damaged.data(), damaged.size(), oldCrc, 0, out));
    // An expected new CRC of 0 does not match "xQz".
    EXPECT_EQ(kRebuildNewCrc, RebuildBinaryFile(old.data(), 3, good.data(), good.size(), oldCrc, 0, out));

    // Malformed patches that reach past the old data, the patch or the
    // output: each gives a negative result (the sanitizer build shows any
    // stray access).
    const std::vector<std::vector<unsigned char>> streams = {
        {0x00, 0x00, 0xF5},             // delete beyond the old data
        {0xF1, 'Q'},                    // replace beyond the output
        {0x00, 0x1F, 'A'},              // insert run beyond the patch
        {0x3F},                         // replace run beyond the patch
        {0x00, 0xF0, 0x00, 0x00, 0x51}, // insert skip and delete past the end
    };
    for (const auto& s : streams) {
        // patchOf seals each stream with a valid CRC, so the walk over the stream is reached.
        std::vector<unsigned char> p = patchOf(s);
        EXPECT_LT(RebuildBinaryFile(old.data(), 3, p.data(), p.size(), oldCrc, 0, out), 0);
    }
    // A block table longer than the patch, a first block that copies more
    // than the old data, and wide entries that are missing.
    std::vector<unsigned char> tooManyBlocks = patchOf({});
    // A block count of 255 describes a table longer than the patch.
    tooManyBlocks[8] = 0xFF;
    std::vector<unsigned char> bigStart = patchOf({});
    bigStart[16] = 9;
    std::vector<unsigned char> missingWide = patchOf({});
    missingWide[18] = 0xFF;
    missingWide[19] = 0xFF;
    for (std::vector<unsigned char>* p : {&tooManyBlocks, &bigStart, &missingWide}) {
        // These edits follow patchOf's sealing, so the CRC is recomputed to let the call reach the
        // block table.
        const uint32_t crc = Crc32Append(0, p->data() + 8, p->size() - 8);
        std::memcpy(p->data() + 4, &crc, 4);
        EXPECT_EQ(kRebuildMalformed, RebuildBinaryFile(old.data(), 3, p->data(), p->size(), oldCrc, 0, out));
    }
}

TEST(BinaryPatch, MadePatchesRebuildTheNewFile)
{
    // A fixed seed, so every run uses the same bytes.
    std::mt19937 rng(7);
    auto randomBytes = [&](size_t n) {
        std::vector<unsigned char> v(n);
        for (auto& b : v)
            b = static_cast<unsigned char>(rng());
        return v;
    };
    const std::vector<unsigned char> base = randomBytes(200000);
    std::vector<unsigned char> grown = base;
    grown.insert(grown.begin() + 1000, 3000, 0x00);
    std::vector<unsigned char> shrunk(base.begin(), base.begin() + 150000);
    std::vector<unsigned char> edited = base;
    for (size_t i = 70000; i < 70100; ++i)
        edited[i] ^= 0xFF;
    // The pairs cover 3000 inserted zero bytes, a cut to 150000 bytes, 100 flipped bytes, no
    // change, growing from empty, shrinking to empty, and two small unrelated inputs.
    const std::vector<std::pair<std::vector<unsigned char>, std::vector<unsigned char>>> pairs = {
        {base, grown}, {base, shrunk}, {base, edited}, {base, base}, {{}, base}, {base, {}}, {randomBytes(10), randomBytes(12)}};
    for (const auto& [from, to] : pairs) {
        std::vector<unsigned char> patch = MakeBinaryPatch(from.data(), from.size(), to.data(), to.size());
        std::vector<unsigned char> old = from;
        MyVector<unsigned char> out;
        ASSERT_EQ(0, RebuildBinaryFile(old.data(), old.size(), patch.data(), patch.size(),
                                       Crc32Append(0, from.data(), from.size()), Crc32Append(0, to.data(), to.size()),
                                       out))
            << from.size() << " -> " << to.size();
        // Both the size and every byte must match the target.
        EXPECT_TRUE(out.size() == to.size() && std::equal(to.begin(), to.end(), out.data()));
    }
}

} // namespace

} // namespace package_and_patch_test
