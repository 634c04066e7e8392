#pragma once

// Receives a scene file's triggers. With a script engine installed (where
// scripts load scenes) the "Triggers" array goes to the scripts as one JSON
// text through the engine's configuration hook; without one, native
// triggers are built and kept under their event numbers and ids.
//
// Main thread only.

#include <map>

#include <rapidjson/document.h>

namespace engine {

class CCDictionary;
class CCObject;

namespace extension {

class CCArmature;
class TriggerObj;

class TriggerMng {
public:
    virtual ~TriggerMng();

    // The manager, made on first use.
    static TriggerMng* getInstance();
    // Deletes the manager (its triggers go with it).
    static void destroyInstance();

    // Takes the "Triggers" array of a scene document's root.
    void parse(const rapidjson::Value& root);
    // Files the trigger under the event (once). True.
    bool add(unsigned int event, TriggerObj* obj);
    // Empties every event's list, each trigger told to removeAll; the
    // triggers by id stay.
    void removeAll();
    // The triggers filed under the event (null when none).
    CCObject* triggersOfEvent(unsigned int event);
    // The trigger stored under the id, or null.
    TriggerObj* getTriggerObj(unsigned int id);

    // Movement callbacks kept for armatures (none are added by this system):
    // the armature's is dropped, or every one.
    void removeArmatureAllMovementCallBack(CCArmature* pAr);
    void removeAllArmatureMovementCallBack();

private:
    TriggerMng();

    CCDictionary* _eventTriggers;
    CCDictionary* _triggerObjs;
    std::map<CCArmature*, CCObject*> _movementDispatches;
    static TriggerMng* _sharedTriggerMng;
};

} // namespace extension
} // namespace engine
