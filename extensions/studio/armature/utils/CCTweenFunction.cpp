/*
 * Maps a progress value t through the easing curve chosen by type. Each case is a closed formula
 * on t; t is not clamped, so values outside 0 to 1 run through the same formulas. The params array
 * is read only by custom easing and the elastic curves, which fall back to defaults when it is
 * null or too short. Any type not listed, including Sine_EaseInOut, gets the sine ease-in-out.
 */
#include "extensions/studio/armature/utils/CCTweenFunction.h"

#include <cmath>

#include "engine/support/CCAngles.h"

namespace engine {
namespace extension {

namespace {

float bounce(float t)
{
    const double d = t;
    if (d < 1 / 2.75) {
        return 7.5625f * t * t;
    }
    if (d < 2 / 2.75) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (d < 2.5 / 2.75) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// The first parameter is the period; an empty or null array gives the fallback.
float elasticPeriod(const float* params, int count, float fallback)
{
    return (params && count > 0) ? params[0] : fallback;
}

} // namespace

float CCTweenFunction::tweenTo(float t, int type, const float* params, int paramCount)
{
    switch (type) {
    case CUSTOM_EASING:
        // Only the odd entries are read, as the four weights of a cubic Bernstein polynomial at t;
        // weights 0, 0, 1, 1 at t = 0.5 give 0.375 + 0.125 = 0.5. Fewer than eight values fall
        // back to linear.
        if (params && paramCount >= 8) {
            const float u = 1 - t;
            return u * u * u * params[1] + 3 * u * u * t * params[3] + 3 * u * t * t * params[5] +
                   t * t * t * params[7];
        }
        return t;
    case Linear:
        return t;
    case Sine_EaseIn:
        return 1 - std::cos(t * kHalfPi);
    case Sine_EaseOut:
        return std::sin(t * kHalfPi);
    case Quad_EaseIn:
        return t * t;
    case Quad_EaseOut:
        return -t * (t - 2);
    case Quad_EaseInOut: {
        // The first half is the ease-in on doubled time, and the second half mirrors it: t = 0.75
        // gives u = 1.5 and -0.5 × (0.5 × -1.5 - 1) = 0.875.
        float u = t * 2;
        if (u < 1) {
            return 0.5f * u * u;
        }
        return -0.5f * ((u - 1) * (u - 3) - 1);
    }
    case Cubic_EaseIn:
        return t * t * t;
    case Cubic_EaseOut: {
        const float u = t - 1;
        return u * u * u + 1;
    }
    case Cubic_EaseInOut: {
        float u = t * 2;
        if (u < 1) {
            return 0.5f * u * u * u;
        }
        u -= 2;
        return 0.5f * (u * u * u + 2);
    }
    case Quart_EaseIn:
        return t * t * t * t;
    case Quart_EaseOut: {
        const float u = t - 1;
        return -(u * u * u * u - 1);
    }
    case Quart_EaseInOut: {
        float u = t * 2;
        if (u < 1) {
            return 0.5f * u * u * u * u;
        }
        u -= 2;
        return -0.5f * (u * u * u * u - 2);
    }
    case Quint_EaseIn:
        return t * t * t * t * t;
    case Quint_EaseOut: {
        const float u = t - 1;
        return u * u * u * u * u + 1;
    }
    case Quint_EaseInOut: {
        float u = t * 2;
        if (u < 1) {
            return 0.5f * u * u * u * u * u;
        }
        u -= 2;
        return 0.5f * (u * u * u * u * u + 2);
    }
    case Expo_EaseIn:
        // At t = 0 the formula would give 2^-10 - 0.001, about -0.00002, so 0 is returned exactly;
        // at t = 1 it gives 1 - 0.001 = 0.999.
        return t == 0 ? 0 : std::pow(2.0f, 10 * (t - 1)) - 0.001f;
    case Expo_EaseOut:
        return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Expo_EaseInOut: {
        const float u = t * 2;
        if (u < 1) {
            return 0.5f * std::pow(2.0f, 10 * (u - 1));
        }
        return 0.5f * (2 - std::pow(2.0f, -10 * (u - 1)));
    }
    case Circ_EaseIn:
        return -(std::sqrt(1 - t * t) - 1);
    case Circ_EaseOut: {
        const float u = t - 1;
        return std::sqrt(1 - u * u);
    }
    case Circ_EaseInOut: {
        float u = t * 2;
        if (u < 1) {
            return -0.5f * (std::sqrt(1 - u * u) - 1);
        }
        u -= 2;
        return 0.5f * (std::sqrt(1 - u * u) + 1);
    }
    case Elastic_EaseIn: {
        const float period = elasticPeriod(params, paramCount, 0.3f);
        // Endpoints are returned exactly, because the power and sine terms only approach 0 and 1.
        if (t == 0 || t == 1) {
            return t;
        }
        const float s = period / 4;
        const float u = t - 1;
        return -std::pow(2.0f, 10 * u) * std::sin((u - s) * kPi * 2 / period);
    }
    case Elastic_EaseOut: {
        const float period = elasticPeriod(params, paramCount, 0.3f);
        if (t == 0 || t == 1) {
            return t;
        }
        const float s = period / 4;
        return std::pow(2.0f, -10 * t) * std::sin((t - s) * kPi * 2 / period) + 1;
    }
    case Elastic_EaseInOut: {
        float period = elasticPeriod(params, paramCount, 0.3f);
        if (t == 0 || t == 1) {
            return t;
        }
        const float u = t * 2 - 1;
        // A zero period would divide by zero in the sine argument, so 0.3 × 1.5 takes its place.
        if (period == 0) {
            period = 0.3f * 1.5f;
        }
        const float s = period / 4;
        if (u < 0) {
            return -0.5f * std::pow(2.0f, 10 * u) * std::sin((u - s) * kPi * 2 / period);
        }
        return std::pow(2.0f, -10 * u) * std::sin((u - s) * kPi * 2 / period) * 0.5f + 1;
    }
    case Back_EaseIn: {
        // The curve dips below 0 before rising: at t = 0.5, 0.25 × (2.70158 × 0.5 - 1.70158) ≈
        // -0.0877.
        const float overshoot = 1.70158f;
        return t * t * ((overshoot + 1) * t - overshoot);
    }
    case Back_EaseOut: {
        const float overshoot = 1.70158f;
        const float u = t - 1;
        return u * u * ((overshoot + 1) * u + overshoot) + 1;
    }
    case Back_EaseInOut: {
        // The in-out curve uses the overshoot scaled by 1.525, with each half on doubled time.
        const float overshoot = 1.70158f * 1.525f;
        float u = t * 2;
        if (u < 1) {
            return (u * u * ((overshoot + 1) * u - overshoot)) / 2;
        }
        u -= 2;
        return (u * u * ((overshoot + 1) * u + overshoot)) / 2 + 1;
    }
    case Bounce_EaseIn:
        // The ease-in is the bounce run backwards and flipped: 1 - bounce(1 - t).
        return 1 - bounce(1 - t);
    case Bounce_EaseOut:
        return bounce(t);
    case Bounce_EaseInOut:
        // Each half runs a full bounce on doubled time, scaled by 0.5, with the second half lifted
        // by 0.5.
        if (t < 0.5f) {
            return (1 - bounce(1 - t * 2)) * 0.5f;
        }
        return bounce(t * 2 - 1) * 0.5f + 0.5f;
    case Sine_EaseInOut:
    default:
        // At t = 0.5 this gives -0.5 × (0 - 1) = 0.5.
        return -0.5f * (std::cos(kPi * t) - 1);
    }
}

} // namespace extension
} // namespace engine
