#include "tools/gameserver/RequestVerdict.h"

#include <utility>

namespace gameserver {

namespace {

// The reason as one line that a reader of the log can split off after the
// last " -> ": line breaks and arrows become plain text.
std::string oneLine(const std::string& reason)
{
    std::string line;
    for (char ch : reason) line += (ch == '\n' || ch == '\r') ? ' ' : ch;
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
    case Kind::Refused: return "refused: " + oneLine(reason);
    case Kind::NotServed: break;
    }
    return "not served: " + oneLine(reason);
}

} // namespace gameserver
