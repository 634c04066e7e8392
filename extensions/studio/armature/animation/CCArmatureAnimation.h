#pragma once

// An armature's animation: which movement plays, the movement-level clock,
// movement lists, and the movement and frame events. Events raised during
// an update are queued and delivered at its end (frame events first, then
// movement events), before the armature walks its bones, so callbacks
// never run in the middle of the tweens.

#include <deque>
#include <string>
#include <vector>

#include "engine/base/CCArray.h"
#include "extensions/studio/armature/animation/CCProcessBase.h"
#include "extensions/studio/armature/datas/CCDatas.h"
#include "extensions/studio/armature/utils/CCTweenFunction.h"

namespace engine {
namespace extension {

class CCArmature;
class CCBone;

enum MovementEventType {
    START = 0,
    COMPLETE = 1,
    LOOP_COMPLETE = 2,
};

typedef void (CCObject::*SEL_MovementEventCallFunc)(CCArmature*, MovementEventType, const char*);
typedef void (CCObject::*SEL_FrameEventCallFunc)(CCBone*, const char*, int, int);
#define movementEvent_selector(_SELECTOR) (engine::extension::SEL_MovementEventCallFunc)(&_SELECTOR)
#define frameEvent_selector(_SELECTOR) (engine::extension::SEL_FrameEventCallFunc)(&_SELECTOR)

class CCArmatureAnimation : public CCProcessBase {
public:
    static CCArmatureAnimation* create(CCArmature* armature);

    CCArmatureAnimation();
    ~CCArmatureAnimation() override;

    virtual bool init(CCArmature* armature);

    virtual void setAnimationScale(float scale) { setSpeedScale(scale); }
    virtual float getAnimationScale() { return getSpeedScale(); }
    // Speed relative to the movement's own; 0 freezes without pausing.
    virtual void setSpeedScale(float speedScale);
    virtual float getSpeedScale() { return m_fSpeedScale; }
    // The frame interval stays 1/60 s.
    virtual void setAnimationInternal(float interval) { (void)interval; }

    // Plays the named movement; -1 (and 10000 for the easing) take the
    // movement's own values. A name the animation data doesn't hold is
    // refused with a log line.
    virtual void play(const char* animationName, int durationTo = -1, int durationTween = -1, int loop = -1,
                      int tweenEasing = 10000);
    using CCProcessBase::play;
    // By position in the file's movement list; an index outside it is
    // refused with a log line.
    virtual void playByIndex(int index, int durationTo = -1, int durationTween = -1, int loop = -1,
                             int tweenEasing = 10000);
    virtual void playWithIndex(int index, int durationTo = -1, int durationTween = -1, int loop = -1,
                               int tweenEasing = 10000);
    // Plays the movements one after the other, each once; with `loop` the
    // list starts again after the last.
    virtual void playWithNames(const std::vector<std::string>& names, int durationTo = -1, bool loop = true);
    virtual void playWithIndexes(const std::vector<int>& indexes, int durationTo = -1, bool loop = true);
    virtual void playWithArray(CCArray* names, int durationTo = -1, bool loop = true);
    virtual void playWithIndexArray(CCArray* indexes, int durationTo = -1, bool loop = true);
    // Jumps to a frame of the current movement without raising the frame
    // events jumped over; ignored out of range or before any play.
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);

    void pause() override;
    void resume() override;
    void stop() override;

    int getMovementCount();
    // Empty once the movement has completed.
    std::string getCurrentMovementID();

    void setMovementEventCallFunc(CCObject* target, SEL_MovementEventCallFunc callFunc);
    void setFrameEventCallFunc(CCObject* target, SEL_FrameEventCallFunc callFunc);
    CCObject* getMovementEventTarget() const { return m_sMovementEventTarget; }
    CCObject* getFrameEventTarget() const { return m_sFrameEventTarget; }
    // Queue an event when a callback of its kind is set.
    void movementEvent(CCArmature* armature, MovementEventType type, const char* movementID);
    void frameEvent(CCBone* bone, const char* frameEventName, int originFrameIndex, int currentFrameIndex);

    virtual CCObject* getUserObject() { return m_pUserObject; }
    virtual void setUserObject(CCObject* object);
    virtual CCAnimationData* getAnimationData() { return m_pAnimationData; }
    virtual void setAnimationData(CCAnimationData* data);

    CCMovementData* getCurrentMovementData() { return m_pMovementData; }
    CCArray* getTweenList() { return m_pTweenList; }
    bool isIgnoreFrameEvent() const { return m_bIgnoreFrameEvent; }

    void update(float dt) override;
    void updateHandler() override;

protected:
    struct FrameEvent {
        CCBone* bone;
        std::string frameEventName;
        int originFrameIndex;
        int currentFrameIndex;
    };
    struct MovementEvent {
        CCArmature* armature;
        MovementEventType movementType;
        std::string movementID;
    };

    // The next movement of the list, after a completion.
    void updateMovementList();
    // The index in the list of the movement updateMovementList() plays
    // next; the list's size when none.
    size_t nextListIndex() const;

    CCAnimationData* m_pAnimationData = nullptr;
    float m_fSpeedScale = 1;
    CCMovementData* m_pMovementData = nullptr;
    CCArmature* m_pArmature = nullptr;
    std::string m_strMovementID;
    CCArray* m_pTweenList = nullptr;
    bool m_bIgnoreFrameEvent = false;
    std::deque<FrameEvent> m_sFrameEventQueue;
    std::deque<MovementEvent> m_sMovementEventQueue;
    std::vector<std::string> m_movementList;
    bool m_bOnMovementList = false;
    bool m_bMovementListLoop = false;
    unsigned int m_uMovementIndex = 0;
    int m_iMovementListDurationTo = -1;
    CCObject* m_pUserObject = nullptr;
    CCObject* m_sMovementEventTarget = nullptr;
    SEL_MovementEventCallFunc m_sMovementEventCallFunc = nullptr;
    CCObject* m_sFrameEventTarget = nullptr;
    SEL_FrameEventCallFunc m_sFrameEventCallFunc = nullptr;
};

} // namespace extension
} // namespace engine
