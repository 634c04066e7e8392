#pragma once

// A stepped clock's reading for the director (tests and benchmarks that set
// the time themselves): `seconds` as whole seconds and the microseconds past
// them, a rounding up to a whole million carried into the seconds.
#include <cmath>
#include <cstdint>

#include "engine/platform/CCTime.h"

namespace testsupport {

inline void setTimeval(double seconds, engine::cc_timeval* tv)
{
    const double whole = std::floor(seconds);
    tv->tv_sec = static_cast<int32_t>(whole);
    tv->tv_usec = static_cast<int32_t>(std::lround((seconds - whole) * 1e6));
    if (tv->tv_usec >= 1000000) {
        tv->tv_sec += 1;
        tv->tv_usec -= 1000000;
    }
}

} // namespace testsupport
