/*
 * Writes each line to standard error behind a local-time stamp such as 09:05:03.042. The whole
 * text is built first, then written and flushed under one mutex, so lines from different threads
 * never mix.
 */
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

} // namespace gameserver
