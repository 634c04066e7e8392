#pragma once

// A table row per message class: (class, field values, expected bytes in hex),
// with the checks every row gets: packs to exactly its bytes; decodes back
// from the body and packs the same bytes again; cut short at any byte fails
// with "unpack msg fail" without reading past the cut (the body is an exactly
// sized heap copy, so the sanitizer build catches a stray read); and built
// over dirty memory packs the same bytes as over clean memory.

#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/protocol/ProtocolBase.h"
#include "tests/Classes/protocol/ProtocolTestUtil.h"

namespace prototest {

inline std::string repeatHex(const std::string& chunk, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += (out.empty() ? "" : " ") + chunk;
    return out;
}

struct MessageCase {
    std::string name;
    std::string hex;
    std::function<std::string()> pack;
    // Unpacks a fresh object from the body at position 1 and packs it again.
    std::function<int(const Body&, unsigned long*, std::string*)> unpackRepack;
    // Packs an object default-constructed over memory filled with the byte.
    std::function<std::string(unsigned char)> packDefaultOver;
    // Decodes the body the way the dispatcher does (throws on failure).
    std::function<void(const Body&)> decode;
};

template <class T, class Fill>
MessageCase messageCase(const char* name, std::string hex, Fill fill)
{
    MessageCase c;
    c.name = name;
    c.hex = std::move(hex);
    c.pack = [fill] {
        T m;
        fill(m);
        return messageHex(m);
    };
    c.unpackRepack = [](const Body& body, unsigned long* pos, std::string* repacked) {
        T m;
        *pos = 1;
        int rc = m.Unpack(body.data(), body.size(), pos);
        *repacked = messageHex(m);
        return rc;
    };
    c.packDefaultOver = [](unsigned char byte) {
        alignas(T) unsigned char storage[sizeof(T)];
        std::memset(storage, byte, sizeof storage);
        T* m = new (storage) T; // default-initialised: no zeroing beyond what T does
        std::string hex = messageHex(*m);
        m->~T();
        return hex;
    };
    c.decode = [](const Body& body) {
        T m;
        protocol::DecodeMessage(m, T::kMsgId, body.data(), body.size(), 1);
    };
    return c;
}

inline void expectPacksAndDecodesBack(const std::vector<MessageCase>& table)
{
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.pack(), c.hex);

        auto bytes = bytesOf(c.hex);
        Body body(bytes);
        unsigned long pos = 0;
        std::string repacked;
        EXPECT_EQ(c.unpackRepack(body, &pos, &repacked), 0);
        EXPECT_EQ(pos, bytes.size());
        EXPECT_EQ(repacked, c.hex);
        EXPECT_NO_THROW(c.decode(body));
    }
}

inline void expectEveryCutBodyFails(const std::vector<MessageCase>& table)
{
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        auto bytes = bytesOf(c.hex);
        for (size_t keep = 1; keep < bytes.size(); ++keep) {
            Body body(bytes, keep);
            unsigned long pos = 0;
            std::string repacked;
            EXPECT_NE(c.unpackRepack(body, &pos, &repacked), 0) << "kept " << keep;
            EXPECT_LE(pos, keep);
            try {
                c.decode(body);
                ADD_FAILURE() << "no throw, kept " << keep;
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), "unpack msg fail");
            }
        }
    }
}

inline void expectEveryFieldInitialised(const std::vector<MessageCase>& table)
{
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.packDefaultOver(0x00), c.packDefaultOver(0xA5));
    }
}

} // namespace prototest
