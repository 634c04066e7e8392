#include "tools/gameserver/Replies.h"

#include <utility>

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

PropModify prop(SYNC_PROP_TYPE type, int64_t value)
{
    PropModify p;
    p.propType = type;
    p.value = value;
    return p;
}

ItemModify change(uint32_t package, uint64_t uid, ItemPtr item)
{
    ItemModify m;
    m.packageType = package;
    m.uniqueId = uid;
    m.item = std::move(item);
    m.source = ITEM_SOURCE_NOT_CARE;
    return m;
}

} // namespace gameserver
