/*
 * Keeps a scene's native triggers in two dictionaries: one holds an array of triggers per event
 * number and the other holds each trigger by its id. When a script engine is installed, parse
 * hands it the serialized "Triggers" array and builds nothing. Without one, parse makes a
 * TriggerObj for each entry and files it under every event it lists and under its id. The event
 * dictionary is made by the first add, while the id dictionary exists from construction on.
 */
#include "extensions/studio/Trigger/TriggerMng.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/script_support/CCScriptSupport.h"
#include "extensions/studio/Json/DictionaryHelper.h"
#include "extensions/studio/Trigger/TriggerObj.h"

namespace engine {
namespace extension {

TriggerMng* TriggerMng::_sharedTriggerMng = nullptr;

TriggerMng::TriggerMng() : _eventTriggers(nullptr), _triggerObjs(nullptr)
{
    // _triggerObjs always exists, which is why getTriggerObj has no null check; _eventTriggers
    // stays null until the first add.
    _triggerObjs = new CCDictionary();
}

TriggerMng::~TriggerMng()
{
    // removeAll runs while the dictionaries still hold the triggers, so each trigger's conditions
    // and actions get their removeAll call before anything is released.
    removeAll();
    if (_eventTriggers) {
        _eventTriggers->release();
    }
    if (_triggerObjs) {
        _triggerObjs->release();
    }
    removeAllArmatureMovementCallBack();
}

TriggerMng* TriggerMng::getInstance()
{
    if (!_sharedTriggerMng) {
        _sharedTriggerMng = new TriggerMng();
    }
    return _sharedTriggerMng;
}

void TriggerMng::destroyInstance()
{
    delete _sharedTriggerMng;
    _sharedTriggerMng = nullptr;
}

void TriggerMng::parse(const rapidjson::Value& root)
{
    DictionaryHelper* helper = DictionaryHelper::shareHelper();
    const int count = helper->getArrayCount_json(root, "Triggers");
    if (count <= 0) {
        return;
    }
    if (CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine()) {
        // The writer renders the "Triggers" array as compact JSON into a buffer that grows from
        // 256 bytes; the text is passed on with its exact length.
        rapidjson::StringBuffer buffer(nullptr, 256);
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        helper->getSubDictionary_json(root, "Triggers").Accept(writer);
        // In script mode no TriggerObj is built, so triggersOfEvent and getTriggerObj find
        // nothing.
        engine->parseConfig(kConfigTypeSceneEditor, std::string(buffer.GetString(), buffer.GetSize()));
        return;
    }
    for (int i = 0; i < count; ++i) {
        const JsonValue& entry = helper->getSubDictionary_json(root, "Triggers", i);
        TriggerObj* obj = TriggerObj::create();
        if (!obj) {
            continue;
        }
        obj->serialize(entry);
        // A trigger listing events 1 and 3 is filed under both. serialize has already dropped
        // negative events, so each cast to unsigned keeps its value.
        for (int event : obj->getEvents()) {
            add(static_cast<unsigned int>(event), obj);
        }
        // The dictionary retains the autoreleased trigger. A later trigger with the same id takes
        // the earlier one's place here, while both stay in their event lists.
        _triggerObjs->setObject(obj, static_cast<intptr_t>(obj->getId()));
    }
}

bool TriggerMng::add(unsigned int event, TriggerObj* obj)
{
    if (!obj) {
        return false;
    }
    if (!_eventTriggers) {
        _eventTriggers = new CCDictionary();
    }
    // Anything under the key that is not an array is treated as absent, and a new array replaces
    // it.
    CCArray* triggers = dynamic_cast<CCArray*>(_eventTriggers->objectForKey(static_cast<intptr_t>(event)));
    if (!triggers) {
        triggers = CCArray::create();
    }
    // The containment check files each trigger once per event, so calling add twice for the same
    // pair leaves a single entry.
    if (!triggers->containsObject(obj)) {
        triggers->addObject(obj);
    }
    _eventTriggers->setObject(triggers, static_cast<intptr_t>(event));
    return true;
}

void TriggerMng::removeAll()
{
    if (!_eventTriggers) {
        return;
    }
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(_eventTriggers, element)
    {
        CCArray* triggers = dynamic_cast<CCArray*>(element->getObject());
        CCObject* object = nullptr;
        CCARRAY_FOREACH(triggers, object)
        {
            // The array elements are taken as TriggerObj, since add is what files them.
            static_cast<TriggerObj*>(object)->removeAll();
        }
    }
    // Only the event lists are emptied. Each trigger stays in the id dictionary, but with no
    // conditions or actions left.
    _eventTriggers->removeAllObjects();
}

CCObject* TriggerMng::triggersOfEvent(unsigned int event)
{
    return _eventTriggers ? _eventTriggers->objectForKey(static_cast<intptr_t>(event)) : nullptr;
}

TriggerObj* TriggerMng::getTriggerObj(unsigned int id)
{
    return dynamic_cast<TriggerObj*>(_triggerObjs->objectForKey(static_cast<intptr_t>(id)));
}

void TriggerMng::removeArmatureAllMovementCallBack(CCArmature* pAr)
{
    if (!pAr) {
        return;
    }
    std::map<CCArmature*, CCObject*>::iterator it = _movementDispatches.find(pAr);
    if (it != _movementDispatches.end()) {
        if (it->second) {
            // The map holds one reference to each callback object; it is released before the entry
            // is erased.
            it->second->release();
        }
        _movementDispatches.erase(it);
    }
}

void TriggerMng::removeAllArmatureMovementCallBack()
{
    for (auto& entry : _movementDispatches) {
        if (entry.second) {
            entry.second->release();
        }
    }
    _movementDispatches.clear();
}

} // namespace extension
} // namespace engine
