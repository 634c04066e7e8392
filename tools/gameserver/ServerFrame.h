#pragma once

// The game server's message bytes, shared by the local game server and the
// tests' scripted server: a message packed (id first), and a server frame,
// which is a flag byte (0 plain, 1 snappy-compressed) and then the payload.

#include <cstdint>
#include <string>

#include <snappy-c.h>

#include "libmp/mp_packer.h"

namespace gameserver {

// The packed bytes of a message (id first).
template <class M>
std::string packed(M& msg)
{
    mp_packer* p = mp_init();
    msg.Pack(p);
    const char* data = nullptr;
    uint32_t len = 0;
    mp_get_buffer(p, &data, &len);
    std::string out(data, len);
    mp_free(&p);
    return out;
}

// The frame carrying the payload as it is.
inline std::string plainFrame(const std::string& payload)
{
    return std::string(1, '\0') + payload;
}

// The frame carrying the payload snappy-compressed; "" when compressing fails.
inline std::string compressedFrame(const std::string& payload)
{
    size_t max = snappy_max_compressed_length(payload.size());
    std::string out(1 + max, '\0');
    out[0] = 1;
    size_t written = max;
    if (snappy_compress(payload.data(), payload.size(), &out[1], &written) != SNAPPY_OK)
        return "";
    out.resize(1 + written);
    return out;
}

} // namespace gameserver
