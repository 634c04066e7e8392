#pragma once

// Point arithmetic: lengths, angles, interpolation, clamping and the
// intersection of lines and segments.
#include "engine/base/CCGeometry.h"

namespace engine {

float ccpLength(const CCPoint& v);
float ccpDistance(const CCPoint& p, const CCPoint& q);
// v divided by its length; (1, 0) for the zero vector.
CCPoint ccpNormalize(const CCPoint& v);
CCPoint ccpForAngle(float radians);
float ccpToAngle(const CCPoint& v);
CCPoint ccpLerp(const CCPoint& a, const CCPoint& b, float alpha);
// The bounds are swapped when min > max.
float clampf(float value, float minInclusive, float maxInclusive);
CCPoint ccpClamp(const CCPoint& p, const CCPoint& minInclusive, const CCPoint& maxInclusive);
CCPoint ccpFromSize(const CCSize& s);
bool ccpFuzzyEqual(const CCPoint& a, const CCPoint& b, float variance);
CCPoint ccpCompMult(const CCPoint& a, const CCPoint& b);
float ccpAngleSigned(const CCPoint& a, const CCPoint& b);
// Unsigned angle between the two vectors, in radians; 0 below FLT_EPSILON.
float ccpAngle(const CCPoint& a, const CCPoint& b);
CCPoint ccpRotateByAngle(const CCPoint& v, const CCPoint& pivot, float angle);

// Intersection of the lines AB and CD. On success the crossing is
// A + S * (B - A) = C + T * (D - C). Fails, leaving S and T alone, when A
// equals B or C equals D. Parallel lines succeed only when they coincide
// (S or T is then 0, unscaled). S and T may be null.
bool ccpLineIntersect(const CCPoint& A, const CCPoint& B, const CCPoint& C, const CCPoint& D, float* S, float* T);
// True when the segments AB and CD cross (S and T both within [0, 1]).
bool ccpSegmentIntersect(const CCPoint& A, const CCPoint& B, const CCPoint& C, const CCPoint& D);
// The crossing of the lines AB and CD; (0, 0) when there is none.
CCPoint ccpIntersectPoint(const CCPoint& A, const CCPoint& B, const CCPoint& C, const CCPoint& D);

} // namespace engine
