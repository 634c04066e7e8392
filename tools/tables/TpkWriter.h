#pragma once

// Writes the "tpk" container: the magic "tpk\0", the unpacked size (32-bit
// little-endian), then the zlib stream of the file with its first byte
// XOR-ed with the mask byte that the reader shares. Header-only, for the
// packing tool, the table generator and the tests.
#include <cstdint>
#include <stdexcept>
#include <vector>

#include <zlib.h>

#include "Classes/utility/TpkContainer.h"

namespace tables {

inline std::vector<unsigned char> tpkPack(const unsigned char* data, size_t length, int level = Z_BEST_COMPRESSION)
{
    uLongf packedLength = compressBound(static_cast<uLong>(length));
    std::vector<unsigned char> out(kTpkHeaderSize + packedLength);
    if (compress2(out.data() + kTpkHeaderSize, &packedLength, data, static_cast<uLong>(length), level) != Z_OK)
        throw std::runtime_error("zlib could not pack the data");
    out.resize(kTpkHeaderSize + packedLength);
    for (int i = 0; i < 4; ++i) out[i] = kTpkMagic[i];
    const auto size = static_cast<uint32_t>(length);
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<unsigned char>(size >> (8 * i));
    out[kTpkHeaderSize] ^= kTpkMaskByte;
    return out;
}

inline std::vector<unsigned char> tpkPack(const std::vector<unsigned char>& data)
{
    return tpkPack(data.data(), data.size());
}

} // namespace tables
