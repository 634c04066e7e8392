#pragma once

// Waiting on the network in tests.
//
// NetFrameLoop stands in for the director's frame loop: it owns a scheduler,
// installs it as the network scheduler (so WebSocket deliveries and the
// server link's timers run on it), and step(dt) runs one frame: the
// scheduler's update, then the drain of the autorelease pool.
//
// pollUntil polls a condition with a deadline, running a pump (usually a
// frame) between checks. A test asserts on the condition, never on how long
// something took.

#include <chrono>
#include <functional>
#include <thread>

#include "engine/CCScheduler.h"
#include "engine/base/CCAutoreleasePool.h"
#include "extensions/network/NetworkScheduler.h"

namespace testsupport {

class NetFrameLoop {
public:
    NetFrameLoop() : m_scheduler(new engine::CCScheduler())
    {
        engine::extension::setNetworkScheduler(m_scheduler);
    }
    ~NetFrameLoop()
    {
        engine::extension::setNetworkScheduler(nullptr);
        m_scheduler->release();
        engine::CCPoolManager::sharedPoolManager()->pop();
    }
    NetFrameLoop(const NetFrameLoop&) = delete;
    NetFrameLoop& operator=(const NetFrameLoop&) = delete;

    void step(float dt = 1.0f / 30)
    {
        m_scheduler->update(dt);
        engine::CCPoolManager::sharedPoolManager()->pop();
    }
    std::function<void()> pump(float dt = 1.0f / 30)
    {
        return [this, dt] { step(dt); };
    }
    engine::CCScheduler* scheduler() const { return m_scheduler; }

private:
    engine::CCScheduler* m_scheduler;
};

inline bool pollUntil(const std::function<bool()>& done, const std::function<void()>& pump = {},
                      double timeoutSeconds = 10.0)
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
