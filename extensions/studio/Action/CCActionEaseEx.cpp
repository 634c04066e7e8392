/*
 * Supplies the curve f(t) for each ease declared in the header. The shared template calls it on
 * every update and passes the result to the inner action. The Bezier ease also overrides copy and
 * reverse so that its four parameters carry over.
 */
#include "extensions/studio/Action/CCActionEaseEx.h"

#include <cmath>

namespace engine {
namespace extension {

float CCEaseQuadraticActionIn::curve(float t) const
{
    return t * t;
}

float CCEaseQuadraticActionOut::curve(float t) const
{
    // Equals 2t - t^2, which rises fast and then flattens: t = 0.5 gives 0.75.
    return -t * (t - 2);
}

float CCEaseQuadraticActionInOut::curve(float t) const
{
    const float u = t * 2;
    if (u < 1) {
        return u * u / 2;
    }
    // The second half mirrors the first: t = 0.75 gives u = 1.5 and -0.5 * (0.5 * -1.5 - 1) =
    // 0.875.
    return -0.5f * ((u - 1) * (u - 3) - 1);
}

float CCEaseQuarticActionIn::curve(float t) const
{
    return powf(t, 4.0f);
}

float CCEaseQuarticActionInOut::curve(float t) const
{
    const float u = t * 2;
    if (u < 1) {
        return powf(u, 4.0f) / 2;
    }
    return 1 - 0.5f * powf(u - 2, 4.0f);
}

float CCEaseQuinticActionIn::curve(float t) const
{
    return powf(t, 5.0f);
}

float CCEaseQuinticActionOut::curve(float t) const
{
    return powf(t - 1, 5.0f) + 1;
}

float CCEaseQuinticActionInOut::curve(float t) const
{
    const float u = t * 2;
    if (u < 1) {
        return powf(u, 5.0f) / 2;
    }
    return 0.5f * powf(u - 2, 5.0f) + 1;
}

float CCEaseCircleActionIn::curve(float t) const
{
    return static_cast<float>(1 - std::sqrt(static_cast<double>(1 - t * t)));
}

float CCEaseCircleActionOut::curve(float t) const
{
    const float v = t - 1;
    return sqrtf(1 - v * v);
}

float CCEaseCubicActionIn::curve(float t) const
{
    return powf(t, 3.0f);
}

float CCEaseCubicActionOut::curve(float t) const
{
    return powf(t - 1, 3.0f) + 1;
}

void CCEaseBezierAction::setBezierParamer(float p0, float p1, float p2, float p3)
{
    m_p0 = p0;
    m_p1 = p1;
    m_p2 = p2;
    m_p3 = p3;
}

float CCEaseBezierAction::curve(float t) const
{
    const float s = 1 - t;
    return m_p0 * powf(s, 3.0f) + 3 * m_p1 * t * s * s + 3 * m_p2 * t * t * s + m_p3 * powf(t, 3.0f);
}

CCObject* CCEaseBezierAction::copyWithZone(CCZone* pZone)
{
    CCEaseBezierAction* copy = static_cast<CCEaseBezierAction*>(CCEaseCurveAction::copyWithZone(pZone));
    // The base copy knows nothing of the parameters, so they are set on the copy here.
    copy->setBezierParamer(m_p0, m_p1, m_p2, m_p3);
    return copy;
}

CCActionInterval* CCEaseBezierAction::reverse()
{
    CCEaseBezierAction* reversed = create(m_pInner->reverse());
    if (reversed) {
        // With the parameters in reverse order the curve at t equals the original at 1 - t, so the
        // reverse retraces it.
        reversed->setBezierParamer(m_p3, m_p2, m_p1, m_p0);
    }
    return reversed;
}

} // namespace extension
} // namespace engine
