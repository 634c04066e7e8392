#pragma once

// Messages of logging in, creating and deleting a character, the full
// character data, the incremental player-state updates, the keepalive,
// payment and the JSON side channel.

#include <set>
#include <string>
#include <vector>

#include "Classes/item/ItemBase.h"
#include "Classes/protocol/PlayerRecords.h"
#include "Classes/protocol/ProtocolBase.h"
#include "Classes/protocol/ProtocolEnums.h"

namespace protocol::game_server {

// --- Records ---------------------------------------------------------------------

// The package data (versioned: 3 fields; fewer fail the decode).
struct SPlayerPackageData : VersionedRecord<SPlayerPackageData, ShortRecord::Fail> {
    std::set<uint64_t> firstIdSet;
    uint64_t equipment[EQUIPMENT_TYPE_MAX_SIZE] = {}; // worn equipment unique ids; 0 empty
    std::set<uint64_t> secondIdSet;
    PROTOCOL_FIELDS(firstIdSet, fixedArray<int32_t>(equipment), secondIdSet)
};

struct SPlayerFullData : Record<SPlayerFullData> {
    SPlayerBaseData playerBaseData;
    SPlayerPackageData packageData;
    PROTOCOL_FIELDS(playerBaseData, packageData)
};

// The four item lists, in PACKAGE_TYPE order.
struct SPlayerPackage : Record<SPlayerPackage> {
    std::vector<ItemPtr> backpack;
    std::vector<ItemPtr> inventory;
    std::vector<ItemPtr> warehouse;
    std::vector<ItemPtr> mercenaryEuqip; // equipment worn by mercenaries
    PROTOCOL_FIELDS(backpack, inventory, warehouse, mercenaryEuqip)
};

struct PropModify : Record<PropModify> {
    uint32_t propType = 0; // SYNC_PROP_TYPE
    int64_t value = 0;
    PROTOCOL_FIELDS(propType, value)
};

struct ItemModify : Record<ItemModify> {
    uint32_t packageType = 0; // PACKAGE_TYPE
    uint64_t uniqueId = 0;
    ItemPtr item;             // the new state; null when the item leaves the package
    uint32_t source = 0;      // ITEM_SOURCE
    PROTOCOL_FIELDS(packageType, uniqueId, item, source)
};

struct RelatModify : Record<RelatModify> {
    uint64_t roleId = 0;
    uint32_t relationType = 0; // RELATION_TYPE
    bool relationFlag = false;
    int32_t relationValue = 0;
    PROTOCOL_FIELDS(roleId, relationType, relationFlag, relationValue)
};

struct AbilityModify : Record<AbilityModify> {
    uint32_t abilityType = 0; // ABILITY_TYPE
    uint32_t value = 0;
    PROTOCOL_FIELDS(abilityType, value)
};

// --- Client to server ------------------------------------------------------------

struct C2S_Ping : Message<C2S_Ping, 1> {
    uint32_t counter = 0; // one more for each ping sent
    PROTOCOL_FIELDS(counter)
};

struct C2S_Login : Message<C2S_Login, 2> {
    std::string account;
    std::string password;                // or the saved sign string
    int32_t serverId = 0;
    std::vector<std::string> loginArgs;  // always empty
    std::string clientStamp;             // exactly 16 bytes, agreed with the server
    uint32_t pkgVersion = 0;
    uint32_t netVersion = 0;
    std::string deviceToken;             // empty when there is none
    PROTOCOL_FIELDS(account, password, serverId, loginArgs, clientStamp, pkgVersion, netVersion, deviceToken)
};

struct C2S_CreateChar : Message<C2S_CreateChar, 3> {
    uint32_t sex = 0; // SEX_TYPE
    std::string name;
    uint32_t race = 0; // RACE_TYPE
    PROTOCOL_FIELDS(sex, name, race)
};

struct C2S_DeleteCharacter : Message<C2S_DeleteCharacter, 4> {
    uint64_t roleId = 0; // 0 unless the sender names a character
    PROTOCOL_FIELDS(roleId)
};

struct C2S_QueryCharge : Message<C2S_QueryCharge, 6> {
    uint32_t amount = 0;
    std::string productInfo; // "<product key>-<diamonds>"
    PROTOCOL_FIELDS(amount, productInfo)
};

struct C2S_VerifyIOSReceipt : Message<C2S_VerifyIOSReceipt, 7> {
    std::string transactionId;
    std::string receipt; // binary, exactly as the store returned it
    PROTOCOL_FIELDS(transactionId, receipt)
};

struct C2S_JsonMsg : Message<C2S_JsonMsg, 116> {
    std::string json;
    PROTOCOL_FIELDS(json)
};

// --- Server to client ------------------------------------------------------------

struct S2C_Login : Message<S2C_Login, 2> {
    uint32_t result = 0;       // LOGIN_RESULT
    uint32_t pkgVerServer = 0; // negative as int32: the application must be replaced
    uint32_t apkVerServer = 0;
    std::string updateUrl;
    PROTOCOL_FIELDS(result, pkgVerServer, apkVerServer, updateUrl)
};

struct S2C_CreateChar : Message<S2C_CreateChar, 5> {
    std::string suggestedName;
    PROTOCOL_FIELDS(suggestedName)
};

struct S2C_CharacterData : Message<S2C_CharacterData, 7> {
    SPlayerStatus playerStatus;
    SPlayerFullData playerFullData;
    SPlayerPackage playerPackage;
    SMercenaryDataList mercenaryList;
    uint64_t factionId = 0;
    uint32_t factionCareer = 0; // FACTION_CAREER
    bool hasNewMail = false;
    std::string factionName;
    PROTOCOL_FIELDS(playerStatus, playerFullData, playerPackage, mercenaryList, factionId, factionCareer,
                    hasNewMail, factionName)
};

struct S2C_QueryCharge : Message<S2C_QueryCharge, 8> {
    uint32_t amount = 0; // 0 refuses the payment
    uint64_t roleId = 0;
    std::string roleName;
    std::string callbackInfo;
    std::string chargeUrl;
    PROTOCOL_FIELDS(amount, roleId, roleName, callbackInfo, chargeUrl)
};

struct S2C_VerifyIOSReceipt : Message<S2C_VerifyIOSReceipt, 9> {
    std::string transactionId;
    std::string resultText;
    PROTOCOL_FIELDS(transactionId, resultText)
};

// Only the prompt id is a field: the argument values that follow it (ending
// with a nil) are read straight from the body by the prompt handler.
struct S2C_SendPlayerPromptMessage : Message<S2C_SendPlayerPromptMessage, 10> {
    uint32_t promptId = 0;
    PROTOCOL_FIELDS(promptId)
};

struct S2C_SyncPlayerStatus : Message<S2C_SyncPlayerStatus, 13> {
    uint32_t syncFlags = 0; // 1 marks a quiet update
    std::vector<PropModify> props;
    std::vector<ItemModify> items;
    std::vector<RelatModify> relations;
    std::vector<AbilityModify> abilities;
    PROTOCOL_FIELDS(syncFlags, props, items, relations, abilities)
};

struct S2C_OnCurrencyChange : Message<S2C_OnCurrencyChange, 52> {
    uint32_t changeType = 0; // CurrencyChange_TYPE
    uint32_t amount = 0;
    std::string reason;
    PROTOCOL_FIELDS(changeType, amount, reason)
};

struct S2C_JsonMsg : Message<S2C_JsonMsg, 99> {
    std::string json; // a JSON object, or a script chunk when it starts with a 0 byte
    PROTOCOL_FIELDS(json)
};

} // namespace protocol::game_server
