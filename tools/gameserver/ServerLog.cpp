#include "tools/gameserver/ServerLog.h"

#include <cstdio>
#include <ctime>
#include <mutex>

#include <sys/time.h>

namespace gameserver {

void logLine(const std::string& line)
{
    static std::mutex mutex;
    timeval now{};
    ::gettimeofday(&now, nullptr);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(now.tv_usec / 1000));
    const std::string whole = std::string(stamp) + " " + line + "\n";
    std::lock_guard<std::mutex> lock(mutex);
    std::fwrite(whole.data(), 1, whole.size(), stderr);
    std::fflush(stderr);
}

std::string requestVerdict(const std::string& description)
{
    auto ends = [&](const char* tail) {
        const std::string t(tail);
        return description.size() >= t.size() && description.compare(description.size() - t.size(), t.size(), t) == 0;
    };
    auto has = [&](const char* part) { return description.find(part) != std::string::npos; };
    if (ends("; dropped") || has("; no answer") || has(", no answer") || has("(no answer)") || has("; not served"))
        return "not served";
    if (has("; refused") || has("(refused)") || has(" refused;") || has(" refused)")) return "refused";
    return "answered";
}

} // namespace gameserver
