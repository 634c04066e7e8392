#pragma once

// Factors between degrees (node rotations) and radians (the math library).

namespace engine {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

} // namespace engine
