#pragma once

// Bytes as "AA BB" text and back, and a packer owned by the test, for tests
// of the packer and of what is built on it.

#include <cstdint>
#include <string>
#include <vector>

#include "libmp/mp_packer.h"

namespace mptest {

inline std::string hexOf(const char* data, uint32_t len)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (uint32_t i = 0; i < len; ++i) {
        if (i)
            out += ' ';
        unsigned char c = static_cast<unsigned char>(data[i]);
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

inline std::vector<unsigned char> bytesOf(const std::string& hex)
{
    std::vector<unsigned char> out;
    for (size_t i = 0; i < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

// What the packer holds so far, as text.
inline std::string packedHex(mp_packer* p)
{
    const char* d = nullptr;
    uint32_t n = 0;
    mp_get_buffer(p, &d, &n);
    return hexOf(d, n);
}

// Owns one packer for a test.
class Packer {
public:
    Packer() : m_p(mp_init()) {}
    ~Packer() { mp_free(&m_p); }
    Packer(const Packer&) = delete;
    Packer& operator=(const Packer&) = delete;
    mp_packer* get() const { return m_p; }
    std::string hex() const { return packedHex(m_p); }

private:
    mp_packer* m_p;
};

} // namespace mptest
