#pragma once

// The owner of the configuration tables and the one place that decides when
// they load: a few texts at start-up (PreLoadGlobalString), everything once
// the server has sent the character (LoadTemplateDatas, once per process
// through LoadGameData). Some tables are members; the others live in their
// own source files and are reached through their row classes. A table that
// fails to load shows a message box titled "data load error" naming it, and
// the load goes on.
#include <vector>
#include <string>

#include "Classes/TemplateData/GlobalStringDefineManager.h"
#include "Classes/TemplateData/ItemDataManager.h"
#include "Classes/TemplateData/PlayerAndSceneTables.h"
#include "Classes/TemplateData/TemplateGuideManager.h"
#include "Classes/TemplateData/TemplateNameManager.h"
#include "Classes/TemplateData/TemplatePromptMessageManager.h"
#include "Classes/protocol/ProtocolEnums.h"

namespace engine {
class CCString;
}

class TemplateData {
public:
    static TemplateData* Instance();
    static void purge();

    // Start-up load: string table, string definitions, prompt messages.
    int PreLoadGlobalString();
    // Full load of every table, in its fixed order.
    int LoadTemplateDatas();

    const ItemDataStruct* GetItemData(unsigned int templateId) const;
    const std::vector<unsigned int>* FindDropLvList(unsigned int level) const;
    engine::CCString* GetString(const char* key);
    bool GetAudioFileName(const std::string& name, const char*& fileName, bool& loop);
    const TemplatePromptMessage* GetPromptMessage(unsigned int id) const;
    bool checkBadWords(std::string text, bool strict);
    const TemplatePlayerLevelData* GetLevelData(unsigned int race, unsigned int level) const;

    ItemDataManager& itemData() { return m_itemData; }
    GlobalStringDefineManager& stringDefines() { return m_stringDefines; }
    TemplateNameManager& names() { return m_names; }
    TemplateGuideManager& guides() { return m_guides; }
    TemplatePromptMessageManager& prompts() { return m_prompts; }

    // The search paths under which the tables are looked for during a load.
    static const char* const kConfigSearchPaths[2];

private:
    TemplateData() = default;

    ItemDataManager m_itemData;
    GlobalStringDefineManager m_stringDefines;
    TemplateAudioManager m_audio;
    TemplatePromptMessageManager m_prompts;
    TemplateNameManager m_names;
    TemplatePlayerLevelManager m_levels;
    TemplateGuideManager m_guides;
};

// Adds the table search paths for its lifetime.
class ConfigSearchPathScope {
public:
    ConfigSearchPathScope();
    ~ConfigSearchPathScope();
    ConfigSearchPathScope(const ConfigSearchPathScope&) = delete;
    ConfigSearchPathScope& operator=(const ConfigSearchPathScope&) = delete;
};

// The string table's text of the key; empty when the table has none (or is
// not loaded), as TemplateData::GetString gives it. The text lives as long
// as the table.
const char* StringTableText(const char* key);

// The start-up load under the table search paths.
void LoadGlobalStrings();
// The full load under the table search paths, at most once per process:
// true when this call loaded, false when an earlier one already had.
bool LoadGameData();

// Connects the game data to the services that the server link and the audio
// player left open: the string table for texts, the player data's
// reconnected mark, the sound names, the player's sound switch and the
// director's statistics switch.
void InstallGameDataServices();
