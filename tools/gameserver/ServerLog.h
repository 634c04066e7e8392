#pragma once

// One line per event on standard error, whole, from any thread.
#include <string>

namespace gameserver {

void logLine(const std::string& line);

} // namespace gameserver
