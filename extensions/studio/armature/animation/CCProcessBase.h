#pragma once

// The clock under a movement and under each bone's track: how far the
// current phase (blend-in, then passes) has run, in frames of 1/60 s, and
// its loop state.

#include "engine/base/CCObject.h"

namespace engine {
namespace extension {

// The loop state of a clock.
enum AnimationType {
    SINGLE_FRAME = -4,  // no length, or a track of one key frame
    ANIMATION_NO_LOOP,  // -3: play once, still blending in
    ANIMATION_TO_LOOP_FRONT, // -2: loop, still blending in
    ANIMATION_TO_LOOP_BACK,  // -1: loops, with the blend-in curve
    ANIMATION_LOOP_FRONT,    // 0: looping
    ANIMATION_LOOP_BACK,     // 1: looping; a new clock's state
    ANIMATION_MAX,           // 2: played once, finished
};

class CCProcessBase : public CCObject {
public:
    CCProcessBase();
    ~CCProcessBase() override;

    // Starts a phase of durationTo frames (the blend-in).
    virtual void play(int durationTo, int durationTween, int loop, int tweenEasing);
    virtual void pause();
    virtual void resume();
    virtual void stop();
    // The frame the percent stands at: percent x (raw duration - 1).
    virtual int getCurrentFrameIndex();
    virtual void gotoFrame(int frameIndex);
    // Advances the clock by dt seconds, then updateHandler(). A dt above
    // one second (a stalled frame) is dropped.
    void update(float dt) override;
    // Reacts to the end of a phase; nothing here.
    virtual void updateHandler() {}

    virtual float getProcessScale() { return m_fProcessScale; }
    virtual void setProcessScale(float v) { m_fProcessScale = v; }
    virtual bool getIsPause() { return m_bIsPause; }
    virtual void setIsPause(bool v) { m_bIsPause = v; }
    virtual bool getIsComplete() { return m_bIsComplete; }
    virtual void setIsComplete(bool v) { m_bIsComplete = v; }
    virtual bool getIsPlaying() { return m_bIsPlaying; }
    virtual void setIsPlaying(bool v) { m_bIsPlaying = v; }
    virtual float getCurrentPercent() { return m_fCurrentPercent; }
    virtual void setCurrentPercent(float v) { m_fCurrentPercent = v; }
    virtual int getRawDuration() { return m_iRawDuration; }
    virtual void setRawDuration(int v) { m_iRawDuration = v; }
    virtual int getLoopType() { return m_eLoopType; }
    virtual void setLoopType(int v) { m_eLoopType = v; }
    virtual int getTweenEasing() { return m_eTweenEasing; }
    virtual void setTweenEasing(int v) { m_eTweenEasing = v; }

    int getDurationTween() const { return m_iDurationTween; }
    float getCurrentFrame() const { return m_fCurrentFrame; }
    int getNextFrameIndex() const { return m_iNextFrameIndex; }

protected:
    float m_fProcessScale = 1;
    bool m_bIsPause = true;
    bool m_bIsComplete = true;
    bool m_bIsPlaying = false;
    float m_fCurrentPercent = 0;
    int m_iRawDuration = 0;
    int m_eLoopType = ANIMATION_LOOP_BACK;
    int m_eTweenEasing = 0;
    int m_iDurationTween = 0;
    float m_fCurrentFrame = 0;
    int m_iCurFrameIndex = 0;
    // The length in frames of the current phase.
    int m_iNextFrameIndex = 0;
    float m_fAnimationInternal = 1 / 60.0f;
};

} // namespace extension
} // namespace engine
