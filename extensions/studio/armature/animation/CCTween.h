#pragma once

// A bone's tween: runs its own clock over the bone's track in the current
// movement, finds the key frames around the played time, eases between
// them and writes the result into the bone's tween data.

#include "extensions/studio/armature/animation/CCProcessBase.h"
#include "extensions/studio/armature/datas/CCDatas.h"

namespace engine {
namespace extension {

class CCArmatureAnimation;
class CCBone;

class CCTween : public CCProcessBase {
public:
    static CCTween* create(CCBone* bone);

    CCTween();
    ~CCTween() override;

    virtual bool init(CCBone* bone);

    virtual void play(CCMovementBoneData* movementBoneData, int durationTo, int durationTween, int loop,
                      int tweenEasing);
    using CCProcessBase::play;
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);

    void setAnimation(CCArmatureAnimation* animation) { m_pAnimation = animation; }
    CCArmatureAnimation* getAnimation() { return m_pAnimation; }
    virtual CCMovementBoneData* getMovementBoneData() { return m_pMovementBoneData; }
    virtual void setMovementBoneData(CCMovementBoneData* data) { m_pMovementBoneData = data; }

    void updateHandler() override;

    // The movement ended after `movementFrames` frames of its passes and
    // this tween leaves it without another update (a movement list plays
    // its next movement): the events of the key frames between the last
    // played time and where the track stands at that end, once. Nothing
    // while blending in, on a one-frame track or once the track is done.
    void raiseEventsToMovementEnd(int movementFrames);

protected:
    // The key frames around percent p; answers the percent between them.
    virtual float updateFrameData(float currentPercent);
    virtual void setBetween(CCFrameData* from, CCFrameData* to, bool limit = true);
    // from + p x between into the node (the tween data when null).
    virtual CCFrameData* tweenNodeTo(float percent, CCFrameData* node = nullptr);
    virtual void tweenColorTo(float percent, CCFrameData* node);
    virtual void arriveKeyFrame(CCFrameData* keyFrameData);
    // The events of the key frames after the last played time up to
    // played time `until`; the last played time becomes `until`.
    void raisePassedEvents(float until);

    CCMovementBoneData* m_pMovementBoneData = nullptr;
    CCFrameData* m_pTweenData = nullptr;
    CCFrameData* m_pFrom = nullptr;
    CCFrameData* m_pBetween = nullptr;
    CCBone* m_pBone = nullptr;
    int m_eFrameTweenEasing = 0;
    int m_iBetweenDuration = 0;
    int m_iTotalDuration = 0;
    int m_iFromIndex = 0;
    int m_iToIndex = 0;
    CCArmatureAnimation* m_pAnimation = nullptr;
    bool m_bPassLastFrame = false;
    // Where the last update of this pass left the played time (-1 before).
    float m_fLastPlayedTime = -1;
};

} // namespace extension
} // namespace engine
