#pragma once

// Thick polylines as triangle strips, for motion streaks.
#include "engine/base/CCGeometry.h"
#include "engine/base/ccTypes.h"

namespace engine {

// Turns points[offset .. offset+count-1] into strip vertices, two per point
// (vertices[2i] and vertices[2i+1], stroke/2 to either side), then swaps
// pairs where consecutive edges would cross. vertices must hold
// 2 * (offset + count) entries; with offset > 0 the pair of point offset-1,
// written by an earlier call, is checked too. Nothing happens when
// offset + count <= 1.
void ccVertexLineToPolygon(CCPoint* points, float stroke, ccVertex2F* vertices, unsigned int offset,
                           unsigned int count);

// Where the line CD crosses the line AB, as the position T along AB (0 at
// A, 1 at B). False when A equals B, C equals D, or the lines are parallel.
bool ccVertexLineIntersect(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Dx, float Dy, float* T);

} // namespace engine
