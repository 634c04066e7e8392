/*
 * Drives an armature's movements. play() resolves a movement's defaults, restarts the movement
 * clock inherited from CCProcessBase, and hands each bone that has a track in that movement to its
 * tween, which then joins the tween list. update() advances that clock, then each listed tween,
 * and then delivers the frame and movement events queued meanwhile. updateHandler() runs as a
 * phase of the clock ends: it moves from blend-in to passes, wraps loops, or completes the
 * movement and starts the next one of a movement list. The speed scale, times the movement's own
 * scale, is pushed to the bone tweens and to child armature animations.
 */
#include "extensions/studio/armature/animation/CCArmatureAnimation.h"

#include <cmath>

#include "engine/base/CCInteger.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/armature/CCArmature.h"
#include "extensions/studio/armature/CCBone.h"
#include "extensions/studio/armature/animation/CCTween.h"
#include "extensions/studio/armature/display/CCDisplayManager.h"

namespace engine {
namespace extension {

CCArmatureAnimation* CCArmatureAnimation::create(CCArmature* armature)
{
    CCArmatureAnimation* animation = new CCArmatureAnimation();
    animation->init(armature);
    animation->autorelease();
    return animation;
}

CCArmatureAnimation::CCArmatureAnimation() = default;

CCArmatureAnimation::~CCArmatureAnimation()
{
    // The user object may be this animation's event target: it goes first,
    // while the animation can still take it off.
    CC_SAFE_RELEASE_NULL(m_pUserObject);
    CC_SAFE_RELEASE(m_pTweenList);
    CC_SAFE_RELEASE(m_pAnimationData);
}

bool CCArmatureAnimation::init(CCArmature* armature)
{
    m_pArmature = armature;
    // Releasing first lets init run again without leaking the previous list; the new list stays
    // empty until play() fills it.
    CC_SAFE_RELEASE(m_pTweenList);
    m_pTweenList = new CCArray();
    m_pTweenList->init();
    return true;
}

void CCArmatureAnimation::pause()
{
    CCObject* object = nullptr;
    // Each tween has a clock of its own, so each one is paused as well as the movement's clock.
    CCARRAY_FOREACH(m_pTweenList, object)
    {
        static_cast<CCTween*>(object)->pause();
    }
    CCProcessBase::pause();
}

void CCArmatureAnimation::resume()
{
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_pTweenList, object)
    {
        static_cast<CCTween*>(object)->resume();
    }
    CCProcessBase::resume();
}

void CCArmatureAnimation::stop()
{
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_pTweenList, object)
    {
        static_cast<CCTween*>(object)->stop();
    }
    // With the list emptied, update() steps no tween until the next play() refills it.
    m_pTweenList->removeAllObjects();
    CCProcessBase::stop();
}

void CCArmatureAnimation::setSpeedScale(float speedScale)
{
    // An equal value returns early, which skips the walk over every bone.
    if (speedScale == m_fSpeedScale) {
        return;
    }
    m_fSpeedScale = speedScale;
    // Example: speed 2 on a movement with scale 0.5 gives a process scale of 1; before any
    // movement the speed is used alone.
    m_fProcessScale = m_pMovementData ? m_fSpeedScale * m_pMovementData->scale : m_fSpeedScale;
    CCDictElement* element = nullptr;
    // Every bone of the armature gets the scale, whether the current movement tracks it or not,
    // and so does the animation of any child armature.
    CCDICT_FOREACH(m_pArmature->getBoneDic(), element)
    {
        CCBone* bone = static_cast<CCBone*>(element->getObject());
        bone->getTween()->setProcessScale(m_fProcessScale);
        if (CCArmature* child = bone->getChildArmature()) {
            child->getAnimation()->setProcessScale(m_fProcessScale);
        }
    }
}

void CCArmatureAnimation::play(const char* animationName, int durationTo, int durationTween, int loop,
                               int tweenEasing)
{
    // A null name is looked up as empty; missing animation data or a missing movement leaves the
    // current movement playing unchanged.
    const char* name = animationName ? animationName : "";
    CCMovementData* movement = m_pAnimationData ? m_pAnimationData->getMovement(name) : nullptr;
    if (!movement) {
        CCLog("CCArmatureAnimation: armature \"%s\" has no movement \"%s\"; nothing is played",
              m_pArmature ? m_pArmature->getName().c_str() : "", name);
        return;
    }
    m_pMovementData = movement;
    m_iRawDuration = movement->duration;
    m_strMovementID = name;
    m_fProcessScale = m_fSpeedScale * movement->scale;

    // -1 takes the movement's own blend-in and pass lengths. A pass length of 0 then falls back to
    // the movement's duration, e.g. 30 frames for a 30-frame movement. Easing equal to
    // TWEEN_EASING_MAX and a negative loop take the movement's values, with loop becoming 1 or 0.
    durationTo = (durationTo == -1) ? movement->durationTo : durationTo;
    durationTween = (durationTween == -1) ? movement->durationTween : durationTween;
    durationTween = (durationTween == 0) ? movement->duration : durationTween;
    tweenEasing = (tweenEasing == TWEEN_EASING_MAX) ? movement->tweenEasing : tweenEasing;
    loop = (loop < 0) ? (movement->loop ? 1 : 0) : loop;

    // A direct play leaves any movement list; updateMovementList() turns the flag back on after
    // its own call to play().
    m_bOnMovementList = false;
    // The base clock starts the blend-in phase at frame 0, with a length of durationTo frames.
    CCProcessBase::play(durationTo, durationTween, loop, tweenEasing);

    // A raw duration of 0 marks a movement without length. Otherwise the loop flag picks a
    // blend-in state, which updateHandler() later turns into a pass state using the pass length
    // kept here.
    if (m_iRawDuration == 0) {
        m_eLoopType = SINGLE_FRAME;
    } else {
        m_eLoopType = loop ? ANIMATION_TO_LOOP_FRONT : ANIMATION_NO_LOOP;
        m_iDurationTween = durationTween;
    }

    // The list is rebuilt from scratch, so bones that the previous movement tracked and this one
    // doesn't are no longer stepped.
    m_pTweenList->removeAllObjects();
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(m_pArmature->getBoneDic(), element)
    {
        CCBone* bone = static_cast<CCBone*>(element->getObject());
        CCMovementBoneData* track = movement->getMovementBoneData(bone->getName().c_str());
        CCTween* tween = bone->getTween();
        // Only a non-empty track joins the list. Its duration is written into the track data
        // itself, so the movement data keeps the change.
        if (track && track->frameList.count() > 0) {
            m_pTweenList->addObject(tween);
            track->duration = static_cast<float>(movement->duration);
            tween->play(track, durationTo, durationTween, loop, tweenEasing);
            tween->setProcessScale(m_fProcessScale);
            if (CCArmature* child = bone->getChildArmature()) {
                child->getAnimation()->setProcessScale(m_fProcessScale);
            }
        } else if (!bone->getIgnoreMovementBoneData()) {
            bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
            tween->stop();
        }
    }
    m_pArmature->update(0);
}

void CCArmatureAnimation::playByIndex(int index, int durationTo, int durationTween, int loop, int tweenEasing)
{
    playWithIndex(index, durationTo, durationTween, loop, tweenEasing);
}

void CCArmatureAnimation::playWithIndex(int index, int durationTo, int durationTween, int loop, int tweenEasing)
{
    // Without animation data the count is 0, so every index is refused.
    const int count = m_pAnimationData ? static_cast<int>(m_pAnimationData->movementNames.size()) : 0;
    if (index < 0 || index >= count) {
        CCLog("CCArmatureAnimation: armature \"%s\" has %d movements; movement %d can not be played",
              m_pArmature ? m_pArmature->getName().c_str() : "", count, index);
        return;
    }
    play(m_pAnimationData->movementNames[index].c_str(), durationTo, durationTween, loop, tweenEasing);
}

void CCArmatureAnimation::playWithNames(const std::vector<std::string>& names, int durationTo, bool loop)
{
    // The list state is stored and restarted at index 0; updateMovementList() then plays the first
    // name at once. An empty list plays nothing.
    m_movementList = names;
    m_bMovementListLoop = loop;
    m_iMovementListDurationTo = durationTo;
    m_bOnMovementList = true;
    m_uMovementIndex = 0;
    updateMovementList();
}

void CCArmatureAnimation::playWithIndexes(const std::vector<int>& indexes, int durationTo, bool loop)
{
    const int count = m_pAnimationData ? static_cast<int>(m_pAnimationData->movementNames.size()) : 0;
    std::vector<std::string> names;
    // Every index is checked before anything plays: one bad index refuses the whole list, and the
    // current movement goes on.
    for (int index : indexes) {
        if (index < 0 || index >= count) {
            CCLog("CCArmatureAnimation: armature \"%s\" has %d movements; the list with movement %d is not played",
                  m_pArmature ? m_pArmature->getName().c_str() : "", count, index);
            return;
        }
        names.push_back(m_pAnimationData->movementNames[index]);
    }
    playWithNames(names, durationTo, loop);
}

void CCArmatureAnimation::playWithArray(CCArray* array, int durationTo, bool loop)
{
    std::vector<std::string> names;
    CCObject* object = nullptr;
    CCARRAY_FOREACH(array, object)
    {
        // Each entry has to be a CCString; any other object refuses the whole list.
        CCString* name = dynamic_cast<CCString*>(object);
        if (!name) {
            CCLog("CCArmatureAnimation: a movement list holds something other than names; it is not played");
            return;
        }
        names.push_back(name->getCString());
    }
    playWithNames(names, durationTo, loop);
}

void CCArmatureAnimation::playWithIndexArray(CCArray* array, int durationTo, bool loop)
{
    std::vector<int> indexes;
    CCObject* object = nullptr;
    CCARRAY_FOREACH(array, object)
    {
        // Each entry has to be a CCInteger. The indexes then still go through the range check in
        // playWithIndexes().
        CCInteger* index = dynamic_cast<CCInteger*>(object);
        if (!index) {
            CCLog("CCArmatureAnimation: a movement list holds something other than indexes; it is not played");
            return;
        }
        indexes.push_back(index->getValue());
    }
    playWithIndexes(indexes, durationTo, loop);
}

size_t CCArmatureAnimation::nextListIndex() const
{
    // Returning the size means none: either no list is active or the list is empty.
    if (!m_bOnMovementList || m_movementList.empty()) {
        return m_movementList.size();
    }
    // A looping list wraps back to 0. A one-shot list returns its index as it is, which equals the
    // size after the last movement, e.g. 3 for a list of 3.
    if (m_bMovementListLoop) {
        return m_uMovementIndex < m_movementList.size() ? m_uMovementIndex : 0;
    }
    return m_uMovementIndex;
}

void CCArmatureAnimation::updateMovementList()
{
    const size_t index = nextListIndex();
    if (index >= m_movementList.size()) {
        return;
    }
    // The name is copied and the index advanced before play(). In a looping list of 3, index 2
    // moves on to 0; a one-shot list reaches 3 and ends after this movement.
    const std::string name = m_movementList[index];
    m_uMovementIndex = static_cast<unsigned int>(m_bMovementListLoop ? (index + 1) % m_movementList.size() : index + 1);
    // Each entry plays once (loop 0), with the list's blend-in length and the movement's own pass
    // length and easing.
    play(name.c_str(), m_iMovementListDurationTo, -1, 0, TWEEN_EASING_MAX);
    m_bOnMovementList = true;
}

void CCArmatureAnimation::gotoAndPlay(int frameIndex)
{
    if (!m_pMovementData || frameIndex < 0 || frameIndex >= m_pMovementData->duration) {
        CCLog("CCArmatureAnimation: frame %d is outside the current movement of armature \"%s\"; ignored",
              frameIndex, m_pArmature ? m_pArmature->getName().c_str() : "");
        return;
    }
    // Frame events are suppressed for the jump and for the zero-step update below; the caller's
    // setting is restored afterwards.
    const bool ignoreFrameEvent = m_bIgnoreFrameEvent;
    m_bIgnoreFrameEvent = true;
    m_bIsPlaying = true;
    m_bIsComplete = false;
    m_bIsPause = false;

    // gotoFrame() takes the clock out of its blend-in state and sets the phase length to the pass
    // length.
    CCProcessBase::gotoFrame(frameIndex);
    // A movement of one frame has only frame 0: it stands at the start.
    const int span = m_pMovementData->duration - 1;
    // Example: a duration of 31 at frame 15 gives a span of 30 and a percent of 0.5; with a
    // 60-frame pass the clock stands at frame 30.
    m_fCurrentPercent = span > 0 ? static_cast<float>(m_iCurFrameIndex) / span : 0;
    m_fCurrentFrame = m_iNextFrameIndex * m_fCurrentPercent;

    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_pTweenList, object)
    {
        static_cast<CCTween*>(object)->gotoAndPlay(frameIndex);
    }
    m_pArmature->update(0);
    m_bIgnoreFrameEvent = ignoreFrameEvent;
}

void CCArmatureAnimation::gotoAndPause(int frameIndex)
{
    // Pausing right after the jump leaves the clock and the tweens held at the chosen frame.
    gotoAndPlay(frameIndex);
    pause();
}

int CCArmatureAnimation::getMovementCount()
{
    return m_pAnimationData ? m_pAnimationData->getMovementCount() : 0;
}

std::string CCArmatureAnimation::getCurrentMovementID()
{
    return m_bIsComplete ? std::string() : m_strMovementID;
}

void CCArmatureAnimation::setMovementEventCallFunc(CCObject* target, SEL_MovementEventCallFunc callFunc)
{
    // The target is stored without a retain. A null target or callback stops this kind of event
    // from being queued, and update() drops any that are already queued.
    m_sMovementEventTarget = target;
    m_sMovementEventCallFunc = callFunc;
}

void CCArmatureAnimation::setFrameEventCallFunc(CCObject* target, SEL_FrameEventCallFunc callFunc)
{
    m_sFrameEventTarget = target;
    m_sFrameEventCallFunc = callFunc;
}

void CCArmatureAnimation::movementEvent(CCArmature* armature, MovementEventType type, const char* movementID)
{
    if (m_sMovementEventTarget && m_sMovementEventCallFunc) {
        // The ID is copied into the queue, so it stays valid when m_strMovementID changes before
        // delivery; a null ID becomes empty.
        m_sMovementEventQueue.push_back(MovementEvent{armature, type, movementID ? movementID : ""});
    }
}

void CCArmatureAnimation::frameEvent(CCBone* bone, const char* frameEventName, int originFrameIndex,
                                     int currentFrameIndex)
{
    if (m_sFrameEventTarget && m_sFrameEventCallFunc) {
        m_sFrameEventQueue.push_back(
            FrameEvent{bone, frameEventName ? frameEventName : "", originFrameIndex, currentFrameIndex});
    }
}

void CCArmatureAnimation::setUserObject(CCObject* object)
{
    // Retaining before releasing keeps the object alive when the same one is set again.
    CC_SAFE_RETAIN(object);
    CC_SAFE_RELEASE(m_pUserObject);
    m_pUserObject = object;
}

void CCArmatureAnimation::setAnimationData(CCAnimationData* data)
{
    if (data != m_pAnimationData) {
        CC_SAFE_RETAIN(data);
        CC_SAFE_RELEASE(m_pAnimationData);
        m_pAnimationData = data;
    }
}

void CCArmatureAnimation::update(float dt)
{
    // The movement clock runs first. Its updateHandler() may complete the movement and play the
    // list's next one, which rebuilds the tween list before the loop below steps it.
    CCProcessBase::update(dt);
    for (unsigned int i = 0; i < m_pTweenList->count(); ++i) {
        static_cast<CCTween*>(m_pTweenList->objectAtIndex(i))->update(dt);
    }

    // Each event leaves the queue before its callback runs, so a callback
    // that plays another movement (and so updates again) neither sees it
    // twice nor loses the ones behind it.
    while (!m_sFrameEventQueue.empty()) {
        const FrameEvent event = m_sFrameEventQueue.front();
        m_sFrameEventQueue.pop_front();
        // A callback may clear the target or the function; any events still queued are then
        // dropped.
        if (!m_sFrameEventTarget || !m_sFrameEventCallFunc) {
            continue;
        }
        const bool ignoreFrameEvent = m_bIgnoreFrameEvent;
        // While a frame callback runs, isIgnoreFrameEvent() answers true; the previous setting
        // comes back afterwards.
        m_bIgnoreFrameEvent = true;
        (m_sFrameEventTarget->*m_sFrameEventCallFunc)(event.bone, event.frameEventName.c_str(),
                                                      event.originFrameIndex, event.currentFrameIndex);
        m_bIgnoreFrameEvent = ignoreFrameEvent;
    }
    // Movement events come after every frame event of this update, and frame events are not
    // suppressed while they run.
    while (!m_sMovementEventQueue.empty()) {
        const MovementEvent event = m_sMovementEventQueue.front();
        m_sMovementEventQueue.pop_front();
        if (!m_sMovementEventTarget || !m_sMovementEventCallFunc) {
            continue;
        }
        (m_sMovementEventTarget->*m_sMovementEventCallFunc)(event.armature, event.movementType,
                                                            event.movementID.c_str());
    }
}

void CCArmatureAnimation::updateHandler()
{
    // Only the end of a phase matters here, which is when the frame count passes the phase length
    // and the percent reaches 1.
    if (m_fCurrentPercent < 1) {
        return;
    }
    switch (m_eLoopType) {
    case ANIMATION_NO_LOOP: {
        // A one-shot movement's blend-in is over, and the overflow past it carries into the pass.
        // Example: a blend-in of 10 at percent 1.2 gives frame 2; with a 30-frame pass the percent
        // becomes about 0.067.
        m_eLoopType = ANIMATION_MAX;
        m_fCurrentFrame = (m_fCurrentPercent - 1) * m_iNextFrameIndex;
        m_fCurrentPercent = m_iDurationTween != 0 ? m_fCurrentFrame / m_iDurationTween : 1;
        // If the pass is no longer than the overflow, this returns without queuing START.
        if (m_fCurrentPercent >= 1.0f) {
            break;
        }
        m_iNextFrameIndex = m_iDurationTween;
        movementEvent(m_pArmature, START, m_strMovementID.c_str());
        break;
    }
    case ANIMATION_TO_LOOP_FRONT:
        // A looping movement leaves blend-in. Its percent and frame wrap into the first pass,
        // whose length is the pass length but at least 1 frame.
        m_eLoopType = ANIMATION_LOOP_FRONT;
        m_fCurrentPercent = std::fmod(m_fCurrentPercent, 1.0f);
        m_fCurrentFrame = m_iNextFrameIndex == 0 ? 0 : std::fmod(m_fCurrentFrame, static_cast<float>(m_iNextFrameIndex));
        m_iNextFrameIndex = m_iDurationTween > 0 ? m_iDurationTween : 1;
        movementEvent(m_pArmature, START, m_strMovementID.c_str());
        break;
    case ANIMATION_MAX:
    case SINGLE_FRAME: {
        // The clock is clamped at its end and flagged complete, so CCProcessBase::update() stops
        // advancing it.
        m_fCurrentPercent = 1;
        m_bIsComplete = true;
        m_bIsPlaying = false;
        // The list's next movement takes the tweens over before they are
        // updated for this step, so they would never walk the rest of this
        // movement: the key frames they pass up to its end raise their
        // events now. A list that ends here, or whose next movement the data
        // lacks, leaves them to finish on their own.
        const size_t next = nextListIndex();
        if (next < m_movementList.size() && m_pAnimationData &&
            m_pAnimationData->getMovement(m_movementList[next].c_str())) {
            for (unsigned int i = 0; i < m_pTweenList->count(); ++i) {
                static_cast<CCTween*>(m_pTweenList->objectAtIndex(i))->raiseEventsToMovementEnd(m_iDurationTween);
            }
        }
        // COMPLETE is queued with the ID of the movement that just ended, before
        // updateMovementList() replaces that ID.
        movementEvent(m_pArmature, COMPLETE, m_strMovementID.c_str());
        updateMovementList();
        break;
    }
    default:
        // Any other state means a loop pass has ended: the frame wraps into the next pass and
        // LOOP_COMPLETE is queued.
        m_fCurrentFrame = m_iNextFrameIndex > 0 ? std::fmod(m_fCurrentFrame, static_cast<float>(m_iNextFrameIndex)) : 0;
        movementEvent(m_pArmature, LOOP_COMPLETE, m_strMovementID.c_str());
        break;
    }
}

} // namespace extension
} // namespace engine
