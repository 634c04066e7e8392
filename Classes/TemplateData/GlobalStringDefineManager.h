#pragma once

// The string definitions "stringdefine.plist": a property-list dictionary of
// keys to interface texts, the source of TemplateData::GetString.
namespace engine {
class CCDictionary;
class CCString;
}

class GlobalStringDefineManager {
public:
    GlobalStringDefineManager() = default;
    ~GlobalStringDefineManager();
    GlobalStringDefineManager(const GlobalStringDefineManager&) = delete;
    GlobalStringDefineManager& operator=(const GlobalStringDefineManager&) = delete;

    // Drops the dictionary held and reads the file's; false when the file is
    // missing or is not a dictionary.
    bool LoadDataFromFile(const char* path);

    // The text of key; a new empty autoreleased string for a key the
    // dictionary lacks, a value that is not text, or when no dictionary is
    // loaded (logged once per failed load). Never null.
    engine::CCString* GetString(const char* key);

    bool loaded() const { return m_dict != nullptr; }

private:
    engine::CCDictionary* m_dict = nullptr;
    bool m_warnedUnloaded = false;
};
