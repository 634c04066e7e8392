/*
 * Builds, applies, combines and inverts 2D affine transforms held as six floats. Point and size
 * mapping work in double precision and narrow to float, and every combining function returns a new
 * transform without changing its inputs.
 */
#include "engine/base/CCAffineTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

CCAffineTransform __CCAffineTransformMake(float a, float b, float c, float d, float tx, float ty)
{
    CCAffineTransform t;
    t.a = a;
    t.b = b;
    t.c = c;
    t.d = d;
    t.tx = tx;
    t.ty = ty;
    return t;
}

CCAffineTransform CCAffineTransformMakeIdentity() { return __CCAffineTransformMake(1, 0, 0, 1, 0, 0); }

const CCAffineTransform CCAffineTransformIdentity = {1, 0, 0, 1, 0, 0};

CCPoint __CCPointApplyAffineTransform(const CCPoint& p, const CCAffineTransform& t)
{
    return CCPoint(static_cast<float>(static_cast<double>(t.a) * p.x + static_cast<double>(t.c) * p.y + t.tx),
                   static_cast<float>(static_cast<double>(t.b) * p.x + static_cast<double>(t.d) * p.y + t.ty));
}

CCSize __CCSizeApplyAffineTransform(const CCSize& s, const CCAffineTransform& t)
{
    // A size has no position, so only the linear part applies and tx, ty are dropped.
    return CCSize(static_cast<float>(static_cast<double>(t.a) * s.width + static_cast<double>(t.c) * s.height),
                  static_cast<float>(static_cast<double>(t.b) * s.width + static_cast<double>(t.d) * s.height));
}

CCRect CCRectApplyAffineTransform(const CCRect& rect, const CCAffineTransform& t)
{
    const float left = rect.getMinX();
    const float right = rect.getMaxX();
    const float bottom = rect.getMinY();
    const float top = rect.getMaxY();

    // All four corners are mapped because a rotation or skew can move any of them to an edge: a
    // quarter turn (a 0, b 1, c -1, d 0) takes the rect (0, 0, 2, 1) to corners spanning x -1..0
    // and y 0..2, which gives (-1, 0, 1, 2).
    const CCPoint p1 = __CCPointApplyAffineTransform(CCPoint(left, bottom), t);
    const CCPoint p2 = __CCPointApplyAffineTransform(CCPoint(right, bottom), t);
    const CCPoint p3 = __CCPointApplyAffineTransform(CCPoint(left, top), t);
    const CCPoint p4 = __CCPointApplyAffineTransform(CCPoint(right, top), t);

    const float minX = std::min({p1.x, p2.x, p3.x, p4.x});
    const float maxX = std::max({p1.x, p2.x, p3.x, p4.x});
    const float minY = std::min({p1.y, p2.y, p3.y, p4.y});
    const float maxY = std::max({p1.y, p2.y, p3.y, p4.y});
    return CCRect(minX, minY, maxX - minX, maxY - minY);
}

CCAffineTransform CCAffineTransformTranslate(const CCAffineTransform& t, float tx, float ty)
{
    // The offset goes through t's linear part, so it acts before t: with t scaling by 2,
    // translating by (3, 0) adds 6 to tx.
    return __CCAffineTransformMake(t.a, t.b, t.c, t.d, t.tx + t.a * tx + t.c * ty, t.ty + t.b * tx + t.d * ty);
}

CCAffineTransform CCAffineTransformScale(const CCAffineTransform& t, float sx, float sy)
{
    return __CCAffineTransformMake(t.a * sx, t.b * sx, t.c * sy, t.d * sy, t.tx, t.ty);
}

CCAffineTransform CCAffineTransformRotate(const CCAffineTransform& t, float angle)
{
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    const float k = static_cast<float>(std::cos(static_cast<double>(angle)));
    // The cosine k and sine s are mixed into t's linear part only, so the rotation acts on a point
    // before t, and tx, ty stay as they were.
    return __CCAffineTransformMake(t.a * k + t.c * s, t.b * k + t.d * s, t.c * k - t.a * s, t.d * k - t.b * s,
                                   t.tx, t.ty);
}

CCAffineTransform CCAffineTransformConcat(const CCAffineTransform& t1, const CCAffineTransform& t2)
{
    // t1's linear part is run through t2's, and t1's offset through the whole of t2, so applying
    // the result equals applying t1 and then t2.
    return __CCAffineTransformMake(t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d,
                                   t1.c * t2.a + t1.d * t2.c, t1.c * t2.b + t1.d * t2.d,
                                   t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty);
}

bool CCAffineTransformEqualToTransform(const CCAffineTransform& t1, const CCAffineTransform& t2)
{
    return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx && t1.ty == t2.ty;
}

CCAffineTransform CCAffineTransformInvert(const CCAffineTransform& t)
{
    // q is one over the determinant: scaling by 2 on both axes gives a determinant of 4, so q is
    // 0.25 and the inverse's a and d are 0.5.
    const float q = 1 / (t.a * t.d - t.b * t.c);
    return __CCAffineTransformMake(q * t.d, -q * t.b, -q * t.c, q * t.a, q * (t.c * t.ty - t.d * t.tx),
                                   q * (t.b * t.tx - t.a * t.ty));
}

} // namespace engine
