// The package container and the download-cache file: any bytes must unpack
// to exactly the stated length or be refused, never crash or allocate
// beyond what the data really holds; packing then unpacking any bytes gives
// them back; a cache file hands back only bytes it really holds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Classes/scene/login/PackageContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<char> body(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    updater::PackageUnpacker unpacker;
    const unsigned char* out = nullptr;
    unsigned long length = 0;
    const int rc = unpacker.TryUnpackData(0, body, &out, &length);
    const bool container = size >= 8 && std::memcmp(data, updater::kPackageMagic, 4) == 0;
    if (rc == updater::kUnpackOk) {
        if (container) {
            const uint32_t stated = data[4] | data[5] << 8 | data[6] << 16 | static_cast<uint32_t>(data[7]) << 24;
            if (length != stated) __builtin_trap();
        } else if (length != size || (size && std::memcmp(out, data, size) != 0)) {
            __builtin_trap();
        }
    } else if (!container) {
        __builtin_trap();
    }

    const std::vector<char> packed = updater::PackPackage(data, size, 1);
    if (unpacker.TryUnpackData(0, packed, &out, &length) != 0 || length != size ||
        (size && std::memcmp(out, data, size) != 0))
        __builtin_trap();

    // The cache file with the key its own bytes name, when they name one.
    std::vector<char> held;
    const std::string key = size > 4 ? std::string(reinterpret_cast<const char*>(data) + 4,
                                                   std::min<size_t>(size - 4, data[2] | data[3] << 8))
                                     : std::string();
    if (updater::DecodeDownloadCache(body, key, &held) && held.size() > size) __builtin_trap();
    return 0;
}
