/*
 * Builds triangle-strip vertices for a thick polyline. Each point gets an offset vector, either
 * perpendicular to the path or along the corner bisector, scaled to half the stroke; adding and
 * subtracting it gives a pair of vertices on either side. A second pass swaps pairs whose joining
 * edges would cross, using ccVertexLineIntersect's position along a line. Points and vertices are
 * caller-owned arrays indexed by absolute point number, so a call with an offset extends a strip
 * written earlier.
 */
#include "engine/support/CCVertex.h"

#include <cmath>

#include "engine/support/CCPointExtension.h"

namespace engine {

namespace {

// Rotates a quarter turn counter-clockwise: (1, 0) becomes (0, 1).
CCPoint perp(const CCPoint& v) { return CCPoint(-v.y, v.x); }
CCPoint mid(const CCPoint& a, const CCPoint& b) { return CCPoint((a.x + b.x) / 2.f, (a.y + b.y) / 2.f); }

const float kSharpAngle = 1.2217305f;   // 70 degrees
const float kStraightAngle = 2.9670596f; // 170 degrees

} // namespace

void ccVertexLineToPolygon(CCPoint* points, float stroke, ccVertex2F* vertices, unsigned int offset,
                           unsigned int count)
{
    const unsigned int n = offset + count;
    // At least two points are needed for a direction; this also makes sure points[1] exists when i
    // is 0.
    if (n <= 1) return;

    const float h = stroke * 0.5f;
    for (unsigned int i = offset; i < n; ++i) {
        const CCPoint p = points[i];
        CCPoint v;
        if (i == 0) {
            v = perp(ccpNormalize(p - points[1]));
        } else if (i == n - 1) {
            v = perp(ccpNormalize(points[n - 2] - p));
        } else {
            const CCPoint u1 = ccpNormalize(points[i + 1] - p);
            const CCPoint u0 = ccpNormalize(points[i - 1] - p);
            // Rounding may push the dot product of unit vectors past +-1.
            const float alpha = std::acos(clampf(u1.x * u0.x + u1.y * u0.y, -1.f, 1.f));
            // alpha is the angle between the directions to the two neighbours: about pi on a
            // straight run, small at a sharp turn back. Straight points (0,0), (1,0), (2,0) give
            // alpha = pi, so the last branch is taken and the offset is (0, 1). Below 170 degrees
            // the bisector is used, which is unstable near pi because mid(u1, u0) shrinks towards
            // zero.
            if (alpha < kSharpAngle)
                v = perp(ccpNormalize(mid(u1, u0)));
            else if (alpha < kStraightAngle)
                v = ccpNormalize(mid(u1, u0));
            else
                v = perp(ccpNormalize(points[i + 1] - points[i - 1]));
        }
        // For example stroke 4 gives h = 2, so each pair sits 2 units to either side of its point.
        v = v * h;
        vertices[2 * i].x = p.x + v.x;
        vertices[2 * i].y = p.y + v.y;
        vertices[2 * i + 1].x = p.x - v.x;
        vertices[2 * i + 1].y = p.y - v.y;
    }

    // Keep the strip from twisting: where the edges p1-p4 and p2-p3 of two
    // consecutive pairs do not cross within the segment, swap the second pair.
    for (unsigned int i = offset == 0 ? 0 : offset - 1; i + 1 < n; ++i) {
        const ccVertex2F p1 = vertices[2 * i];
        const ccVertex2F p2 = vertices[2 * i + 1];
        const ccVertex2F p3 = vertices[2 * i + 2];
        const ccVertex2F p4 = vertices[2 * i + 3];
        float t = 0;
        // p1-p4 and p2-p3 are the diagonals of the quad between pairs i and i+1; t is the position
        // along p1 to p4 where they meet.
        const bool crosses = ccVertexLineIntersect(p1.x, p1.y, p4.x, p4.y, p2.x, p2.y, p3.x, p3.y, &t);
        if (!crosses || t < 0.f || t > 1.f) {
            // The swap is written back, so the next iteration reads the swapped pair as its p1 and
            // p2.
            vertices[2 * i + 2] = p4;
            vertices[2 * i + 3] = p3;
        }
    }
}

bool ccVertexLineIntersect(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Dx, float Dy, float* T)
{
    // Degenerate lines are rejected before distAB, which would then be zero, is used as a divisor.
    if ((Ax == Bx && Ay == By) || (Cx == Dx && Cy == Dy)) return false;

    // A to the origin.
    Bx -= Ax;
    By -= Ay;
    Cx -= Ax;
    Cy -= Ay;
    Dx -= Ax;
    Dy -= Ay;

    // Rotate so that B lies on the positive x axis.
    const float distAB = std::sqrt(Bx * Bx + By * By);
    const float cosA = Bx / distAB;
    const float sinA = By / distAB;
    // Rotates by minus the angle of AB. For example B = (0, 2) gives cosA = 0, sinA = 1, and C =
    // (1, 1) becomes (1, -1).
    float nx = Cx * cosA + Cy * sinA;
    Cy = Cy * cosA - Cx * sinA;
    Cx = nx;
    nx = Dx * cosA + Dy * sinA;
    Dy = Dy * cosA - Dx * sinA;
    Dx = nx;

    // After the rotation AB lies on the x axis, so equal y values mean CD is horizontal and
    // parallel to it.
    if (Cy == Dy) return false; // parallel

    // This is the x where CD crosses y = 0, divided by the length of AB. For A = (0, 0), B = (2,
    // 0), C = (1, -1), D = (1, 1) it gives 1 / 2 = 0.5.
    const float t = (Dx + (Cx - Dx) * Dy / (Dy - Cy)) / distAB;
    if (T) *T = t;
    return true;
}

} // namespace engine
