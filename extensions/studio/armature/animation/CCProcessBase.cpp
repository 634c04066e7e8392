/*
 * Holds the clock state shared by the armature animation and the bone tweens. play() opens a
 * phase, update() advances it and then calls updateHandler(), and gotoFrame() moves it into the
 * pass.
 */
#include "extensions/studio/armature/animation/CCProcessBase.h"

#include <cmath>

namespace engine {
namespace extension {

CCProcessBase::CCProcessBase() = default;
CCProcessBase::~CCProcessBase() = default;

void CCProcessBase::pause()
{
    m_bIsPause = true;
    m_bIsPlaying = false;
}

void CCProcessBase::resume()
{
    m_bIsPause = false;
    m_bIsPlaying = true;
}

void CCProcessBase::stop()
{
    m_bIsComplete = true;
    m_bIsPlaying = false;
}

void CCProcessBase::play(int durationTo, int durationTween, int loop, int tweenEasing)
{
    (void)durationTween;
    (void)loop;
    m_bIsComplete = false;
    m_bIsPause = false;
    m_bIsPlaying = true;
    m_fCurrentFrame = 0;
    m_iNextFrameIndex = durationTo;
    m_eTweenEasing = tweenEasing;
}

void CCProcessBase::update(float dt)
{
    if (m_bIsComplete || m_bIsPause) {
        return;
    }
    if (m_iRawDuration <= 0 || dt > 1) {
        return;
    }
    // A phase of zero length ends at once, with a percent of 1.
    if (m_iNextFrameIndex <= 0) {
        m_fCurrentPercent = 1;
        m_fCurrentFrame = 0;
    } else {
        // Example: dt 1/30 s at scale 1 adds 2 frames, so frame 9 of a 10-frame phase becomes 11,
        // the percent 1.1, and the frame wraps to 1. The percent is taken before the wrap, so it
        // can pass 1.
        m_fCurrentFrame += m_fProcessScale * (dt / m_fAnimationInternal);
        m_fCurrentPercent = m_fCurrentFrame / m_iNextFrameIndex;
        m_fCurrentFrame = std::fmod(m_fCurrentFrame, static_cast<float>(m_iNextFrameIndex));
    }
    updateHandler();
}

void CCProcessBase::gotoFrame(int frameIndex)
{
    if (m_eLoopType == ANIMATION_TO_LOOP_FRONT) {
        m_eLoopType = ANIMATION_LOOP_FRONT;
    } else if (m_eLoopType == ANIMATION_NO_LOOP) {
        m_eLoopType = ANIMATION_MAX;
    }
    m_iCurFrameIndex = frameIndex;
    m_iNextFrameIndex = m_iDurationTween;
}

int CCProcessBase::getCurrentFrameIndex()
{
    // Example: a percent of 0.5 on a raw duration of 31 gives frame 15.
    m_iCurFrameIndex = static_cast<int>(m_fCurrentPercent * (m_iRawDuration - 1));
    return m_iCurFrameIndex;
}

} // namespace extension
} // namespace engine
