/*
 * Checks the mp packer and unpacker against hex text: each encoder's bytes, buffer growth and
 * clearing, and each decoder's result code, value and end position. Multi-byte numbers and lengths
 * are little-endian, so 256 packs as CD 00 01, and the float and double encoders write a truncated
 * integer rather than a float code. Encode cases each run on a fresh Packer and compare hex().
 * Decode cases go through runDecoder, which seeds every output with a sentinel so that a failed
 * call can be seen to leave it untouched. Result codes seen here are 0 for success, -1 for short
 * input, a bad position or a null argument, -2 for arrays and maps, -4 for reserved or unsupported
 * codes and -5 for a code the decoder does not take.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "libmp/mp_packer.h"
#include "tests/libmp/HexBytes.h"

namespace packer_test {

namespace {

using mptest::bytesOf;

using mptest::Packer;

// One encoder case, where pack writes a single value into an empty packer and hex is the whole
// expected buffer. hex is a borrowed pointer, so the strings behind the raw cases must outlive the
// table, which they do because they share its scope.
struct EncodeCase {
    const char* name;
    std::function<void(mp_packer*)> pack;
    const char* hex;
};

TEST(Packer, EncodersWriteTheSmallestLittleEndianForm)
{
    // These are the expected texts at the fixraw limit. 31 bytes fit in the header byte itself (A0
    // | 31 = BF), while 32 bytes take the raw16 code DA with the length 0x0020 written low byte
    // first.
    const std::string s31(31, 'x'), s32(32, 'y');
    std::string hex31 = "BF", hex32 = "DA 20 00";
    for (int i = 0; i < 31; ++i) hex31 += " 78";
    for (int i = 0; i < 32; ++i) hex32 += " 79";
    // Signed encoders pick signed codes even for positive values: int 128 is D1 80 00, an int16,
    // where uint 128 is CC 80. Values from -32 to 127 stay one byte. Float cases truncate toward
    // zero, so 2.9f packs as 02, -2.9f as FE (-2), and 300.7 as the int16 0x012C = 300.
    const std::vector<EncodeCase> cases = {
        {"uint 127", [](mp_packer* p) { mp_pack_uint32(p, 127); }, "7F"},
        {"uint 128", [](mp_packer* p) { mp_pack_uint32(p, 128); }, "CC 80"},
        {"uint 255", [](mp_packer* p) { mp_pack_uint8(p, 255); }, "CC FF"},
        {"uint 256", [](mp_packer* p) { mp_pack_uint16(p, 256); }, "CD 00 01"},
        {"uint 65536", [](mp_packer* p) { mp_pack_uint32(p, 65536); }, "CE 00 00 01 00"},
        {"uint 2^32", [](mp_packer* p) { mp_pack_uint64(p, 1ull << 32); }, "CF 00 00 00 00 01 00 00 00"},
        {"uint max", [](mp_packer* p) { mp_pack_uint64(p, ~0ull); }, "CF FF FF FF FF FF FF FF FF"},
        {"int 0", [](mp_packer* p) { mp_pack_int32(p, 0); }, "00"},
        {"int 127", [](mp_packer* p) { mp_pack_int8(p, 127); }, "7F"},
        {"int 128", [](mp_packer* p) { mp_pack_int32(p, 128); }, "D1 80 00"},
        {"int 200", [](mp_packer* p) { mp_pack_int16(p, 200); }, "D1 C8 00"},
        {"int 32768", [](mp_packer* p) { mp_pack_int32(p, 32768); }, "D2 00 80 00 00"},
        {"int 2^31", [](mp_packer* p) { mp_pack_int64(p, 2147483648ll); }, "D3 00 00 00 80 00 00 00 00"},
        {"int -1", [](mp_packer* p) { mp_pack_int32(p, -1); }, "FF"},
        {"int -32", [](mp_packer* p) { mp_pack_int8(p, -32); }, "E0"},
        {"int -33", [](mp_packer* p) { mp_pack_int32(p, -33); }, "D0 DF"},
        {"int -128", [](mp_packer* p) { mp_pack_int32(p, -128); }, "D0 80"},
        {"int -129", [](mp_packer* p) { mp_pack_int32(p, -129); }, "D1 7F FF"},
        {"int -32769", [](mp_packer* p) { mp_pack_int32(p, -32769); }, "D2 FF 7F FF FF"},
        {"int min32", [](mp_packer* p) { mp_pack_int32(p, INT32_MIN); }, "D2 00 00 00 80"},
        {"int below min32", [](mp_packer* p) { mp_pack_int64(p, -2147483649ll); }, "D3 FF FF FF 7F FF FF FF FF"},
        {"float 2.9", [](mp_packer* p) { mp_pack_float(p, 2.9f); }, "02"},
        {"float -2.9", [](mp_packer* p) { mp_pack_float(p, -2.9f); }, "FE"},
        {"double 300.7", [](mp_packer* p) { mp_pack_double(p, 300.7); }, "D1 2C 01"},
        {"nil", [](mp_packer* p) { mp_pack_nil(p); }, "C0"},
        {"true", [](mp_packer* p) { mp_pack_true(p); }, "C3"},
        {"false", [](mp_packer* p) { mp_pack_false(p); }, "C2"},
        {"empty raw", [](mp_packer* p) { mp_pack_raw_buffer(p, nullptr, 0); }, "A0"},
        {"raw 31", [&](mp_packer* p) { mp_pack_raw_buffer(p, s31.data(), 31); }, hex31.c_str()},
        {"raw 32", [&](mp_packer* p) { mp_pack_raw_buffer(p, s32.data(), 32); }, hex32.c_str()},
    };
    // Each case gets its own packer so no bytes from an earlier case reach the comparison, and the
    // case name is streamed into any failure message.
    for (const auto& c : cases) {
        Packer h;
        c.pack(h.get());
        EXPECT_EQ(h.hex(), c.hex) << c.name;
    }
}

// 65,535 is the largest length the 3-byte raw16 header holds. 70,000 = 0x00011170 needs raw32,
// written as DB 70 11 01 00.
TEST(Packer, LargeRawsTakeTheRaw16AndRaw32Headers)
{
    Packer h;
    std::string big(70000, 'z');
    mp_pack_raw_buffer(h.get(), big.data(), 65535);
    // Only the header is compared. The hex text has three characters per byte minus the last
    // space, so 8 characters cover 3 bytes and 14 cover 5.
    EXPECT_EQ(h.hex().substr(0, 8), "DA FF FF");
    // Clearing empties the buffer so the raw32 header starts at offset 0.
    mp_clear(h.get());
    mp_pack_raw_buffer(h.get(), big.data(), 70000);
    EXPECT_EQ(h.hex().substr(0, 14), "DB 70 11 01 00");
    // used counts the 5-byte header plus every payload byte, showing that the whole payload was
    // appended.
    EXPECT_EQ(h.get()->used, 5u + 70000u);
}

// Floating-point values that have no integer counterpart saturate instead of
// converting with undefined behaviour.
TEST(Packer, NonFiniteAndOutOfRangeFloatsSaturate)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Each value goes through both the double and the float encoder, and both must give the same
    // bytes. NaN packs as 0, positive overflow as INT64_MAX and negative overflow as INT64_MIN,
    // written little-endian. 2^63 is just above INT64_MAX and saturates, while -2^63 is exactly
    // INT64_MIN.
    const std::vector<std::pair<double, const char*>> cases = {
        {std::nan(""), "00"},
        {inf, "D3 FF FF FF FF FF FF FF 7F"},
        {-inf, "D3 00 00 00 00 00 00 00 80"},
        {1e300, "D3 FF FF FF FF FF FF FF 7F"},
        {-1e300, "D3 00 00 00 00 00 00 00 80"},
        {9223372036854775808.0, "D3 FF FF FF FF FF FF FF 7F"},
        {-9223372036854775808.0, "D3 00 00 00 00 00 00 00 80"},
    };
    for (const auto& [v, hex] : cases) {
        Packer d, f;
        mp_pack_double(d.get(), v);
        mp_pack_float(f.get(), static_cast<float>(v));
        EXPECT_EQ(d.hex(), hex) << v;
        EXPECT_EQ(f.hex(), hex) << v;
    }
}

TEST(Packer, BufferGrowsInKiBStepsAndClearGivesBackOnlyLargeBuffers)
{
    Packer h;
    EXPECT_EQ(h.get()->capacity, 1024u);
    EXPECT_EQ(h.get()->used, 0u);

    // 1,023 bytes fit (one spare byte stays); the next byte grows the buffer
    // to (1,024 + 1,024) rounded down to KiB.
    std::string chunk(1020, 'a');
    mp_pack_raw_buffer(h.get(), chunk.data(), 1020); // 3-byte header + 1,020
    EXPECT_EQ(h.get()->used, 1023u);
    EXPECT_EQ(h.get()->capacity, 1024u);
    // This byte would make used reach capacity, and the packer keeps one byte spare, so this
    // single byte is what triggers growth.
    mp_pack_nil(h.get());
    EXPECT_EQ(h.get()->used, 1024u);
    EXPECT_EQ(h.get()->capacity, 2048u);
    // Bytes written before the growth survive it.
    EXPECT_EQ(h.get()->data[0], '\xDA');
    EXPECT_EQ(h.get()->data[3], 'a');

    // A large write grows to used + n + 1,024 rounded down to KiB.
    std::string big(5000, 'b');
    mp_pack_raw_buffer(h.get(), big.data(), 5000); // header 3 bytes: 1,027, then 6,027
    EXPECT_EQ(h.get()->used, 6027u);
    EXPECT_EQ(h.get()->capacity, 6144u); // (6,027 + 1,024) rounded down

    // mp_clear keeps a buffer below 512 KiB...
    std::string kib500(500 * 1024, 'c');
    mp_clear(h.get());
    // After the clear, 512,000 bytes plus a 5-byte raw32 header need 512,005. By the growth rule
    // above that becomes 513,029, rounded down to 513,024, which is just under 512 KiB (524,288).
    mp_pack_raw_buffer(h.get(), kib500.data(), static_cast<uint32_t>(kib500.size()));
    uint32_t cap = h.get()->capacity;
    EXPECT_LT(cap, 512u * 1024);
    mp_clear(h.get());
    EXPECT_EQ(h.get()->used, 0u);
    EXPECT_EQ(h.get()->capacity, cap);

    // ...and gives back one of 512 KiB or more.
    std::string kib600(600 * 1024, 'd');
    // By the same rule, 614,405 bytes grow the buffer to 615,424, which is above the 524,288
    // threshold.
    mp_pack_raw_buffer(h.get(), kib600.data(), static_cast<uint32_t>(kib600.size()));
    EXPECT_GE(h.get()->capacity, 512u * 1024);
    mp_clear(h.get());
    EXPECT_EQ(h.get()->used, 0u);
    // The large buffer is replaced by a fresh 1,024-byte one, and the next write shows it still
    // accepts data.
    EXPECT_EQ(h.get()->capacity, 1024u);
    mp_pack_uint32(h.get(), 7);
    EXPECT_EQ(h.hex(), "07");
}

TEST(Packer, HandleFunctionsAcceptNulls)
{
    mp_free(nullptr);
    mp_packer* none = nullptr;
    mp_free(&none);
    mp_clear(nullptr);
    mp_get_buffer(nullptr, nullptr, nullptr);

    Packer h;
    mp_pack_true(h.get());
    // d starts as a non-null dummy so that the final check proves mp_get_buffer set it to the
    // packer's data.
    const char* d = reinterpret_cast<const char*>(1);
    uint32_t n = 99;
    mp_get_buffer(h.get(), &d, nullptr);
    mp_get_buffer(h.get(), nullptr, &n);
    // mp_get_buffer writes nothing unless both outputs are given, so n keeps its 99 after the
    // one-sided calls.
    EXPECT_EQ(n, 99u);
    mp_get_buffer(h.get(), &d, &n);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(d, h.get()->data);

    // mp_free takes the handle's address and sets the handle to null.
    mp_packer* p = mp_init();
    mp_free(&p);
    EXPECT_EQ(p, nullptr);
}

// --- Decoders --------------------------------------------------------------------

enum class Dec { Nil, Bool, Uint64, Int64, Double, Raw };

struct DecodeCase {
    const char* hex;
    Dec decoder;
    int rc;
    double value;     // the decoded number (bools as 0/1, raws as their length)
    uint32_t endPos;  // position after a successful decode
};

// Runs one decoder on an exactly sized heap copy of the bytes, so that a read
// past the end is caught by the sanitizer build.
int runDecoder(Dec d, const std::vector<unsigned char>& bytes, uint32_t& pos, double& value)
{
    // An empty input still gets one byte so that buf is a real allocation. n stays 0, so the
    // decoder must not read that byte.
    void* buf = std::malloc(bytes.empty() ? 1 : bytes.size());
    if (!bytes.empty())
        std::memcpy(buf, bytes.data(), bytes.size());
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    int rc = 0;
    switch (d) {
    case Dec::Nil: rc = mp_unpack_nil(buf, n, &pos); value = 0; break;
    // Each output starts at a sentinel (-7 or 77), and the decode cases expect that sentinel back
    // whenever the call fails.
    case Dec::Bool: { int32_t b = -7; rc = mp_unpack_bool(buf, n, &pos, &b); value = b; break; }
    case Dec::Uint64: { uint64_t u = 77; rc = mp_unpack_uint64(buf, n, &pos, &u); value = static_cast<double>(u); break; }
    case Dec::Int64: { int64_t i = 77; rc = mp_unpack_int64(buf, n, &pos, &i); value = static_cast<double>(i); break; }
    case Dec::Double: { double x = 77; rc = mp_unpack_double(buf, n, &pos, &x); value = x; break; }
    case Dec::Raw: {
        const char* p = nullptr;
        uint32_t len = 77;
        rc = mp_unpack_raw_buffer(buf, n, &pos, &p, &len);
        value = len;
        if (rc == 0) {
            // Every raw case puts its payload at the end of the input, so a successful decode must
            // point len bytes before the end rather than at a copy.
            EXPECT_EQ(p, static_cast<const char*>(buf) + (n - len)) << "raw points into the input";
        }
        break;
    }
    }
    std::free(buf);
    return rc;
}

TEST(Unpacker, DecodersAcceptTheirCodesAndReportResultCodes)
{
    // Each row gives the input, the decoder, the expected result code, the value (the sentinel on
    // failure) and the end position, which is checked only on success. Uint64 also takes signed
    // codes, turning D0 FF (-1) into 2^64 - 1. Int64 takes CE up to 4294967295 but rejects CF with
    // -5. The double decoder takes CD, CA, CB and signed codes, so F6 gives -10 and D1 18 FC
    // (0xFC18) gives -1000.
    const std::vector<DecodeCase> cases = {
        // nil and bool
        {"C0", Dec::Nil, 0, 0, 1},
        {"C2", Dec::Nil, -5, 0, 0},
        {"C3", Dec::Bool, 0, 1, 1},
        {"C2", Dec::Bool, 0, 0, 1},
        {"C0", Dec::Bool, -5, -7, 0},
        // unsigned
        {"05", Dec::Uint64, 0, 5, 1},
        {"CC 80", Dec::Uint64, 0, 128, 2},
        {"CD 00 01", Dec::Uint64, 0, 256, 3},
        {"CE 00 00 01 00", Dec::Uint64, 0, 65536, 5},
        {"CF 00 00 00 00 01 00 00 00", Dec::Uint64, 0, 4294967296.0, 9},
        {"D0 FF", Dec::Uint64, 0, 18446744073709551615.0, 2},
        {"D3 05 00 00 00 00 00 00 00", Dec::Uint64, 0, 5, 9},
        {"FF", Dec::Uint64, -5, 77, 0},
        {"CA 00 00 80 3F", Dec::Uint64, -5, 77, 0},
        {"A1 41", Dec::Uint64, -5, 77, 0},
        // signed
        {"FF", Dec::Int64, 0, -1, 1},
        {"E0", Dec::Int64, 0, -32, 1},
        {"D0 DF", Dec::Int64, 0, -33, 2},
        {"D1 7F FF", Dec::Int64, 0, -129, 3},
        {"D2 00 00 00 80", Dec::Int64, 0, -2147483648.0, 5},
        {"CE FF FF FF FF", Dec::Int64, 0, 4294967295.0, 5},
        {"CF 01 00 00 00 00 00 00 00", Dec::Int64, -5, 77, 0},
        // double
        {"CD 05 00", Dec::Double, 0, 5, 3},
        {"CC 05", Dec::Double, -5, 77, 0},
        {"CF 05 00 00 00 00 00 00 00", Dec::Double, -5, 77, 0},
        {"D3 05 00 00 00 00 00 00 00", Dec::Double, -5, 77, 0},
        {"CA 00 00 C0 3F", Dec::Double, 0, 1.5, 5},
        {"CB 00 00 00 00 00 00 04 C0", Dec::Double, 0, -2.5, 9},
        {"F6", Dec::Double, 0, -10, 1},
        {"D1 18 FC", Dec::Double, 0, -1000, 3},
        // raw
        {"A0", Dec::Raw, 0, 0, 1},
        {"A3 61 62 63", Dec::Raw, 0, 3, 4},
        {"DA 02 00 61 62", Dec::Raw, 0, 2, 5},
        {"DB 01 00 00 00 61", Dec::Raw, 0, 1, 6},
        {"A3 61 62", Dec::Raw, -1, 77, 0},
        {"DA 05 00 61", Dec::Raw, -1, 77, 0},
        {"DA 05", Dec::Raw, -1, 77, 0},
        // A raw32 length that would wrap a 32-bit position test around.
        {"DB FF FF FF FF 61", Dec::Raw, -1, 77, 0},
        {"DB FB FF FF FF 61", Dec::Raw, -1, 77, 0},
        {"05", Dec::Raw, -5, 77, 0},
        // missing payload bytes
        {"CD 05", Dec::Uint64, -1, 77, 0},
        {"CF 00 00 00 00 00 00 00", Dec::Uint64, -1, 77, 0},
        {"D2 00 00", Dec::Int64, -1, 77, 0},
        {"CB 00", Dec::Double, -1, 77, 0},
        // arrays, maps, reserved and unsupported codes
        {"90", Dec::Uint64, -2, 77, 0},
        {"85", Dec::Int64, -2, 77, 0},
        {"DC 00 00", Dec::Uint64, -2, 77, 0},
        {"DF 00 00 00 00", Dec::Raw, -2, 77, 0},
        {"C1", Dec::Uint64, -4, 77, 0},
        {"C4 00", Dec::Raw, -4, 77, 0},
        {"C9", Dec::Nil, -4, 0, 0},
        {"D4 00", Dec::Int64, -4, 77, 0},
        {"D9", Dec::Bool, -4, -7, 0},
        // empty input
        {"", Dec::Uint64, -1, 77, 0},
    };
    // In the raw32 wrap rows, 5 header bytes plus 0xFFFFFFFB is exactly 2^32, which wraps to 0 in
    // 32 bits, and 0xFFFFFFFF wraps to 4. Both rows must still give -1.
    for (const auto& c : cases) {
        uint32_t pos = 0;
        double value = 0;
        int rc = runDecoder(c.decoder, bytesOf(c.hex), pos, value);
        EXPECT_EQ(rc, c.rc) << c.hex;
        EXPECT_EQ(value, c.value) << c.hex;
        // On any failure the position must stay at its starting 0.
        EXPECT_EQ(pos, c.rc == 0 ? c.endPos : 0u) << c.hex;
    }
}

TEST(Unpacker, PositionAtOrPastTheEndFailsAndStaysPut)
{
    const auto bytes = bytesOf("01 02");
    // len is 2, so start 2 is at the end, 3 is past it and 0xFFFFFFFF is the largest position.
    // Each must fail without moving pos or touching out, and peek must leave type at its sentinel.
    for (uint32_t start : {2u, 3u, 0xFFFFFFFFu}) {
        uint32_t pos = start;
        uint64_t out = 9;
        EXPECT_EQ(mp_unpack_uint64(bytes.data(), 2, &pos, &out), -1);
        EXPECT_EQ(pos, start);
        EXPECT_EQ(out, 9u);
        uint8_t type = 0x55;
        EXPECT_EQ(mp_unpack_peek_type(bytes.data(), 2, start, &type), -1);
        EXPECT_EQ(type, 0x55);
    }
    // Decoding from the middle moves on from there.
    uint32_t pos = 1;
    uint64_t out = 0;
    // From position 1 only the fixint 02 is read, which leaves pos at the end.
    EXPECT_EQ(mp_unpack_uint64(bytes.data(), 2, &pos, &out), 0);
    EXPECT_EQ(out, 2u);
    EXPECT_EQ(pos, 2u);
}

TEST(Unpacker, NullArgumentsGiveMinusOne)
{
    const auto b = bytesOf("05");
    uint32_t pos = 0;
    uint64_t u;
    int64_t i;
    int32_t flag;
    double d;
    const char* p;
    uint32_t len;
    uint8_t t;
    // A null buffer, a zero length, a null position or a null output each give -1. The outputs are
    // never read, so leaving them uninitialised does not matter.
    EXPECT_EQ(mp_unpack_uint64(nullptr, 1, &pos, &u), -1);
    EXPECT_EQ(mp_unpack_uint64(b.data(), 0, &pos, &u), -1);
    EXPECT_EQ(mp_unpack_uint64(b.data(), 1, nullptr, &u), -1);
    EXPECT_EQ(mp_unpack_uint64(b.data(), 1, &pos, nullptr), -1);
    EXPECT_EQ(mp_unpack_int64(b.data(), 1, &pos, nullptr), -1);
    EXPECT_EQ(mp_unpack_bool(b.data(), 1, &pos, nullptr), -1);
    EXPECT_EQ(mp_unpack_double(b.data(), 1, &pos, nullptr), -1);
    EXPECT_EQ(mp_unpack_raw_buffer(b.data(), 1, &pos, &p, nullptr), -1);
    EXPECT_EQ(mp_unpack_raw_buffer(b.data(), 1, &pos, nullptr, &len), -1);
    EXPECT_EQ(mp_unpack_nil(b.data(), 1, nullptr), -1);
    EXPECT_EQ(mp_unpack_peek_type(b.data(), 1, 0, nullptr), -1);
    EXPECT_EQ(mp_unpack_peek_type(nullptr, 1, 0, &t), -1);
    (void)i; (void)flag; (void)d;
    // None of the failing calls advanced pos.
    EXPECT_EQ(pos, 0u);
}

TEST(Unpacker, PeekReportsTheNormalisedTypeWithoutMoving)
{
    // Positive fixints report 0x00, negative fixints 0xE0, fixraws 0xA0, fixarrays 0x90 and
    // fixmaps 0x80, and other codes report themselves. The type is written even when the result is
    // -2 (arrays and maps) or -4 (C1).
    const std::vector<std::pair<const char*, std::pair<int, uint8_t>>> cases = {
        {"05", {0, 0x00}},  {"FB", {0, 0xE0}},  {"A2 41 42", {0, 0xA0}}, {"C0", {0, 0xC0}},
        {"C3", {0, 0xC3}},  {"CC 01", {0, 0xCC}}, {"D2 01 00 00 00", {0, 0xD2}},
        {"CA 00 00 00 00", {0, 0xCA}}, {"DA 00 00", {0, 0xDA}},
        {"95", {-2, 0x90}}, {"8F", {-2, 0x80}}, {"DD", {-2, 0xDD}}, {"C1", {-4, 0xC1}},
    };
    for (const auto& [hex, expect] : cases) {
        const auto b = bytesOf(hex);
        uint8_t type = 0x55;
        // Peek takes the position by value, so it cannot move the caller's position.
        EXPECT_EQ(mp_unpack_peek_type(b.data(), static_cast<uint32_t>(b.size()), 0, &type), expect.first) << hex;
        EXPECT_EQ(type, expect.second) << hex;
    }
}

// Every value the encoders write decodes back to itself.
TEST(Unpacker, EncodedIntegersRoundTrip)
{
    // These are boundary values on both sides of each size step, plus the extremes of each type.
    const std::vector<int64_t> signedValues = {0, 1, 127, 128, 255, 256, 32767, 32768, -1, -32, -33, -128,
                                               -129, -32768, -32769, INT32_MIN, INT32_MAX, INT64_MIN, INT64_MAX};
    Packer h;
    for (int64_t v : signedValues)
        mp_pack_int64(h.get(), v);
    const std::vector<uint64_t> unsignedValues = {0, 127, 128, 255, 256, 65535, 65536, UINT32_MAX,
                                                  1ull << 32, UINT64_MAX};
    for (uint64_t v : unsignedValues)
        mp_pack_uint64(h.get(), v);

    // One position walks the whole buffer, so a decoder that reads too few or too many bytes
    // shifts every later value. ASSERT stops at the first bad result code.
    uint32_t pos = 0;
    for (int64_t v : signedValues) {
        int64_t out = 0;
        ASSERT_EQ(mp_unpack_int64(h.get()->data, h.get()->used, &pos, &out), 0);
        EXPECT_EQ(out, v);
    }
    for (uint64_t v : unsignedValues) {
        uint64_t out = 0;
        ASSERT_EQ(mp_unpack_uint64(h.get()->data, h.get()->used, &pos, &out), 0);
        EXPECT_EQ(out, v);
    }
    // After the last value the position must equal used exactly.
    EXPECT_EQ(pos, h.get()->used);
}

} // namespace

} // namespace packer_test
