#pragma once

// What every rule file of the local game server builds its answers from:
// a packed message with its log line, the decoding of a request's body,
// and a prompt carrying a text.

#include <cstdint>
#include <string>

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

} // namespace gameserver
