#pragma once

// Ten small tables read by the guild, mercenary, skill, VIP and chat
// features: guild founding, guild levels and manor buildings; skills, buffs
// and the skill slots that open with the player's level; mercenaries and
// their enhancement options; VIP remarks and VIP awards. Loaded once by the
// full table load, then only read. Every loader adds to what is stored (a
// later row with the same key replaces the earlier) and returns false only
// when the file cannot be read as a table.
#include <list>
#include <string>

#include "Classes/utility/TFReader.h"

class SFactionCreateConfig {
public:
    static bool LoadFromFile(const char* path);  // row 0 only
    static unsigned int getRequireLevel();
    static unsigned int getRequireDiamond();
    static unsigned int getRequireItemTemplateId();
    static unsigned int getRequireItemCount();
};

struct SFactionLevelConfig {
    unsigned int level = 0;
    unsigned int exp = 0;
    unsigned int memberCount = 0;

    static bool LoadFromFile(const char* path);
    static const SFactionLevelConfig* GetConfig(unsigned int level);
    // The number of distinct levels stored.
    static unsigned int GetMaxLevel();
};

struct SFactionManorConfig {
    unsigned int type = 0;
    TFReader::const_ref_string name;
    unsigned int money = 0;
    float money_rate = 0;
    unsigned int cristal = 0;
    float cristal_rate = 0;
    unsigned int en_ess = 0;
    float en_ess_rate = 0;
    TFReader::const_ref_string back_path;

    static bool LoadFromFile(const char* path);
    static const SFactionManorConfig* GetConfig(unsigned int type);
};

struct SSkillCfg {
    std::string name;
    unsigned int race = 0;
    bool mecuse = false;
    TFReader::const_ref_string icon;
    std::string effect;
    unsigned int costMp = 0;
    unsigned int skillsLv = 0;
};

struct SBuffCfg {
    std::string name;
};

struct SSkillCellCfg {
    unsigned int lv = 0;
    unsigned int cellNum = 0;
};

class SkillAndBuffManager {
public:
    // A skill whose race is above 2 is skipped with a log line.
    static bool LoadSkillFromFile(const char* path);
    static bool LoadBuffFromFile(const char* path);
    static bool LoadSkillCellFromFile(const char* path);

    static const SSkillCfg* GetSkillCfg(unsigned int id);
    static const SBuffCfg* GetBuffCfg(unsigned int id);
    // The skill ids of a race (0 to 2) in file order; an empty list for any
    // other race.
    static const std::list<unsigned int>& GetSkillList(unsigned int race);
    // The slot count open at a player level: the cellNum of the last row
    // before the first row whose lv exceeds level; 0 when none.
    static unsigned int GetSkillCellNum(unsigned int level);
    // The lv of the first row with that slot count; 0 when none.
    static unsigned int GetSkillCellNum2Lv(unsigned int cellNum);
};

struct SMercenaryCfg {
    unsigned int id = 0;
    std::string name;
    unsigned int openLv = 0;
    unsigned int skill = 0;
    unsigned int race = 0;
};

// One mercenary enhancement option.
struct SMercenaryEnForceCfg {
    unsigned int vip = 0;
    unsigned int cost = 0;
    unsigned int moneytype = 0;
    std::string name;
};

class SMercenaryManager {
public:
    static bool LoadMercenaryFromFile(const char* path);
    // An option whose type is above 3 is skipped with a log line.
    static bool LoadEnForceFromFile(const char* path);

    static const SMercenaryCfg* GetMercenaryCfg(unsigned int id);
    static const SMercenaryCfg* GetMercenaryCfgIndex(unsigned int index);
    // The smallest openLv; 4294967295 without rows.
    static unsigned int GetMercenaryOpenLv();
    // The option of a type 0 to 3; null for any other type.
    static const SMercenaryEnForceCfg* GetMercenaryEnForceCfg(int type);
};

struct RemarkVipConfig {
    unsigned int viplv = 0;
    TFReader::const_ref_string value;
    TFReader::const_ref_string tip;

    static bool LoadFromFile(const char* path);
    // Null for level 0 or an empty table; else the row with the greatest
    // viplv not above the level, or the lowest row when all are above.
    static const RemarkVipConfig* GetConfig(unsigned int vipLevel);
    // Level 0: the lowest row; else the lowest row above the level, or the
    // highest row when none is above. Null for an empty table.
    static const RemarkVipConfig* GetConfigEx(unsigned int vipLevel);
};

struct VipAwardConfig {
    unsigned int lv = 0;
    TFReader::const_ref_string list_rate;
    TFReader::const_ref_string list_count;
    TFReader::const_ref_string essence_tip;
    unsigned int arena_times = 0;
    unsigned int battle_contribute = 0;
    unsigned int chatinfo_size = 0;

    static bool LoadFromFile(const char* path);
    static const VipAwardConfig* GetConfig(unsigned int vipLevel);
    // The next (next = true) level whose award differs from this level's, or
    // the first level whose award equals it; levels run from 0 without gaps.
    static const VipAwardConfig* GetConfigEx(unsigned int vipLevel, bool next);
};
