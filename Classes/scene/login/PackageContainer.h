#pragma once

// The package container in which the update server may serve any file or
// update list, and the download-cache file that keeps a partly fetched file
// for the next attempt. All numbers are little-endian.
//
// Container: "pkg" and a zero byte, the unpacked length (32 bits), then a
// zlib stream (RFC 1950) of the data. A body shorter than 8 bytes or with
// other first bytes is no container and is used as it is.
//
// Cache file: "DC", the key length L (16 bits, below 256), the key, the
// number m of bytes held (32 bits, any size), then those bytes from the
// start of the served file. The key names the file's target path (with "@"
// for "/") together with its version folder, CRCs and size, so that bytes
// of another revision of the same path are never resumed.
#include <cstdint>
#include <string>
#include <vector>

namespace updater {

constexpr unsigned char kPackageMagic[4] = {'p', 'k', 'g', 0};
constexpr size_t kPackageHeaderSize = 8;

enum UnpackResult {
    kUnpackOk = 0,
    kUnpackCrcMismatch = -1,
    kUnpackZlibError = -2,
    kUnpackLengthMismatch = -3,
};

// Unpacks served bodies into a buffer kept from one file to the next.
class PackageUnpacker {
public:
    // With crc not 0, the CRC of all the data must equal it (-1). A container
    // is inflated (-2 on a zlib error, -3 when it does not give exactly the
    // stated length, or when that length with 32 bytes of slack overflows
    // 32 bits); anything else is handed back unchanged. On 0, out and
    // outLength name the bytes to store: the data itself or this unpacker's
    // buffer, valid until the next call. dataCrc, when given, is the CRC of
    // all the data worked out already (as GetCrc32 gives it): the data is
    // then not read for the check.
    int TryUnpackData(unsigned crc, const std::vector<char>& data, const unsigned char** out,
                      unsigned long* outLength, const unsigned* dataCrc = nullptr);

    // Gives the buffer back.
    void release();
    size_t capacity() const { return m_buffer.size(); }

private:
    std::vector<unsigned char> m_buffer;
};

// A container holding data, compressed at the given zlib level.
std::vector<char> PackPackage(const void* data, size_t length, int level = 6);

constexpr size_t kMaxCacheKeyLength = 255;
// A part of any file the list can name (its size is 32 bits) is kept.
constexpr uint32_t kMaxCacheDataLength = 0xFFFFFFFFu;

// The key of a file's cache entry.
std::string DownloadCacheKey(const std::string& target, unsigned version, uint32_t finalCrc, uint32_t downloadCrc,
                             uint32_t size);
// The cache file's name: the target path with "@" for every "/".
std::string DownloadCacheFileName(const std::string& target);
// The bytes of a cache file; empty when the key or the data are too long.
std::vector<char> EncodeDownloadCache(const std::string& key, const char* data, size_t length);
// The bytes held by a cache file, when it is whole and carries this key.
bool DecodeDownloadCache(const std::vector<char>& file, const std::string& key, std::vector<char>* data);

} // namespace updater
