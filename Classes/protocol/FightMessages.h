#pragma once

// Fights decided by the server and replayed by the client, the requests that
// start them, the battle settings and skills, and the battle statistics.

#include <string>
#include <vector>

#include "Classes/protocol/ProtocolBase.h"
#include "Classes/protocol/ProtocolEnums.h"

namespace protocol::game_server {

// --- Records ---------------------------------------------------------------------

struct SFightObjData : Record<SFightObjData> {
    std::string name;
    uint32_t lookId = 0; // <50 character, 50-99 mercenary, >=100 monster figure
    uint32_t level = 0;
    uint32_t hp = 0;     // maximum and starting
    uint32_t mp = 0;
    uint32_t objId = 0;  // the fighter's id within the fight
    PROTOCOL_FIELDS(name, lookId, level, hp, mp, objId)
};

struct SAttackData : Record<SAttackData> {
    uint32_t targetId = 0;
    uint32_t value = 0;
    uint32_t resultType = 0; // ATTACK_RESULT_TYPE
    PROTOCOL_FIELDS(targetId, value, resultType)
};

struct SAddFrameBuff : Record<SAddFrameBuff> {
    uint32_t objId = 0;
    uint32_t buffType = 0;  // FIGHT_BUFF_TYPE
    uint32_t buffTurns = 0; // in the fighter's own turns
    PROTOCOL_FIELDS(objId, buffType, buffTurns)
};

struct SHpMpData : Record<SHpMpData> {
    uint32_t objId = 0;
    uint32_t value = 0;
    uint32_t changeType = 0; // HPMP_RESULT_TYPE
    PROTOCOL_FIELDS(objId, value, changeType)
};

// One step of a fight.
struct SFightFrameData : Record<SFightFrameData> {
    uint32_t turn = 0;
    uint32_t actorId = 0;
    uint32_t skillId = 0;       // or the stopping buff, or the damage of a storm/poison step
    uint32_t skillTargetId = 0; // 0 for a plain attack
    uint32_t frameType = 0;     // FRAME_RESULT_TYPE
    std::vector<SAttackData> attacks;
    std::vector<SAddFrameBuff> buffs;
    std::vector<SHpMpData> hpMpData;     // changes that go with the action
    std::vector<SHpMpData> lateHpMpData; // changes shown after it
    PROTOCOL_FIELDS(turn, actorId, skillId, skillTargetId, frameType, attacks, buffs, hpMpData, lateHpMpData)
};

struct SBossAward : Record<SBossAward> {
    uint32_t itemTemplateId = 0;
    uint32_t count = 0;
    PROTOCOL_FIELDS(itemTemplateId, count)
};

struct SFightResult : Record<SFightResult> {
    uint32_t resultCode = 0; // the hundreds choose the fight view
    uint32_t exp = 0;
    uint32_t money = 0;
    // Template id in bits 0-23, colour in bits 28-30, bit 31 sold at once.
    std::vector<uint32_t> dropItems;
    std::vector<uint32_t> boxItems;
    uint32_t waitSteps = 0;
    std::vector<SBossAward> bossAwards;
    PROTOCOL_FIELDS(resultCode, exp, money, dropItems, boxItems, waitSteps, bossAwards)
};

struct StatisticInfo : Record<StatisticInfo> {
    uint32_t winCount = 0;
    uint32_t fightCount = 0;
    uint32_t totalSeconds = 0;
    uint32_t equipDropCount = 0;
    uint32_t money = 0;
    uint64_t exp = 0;
    PROTOCOL_FIELDS(winCount, fightCount, totalSeconds, equipDropCount, money, exp)
};

// --- Client to server ------------------------------------------------------------

struct C2S_DropItem : Message<C2S_DropItem, 19> {
    uint64_t targetId = 0; // the boss to sweep
    PROTOCOL_FIELDS(targetId)
};

struct C2S_RequestFight : Message<C2S_RequestFight, 48> {
    uint32_t fightType = 0; // FIGHT_BATTLE_TYPE
    uint32_t targetId = 0;  // the boss; 0 for a quick battle
    PROTOCOL_FIELDS(fightType, targetId)
};

struct C2S_ChangeMap : Message<C2S_ChangeMap, 56> {
    uint32_t mapId = 0;
    PROTOCOL_FIELDS(mapId)
};

struct C2S_QueryStatistics : Message<C2S_QueryStatistics, 57> {
    PROTOCOL_FIELDS()
};

struct C2S_SetSkill : Message<C2S_SetSkill, 71> {
    std::vector<uint32_t> skillIds; // in slot order
    PROTOCOL_FIELDS(skillIds)
};

struct C2S_UpdateBattleSet : Message<C2S_UpdateBattleSet, 72> {
    uint32_t battleSet = 0; // option bits of the battle settings dialog
    PROTOCOL_FIELDS(battleSet)
};

struct C2S_SetSkillOrder : Message<C2S_SetSkillOrder, 75> {
    uint32_t skillOrder = 0;
    PROTOCOL_FIELDS(skillOrder)
};

struct C2S_BuyTimes : Message<C2S_BuyTimes, 110> {
    uint32_t buyType = 0;
    PROTOCOL_FIELDS(buyType)
};

// --- Server to client ------------------------------------------------------------

struct S2C_SyncFightData : Message<S2C_SyncFightData, 42> {
    std::vector<SFightObjData> ownSide; // the player first, then its mercenary
    std::vector<SFightObjData> enemySide;
    std::vector<SFightFrameData> frames;
    SFightResult fightResult;
    uint32_t turnBase = 0;
    PROTOCOL_FIELDS(ownSide, enemySide, frames, fightResult, turnBase)
};

struct S2C_AnswerStatistics : Message<S2C_AnswerStatistics, 59> {
    StatisticInfo statistics;
    PROTOCOL_FIELDS(statistics)
};

struct S2C_SetSkill : Message<S2C_SetSkill, 65> {
    std::vector<uint32_t> skillIds;
    PROTOCOL_FIELDS(skillIds)
};

// A fight joined while under way: the steps already played, then the fight.
struct S2C_SyncInitFightData : Message<S2C_SyncInitFightData, 69> {
    uint32_t playedFrames = 0;
    std::vector<SFightObjData> ownSide;
    std::vector<SFightObjData> enemySide;
    std::vector<SFightFrameData> frames;
    SFightResult fightResult;
    uint32_t turnBase = 0;
    PROTOCOL_FIELDS(playedFrames, ownSide, enemySide, frames, fightResult, turnBase)
};

} // namespace protocol::game_server
