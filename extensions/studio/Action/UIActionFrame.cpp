/*
 * Turns key frames into engine actions. Each frame kind sets its type in its constructor and
 * builds a "To" action toward its stored value. It passes that action through getEasingAction,
 * which wraps it in the ease named by the easing type: -1 is a Bezier curve from the easing
 * parameters, 1 to 30 are fixed eases, and anything else is left linear. The two-argument
 * getAction gets the previous frame of the same track. Only the rotation kind uses that frame, to
 * turn by the difference between the two angles; the other kinds ignore it because their targets
 * are absolute.
 */
#include "extensions/studio/Action/UIActionFrame.h"

#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionFadeTint.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/Action/CCActionEaseEx.h"

namespace engine {
namespace extension {

// Every kind overwrites the type in its own constructor. The type chooses the track a node files
// the frame in.
ActionFrame::ActionFrame() : m_frameType(0), m_frameIndex(0), m_easingType(kFrameEaseLinear) {}

ActionFrame::~ActionFrame() {}

CCActionInterval* ActionFrame::getAction(float duration)
{
    (void)duration;
    // This logs on every call, and the null it returns is skipped by callers that build tracks.
    CCLog("Need a definition of <getAction> for ActionFrame");
    return nullptr;
}

CCActionInterval* ActionFrame::getAction(float duration, ActionFrame* srcFrame)
{
    (void)srcFrame;
    // A kind that overrides only the one-argument form still works when it is called with a source
    // frame.
    return getAction(duration);
}

void ActionFrame::setEasingParameter(const std::vector<float>& parameters)
{
    m_easingParameters = parameters;
    // Clearing the flag lets a new parameter list that is still too short be reported again.
    m_reportedShortBezier = false;
}

CCActionInterval* ActionFrame::getEasingAction(CCActionInterval* action)
{
    // A null action passes straight through without being wrapped.
    if (!action) {
        return nullptr;
    }
    switch (m_easingType) {
    case kFrameEaseCustom: {
        CCEaseBezierAction* bezier = CCEaseBezierAction::create(action);
        // The message appears once per frame until setEasingParameter is called again.
        if (m_easingParameters.size() < 4 && !m_reportedShortBezier) {
            m_reportedShortBezier = true;
            CCLog("ActionFrame: a Bezier easing wants 4 parameters but has %zu; the missing ones are 0",
                  m_easingParameters.size());
        }
        // Only the parameters that are there: the curve's own 0 stands in
        // for the others.
        float p[4] = {0, 0, 0, 0};
        // For example, parameters {0.25, 0.1} give p = {0.25, 0.1, 0, 0}, and anything past the
        // fourth parameter is ignored.
        for (size_t i = 0; i < 4 && i < m_easingParameters.size(); ++i) {
            p[i] = m_easingParameters[i];
        }
        bezier->setBezierParamer(p[0], p[1], p[2], p[3]);
        return bezier;
    }
    case 1: return CCEaseSineIn::create(action);
    case 2: return CCEaseSineOut::create(action);
    case 3: return CCEaseSineInOut::create(action);
    case 4: return CCEaseQuadraticActionIn::create(action);
    case 5: return CCEaseQuadraticActionOut::create(action);
    case 6: return CCEaseQuadraticActionInOut::create(action);
    case 7: return CCEaseCubicActionIn::create(action);
    case 8: return CCEaseCubicActionOut::create(action);
    case 9: return CCEaseCubicActionInOut::create(action);
    case 10: return CCEaseQuarticActionIn::create(action);
    // There is no quartic-out ease: this type has always eased like 5.
    case 11: return CCEaseQuadraticActionOut::create(action);
    case 12: return CCEaseQuarticActionInOut::create(action);
    case 13: return CCEaseQuinticActionIn::create(action);
    case 14: return CCEaseQuinticActionOut::create(action);
    case 15: return CCEaseQuinticActionInOut::create(action);
    case 16: return CCEaseExponentialIn::create(action);
    case 17: return CCEaseExponentialOut::create(action);
    case 18: return CCEaseExponentialInOut::create(action);
    case 19: return CCEaseCircleActionIn::create(action);
    case 20: return CCEaseCircleActionOut::create(action);
    case 21: return CCEaseCircleActionInOut::create(action);
    case 22: return CCEaseElasticIn::create(action);
    case 23: return CCEaseElasticOut::create(action);
    case 24: return CCEaseElasticInOut::create(action);
    case 25: return CCEaseBackIn::create(action);
    case 26: return CCEaseBackOut::create(action);
    case 27: return CCEaseBackInOut::create(action);
    case 28: return CCEaseBounceIn::create(action);
    case 29: return CCEaseBounceOut::create(action);
    case 30: return CCEaseBounceInOut::create(action);
    default: return action;  // linear: 0, other negatives, above 30
    }
}

// ---- The kinds ----------------------------------------------------------------

ActionMoveFrame::ActionMoveFrame()
{
    // This is kKeyframeMove, so ActionNode::addFrame puts the frame in the move track.
    m_frameType = kKeyframeMove;
}

CCActionInterval* ActionMoveFrame::getAction(float duration)
{
    // The target is an absolute position, so the widget ends there whatever point it started from.
    return getEasingAction(CCMoveTo::create(duration, m_position));
}

// A move needs nothing from the previous frame, so the source frame is ignored.
CCActionInterval* ActionMoveFrame::getAction(float duration, ActionFrame* srcFrame)
{
    (void)srcFrame;
    return getAction(duration);
}

// A scale frame that never had its scales set keeps the widget at its natural size.
ActionScaleFrame::ActionScaleFrame() : m_scaleX(1), m_scaleY(1)
{
    m_frameType = kKeyframeScale;
}

CCActionInterval* ActionScaleFrame::getAction(float duration)
{
    return getEasingAction(CCScaleTo::create(duration, m_scaleX, m_scaleY));
}

CCActionInterval* ActionScaleFrame::getAction(float duration, ActionFrame* srcFrame)
{
    (void)srcFrame;
    return getAction(duration);
}

ActionRotationFrame::ActionRotationFrame() : m_rotation(0)
{
    m_frameType = kKeyframeRotate;
}

// With no previous rotation frame, the widget rotates to the absolute angle.
CCActionInterval* ActionRotationFrame::getAction(float duration)
{
    return getEasingAction(CCRotateTo::create(duration, m_rotation));
}

CCActionInterval* ActionRotationFrame::getAction(float duration, ActionFrame* srcFrame)
{
    // The cast yields null for a null source or for a frame of another kind, and either case falls
    // back to rotate-to.
    ActionRotationFrame* src = dynamic_cast<ActionRotationFrame*>(srcFrame);
    if (!src) {
        return getAction(duration);
    }
    // For example, a source at 30 and this frame at 390 give a rotate-by of 360, which is one full
    // turn rather than a net change of 30.
    return getEasingAction(CCRotateBy::create(duration, m_rotation - src->getRotation()));
}

// The default is white, the tint that leaves a widget's colours unchanged.
ActionTintFrame::ActionTintFrame() : m_color(ccWHITE)
{
    m_frameType = kKeyframeTint;
}

CCActionInterval* ActionTintFrame::getAction(float duration)
{
    return getEasingAction(CCTintTo::create(duration, m_color.r, m_color.g, m_color.b));
}

CCActionInterval* ActionTintFrame::getAction(float duration, ActionFrame* srcFrame)
{
    (void)srcFrame;
    return getAction(duration);
}

// The default 255 means fully opaque; the value is stored as a float and read back as an int.
ActionFadeFrame::ActionFadeFrame() : m_opacity(255)
{
    m_frameType = kKeyframeFade;
}

CCActionInterval* ActionFadeFrame::getAction(float duration)
{
    // Only the low byte of the int survives the cast, so 300 becomes 44.
    return getEasingAction(CCFadeTo::create(duration, static_cast<GLubyte>(static_cast<int>(m_opacity))));
}

CCActionInterval* ActionFadeFrame::getAction(float duration, ActionFrame* srcFrame)
{
    (void)srcFrame;
    return getAction(duration);
}

} // namespace extension
} // namespace engine
