#pragma once

namespace engine {

// Lives on a worker thread's stack for the length of the thread function and
// owns that thread's platform autorelease pool, if it made one.
class CCThread {
public:
    CCThread() = default;
    ~CCThread();
    CCThread(const CCThread&) = delete;
    CCThread& operator=(const CCThread&) = delete;

    void createAutoreleasePool();
    bool hasAutoreleasePool() const { return m_pAutoreleasePool != nullptr; }

private:
    void* m_pAutoreleasePool = nullptr;
};

} // namespace engine
