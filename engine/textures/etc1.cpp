// ETC1 block decoding (individual and differential modes, flip bit, the
// standard modifier table).
#include "engine/textures/etc1.h"

#include <cstring>

namespace engine {

namespace {

// Intensity modifiers by table index: the small and the large step. Pixel
// index 0 adds the small step, 1 the large, 2 subtracts the small, 3 the
// large.
const int kModifiers[8][2] = {
    {2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183},
};

// Keeps a channel in byte range after a modifier is added: 250 + 17 gives 255, and 5 - 8 gives 0.
inline int clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Widens 4 bits to 8 by repeating them, so 0xA becomes 0xAA (170); the mask lets callers pass an
// unmasked shifted word.
inline int expand4(int v)
{
    v &= 0xF;
    return (v << 4) | v;
}

// Widens 5 bits to 8 by copying the top three bits into the low ones: 16 becomes 128 | 4 = 132,
// and 31 becomes 255. A sum outside 0..31 wraps through the mask, so -1 becomes 31.
inline int expand5(int v)
{
    v &= 0x1F;
    return (v << 3) | (v >> 2);
}

// Sign-extends a 3-bit difference.
inline int delta3(int v)
{
    // The three bits are read as two's complement: 3 stays 3, 5 becomes -3, 7 becomes -1.
    v &= 0x7;
    return v >= 4 ? v - 8 : v;
}

// Writes one half of a block: the pixels of sub-block `second` (0 or 1).
void decode_subblock(etc1_byte* pOut, int r, int g, int b, const int* table, etc1_uint32 low, bool second,
                     bool flipped)
{
    // Unflipped, the block splits into left and right 2x4 halves, so the second half starts at
    // column 2; flipped, it splits into top and bottom 4x2 halves, and the second starts at row 2.
    int baseX = 0;
    int baseY = 0;
    if (second) {
        if (flipped)
            baseY = 2;
        else
            baseX = 2;
    }
    for (int i = 0; i < 8; ++i) {
        int x, y;
        // Flipped halves are 4 wide and 2 high, so i walks two rows per column; unflipped halves
        // are 2 wide and 4 high, so i walks four rows per column.
        if (flipped) {
            x = baseX + (i >> 1);
            y = baseY + (i & 1);
        } else {
            x = baseX + (i >> 2);
            y = baseY + (i & 3);
        }
        int k = y + x * 4;  // pixel indices run down the columns
        // For pixel (1, 2), k is 6: bit 6 of the low word is its lsb and bit 22 is its msb.
        int msb = (low >> (k + 16)) & 1;
        int lsb = (low >> k) & 1;
        int delta = table[lsb];
        if (msb)
            delta = -delta;
        // Output is row-major with 12 bytes per row, so pixel (1, 2) starts at byte 27.
        etc1_byte* q = pOut + 3 * (x + 4 * y);
        q[0] = static_cast<etc1_byte>(clamp255(r + delta));
        q[1] = static_cast<etc1_byte>(clamp255(g + delta));
        q[2] = static_cast<etc1_byte>(clamp255(b + delta));
    }
}

} // namespace

etc1_uint32 etc1_get_encoded_data_size(etc1_uint32 width, etc1_uint32 height)
{
    // Each side is rounded up to a multiple of 4, and the pixel count is halved (4 bits per
    // pixel): 5x3 becomes 8x4, which is 32 pixels, 16 bytes, two blocks.
    return (((width + 3) & ~3u) * ((height + 3) & ~3u)) >> 1;
}

void etc1_decode_block(const etc1_byte* pIn, etc1_byte* pOut)
{
    // The block is read as two big-endian words. The first holds the colours, table indices and
    // the mode and flip bits; the second holds the pixel indices.
    etc1_uint32 high = (etc1_uint32(pIn[0]) << 24) | (etc1_uint32(pIn[1]) << 16) | (etc1_uint32(pIn[2]) << 8) |
                       etc1_uint32(pIn[3]);
    etc1_uint32 low = (etc1_uint32(pIn[4]) << 24) | (etc1_uint32(pIn[5]) << 16) | (etc1_uint32(pIn[6]) << 8) |
                      etc1_uint32(pIn[7]);
    int r1, r2, g1, g2, b1, b2;
    // Bit 1 selects the differential mode.
    if (high & 2) {
        // Differential: a 5-bit base and a 3-bit signed difference.
        int rBase = high >> 27;
        int gBase = (high >> 19) & 0x1F;
        int bBase = (high >> 11) & 0x1F;
        r1 = expand5(rBase);
        g1 = expand5(gBase);
        b1 = expand5(bBase);
        // Each difference sits in the three bits just below its 5-bit base (bits 24-26 for red).
        r2 = expand5(rBase + delta3(high >> 24));
        g2 = expand5(gBase + delta3(high >> 16));
        b2 = expand5(bBase + delta3(high >> 8));
    } else {
        // Individual: two 4-bit colours.
        r1 = expand4(high >> 28);
        r2 = expand4(high >> 24);
        g1 = expand4(high >> 20);
        g2 = expand4(high >> 16);
        b1 = expand4(high >> 12);
        b2 = expand4(high >> 8);
    }
    // Bits 5-7 pick the modifier row of the first half and bits 2-4 that of the second; bit 0 is
    // the flip.
    int table1 = (high >> 5) & 7;
    int table2 = (high >> 2) & 7;
    bool flipped = (high & 1) != 0;
    decode_subblock(pOut, r1, g1, b1, kModifiers[table1], low, false, flipped);
    decode_subblock(pOut, r2, g2, b2, kModifiers[table2], low, true, flipped);
}

int etc1_decode_image(const etc1_byte* pIn, etc1_byte* pOut, etc1_uint32 width, etc1_uint32 height,
                      etc1_uint32 pixelSize, etc1_uint32 stride)
{
    // Checked before anything is written, so a refused call leaves pOut untouched.
    if (pixelSize != 2 && pixelSize != 3)
        return -1;
    // 16 pixels of 3 bytes, the layout etc1_decode_block writes.
    etc1_byte block[48];
    const etc1_uint32 blocksWide = (width + 3) / 4;
    const etc1_uint32 blocksHigh = (height + 3) / 4;
    for (etc1_uint32 by = 0; by < blocksHigh; ++by) {
        // Edge blocks are clipped: with a height of 5, the second block row copies only 1 row.
        etc1_uint32 yEnd = height - by * 4;
        if (yEnd > 4)
            yEnd = 4;
        for (etc1_uint32 bx = 0; bx < blocksWide; ++bx) {
            etc1_uint32 xEnd = width - bx * 4;
            if (xEnd > 4)
                xEnd = 4;
            // Every block is consumed in order, clipped or not, so pIn always moves on to the next
            // block.
            etc1_decode_block(pIn, block);
            pIn += 8;
            for (etc1_uint32 y = 0; y < yEnd; ++y) {
                const etc1_byte* q = block + y * 4 * 3;
                // The column offset counts whole 4-pixel blocks; stride lets rows be wider than
                // width x pixelSize.
                etc1_byte* p = pOut + pixelSize * bx * 4 + stride * (by * 4 + y);
                for (etc1_uint32 x = 0; x < xEnd; ++x, q += 3) {
                    if (pixelSize == 3) {
                        p[0] = q[0];
                        p[1] = q[1];
                        p[2] = q[2];
                        p += 3;
                    } else {
                        // Keeps the top 5, 6 and 5 bits of each channel: pure red (255, 0, 0)
                        // becomes 0xF800, written as 0x00 then 0xF8.
                        unsigned int pixel = ((q[0] >> 3) << 11) | ((q[1] >> 2) << 5) | (q[2] >> 3);
                        p[0] = static_cast<etc1_byte>(pixel & 0xFF);
                        p[1] = static_cast<etc1_byte>(pixel >> 8);
                        p += 2;
                    }
                }
            }
        }
    }
    return 0;
}

} // namespace engine
