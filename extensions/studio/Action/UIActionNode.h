#pragma once

// The part of a UI animation timeline that drives one widget, the one of
// the layout's tree with the node's action tag. Its key frames sit in five
// tracks (move, scale, rotation, tint, fade); built, each track becomes a
// sequence of actions, the first bringing the widget to the track's first
// frame at once and each later one moving it on over the index difference
// times the unit time, and the tracks run side by side in one spawn.
//
// A node keeps its widget alive (one reference) so that a timeline played
// after its layout was dropped does not reach a freed widget.

#include <rapidjson/document.h>

#include "engine/base/CCObject.h"

namespace engine {

class CCAction;
class CCArray;
class CCNode;
class CCSpawn;

namespace extension {

class ActionFrame;

class ActionNode : public CCObject {
public:
    ActionNode();
    ~ActionNode() override;

    // Brings the widget to where its tracks put it at time t (seconds).
    virtual void updateActionToTimeLine(float fTime);
    // Runs the built spawn on the widget as a new run sequence.
    virtual void playAction();
    virtual void stopAction();
    // Reads "ActionTag" and the key frames of "actionframelist", then finds
    // the widget under root.
    virtual void initWithDictionary(const rapidjson::Value& dic, CCObject* root);
    // The run sequence has finished (true when there is none).
    virtual bool isActionDoneOnce();
    // The animated widget, or null.
    virtual CCNode* getActionNode();
    // Builds the spawn of the tracks; null without a widget or frames.
    virtual CCSpawn* refreshActionProperty();
    virtual void runAction();
    // The widget of root's tree with this node's action tag, when root is
    // a widget.
    virtual void initActionNodeFromRoot(CCObject* root);
    // Applies the part delayTime (0 to 1) of the way from srcFrame to
    // destFrame over duration to the widget at once.
    virtual void easingToFrame(float duration, float delayTime, ActionFrame* srcFrame, ActionFrame* destFrame);

    void setUnitTime(float fTime);
    float getUnitTime() const { return m_fUnitTime; }
    void setActionTag(int tag) { m_actionTag = tag; }
    int getActionTag() const { return m_actionTag; }
    // The least index of the tracks' first frames, the greatest of their
    // last frames; 0 without frames.
    int getFirstFrameIndex();
    int getLastFrameIndex();

protected:
    void addFrame(ActionFrame* frame);
    void setWidget(CCNode* widget);

    float m_fUnitTime;
    int m_actionTag;
    CCNode* m_actionNode;
    CCSpawn* m_actionSpawn;
    CCAction* m_action;
    CCArray* m_frameArray;  // five tracks
};

} // namespace extension
} // namespace engine
