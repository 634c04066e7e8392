#pragma once

// Small sums shared by the grid and tiled-grid actions.

#include <cstdlib>

namespace engine {

// The whole cells along one side of a grid; 0 for a side of 0 or less.
inline unsigned int gridCells(float side)
{
    return side > 0 ? static_cast<unsigned int>(side) : 0u;
}

// A random offset in -range .. range - 1; 0 for a range of 0 or less.
inline float shakeOffset(int range)
{
    return range > 0 ? static_cast<float>((rand() % (range * 2)) - range) : 0.0f;
}

} // namespace engine
