#pragma once

// The matrix library: 3- and 4-vectors, 4x4 matrices and the GL matrix
// stacks.
#include "engine/math/kmGLMatrix.h"
#include "engine/math/kmMat4.h"
#include "engine/math/kmMat4Stack.h"
#include "engine/math/kmUtility.h"
#include "engine/math/kmVec3.h"
#include "engine/math/kmVec4.h"
