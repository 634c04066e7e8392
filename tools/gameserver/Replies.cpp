#include "tools/gameserver/Replies.h"

#include "Classes/protocol/AccountMessages.h"

namespace gameserver {

using namespace protocol::game_server;

Reply prompt(const std::string& text)
{
    S2C_SendPlayerPromptMessage msg;
    msg.promptId = 1;
    mp_packer* p = mp_init();
    msg.Pack(p);
    mp_pack_raw_buffer(p, text.data(), static_cast<uint32_t>(text.size()));
    mp_pack_nil(p);
    const char* data = nullptr;
    uint32_t len = 0;
    mp_get_buffer(p, &data, &len);
    Reply r{std::string(data, len), "S2C_SendPlayerPromptMessage(10) prompt=1 \"" + text + "\""};
    mp_free(&p);
    return r;
}

} // namespace gameserver
