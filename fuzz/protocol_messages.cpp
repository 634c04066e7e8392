// Feeds random bodies to every server-to-client message class of the account,
// item and fight families (see ProtocolFuzzSupport.h for the round trip).
//
// To cover more classes, include their header and append them to
// ServerMessages below.
#include <cstddef>
#include <cstdint>

#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/FightMessages.h"
#include "Classes/protocol/ItemMessages.h"
#include "fuzz/ProtocolFuzzSupport.h"

using namespace protocol::game_server;

namespace {

using ServerMessages = protofuzz::MessageList<
    // account, character and player data
    S2C_Login, S2C_CreateChar, S2C_CharacterData, S2C_QueryCharge, S2C_VerifyIOSReceipt,
    S2C_SendPlayerPromptMessage, S2C_SyncPlayerStatus, S2C_OnCurrencyChange, S2C_JsonMsg,
    // items, equipment, mail and chat
    S2C_DeleteMail, S2C_SyncMailInfo, S2C_Chat, S2C_FetchAttachment,
    // fights, skills and statistics
    S2C_SyncFightData, S2C_AnswerStatistics, S2C_SetSkill, S2C_SyncInitFightData>;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return protofuzz::fuzzMessages(ServerMessages{}, data, size);
}
