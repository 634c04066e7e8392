/*
 * Builds one trigger from a JSON entry: its id, its condition and action objects made through the
 * object factory by class name, and its event numbers. detect asks each condition in order, and
 * done runs each action in order. Both arrays are retained from init until the destructor, and
 * removeAll empties them.
 */
#include "extensions/studio/Trigger/TriggerObj.h"

#include "engine/base/CCArray.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/Json/DictionaryHelper.h"
#include "extensions/studio/Trigger/ObjectFactory.h"

namespace engine {
namespace extension {

// The id is the largest unsigned value until serialize reads one.
TriggerObj::TriggerObj() : _cons(nullptr), _acts(nullptr), _id(0xFFFFFFFFu), _enabled(true) {}

TriggerObj::~TriggerObj()
{
    if (_cons) {
        _cons->release();
    }
    if (_acts) {
        _acts->release();
    }
}

TriggerObj* TriggerObj::create()
{
    TriggerObj* trigger = new TriggerObj();
    if (!trigger->init()) {
        delete trigger;
        return nullptr;
    }
    trigger->autorelease();
    return trigger;
}

bool TriggerObj::init()
{
    _cons = CCArray::create();
    _acts = CCArray::create();
    if (!_cons || !_acts) {
        // Both pointers are cleared when either array is missing, so the destructor releases
        // neither. Neither has been retained at that point.
        _cons = _acts = nullptr;
        return false;
    }
    // The arrays from CCArray::create are autoreleased. They are retained here so they outlive the
    // current pool, and the destructor releases them.
    _cons->retain();
    _acts->retain();
    return true;
}

bool TriggerObj::detect()
{
    // A disabled trigger reports that its conditions hold, but done still does nothing for it.
    if (!_enabled || _cons->count() == 0) {
        return true;
    }
    CCObject* object = nullptr;
    CCARRAY_FOREACH(_cons, object)
    {
        // The static_cast relies on serialize adding only objects that passed a dynamic_cast to
        // BaseTriggerCondition.
        BaseTriggerCondition* condition = static_cast<BaseTriggerCondition*>(object);
        if (!condition->detect()) {
            return false;
        }
    }
    return true;
}

void TriggerObj::done()
{
    if (!_enabled) {
        return;
    }
    CCObject* object = nullptr;
    CCARRAY_FOREACH(_acts, object)
    {
        static_cast<BaseTriggerAction*>(object)->done();
    }
}

void TriggerObj::removeAll()
{
    CCObject* object = nullptr;
    CCARRAY_FOREACH(_cons, object)
    {
        static_cast<BaseTriggerCondition*>(object)->removeAll();
    }
    CCARRAY_FOREACH(_acts, object)
    {
        static_cast<BaseTriggerAction*>(object)->removeAll();
    }
    _cons->removeAllObjects();
    _acts->removeAllObjects();
}

void TriggerObj::serialize(const rapidjson::Value& val)
{
    DictionaryHelper* helper = DictionaryHelper::shareHelper();
    // The int is cast to unsigned, so an id of -1 becomes 4294967295.
    _id = static_cast<unsigned int>(helper->getIntValue_json(val, "id"));
    ObjectFactory* factory = ObjectFactory::getInstance();

    const int conditions = helper->getArrayCount_json(val, "conditions");
    for (int i = 0; i < conditions; ++i) {
        const JsonValue& entry = helper->getSubDictionary_json(val, "conditions", i);
        const char* className = helper->getStringValue_json(entry, "classname");
        // An entry without "classname" is skipped silently, while an unknown class is logged.
        if (!className) {
            continue;
        }
        // The dynamic_cast also rejects a registered class of the wrong kind, such as an action
        // class listed under "conditions".
        BaseTriggerCondition* condition = dynamic_cast<BaseTriggerCondition*>(factory->createObject(className));
        if (!condition) {
            CCLog("scene file: trigger %u names the condition class \"%s\", which is not registered as a "
                  "condition; the condition is left out",
                  _id, className);
            continue;
        }
        condition->serialize(entry);
        // init runs after serialize, so it can work from the values just read.
        condition->init();
        // Conditions and actions run in the order the file lists them. Nothing is cleared first,
        // so serializing twice appends to the arrays and to the event list.
        _cons->addObject(condition);
    }

    const int actions = helper->getArrayCount_json(val, "actions");
    for (int i = 0; i < actions; ++i) {
        const JsonValue& entry = helper->getSubDictionary_json(val, "actions", i);
        const char* className = helper->getStringValue_json(entry, "classname");
        if (!className) {
            continue;
        }
        BaseTriggerAction* action = dynamic_cast<BaseTriggerAction*>(factory->createObject(className));
        if (!action) {
            CCLog("scene file: trigger %u names the action class \"%s\", which is not registered as an action; "
                  "the action is left out",
                  _id, className);
            continue;
        }
        action->serialize(entry);
        action->init();
        _acts->addObject(action);
    }

    const int events = helper->getArrayCount_json(val, "events");
    for (int i = 0; i < events; ++i) {
        const JsonValue& entry = helper->getSubDictionary_json(val, "events", i);
        const int event = helper->getIntValue_json(entry, "id");
        // An event id of 0 is kept and only negative ids are dropped.
        if (event >= 0) {
            _vInt.push_back(event);
        }
    }
}

} // namespace extension
} // namespace engine
