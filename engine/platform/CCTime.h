#pragma once

#include <cstdint>

namespace engine {

// The system's time value: seconds, then microseconds.
struct cc_timeval {
    int32_t tv_sec;
    int32_t tv_usec;
};

class CCTime {
public:
    // Fills tp from the wall clock when it is not null; always returns 0.
    static int gettimeofdayCC(cc_timeval* tp, void* tzp);
    // Milliseconds from start to end; 0 when either is null.
    static double timersubCC(const cc_timeval* start, const cc_timeval* end);
};

} // namespace engine
