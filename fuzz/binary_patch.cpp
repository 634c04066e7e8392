// The binary patch interpreter: the input is an old file (its length in the
// first two bytes) and a patch whose CRC is put right, so that the decoder
// gets past the checksum; it must never read or write outside the old data,
// the patch or its output. And a patch made from the two halves of the
// input must rebuild the second half exactly.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Classes/scene/login/BinaryPatch.h"
#include "Classes/scene/hoverlayer/Crc32AndDirectories.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const size_t oldLength = std::min<size_t>(data[0] | data[1] << 8, size - 2);
    std::vector<unsigned char> old(data + 2, data + 2 + oldLength);
    std::vector<unsigned char> patch(data + 2 + oldLength, data + size);
    if (patch.size() >= 8) {
        const uint32_t crc = Crc32Append(0, patch.data() + 8, patch.size() - 8);
        std::memcpy(patch.data() + 4, &crc, 4);
    }
    const unsigned oldCrc = Crc32Append(0, old.data(), old.size());
    MyVector<unsigned char> out;
    const int rc = RebuildBinaryFile(old.data(), old.size(), patch.data(), patch.size(), oldCrc, 0x12345678u, out);
    if (rc == 0 && Crc32Append(0, out.data(), out.size()) != 0x12345678u) __builtin_trap();
    if (rc > 0 || rc < -5) __builtin_trap();

    const size_t half = size / 2;
    const std::vector<unsigned char> made = MakeBinaryPatch(data, half, data + half, size - half);
    std::vector<unsigned char> madeCopy = made;
    std::vector<unsigned char> first(data, data + half);
    MyVector<unsigned char> rebuilt;
    if (RebuildBinaryFile(first.data(), first.size(), madeCopy.data(), madeCopy.size(),
                          Crc32Append(0, data, half), Crc32Append(0, data + half, size - half), rebuilt) != 0 ||
        rebuilt.size() != size - half || (rebuilt.size() && std::memcmp(rebuilt.data(), data + half, rebuilt.size()) != 0))
        __builtin_trap();
    return 0;
}
