#pragma once

// 2D affine transforms: (x, y) maps to (a*x + c*y + tx, b*x + d*y + ty).
#include "engine/base/CCGeometry.h"

namespace engine {

struct CCAffineTransform {
    float a, b, c, d;
    float tx, ty;
};

CCAffineTransform __CCAffineTransformMake(float a, float b, float c, float d, float tx, float ty);
inline CCAffineTransform CCAffineTransformMake(float a, float b, float c, float d, float tx, float ty)
{
    return __CCAffineTransformMake(a, b, c, d, tx, ty);
}
CCAffineTransform CCAffineTransformMakeIdentity();
extern const CCAffineTransform CCAffineTransformIdentity;

// Products and sums in double precision, narrowed to float.
CCPoint __CCPointApplyAffineTransform(const CCPoint& point, const CCAffineTransform& t);
inline CCPoint CCPointApplyAffineTransform(const CCPoint& point, const CCAffineTransform& t)
{
    return __CCPointApplyAffineTransform(point, t);
}
CCSize __CCSizeApplyAffineTransform(const CCSize& size, const CCAffineTransform& t);
inline CCSize CCSizeApplyAffineTransform(const CCSize& size, const CCAffineTransform& t)
{
    return __CCSizeApplyAffineTransform(size, t);
}
// The bounding rect of the four transformed corners.
CCRect CCRectApplyAffineTransform(const CCRect& rect, const CCAffineTransform& t);

// t with a translation, scale or rotation (radians) applied first.
CCAffineTransform CCAffineTransformTranslate(const CCAffineTransform& t, float tx, float ty);
CCAffineTransform CCAffineTransformScale(const CCAffineTransform& t, float sx, float sy);
CCAffineTransform CCAffineTransformRotate(const CCAffineTransform& t, float angle);
// t1 followed by t2.
CCAffineTransform CCAffineTransformConcat(const CCAffineTransform& t1, const CCAffineTransform& t2);
// Exact equality of all six fields.
bool CCAffineTransformEqualToTransform(const CCAffineTransform& t1, const CCAffineTransform& t2);
// The inverse; a singular transform gives infinite or NaN fields.
CCAffineTransform CCAffineTransformInvert(const CCAffineTransform& t);

} // namespace engine
