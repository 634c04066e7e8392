/*
 * Builds fixture paths under TEST_FIXTURES_DIR, reads and writes whole files as byte vectors, and
 * turns an MD5 digest into lower-case hex so a test can compare decoded image data against a known
 * digest.
 */
#include "tests/support/ImageTestSupport.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "Classes/md5.h"

namespace imagetest {

std::string fixture(const std::string& name)
{
    return std::string(TEST_FIXTURES_DIR) + "/images/" + name;
}

Bytes readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string writeBytes(const std::string& path, const Bytes& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return path;
}

std::string md5Hex(const void* data, size_t length)
{
    const unsigned char* digest = compute_md5(static_cast<const char*>(data), static_cast<int>(length));
    std::string hex;
    char two[3];
    // The loop reads 16 digest bytes and writes each as two hex digits, giving 32 characters; for
    // example, byte 0x0a becomes "0a".
    for (int i = 0; i < 16; ++i) {
        std::snprintf(two, sizeof(two), "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

} // namespace imagetest
