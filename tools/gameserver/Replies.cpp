/*
 * Builds the replies and change records that the server's handlers share: a text prompt, a refusal
 * that also records itself on the received message, property and item change records, JSON and
 * status-sync replies, and a lookup of a character's package by type. Each Reply pairs the packed
 * bytes with a readable description of them.
 */
#include "tools/gameserver/Replies.h"

#include <utility>

#include "Classes/protocol/AccountMessages.h"

namespace gameserver {

using namespace protocol::game_server;

Reply prompt(const std::string& text)
{
    S2C_SendPlayerPromptMessage msg;
    msg.promptId = 1;
    // After the message's own fields, the text is packed as a raw buffer and followed by a nil.
    mp_packer* p = mp_init();
    msg.Pack(p);
    mp_pack_raw_buffer(p, text.data(), static_cast<uint32_t>(text.size()));
    mp_pack_nil(p);
    const char* data = nullptr;
    uint32_t len = 0;
    mp_get_buffer(p, &data, &len);
    // The bytes are copied into the Reply before mp_free releases the packer that owns them.
    Reply r{std::string(data, len), "S2C_SendPlayerPromptMessage(10) prompt=1 \"" + text + "\""};
    mp_free(&p);
    return r;
}

Reply refusal(Received* received, const std::string& text)
{
    received->refuse(text);
    return prompt(text);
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

Reply jsonReply(const std::string& text, const std::string& what)
{
    S2C_JsonMsg msg;
    msg.json = text;
    return reply(msg, "S2C_JsonMsg(99) " + what);
}

Reply syncReply(S2C_SyncPlayerStatus& sync, const std::string& what)
{
    return reply(sync, "S2C_SyncPlayerStatus(13) " + what);
}

std::vector<ItemPtr>& packageOf(S2C_CharacterData& c, uint32_t package)
{
    switch (package) {
    case PACKAGE_TYPE_BACKPACK: return c.playerPackage.backpack;
    case PACKAGE_TYPE_INVENTORY: return c.playerPackage.inventory;
    case PACKAGE_TYPE_WAREHOUSE: return c.playerPackage.warehouse;
    // Any package type other than backpack, inventory or warehouse falls through to the mercenary
    // equipment vector.
    default: return c.playerPackage.mercenaryEuqip;
    }
}

} // namespace gameserver
