#pragma once

// Experience per race and level ("level.txt"), the arena award per rank
// band ("areanaward.txt"), the friends feature's level ("friendlimit.txt"),
// the scenes ("scene.txt"), and two lookups that no file fills: the help
// tips and the sound names.
#include <list>
#include <map>
#include <string>

#include "Classes/protocol/ProtocolEnums.h"
#include "Classes/utility/TFReader.h"

struct TemplatePlayerLevelData {
    unsigned int level = 0;
    unsigned int needExpPoints = 0;
};

class TemplatePlayerLevelManager {
public:
    // Stops with false at a row whose race is not 0 to 2, keeping the rows
    // before it.
    bool LoadFromFile(const char* path);
    // Null for a level without a row, and with a log line for a race
    // above 2. The race is taken as the number the server or a table sent,
    // which is checked before it is used as a race.
    const TemplatePlayerLevelData* GetLevelData(unsigned int race, unsigned int level) const;

private:
    std::map<unsigned int, TemplatePlayerLevelData> m_levels[3];
};

struct AreanAward {
    unsigned int rank = 0;  // the worst ranking the row covers
    TFReader::const_ref_string tip;
};

class SAreanAwardConfig {
public:
    static bool LoadFromFile(const char* path);
    // The first row (file order) whose rank is not below the ranking.
    static const AreanAward* GetConfig(unsigned int ranking);
};

struct FriendLimitData {
    unsigned int level = 0;  // the friends dialog opens from this level
    unsigned int addtimes = 0;
    unsigned int apply = 0;
};

class TemplateFriendLimit {
public:
    // The file must hold exactly one row.
    static bool LoadFromFile(const char* path);
    static FriendLimitData m_data;
};

struct SceneData {
    unsigned int id = 0;
    std::string name;
    std::string dec;
};

class TemplateScene {
public:
    static bool LoadDataFromFile(const char* path);
    static const SceneData* GetScene(unsigned int id);
    static const std::map<unsigned int, SceneData>& GetSceneMap();
};

struct HelpTips {
    unsigned int number = 0;
    unsigned int kind = 0;  // 1 a picture with a text, 0 a layout
    std::string path;
    std::string text;
};

class TemplateHelpTips {
public:
    // No file fills this table: null unless a record was set.
    static const HelpTips* GetData(const char* key);
    // Puts a copy of the record under the key, or with null takes the key's
    // record out (tools and tests; the game's files bring none).
    static void SetData(const std::string& key, const HelpTips* tips);
};

class TemplateAudioManager {
public:
    struct Data {
        unsigned int number = 0;
        TFReader::const_ref_string fileName;
        float interval = 0;  // shortest replay interval, seconds of game time
        float lastPlay = 0;
        bool loop = false;
    };

    // No file fills this table, so every name misses (false). With a row:
    // false when played again sooner than its interval, else the file name
    // and loop flag.
    bool GetAudioFileName(const std::string& name, const char*& fileName, bool& loop);

private:
    struct TextLess {
        bool operator()(const TFReader::const_ref_string& a, const TFReader::const_ref_string& b) const;
    };
    std::map<TFReader::const_ref_string, Data, TextLess> m_sounds;
};
