/*
 * Three-component vector helpers. Each one reads all of its inputs before filling pOut, which is
 * why pOut may alias an operand.
 */
#include "engine/math/kmVec3.h"

#include <cmath>

#include "engine/math/kmMat4.h"

kmVec3* kmVec3Fill(kmVec3* pOut, kmScalar x, kmScalar y, kmScalar z)
{
    pOut->x = x;
    pOut->y = y;
    pOut->z = z;
    return pOut;
}

kmVec3* kmVec3Assign(kmVec3* pOut, const kmVec3* pIn)
{
    // Self-assignment is simply skipped, unlike kmMat4Assign.
    if (pOut != pIn) *pOut = *pIn;
    return pOut;
}

kmScalar kmVec3Length(const kmVec3* pIn)
{
    return std::sqrt(kmSQR(pIn->x) + kmSQR(pIn->y) + kmSQR(pIn->z));
}

kmVec3* kmVec3Normalize(kmVec3* pOut, const kmVec3* pIn)
{
    // For a zero-length input, l is infinite and the components are not finite.
    const kmScalar l = 1.0f / kmVec3Length(pIn);
    return kmVec3Fill(pOut, pIn->x * l, pIn->y * l, pIn->z * l);
}

kmVec3* kmVec3Cross(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2)
{
    return kmVec3Fill(pOut, pV1->y * pV2->z - pV1->z * pV2->y, pV1->z * pV2->x - pV1->x * pV2->z,
                      pV1->x * pV2->y - pV1->y * pV2->x);
}

kmVec3* kmVec3Subtract(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2)
{
    return kmVec3Fill(pOut, pV1->x - pV2->x, pV1->y - pV2->y, pV1->z - pV2->z);
}

kmVec3* kmVec3TransformCoord(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM)
{
    const kmScalar* m = pM->mat;
    const kmScalar x = pV->x * m[0] + pV->y * m[4] + pV->z * m[8] + m[12];
    const kmScalar y = pV->x * m[1] + pV->y * m[5] + pV->z * m[9] + m[13];
    const kmScalar z = pV->x * m[2] + pV->y * m[6] + pV->z * m[10] + m[14];
    const kmScalar w = pV->x * m[3] + pV->y * m[7] + pV->z * m[11] + m[15];
    // Example: a matrix giving w = 2 halves each coordinate; a w of 0 gives results that are not
    // finite.
    return kmVec3Fill(pOut, x / w, y / w, z / w);
}
