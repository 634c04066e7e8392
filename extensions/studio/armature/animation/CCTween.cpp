/*
 * Drives one bone through its track of key frames. The base process advances m_fCurrentPercent and
 * calls updateHandler, which first handles the end of a pass according to the loop type. It then
 * either eases the blend-in (loop type below zero) or asks updateFrameData for the key frames
 * around the played time. setBetween keeps the start pose in m_pFrom and the difference in
 * m_pBetween, and tweenNodeTo writes from + percent × between into the bone's tween data.
 * m_fLastPlayedTime marks how far key-frame events have been sent to the armature animation.
 */
#include "extensions/studio/armature/animation/CCTween.h"

#include <algorithm>
#include <cmath>

#include "engine/support/CCAngles.h"
#include "extensions/studio/armature/CCArmature.h"
#include "extensions/studio/armature/CCBone.h"
#include "extensions/studio/armature/animation/CCArmatureAnimation.h"
#include "extensions/studio/armature/display/CCDisplayManager.h"
#include "extensions/studio/armature/utils/CCTweenFunction.h"

namespace engine {
namespace extension {

CCTween* CCTween::create(CCBone* bone)
{
    // init always answers true, so its result is not checked; the tween is handed back
    // autoreleased.
    CCTween* tween = new CCTween();
    tween->init(bone);
    tween->autorelease();
    return tween;
}

CCTween::CCTween() = default;

CCTween::~CCTween()
{
    CC_SAFE_RELEASE(m_pFrom);
    CC_SAFE_RELEASE(m_pBetween);
}

bool CCTween::init(CCBone* bone)
{
    // A second init releases the previous pair before making new ones; the destructor releases the
    // last pair.
    CC_SAFE_RELEASE(m_pFrom);
    CC_SAFE_RELEASE(m_pBetween);
    m_pFrom = new CCFrameData();
    m_pBetween = new CCFrameData();
    m_pBone = bone;
    m_pTweenData = bone->getTweenData();
    // A negative index means "no display" to setBetween until play copies the first frame's index
    // in.
    m_pTweenData->displayIndex = -1;
    // A bone outside an armature has no animation, so this tween raises no frame events.
    m_pAnimation = bone->getArmature() ? bone->getArmature()->getAnimation() : nullptr;
    return true;
}

void CCTween::play(CCMovementBoneData* movementBoneData, int durationTo, int durationTween, int loop,
                   int tweenEasing)
{
    CCProcessBase::play(durationTo, durationTween, loop, tweenEasing);
    // A looping play first runs the blend-in pass, which updateHandler turns into
    // ANIMATION_LOOP_FRONT when it ends.
    m_eLoopType = loop ? ANIMATION_TO_LOOP_FRONT : ANIMATION_NO_LOOP;
    m_iTotalDuration = 0;
    m_iBetweenDuration = 0;
    m_iFromIndex = m_iToIndex = 0;
    // At -1, a key frame at time 0 counts as after the last played time, so its event is raised.
    m_fLastPlayedTime = -1;

    // Replaying the same track does not blend from the current pose.
    const bool difMovement = movementBoneData != m_pMovementBoneData;
    m_pMovementBoneData = movementBoneData;
    m_iRawDuration = static_cast<int>(m_pMovementBoneData->duration);

    CCFrameData* firstFrame = m_pMovementBoneData->getFrameData(0);
    m_pTweenData->displayIndex = firstFrame->displayIndex;

    // The tween data holds values relative to the bone's rest transform
    // (the bone combines them when it updates), so a blend-in starts from
    // it as it is.
    if (m_iRawDuration == 0 || m_pMovementBoneData->frameList.count() == 1) {
        m_eLoopType = SINGLE_FRAME;
        if (durationTo == 0) {
            // With no blend-in time the pose jumps straight to the first frame.
            setBetween(firstFrame, firstFrame);
        } else {
            setBetween(m_pTweenData, firstFrame);
        }
        m_eFrameTweenEasing = Linear;
    } else {
        // For example, durationTween 20 with track scale 1.5 gives 30 frames per pass.
        m_iDurationTween = static_cast<int>(durationTween * m_pMovementBoneData->scale);
        if (loop && m_pMovementBoneData->delay != 0) {
            // The pose at 1 − delay of the track is built in m_pBetween itself (tweenNodeTo reads
            // each field before writing it), then becomes the blend target; delay 0.25 blends
            // towards the pose three quarters through.
            setBetween(m_pTweenData, tweenNodeTo(updateFrameData(1 - m_pMovementBoneData->delay), m_pBetween));
        } else if (difMovement && durationTo != 0) {
            setBetween(m_pTweenData, firstFrame);
        } else {
            setBetween(firstFrame, firstFrame);
        }
    }
    // Writes the start pose now, so the bone shows it before the first update.
    tweenNodeTo(0);
}

void CCTween::gotoAndPlay(int frameIndex)
{
    CCProcessBase::gotoFrame(frameIndex);
    // Events of key frames at or before frameIndex are not raised again; only later ones are.
    m_fLastPlayedTime = static_cast<float>(frameIndex);
    m_iTotalDuration = 0;
    m_iBetweenDuration = 0;
    m_iFromIndex = m_iToIndex = 0;
    m_bIsPlaying = true;
    m_bIsComplete = m_bIsPause = false;
    // A track of one frame stands at its start.
    m_fCurrentPercent = m_iRawDuration > 1 ? static_cast<float>(m_iCurFrameIndex) / (m_iRawDuration - 1) : 0;
    // For example, raw duration 11 and frame 5 give percent 0.5.
    m_fCurrentFrame = m_iNextFrameIndex * m_fCurrentPercent;
}

void CCTween::gotoAndPause(int frameIndex)
{
    gotoAndPlay(frameIndex);
    pause();
}

void CCTween::updateHandler()
{
    if (m_fCurrentPercent >= 1) {
        switch (m_eLoopType) {
        case SINGLE_FRAME:
        case ANIMATION_MAX:
            m_fCurrentPercent = 1;
            m_bIsComplete = true;
            m_bIsPlaying = false;
            break;
        // The non-looping blend-in is over; the track now plays once over m_iDurationTween frames.
        // The overshoot carries over: next index 10, percent 1.2 and duration 40 give 10 × 0.2 /
        // 40 = 0.05.
        case ANIMATION_NO_LOOP:
            // ANIMATION_MAX marks this single pass; raiseEventsToMovementEnd only acts during it.
            m_eLoopType = ANIMATION_MAX;
            if (m_iDurationTween <= 0) {
                m_fCurrentPercent = 1;
            } else {
                m_fCurrentPercent = m_iNextFrameIndex * (m_fCurrentPercent - 1) / m_iDurationTween;
            }
            if (m_fCurrentPercent >= 1) {
                m_fCurrentPercent = 1;
                m_bIsComplete = true;
                m_bIsPlaying = false;
                break;
            }
            m_iNextFrameIndex = m_iDurationTween;
            m_fCurrentFrame = m_fCurrentPercent * m_iNextFrameIndex;
            // Zeroing the interval makes the next updateFrameData search the key frames from the
            // first.
            m_iTotalDuration = 0;
            m_iBetweenDuration = 0;
            m_iFromIndex = m_iToIndex = 0;
            break;
        case ANIMATION_TO_LOOP_FRONT:
            m_eLoopType = ANIMATION_LOOP_FRONT;
            m_iNextFrameIndex = m_iDurationTween > 0 ? m_iDurationTween : 1;
            if (m_pMovementBoneData->delay != 0) {
                // A delayed loop starts each pass part way in; delay 0.25 over 40 frames gives
                // frame 30, percent 0.75.
                m_fCurrentFrame = (1 - m_pMovementBoneData->delay) * static_cast<float>(m_iNextFrameIndex);
                m_fCurrentPercent = m_fCurrentFrame / m_iNextFrameIndex;
            } else {
                m_fCurrentPercent = 0;
                m_fCurrentFrame = 0;
            }
            m_iTotalDuration = 0;
            m_iBetweenDuration = 0;
            m_iFromIndex = m_iToIndex = 0;
            break;
        default:
            // The frames overshot past the pass's end are kept, so the new pass does not lose
            // time.
            m_fCurrentFrame =
                m_iNextFrameIndex > 0 ? std::fmod(m_fCurrentFrame, static_cast<float>(m_iNextFrameIndex)) : 0;
            // The key frames of the pass that this update went past still
            // raise their events, before those of the new pass.
            raisePassedEvents(static_cast<float>(m_iRawDuration - 1));
            // At -1 the new pass raises the event of a key frame at time 0.
            m_fLastPlayedTime = -1;
            // A new pass starts at its beginning: with the percent left at
            // 1 or more the key-frame walk would start over from the first
            // frame at the pass's end and raise every event of the pass a
            // second time.
            m_fCurrentPercent = std::fmod(m_fCurrentPercent, 1.0f);
            m_iTotalDuration = 0;
            m_iBetweenDuration = 0;
            m_iFromIndex = m_iToIndex = 0;
            break;
        }
    }

    float percent = m_fCurrentPercent;
    if (percent < 1 && m_eLoopType < 0) {
        // Still blending in: ease out of the old pose.
        percent = static_cast<float>(std::sin(percent * kPiDouble / 2));
        m_fCurrentPercent = percent;
    } else if (m_eLoopType >= 0) {
        percent = updateFrameData(percent);
    }
    // A key frame with TWEEN_EASING_MAX leaves the tween data as it stands.
    if (m_eFrameTweenEasing != TWEEN_EASING_MAX) {
        tweenNodeTo(percent);
    }
}

void CCTween::setBetween(CCFrameData* from, CCFrameData* to, bool limit)
{
    // When either side has no display (negative index), the difference is zero and the pose holds
    // the side that has one.
    if (from->displayIndex < 0 && to->displayIndex >= 0) {
        m_pFrom->copy(to);
        m_pBetween->subtract(to, to, limit);
    } else if (to->displayIndex < 0 && from->displayIndex >= 0) {
        m_pFrom->copy(from);
        m_pBetween->subtract(to, to, limit);
    } else {
        m_pFrom->copy(from);
        m_pBetween->subtract(from, to, limit);
    }
    // A key frame that is not tweened is written whole into the tween data. tweenNodeTo then keeps
    // percent at 0, because m_pFrom->tweenFrame stays false.
    if (!from->tweenFrame) {
        m_pTweenData->copy(from);
        m_pTweenData->tweenFrame = true;
    }
    // Display, z order and blending change each time a new pair is chosen, at the pair's start
    // frame.
    arriveKeyFrame(from);
}

void CCTween::arriveKeyFrame(CCFrameData* keyFrameData)
{
    if (!keyFrameData || !m_pBone) {
        return;
    }
    CCDisplayManager* displayManager = m_pBone->getDisplayManager();
    // A display forced on the manager is kept over the key frame's index.
    if (!displayManager->getForceChangeDisplay()) {
        displayManager->changeDisplayWithIndex(keyFrameData->displayIndex, false);
    }
    m_pTweenData->zOrder = keyFrameData->zOrder;
    m_pBone->updateZOrder();
    m_pBone->setBlendFunc(keyFrameData->blendFunc);

    CCArmature* childArmature = m_pBone->getChildArmature();
    if (childArmature && !keyFrameData->movementName.empty()) {
        // Each time this key frame is reached, the nested armature switches to the named movement.
        childArmature->getAnimation()->play(keyFrameData->movementName.c_str(), -1, -1, -1, TWEEN_EASING_MAX);
    }
}

CCFrameData* CCTween::tweenNodeTo(float percent, CCFrameData* node)
{
    if (!node) {
        node = m_pTweenData;
    }
    if (!m_pFrom->tweenFrame) {
        percent = 0;
    }
    node->x = m_pFrom->x + percent * m_pBetween->x;
    node->y = m_pFrom->y + percent * m_pBetween->y;
    node->scaleX = m_pFrom->scaleX + percent * m_pBetween->scaleX;
    node->scaleY = m_pFrom->scaleY + percent * m_pBetween->scaleY;
    node->skewX = m_pFrom->skewX + percent * m_pBetween->skewX;
    node->skewY = m_pFrom->skewY + percent * m_pBetween->skewY;
    m_pBone->setTransformDirty(true);
    // Colour is tweened only when subtract found colour on either key frame.
    if (m_pBetween->useColorInfo) {
        tweenColorTo(percent, node);
    }
    return node;
}

void CCTween::tweenColorTo(float percent, CCFrameData* node)
{
    // Channels are truncated towards zero.
    node->a = static_cast<int>(m_pFrom->a + percent * m_pBetween->a);
    node->r = static_cast<int>(m_pFrom->r + percent * m_pBetween->r);
    node->g = static_cast<int>(m_pFrom->g + percent * m_pBetween->g);
    node->b = static_cast<int>(m_pFrom->b + percent * m_pBetween->b);
    m_pBone->updateColor();
}

void CCTween::raisePassedEvents(float until)
{
    if (m_pAnimation && !m_pAnimation->isIgnoreFrameEvent()) {
        CCObject* object = nullptr;
        CCARRAY_FOREACH(&m_pMovementBoneData->frameList, object)
        {
            CCFrameData* frame = static_cast<CCFrameData*>(object);
            // The window is half-open: with last played time 4 and until 10, events at frames 5 to
            // 10 are raised.
            if (!frame->eventName.empty() && frame->frameIndex > m_fLastPlayedTime && frame->frameIndex <= until) {
                m_pAnimation->frameEvent(m_pBone, frame->eventName.c_str(), frame->frameIndex,
                                         static_cast<int>(until));
            }
        }
    }
    m_fLastPlayedTime = until;
}

void CCTween::raiseEventsToMovementEnd(int movementFrames)
{
    if (m_eLoopType != ANIMATION_MAX || m_bIsComplete || !m_pMovementBoneData || m_iDurationTween <= 0) {
        return;
    }
    // A track scaled longer than its movement stands short of its own end.
    const float reached = std::min(1.0f, static_cast<float>(movementFrames) / m_iDurationTween);
    // For example, raw duration 21, 30 frames of movement and durationTween 60 give reached 0.5
    // and until 10.
    const float until = static_cast<float>(m_iRawDuration - 1) * reached;
    if (until > m_fLastPlayedTime) {
        raisePassedEvents(until);
    }
}

float CCTween::updateFrameData(float currentPercent)
{
    // Delayed tracks can be asked past 1; the fraction keeps them inside one pass.
    if (currentPercent > 1 && m_pMovementBoneData->delay != 0) {
        currentPercent = std::fmod(currentPercent, 1.0f);
    }
    // For example, raw duration 21 at percent 0.5 gives played time 10.
    const float playedTime = static_cast<float>(m_iRawDuration - 1) * currentPercent;

    // The key frames are searched again only when the played time leaves [total, total + between);
    // both start at 0, so the first call always searches.
    if (playedTime < m_iTotalDuration || playedTime >= m_iTotalDuration + m_iBetweenDuration) {
        CCArray* frames = &m_pMovementBoneData->frameList;
        const int length = static_cast<int>(frames->count());
        CCFrameData* from = nullptr;
        CCFrameData* to = nullptr;

        CCFrameData* first = static_cast<CCFrameData*>(frames->objectAtIndex(0));
        // Before the first key frame the pose holds it.
        if (playedTime < first->frameIndex) {
            setBetween(first, first);
            return m_fCurrentPercent;
        }
        CCFrameData* last = static_cast<CCFrameData*>(frames->objectAtIndex(length - 1));
        if (playedTime >= last->frameIndex) {
            // The first update past the last key frame still walks, so its events are raised;
            // later updates just hold the last frame.
            if (m_bPassLastFrame) {
                setBetween(last, last);
                return m_fCurrentPercent;
            }
            m_bPassLastFrame = true;
        } else {
            m_bPassLastFrame = false;
        }

        // Every key frame passed over raises its event, in order. The walk
        // visits each key frame at most once, so a played time that fits
        // no interval (not a number) can not hold it.
        for (int steps = 0; steps <= length; ++steps) {
            m_iFromIndex = m_iToIndex;
            from = static_cast<CCFrameData*>(frames->objectAtIndex(m_iFromIndex));
            m_iTotalDuration = from->frameIndex;
            m_iToIndex = m_iFromIndex + 1;
            // The last key frame pairs with the first.
            if (m_iToIndex >= length) {
                m_iToIndex = 0;
            }
            to = static_cast<CCFrameData*>(frames->objectAtIndex(m_iToIndex));

            // The event of each key frame the walk starts from is raised, including the frame
            // where the walk stops.
            if (!from->eventName.empty() && m_pAnimation && !m_pAnimation->isIgnoreFrameEvent()) {
                m_pAnimation->frameEvent(m_pBone, from->eventName.c_str(), from->frameIndex,
                                         static_cast<int>(playedTime));
            }
            // The walk stops exactly on a key frame, or at the last frame once past it.
            if (playedTime == from->frameIndex || (m_bPassLastFrame && m_iFromIndex == length - 1)) {
                break;
            }
            if (from->frameIndex <= playedTime && playedTime < to->frameIndex) {
                break;
            }
        }

        m_iBetweenDuration = to->frameIndex - from->frameIndex;
        m_eFrameTweenEasing = from->tweenEasing;
        // Without the limit, a skew difference between key frames keeps its full turn.
        setBetween(from, to, false);
    }

    m_fLastPlayedTime = playedTime;
    // For example, from frame 10 with between 10 and played time 15 gives 0.5.
    float percent = m_iBetweenDuration != 0 ? (playedTime - m_iTotalDuration) / m_iBetweenDuration : 0;
    if (m_bPassLastFrame) {
        // Past the last key frame the pose holds it; there is nothing after
        // it to move towards.
        percent = 0;
    }

    // The key frame's own easing wins over the movement's unless it is Linear.
    int tweenType = m_eFrameTweenEasing != Linear ? m_eFrameTweenEasing : m_eTweenEasing;
    if (tweenType != Linear && tweenType != TWEEN_EASING_MAX && !m_bPassLastFrame) {
        percent = CCTweenFunction::tweenTo(percent, tweenType, m_pFrom->easingParams, m_pFrom->easingParamCount);
    }
    return percent;
}

} // namespace extension
} // namespace engine
