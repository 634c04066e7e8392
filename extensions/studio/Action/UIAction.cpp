/*
 * Plays one named timeline of widget animations. initWithDictionary builds an ActionNode for each
 * entry of the list, and giving each node the unit time is what builds that node's actions. play()
 * stops any earlier run, seeks every node to time 0, starts each node's actions and schedules
 * simulationActionUpdate on the scheduler taken at construction. Once every node reports its run
 * done, that per-frame check either calls play() again for a looping timeline or clears m_playing.
 * stop() and unscheduleCheck() share the scheduler registration and the m_playing flag.
 */
#include "extensions/studio/Action/UIAction.h"

#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/base/CCArray.h"
#include "extensions/studio/Action/UIActionNode.h"
#include "extensions/studio/Json/DictionaryHelper.h"

namespace engine {
namespace extension {

// A unit time of 0.1 makes frame index 10 fall at one second until JSON or setUnitTime changes it.
ActionObject::ActionObject()
    : m_ActionNodeList(CCArray::create()), m_loop(false), m_bPause(false), m_playing(false), m_fUnitTime(0.1f),
      m_fCurrentTime(0), m_pScheduler(CCDirector::sharedDirector()->getScheduler())
{
    // create() hands back an autoreleased array, so this retain keeps the node list alive for the
    // object's life.
    m_ActionNodeList->retain();
    CC_SAFE_RETAIN(m_pScheduler);
}

ActionObject::~ActionObject()
{
    m_ActionNodeList->release();
    CC_SAFE_RELEASE(m_pScheduler);
}

void ActionObject::initWithDictionary(const rapidjson::Value& dic, CCObject* root)
{
    DictionaryHelper* json = DictionaryHelper::shareHelper();
    setName(json->getStringValue_json(dic, "name"));
    setLoop(json->getBooleanValue_json(dic, "loop"));
    setUnitTime(json->getFloatValue_json(dic, "unittime"));
    const int count = json->getArrayCount_json(dic, "actionnodelist");
    for (int i = 0; i < count; ++i) {
        // new gives one reference, the array retains a second, and the release below leaves the
        // list as the node's only owner.
        ActionNode* node = new ActionNode();
        node->initWithDictionary(json->getDictionaryFromArray_json(dic, "actionnodelist", i), root);
        // setUnitTime above ran before any node was listed, so this call is what gives the node
        // its timing and builds its actions; without it playAction would find no spawn.
        node->setUnitTime(getUnitTime());
        m_ActionNodeList->addObject(node);
        node->release();
    }
}

void ActionObject::setUnitTime(float fTime)
{
    // Each node rebuilds its actions when its unit time changes, so this loop re-times the whole
    // timeline.
    m_fUnitTime = fTime;
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_ActionNodeList, object)
    {
        static_cast<ActionNode*>(object)->setUnitTime(m_fUnitTime);
    }
}

void ActionObject::addActionNode(ActionNode* node)
{
    if (!node) {
        return;
    }
    m_ActionNodeList->addObject(node);
    node->setUnitTime(m_fUnitTime);
}

void ActionObject::removeActionNode(ActionNode* node)
{
    if (!node) {
        return;
    }
    m_ActionNodeList->removeObject(node);
}

void ActionObject::play()
{
    // Stopping first halts the previous run's actions and drops its scheduled check before a new
    // one is scheduled.
    stop();
    // Puts every widget at its tracks' starting values before the actions begin.
    updateToFrameByTime(0.0f);
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_ActionNodeList, object)
    {
        static_cast<ActionNode*>(object)->playAction();
    }
    m_playing = true;
    if (m_pScheduler) {
        // An interval of 0 runs the check every frame.
        m_pScheduler->scheduleSelector(schedule_selector(ActionObject::simulationActionUpdate), this, 0.0f, false);
    }
}

void ActionObject::pause()
{
    m_bPause = true;
}

void ActionObject::stop()
{
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_ActionNodeList, object)
    {
        static_cast<ActionNode*>(object)->stopAction();
    }
    unscheduleCheck();
    m_bPause = false;
}

void ActionObject::unscheduleCheck()
{
    if (m_pScheduler) {
        m_pScheduler->unscheduleSelector(schedule_selector(ActionObject::simulationActionUpdate), this);
    }
    m_playing = false;
}

void ActionObject::updateToFrameByTime(float fTime)
{
    m_fCurrentTime = fTime;
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_ActionNodeList, object)
    {
        static_cast<ActionNode*>(object)->updateActionToTimeLine(fTime);
    }
}

void ActionObject::simulationActionUpdate(float dt)
{
    (void)dt;
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_ActionNodeList, object)
    {
        // One unfinished node is enough to wait another frame.
        if (!static_cast<ActionNode*>(object)->isActionDoneOnce()) {
            return;
        }
    }
    // play() unschedules and schedules the check again; a non-looping timeline stays scheduled
    // with m_playing false.
    if (m_loop) {
        play();
    } else {
        m_playing = false;
    }
}

} // namespace extension
} // namespace engine
