#pragma once

// What every rule file of the local game server builds its answers from:
// a packed message with its log line, the decoding of a request's body,
// a prompt carrying a text, a JSON notice, and the entries of a status sync.

#include <cstdint>
#include <string>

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

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// The JSON notice {"ptype":ptype,"data":...}, the data written by fill.
template <class Fill>
Reply jsonNotice(const char* ptype, Fill&& fill)
{
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    w.Key("ptype");
    w.String(ptype);
    w.Key("data");
    fill(w);
    w.EndObject();
    protocol::game_server::S2C_JsonMsg msg;
    msg.json.assign(buffer.GetString(), buffer.GetSize());
    return reply(msg, "S2C_JsonMsg(99) " + msg.json);
}

// A property change of a status sync.
protocol::game_server::PropModify prop(protocol::game_server::SYNC_PROP_TYPE type, int64_t value);

// An item change of a status sync: the item in the package under uid, or
// its removal when item is null.
protocol::game_server::ItemModify change(uint32_t package, uint64_t uid, protocol::game_server::ItemPtr item);

} // namespace gameserver
