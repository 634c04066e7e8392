#pragma once

// Waiting in tests: pollUntil checks a condition until it holds or the
// deadline passes, running a pump (a frame, say) before each check. A test
// asserts on the condition, never on how long something took.

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

inline bool pollUntil(const std::function<bool()>& done, const std::function<void()>& pump = {},
                      double timeoutSeconds = 60.0)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        if (pump)
            pump();
        if (done())
            return true;
        if (clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace testsupport
