/*
 * Expands a 2D affine transform into a 4x4 float matrix with unit z and w.
 */
#include "engine/support/TransformUtils.h"

namespace engine {

void CGAffineToGL(const CCAffineTransform* t, float* m)
{
    for (int i = 0; i < 16; ++i) m[i] = 0.f;
    m[0] = t->a;
    m[1] = t->b;
    m[4] = t->c;
    m[5] = t->d;
    m[12] = t->tx;
    m[13] = t->ty;
    m[10] = 1.f;
    m[15] = 1.f;
}

} // namespace engine
