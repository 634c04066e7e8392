// Walks random bytes with every decoder of the packer: at each position each
// decoder either fails and leaves the position alone, or succeeds and moves
// it forward within the input.
#include <cstdint>
#include <cstdlib>

#include "libmp/mp_packer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 0xFFFFFF)
        return 0;
    const uint32_t n = static_cast<uint32_t>(size);
    uint32_t pos = 0;
    while (pos < n) {
        const uint32_t start = pos;
        bool moved = false;
        for (int which = 0; which < 6 && !moved; ++which) {
            uint32_t p = start;
            int rc = 0;
            switch (which) {
            case 0: { uint64_t v; rc = mp_unpack_uint64(data, n, &p, &v); break; }
            case 1: { int64_t v; rc = mp_unpack_int64(data, n, &p, &v); break; }
            case 2: { double v; rc = mp_unpack_double(data, n, &p, &v); break; }
            case 3: { int32_t v; rc = mp_unpack_bool(data, n, &p, &v); break; }
            case 4: rc = mp_unpack_nil(data, n, &p); break;
            default: {
                const char* bytes = nullptr;
                uint32_t len = 0;
                rc = mp_unpack_raw_buffer(data, n, &p, &bytes, &len);
                if (rc == 0 && (bytes < reinterpret_cast<const char*>(data) ||
                                bytes + len > reinterpret_cast<const char*>(data) + n))
                    std::abort();
                break;
            }
            }
            uint8_t type = 0;
            int peek = mp_unpack_peek_type(data, n, start, &type);
            if (rc == 0) {
                if (p <= start || p > n || peek != 0)
                    std::abort();
                moved = true;
                pos = p;
            } else if (p != start || rc == -3 || rc > 0 || rc < -5) {
                std::abort();
            }
        }
        if (!moved)
            pos = start + 1; // nothing reads here: skip a byte
    }
    return 0;
}
