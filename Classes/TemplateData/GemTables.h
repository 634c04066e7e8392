#pragma once

// The coin-purchase terms per VIP level ("mall_buy_coin.txt"), the gems
// ("gem.txt") and the three gem bonus threshold tables ("gem_lv.txt",
// "gem_count.txt", "gem_equip.txt"). Loaders add to what is stored.
#include "Classes/utility/TFReader.h"

struct SMallBuyCoinConfig {
    unsigned int vip = 0;
    unsigned int buyTimes = 0;
    unsigned int coin = 0;
    unsigned int crystal = 0;

    static bool LoadFromFile(const char* path);
    static const SMallBuyCoinConfig* GetConfig(unsigned int vipLevel);
};

struct SGemConfig {
    unsigned int id = 0;
    unsigned int nextid = 0;
    unsigned int costid = 0;
    unsigned int costnum = 0;
    unsigned int costmoney = 0;
    unsigned int cricost = 0;
    unsigned int fluck = 0;
    unsigned int fluck2 = 0;
    unsigned int mluck = 0;
    unsigned int power = 0;
    unsigned int agile = 0;
    unsigned int intelligence = 0;
    unsigned int endurance = 0;
    unsigned int level = 0;
    unsigned int type = 0;

    static bool LoadFromFile(const char* path);
    static const SGemConfig* GetConfig(unsigned int gemId);
};

// Threshold tables: GetConfig gives the last row (file order) before the
// first row whose threshold exceeds the value, GetNextConfig that first row.
struct SGemLevelConfig {
    unsigned int level = 0;
    TFReader::const_ref_string name;
    TFReader::const_ref_string tip;

    static bool LoadFromFile(const char* path);
    static const SGemLevelConfig* GetConfig(unsigned int value);
    static const SGemLevelConfig* GetNextConfig(unsigned int value);
};

struct SGemCountConfig {
    unsigned int num = 0;
    TFReader::const_ref_string name;
    TFReader::const_ref_string tip;

    static bool LoadFromFile(const char* path);
    static const SGemCountConfig* GetConfig(unsigned int value);
    static const SGemCountConfig* GetNextConfig(unsigned int value);
};

struct SGemEquipConfig {
    unsigned int level = 0;
    unsigned int ratio = 0;
    TFReader::const_ref_string tip;

    static bool LoadFromFile(const char* path);
    static const SGemEquipConfig* GetConfig(unsigned int value);
    static const SGemEquipConfig* GetNextConfig(unsigned int value);
};
