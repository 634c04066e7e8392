/*
 * Checks compute_md5 against known digests for short strings, for runs of 'a' around the block and
 * padding lengths, and for every byte value from 0 to 255. It also pins two behaviours callers
 * depend on: every call writes its digest into one shared buffer that the next call overwrites,
 * and a negative length or null data with a nonzero length is logged and hashed as empty input.
 */
#include <string>

#include <gtest/gtest.h>

#include "Classes/md5.h"
#include "tests/support/LogCapture.h"

namespace md5_test {

namespace {

// Turns the 16 digest bytes into 32 lowercase hex characters, high nibble first; a byte 0x9c
// becomes "9c".
std::string hex(const unsigned char* digest)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 15];
    }
    return out;
}

// Passes the string's full size rather than stopping at a zero byte, so embedded zero bytes are
// hashed too, which the all-bytes test needs.
std::string md5(const std::string& s) { return hex(compute_md5(s.data(), static_cast<int>(s.size()))); }

} // namespace

TEST(Md5, Rfc1321TestSuite)
{
    struct Case { std::string in, digest; } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // The input is printed in quotes on failure so that the empty-string case is still visible.
    for (const auto& c : cases) EXPECT_EQ(md5(c.in), c.digest) << '"' << c.in << '"';
}

// Lengths around the block and padding boundaries: from 56 bytes of remainder
// on, the bit length needs a second padding block.
TEST(Md5, PaddingBoundaries)
{
    struct Case { int length; const char* digest; } cases[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"},  {56, "3b0c8ac703f828b04c6c197006d17218"},
        {63, "b06521f39153d618550606be297466d5"},  {64, "014842d480b571495a4a0363793f7367"},
        {65, "c743a45e0d2e6a95cb859adae0248435"},  {128, "e510683b3f5ffe4093d021808bc6ff70"},
    };
    for (const auto& c : cases) EXPECT_EQ(md5(std::string(c.length, 'a')), c.digest) << c.length;
}

TEST(Md5, AllByteValuesIncludingZeroAndHighBytes)
{
    std::string bytes;
    // Appends bytes 0 through 255 in order; values above 127 go in through char, so the high-byte
    // path is covered too.
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    EXPECT_EQ(md5(bytes), "e2c865db4162bed963bfaa9ef6ac18f0");
}

TEST(Md5, ResultIsOverwrittenByTheNextCall)
{
    const unsigned char* first = compute_md5("a", 1);
    const std::string before = hex(first);
    const unsigned char* second = compute_md5("abc", 3);
    // Both calls return the same address, so a caller must copy the digest (as hex does) before
    // the next call overwrites it.
    EXPECT_EQ(first, second);
    EXPECT_EQ(before, "0cc175b9c0f1b6a831c399e269772661");
    EXPECT_EQ(hex(first), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5, InvalidInputIsLoggedAndDigestsNothing)
{
    testsupport::LogCapture log;
    // A negative length gives the same digest as the empty string.
    EXPECT_EQ(hex(compute_md5("abc", -1)), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(hex(compute_md5(nullptr, 5)), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(log.count("compute_md5: invalid input"), 2);
    // Null data with zero length is valid and not logged, so the count below stays at 2.
    EXPECT_EQ(hex(compute_md5(nullptr, 0)), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(log.count("compute_md5"), 2);
}

} // namespace md5_test
