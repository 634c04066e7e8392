#pragma once

// A trigger of a scene file read natively (when no script engine takes the
// triggers): the event numbers it listens to, conditions that must all hold,
// and actions it then runs. Condition and action classes are registered with
// the object factory by their class names.

#include <vector>

#include <rapidjson/document.h>

#include "engine/base/CCObject.h"

namespace engine {

class CCArray;

namespace extension {

class BaseTriggerCondition : public CCObject {
protected:
    BaseTriggerCondition() {}

public:
    ~BaseTriggerCondition() override {}
    virtual bool init() { return true; }
    virtual bool detect() { return true; }
    virtual void serialize(const rapidjson::Value& val) { (void)val; }
    virtual void removeAll() {}
};

class BaseTriggerAction : public CCObject {
protected:
    BaseTriggerAction() {}

public:
    ~BaseTriggerAction() override {}
    virtual bool init() { return true; }
    virtual void done() {}
    virtual void serialize(const rapidjson::Value& val) { (void)val; }
    virtual void removeAll() {}
};

class TriggerObj : public CCObject {
public:
    TriggerObj();
    ~TriggerObj() override;

    // Autoreleased, with no conditions and no actions.
    static TriggerObj* create();

    virtual bool init();
    // True when disabled or without conditions; otherwise whether every
    // condition holds (checked in order, up to the first that does not).
    virtual bool detect();
    // When enabled, every action in order.
    virtual void done();
    // Every condition's and action's removeAll, then both lists emptied.
    virtual void removeAll();
    // Reads "id", the conditions and actions by their "classname" (an entry
    // whose class is not registered, or not of the right kind, is left out
    // with a log line), and the event numbers of "events" (negative ones
    // ignored).
    virtual void serialize(const rapidjson::Value& val);

    unsigned int getId() { return _id; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    std::vector<int>& getEvents() { return _vInt; }
    CCArray* getConditions() { return _cons; }
    CCArray* getActions() { return _acts; }

private:
    CCArray* _cons;
    CCArray* _acts;
    unsigned int _id;
    bool _enabled;
    std::vector<int> _vInt;
};

} // namespace extension
} // namespace engine
