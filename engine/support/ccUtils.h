#pragma once

namespace engine {

// The smallest power of two that is >= x, for 1 <= x <= 2^31; 0 for x = 0
// and for any x above 2^31.
unsigned long ccNextPOT(unsigned long x);

inline bool isPowerOfTwo(unsigned int v)
{
    return v != 0 && (v & (v - 1)) == 0;
}

} // namespace engine
