#pragma once

// Writes the pieces of small TMX maps and TGA map pictures for the tile-map
// tests, the tile-map benchmark and the fuzz seed generator
// (tools/fixtures/gen_tmx_fixtures.cpp): GIDs as little-endian bytes, zlib
// and gzip streams, base64 text, "data" elements and 24-bit TGA files.

#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

namespace tmxwriter {

typedef std::vector<unsigned char> Bytes;

inline Bytes gidBytes(const std::vector<uint32_t>& gids)
{
    Bytes out;
    out.reserve(gids.size() * 4);
    for (uint32_t g : gids) {
        for (int shift = 0; shift < 32; shift += 8) {
            out.push_back(static_cast<unsigned char>(g >> shift));
        }
    }
    return out;
}

// windowBits 15 writes a zlib stream, 31 a gzip stream.
inline Bytes deflated(const Bytes& plain, int windowBits)
{
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&s, static_cast<uLong>(plain.size())) + 32);
    s.next_in = const_cast<Bytef*>(plain.data());
    s.avail_in = static_cast<uInt>(plain.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

inline std::string base64(const Bytes& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        for (int k = 18; k >= 0; k -= 6) {
            out += alphabet[(v >> k) & 63];
        }
    }
    if (i + 1 == bytes.size()) {
        const unsigned v = bytes[i] << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const unsigned v = bytes[i] << 16 | bytes[i + 1] << 8;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// The base64 text of the GIDs, compressed as named: "" (none), "gzip" or
// "zlib".
inline std::string encodedGids(const std::vector<uint32_t>& gids, const std::string& compression)
{
    Bytes bytes = gidBytes(gids);
    if (compression == "gzip") {
        bytes = deflated(bytes, 31);
    } else if (compression == "zlib") {
        bytes = deflated(bytes, 15);
    }
    return base64(bytes);
}

// A "data" element holding the GIDs.
inline std::string dataElement(const std::vector<uint32_t>& gids, const std::string& compression = "")
{
    std::string out = "<data encoding=\"base64\"";
    if (!compression.empty()) {
        out += " compression=\"" + compression + "\"";
    }
    return out + ">\n   " + encodedGids(gids, compression) + "\n  </data>";
}

// An uncompressed TGA picture of w x h pixels, 24 bits (rgb holds 3 bytes a
// pixel) or 32 bits (4 bytes), rows from the bottom up.
inline Bytes tga(int w, int h, const Bytes& pixels, int depth = 24)
{
    Bytes out(18, 0);
    out[2] = 2;  // uncompressed true colour
    out[12] = static_cast<unsigned char>(w);
    out[13] = static_cast<unsigned char>(w >> 8);
    out[14] = static_cast<unsigned char>(h);
    out[15] = static_cast<unsigned char>(h >> 8);
    out[16] = static_cast<unsigned char>(depth);
    const int bytesPerPixel = depth / 8;
    for (size_t i = 0; i + bytesPerPixel <= pixels.size(); i += bytesPerPixel) {
        // Stored blue, green, red(, alpha).
        out.push_back(pixels[i + 2]);
        out.push_back(pixels[i + 1]);
        out.push_back(pixels[i]);
        if (bytesPerPixel == 4) {
            out.push_back(pixels[i + 3]);
        }
    }
    return out;
}

} // namespace tmxwriter
