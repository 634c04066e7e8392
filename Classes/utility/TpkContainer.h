#pragma once

// The "tpk" container of data files: the magic "tpk\0", the unpacked size as
// an unsigned 32-bit little-endian value, then a zlib stream of the file
// whose first byte is stored XOR-ed with kTpkMaskByte. The packing tool
// (tools/tpkpack) writes it; table files and scripts are read through
// TryUnpackData.
#include <cstdint>
#include <vector>

constexpr unsigned char kTpkMagic[4] = {'t', 'p', 'k', 0};
constexpr unsigned long kTpkHeaderSize = 8;
// The byte that masks the first byte of the zlib stream.
constexpr unsigned char kTpkMaskByte = 0xA7;
// The largest unpacked size the reader accepts: no table or script comes
// near it, and a corrupt header must not make it allocate gigabytes.
constexpr uint32_t kTpkMaxUnpackedSize = 64u * 1024 * 1024;

// Result codes of TryUnpackData besides 0.
enum TpkResult {
    kTpkOk = 0,
    kTpkInflateError = -2,  // the zlib stream is corrupt or truncated
    kTpkSizeMismatch = -3,  // the stream unpacks to another size than stored
    kTpkTooLarge = -4,      // the stored size is above kTpkMaxUnpackedSize
};

// Unpacks a container. Returns 0 without touching out when the data is not
// a container (shorter than 8 bytes or without the magic). Otherwise out
// receives the unpacked bytes and the result is 0, or the result is one of
// the negative codes above and out is unchanged; the caller reports the
// failure with the file's name (an over-large stored size is logged here,
// since it is refused before any inflating). The caller's bytes are only
// read.
int TryUnpackData(const unsigned char* data, unsigned long length, std::vector<unsigned char>* out);
