#pragma once

// Waiting on the network in tests.
//
// NetFrameLoop stands in for the director's frame loop: it owns a scheduler,
// installs it as the network scheduler (so WebSocket deliveries and the
// server link's timers run on it), and step(dt) runs one frame: the
// scheduler's update, then the drain of the autorelease pool.
//
// pollUntil (PollUntil.h) polls a condition with a deadline, running a pump
// (usually a frame) between checks.

#include <functional>

#include "engine/CCScheduler.h"
#include "engine/base/CCAutoreleasePool.h"
#include "extensions/network/NetworkScheduler.h"
#include "tests/support/PollUntil.h"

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

} // namespace testsupport
