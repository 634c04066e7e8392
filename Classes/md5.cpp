/*
 * Computes an MD5 digest in one call. compute_md5 resets the shared running state and feeds each
 * full 64-byte block of the input to md5_transform. It then builds one or two final blocks holding
 * the tail, a 0x80 marker, zero padding and the 64-bit little-endian bit count. md5_transform
 * mixes one block into s_state in 64 steps, drawing its additive constants from kSine and its
 * rotation amounts from kShift. All state lives in file-scope statics, so the next call overwrites
 * the returned digest.
 */
#include "Classes/md5.h"

#include <cstdint>
#include <cstring>

#include "engine/platform/CCCommon.h"

namespace {

// The running state, the work block and the message length are static: a
// digest allocates nothing.
uint32_t s_state[4];
unsigned char s_block[64];
uint64_t s_bitLength;
unsigned char s_digest[16];

// n is always 4 to 23 here, so neither shift reaches 32 bits.
inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

const int kShift[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

// Processes one 64-byte block into the running state.
void md5_transform(const unsigned char* block)
{
    uint32_t x[16];
    // Words are assembled little-endian byte by byte, so the result does not depend on the host's
    // byte order.
    for (int i = 0; i < 16; ++i)
        x[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 |
               uint32_t(block[4 * i + 2]) << 16 | uint32_t(block[4 * i + 3]) << 24;

    uint32_t a = s_state[0], b = s_state[1], c = s_state[2], d = s_state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            // g picks the message word for the step; for example step 17 reads word (5*17+1)&15 =
            // 86&15 = 6.
            g = (5 * i + 1) & 15;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
        }
        const uint32_t next = b + rotl(a + f + kSine[i] + x[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    s_state[0] += a;
    s_state[1] += b;
    s_state[2] += c;
    s_state[3] += d;
}

} // namespace

const unsigned char* compute_md5(const char* data, int length)
{
    if (length < 0 || (!data && length > 0)) {
        engine::CCLog("compute_md5: invalid input (data %p, length %d); digesting no bytes",
                      static_cast<const void*>(data), length);
        length = 0;
    }

    s_state[0] = 0x67452301;
    s_state[1] = 0xefcdab89;
    s_state[2] = 0x98badcfe;
    s_state[3] = 0x10325476;
    // The multiplication is done in 64 bits, so the count stays exact: the largest int length
    // times 8 still fits.
    s_bitLength = static_cast<uint64_t>(length) * 8;

    const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
    int left = length;
    for (; left >= 64; left -= 64, p += 64) md5_transform(p);

    // The remainder, the 0x80 marker, zero padding and the bit length. From
    // 56 bytes of remainder on the length no longer fits: one more block.
    std::memset(s_block, 0, sizeof s_block);
    if (left > 0) std::memcpy(s_block, p, static_cast<size_t>(left));
    s_block[left] = 0x80;
    // With 60 bytes left, the marker sits at offset 60, inside the length field at 56 to 63. This
    // block is therefore processed as it is, and the length goes into a fresh zeroed block.
    if (left > 55) {
        md5_transform(s_block);
        std::memset(s_block, 0, sizeof s_block);
    }
    for (int i = 0; i < 8; ++i) s_block[56 + i] = static_cast<unsigned char>(s_bitLength >> (8 * i));
    md5_transform(s_block);

    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) s_digest[4 * i + j] = static_cast<unsigned char>(s_state[i] >> (8 * j));
    return s_digest;
}
