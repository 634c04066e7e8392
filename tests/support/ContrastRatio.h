#pragma once

// The contrast ratio of two colours, as readability guides measure it: the
// tests that judge whether a text reads on what it is drawn over.

#include <algorithm>
#include <cmath>

namespace testsupport {

// From 1 (the same brightness) to 21 (black on white), by the colours'
// relative luminance; channels 0..255.
inline double contrastRatio(const double a[3], const double b[3])
{
    auto luminance = [](const double c[3]) {
        double l = 0;
        const double weights[3] = {0.2126, 0.7152, 0.0722};
        for (int i = 0; i < 3; ++i) {
            const double v = c[i] / 255;
            l += weights[i] * (v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        return l;
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline double contrastRatio(const unsigned char a[3], const unsigned char b[3])
{
    const double da[3] = {double(a[0]), double(a[1]), double(a[2])};
    const double db[3] = {double(b[0]), double(b[1]), double(b[2])};
    return contrastRatio(da, db);
}

} // namespace testsupport
