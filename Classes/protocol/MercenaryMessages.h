#pragma once

// Mercenaries (the list, equipment, properties, training and skills), the
// achievements with their awards and the root layer's notice counters, the
// group fight and its teams, the news, the self-introduction, the building
// and remaking of equipment, and the gift code card. The mercenary records
// themselves are in PlayerRecords.h, shared with the character data.
//
// The classes are their field lists. The few functions here are the
// computations the screens make from a message's own fields (the training
// target, a team member's picture, the news date and whether to show it);
// they touch no screen and no player data.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/item/ItemBase.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/PlayerRecords.h"
#include "Classes/protocol/ProtocolBase.h"
#include "Classes/protocol/ProtocolEnums.h"

namespace protocol::game_server {

// --- Records ---------------------------------------------------------------------

// One achievement with its award.
struct SAchievementItem : Record<SAchievementItem> {
    uint32_t achievementId = 0;
    uint32_t itemTemplateId = 0; // the award's icon; 0 none
    bool canTake = false;
    std::string description;     // first text line
    std::string awardText;       // second text line
    PROTOCOL_FIELDS(achievementId, itemTemplateId, canTake, description, awardText)
};

// One member of a group-fight team; the first of a list is the leader.
struct GroupTeamerInfo : Record<GroupTeamerInfo> {
    std::string name;
    uint64_t roleId = 0;
    uint32_t raceSex = 0; // RACE_TYPE * 100 + SEX_TYPE
    uint32_t battlePower = 0;
    uint32_t level = 0;
    std::vector<uint32_t> skills;
    PROTOCOL_FIELDS(name, roleId, raceSex, battlePower, level, skills)

    uint32_t race() const { return raceSex / 100; }
    uint32_t sex() const { return raceSex % 100; }
    // The head picture's number: sex + race * 2, with pictures 1 and 3
    // exchanged.
    uint32_t headPictureIndex() const
    {
        const uint32_t index = sex() + race() * 2;
        return index == 1 ? 3u : index == 3 ? 1u : index;
    }
};

// Carried with the news; the client keeps the layout and reads nothing.
struct NewsAward : Record<NewsAward> {
    uint32_t awardNumberA = 0;
    uint32_t awardNumberB = 0;
    uint32_t awardNumberC = 0;
    uint32_t awardNumberD = 0;
    uint32_t awardNumberE = 0;
    uint32_t awardNumberF = 0;
    uint32_t awardNumberG = 0;
    uint32_t awardNumberH = 0;
    uint32_t awardListA[3] = {};
    uint32_t awardListB[3] = {};
    PROTOCOL_FIELDS(awardNumberA, awardNumberB, awardNumberC, awardNumberD, awardNumberE, awardNumberF,
                    awardNumberG, awardNumberH, fixedArray<int32_t>(awardListA), fixedArray<int32_t>(awardListB))
};

// --- Mercenaries -----------------------------------------------------------------------

// New mercenaries, appended to the player's list.
struct S2C_MercenaryAdd : Message<S2C_MercenaryAdd, 72> {
    SMercenaryDataList mercenaries;
    PROTOCOL_FIELDS(mercenaries)
};

struct C2S_SetCurrentMercenary : Message<C2S_SetCurrentMercenary, 77> {
    uint32_t mercenaryId = 0;
    PROTOCOL_FIELDS(mercenaryId)
};

struct C2S_MercenaryPutOnEquip : Message<C2S_MercenaryPutOnEquip, 84> {
    uint32_t mercenaryId = 0;
    uint64_t itemUniqueId = 0;
    PROTOCOL_FIELDS(mercenaryId, itemUniqueId)
};

struct C2S_MercenaryTakeEquip : Message<C2S_MercenaryTakeEquip, 85> {
    uint32_t mercenaryId = 0;
    uint64_t itemUniqueId = 0;
    PROTOCOL_FIELDS(mercenaryId, itemUniqueId)
};

// Slot `slot` of the mercenary's inventory now holds the item (0 empty).
struct S2C_UpdateMercenaryEquip : Message<S2C_UpdateMercenaryEquip, 77> {
    static constexpr uint32_t kSlots = 4;

    uint32_t mercenaryId = 0;
    uint32_t slot = 0; // 0 to 3; other values are ignored
    uint64_t itemUniqueId = 0;
    PROTOCOL_FIELDS(mercenaryId, slot, itemUniqueId)

    bool hasValidSlot() const { return slot < kSlots; }
};

// Each change sets the mercenary's ability value of that type.
struct S2C_MercenaryAbilityChange : Message<S2C_MercenaryAbilityChange, 71> {
    uint32_t mercenaryId = 0;
    std::vector<AbilityModify> changes;
    PROTOCOL_FIELDS(mercenaryId, changes)
};

struct S2C_MercenaryUpdateProp4 : Message<S2C_MercenaryUpdateProp4, 79> {
    uint32_t mercenaryId = 0;
    uint32_t property4[4] = {};
    PROTOCOL_FIELDS(mercenaryId, fixedArray<int32_t>(property4))
};

struct C2S_MercenarySetSkill : Message<C2S_MercenarySetSkill, 112> {
    uint32_t mercenaryId = 0;
    uint32_t skillId = 0;
    PROTOCOL_FIELDS(mercenaryId, skillId)
};

struct S2C_MercenarySetSkill : Message<S2C_MercenarySetSkill, 96> {
    uint32_t mercenaryId = 0;
    uint32_t skillId = 0;
    PROTOCOL_FIELDS(mercenaryId, skillId)
};

// Trains a mercenary with one of the training options.
struct C2S_MercenaryEnforce : Message<C2S_MercenaryEnforce, 86> {
    uint32_t target = 0; // see setTraining
    uint32_t option = 0;
    PROTOCOL_FIELDS(target, option)

    // Option 0 carries the mercenary id plus 100000, or plus 1000000 for ten
    // trainings at once; any other option carries the mercenary id.
    void setTraining(uint32_t mercenaryId, uint32_t trainingOption, bool tenTimes)
    {
        option = trainingOption;
        target = trainingOption != 0 ? mercenaryId : mercenaryId + (tenTimes ? 1000000u : 100000u);
    }
};

// A code equal to the trained mercenary's id carries the training result;
// the other codes are the constants below.
struct S2C_MercenaryEnforce : Message<S2C_MercenaryEnforce, 78> {
    static constexpr uint32_t kMayTrainAgain = 999;
    static constexpr uint32_t kNextTrainingFree = 1000;  // "YBFZ_NAME_ENFORCE_FREE"
    static constexpr uint32_t kNextTrainingCosts = 1001; // "YBFZ_NAME_ENFORCE_200"

    uint32_t code = 0;
    uint32_t property4[4] = {};
    PROTOCOL_FIELDS(code, fixedArray<int32_t>(property4))
};

// 1000 when the training dialog opens; the mercenary id when the player
// accepts a training result.
struct C2S_MercenaryEnforceOk : Message<C2S_MercenaryEnforceOk, 87> {
    static constexpr uint32_t kDialogOpened = 1000;

    uint32_t code = 0;
    PROTOCOL_FIELDS(code)
};

// --- Achievements and notices ---------------------------------------------------------------

struct C2S_RequestAchievementList : Message<C2S_RequestAchievementList, 115> {
    PROTOCOL_FIELDS()
};

struct S2C_SyncSAchievementItem : Message<S2C_SyncSAchievementItem, 97> {
    std::vector<SAchievementItem> items; // in display order
    PROTOCOL_FIELDS(items)
};

struct C2S_RequestAchievementAward : Message<C2S_RequestAchievementAward, 99> {
    uint32_t achievementId = 0;
    PROTOCOL_FIELDS(achievementId)
};

// The award was taken: the entry leaves the list.
struct S2C_SyncAchievementAward : Message<S2C_SyncAchievementAward, 88> {
    uint32_t extraNumber = 0; // carried, not read
    uint64_t extraValue = 0;  // carried, not read
    uint32_t achievementId = 0;
    PROTOCOL_FIELDS(extraNumber, extraValue, achievementId)
};

// A notice for the root layer; the type says which (other types do nothing).
struct S2C_SyncAchievementCounter : Message<S2C_SyncAchievementCounter, 86> {
    enum Type : uint32_t {
        kAchievementMarker = 1,
        kGuildBossOpenMarker = 2,
        kQuickBattleCost = 3,
        kWinRate = 4,
        kToBeStrong = 5,
        kPayActivityTips = 6,
        kLabaMan = 7,
        kLabaHero = 8,
        kLabaCity = 9,
        kNewAbilityTip = 10,
    };

    uint32_t type = 0;
    uint64_t value = 0;
    uint32_t extraNumber = 0; // carried, not read
    PROTOCOL_FIELDS(type, value, extraNumber)

    // The value is used as its low 32 bits.
    uint32_t value32() const { return static_cast<uint32_t>(value); }
};

// Kept by the main scene's global state.
struct S2C_AchievementNextServerOpenDay : Message<S2C_AchievementNextServerOpenDay, 89> {
    uint32_t day = 0;
    PROTOCOL_FIELDS(day)
};

// --- Group fight ---------------------------------------------------------------------------

struct C2S_OpenGroupFight : Message<C2S_OpenGroupFight, 98> {
    PROTOCOL_FIELDS()
};

struct S2C_OpenGroupFight : Message<S2C_OpenGroupFight, 85> {
    uint32_t inFight = 0;     // not 0 while the fight runs
    uint32_t teamState = 0;   // in a fight: the round shown; else 0 join, 1 cancel, 2 members, 3 leader
    uint32_t secondsLeft = 0; // until the fight
    PROTOCOL_FIELDS(inFight, teamState, secondsLeft)

    // The time until the fight as "hh:mm:ss".
    std::string countdownText() const
    {
        char text[32];
        std::snprintf(text, sizeof text, "%02u:%02u:%02u", secondsLeft / 3600, secondsLeft % 3600 / 60,
                      secondsLeft % 60);
        return text;
    }
};

struct C2S_JionGroupTeam : Message<C2S_JionGroupTeam, 100> {
    PROTOCOL_FIELDS()
};

struct C2S_CreateGroupTeam : Message<C2S_CreateGroupTeam, 101> {
    PROTOCOL_FIELDS()
};

struct C2S_QuitGroupTeam : Message<C2S_QuitGroupTeam, 102> {
    PROTOCOL_FIELDS()
};

struct C2S_RequestGroupTeamer : Message<C2S_RequestGroupTeamer, 104> {
    PROTOCOL_FIELDS()
};

struct S2C_RequestGroupTeamer : Message<S2C_RequestGroupTeamer, 91> {
    std::vector<GroupTeamerInfo> members; // leader first
    PROTOCOL_FIELDS(members)
};

struct C2S_KickGroupTeamer : Message<C2S_KickGroupTeamer, 103> {
    uint64_t roleId = 0;
    PROTOCOL_FIELDS(roleId)
};

// --- News, self-introduction and gift code ------------------------------------------------

struct C2S_RequestShowNews : Message<C2S_RequestShowNews, 96> {
    PROTOCOL_FIELDS()
};

struct S2C_UpdateNews : Message<S2C_UpdateNews, 39> {
    uint32_t newsId = 0; // year * 1000000 + month * 10000 + day * 100 + serial
    std::string text;
    bool extraFlag = false; // carried, not read
    NewsAward award;        // carried, not read
    PROTOCOL_FIELDS(newsId, text, extraFlag, award)

    // The post date encoded in the id (the serial is not shown).
    uint32_t postYear() const { return newsId / 1000000; }
    uint32_t postMonth() const { return newsId % 1000000 / 10000; }
    uint32_t postDay() const { return newsId % 10000 / 100; }

    // Whether the news is shown, given the player's news-check flag and kept
    // news id, and the flag and id kept afterwards.
    struct Showing {
        bool show;
        bool newsCheck;
        uint32_t keptId;
    };
    Showing showing(bool newsCheck, uint32_t keptId) const
    {
        if (newsCheck && keptId == 0)
            return {false, true, 1};
        if (newsCheck && keptId == newsId)
            return {false, true, keptId};
        return {true, true, newsId};
    }
};

struct C2S_UpdateSelfIntroduce : Message<C2S_UpdateSelfIntroduce, 93> {
    std::string text; // as typed; may be empty
    PROTOCOL_FIELDS(text)
};

struct S2C_UpdateSelfIntroduce : Message<S2C_UpdateSelfIntroduce, 83> {
    std::string text;
    PROTOCOL_FIELDS(text)
};

struct C2S_UseCard : Message<C2S_UseCard, 105> {
    std::string code; // the gift code as typed
    PROTOCOL_FIELDS(code)
};

// --- Equipment building --------------------------------------------------------------------

struct C2S_BuildEquip : Message<C2S_BuildEquip, 65> {
    enum Mode : uint32_t {
        kAskWaiting = 0,   // ask for the equipment waiting to be built
        kRefresh = 1,      // refresh it
        kBuild = 2,        // build it paying remake points
        kBuildCristal = 3, // build it paying diamonds for the missing points
    };

    uint32_t mode = 0;
    PROTOCOL_FIELDS(mode)
};

// The equipment waiting to be built.
struct S2C_RefreshWaitBuildEquip : Message<S2C_RefreshWaitBuildEquip, 64> {
    ItemPtr item;
    PROTOCOL_FIELDS(item)
};

// Melts the items placed in the six remake slots, in slot order.
struct C2S_RemakeEquip : Message<C2S_RemakeEquip, 64> {
    std::vector<uint64_t> itemUniqueIds;
    PROTOCOL_FIELDS(itemUniqueIds)
};

} // namespace protocol::game_server
