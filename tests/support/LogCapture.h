#pragma once

// Collects what the engine logs while it is alive, so a test can check that an
// error path logged (once) with the right words.
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform/CCCommon.h"

namespace testsupport {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    // Number of captured messages that contain the text.
    int count(const std::string& text) const;
    bool contains(const std::string& text) const { return count(text) > 0; }
    void clear();

private:
    static void hook(const char* message);
    engine::CCLogHook m_previous;
};

} // namespace testsupport
