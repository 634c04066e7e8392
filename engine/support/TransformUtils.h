#pragma once

#include "engine/base/CCAffineTransform.h"

namespace engine {

// Writes t as a column-major 4x4 GL matrix into m[16]: a, b in the first
// column, c, d in the second, tx, ty in the fourth; z and w pass through.
void CGAffineToGL(const CCAffineTransform* t, float* m);

} // namespace engine
