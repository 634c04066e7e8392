#pragma once

// What every rule file of the local game server builds its answers from:
// a packed message with its log line, the decoding of a request's body,
// a prompt carrying a text, a JSON notice, a status sync and its entries,
// and the item list behind a package number.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Classes/protocol/AccountMessages.h"
#include "tools/gameserver/GameWorld.h"
#include "tools/gameserver/ServerFrame.h"

namespace gameserver {

// The packed message, with the line the server log shows for it.
template <class M>
Reply reply(M& msg, const std::string& description)
{
    return Reply{packed(msg), description};
}

// Decodes the body that starts at bodyStart; bytes after it are allowed.
template <class C>
bool decodeBody(const std::string& bytes, uint32_t bodyStart, C& out)
{
    unsigned long position = bodyStart;
    return out.Unpack(const_cast<char*>(bytes.data()), bytes.size(), &position) == 0;
}

// Decodes the body that starts at bodyStart and must end the frame.
template <class C>
bool decodeWhole(const std::string& bytes, uint32_t bodyStart, C& out)
{
    unsigned long position = bodyStart;
    return out.Unpack(const_cast<char*>(bytes.data()), bytes.size(), &position) == 0 && position == bytes.size();
}

// A prompt of the sample prompt table's row 1 ("%s"), carrying the text.
Reply prompt(const std::string& text);

// A refusal the player is told of: the prompt carrying the text, which is
// also the reason of the request's verdict.
Reply refusal(Received* received, const std::string& text);

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// The JSON text {"ptype":ptype,"data":...}, the data written by fill.
template <class Fill>
std::string ptypeJson(const char* ptype, Fill&& fill)
{
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    w.Key("ptype");
    w.String(ptype);
    w.Key("data");
    fill(w);
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The JSON message carrying text, logged with what after its name.
Reply jsonReply(const std::string& text, const std::string& what);

// The JSON notice {"ptype":ptype,"data":...}, the data written by fill.
template <class Fill>
Reply jsonNotice(const char* ptype, Fill&& fill)
{
    const std::string text = ptypeJson(ptype, std::forward<Fill>(fill));
    return jsonReply(text, text);
}

// The status sync, logged with what after its name.
Reply syncReply(protocol::game_server::S2C_SyncPlayerStatus& sync, const std::string& what);

// A property change of a status sync.
protocol::game_server::PropModify prop(protocol::game_server::SYNC_PROP_TYPE type, int64_t value);

// An item change of a status sync: the item in the package under uid, or
// its removal when item is null.
protocol::game_server::ItemModify change(uint32_t package, uint64_t uid, protocol::game_server::ItemPtr item);

// The character's item list of a package; any number that is none of
// backpack, inventory and warehouse names the mercenaries' equipment.
std::vector<protocol::game_server::ItemPtr>& packageOf(protocol::game_server::S2C_CharacterData& c, uint32_t package);

} // namespace gameserver
