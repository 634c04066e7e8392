#pragma once

// A component holding typed values under keys (integers, floats, flags and
// texts), optionally backed by a JSON file whose members answer for keys the
// component does not hold itself.

#include <string>

#include <rapidjson/document.h>

#include "engine/support/component/CCComponent.h"
#include "extensions/studio/Trigger/ObjectFactory.h"

namespace engine {

class CCDictionary;

namespace extension {

class CCComAttribute : public CCComponent {
public:
    CCComAttribute();
    ~CCComAttribute() override;

    static CCComAttribute* create();
    static CCObject* createInstance();

    // A new empty store.
    bool init() override;
    // An entry with "classname" and "fileData" of resource type 0 with a
    // "path": that JSON file backs the component (true even when it can not
    // be read); false for anything else.
    bool serialize(void* r) override;

    // Each replaces any earlier value of the key.
    void setInt(const char* key, int value);
    void setFloat(const char* key, float value);
    void setBool(const char* key, bool value);
    void setCString(const char* key, const char* value);

    // The stored value when it has the asked type, else the default; a key
    // not stored is looked up in the backing file (0, 0, false or null for a
    // member of another type), then the default.
    int getInt(const char* key, int def = 0) const;
    float getFloat(const char* key, float def = 0.0f) const;
    bool getBool(const char* key, bool def = false) const;
    const char* getCString(const char* key, const char* def = nullptr) const;

    CCDictionary* getDict() const { return m_pDict; }
    // Reads the JSON file into the backing document: false for a missing or
    // empty file or malformed JSON.
    bool parse(const std::string& jsonPath);

    static ObjectFactory::TInfo Type;

private:
    // The member of the backing document, or null.
    const rapidjson::Value* fileMember(const char* key) const;

    CCDictionary* m_pDict;
    rapidjson::Document m_doc;
};

} // namespace extension
} // namespace engine
