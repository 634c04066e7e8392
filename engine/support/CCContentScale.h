#pragma once

// Conversions between points (node sizes and positions) and pixels
// (textures, sheet files): pixels = points x the director's content scale
// factor.

#include "engine/CCDirector.h"
#include "engine/base/CCGeometry.h"

namespace engine {

// 1 before the director exists (no director is made for the asking).
inline float ccContentScale()
{
    CCDirector* director = CCDirector::existingDirector();
    return director ? director->getContentScaleFactor() : 1.0f;
}

inline CCPoint ccPointPointsToPixels(const CCPoint& p)
{
    const float k = ccContentScale();
    return CCPoint(p.x * k, p.y * k);
}

inline CCPoint ccPointPixelsToPoints(const CCPoint& p)
{
    const float k = ccContentScale();
    return CCPoint(p.x / k, p.y / k);
}

inline CCSize ccSizePointsToPixels(const CCSize& s)
{
    const float k = ccContentScale();
    return CCSize(s.width * k, s.height * k);
}

inline CCSize ccSizePixelsToPoints(const CCSize& s)
{
    const float k = ccContentScale();
    return CCSize(s.width / k, s.height / k);
}

inline CCRect ccRectPointsToPixels(const CCRect& r)
{
    const float k = ccContentScale();
    return CCRect(r.origin.x * k, r.origin.y * k, r.size.width * k, r.size.height * k);
}

inline CCRect ccRectPixelsToPoints(const CCRect& r)
{
    const float k = ccContentScale();
    return CCRect(r.origin.x / k, r.origin.y / k, r.size.width / k, r.size.height / k);
}

} // namespace engine
