#pragma once

// What the local game server made of one client message, as its log records
// it for the walk through the screens: answered, refused with the reason,
// or not served with the reason. A message starts out not served; only the
// handler that takes it can say otherwise, so a request that no handler
// took, or whose handler never said what it did, is recorded as not served.
#include <string>
#include <utility>

namespace gameserver {

struct RequestVerdict {
    enum class Kind { NotServed, Answered, Refused };
    Kind kind = Kind::NotServed;
    std::string reason = "no handler gave a verdict";

    static RequestVerdict answered();
    static RequestVerdict refused(std::string reason);
    static RequestVerdict notServed(std::string reason);

    // "answered", "refused: REASON" or "not served: REASON": the last field
    // of the log's record of a request, after " -> ". The reason is kept to
    // one line without " -> ".
    std::string text() const;
};

// One client message as the world received it: what it was, for the log,
// and the verdict of the handler that took it.
struct Received {
    std::string what;
    RequestVerdict verdict;

    void answer() { verdict = RequestVerdict::answered(); }
    void refuse(std::string reason) { verdict = RequestVerdict::refused(std::move(reason)); }
    void drop(std::string reason) { verdict = RequestVerdict::notServed(std::move(reason)); }

    // The log's record of the request, "WHAT -> VERDICT", on one line
    // whatever the client sent: control characters in what it was (a line
    // break in a JSON request) become spaces, so a reader of the log finds
    // the verdict after the line's last " -> ".
    std::string record() const;
};

} // namespace gameserver
