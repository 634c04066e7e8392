#pragma once

// What a character has become in play, kept in the account file between
// runs of the server: its whole character data (money, crystals,
// experience, level, items and worn equipment, titles, self-introduction,
// mercenaries), the mails still in its box, the rewards it has claimed, the
// purchases credited to it, the elite challenges it has left and has
// bought, and the counters that number the items made for it. Written as
// one JSON object; a run that reads it goes on where the last one stopped.
#include <string>

namespace gameserver {

struct Session;

// The session's character as a JSON object (text).
std::string characterState(const Session& s);

// Puts a kept state back into the session. False (the session as it was,
// reason in *error) for a state that does not read back whole.
bool restoreCharacterState(const std::string& json, Session& s, std::string* error);

} // namespace gameserver
