#include "tools/gameserver/RequestVerdict.h"

#include <utility>

namespace gameserver {

namespace {

// The text on one line of the log: its control characters (line breaks
// among them) become spaces.
std::string oneLine(const std::string& text)
{
    std::string line = text;
    for (char& ch : line)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = ' ';
    return line;
}

// The reason as one line that a reader of the log can split off after the
// last " -> ": arrows become plain text too.
std::string reasonLine(const std::string& reason)
{
    std::string line = oneLine(reason);
    for (size_t at = line.find("->"); at != std::string::npos; at = line.find("->", at)) line.replace(at, 2, "to");
    return line.empty() ? std::string("no reason given") : line;
}

} // namespace

RequestVerdict RequestVerdict::answered()
{
    return RequestVerdict{Kind::Answered, std::string()};
}

RequestVerdict RequestVerdict::refused(std::string reason)
{
    return RequestVerdict{Kind::Refused, std::move(reason)};
}

RequestVerdict RequestVerdict::notServed(std::string reason)
{
    return RequestVerdict{Kind::NotServed, std::move(reason)};
}

std::string RequestVerdict::text() const
{
    switch (kind) {
    case Kind::Answered: return "answered";
    case Kind::Refused: return "refused: " + reasonLine(reason);
    case Kind::NotServed: break;
    }
    return "not served: " + reasonLine(reason);
}

std::string Received::record() const
{
    return oneLine(what) + " -> " + verdict.text();
}

} // namespace gameserver
