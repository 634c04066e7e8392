#pragma once

// The local game server's answers to the player profile: the current title
// and the buff shown when the profile opens, the title list, and the choice
// of a title (kept with the character).
#include <vector>

#include <rapidjson/document.h>

#include "tools/gameserver/RequestVerdict.h"

namespace gameserver {

struct Reply;
struct Session;

// Answers a profile JSON request into *out; false when the request is not
// one of the profile's.
bool answerProfileJson(Session& s, const rapidjson::Document& request, Received* received, std::vector<Reply>* out);

} // namespace gameserver
