#pragma once

// Pi (in single precision, but for kPiDouble) and the factors between
// degrees (node rotations) and radians (the math library).

namespace engine {

constexpr float kPi = 3.14159274f;
constexpr float kHalfPi = 1.57079637f;
constexpr float kTwoPi = 6.28318548f;
constexpr double kPiDouble = 3.14159265358979323846;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

} // namespace engine
