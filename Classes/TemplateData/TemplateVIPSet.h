#pragma once

// "vipset.txt": per VIP level, the charge total that reaches it and the
// privileges it grants.
#include "Classes/utility/TFReader.h"

struct VIPSet {
    unsigned int lv = 0;
    unsigned int diamond = 0;  // charge total at which the level is reached
    unsigned int quickBattle = 0;
    unsigned int bossChallenge = 0;
    unsigned int buyGold = 0;
    unsigned int advancedInventory = 0;
    // The loudspeaker counts of the "laba" cell: its third, second and first
    // number.
    unsigned int labaThird = 0;
    unsigned int labaSecond = 0;
    unsigned int labaFirst = 0;
    unsigned int eliteChallenge = 0;
    TFReader::const_ref_string additionalBossAward;
    TFReader::const_ref_string mercenaryCulture;
    TFReader::const_ref_string remark;
    unsigned int tenmercenaryCulture = 0;
    TFReader::const_ref_string remark_essence;
    TFReader::const_ref_string function_boss;
    TFReader::const_ref_string vipgift;
    TFReader::const_ref_string arena_award;
    TFReader::const_ref_string shop_refresh;
};

class TemplateVIPSet {
public:
    // Adds the file's rows; a later row of a level replaces the earlier.
    static bool LoadDataFromFile(const char* path);
    static const VIPSet* GetVIPSet(unsigned int level);
};
