#pragma once

// Particle tests: property lists written from key/value tables, Base64 and
// zlib or gzip packing of embedded images, and the random numbers the
// systems draw, replayed from a seed.

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <zlib.h>

#include "tests/engine/platform/FileTestSupport.h"

namespace particletest {

typedef std::map<std::string, std::string> Keys;

// A property list dictionary; texture keys are strings, the rest reals.
inline std::string plistText(const Keys& keys)
{
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& kv : keys) {
        const bool text = kv.first == "textureFileName" || kv.first == "textureImageData";
        xml += "  <key>" + kv.first + "</key><" + (text ? "string" : "real") + ">" + kv.second + "</" +
               (text ? "string" : "real") + ">\n";
    }
    return xml + "</dict>\n</plist>\n";
}

inline std::string base64(const std::string& bytes)
{
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        out += abc[v >> 18];
        out += abc[(v >> 12) & 63];
        out += abc[(v >> 6) & 63];
        out += abc[v & 63];
    }
    if (i + 1 == bytes.size()) {
        const unsigned v = (unsigned char)bytes[i] << 16;
        out += abc[v >> 18];
        out += abc[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += abc[v >> 18];
        out += abc[(v >> 12) & 63];
        out += abc[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// zlib stream, or gzip with `gzip` set.
inline std::string deflated(const std::string& bytes, bool gzip)
{
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, bytes.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The embedded form of an image file.
inline std::string embedded(const std::string& fixtureImage, bool gzip)
{
    return base64(deflated(filetest::readFile(std::string(TEST_FIXTURES_DIR) + "/images/" + fixtureImage), gzip));
}

// Replays the particle systems' random numbers: each in [-1, 1).
class Randoms {
public:
    explicit Randoms(unsigned seed) { std::srand(seed); m_seed = seed; }
    // Seeds the C library again so the system under test draws the same.
    void rewind() const { std::srand(m_seed); }
    static float next() { return 2.0f * (static_cast<float>(std::rand()) * (1.0f / 2147483648.0f)) - 1.0f; }

private:
    unsigned m_seed;
};

} // namespace particletest
