#pragma once

// The server-to-client message classes of the account, item and fight
// families, listed once for the fuzz targets that walk them: the round trip
// of every class (protocol_messages) and the dispatcher's handlers
// (message_dispatch). To cover more classes, include their header and append
// them here.

#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/FightMessages.h"
#include "Classes/protocol/ItemMessages.h"
#include "fuzz/ProtocolFuzzSupport.h"

namespace protofuzz {
namespace lists {

using namespace protocol::game_server;

using AccountItemFightMessages = MessageList<
    // account, character and player data
    S2C_Login, S2C_CreateChar, S2C_CharacterData, S2C_QueryCharge, S2C_VerifyIOSReceipt,
    S2C_SendPlayerPromptMessage, S2C_SyncPlayerStatus, S2C_OnCurrencyChange, S2C_JsonMsg,
    // items, equipment, mail and chat
    S2C_DeleteMail, S2C_SyncMailInfo, S2C_Chat, S2C_FetchAttachment,
    // fights, skills and statistics
    S2C_SyncFightData, S2C_AnswerStatistics, S2C_SetSkill, S2C_SyncInitFightData>;

} // namespace lists

using lists::AccountItemFightMessages;

} // namespace protofuzz
