#pragma once

// One line per event on standard error, whole, from any thread.
#include <string>

namespace gameserver {

void logLine(const std::string& line);

// The verdict on a request as the world described it: "not served" when it
// was dropped or left without an answer ("...; dropped", "...; no answer",
// "(no answer)", "...; not served"), "refused" when the world said no, with
// its reason in the description ("...; refused", "(refused)"), else
// "answered". The log's record of a request ends in " -> " and this verdict.
std::string requestVerdict(const std::string& description);

} // namespace gameserver
