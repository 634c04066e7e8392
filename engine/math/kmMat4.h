#pragma once

// 4x4 matrices in column-major order, as OpenGL expects: the element in row
// r and column c is mat[4c + r]; the translation sits at 12, 13 and 14.
#include "engine/math/kmUtility.h"
#include "engine/math/kmVec3.h"

struct kmMat4 {
    kmScalar mat[16];
};

// Each function writes its result into pOut and returns it.
kmMat4* kmMat4Identity(kmMat4* pOut);
// A copy of pIn; pOut and pIn must differ (a fatal error otherwise).
kmMat4* kmMat4Assign(kmMat4* pOut, const kmMat4* pIn);
// pM1 x pM2; pOut may be either operand.
kmMat4* kmMat4Multiply(kmMat4* pOut, const kmMat4* pM1, const kmMat4* pM2);
// The inverse (Gauss-Jordan elimination with full pivoting); null, with
// pOut untouched, for a singular matrix.
kmMat4* kmMat4Inverse(kmMat4* pOut, const kmMat4* pM);
kmMat4* kmMat4Translation(kmMat4* pOut, kmScalar x, kmScalar y, kmScalar z);
kmMat4* kmMat4Scaling(kmMat4* pOut, kmScalar x, kmScalar y, kmScalar z);
// Rotation by radians about the normalised axis, as glRotate builds it.
kmMat4* kmMat4RotationAxisAngle(kmMat4* pOut, const kmVec3* axis, kmScalar radians);
// fovY in degrees. Null, with pOut untouched, when zFar equals zNear, the
// aspect is 0 or the field of view has no sine.
kmMat4* kmMat4PerspectiveProjection(kmMat4* pOut, kmScalar fovY, kmScalar aspect, kmScalar zNear, kmScalar zFar);
kmMat4* kmMat4OrthographicProjection(kmMat4* pOut, kmScalar left, kmScalar right, kmScalar bottom, kmScalar top,
                                     kmScalar nearVal, kmScalar farVal);
kmMat4* kmMat4LookAt(kmMat4* pOut, const kmVec3* pEye, const kmVec3* pCenter, const kmVec3* pUp);
