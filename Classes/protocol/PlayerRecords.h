#pragma once

// Player records shared by several message families: the ability values, the
// player's base record with its mall offer, and the mercenary records. The
// character data message carries all of them; the player view, arena, mall
// and mercenary messages carry some.

#include <string>
#include <vector>

#include "Classes/protocol/ProtocolBase.h"
#include "Classes/protocol/ProtocolEnums.h"

namespace protocol::game_server {

// The character's current abilities, indexed by ABILITY_TYPE.
struct SPlayerStatus : Record<SPlayerStatus> {
    uint32_t abilityData[ABILITY_TYPE_ABILITY_COUNT] = {};
    PROTOCOL_FIELDS(fixedArray<int32_t>(abilityData))
};

// One mall entry.
struct SMallItem : Record<SMallItem> {
    uint32_t itemTemplateId = 0; // 0 marks a sold slot
    uint32_t count = 0;
    uint32_t price = 0;          // undiscounted
    uint32_t discount = 0;       // 0 none, 1 a tenth, 2 half, 3 eight tenths
    uint32_t level = 0;          // equipment preview: stars * 100 + quality
    uint32_t useCoin = 0;        // a bool on the wire
    PROTOCOL_FIELDS(itemTemplateId, count, price, discount, level, boolField(useCoin))
};

// The player's base record (versioned: 38 fields; fewer fail the decode).
struct SPlayerBaseData : VersionedRecord<SPlayerBaseData, ShortRecord::Fail> {
    uint64_t roleId = 0;
    std::string name;
    uint32_t level = 0;
    uint32_t race = 0;                // RACE_TYPE
    uint64_t exp = 0;
    uint32_t sceneId = 0;
    uint32_t cristal = 0;             // diamonds
    uint32_t money = 0;               // gold
    uint32_t mapLine = 0;
    uint32_t skillSet[4] = {};
    uint32_t lastOlDay = 0;
    uint32_t sex = 0;                 // SEX_TYPE
    uint32_t packageCapacity = 0;
    uint32_t remakeValue = 0;
    uint32_t gemExp = 0;
    uint32_t battleSet = 0;
    uint32_t totalCharge = 0;
    uint32_t quickFightTimes = 0;
    uint32_t activeMercenary = 0;     // 1-based position in the mercenary list; 0 none
    uint32_t arenaChallengeTimes = 0;
    uint32_t honor = 0;
    std::string selfIntroduce;
    SMallItem mallItems[6];
    uint32_t mallBuyCoinTimes = 0;
    uint32_t remakeRefreshTimes = 0;
    uint64_t achievementCount[1] = {};
    uint64_t achievementFlag[1] = {};
    uint64_t achievementAward[4] = {};
    uint64_t cardPackFlag = 0;
    int32_t honorShopItemIds[6] = {}; // negated once exchanged
    uint32_t bossChallengeTimes = 0;
    uint32_t bossChallengeBuyTimes = 0;
    uint32_t mallRefreshTimes = 0;
    uint32_t exitFactionDays = 0;
    uint64_t lastOrderTime = 0;
    uint32_t honorShopRefreshTimes = 0;
    uint32_t mCardLimitDay = 0;
    uint32_t mCardGet = 0;
    PROTOCOL_FIELDS(roleId, name, level, race, exp, sceneId, cristal, money, mapLine,
                    fixedArray<int32_t>(skillSet), lastOlDay, sex, packageCapacity, remakeValue, gemExp,
                    battleSet, totalCharge, quickFightTimes, activeMercenary, arenaChallengeTimes, honor,
                    selfIntroduce, fixedArray<int32_t>(mallItems), mallBuyCoinTimes, remakeRefreshTimes,
                    fixedArray<int32_t>(achievementCount), fixedArray<int32_t>(achievementFlag),
                    fixedArray<int32_t>(achievementAward), cardPackFlag, fixedArray<int32_t>(honorShopItemIds),
                    bossChallengeTimes, bossChallengeBuyTimes, mallRefreshTimes, exitFactionDays,
                    lastOrderTime, honorShopRefreshTimes, mCardLimitDay, mCardGet)
};

// One mercenary (versioned: 4 fields; fewer fail the decode).
struct SMercenary : VersionedRecord<SMercenary, ShortRecord::Fail> {
    uint32_t id = 0;
    uint32_t property4[4] = {};  // the four trained properties
    uint64_t inventory[4] = {};  // unique ids of the worn items; 0 empty
    uint32_t skillid = 0;
    PROTOCOL_FIELDS(id, fixedArray<int32_t>(property4), fixedArray<int32_t>(inventory), skillid)
};

struct SMercenaryData : Record<SMercenaryData> {
    SMercenary baseData;
    SPlayerStatus statusData;    // value 16 is the battle power
    PROTOCOL_FIELDS(baseData, statusData)
};

struct SMercenaryDataList : Record<SMercenaryDataList> {
    std::vector<SMercenaryData> mercenaries;
    PROTOCOL_FIELDS(mercenaries)
};

} // namespace protocol::game_server
