/*
 * Column-major 4x4 matrix operations, each writing into a caller-supplied result and returning it
 * so that calls can be nested. The builders (identity, translation, scaling, rotation,
 * projections, look-at) overwrite all sixteen elements. kmMat4Multiply and kmMat4Inverse compute
 * into local storage first, so their result may alias an input. kmMat4Inverse and the perspective
 * builder leave pOut untouched when they fail.
 */
#include "engine/math/kmMat4.h"

#include <cmath>
#include <cstring>
#include <utility>

kmMat4* kmMat4Identity(kmMat4* pOut)
{
    std::memset(pOut->mat, 0, sizeof pOut->mat);
    // The diagonal sits at indices 0, 5, 10 and 15, since element (r, c) is mat[4c + r].
    pOut->mat[0] = pOut->mat[5] = pOut->mat[10] = pOut->mat[15] = 1.0f;
    return pOut;
}

kmMat4* kmMat4Assign(kmMat4* pOut, const kmMat4* pIn)
{
    // memcpy must not be given overlapping buffers. Here equal pointers are a fatal error;
    // kmVec3Assign skips them instead.
    if (pOut == pIn) kmFatal("You have tried to self-assign!!");
    std::memcpy(pOut->mat, pIn->mat, sizeof pOut->mat);
    return pOut;
}

kmMat4* kmMat4Multiply(kmMat4* pOut, const kmMat4* pM1, const kmMat4* pM2)
{
    // Column c of the product is the sum of the columns of m1, each scaled
    // by one element of column c of m2: four multiply-accumulates over whole
    // columns, which the compiler maps onto the vector unit.
    const kmScalar* a = pM1->mat;
    const kmScalar* b = pM2->mat;
    // Buffered so that pOut may be pM1 or pM2, as in kmGLMatrix, which multiplies the stack top in
    // place.
    kmScalar product[16];
    for (int c = 0; c < 4; ++c) {
        const kmScalar b0 = b[4 * c], b1 = b[4 * c + 1], b2 = b[4 * c + 2], b3 = b[4 * c + 3];
        // Element (r, c) is the sum over k of m1(r, k) * m2(k, c). Example: m1 a translation by
        // (5, 0, 0) and m2 a scaling by 2 give product[0] = a[0] * b[0] = 2 and product[12] =
        // a[12] * b[15] = 5.
        for (int r = 0; r < 4; ++r)
            product[4 * c + r] = a[r] * b0 + a[4 + r] * b1 + a[8 + r] * b2 + a[12 + r] * b3;
    }
    std::memcpy(pOut->mat, product, sizeof product);
    return pOut;
}

kmMat4* kmMat4Inverse(kmMat4* pOut, const kmMat4* pM)
{
    // Reduce a copy of m to the identity while applying the same row
    // operations to the identity, which becomes the inverse. The pivot is the
    // largest remaining element of the whole unreduced block.
    kmScalar a[4][4], inv[4][4]; // [row][column]
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Transposed into [row][column] so the elimination below reads as row operations.
            a[r][c] = pM->mat[4 * c + r];
            inv[r][c] = r == c ? 1.0f : 0.0f;
        }

    // used[i] marks index i as done, both as a pivot column and, after the swap below, as a
    // reduced row.
    bool used[4] = {false, false, false, false};
    for (int step = 0; step < 4; ++step) {
        int prow = -1, pcol = -1;
        kmScalar big = -1.0f;
        for (int r = 0; r < 4; ++r) {
            if (used[r]) continue;
            for (int c = 0; c < 4; ++c) {
                if (used[c]) continue;
                // The strict comparison keeps the first of equal magnitudes, in row-then-column
                // order.
                if (std::fabs(a[r][c]) > big) {
                    big = std::fabs(a[r][c]);
                    prow = r;
                    pcol = c;
                }
            }
        }
        if (prow < 0) return nullptr; // every candidate is NaN
        // Bring the pivot onto the diagonal of its column.
        if (prow != pcol)
            for (int c = 0; c < 4; ++c) {
                std::swap(a[prow][c], a[pcol][c]);
                std::swap(inv[prow][c], inv[pcol][c]);
            }
        used[pcol] = true;
        const kmScalar pivot = a[pcol][pcol];
        // The pivot is the largest remaining magnitude, so a zero here means the whole remaining
        // block is zero and the matrix is singular.
        if (pivot == 0.0f) return nullptr;

        const kmScalar scale = 1.0f / pivot;
        for (int c = 0; c < 4; ++c) {
            a[pcol][c] *= scale;
            inv[pcol][c] *= scale;
        }
        // Set exactly, because pivot * (1 / pivot) may round away from 1.
        a[pcol][pcol] = 1.0f;
        for (int r = 0; r < 4; ++r) {
            if (r == pcol) continue;
            const kmScalar f = a[r][pcol];
            // Rows that are already zero in this column need no elimination.
            if (f == 0.0f) continue;
            for (int c = 0; c < 4; ++c) {
                a[r][c] -= a[pcol][c] * f;
                inv[r][c] -= inv[pcol][c] * f;
            }
            // Set exactly, for the same rounding reason.
            a[r][pcol] = 0.0f;
        }
    }

    // Transposed back to column-major only after all four steps succeed, which is why a failure
    // leaves pOut as it was.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) pOut->mat[4 * c + r] = inv[r][c];
    return pOut;
}

kmMat4* kmMat4Translation(kmMat4* pOut, kmScalar x, kmScalar y, kmScalar z)
{
    kmMat4Identity(pOut);
    // The translation goes in the fourth column.
    pOut->mat[12] = x;
    pOut->mat[13] = y;
    pOut->mat[14] = z;
    return pOut;
}

kmMat4* kmMat4Scaling(kmMat4* pOut, kmScalar x, kmScalar y, kmScalar z)
{
    std::memset(pOut->mat, 0, sizeof pOut->mat);
    pOut->mat[0] = x;
    pOut->mat[5] = y;
    pOut->mat[10] = z;
    pOut->mat[15] = 1.0f;
    return pOut;
}

kmMat4* kmMat4RotationAxisAngle(kmMat4* pOut, const kmVec3* axis, kmScalar radians)
{
    const kmScalar rcos = std::cos(radians);
    const kmScalar rsin = std::sin(radians);
    kmVec3 n;
    kmVec3Normalize(&n, axis);
    const kmScalar t = 1.0f - rcos;
    kmScalar* m = pOut->mat;

    // The upper 3x3 is rcos * I + (1 - rcos) * n nT + rsin * [n]x. For example, m[1] (row 1,
    // column 0) carries +n.z * rsin from the cross-product term.
    m[0] = rcos + n.x * n.x * t;
    m[1] = n.z * rsin + n.y * n.x * t;
    m[2] = -n.y * rsin + n.z * n.x * t;
    m[3] = 0.0f;

    m[4] = -n.z * rsin + n.x * n.y * t;
    m[5] = rcos + n.y * n.y * t;
    m[6] = n.x * rsin + n.z * n.y * t;
    m[7] = 0.0f;

    m[8] = n.y * rsin + n.x * n.z * t;
    m[9] = -n.x * rsin + n.y * n.z * t;
    m[10] = rcos + n.z * n.z * t;
    m[11] = 0.0f;

    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
    return pOut;
}

kmMat4* kmMat4PerspectiveProjection(kmMat4* pOut, kmScalar fovY, kmScalar aspect, kmScalar zNear, kmScalar zFar)
{
    const kmScalar r = kmDegreesToRadians(fovY / 2);
    const kmScalar deltaZ = zFar - zNear;
    const kmScalar s = static_cast<kmScalar>(std::sin(static_cast<double>(r)));
    // Checked before pOut is written, so a rejected input leaves it unchanged; s is zero for a
    // fovY of 0.
    if (deltaZ == 0 || s == 0 || aspect == 0) return nullptr;

    // Example: fovY 90 gives r close to pi / 4 and a cotangent close to 1, so mat[0] is about 1 /
    // aspect.
    const kmScalar cotangent = static_cast<kmScalar>(std::cos(static_cast<double>(r))) / s;
    std::memset(pOut->mat, 0, sizeof pOut->mat);
    pOut->mat[0] = cotangent / aspect;
    pOut->mat[5] = cotangent;
    pOut->mat[10] = -(zFar + zNear) / deltaZ;
    // Puts the negated eye-space z into w for the perspective divide.
    pOut->mat[11] = -1;
    pOut->mat[14] = -2 * zNear * zFar / deltaZ;
    return pOut;
}

kmMat4* kmMat4OrthographicProjection(kmMat4* pOut, kmScalar left, kmScalar right, kmScalar bottom, kmScalar top,
                                     kmScalar nearVal, kmScalar farVal)
{
    std::memset(pOut->mat, 0, sizeof pOut->mat);
    // Maps left..right and bottom..top to -1..1, and eye-space depths -near..-far to -1..1.
    // Example: left 0, right 480 gives mat[0] = 2/480 and mat[12] = -1, so x = 480 maps to 1.
    pOut->mat[0] = 2 / (right - left);
    pOut->mat[5] = 2 / (top - bottom);
    pOut->mat[10] = -2 / (farVal - nearVal);
    pOut->mat[12] = -((right + left) / (right - left));
    pOut->mat[13] = -((top + bottom) / (top - bottom));
    pOut->mat[14] = -((farVal + nearVal) / (farVal - nearVal));
    pOut->mat[15] = 1;
    return pOut;
}

kmMat4* kmMat4LookAt(kmMat4* pOut, const kmVec3* pEye, const kmVec3* pCenter, const kmVec3* pUp)
{
    kmVec3 f, up, s, u;
    kmVec3Subtract(&f, pCenter, pEye);
    kmVec3Normalize(&f, &f);
    kmVec3Assign(&up, pUp);
    kmVec3Normalize(&up, &up);
    // s = f x up points to the right, and u = s x f is the up direction made perpendicular to
    // both. s, u and -f are the rows of the rotation, the camera looking down -z.
    kmVec3Cross(&s, &f, &up);
    kmVec3Normalize(&s, &s);
    kmVec3Cross(&u, &s, &f);

    kmMat4 m;
    kmMat4Identity(&m);
    m.mat[0] = s.x;
    m.mat[4] = s.y;
    m.mat[8] = s.z;
    m.mat[1] = u.x;
    m.mat[5] = u.y;
    m.mat[9] = u.z;
    m.mat[2] = -f.x;
    m.mat[6] = -f.y;
    m.mat[10] = -f.z;

    kmMat4 translate;
    // The eye is moved to the origin first, then the result is rotated: m x translate.
    kmMat4Translation(&translate, -pEye->x, -pEye->y, -pEye->z);
    return kmMat4Multiply(pOut, &m, &translate);
}
