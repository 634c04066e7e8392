/*
 * Tests the geometry helpers. These cover point and size arithmetic with tolerant equality, signed
 * and unsigned angles, rotation, clamping, rect extents, containment and intersection, and line
 * and segment intersection with its parameters. They also cover how affine transforms compose,
 * invert and apply to points, sizes and rects, the conversion to a 4x4 GL matrix, and how a
 * polyline is widened into a triangle-strip vertex list. Many expectations are worked through with
 * numbers in the cases.
 */
#include <cfloat>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/CCAffineTransform.h"
#include "engine/base/CCGeometry.h"
#include "engine/support/CCPointExtension.h"
#include "engine/support/CCVertex.h"
#include "engine/support/TransformUtils.h"

namespace geometry_test {

using namespace engine;

namespace {

// The default absolute tolerance for the float comparisons below.
const float kTol = 1e-5f;
const float kPi = 3.14159265f;

// Compares both coordinates of a point within tol.
void expectNear(const CCPoint& p, float x, float y, float tol = kTol)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

// Compares all six affine fields within tol.
void expectNear(const CCAffineTransform& t, const CCAffineTransform& e, float tol = kTol)
{
    EXPECT_NEAR(t.a, e.a, tol);
    EXPECT_NEAR(t.b, e.b, tol);
    EXPECT_NEAR(t.c, e.c, tol);
    EXPECT_NEAR(t.d, e.d, tol);
    EXPECT_NEAR(t.tx, e.tx, tol);
    EXPECT_NEAR(t.ty, e.ty, tol);
}

} // namespace

TEST(Geometry, PointAndSizeArithmeticAndEquality)
{
    CCPoint p = CCPoint(1, 2) + CCPoint(3, 5);
    expectNear(p, 4, 7);
    expectNear(p - CCPoint(1, 1), 3, 6);
    expectNear(-p, -4, -7);
    expectNear(p * 0.5f, 2, 3.5f);
    expectNear(p / 2, 2, 3.5f);
    expectNear(CCPoint(CCSize(3, 4)), 3, 4);
    // (3,4)*2 = (6,8), minus (1,1) = (5,7), plus the size made from (1,0) = (6,7).
    CCSize s = CCSize(3, 4) * 2 - CCSize(1, 1) + CCSize(CCPoint(1, 0));
    EXPECT_TRUE(s.equals(CCSize(6, 7)));
    EXPECT_TRUE((s / 2).equals(CCSize(3, 3.5f)));

    // equals treats differences below an epsilon as equal: 1e-8 apart compares equal, while 1e-6
    // apart does not.
    struct Case { CCPoint a, b; bool equal; } cases[] = {
        {{0, 0}, {1e-8f, 0}, true},
        {{0, 0}, {1e-6f, 0}, false},
        {{0, 0}, {0, FLT_EPSILON}, false}, // strictly below epsilon
        {{5, -5}, {5, -5}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.a.equals(c.b), c.equal) << c.b.x << "," << c.b.y;
    EXPECT_TRUE(CCSize(1, 1).equals(CCSize(1 + 1e-8f, 1)));
    EXPECT_FALSE(CCSize(1, 1).equals(CCSize(1, 1.001f)));

    EXPECT_TRUE(CCPoint(1, 1).fuzzyEquals(CCPoint(1.5f, 0.5f), 0.5f)); // both ends inclusive
    EXPECT_FALSE(CCPoint(1, 1).fuzzyEquals(CCPoint(1.5f, 0.4f), 0.5f));
    EXPECT_TRUE(ccpFuzzyEqual(CCPoint(0, 0), CCPoint(0.1f, -0.1f), 0.1f));
}

TEST(Geometry, AnglesAndRotation)
{
    // getAngle is signed: a counter-clockwise turn from the first vector to the second is
    // positive, and a clockwise turn is negative.
    EXPECT_NEAR(CCPoint(1, 0).getAngle(CCPoint(0, 1)), kPi / 2, kTol);
    EXPECT_NEAR(CCPoint(0, 1).getAngle(CCPoint(1, 0)), -kPi / 2, kTol);
    EXPECT_NEAR(CCPoint(0, 0).getAngle(CCPoint(0, 1)), kPi / 2, kTol); // zero vector counts as (1, 0)
    // Parallel vectors of different lengths give exactly 0.
    EXPECT_EQ(CCPoint(2, 2).getAngle(CCPoint(3, 3)), 0.f);
    EXPECT_NEAR(ccpAngleSigned(CCPoint(1, 0), CCPoint(-1, -1)), -3 * kPi / 4, kTol);

    // The offset of (2,1) from the pivot (1,1) is (1,0). Rotating it by pi/2 gives (0,1), and
    // adding the pivot back gives (1,2).
    expectNear(CCPoint(2, 1).rotateByAngle(CCPoint(1, 1), kPi / 2), 1, 2);
    expectNear(ccpRotateByAngle(CCPoint(1, 0), CCPoint(0, 0), kPi), -1, 0);

    // Unsigned angle; parallel and opposite vectors whose normalised dot
    // product rounds past +-1 still give 0 and pi.
    struct Case { CCPoint a, b; float angle; } cases[] = {
        {{1, 0}, {0, 5}, kPi / 2},
        {{1, 0}, {-1, 1}, 3 * kPi / 4},
        {{1, 4}, {1, 4}, 0},
        {{1, 4}, {-1, -4}, kPi},
        {{0, 0}, {3, 0}, 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(ccpAngle(c.a, c.b), c.angle, kTol) << c.a.x << "," << c.a.y;

    expectNear(ccpForAngle(kPi / 2), 0, 1);
    EXPECT_NEAR(ccpToAngle(CCPoint(-1, 0)), kPi, kTol);
}

TEST(Geometry, PointFunctions)
{
    EXPECT_FLOAT_EQ(ccpLength(CCPoint(3, 4)), 5);
    EXPECT_FLOAT_EQ(ccpDistance(CCPoint(1, 1), CCPoint(4, 5)), 5);
    // Normalising the zero vector gives (1, 0) instead of dividing by zero.
    expectNear(ccpNormalize(CCPoint(0, 0)), 1, 0);
    expectNear(ccpNormalize(CCPoint(0, -3)), 0, -1);
    expectNear(ccpLerp(CCPoint(0, 10), CCPoint(10, 20), 0.25f), 2.5f, 12.5f);
    expectNear(ccpFromSize(CCSize(7, 8)), 7, 8);
    expectNear(ccpCompMult(CCPoint(2, 3), CCPoint(4, -1)), 8, -3);

    // The bounds may come in either order. For example, clampf(5, 10, 0) is 5 and clampf(-1, 10,
    // 0) is 0, just as with (0, 10).
    struct Case { float v, lo, hi, out; } cases[] = {
        {5, 10, 0, 5}, {-1, 0, 10, 0}, {10, 0, 10, 10}, {11, 0, 10, 10}, {-1, 10, 0, 0}, {3, 3, 3, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(clampf(c.v, c.lo, c.hi), c.out) << c.v << " " << c.lo << " " << c.hi;
    // Clamps each component on its own: x -5 becomes 0 and y 50 becomes 10.
    expectNear(ccpClamp(CCPoint(-5, 50), CCPoint(0, 0), CCPoint(10, 10)), 0, 10);
}

TEST(Geometry, RectExtentsContainmentAndIntersection)
{
    CCRect r(0, 0, 10, 10);
    EXPECT_EQ(r.getMidX(), 5);
    EXPECT_EQ(r.getMaxY(), 10);
    CCRect moved;
    // For the rect (-4, 2, 3, 5), maxX = -4 + 3 = -1 and midY = 2 + 5/2 = 4.5.
    moved.setRect(-4, 2, 3, 5);
    EXPECT_EQ(moved.getMinX(), -4);
    EXPECT_EQ(moved.getMaxX(), -1);
    EXPECT_EQ(moved.getMidY(), 4.5f);
    EXPECT_TRUE(moved.equals(CCRect(-4, 2, 3, 5)));
    EXPECT_FALSE(moved.equals(CCRect(-4, 2, 3, 5.01f)));

    // Containment includes both edges, so (10, 10) and (0, 5) are inside, while 0.001 past an edge
    // is outside.
    struct Contains { CCPoint p; bool inside; } points[] = {
        {{10, 10}, true}, {{0, 5}, true}, {{10.001f, 5}, false}, {{5, -0.001f}, false}, {{5, 5}, true},
    };
    for (const auto& c : points) EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;

    CCRect negative(0, 0, -10, 10);
    // A rect with a negative width contains no point, not even its own origin.
    for (const CCPoint& p : {CCPoint(0, 0), CCPoint(-5, 5), CCPoint(5, 5)}) EXPECT_FALSE(negative.containsPoint(p));

    // Edges that touch count as intersecting, as at x = 10 and at the corner (0, 0). A gap of 0.5
    // does not. Each case is checked in both directions.
    struct Intersects { CCRect other; bool hit; } rects[] = {
        {{10, 0, 5, 5}, true}, {{10.5f, 0, 5, 5}, false}, {{-5, -5, 5, 5}, true},
        {{2, 2, 1, 1}, true},  {{0, 10.5f, 1, 1}, false}, {{-20, 3, 50, 1}, true},
    };
    for (const auto& c : rects) {
        EXPECT_EQ(r.intersectsRect(c.other), c.hit) << c.other.origin.x << "," << c.other.origin.y;
        EXPECT_EQ(c.other.intersectsRect(r), c.hit);
    }
}

TEST(Geometry, LineAndSegmentIntersection)
{
    // s and t are preset to -7 so the test can tell whether the call wrote them.
    float s = -7, t = -7;
    EXPECT_TRUE(ccpSegmentIntersect(CCPoint(0, 0), CCPoint(1, 1), CCPoint(0, 1), CCPoint(1, 0)));
    // s is the parameter along the first line and t along the second. At the crossing (0.5, 0.5),
    // both are 0.5.
    EXPECT_TRUE(ccpLineIntersect(CCPoint(0, 0), CCPoint(1, 1), CCPoint(0, 1), CCPoint(1, 0), &s, &t));
    EXPECT_FLOAT_EQ(s, 0.5f);
    EXPECT_FLOAT_EQ(t, 0.5f);
    expectNear(ccpIntersectPoint(CCPoint(0, 0), CCPoint(1, 1), CCPoint(0, 1), CCPoint(1, 0)), 0.5f, 0.5f);

    // Lines that cross beyond the segments.
    EXPECT_TRUE(ccpLineIntersect(CCPoint(0, 0), CCPoint(1, 0), CCPoint(3, -1), CCPoint(3, 1), &s, &t));
    // The crossing is at x = 3 on the first line, which runs over 0..1, so s = 3. It sits halfway
    // along the second line, from y = -1 to y = 1, so t = 0.5. The segment test needs both values
    // within 0..1 and so fails here.
    EXPECT_FLOAT_EQ(s, 3);
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FALSE(ccpSegmentIntersect(CCPoint(0, 0), CCPoint(1, 0), CCPoint(3, -1), CCPoint(3, 1)));
    expectNear(ccpIntersectPoint(CCPoint(0, 0), CCPoint(1, 0), CCPoint(3, -1), CCPoint(3, 1)), 3, 0);

    // Parallel and separate; coincident; degenerate.
    EXPECT_FALSE(ccpLineIntersect(CCPoint(0, 0), CCPoint(1, 0), CCPoint(0, 1), CCPoint(1, 1), &s, &t));
    // When the lines do not cross, the intersection point comes back as (0, 0).
    expectNear(ccpIntersectPoint(CCPoint(0, 0), CCPoint(1, 0), CCPoint(0, 1), CCPoint(1, 1)), 0, 0);
    // Collinear lines count as intersecting.
    EXPECT_TRUE(ccpLineIntersect(CCPoint(0, 0), CCPoint(1, 0), CCPoint(2, 0), CCPoint(3, 0), &s, &t));
    s = t = -7;
    // A zero-length first line gives false and leaves s and t untouched. The out pointers may also
    // be null.
    EXPECT_FALSE(ccpLineIntersect(CCPoint(1, 1), CCPoint(1, 1), CCPoint(0, 1), CCPoint(1, 0), &s, &t));
    EXPECT_EQ(s, -7);
    EXPECT_EQ(t, -7);
    EXPECT_FALSE(ccpLineIntersect(CCPoint(0, 0), CCPoint(1, 0), CCPoint(2, 2), CCPoint(2, 2), nullptr, nullptr));
}

TEST(Geometry, AffineTransformsComposeAsDocumented)
{
    const CCAffineTransform id = CCAffineTransformMakeIdentity();
    EXPECT_TRUE(CCAffineTransformEqualToTransform(id, CCAffineTransformIdentity));
    EXPECT_TRUE(CCAffineTransformEqualToTransform(CCAffineTransformMake(1, 2, 3, 4, 5, 6),
                                                  __CCAffineTransformMake(1, 2, 3, 4, 5, 6)));
    // Transform equality is exact, so a difference of 1e-7 in ty already counts as unequal.
    EXPECT_FALSE(CCAffineTransformEqualToTransform(id, CCAffineTransformMake(1, 0, 0, 1, 0, 1e-7f)));

    // Translate, scale and rotate apply before the existing transform.
    CCAffineTransform t = CCAffineTransformTranslate(id, 10, 20);
    t = CCAffineTransformRotate(t, kPi / 2);
    t = CCAffineTransformScale(t, 2, 3);
    // (1, 1) scaled to (2, 3), rotated to (-3, 2), translated to (7, 22).
    expectNear(CCPointApplyAffineTransform(CCPoint(1, 1), t), 7, 22);
    // The resulting matrix maps x' = a*x + c*y + tx and y' = b*x + d*y + ty. For (1, 1) that is 0
    // - 3 + 10 = 7 and 2 + 0 + 20 = 22.
    expectNear(t, CCAffineTransformMake(0, 2, -3, 0, 10, 20));

    // Concat: t1 first, then t2.
    const CCAffineTransform t1 = CCAffineTransformMake(2, 0, 0, 2, 1, 0);
    const CCAffineTransform t2 = CCAffineTransformMake(0, 1, -1, 0, 0, 5);
    const CCPoint p(3, 4);
    const CCPoint viaBoth = CCPointApplyAffineTransform(CCPointApplyAffineTransform(p, t1), t2);
    const CCPoint viaConcat = CCPointApplyAffineTransform(p, CCAffineTransformConcat(t1, t2));
    expectNear(viaConcat, viaBoth.x, viaBoth.y);

    const CCAffineTransform general = CCAffineTransformMake(1.5f, 0.25f, -0.5f, 2, 7, -3);
    expectNear(CCAffineTransformConcat(general, CCAffineTransformInvert(general)), id);
    expectNear(CCAffineTransformConcat(CCAffineTransformInvert(general), general), id);
    // The determinant is 1*4 - 2*2 = 0, so the inverse has non-finite fields.
    const CCAffineTransform singular = CCAffineTransformInvert(CCAffineTransformMake(1, 2, 2, 4, 0, 0));
    EXPECT_FALSE(std::isfinite(singular.a));

    // Only the linear part applies: width 1*2 + 3*1 = 5 and height 2*2 + 4*1 = 8.
    const CCSize sz = CCSizeApplyAffineTransform(CCSize(2, 1), CCAffineTransformMake(1, 2, 3, 4, 100, 100));
    EXPECT_TRUE(sz.equals(CCSize(5, 8))); // no translation for sizes

    // Rect: the bounding box of the corners.
    const CCRect box = CCRectApplyAffineTransform(CCRect(0, 0, 10, 20), CCAffineTransformRotate(id, kPi / 2));
    EXPECT_NEAR(box.origin.x, -20, 1e-4f);
    EXPECT_NEAR(box.origin.y, 0, 1e-4f);
    EXPECT_NEAR(box.size.width, 20, 1e-4f);
    EXPECT_NEAR(box.size.height, 10, 1e-4f);
    // Mirroring x maps the span 1..4 to -4..-1, so the origin becomes -4 and the size is kept.
    EXPECT_TRUE(CCRectApplyAffineTransform(CCRect(1, 2, 3, 4), CCAffineTransformMake(-1, 0, 0, 1, 0, 0))
                    .equals(CCRect(-4, 2, 3, 4)));
}

TEST(Geometry, AffineToGLMatrix)
{
    float m[16];
    // Prefilling with 99 shows that the conversion writes all 16 entries.
    for (float& v : m) v = 99;
    CGAffineToGL(&CCAffineTransformIdentity, m);
    // In column order, the identity puts ones at entries 0, 5, 10 and 15, which are the indices
    // divisible by 5.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], (i % 5 == 0) ? 1.f : 0.f) << i;

    const CCAffineTransform t = CCAffineTransformMake(1, 2, 3, 4, 5, 6);
    CGAffineToGL(&t, m);
    // a and b fill the first column, c and d the second, and tx and ty entries 12 and 13 of the
    // last column.
    const float expected[16] = {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], expected[i]) << i;
}

TEST(Geometry, VertexLineIntersect)
{
    float t = -1;
    // t is the fraction along the first segment, from (0,0) to (4,0), at which the second line
    // crosses it. The crossing is at x = 1, so t = 1/4.
    EXPECT_TRUE(ccVertexLineIntersect(0, 0, 4, 0, 1, -1, 1, 1, &t));
    EXPECT_NEAR(t, 0.25f, kTol);
    EXPECT_TRUE(ccVertexLineIntersect(0, 0, 2, 2, 0, 2, 2, 0, &t)); // rotated system
    EXPECT_NEAR(t, 0.5f, kTol);
    // A crossing beyond the end of the first segment still returns true, here with t = 3.
    EXPECT_TRUE(ccVertexLineIntersect(0, 0, 1, 0, 3, -1, 3, 1, &t));
    EXPECT_NEAR(t, 3, kTol);
    EXPECT_FALSE(ccVertexLineIntersect(0, 0, 1, 0, 0, 1, 1, 1, &t)); // parallel
    // A zero-length segment on either side gives false.
    EXPECT_FALSE(ccVertexLineIntersect(0, 0, 0, 0, 0, 1, 1, 1, &t));
    EXPECT_FALSE(ccVertexLineIntersect(0, 0, 1, 0, 5, 5, 5, 5, &t));
}

TEST(Geometry, LineToPolygonStrip)
{
    const ccVertex2F untouched = {-99, -99};
    std::vector<ccVertex2F> v(6, untouched);
    CCPoint one[] = {CCPoint(3, 3)};
    // A single point yields no pair, so nothing is written.
    ccVertexLineToPolygon(one, 4, v.data(), 0, 1);
    for (const auto& x : v) EXPECT_EQ(x.x, -99);

    // A straight line: pairs perpendicular to it at stroke/2, all on one
    // side in the same order so the strip does not twist.
    CCPoint line[] = {CCPoint(0, 0), CCPoint(10, 0), CCPoint(20, 0)};
    // With stroke 4, each point gets a pair of vertices 2 away on each side, written to vertices
    // 2i and 2i+1.
    ccVertexLineToPolygon(line, 4, v.data(), 0, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(v[2 * i].x, 10.f * i, kTol);
        EXPECT_NEAR(v[2 * i + 1].x, 10.f * i, kTol);
        EXPECT_NEAR(v[2 * i].y, -2, kTol) << i;
        EXPECT_NEAR(v[2 * i + 1].y, 2, kTol) << i;
    }

    // A right-angle corner: the corner pair lies on the bisector.
    CCPoint corner[] = {CCPoint(0, 0), CCPoint(10, 0), CCPoint(10, 10)};
    ccVertexLineToPolygon(corner, 2, v.data(), 0, 3);
    // At a corner with stroke 2, the offset along the bisector is (d, d). Its length is sqrt(d^2 +
    // d^2) = 1, which is half the stroke, and the pair is symmetric about the corner (10, 0).
    const float d = std::sqrt(0.5f);
    EXPECT_NEAR(std::fabs(v[2].x - 10), d, kTol);
    EXPECT_NEAR(std::fabs(v[2].y), d, kTol);
    EXPECT_NEAR(v[2].x + v[3].x, 20, kTol);
    EXPECT_NEAR(v[2].y + v[3].y, 0, kTol);

    // A line that doubles back on itself: the turning pair stays
    // perpendicular to the segment even when the dot product of the two unit
    // directions rounds above 1.
    CCPoint back[] = {CCPoint(0, 0), CCPoint(1, 4), CCPoint(0, 0)};
    ccVertexLineToPolygon(back, 2, v.data(), 0, 3);
    // The turning pair must differ by a vector perpendicular to (1, 4), with a length equal to the
    // stroke, 2.
    const float dx = v[2].x - v[3].x, dy = v[2].y - v[3].y;
    EXPECT_NEAR(dx * 1 + dy * 4, 0, 1e-4f);
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 2, 1e-4f);
}

TEST(Geometry, LineToPolygonContinuesFromAnOffset)
{
    // A streak adds one point at a time: pairs before the offset are kept,
    // and the pair just before it is checked against the new one.
    CCPoint pts[] = {CCPoint(0, 0), CCPoint(10, 0), CCPoint(20, 0)};
    std::vector<ccVertex2F> v(6);
    // The first call writes pairs only for points 0 and 1, into vertices 0 to 3.
    ccVertexLineToPolygon(pts, 4, v.data(), 0, 2);
    const ccVertex2F first = v[0];
    // Starting at offset 2, the call writes only point 2's pair, into vertices 4 and 5, and leaves
    // the earlier vertices as they were.
    ccVertexLineToPolygon(pts, 4, v.data(), 2, 1);
    EXPECT_EQ(v[0].x, first.x);
    EXPECT_EQ(v[0].y, first.y);
    EXPECT_NEAR(v[4].x, 20, kTol);
    EXPECT_NEAR(v[4].y, v[2].y, kTol); // same side as the previous pair
    EXPECT_NEAR(std::fabs(v[5].y), 2, kTol);
}

} // namespace geometry_test
