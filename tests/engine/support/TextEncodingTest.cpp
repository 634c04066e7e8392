#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/base64.h"
#include "engine/support/ccUTF8.h"
#include "engine/support/ccUtils.h"
#include "tests/support/LogCapture.h"

namespace text_encoding_test {

using namespace engine;

namespace {

using Units = std::vector<unsigned short>;

Units toUnits(const char* text, int maxBytes = -1)
{
    int count = -1;
    unsigned short* u = cc_utf8_to_utf16(text, maxBytes, &count);
    Units out(u, u + count);
    EXPECT_EQ(u[count], 0);
    EXPECT_EQ(cc_wcslen(u), count);
    delete[] u;
    return out;
}

} // namespace

TEST(Utf8, StrlenCountsWholeCharactersWithinTheBound)
{
    const char* hello = "h\xC3\xA9llo"; // 6 bytes, 5 characters
    struct Case { const char* text; int maxBytes; int expected; } cases[] = {
        {hello, -1, 5},
        {hello, 2, 1},    // the e-acute does not fit in two bytes
        {hello, 3, 2},
        {hello, 100, 5},
        {hello, 0, 0},
        {"", -1, 0},
        {"", 5, 0},
        {nullptr, -1, 0},
        {"\x80\xBF", -1, 2},                 // stray continuation bytes count one each
        {"\xFE\xFF" "a", -1, 3},
        {"\xE4\xB8\xAD\xE6\x96\x87", -1, 2}, // two CJK characters
        {"\xE4\xB8\xAD\xE6\x96\x87", 5, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cc_utf8_strlen(c.text, c.maxBytes), c.expected)
            << (c.text ? c.text : "(null)") << " max " << c.maxBytes;
}

TEST(Utf8, DecodesOneUnitPerCharacter)
{
    struct Case { const char* text; Units expected; } cases[] = {
        {"A\xC3\xA9", {0x41, 0xE9}},
        {"\xE4\xB8\xAD", {0x4E2D}},
        {"\xF0\x9F\x98\x80", {0xF600}},     // U+1F600 keeps its low 16 bits
        {"\x80", {0xFFFF}},                 // lone continuation byte
        {"\xFF" "a", {0xFFFF, 'a'}},
        {"\xC3" "ab", {0xFFFF, 'b'}},       // bad continuation: the step still covers it
        {"\xF8\x88\x80\x80\x81", {0x0001}}, // five-byte form: low 16 bits of 0x200001
    };
    for (const auto& c : cases)
        EXPECT_EQ(toUnits(c.text), c.expected) << c.text;

    EXPECT_EQ(toUnits("h\xC3\xA9llo", 2), (Units{'h'}));
    EXPECT_EQ(toUnits(nullptr), Units{});
}

// A text that ends inside a multi-byte sequence: the sequence counts as one
// malformed character and the walk stops at the terminator. The bytes after
// the terminator must never be read (they would add two more characters).
TEST(Utf8, SteppingNeverPassesTheTerminator)
{
    const char buffer[] = "a\xE4\0ZZ";
    EXPECT_EQ(cc_utf8_strlen(buffer, -1), 2);
    EXPECT_EQ(cc_utf8_strlen(buffer, 100), 2);
    EXPECT_EQ(toUnits(buffer), (Units{'a', 0xFFFF}));

    const char six[] = "\xFC\x80\x80\0QQQQ";
    EXPECT_EQ(cc_utf8_strlen(six, -1), 1);
    EXPECT_EQ(toUnits(six, 50), (Units{0xFFFF}));

    // Exactly sized heap copies, so the sanitizer build sees any over-read.
    struct Case { const char* text; int count; } cases[] = {{"a\xE4", 2}, {"\xF0\x9F", 1}, {"x\xFD\x80", 2}};
    for (const auto& c : cases) {
        std::vector<char> exact(c.text, c.text + std::strlen(c.text) + 1);
        EXPECT_EQ(cc_utf8_strlen(exact.data(), -1), c.count) << c.text;
        delete[] cc_utf8_to_utf16(exact.data(), -1, nullptr);
        // A bound longer than the text must not lead past the terminator either.
        EXPECT_EQ(cc_utf8_strlen(exact.data(), 64), c.count) << c.text;
    }
}

TEST(Utf8, BoundIsNeverReadPast)
{
    // Not terminated within the bound: only the bound's bytes may be read.
    std::vector<char> bytes = {'a', '\xE4', '\xB8'};
    EXPECT_EQ(cc_utf8_strlen(bytes.data(), 3), 1);
    std::vector<char> whole = {'a', '\xE4', '\xB8', '\xAD'};
    EXPECT_EQ(cc_utf8_strlen(whole.data(), 4), 2);
    int count = 0;
    unsigned short* u = cc_utf8_to_utf16(whole.data(), 4, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(u[1], 0x4E2D);
    delete[] u;
}

TEST(Utf8, WhiteSpaceTrimAndSearch)
{
    for (unsigned short c : {0x09, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029,
                             0x202F, 0x205F, 0x3000})
        EXPECT_TRUE(isspace_unicode(c)) << std::hex << c;
    for (unsigned short c : {0x08, 0x0E, 0x41, 0x200B, 0x3001, 0xFEFF})
        EXPECT_FALSE(isspace_unicode(c)) << std::hex << c;

    struct Case { Units in, out; } cases[] = {
        {{'a', 'b', ' ', 0x3000}, {'a', 'b'}},
        {{' ', ' ', ' '}, {}},
        {{' ', 'a'}, {' ', 'a'}},
        {{}, {}},
        {{'a', ' ', 'b', '\t', '\n'}, {'a', ' ', 'b'}},
    };
    for (auto& c : cases) {
        Units v = c.in;
        cc_utf8_trim_ws(&v);
        EXPECT_EQ(v, c.out);
    }

    EXPECT_EQ(cc_utf8_find_last_not_char({'a', 'b', ' ', ' '}, ' '), 1);
    EXPECT_EQ(cc_utf8_find_last_not_char({' ', ' '}, ' '), -1);
    EXPECT_EQ(cc_utf8_find_last_not_char({}, ' '), -1);

    const unsigned short units[] = {'x', 0x4E2D, 0};
    EXPECT_EQ(cc_utf16_vec_from_utf16_str(units), (Units{'x', 0x4E2D}));
}

TEST(Base64, DecodeCases)
{
    struct Case { std::string in; bool ok; std::string out; } cases[] = {
        {"QUJD", true, "ABC"},
        {"QUI=", true, "AB"},
        {"QQ==", true, "A"},
        {"QUJDRA", true, "ABC"},          // unfinished group without "=" is dropped
        {"QU JD", true, "ABC"},
        {"QU\r\nJD\n", true, "ABC"},
        {std::string("QU\0JD", 5), true, "ABC"},
        {"QUJD=RUZH", true, "ABC"},       // "=" ends the data
        {"", true, ""},
        {"=", true, ""},
        {"Q===", false, ""},
        {"QUJDR=", false, ""},
        {"////", true, "\xFF\xFF\xFF"},
    };
    for (const auto& c : cases) {
        testsupport::LogCapture log;
        std::vector<unsigned char> in(c.in.begin(), c.in.end());
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        int n = base64Decode(in.data(), static_cast<unsigned>(in.size()), &out);
        if (c.ok) {
            ASSERT_NE(out, nullptr) << c.in;
            EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.out) << c.in;
            EXPECT_EQ(log.lines().size(), 0u);
            delete[] out;
        } else {
            EXPECT_EQ(n, 0) << c.in;
            EXPECT_EQ(out, nullptr) << c.in;
            EXPECT_EQ(log.count("base64Decode"), 1) << c.in;
        }
    }
}

TEST(Base64, DecoderReportsErrorCountAndLength)
{
    unsigned char buf[8];
    unsigned int len = 99;
    unsigned char good[] = "QUI=";
    EXPECT_EQ(_base64Decode(good, 4, buf, &len), 0);
    EXPECT_EQ(len, 2u);
    unsigned char bad[] = "QUJDR===";
    EXPECT_EQ(_base64Decode(bad, 8, buf, &len), 1);
    EXPECT_EQ(len, 3u);
}

// The output buffer is sized in integers. In single precision this length
// rounds down to 2^27, which would make the buffer three bytes short of the
// 100,663,300 decoded bytes (the sanitizer build sees the overflow).
TEST(Base64, LargeInputFitsItsBuffer)
{
    const unsigned int length = (1u << 27) + 7;
    std::vector<unsigned char> in(length, 'A');
    in[length - 1] = '=';
    unsigned char* out = nullptr;
    int n = base64Decode(in.data(), length, &out);
    EXPECT_EQ(n, 100663300);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out[n - 1], 0);
    delete[] out;
}

TEST(NextPOT, Cases)
{
    struct Case { unsigned long in, out; } cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 4}, {64, 64}, {65, 128}, {1023, 1024},
        {0x80000000UL, 0x80000000UL}, {0x80000001UL, 0}, {0xFFFFFFFFUL, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ccNextPOT(c.in), c.out) << c.in;
    if (sizeof(unsigned long) > 4) {
        EXPECT_EQ(ccNextPOT(static_cast<unsigned long>(0x100000005ULL)), 0u);
    }
}

} // namespace text_encoding_test
