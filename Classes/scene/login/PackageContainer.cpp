/*
 * Reads and writes two little-endian formats: the zlib package container the update server may
 * serve, and the download-cache file that keeps a partly fetched body under a key.
 * PackageUnpacker::TryUnpackData checks an optional CRC. It passes non-container bodies through
 * unchanged and inflates containers into a member buffer that is reused across calls. PackPackage
 * writes the container that TryUnpackData reads. DownloadCacheKey builds a key from
 * DownloadCacheFileName, and DecodeDownloadCache accepts a cache file only when that key matches
 * the one EncodeDownloadCache stored.
 */
#include "Classes/scene/login/PackageContainer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <zlib.h>

#include "Classes/scene/hoverlayer/Crc32AndDirectories.h"
#include "engine/support/CCByteOrder.h"

namespace updater {

namespace {

// Appends v as four bytes, lowest first, matching engine::readLE32 on the decoding side.
void putLe32(std::vector<char>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The next buffer size on the way to need: doubling from 1 up to 4 MiB,
// then 1 MiB steps.
size_t grownCapacity(size_t capacity, size_t need)
{
    // Starting from 1 when empty keeps the doubling from sticking at zero.
    size_t c = capacity ? capacity : 1;
    while (c < need)
        c = c < 4194304 ? c * 2 : c + 1048576;
    return c;
}

} // namespace

int PackageUnpacker::TryUnpackData(unsigned crc, const std::vector<char>& data, const unsigned char** out,
                                   unsigned long* outLength, const unsigned* dataCrc)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data.data());
    // A crc of 0 skips the check. Without dataCrc the whole body is hashed, with its length
    // clamped to the int range GetCrc32 takes.
    if (crc != 0 &&
        (dataCrc ? *dataCrc : GetCrc32(bytes, static_cast<int>(std::min<size_t>(data.size(), 0x7FFFFFFF)))) != crc)
        return kUnpackCrcMismatch;
    // Too short or wrong magic means a plain body; out then points into data itself, so the caller
    // must keep data alive.
    if (data.size() < kPackageHeaderSize || std::memcmp(bytes, kPackageMagic, 4) != 0) {
        *out = bytes;
        *outLength = data.size();
        return kUnpackOk;
    }
    const uint32_t n = engine::readLE32(bytes + 4);
    if (n > 0xFFFFFFFFu - 32) return kUnpackLengthMismatch;

    // The buffer grows as output really arrives (never beyond n + 32), so a
    // header that overstates the length costs nothing until the data is
    // there.
    const size_t limit = static_cast<size_t>(n) + 32;
    const size_t streamLength = data.size() - kPackageHeaderSize;
    // The first allocation is a guess of four times the stream, at least 64 KiB, capped by the
    // limit. For example, n = 1,000,000 with a 10,000-byte stream gives min(1,000,032, max(65,536,
    // 40,000)) = 65,536.
    size_t want = std::min(limit, std::max<size_t>(65536, streamLength * 4));
    if (m_buffer.size() < want) m_buffer.resize(grownCapacity(m_buffer.size(), want));

    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return kUnpackZlibError;
    zs.next_in = const_cast<Bytef*>(bytes + kPackageHeaderSize);
    size_t inLeft = streamLength;
    // One byte of room beyond n shows a stream that runs over.
    const size_t room = static_cast<size_t>(n) + 1;
    size_t produced = 0;
    int rc = Z_OK;
    for (;;) {
        // avail_in is a uInt, so the input is fed in slices of at most 2^30 bytes, refilled
        // whenever zlib has used up the current one.
        if (zs.avail_in == 0 && inLeft > 0) {
            const uInt take = static_cast<uInt>(std::min<size_t>(inLeft, 1u << 30));
            zs.avail_in = take;
            inLeft -= take;
        }
        if (produced >= room) break;
        if (produced >= m_buffer.size())
            m_buffer.resize(grownCapacity(m_buffer.size(), std::min(limit, m_buffer.size() + 1)));
        zs.next_out = m_buffer.data() + produced;
        // Output space is bounded by both the buffer and room, so inflate can never write past n +
        // 1 bytes.
        zs.avail_out = static_cast<uInt>(std::min<size_t>(std::min(m_buffer.size(), room) - produced, 1u << 30));
        rc = inflate(&zs, Z_NO_FLUSH);
        // total_out is cumulative across calls, so produced is the full output so far, not this
        // call's share.
        produced = zs.total_out;
        if (rc == Z_STREAM_END) break;
        if (rc == Z_OK) continue;
        // A buffer error while input remains only means no progress this round; the loop refills
        // input or grows the buffer. With no input left, it means the stream was truncated.
        if (rc == Z_BUF_ERROR && (zs.avail_in > 0 || inLeft > 0)) continue;
        break; // a corrupt or truncated stream
    }
    inflateEnd(&zs);
    // Overrun is tested before rc because the loop stops at room without reaching the stream end.
    if (produced > n) return kUnpackLengthMismatch;
    if (rc != Z_STREAM_END) return kUnpackZlibError;
    if (produced != n) return kUnpackLengthMismatch;
    *out = m_buffer.data();
    *outLength = n;
    return kUnpackOk;
}

void PackageUnpacker::release()
{
    // Swapping with an empty vector frees the capacity, which clear() would keep.
    std::vector<unsigned char>().swap(m_buffer);
}

std::vector<char> PackPackage(const void* data, size_t length, int level)
{
    // compressBound is zlib's worst-case size, so compress2 has room, and the result is trimmed
    // afterwards.
    uLongf packedLength = compressBound(static_cast<uLong>(length));
    std::vector<char> out(kPackageHeaderSize + packedLength);
    std::memcpy(out.data(), kPackageMagic, 4);
    const uint32_t n = static_cast<uint32_t>(length);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    compress2(reinterpret_cast<Bytef*>(out.data() + kPackageHeaderSize), &packedLength,
              static_cast<const Bytef*>(data), static_cast<uLong>(length), level);
    out.resize(kPackageHeaderSize + packedLength);
    return out;
}

std::string DownloadCacheFileName(const std::string& target)
{
    std::string name = target;
    std::replace(name.begin(), name.end(), '/', '@');
    return name;
}

std::string DownloadCacheKey(const std::string& target, unsigned version, uint32_t finalCrc, uint32_t downloadCrc,
                             uint32_t size)
{
    char head[64];
    std::snprintf(head, sizeof head, "%u-%08x-%08x-%u-", version, finalCrc, downloadCrc, size);
    return head + DownloadCacheFileName(target);
}

std::vector<char> EncodeDownloadCache(const std::string& key, const char* data, size_t length)
{
    std::vector<char> out;
    if (key.size() > kMaxCacheKeyLength || length > kMaxCacheDataLength) return out;
    out.push_back('D');
    out.push_back('C');
    // The key length goes out as 16 bits, low byte first, which readLE16 reads back.
    out.push_back(static_cast<char>(key.size() & 0xFF));
    out.push_back(static_cast<char>(key.size() >> 8));
    out.insert(out.end(), key.begin(), key.end());
    putLe32(out, static_cast<uint32_t>(length));
    out.insert(out.end(), data, data + length);
    return out;
}

bool DecodeDownloadCache(const std::vector<char>& file, const std::string& key, std::vector<char>* data)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(file.data());
    const size_t size = file.size();
    if (size < 4 || p[0] != 'D' || p[1] != 'C') return false;
    const size_t l = engine::readLE16(p + 2);
    // The 8 fixed bytes (tag, length, count) plus the key must fit before the key is compared.
    if (l > kMaxCacheKeyLength || size < 8 + l) return false;
    if (l != key.size() || std::memcmp(p + 4, key.data(), l) != 0) return false;
    const uint32_t m = engine::readLE32(p + 4 + l);
    // Subtracting first avoids overflow when m is near 2^32. Bytes beyond m are ignored.
    if (size - 8 - l < m) return false;
    data->assign(file.begin() + static_cast<long>(8 + l), file.begin() + static_cast<long>(8 + l + m));
    return true;
}

} // namespace updater
