// Feeds random bodies to every server-to-client message class. The first input
// byte picks the class (modulo the number of classes), the rest is the body.
// A body that decodes must pack again into bytes that decode to the same
// bytes once more, and every decode must stay inside the body.
//
// To cover more classes, include their header and append them to
// ServerMessages below.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/FightMessages.h"
#include "Classes/protocol/ItemMessages.h"

using namespace protocol::game_server;

namespace {

template <class... Ts>
struct MessageList {};

using ServerMessages = MessageList<
    // account, character and player data
    S2C_Login, S2C_CreateChar, S2C_CharacterData, S2C_QueryCharge, S2C_VerifyIOSReceipt,
    S2C_SendPlayerPromptMessage, S2C_SyncPlayerStatus, S2C_OnCurrencyChange, S2C_JsonMsg,
    // items, equipment, mail and chat
    S2C_DeleteMail, S2C_SyncMailInfo, S2C_Chat, S2C_FetchAttachment,
    // fights, skills and statistics
    S2C_SyncFightData, S2C_AnswerStatistics, S2C_SetSkill, S2C_SyncInitFightData>;

// Packs the message and returns its body (the bytes after the id).
template <class T>
std::vector<char> bodyOf(T& msg, mp_packer* packer)
{
    msg.Pack(packer);
    const char* data = nullptr;
    uint32_t len = 0;
    mp_get_buffer(packer, &data, &len);
    uint32_t pos = 0;
    uint64_t id = 0;
    if (mp_unpack_uint64(data, len, &pos, &id) != 0 || id != T::kMsgId)
        std::abort();
    return std::vector<char>(data + pos, data + len);
}

template <class T>
void fuzzOne(const uint8_t* body, size_t size)
{
    // An exactly sized copy, so any read past the end is caught.
    char* copy = static_cast<char*>(std::malloc(size ? size : 1));
    if (size)
        std::memcpy(copy, body, size);
    T first;
    unsigned long pos = 0;
    int rc = first.Unpack(copy, size, &pos);
    if (pos > size)
        std::abort();
    std::free(copy);
    if (rc != 0)
        return;

    mp_packer* packer = mp_init();
    std::vector<char> once = bodyOf(first, packer);
    T second;
    unsigned long pos2 = 0;
    if (second.Unpack(once.data(), once.size(), &pos2) != 0 || pos2 != once.size())
        std::abort();
    std::vector<char> twice = bodyOf(second, packer);
    if (once != twice)
        std::abort();
    mp_free(&packer);
}

template <class... Ts>
void dispatch(MessageList<Ts...>, unsigned index, const uint8_t* body, size_t size)
{
    using Fn = void (*)(const uint8_t*, size_t);
    static const Fn table[] = {&fuzzOne<Ts>...};
    table[index % sizeof...(Ts)](body, size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 0xFFFFFF)
        return 0;
    dispatch(ServerMessages{}, data[0], data + 1, size - 1);
    return 0;
}
