#pragma once

// Picture files that hold a header and nothing else: a few bytes that ask
// for a picture of any size, for the loaders' refusals of oversized ones.

#include <cstdint>
#include <string>

namespace picturetest {

// A lossless WebP's container and header asking for width x height.
inline std::string webpHeader(uint32_t width, uint32_t height)
{
    auto put32le = [](std::string& out, uint32_t v) {
        for (int shift = 0; shift <= 24; shift += 8) out += static_cast<char>((v >> shift) & 0xFF);
    };
    std::string chunk = "VP8L";
    put32le(chunk, 5);
    chunk += '\x2f';
    put32le(chunk, (width - 1) | ((height - 1) << 14) | (1u << 28));
    chunk += '\0'; // chunks are padded to even sizes
    std::string out = "RIFF";
    put32le(out, static_cast<uint32_t>(4 + chunk.size()));
    return out + "WEBP" + chunk;
}

} // namespace picturetest
