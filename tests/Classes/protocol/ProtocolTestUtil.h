#pragma once

// Hex helpers for protocol tests: pack a message or record to "AA BB" text,
// and decode such text from an exactly sized heap copy so that the sanitizer
// build catches any read past the end of a body.

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "libmp/mp_packer.h"
#include "tests/libmp/HexBytes.h"

namespace prototest {

using mptest::bytesOf;

using mptest::Packer;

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
