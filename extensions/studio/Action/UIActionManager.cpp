/*
 * Keeps one lazily made instance that maps layout file names to arrays of timelines.
 * initWithDictionary builds every timeline from the "actionlist" array and stores them under the
 * file name without its folders. Any earlier array under that name has its checks unscheduled
 * first and is then replaced. Lookups scan the named file's array for the first timeline with a
 * matching name. purge() and releaseActions() unschedule every stored timeline before forgetting
 * them.
 */
#include "extensions/studio/Action/UIActionManager.h"

#include <cstring>
#include <string>

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "extensions/studio/Action/UIAction.h"
#include "extensions/studio/Json/DictionaryHelper.h"

namespace engine {
namespace extension {

namespace {

// shareManager() sets this on first use, and purge() clears it.
ActionManager* s_sharedManager = nullptr;

// Timelines that are dropped stop checking for their end (and so stop
// starting over); their widgets keep running what they were given.
void unscheduleAll(CCArray* timelines)
{
    CCObject* object = nullptr;
    CCARRAY_FOREACH(timelines, object)
    {
        static_cast<ActionObject*>(object)->unscheduleCheck();
    }
}

} // namespace

ActionManager* ActionManager::shareManager()
{
    if (!s_sharedManager) {
        // The single reference from new is the one that purge() gives up.
        s_sharedManager = new ActionManager();
    }
    return s_sharedManager;
}

void ActionManager::purge()
{
    if (s_sharedManager) {
        s_sharedManager->releaseActions();
        s_sharedManager->release();
        s_sharedManager = nullptr;
    }
}

ActionManager::ActionManager() : m_pActionDic(CCDictionary::create())
{
    m_pActionDic->retain();
}

ActionManager::~ActionManager()
{
    m_pActionDic->release();
}

void ActionManager::initWithDictionary(const char* jsonName, const rapidjson::Value& dic, CCObject* root)
{
    // A null name is stored under the empty key.
    const std::string path = jsonName ? jsonName : "";
    const size_t slash = path.rfind('/');
    // For example, "ui/menu/main.json" is stored as "main.json", and getActionByName only finds it
    // under "main.json".
    const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);

    DictionaryHelper* json = DictionaryHelper::shareHelper();
    CCArray* timelines = CCArray::create();
    const int count = json->getArrayCount_json(dic, "actionlist");
    for (int i = 0; i < count; ++i) {
        ActionObject* timeline = new ActionObject();
        timeline->initWithDictionary(json->getDictionaryFromArray_json(dic, "actionlist", i), root);
        timelines->addObject(timeline);
        // After this release the array is the timeline's only owner.
        timeline->release();
    }
    // Unscheduling the replaced timelines stops them restarting if anything else still holds them.
    if (CCArray* earlier = static_cast<CCArray*>(m_pActionDic->objectForKey(fileName))) {
        unscheduleAll(earlier);
    }
    // The dictionary drops its reference to any earlier array stored under this name.
    m_pActionDic->setObject(timelines, fileName);
}

ActionObject* ActionManager::getActionByName(const char* jsonName, const char* actionName)
{
    if (!jsonName || !actionName) {
        return nullptr;
    }
    CCArray* timelines = static_cast<CCArray*>(m_pActionDic->objectForKey(std::string(jsonName)));
    if (!timelines) {
        return nullptr;
    }
    CCObject* object = nullptr;
    CCARRAY_FOREACH(timelines, object)
    {
        ActionObject* timeline = static_cast<ActionObject*>(object);
        // The first timeline with a matching name wins, so a later timeline with the same name is
        // never returned.
        if (std::strcmp(timeline->getName(), actionName) == 0) {
            return timeline;
        }
    }
    return nullptr;
}

ActionObject* ActionManager::playActionByName(const char* jsonName, const char* actionName)
{
    ActionObject* timeline = getActionByName(jsonName, actionName);
    if (timeline) {
        timeline->play();
    }
    return timeline;
}

void ActionManager::releaseActions()
{
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(m_pActionDic, element)
    {
        unscheduleAll(static_cast<CCArray*>(element->getObject()));
    }
    // Without the unscheduling above, timelines still held elsewhere would keep their per-frame
    // checks and loops.
    m_pActionDic->removeAllObjects();
}

} // namespace extension
} // namespace engine
