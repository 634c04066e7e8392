#include "Classes/utility/TpkContainer.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "engine/platform/CCCommon.h"
#include "engine/support/CCByteOrder.h"

int TryUnpackData(const unsigned char* data, unsigned long length, std::vector<unsigned char>* out)
{
    if (!data || length < kTpkHeaderSize || std::memcmp(data, kTpkMagic, 4) != 0)
        return kTpkOk;

    const uint32_t size = engine::readLE32(data + 4);
    if (size > kTpkMaxUnpackedSize) {
        engine::CCLog("tpk container declares %u unpacked bytes, above the limit of %u: refused", size,
                      kTpkMaxUnpackedSize);
        return kTpkTooLarge;
    }

    // The stream is inflated piecewise: its first byte from a local unmasked
    // copy, the rest straight from the caller's buffer. The output grows as
    // it fills, so a header that overstates the size costs nothing until
    // the data is really there.
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return kTpkInflateError;
    const unsigned long streamLength = length - kTpkHeaderSize;
    const unsigned char first =
        streamLength > 0 ? static_cast<unsigned char>(data[kTpkHeaderSize] ^ (length >= 10 ? kTpkMaskByte : 0)) : 0;

    std::vector<unsigned char> result(std::min<size_t>(size, std::max<size_t>(64 * 1024, streamLength * 4)));
    zs.next_out = result.data();
    zs.avail_out = static_cast<uInt>(result.size());
    unsigned char spill = 0;  // room for one byte beyond the stored size
    int rc = Z_OK;

    const unsigned char* chunks[2] = {&first, data + kTpkHeaderSize + 1};
    const unsigned long chunkLengths[2] = {streamLength > 0 ? 1ul : 0ul, streamLength > 1 ? streamLength - 1 : 0ul};
    for (int c = 0; c < 2 && rc == Z_OK; ++c) {
        zs.next_in = const_cast<Bytef*>(chunks[c]);
        zs.avail_in = static_cast<uInt>(chunkLengths[c]);
        while (rc == Z_OK && (zs.avail_in > 0 || zs.avail_out == 0)) {
            if (zs.avail_out == 0) {
                const size_t used = zs.total_out;
                if (used < size) {
                    result.resize(std::min<size_t>(size, used * 2 + 1));
                    zs.next_out = result.data() + used;
                    zs.avail_out = static_cast<uInt>(result.size() - used);
                } else {
                    zs.next_out = &spill;
                    zs.avail_out = 1;
                }
            }
            rc = inflate(&zs, Z_NO_FLUSH);
            if (zs.total_out > size) break;
            if (rc == Z_BUF_ERROR && zs.avail_in == 0) rc = Z_OK;  // wants the next chunk
        }
    }
    const size_t produced = zs.total_out;
    inflateEnd(&zs);

    // More output than stored fails like a corrupt stream: zlib would have
    // run out of room.
    if (produced > size || rc != Z_STREAM_END) return kTpkInflateError;
    if (produced != size) return kTpkSizeMismatch;
    result.resize(produced);
    out->swap(result);
    return kTpkOk;
}
