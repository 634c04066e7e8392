#pragma once

// Guild messages (every identifier says "faction"): creating, listing,
// searching and joining a guild, the guild's own data and announcement, the
// members with appointments, kick-out and leaving, the guild shop, the daily
// sign-in, the join condition, the ranking, the guild boss battle and the
// manor battle.
//
// The classes are their field lists. The few functions on them are the
// computations the guild screens make from a message's own fields (text keys
// for result codes, the boss panel's numbers, the typed guild id); they touch
// no screen and no player data.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/protocol/ProtocolBase.h"
#include "Classes/protocol/ProtocolEnums.h"

namespace protocol::game_server {

// --- Records ---------------------------------------------------------------------

// One guild in a list or in the ranking.
struct SFactionInfo : Record<SFactionInfo> {
    uint64_t factionId = 0;
    std::string name;
    uint32_t memberCount = 0;
    uint32_t level = 0;
    uint32_t extraNumberA = 0; // carried, not read
    uint32_t extraNumberB = 0; // carried, not read
    std::string leaderName;
    PROTOCOL_FIELDS(factionId, name, memberCount, level, extraNumberA, extraNumberB, leaderName)
};

// The player's own guild.
struct SFactionInfoClient : Record<SFactionInfoClient> {
    uint64_t factionId = 0;
    std::string name;
    uint32_t level = 0;         // key of the guild level table
    std::string announcement;
    uint32_t exp = 0;           // towards the next level
    uint32_t memberCount = 0;
    uint32_t extraNumber = 0;   // kept, not read
    uint32_t joinCondition = 0; // minimum battle power to join
    std::string leaderName;
    PROTOCOL_FIELDS(factionId, name, level, announcement, exp, memberCount, extraNumber, joinCondition,
                    leaderName)

    // The id is shown (and typed into a search) as two 32-bit numbers.
    uint32_t factionIdHigh() const { return static_cast<uint32_t>(factionId >> 32); }
    uint32_t factionIdLow() const { return static_cast<uint32_t>(factionId); }
};

// One member of the player's guild.
struct SFactionMemberInfo : Record<SFactionMemberInfo> {
    uint64_t roleId = 0;
    uint32_t score = 0;
    uint32_t post = 0; // FACTION_CAREER
    std::string name;
    uint32_t level = 0;
    uint32_t battlePower = 0;
    PROTOCOL_FIELDS(roleId, score, post, name, level, battlePower)

    // The name as the screens show it: the part after the first "_", if any.
    std::string displayName() const
    {
        const std::size_t mark = name.find('_');
        return mark == std::string::npos ? name : name.substr(mark + 1);
    }
};

// One line of the boss damage ranking.
struct SFactionBossBattleRankItem : Record<SFactionBossBattleRankItem> {
    uint32_t level = 0;
    uint32_t damage = 0;
    uint32_t damagePercent = 0; // whole percent of the boss's damage
    std::string name;
    PROTOCOL_FIELDS(level, damage, damagePercent, name)
};

// One guild-shop slot.
struct SFactionShopItem : Record<SFactionShopItem> {
    uint32_t itemTemplateId = 0; // 0 ends the offer
    uint32_t buyLimit = 0;       // how many more the player may buy
    uint32_t price = 0;          // in contribution points
    PROTOCOL_FIELDS(itemTemplateId, buyLimit, price)
};

// --- List, creation, search and joining -------------------------------------------

struct C2S_CreateFaction : Message<C2S_CreateFaction, 37> {
    std::string name;
    PROTOCOL_FIELDS(name)
};

// Which value the creation failure text takes, from the guild creation table.
enum class CreateFactionTextArg { None, RequiredLevel, RequiredDiamond };

struct S2C_CreateFaction : Message<S2C_CreateFaction, 44> {
    uint32_t result = 0; // CREATE_FACTION_RESULT
    uint64_t factionId = 0;
    std::string name;    // carried, not read
    PROTOCOL_FIELDS(result, factionId, name)

    // Only CREATE_FACTION_RESULT_OK is a success; a code the client does not
    // know is a failure with no text of its own (the handler reports it).
    bool succeeded() const { return result == CREATE_FACTION_RESULT_OK; }
    // The string-table key of a known failure; null for success and for an
    // unknown code.
    const char* failureTextKey() const
    {
        switch (result) {
        case CREATE_FACTION_RESULT_MEMBER_OF_ANOTHER_FACTION: return "SD2_CREATE_FACTION_MEMBER_OF_ANOTHER_FACTION";
        case CREATE_FACTION_RESULT_NOT_ENOUGH_LEVEL: return "SD2_CREATE_FACTION_NOT_ENOUGH_LEVEL";
        case CREATE_FACTION_RESULT_NOT_ENOUGH_MONEY: return "SD2_CREATE_FACTION_NOT_ENOUGH_MONEY";
        case CREATE_FACTION_RESULT_DATABASE_ERROR: return "SD2_CREATE_FACTION_DATABASE_ERROR";
        case CREATE_FACTION_RESULT_TOO_MANY_FACTION: return "SD2_CREATE_FACTION_TOO_MANY_FACTION";
        case CREATE_FACTION_RESULT_NAME_DUPLICATE: return "SD2_CREATE_FACTION_NAME_DUPLICATE";
        case CREATE_FACTION_RESULT_NAME_TOO_LONG: return "SD2_FACTION_NameTooLong";
        default: return nullptr;
        }
    }
    CreateFactionTextArg failureTextArg() const
    {
        switch (result) {
        case CREATE_FACTION_RESULT_NOT_ENOUGH_LEVEL: return CreateFactionTextArg::RequiredLevel;
        case CREATE_FACTION_RESULT_NOT_ENOUGH_MONEY: return CreateFactionTextArg::RequiredDiamond;
        default: return CreateFactionTextArg::None;
        }
    }
};

struct C2S_RequestFactionList : Message<C2S_RequestFactionList, 38> {
    PROTOCOL_FIELDS()
};

struct S2C_FactionInfoList : Message<S2C_FactionInfoList, 45> {
    std::vector<SFactionInfo> factions; // in display order
    PROTOCOL_FIELDS(factions)
};

// Searches one guild by its id, typed as "<high>-<low>".
struct C2S_FactionSearch : Message<C2S_FactionSearch, 109> {
    uint32_t idHigh = 0;
    uint32_t idLow = 0;
    PROTOCOL_FIELDS(idHigh, idLow)
};

struct C2S_RequestJoinFaction : Message<C2S_RequestJoinFaction, 39> {
    uint64_t factionId = 0;
    PROTOCOL_FIELDS(factionId)
};

struct S2C_RequestJoinFaction : Message<S2C_RequestJoinFaction, 53> {
    uint64_t factionId = 0; // the guild the player has joined
    PROTOCOL_FIELDS(factionId)
};

// --- The player's guild, announcement, join condition and sign-in -------------------

struct C2S_RequestFactionBaseData : Message<C2S_RequestFactionBaseData, 40> {
    PROTOCOL_FIELDS()
};

struct S2C_FactionDataBase : Message<S2C_FactionDataBase, 46> {
    SFactionInfoClient info;
    PROTOCOL_FIELDS(info)
};

struct C2S_FactionChangeAnnouncement : Message<C2S_FactionChangeAnnouncement, 42> {
    std::string announcement;
    PROTOCOL_FIELDS(announcement)
};

struct S2C_FactionChangeAnnouncement : Message<S2C_FactionChangeAnnouncement, 48> {
    std::string announcement;
    PROTOCOL_FIELDS(announcement)
};

struct C2S_FactionSetJoinCondition : Message<C2S_FactionSetJoinCondition, 54> {
    uint32_t minBattlePower = 0;
    PROTOCOL_FIELDS(minBattlePower)
};

struct S2C_FactionSetJoinCondition : Message<S2C_FactionSetJoinCondition, 57> {
    uint32_t minBattlePower = 0;
    PROTOCOL_FIELDS(minBattlePower)
};

struct C2S_FactionSign : Message<C2S_FactionSign, 47> {
    PROTOCOL_FIELDS()
};

// --- Members, appointment, kick-out and leaving --------------------------------------

struct S2C_FactionMemberList : Message<S2C_FactionMemberList, 47> {
    std::vector<SFactionMemberInfo> members;
    PROTOCOL_FIELDS(members)

    // Indexes of the members in the order the member dialog shows them: the
    // first leader, then every vice leader, then every member, each group in
    // received order.
    std::vector<std::size_t> displayOrder() const
    {
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (members[i].post == FACTION_CAREER_PRESIDENT) {
                order.push_back(i);
                break;
            }
        }
        for (uint32_t post : {uint32_t(FACTION_CAREER_VICE_PRESIDENT), uint32_t(FACTION_CAREER_CIVILIAN)}) {
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (members[i].post == post)
                    order.push_back(i);
            }
        }
        return order;
    }
};

// post 2 hands the leadership over, 1 makes a vice leader, 0 takes it back.
struct C2S_FactionAppoint : Message<C2S_FactionAppoint, 44> {
    uint64_t roleId = 0;
    uint32_t post = 0; // FACTION_CAREER
    PROTOCOL_FIELDS(roleId, post)
};

struct S2C_FactionAppoint : Message<S2C_FactionAppoint, 50> {
    uint64_t roleId = 0;
    uint32_t post = 0;        // FACTION_CAREER
    uint32_t extraNumber = 0; // carried, not read
    std::string extraText;    // carried, not read
    PROTOCOL_FIELDS(roleId, post, extraNumber, extraText)
};

struct C2S_FactionKickOut : Message<C2S_FactionKickOut, 51> {
    uint64_t roleId = 0;
    PROTOCOL_FIELDS(roleId)
};

struct S2C_FactionKickOut : Message<S2C_FactionKickOut, 56> {
    uint64_t roleId = 0;
    uint32_t extraNumber = 0; // carried, not read
    std::string extraText;    // carried, not read
    PROTOCOL_FIELDS(roleId, extraNumber, extraText)
};

struct C2S_FactionExit : Message<C2S_FactionExit, 43> {
    PROTOCOL_FIELDS()
};

// A character left the guild (the player, or someone else).
struct S2C_FactionExit : Message<S2C_FactionExit, 49> {
    uint64_t roleId = 0;
    uint32_t extraNumber = 0; // carried, not read
    std::string extraText;    // carried, not read
    uint64_t reason = 0;      // 1 kicked out, 2 and 3 the guild was dismissed
    std::string extraText2;   // carried, not read
    PROTOCOL_FIELDS(roleId, extraNumber, extraText, reason, extraText2)

    // The text shown to the player who left; null (nothing shown) for any
    // other reason.
    const char* reasonTextKey() const
    {
        switch (reason) {
        case 1: return "SD_KICK_CLUB_TIP";
        case 2: return "SD_DISMISS_CLUB_TIP2";
        case 3: return "SD_DISMISS_CLUB_TIP1";
        default: return nullptr;
        }
    }
};

// --- Guild shop ----------------------------------------------------------------------

struct C2S_RequestFactionShop : Message<C2S_RequestFactionShop, 58> {
    PROTOCOL_FIELDS()
};

struct S2C_FactionShopItems : Message<S2C_FactionShopItems, 51> {
    static constexpr std::size_t kShownSlots = 6;

    uint32_t shopKey = 0; // echoed in every purchase
    std::vector<SFactionShopItem> items;
    uint32_t contribution = 0; // the player's spendable contribution
    PROTOCOL_FIELDS(shopKey, items, contribution)

    // How many items the shop shows: at most six, and none from the first
    // item with template id 0 on.
    std::size_t shownCount() const
    {
        std::size_t n = 0;
        while (n < items.size() && n < kShownSlots && items[n].itemTemplateId != 0)
            ++n;
        return n;
    }
};

struct C2S_BuyFactionShopItem : Message<C2S_BuyFactionShopItem, 46> {
    uint32_t shopKey = 0;
    uint32_t itemTemplateId = 0;
    PROTOCOL_FIELDS(shopKey, itemTemplateId)
};

struct S2C_BuyFactionShopItem : Message<S2C_BuyFactionShopItem, 66> {
    int32_t result = 0;
    uint32_t contribution = 0; // the contribution left, whatever the result
    PROTOCOL_FIELDS(result, contribution)

    // The text of the result; null (nothing shown) for a negative code the
    // client does not know.
    const char* resultTextKey() const
    {
        if (result > 0)
            return "SD02_FACTION_SHOP_BUY_ITEM_BACKPACK_FULL";
        switch (result) {
        case 0: return "SD02_FACTION_SHOP_BUY_ITEM_OK";
        case -5: return "SD02_FACTION_SHOP_BUY_ITEM_LIMITED";
        case -4: return "SD02_FACTION_SHOP_BUY_ITEM_NOT_ENOUGH_CONTRIBUTION";
        case -3:
        case -2: return "SD02_FACTION_SHOP_BUY_ITEM_NOT_EXISTS";
        default: return nullptr;
        }
    }
};

// One shop slot changed: slot `slot` (0-based) shows the item's new buyLimit.
struct S2C_FactionShopItem : Message<S2C_FactionShopItem, 95> {
    uint32_t extraNumber = 0; // carried, not read
    uint32_t slot = 0;
    SFactionShopItem item;
    PROTOCOL_FIELDS(extraNumber, slot, item)
};

// --- Ranking -------------------------------------------------------------------------

struct C2S_RequestFactionRankList : Message<C2S_RequestFactionRankList, 55> {
    PROTOCOL_FIELDS()
};

struct S2C_FactionRankList : Message<S2C_FactionRankList, 58> {
    std::vector<SFactionInfo> factions; // best first; rank = 1-based position
    PROTOCOL_FIELDS(factions)
};

// --- Guild boss battle -----------------------------------------------------------------

struct S2C_FactionBossBattleInfo : Message<S2C_FactionBossBattleInfo, 62> {
    uint32_t bossLevel = 0;
    uint32_t contribution = 0; // rate in percent << 20 | the player's contribution
    uint32_t timeLeft = 0;     // seconds
    uint32_t bossHp = 0;
    uint32_t bossHpMax = 0;
    int32_t state = 0;         // 0 can be opened, 1 runs (join), 2 can be watched
    uint32_t encourageCount = 0;
    PROTOCOL_FIELDS(bossLevel, contribution, timeLeft, bossHp, bossHpMax, state, encourageCount)

    // The top 12 bits: the contribution rate in percent (100 is the plain rate).
    uint32_t contributionRate() const { return contribution >> 20; }
    // The low 20 bits: the player's contribution.
    uint32_t contributionPoints() const { return contribution & 0xFFFFFu; }
    // Any rate but exactly 100 is shown with the VIP text and its factor.
    bool contributionIsVip() const { return contributionRate() != 100; }
    double contributionFactor() const { return contributionRate() / 100.0; }

    // The boss bar's fill in whole percent, 0 to 100. Computed in 64 bits so
    // a large hit-point count cannot overflow; a zero maximum gives 0 (the
    // bar is hidden) and a current value above the maximum gives a full bar.
    uint32_t bossHpPercent() const
    {
        if (bossHpMax == 0)
            return 0;
        const uint64_t percent = uint64_t(bossHp) * 100u / bossHpMax;
        return percent > 100 ? 100u : static_cast<uint32_t>(percent);
    }
};

struct C2S_FactionOpenBossBattle : Message<C2S_FactionOpenBossBattle, 62> {
    bool useCrystal = false; // true once the player agreed to pay crystals
    PROTOCOL_FIELDS(useCrystal)
};

// The free openings are used up; opening now costs crystalCost crystals.
struct S2C_FactionOpenBossTimesLimit : Message<S2C_FactionOpenBossTimesLimit, 67> {
    uint32_t crystalCost = 0;
    PROTOCOL_FIELDS(crystalCost)
};

struct C2S_FactionJoinBossBattle : Message<C2S_FactionJoinBossBattle, 61> {
    PROTOCOL_FIELDS()
};

struct C2S_FactionBossBattleEncourage : Message<C2S_FactionBossBattleEncourage, 74> {
    PROTOCOL_FIELDS()
};

struct C2S_FactionBossDamageRank : Message<C2S_FactionBossDamageRank, 63> {
    PROTOCOL_FIELDS()
};

struct S2C_FactionBossDamageRank : Message<S2C_FactionBossDamageRank, 63> {
    std::vector<SFactionBossBattleRankItem> ranking; // best first
    PROTOCOL_FIELDS(ranking)
};

// --- Manor battle ----------------------------------------------------------------------

struct C2S_FactionBattleHome : Message<C2S_FactionBattleHome, 117> {
    PROTOCOL_FIELDS()
};

struct S2C_SyncFactionBattleHome : Message<S2C_SyncFactionBattleHome, 100> {
    uint32_t activeValue = 0;
    uint32_t powerLevel = 0;
    uint32_t agilityLevel = 0;
    uint32_t intellectLevel = 0;
    uint32_t enduranceLevel = 0;
    uint32_t state = 0;       // FACTION_MANOR_STATUS
    uint32_t secondsLeft = 0; // in the current state
    uint32_t manorId = 0;     // key of the manor table
    uint32_t encourageCount = 0;
    std::string opponentName;
    uint32_t opponentInfoA = 0;
    uint32_t opponentInfoB = 0;
    PROTOCOL_FIELDS(activeValue, powerLevel, agilityLevel, intellectLevel, enduranceLevel, state, secondsLeft,
                    manorId, encourageCount, opponentName, opponentInfoA, opponentInfoB)

    // The time left as whole hours and the minutes beyond them.
    uint32_t hoursLeft() const { return secondsLeft / 3600; }
    uint32_t minutesLeft() const { return secondsLeft % 3600 / 60; }
};

// property: 0 power, 1 agility, 2 intellect, 3 endurance.
struct C2S_FactionPropertyLevelUp : Message<C2S_FactionPropertyLevelUp, 118> {
    uint32_t property = 0;
    PROTOCOL_FIELDS(property)
};

struct C2S_FactionBattleSearch : Message<C2S_FactionBattleSearch, 119> {
    PROTOCOL_FIELDS()
};

struct C2S_FactionBattleChallenge : Message<C2S_FactionBattleChallenge, 120> {
    PROTOCOL_FIELDS()
};

struct C2S_FactionBattleJoin : Message<C2S_FactionBattleJoin, 121> {
    PROTOCOL_FIELDS()
};

struct C2S_FactionBattleEncourage : Message<C2S_FactionBattleEncourage, 122> {
    PROTOCOL_FIELDS()
};

// Something happened in the manor battle; the id alone.
struct S2C_FactionBattleEventNotify : Message<S2C_FactionBattleEventNotify, 103> {
    PROTOCOL_FIELDS()
};

} // namespace protocol::game_server
