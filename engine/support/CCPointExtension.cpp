/*
 * Free functions over CCPoint: length, distance, normalisation, angle conversion, interpolation,
 * clamping and the intersection of lines and segments. Several simply forward to CCPoint members.
 * ccpAngle relies on ccpNormalize and clampf. ccpSegmentIntersect and ccpIntersectPoint both use
 * the S and T values that ccpLineIntersect produces.
 */
#include "engine/support/CCPointExtension.h"

#include <cfloat>
#include <cmath>

namespace engine {

float ccpLength(const CCPoint& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

float ccpDistance(const CCPoint& p, const CCPoint& q) { return ccpLength(p - q); }

CCPoint ccpNormalize(const CCPoint& v)
{
    const float length = ccpLength(v);
    // Returning (1, 0) avoids dividing by zero, so ccpAngle measures a zero vector as if it lay
    // along the x axis.
    if (length == 0.f) return CCPoint(1.f, 0.f);
    return v / length;
}

CCPoint ccpForAngle(float a) { return CCPoint(std::cos(a), std::sin(a)); }

float ccpToAngle(const CCPoint& v) { return std::atan2(v.y, v.x); }

// alpha 0 gives a and 1 gives b; values outside [0, 1] extrapolate. For example a = (0, 0), b =
// (10, 0), alpha 0.25 gives (2.5, 0).
CCPoint ccpLerp(const CCPoint& a, const CCPoint& b, float alpha) { return a * (1.f - alpha) + b * alpha; }

float clampf(float value, float minInclusive, float maxInclusive)
{
    if (minInclusive > maxInclusive) {
        const float t = minInclusive;
        minInclusive = maxInclusive;
        maxInclusive = t;
    }
    // For example clampf(5, 3, 1) swaps the bounds to 1 and 3 and returns 3. A NaN value fails
    // both comparisons and comes back as maxInclusive.
    return value < minInclusive ? minInclusive : value < maxInclusive ? value : maxInclusive;
}

CCPoint ccpClamp(const CCPoint& p, const CCPoint& minInclusive, const CCPoint& maxInclusive)
{
    return CCPoint(clampf(p.x, minInclusive.x, maxInclusive.x), clampf(p.y, minInclusive.y, maxInclusive.y));
}

CCPoint ccpFromSize(const CCSize& s) { return CCPoint(s.width, s.height); }

bool ccpFuzzyEqual(const CCPoint& a, const CCPoint& b, float variance) { return a.fuzzyEquals(b, variance); }

CCPoint ccpCompMult(const CCPoint& a, const CCPoint& b) { return CCPoint(a.x * b.x, a.y * b.y); }

float ccpAngleSigned(const CCPoint& a, const CCPoint& b) { return a.getAngle(b); }

float ccpAngle(const CCPoint& a, const CCPoint& b)
{
    const CCPoint na = ccpNormalize(a);
    const CCPoint nb = ccpNormalize(b);
    // Rounding can push the dot product of two unit vectors just past +-1,
    // where acos has no value; such vectors are parallel.
    const float dot = clampf(na.x * nb.x + na.y * nb.y, -1.f, 1.f);
    const float angle = std::acos(dot);
    // Tiny angles left over from rounding are reported as exactly 0.
    if (std::fabs(angle) < FLT_EPSILON) return 0.f;
    return angle;
}

CCPoint ccpRotateByAngle(const CCPoint& v, const CCPoint& pivot, float angle) { return v.rotateByAngle(pivot, angle); }

bool ccpLineIntersect(const CCPoint& A, const CCPoint& B, const CCPoint& C, const CCPoint& D, float* S, float* T)
{
    if ((A.x == B.x && A.y == B.y) || (C.x == D.x && C.y == D.y)) return false;

    const float BAx = B.x - A.x;
    const float BAy = B.y - A.y;
    const float DCx = D.x - C.x;
    const float DCy = D.y - C.y;
    const float ACx = A.x - C.x;
    const float ACy = A.y - C.y;

    // denom is the cross product of the directions of CD and AB; it is zero exactly when the lines
    // are parallel.
    const float denom = DCy * BAx - DCx * BAy;
    float s = DCx * ACy - DCy * ACx;
    float t = BAx * ACy - BAy * ACx;

    if (denom == 0.f) {
        if (S) *S = s;
        if (T) *T = t;
        // Parallel: the lines meet only when they are the same line.
        return s == 0.f || t == 0.f;
    }
    // Worked example: A = (0, 0), B = (2, 0), C = (1, -1), D = (1, 1) give denom 4, s 2 and t 2.
    // After scaling, S = T = 0.5, so both lines meet at (1, 0).
    s /= denom;
    t /= denom;
    if (S) *S = s;
    if (T) *T = t;
    return true;
}

bool ccpSegmentIntersect(const CCPoint& A, const CCPoint& B, const CCPoint& C, const CCPoint& D)
{
    float s = 0, t = 0;
    // The bounds are inclusive, so segments that only touch at an endpoint count as crossing.
    return ccpLineIntersect(A, B, C, D, &s, &t) && s >= 0.f && s <= 1.f && t >= 0.f && t <= 1.f;
}

CCPoint ccpIntersectPoint(const CCPoint& A, const CCPoint& B, const CCPoint& C, const CCPoint& D)
{
    float s = 0, t = 0;
    // The crossing is rebuilt from A along AB; for coincident lines s is the unscaled numerator,
    // not a position.
    if (ccpLineIntersect(A, B, C, D, &s, &t)) return A + (B - A) * s;
    return CCPoint();
}

} // namespace engine
