#pragma once

// The easing curves a tween applies between two key frames. The numbers are
// fixed: data files and scripts pass them as plain integers.

namespace engine {
namespace extension {

enum CCTweenType {
    TWEEN_EASING_MIN = -1,
    CUSTOM_EASING = -1,
    Linear = 0,
    Sine_EaseIn,
    Sine_EaseOut,
    Sine_EaseInOut,
    Quad_EaseIn,
    Quad_EaseOut,
    Quad_EaseInOut,
    Cubic_EaseIn,
    Cubic_EaseOut,
    Cubic_EaseInOut,
    Quart_EaseIn,
    Quart_EaseOut,
    Quart_EaseInOut,
    Quint_EaseIn,
    Quint_EaseOut,
    Quint_EaseInOut,
    Expo_EaseIn,
    Expo_EaseOut,
    Expo_EaseInOut,
    Circ_EaseIn,
    Circ_EaseOut,
    Circ_EaseInOut,
    Elastic_EaseIn,
    Elastic_EaseOut,
    Elastic_EaseInOut,
    Back_EaseIn,
    Back_EaseOut,
    Back_EaseInOut,
    Bounce_EaseIn,
    Bounce_EaseOut,
    Bounce_EaseInOut,
    // No easing given: a play takes the movement's own, a key frame is held.
    TWEEN_EASING_MAX = 10000
};

class CCTweenFunction {
public:
    // The eased value of t in [0, 1]. Any value not in the table eases as
    // sine in-out. `params` holds `paramCount` values (null when none): the
    // custom curve is a cubic Bezier on params[1], [3], [5] and [7] and
    // needs all eight (with fewer it is linear, never reading past the
    // end); the elastic curves take their period from params[0].
    static float tweenTo(float t, int type, const float* params, int paramCount);
};

} // namespace extension
} // namespace engine
