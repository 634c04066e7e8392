#pragma once

// Requests that act on items and equipment, the mail and chat messages and
// the game-master command, with the server replies among them. Unless stated
// otherwise, uniqueId is the unique id of the item acted on.

#include <string>
#include <vector>

#include "Classes/protocol/ProtocolBase.h"
#include "Classes/protocol/ProtocolEnums.h"

namespace protocol::game_server {

// --- Client to server ------------------------------------------------------------

struct C2S_UseItem : Message<C2S_UseItem, 15> {
    uint64_t uniqueId = 0;
    bool useAll = false; // the whole stack, or one piece
    PROTOCOL_FIELDS(uniqueId, useAll)
};

struct C2S_UseLuckItem : Message<C2S_UseLuckItem, 17> {
    uint64_t uniqueId = 0;
    bool firstFlag = false;
    bool secondFlag = false;
    PROTOCOL_FIELDS(uniqueId, firstFlag, secondFlag)
};

struct C2S_UseItemByTemplate : Message<C2S_UseItemByTemplate, 18> {
    uint32_t firstValue = 0;
    uint32_t secondValue = 0;
    bool useFlag = false;
    PROTOCOL_FIELDS(firstValue, secondValue, useFlag)
};

struct C2S_PutOnEquipment : Message<C2S_PutOnEquipment, 21> {
    uint64_t uniqueId = 0;
    bool firstFlag = false; // the client always sends true, then false
    bool secondFlag = false;
    PROTOCOL_FIELDS(uniqueId, firstFlag, secondFlag)
};

struct C2S_TakeOffEquipment : Message<C2S_TakeOffEquipment, 22> {
    uint64_t uniqueId = 0;
    PROTOCOL_FIELDS(uniqueId)
};

struct C2S_RequestMailList : Message<C2S_RequestMailList, 24> {
    PROTOCOL_FIELDS()
};

struct C2S_DeleteMail : Message<C2S_DeleteMail, 26> {
    uint32_t mailId = 0;
    PROTOCOL_FIELDS(mailId)
};

struct C2S_RequestMemberList : Message<C2S_RequestMemberList, 41> {
    PROTOCOL_FIELDS()
};

struct C2S_ShopSellItem : Message<C2S_ShopSellItem, 49> {
    uint64_t uniqueId = 0;  // 0 for a bulk sale
    uint32_t sellMode = 0;  // 0 a single item, else the bulk-sale choice
    PROTOCOL_FIELDS(uniqueId, sellMode)
};

struct C2S_RefreshEquipProperty : Message<C2S_RefreshEquipProperty, 52> {
    uint64_t uniqueId = 0;
    PROTOCOL_FIELDS(uniqueId)
};

struct C2S_BuyPackageCapacity : Message<C2S_BuyPackageCapacity, 53> {
    PROTOCOL_FIELDS()
};

struct C2S_EnhanceEquip : Message<C2S_EnhanceEquip, 59> {
    uint64_t uniqueId = 0;
    PROTOCOL_FIELDS(uniqueId)
};

struct C2S_SQInheritEquip : Message<C2S_SQInheritEquip, 66> {
    uint64_t uniqueId = 0;
    uint64_t otherUniqueId = 0;
    PROTOCOL_FIELDS(uniqueId, otherUniqueId)
};

struct C2S_SQEatEquip : Message<C2S_SQEatEquip, 67> {
    uint64_t uniqueId = 0;          // the equipment that devours
    std::vector<uint64_t> eatenIds; // the equipment devoured
    PROTOCOL_FIELDS(uniqueId, eatenIds)
};

struct C2S_MakeSlotEquip : Message<C2S_MakeSlotEquip, 68> {
    uint64_t uniqueId = 0;
    uint32_t slotIndex = 0; // the gem slot to open, 0 to 3
    PROTOCOL_FIELDS(uniqueId, slotIndex)
};

struct C2S_GemEmbedEquip : Message<C2S_GemEmbedEquip, 69> {
    uint64_t uniqueId = 0;
    uint64_t gemId = 0;     // 0 the dialog's embed button, all ones takes a gem out
    uint32_t slotIndex = 0; // all ones when the server chooses
    PROTOCOL_FIELDS(uniqueId, gemId, slotIndex)
};

struct C2S_GemLevelup : Message<C2S_GemLevelup, 70> {
    uint64_t uniqueId = 0; // the gem item
    PROTOCOL_FIELDS(uniqueId)
};

// The content's first byte names the channel (1-3 horn, 4 voice, 5 guild,
// 6 forwarded voice, 7 and 0 private "<role id>@<text>"); plain text goes to
// the default channel.
struct C2S_Chat : Message<C2S_Chat, 73> {
    std::string content;
    PROTOCOL_FIELDS(content)
};

struct C2S_FetchAttachment : Message<C2S_FetchAttachment, 82> {
    uint32_t mailId = 0;
    PROTOCOL_FIELDS(mailId)
};

struct C2S_GMMsg : Message<C2S_GMMsg, 113> {
    std::string command;                   // begins with "/"
    uint32_t gmType = 0;  // GM_TYPE; the chat box sends GM_TYPE_GM_USEORDER
    PROTOCOL_FIELDS(command, gmType)
};

// --- Server to client ------------------------------------------------------------

struct S2C_DeleteMail : Message<S2C_DeleteMail, 28> {
    uint32_t mailId = 0;
    bool deleted = false;
    PROTOCOL_FIELDS(mailId, deleted)
};

struct S2C_SyncMailInfo : Message<S2C_SyncMailInfo, 30> {
    bool hasNewMail = false;
    PROTOCOL_FIELDS(hasNewMail)
};

struct S2C_Chat : Message<S2C_Chat, 68> {
    uint64_t chatType = 0; // 6 for a voice message
    std::string sender;
    std::string content;   // text, or encoded voice data
    PROTOCOL_FIELDS(chatType, sender, content)
};

struct S2C_FetchAttachment : Message<S2C_FetchAttachment, 76> {
    int32_t result = 0; // 0 when the attachment was taken
    uint32_t mailId = 0;
    PROTOCOL_FIELDS(result, mailId)
};

} // namespace protocol::game_server
