#pragma once

// The client's HTTP and HTTPS transfers. Requests are queued by the main
// thread and performed one at a time by a single worker thread with libcurl;
// each answer comes back to the main thread, where dispatchResponseCallbacks,
// run once per frame, hands every response finished by then to its
// request's callback. The worker keeps its connections open between
// requests, so a run of requests to one server reuses one connection. A status of 200 or 206 (the answer to a ranged request) counts as
// success. TLS peers and host names are checked against the system's
// certificate store.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/CCObject.h"
#include "extensions/network/HttpRequest.h"
#include "extensions/network/HttpResponse.h"

namespace engine {
class CCScheduler;

namespace extension {

class CCHttpClient : public engine::CCObject {
public:
    // The single client, created on first use (timeouts 30 s and 60 s).
    static CCHttpClient* getInstance();
    // Stops the dispatch, releases the client and forgets it. Requests still
    // queued are dropped without a callback; a transfer under way is finished
    // first.
    static void destroyInstance();

    // Queues the request (retaining it) and returns at once; the caller may
    // release its own reference right after. A null request does nothing.
    void send(CCHttpRequest* request);

    // Seconds allowed to connect, and for a whole transfer (a request that
    // allows a slow transfer is not bound by the latter).
    void setTimeoutForConnect(int value) { m_timeoutForConnect = value; }
    int getTimeoutForConnect() const { return m_timeoutForConnect; }
    void setTimeoutForRead(int value) { m_timeoutForRead = value; }
    int getTimeoutForRead() const { return m_timeoutForRead; }

    // A transfer that brings fewer than bytesPerSecond a second over
    // `seconds` seconds has stalled and is cut (default: 1024 bytes a second
    // over 30 seconds). Applies to every request.
    void setLowSpeedLimit(int bytesPerSecond, int seconds)
    {
        m_lowSpeedBytes = bytesPerSecond;
        m_lowSpeedSeconds = seconds;
    }

    // The largest response body kept in memory for a request that sets no
    // limit of its own (default 16 MiB). A larger body ends the transfer as
    // a failure, with the bytes before the limit kept.
    void setMaxResponseSize(size_t bytes) { m_maxResponseSize = bytes; }
    size_t getMaxResponseSize() const { return m_maxResponseSize; }

    // Main thread, once per frame while requests are pending: hands each
    // response that had finished when it began to its request's callback, in
    // order, and releases it.
    void dispatchResponseCallbacks(float delta);

    // Requests sent whose response has not been dispatched yet.
    int getPendingCount() const { return m_pendingCount; }
    // Whether the per-frame dispatch is scheduled and running (it pauses
    // itself when nothing is pending).
    bool isDispatchRunning() const { return m_dispatchState == kDispatchRunning; }
    // Finished responses waiting for their frame.
    size_t getWaitingResponseCount();

    // Trusts only the certificates of this PEM file instead of the system's
    // store (tests, private deployments); empty goes back to the system store.
    void setCertificateAuthorityFile(const std::string& pemPath);

private:
    struct Job {
        CCHttpResponse* response;
        CCHttpRequest::HttpRequestType type;
        std::string url;
        std::vector<char> data;
        std::vector<std::string> headers;
        std::string caFile;
        std::string file;  // where the body goes; empty: memory
        size_t fileHeld = 0;  // body bytes the file holds already
        size_t maxBody = 0;
        bool slowAllowed = false;
    };

    CCHttpClient();
    virtual ~CCHttpClient();

    void lazyInitThreadSemphore();
    void networkThread();
    // Performs the job on the worker's easy handle (a CURL*; null when
    // libcurl could not make one, which fails the job).
    void performJob(Job& job, void* handle);

    // The per-frame dispatch on the network scheduler
    // (extensions/network/NetworkScheduler.h: the director's unless one was
    // set there), taken when the client is created; with none, the frame
    // loop (or a test) calls dispatchResponseCallbacks itself. These four are
    // the only places that touch it: schedule dispatchResponseCallbacks for
    // this client every frame (interval 0) and pause it at once; resume it
    // when a request is sent (the worker never reaches the scheduler: the
    // dispatch simply keeps running while anything is pending); pause it when
    // nothing is pending; unschedule it when the client goes away. Without a
    // scheduler they only record the state.
    void scheduleDispatch();
    void resumeDispatch();
    void pauseDispatch();
    void unscheduleDispatch();

    enum DispatchState { kDispatchUnscheduled, kDispatchPaused, kDispatchRunning };

    std::atomic<int> m_timeoutForConnect{30};
    std::atomic<int> m_timeoutForRead{60};
    std::atomic<int> m_lowSpeedBytes{1024};
    std::atomic<int> m_lowSpeedSeconds{30};
    std::atomic<size_t> m_maxResponseSize{16u * 1024 * 1024};
    int m_pendingCount = 0;  // main thread only
    DispatchState m_dispatchState = kDispatchUnscheduled;
    engine::CCScheduler* m_scheduler = nullptr;  // retained while scheduled
    std::string m_caFile;  // main thread; copied into each job

    bool m_threadStarted = false;
    std::thread m_worker;
    std::atomic<bool> m_needQuit{false};
    std::mutex m_requestMutex;  // guards m_requests; the worker sleeps on it
    std::condition_variable m_sleepCondition;
    std::deque<Job> m_requests;
    std::mutex m_responseMutex;  // guards m_responses
    std::deque<CCHttpResponse*> m_responses;
};

} // namespace extension
} // namespace engine
