#pragma once

// Converting numbers that come from outside (server messages, JSON, tables,
// scripts) to integers. A plain cast of a double that is not finite or whose
// whole part does not fit the integer type is undefined; these check first.
#include <cmath>
#include <limits>
#include <type_traits>

namespace engine {

// True with the whole part of v (rounded toward zero) in out when v is
// finite and that whole part fits T; false with out untouched otherwise.
template <class T>
bool wholeNumber(double v, T& out)
{
    static_assert(std::is_integral<T>::value, "an integer type");
    if (!std::isfinite(v)) return false;
    const double whole = std::trunc(v);
    // Both bounds are powers of two (or zero), exact as doubles.
    const double low = static_cast<double>(std::numeric_limits<T>::min());
    const double high = std::ldexp(1.0, std::numeric_limits<T>::digits); // max + 1
    if (whole < low || whole >= high) return false;
    out = static_cast<T>(whole);
    return true;
}

// The whole part of v held to T's range; not a number gives 0.
template <class T>
T clampedWhole(double v)
{
    T out = 0;
    if (wholeNumber(v, out)) return out;
    if (std::isnan(v)) return 0;
    return v < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
}

} // namespace engine
