/*
 * Reads the wall clock into a 32-bit seconds-and-microseconds record and gives the span between
 * two such records in milliseconds.
 */
#include "engine/platform/CCTime.h"

#include <sys/time.h>

namespace engine {

int CCTime::gettimeofdayCC(cc_timeval* tp, void* /*tzp*/)
{
    if (tp) {
        timeval tv{};
        gettimeofday(&tv, nullptr);
        tp->tv_sec = static_cast<int32_t>(tv.tv_sec);
        tp->tv_usec = static_cast<int32_t>(tv.tv_usec);
    }
    return 0;
}

double CCTime::timersubCC(const cc_timeval* start, const cc_timeval* end)
{
    if (!start || !end)
        return 0;
    // Both ends become milliseconds first: start {1, 500000} and end {2, 250000} give 2250 - 1500
    // = 750.
    return (end->tv_sec * 1000.0 + end->tv_usec / 1000.0) - (start->tv_sec * 1000.0 + start->tv_usec / 1000.0);
}

} // namespace engine
