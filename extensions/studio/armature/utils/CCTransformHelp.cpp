/*
 * Converts between an armature transform (position, two skews, two scales) and an affine matrix,
 * and re-expresses a transform relative to a parent. Templates do the work once, and the public
 * overloads for the engine records and for the plain values forward to them. fromParent builds
 * both matrices, multiplies the node's by the parent's inverse and decomposes the product. When
 * the parent can not be inverted, or the values leave float range, it only takes away the parent's
 * position.
 */
#include "extensions/studio/armature/utils/CCTransformHelp.h"

#include <cmath>

#include "engine/support/CCAngles.h"

namespace engine {
namespace extension {

namespace {

bool finite(const CCAffineTransform& m)
{
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty);
}

// Skews and scales are widened to double for the trigonometry and narrowed back to float.
template <class Node>
void toMatrix(const Node& node, CCAffineTransform& matrix)
{
    const double skewX = node.skewX;
    const double skewY = node.skewY;
    matrix.a = static_cast<float>(node.scaleX * std::cos(skewY));
    matrix.b = static_cast<float>(node.scaleX * std::sin(skewY));
    matrix.c = static_cast<float>(node.scaleY * std::sin(skewX));
    matrix.d = static_cast<float>(node.scaleY * std::cos(skewX));
    matrix.tx = node.x;
    matrix.ty = node.y;
}

struct Decomposed {
    float x, y, skewX, skewY, scaleX, scaleY;

    bool finite() const
    {
        return std::isfinite(x) && std::isfinite(y) && std::isfinite(skewX) && std::isfinite(skewY) &&
               std::isfinite(scaleX) && std::isfinite(scaleY);
    }
};

// Scales come out of sqrt and are never negative. A negative scale comes back positive with its
// skew turned by a half turn: scaleX -1 with skewY 0 gives a = -1, b = 0, so scaleX 1 and skewY
// atan2(0, -1) = pi.
Decomposed decompose(const CCAffineTransform& matrix)
{
    // The images of the unit vectors (0, 1) and (1, 0), without translation.
    const float p1x = matrix.c;
    const float p1y = matrix.d;
    const float p2x = matrix.a;
    const float p2y = matrix.b;

    Decomposed out;
    // c = scaleY sin(skewX) and d = scaleY cos(skewX), so atan2(d, c) = pi/2 - skewX for a
    // positive scaleY, and subtracting from pi/2 gives the skew back.
    out.skewX = kHalfPi - std::atan2(p1y, p1x);
    out.skewY = std::atan2(p2y, p2x);
    out.scaleX = std::sqrt(matrix.a * matrix.a + matrix.b * matrix.b);
    out.scaleY = std::sqrt(matrix.c * matrix.c + matrix.d * matrix.d);
    out.x = matrix.tx;
    out.y = matrix.ty;
    return out;
}

// Only the six transform fields are written; the node's other fields stay as they were.
template <class Node>
void apply(const Decomposed& values, Node& node)
{
    node.x = values.x;
    node.y = values.y;
    node.skewX = values.skewX;
    node.skewY = values.skewY;
    node.scaleX = values.scaleX;
    node.scaleY = values.scaleY;
}

template <class Node>
void toNode(const CCAffineTransform& matrix, Node& node)
{
    apply(decompose(matrix), node);
}

template <class Node>
void fromParent(Node& node, const Node& parent)
{
    CCAffineTransform n;
    CCAffineTransform p;
    toMatrix(node, n);
    toMatrix(parent, p);

    // A parent whose skews lie a quarter turn apart flattens the plane: its
    // determinant (scaleX scaleY cos(skewX + skewY)) vanishes up to rounding
    // and the inverse would blow the node up. Such a parent is treated as
    // having no inverse.
    const float det = p.a * p.d - p.b * p.c;
    // det equals the product of the two column lengths times the sine of the angle between them,
    // so the test asks that sine to exceed 1e-6 whatever the scale. Parent scales 2 and 3 with no
    // skew give det 6 and area 6.
    const float area = std::sqrt(p.a * p.a + p.b * p.b) * std::sqrt(p.c * p.c + p.d * p.d);
    const bool invertible = std::fabs(det) > 1e-6f * area;
    // Computed before the test; with det 0 it is infinite, and those results are dropped by the
    // check below.
    const float k = 1.0f / det;
    CCAffineTransform q;
    q.a = k * p.d;
    q.b = -k * p.b;
    q.c = -k * p.c;
    q.d = k * p.a;
    q.tx = k * (p.c * p.ty - p.d * p.tx);
    q.ty = k * (p.b * p.tx - p.a * p.ty);

    CCAffineTransform r;
    // r is the node's matrix followed by the parent's inverse, in the row-vector order of tx and
    // ty. Parent at (10, 0) with unit scale and node at (15, 5) give r.tx = 15 - 10 = 5 and r.ty =
    // 5.
    r.a = n.a * q.a + n.b * q.c;
    r.b = n.a * q.b + n.b * q.d;
    r.c = n.c * q.a + n.d * q.c;
    r.d = n.c * q.b + n.d * q.d;
    r.tx = n.tx * q.a + n.ty * q.c + q.tx;
    r.ty = n.tx * q.b + n.ty * q.d + q.ty;

    if (invertible && std::isfinite(k) && finite(r)) {
        const Decomposed relative = decompose(r);
        if (relative.finite()) {
            apply(relative, node);
            return;
        }
    }
    // Without an inverse (or with values beyond float range), keep the
    // node's own angles and scales and take away the parent's position, so
    // the result stays finite.
    const float x = node.x - parent.x;
    const float y = node.y - parent.y;
    // A position that would overflow is left unchanged.
    if (std::isfinite(x) && std::isfinite(y)) {
        node.x = x;
        node.y = y;
    }
}

} // namespace

// The public overloads only forward, so the records and the plain values share one formula.
void CCTransformHelp::nodeToMatrix(const CCBaseData& node, CCAffineTransform& matrix)
{
    toMatrix(node, matrix);
}

void CCTransformHelp::matrixToNode(const CCAffineTransform& matrix, CCBaseData& node)
{
    toNode(matrix, node);
}

void CCTransformHelp::transformFromParent(CCBaseData& node, const CCBaseData& parent)
{
    fromParent(node, parent);
}

void CCTransformHelp::nodeToMatrix(const ArmatureNodeValues& node, CCAffineTransform& matrix)
{
    toMatrix(node, matrix);
}

void CCTransformHelp::matrixToNode(const CCAffineTransform& matrix, ArmatureNodeValues& node)
{
    toNode(matrix, node);
}

void CCTransformHelp::transformFromParent(ArmatureNodeValues& node, const ArmatureNodeValues& parent)
{
    fromParent(node, parent);
}

// Fields are summed one by one, scales included: scale 1 plus 0.5 gives 1.5, not 0.5.
void CCTransformHelp::nodeConcat(CCBaseData& target, const CCBaseData& source)
{
    target.x += source.x;
    target.y += source.y;
    target.skewX += source.skewX;
    target.skewY += source.skewY;
    target.scaleX += source.scaleX;
    target.scaleY += source.scaleY;
}

// Undoes nodeConcat on the same six fields.
void CCTransformHelp::nodeSub(CCBaseData& target, const CCBaseData& source)
{
    target.x -= source.x;
    target.y -= source.y;
    target.skewX -= source.skewX;
    target.skewY -= source.skewY;
    target.scaleX -= source.scaleX;
    target.scaleY -= source.scaleY;
}

} // namespace extension
} // namespace engine
