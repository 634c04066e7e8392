#pragma once

// Hex helpers for protocol tests: pack a message or record to "AA BB" text,
// and decode such text from an exactly sized heap copy so that the sanitizer
// build catches any read past the end of a body.

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "libmp/mp_packer.h"

namespace prototest {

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

// Owns one packer for a test.
class Packer {
public:
    Packer() : m_p(mp_init()) {}
    ~Packer() { mp_free(&m_p); }
    Packer(const Packer&) = delete;
    Packer& operator=(const Packer&) = delete;
    mp_packer* get() const { return m_p; }
    std::string hex() const
    {
        const char* d = nullptr;
        uint32_t n = 0;
        mp_get_buffer(m_p, &d, &n);
        return hexOf(d, n);
    }

private:
    mp_packer* m_p;
};

template <class T>
std::string messageHex(T& msg)
{
    Packer p;
    msg.Pack(p.get());
    return p.hex();
}

template <class T>
std::string recordHex(T& rec)
{
    Packer p;
    rec.Pack(p.get(), false);
    return p.hex();
}

// Heap block of exactly the given bytes (at least one byte allocated).
class Body {
public:
    explicit Body(const std::vector<unsigned char>& bytes, size_t keep = ~size_t(0))
        : m_size(keep < bytes.size() ? keep : bytes.size()), m_data(std::malloc(m_size ? m_size : 1))
    {
        if (m_size)
            std::memcpy(m_data, bytes.data(), m_size);
    }
    ~Body() { std::free(m_data); }
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;
    void* data() const { return m_data; }
    unsigned long size() const { return m_size; }

private:
    size_t m_size;
    void* m_data;
};

// Decodes hex (a record or item body) into obj; returns Unpack's result and
// the end position.
template <class T>
int unpackHex(T& obj, const std::string& hex, unsigned long* endPos = nullptr)
{
    Body body(bytesOf(hex));
    unsigned long pos = 0;
    int rc = obj.Unpack(body.data(), body.size(), &pos);
    if (endPos)
        *endPos = pos;
    return rc;
}

} // namespace prototest
