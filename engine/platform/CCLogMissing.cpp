// The once-per-name log of things asked for by name and not found.
#include "engine/platform/CCCommon.h"

#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace engine {

void CCLogMissing(const char* kind, const char* name)
{
    static std::mutex lock;
    static std::set<std::pair<std::string, std::string>> seen;
    std::pair<std::string, std::string> key(kind ? kind : "", name ? name : "");
    // A name is cut short in the log line, and kept whole for the once-only
    // check; a caller's text is bounded so that one long name cannot flood.
    if (key.second.size() > 512) key.second.resize(512);
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!seen.insert(key).second) return;
    }
    CCLog("missing %s: \"%s\"", key.first.c_str(), key.second.c_str());
}

} // namespace engine
