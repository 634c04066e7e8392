/*
 * Animates one widget. m_frameArray holds five tracks, indexed by FrameType, and
 * initWithDictionary files each parsed key frame in its track before finding the widget.
 * setUnitTime calls refreshActionProperty, which turns every non-empty track into a sequence and
 * joins the sequences into one spawn. playAction wraps that spawn in a fresh sequence and runs it
 * on the widget. updateActionToTimeLine seeks without running anything, by applying the action
 * into each track's current span at the fraction reached. The widget and the unit time must both
 * be set before playing, or there is no spawn to run.
 */
#include "extensions/studio/Action/UIActionNode.h"

#include "engine/actions/CCActionInterval.h"
#include "engine/base/CCArray.h"
#include "engine/base_nodes/CCNode.h"
#include "extensions/studio/Action/UIActionFrame.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/Json/DictionaryHelper.h"

namespace engine {
namespace extension {

namespace {

// Type is an index from 0 to kKeyframeMax - 1, as FrameType orders them; this helper does no range
// check of its own.
CCArray* track(CCArray* tracks, int type)
{
    return static_cast<CCArray*>(tracks->objectAtIndex(static_cast<unsigned int>(type)));
}

ActionFrame* frameAt(CCArray* frames, unsigned int i)
{
    return static_cast<ActionFrame*>(frames->objectAtIndex(i));
}

} // namespace

ActionNode::ActionNode()
    : m_fUnitTime(0.1f), m_actionTag(0), m_actionNode(nullptr), m_actionSpawn(nullptr), m_action(nullptr),
      m_frameArray(CCArray::create())
{
    m_frameArray->retain();
    // Adding one empty track per kind lets track() find an array for every type.
    for (int i = 0; i < kKeyframeMax; ++i) {
        m_frameArray->addObject(CCArray::create());
    }
}

ActionNode::~ActionNode()
{
    CC_SAFE_RELEASE(m_action);
    CC_SAFE_RELEASE(m_actionSpawn);
    CC_SAFE_RELEASE(m_actionNode);
    m_frameArray->release();
}

void ActionNode::initWithDictionary(const rapidjson::Value& dic, CCObject* root)
{
    DictionaryHelper* json = DictionaryHelper::shareHelper();
    setActionTag(json->getIntValue_json(dic, "ActionTag"));
    const int count = json->getArrayCount_json(dic, "actionframelist");
    for (int i = 0; i < count; ++i) {
        const rapidjson::Value& frameDic = json->getDictionaryFromArray_json(dic, "actionframelist", i);
        // Every frame built from this key-frame object shares its index.
        const int frameIndex = json->getIntValue_json(frameDic, "frameid");
        // Each frame takes the key frame's index; the track keeps it.
        auto keep = [this, frameIndex](ActionFrame* frame) {
            frame->setFrameIndex(frameIndex);
            addFrame(frame);
            // The track retains the frame, and this release leaves the track as its only owner.
            frame->release();
        };
        // One key-frame object yields a frame of every kind it carries.
        if (json->checkObjectExist_json(frameDic, "positionx")) {
            ActionMoveFrame* frame = new ActionMoveFrame();
            // The y value is read whenever "positionx" exists.
            frame->setPosition(CCPoint(json->getFloatValue_json(frameDic, "positionx"),
                                       json->getFloatValue_json(frameDic, "positiony")));
            keep(frame);
        }
        if (json->checkObjectExist_json(frameDic, "scalex")) {
            ActionScaleFrame* frame = new ActionScaleFrame();
            frame->setScaleX(json->getFloatValue_json(frameDic, "scalex"));
            frame->setScaleY(json->getFloatValue_json(frameDic, "scaley"));
            keep(frame);
        }
        if (json->checkObjectExist_json(frameDic, "rotation")) {
            ActionRotationFrame* frame = new ActionRotationFrame();
            frame->setRotation(json->getFloatValue_json(frameDic, "rotation"));
            keep(frame);
        }
        if (json->checkObjectExist_json(frameDic, "opacity")) {
            ActionFadeFrame* frame = new ActionFadeFrame();
            frame->setOpacity(json->getIntValue_json(frameDic, "opacity"));
            keep(frame);
        }
        if (json->checkObjectExist_json(frameDic, "colorr")) {
            ActionTintFrame* frame = new ActionTintFrame();
            // Only the low byte of each channel counts.
            frame->setColor(ccc3(static_cast<GLubyte>(json->getIntValue_json(frameDic, "colorr")),
                                 static_cast<GLubyte>(json->getIntValue_json(frameDic, "colorg")),
                                 static_cast<GLubyte>(json->getIntValue_json(frameDic, "colorb"))));
            keep(frame);
        }
    }
    // This only finds the widget. The spawn is built later, when the owning timeline sets the unit
    // time.
    initActionNodeFromRoot(root);
}

void ActionNode::addFrame(ActionFrame* frame)
{
    const int type = frame->getFrameType();
    // A rejected frame is freed by the release that follows in the caller's lambda.
    if (type < 0 || type >= kKeyframeMax) {
        return;
    }
    // Frames keep the order they were read in, because nothing sorts a track by index.
    track(m_frameArray, type)->addObject(frame);
}

void ActionNode::initActionNodeFromRoot(CCObject* root)
{
    gui::Widget* rootWidget = dynamic_cast<gui::Widget*>(root);
    setWidget(rootWidget ? gui::UIHelper::seekActionWidgetByActionTag(rootWidget, m_actionTag) : nullptr);
}

void ActionNode::setWidget(CCNode* widget)
{
    // Retaining before releasing keeps a widget that is set again from being freed in between.
    CC_SAFE_RETAIN(widget);
    CC_SAFE_RELEASE(m_actionNode);
    m_actionNode = widget;
}

CCNode* ActionNode::getActionNode()
{
    return m_actionNode;
}

void ActionNode::setUnitTime(float fTime)
{
    m_fUnitTime = fTime;
    // Every change of unit time rebuilds the actions with the new durations.
    refreshActionProperty();
}

CCSpawn* ActionNode::refreshActionProperty()
{
    // Without a widget, this returns at once and leaves any earlier spawn and run sequence as they
    // were.
    if (!m_actionNode) {
        return nullptr;
    }
    CCArray* sequences = CCArray::create();
    for (int type = 0; type < kKeyframeMax; ++type) {
        CCArray* frames = track(m_frameArray, type);
        if (frames->count() == 0) {
            continue;
        }
        CCArray* actions = CCArray::create();
        for (unsigned int j = 0; j < frames->count(); ++j) {
            ActionFrame* frame = frameAt(frames, j);
            CCActionInterval* action = nullptr;
            if (j == 0) {
                // With zero duration, the first frame sets the widget to the track's first value
                // at once.
                action = frame->getAction(0);
            } else {
                ActionFrame* src = frameAt(frames, j - 1);
                // For example, frames at indices 5 and 15 with a unit time of 0.1 give a 1.0
                // second step.
                const float duration = (frame->getFrameIndex() - src->getFrameIndex()) * m_fUnitTime;
                action = frame->getAction(duration, src);
            }
            // A null from a frame's getAction, such as the base class gives, is left out of the
            // track.
            if (action) {
                actions->addObject(action);
            }
        }
        if (CCSequence* sequence = CCSequence::create(actions)) {
            sequences->addObject(sequence);
        }
    }
    // The old run sequence wraps the old spawn, so it goes too; isActionDoneOnce then answers true
    // until the next play.
    CC_SAFE_RELEASE_NULL(m_action);
    CC_SAFE_RELEASE_NULL(m_actionSpawn);
    // The tracks run side by side, so the spawn lasts as long as its longest track.
    m_actionSpawn = sequences->count() > 0 ? CCSpawn::create(sequences) : nullptr;
    CC_SAFE_RETAIN(m_actionSpawn);
    return m_actionSpawn;
}

void ActionNode::playAction()
{
    if (!m_actionNode || !m_actionSpawn) {
        return;
    }
    // Each play builds a new wrapper, so isDone reflects only this run.
    CCSequence* sequence = CCSequence::create(m_actionSpawn, nullptr);
    CC_SAFE_RETAIN(sequence);
    CC_SAFE_RELEASE(m_action);
    m_action = sequence;
    runAction();
}

void ActionNode::runAction()
{
    if (m_actionNode && m_action) {
        m_actionNode->runAction(m_action);
    }
}

void ActionNode::stopAction()
{
    if (m_actionNode && m_action) {
        m_actionNode->stopAction(m_action);
    }
}

bool ActionNode::isActionDoneOnce()
{
    // Answering true with no run sequence means a node without a widget or frames never holds up
    // its timeline's end check.
    return m_action ? m_action->isDone() : true;
}

int ActionNode::getFirstFrameIndex()
{
    // The any flag, rather than the 99999 start value, decides whether 0 is answered for a node
    // with no frames.
    int first = 99999;
    bool any = false;
    for (int type = 0; type < kKeyframeMax; ++type) {
        CCArray* frames = track(m_frameArray, type);
        if (frames->count() == 0) {
            continue;
        }
        any = true;
        const int index = frameAt(frames, 0)->getFrameIndex();
        if (index < first) {
            first = index;
        }
    }
    return any ? first : 0;
}

int ActionNode::getLastFrameIndex()
{
    int last = -1;
    bool any = false;
    for (int type = 0; type < kKeyframeMax; ++type) {
        CCArray* frames = track(m_frameArray, type);
        if (frames->count() == 0) {
            continue;
        }
        any = true;
        const int index = frameAt(frames, frames->count() - 1)->getFrameIndex();
        if (index > last) {
            last = index;
        }
    }
    return any ? last : 0;
}

void ActionNode::updateActionToTimeLine(float fTime)
{
    for (int type = 0; type < kKeyframeMax; ++type) {
        CCArray* frames = track(m_frameArray, type);
        // A time past a track's last frame matches no frame, so that track's property is left as
        // it is.
        for (unsigned int j = 0; j < frames->count(); ++j) {
            ActionFrame* frame = frameAt(frames, j);
            // For example, frame index 10 with a unit time of 0.1 falls at 1.0 second; the
            // comparison below is exact.
            const float frameTime = frame->getFrameIndex() * m_fUnitTime;
            if (frameTime == fTime) {
                easingToFrame(1.0f, 1.0f, nullptr, frame);
                break;
            }
            if (frameTime > fTime) {
                // A time before the track's first frame shows that first frame's value in full.
                if (j == 0) {
                    easingToFrame(1.0f, 1.0f, nullptr, frame);
                } else {
                    ActionFrame* src = frameAt(frames, j - 1);
                    const float duration = (frame->getFrameIndex() - src->getFrameIndex()) * m_fUnitTime;
                    // For example, frames at 0 and 10 with a unit time of 0.1 at t = 0.25 give a
                    // duration of 1.0 and a fraction of 0.25.
                    const float fraction = (fTime - src->getFrameIndex() * m_fUnitTime) / duration;
                    easingToFrame(duration, fraction, src, frame);
                }
                break;
            }
        }
    }
}

void ActionNode::easingToFrame(float duration, float delayTime, ActionFrame* srcFrame, ActionFrame* destFrame)
{
    CCActionInterval* action = destFrame ? destFrame->getAction(duration, srcFrame) : nullptr;
    if (!action || !m_actionNode) {
        return;
    }
    // startWithTarget takes its starting values from the widget as it stands, and update then
    // applies the given fraction of the way at once.
    action->startWithTarget(m_actionNode);
    action->update(delayTime);
}

} // namespace extension
} // namespace engine
