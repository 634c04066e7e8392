/*
 * Keeps every engine log message in one process-wide list guarded by a mutex. A LogCapture empties
 * that list, installs the static hook and puts back the previous hook when destroyed. Because the
 * list is shared, a new capture discards what an earlier one gathered.
 */
#include "tests/support/LogCapture.h"

namespace testsupport {

namespace {
std::mutex g_mutex;
std::vector<std::string> g_lines;
}

LogCapture::LogCapture()
{
    // The list is cleared before hooking, so nothing logged before this capture is counted.
    clear();
    m_previous = engine::CCLogSetHook(&LogCapture::hook);
}

LogCapture::~LogCapture()
{
    engine::CCLogSetHook(m_previous);
}

void LogCapture::hook(const char* message)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_lines.emplace_back(message);
}

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_lines;
}

int LogCapture::count(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(g_mutex);
    int n = 0;
    for (const auto& l : g_lines)
        if (l.find(text) != std::string::npos)
            ++n;
    return n;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_lines.clear();
}

} // namespace testsupport
