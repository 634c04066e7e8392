#include "engine/support/ccUtils.h"

#include <cstdint>

namespace engine {

unsigned long ccNextPOT(unsigned long x)
{
    // Values above 2^31 have no 32-bit power of two at or above them.
    if (x > 0x80000000UL) return 0;
    uint32_t v = static_cast<uint32_t>(x) - 1; // x = 0 wraps, and ends as 0
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<uint32_t>(v + 1);
}

} // namespace engine
