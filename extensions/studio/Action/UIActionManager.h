#pragma once

// The UI animation timelines of every loaded layout file, kept by file
// name. Stored under the name without its folders, looked up by the name
// as given.

#include <rapidjson/document.h>

#include "engine/base/CCObject.h"

namespace engine {

class CCDictionary;

namespace extension {

class ActionObject;

class ActionManager : public CCObject {
public:
    static ActionManager* shareManager();
    // Drops every timeline and the instance; a later shareManager() makes
    // a new one.
    static void purge();

    ActionManager();
    ~ActionManager() override;

    // Reads the timelines of a layout file's "animation" object, their
    // widgets found under root; they replace the file's earlier ones.
    void initWithDictionary(const char* jsonName, const rapidjson::Value& dic, CCObject* root);
    // Null for a file or name not loaded.
    ActionObject* getActionByName(const char* jsonName, const char* actionName);
    // Plays the timeline and answers it, or null.
    ActionObject* playActionByName(const char* jsonName, const char* actionName);
    // Forgets all timelines; widgets keep running what they were given.
    void releaseActions();

private:
    CCDictionary* m_pActionDic;
};

} // namespace extension
} // namespace engine
