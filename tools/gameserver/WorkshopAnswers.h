#pragma once

// The local server's answers to the equipment workshop: rerolling random
// properties (its price asked over the JSON side channel, paid in gold or
// diamonds), enhancing, making gem sockets in order, embedding, taking out
// and embedding all gems, and levelling gems up (with luck, or surely for
// diamonds). Every change goes back as a status sync of the changed items
// and the player's values; a refused request gets a prompt and changes
// nothing.
#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "tools/gameserver/GameWorld.h"

namespace gameserver {

// A workshop message (C2S_RefreshEquipProperty with a unique id,
// C2S_EnhanceEquip, C2S_MakeSlotEquip, C2S_GemEmbedEquip, C2S_GemLevelup);
// false, with nothing done, for any other message.
bool answerWorkshop(Session& session, uint64_t id, const std::string& bytes, uint32_t bodyStart,
                    Received* received, std::vector<Reply>* out);
// A workshop JSON request ("xilian_ask", "xilian_cristal", "gem_crilv");
// false when the ptype is not one of them.
bool answerWorkshopJson(Session& session, const rapidjson::Value& request, Received* received,
                        std::vector<Reply>* out);

} // namespace gameserver
