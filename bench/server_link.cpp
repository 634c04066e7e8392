// Small server messages through a real socket on 127.0.0.1 to the main
// thread's handlers, two ways side by side on the same transport:
//   websocket: the engine WebSocket (its service thread, its queue and its
//              per-frame delivery on the network scheduler), with a delegate
//              that hands each frame to the dispatcher as the server link
//              does;
//   reader:    the plainest fast design, as a floor to compare with: a thread
//              that blocks reading the TCP stream, cuts the WebSocket frames
//              and queues them, and a main thread that takes the whole queue
//              once per frame into the same dispatcher.
// The server is a minimal WebSocket server on a thread of its own: it answers
// the handshake, then writes ready-made frames in large blocks, so the cost
// measured is the client's.
//
// BM_LinkThroughput: batches of 200,000 messages written as fast as the
// client reads them, with the main thread running a frame every millisecond;
// items per second = messages handled per second.
// BM_LinkDelay: 60 messages written one at a time, 11 ms apart, while the
// main thread runs 60 frames a second; the counters delay_mean_ms and
// delay_max_ms are the time from the server's write to the handler's run.
// A frame is 16.7 ms, so the delivery at frame pacing alone adds up to one
// frame (about half a frame on average): the reader's figures show that floor.
// BM_SendDelay: one small message from send() on the main thread to the
// server's read of it, with no frame run meanwhile: the service thread
// wakes for the message (well under a millisecond) instead of waiting for a
// timer; the reader client writes from the calling thread, the floor.
// BM_CloseOpen: close() of an open, idle connection until it returns with
// the client's thread ended: a wake-up and a join, again well under a
// millisecond; the reader's shutdown and join is the floor.
// BM_CloseHandshakeUnanswered: the same while the handshake waits for an
// answer that never comes (a listener that never accepts); no floor.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <libwebsockets.h>

#include "Classes/network/MsgDispatcher.h"
#include "Classes/protocol/AccountMessages.h"
#include "engine/base/CCObject.h"
#include "extensions/network/WebSocket.h"
#include "tests/support/NetTestUtil.h"
#include "tools/gameserver/ServerFrame.h"

using namespace protocol::game_server;
using Clock = std::chrono::steady_clock;

namespace {

const int kDelayMessages = 60;
const auto kDelayGap = std::chrono::milliseconds(11);
const auto kGameFrame = std::chrono::microseconds(16667);
const int kThroughputBatch = 200000;

// The server frame (flag byte, packed message) of one small message whose
// amount carries a sequence number.
std::string messageFrame(uint32_t seq)
{
    S2C_OnCurrencyChange m;
    m.changeType = 1;
    m.amount = seq;
    m.reason = "quest reward";
    return gameserver::plainFrame(gameserver::packed(m));
}

// An unmasked binary WebSocket frame around the payload (short payloads).
std::string wireFrame(const std::string& payload)
{
    std::string out;
    out += static_cast<char>(0x82);
    if (payload.size() < 126) {
        out += static_cast<char>(payload.size());
    } else {
        out += static_cast<char>(126);
        out += static_cast<char>(payload.size() >> 8);
        out += static_cast<char>(payload.size() & 0xFF);
    }
    return out + payload;
}

bool writeAll(int fd, const char* data, size_t len)
{
    while (len) {
        ssize_t n = ::send(fd, data, len, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

std::string headerValue(const std::string& request, const char* name)
{
    std::string lower(request);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string key = std::string("\n") + name + ":";
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    size_t at = lower.find(key);
    if (at == std::string::npos)
        return "";
    at += key.size();
    size_t end = request.find('\r', at);
    std::string value = request.substr(at, end - at);
    value.erase(0, value.find_first_not_of(' '));
    return value;
}

// One client at a time; the jobs run on the server's thread in order.
class FrameServer {
public:
    FrameServer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listen, 4);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~FrameServer()
    {
        ::shutdown(m_listen, SHUT_RDWR); // ends an accept still waiting
        post(nullptr);
        m_thread.join();
        ::close(m_listen);
    }

    unsigned short port() const { return m_port; }

    // Runs on the server's thread with the connected socket.
    void post(std::function<void(int fd)> job)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
        m_wake.notify_one();
    }

private:
    void run()
    {
        int fd = accept();
        for (;;) {
            std::function<void(int)> job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_jobs.empty(); });
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            if (!job)
                break;
            job(fd);
        }
        if (fd >= 0)
            ::close(fd);
    }

    // Accepts the client and answers its WebSocket handshake.
    int accept()
    {
        int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            return -1;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::string request;
        char buf[2048];
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                return fd;
            request.append(buf, static_cast<size_t>(n));
        }
        std::string key = headerValue(request, "Sec-WebSocket-Key") + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
        unsigned char digest[20];
        lws_SHA1(reinterpret_cast<const unsigned char*>(key.data()), key.size(), digest);
        char accept[64];
        lws_b64_encode_string(reinterpret_cast<const char*>(digest), 20, accept, sizeof accept);
        std::string reply = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                            "Sec-WebSocket-Accept: " +
                            std::string(accept) + "\r\n";
        std::string protocol = headerValue(request, "Sec-WebSocket-Protocol");
        if (!protocol.empty())
            reply += "Sec-WebSocket-Protocol: " + protocol.substr(0, protocol.find(',')) + "\r\n";
        reply += "\r\n";
        writeAll(fd, reply.data(), reply.size());
        return fd;
    }

    int m_listen = -1;
    unsigned short m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void(int)>> m_jobs;
};

// What the handlers see: the dispatcher and its one handler.
class Handlers : public engine::CCObject {
public:
    Handlers()
    {
        dispatcher.RegMsgDelegate(S2C_OnCurrencyChange::kMsgId, this, msgdispatch_selector(Handlers::OnCurrency));
    }

    void OnCurrency(MsgDispatcher::MsgData& d)
    {
        S2C_OnCurrencyChange m;
        d.GetMsg(m);
        ++handled;
        if (!sentAt.empty() && m.amount < sentAt.size()) {
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - Clock::time_point(Clock::duration(
                                                                             sentAt[m.amount].load())))
                    .count();
            delaySum += ms;
            delayMax = std::max(delayMax, ms);
        }
    }

    // The server's write times by sequence number (delay runs only).
    void expectTimed(size_t n)
    {
        sentAt = std::vector<std::atomic<int64_t>>(n);
        delaySum = 0;
        delayMax = 0;
    }
    void noteSent(uint32_t seq) { sentAt[seq] = Clock::now().time_since_epoch().count(); }

    MsgDispatcher dispatcher;
    uint64_t handled = 0;
    std::vector<std::atomic<int64_t>> sentAt;
    double delaySum = 0;
    double delayMax = 0;
};

// --- The two clients ------------------------------------------------------------------

// The engine WebSocket; its delivery runs on the scheduler that frame() steps.
class SocketClient : public engine::extension::WebSocket::Delegate {
public:
    explicit SocketClient(Handlers& h) : m_handlers(h) {}
    ~SocketClient() override { m_ws.close(); }
    bool connect(unsigned short port)
    {
        if (!m_ws.init(*this, "ws://127.0.0.1:" + std::to_string(port)))
            return false;
        for (int i = 0; i < 5000 && !m_open; ++i) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return m_open;
    }
    void frame() { m_loop.step(1.0f / 60); }
    void send(const std::string& bytes)
    {
        m_ws.send(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned int>(bytes.size()));
    }
    void close() { m_ws.close(); }
    // Starts connecting and returns at once (the handshake goes on).
    bool start(unsigned short port) { return m_ws.init(*this, "ws://127.0.0.1:" + std::to_string(port)); }

    void onOpen(engine::extension::WebSocket*) override { m_open = true; }
    void onMessage(engine::extension::WebSocket*, const engine::extension::WebSocket::Data& data) override
    {
        char* frame = data.bytes;
        data.bytes = nullptr; // the dispatcher owns it now
        m_handlers.dispatcher.OnMessage(frame, static_cast<unsigned long>(data.len));
    }
    void onClose(engine::extension::WebSocket*) override {}
    void onError(engine::extension::WebSocket*, const engine::extension::WebSocket::ErrorCode&) override {}

private:
    Handlers& m_handlers;
    testsupport::NetFrameLoop m_loop; // outlives the socket
    engine::extension::WebSocket m_ws;
    bool m_open = false;
};

// A reader thread and a queue over a plain TCP socket.
class ReaderClient {
public:
    explicit ReaderClient(Handlers& h) : m_handlers(h) {}
    ~ReaderClient()
    {
        if (m_fd >= 0)
            ::shutdown(m_fd, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
        for (auto& f : m_queue)
            delete[] f.bytes;
    }
    bool connect(unsigned short port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            return false;
        int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const std::string hello = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                  "Sec-WebSocket-Key: AAAAAAAAAAAAAAAAAAAAAA==\r\nSec-WebSocket-Version: 13\r\n\r\n";
        if (!writeAll(m_fd, hello.data(), hello.size()))
            return false;
        std::string reply;
        char buf[1024];
        size_t end;
        while ((end = reply.find("\r\n\r\n")) == std::string::npos) {
            ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
            if (n <= 0)
                return false;
            reply.append(buf, static_cast<size_t>(n));
        }
        std::string rest = reply.substr(end + 4);
        m_thread = std::thread([this, rest] { read(rest); });
        return true;
    }
    // A masked frame (mask 0) written from the calling thread.
    void send(const std::string& bytes)
    {
        std::string frame;
        frame += static_cast<char>(0x82);
        frame += static_cast<char>(0x80 | bytes.size());
        frame += std::string(4, '\0');
        frame += bytes;
        writeAll(m_fd, frame.data(), frame.size());
    }
    void close()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
    }
    void frame()
    {
        std::vector<Frame> batch;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            batch.swap(m_queue);
        }
        for (const Frame& f : batch)
            m_handlers.dispatcher.OnMessage(f.bytes, f.len);
    }

private:
    struct Frame {
        char* bytes;
        unsigned long len;
    };

    void read(std::string pending)
    {
        std::vector<char> buf(65536);
        std::vector<Frame> got;
        size_t have = pending.size();
        std::memcpy(buf.data(), pending.data(), have);
        for (;;) {
            size_t at = 0;
            while (have - at >= 2) {
                size_t len = static_cast<unsigned char>(buf[at + 1]) & 0x7F;
                size_t head = 2;
                if (len == 126) {
                    if (have - at < 4)
                        break;
                    len = (static_cast<unsigned char>(buf[at + 2]) << 8) | static_cast<unsigned char>(buf[at + 3]);
                    head = 4;
                }
                if (have - at < head + len)
                    break;
                char* bytes = new char[len];
                std::memcpy(bytes, buf.data() + at + head, len);
                got.push_back(Frame{bytes, len});
                at += head + len;
            }
            if (!got.empty()) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_queue.insert(m_queue.end(), got.begin(), got.end());
                got.clear();
            }
            std::memmove(buf.data(), buf.data() + at, have - at);
            have -= at;
            ssize_t n = ::recv(m_fd, buf.data() + have, buf.size() - have, 0);
            if (n <= 0)
                return;
            have += static_cast<size_t>(n);
        }
    }

    Handlers& m_handlers;
    int m_fd = -1;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<Frame> m_queue;
};

// --- The benchmarks ---------------------------------------------------------------------

template <class Client>
void throughput(benchmark::State& state)
{
    FrameServer server;
    Handlers handlers;
    Client client(handlers);
    if (!client.connect(server.port())) {
        state.SkipWithError("the client did not connect");
        return;
    }
    std::string block;
    const std::string one = wireFrame(messageFrame(1));
    for (int i = 0; i < kThroughputBatch; ++i)
        block += one;

    for (auto _ : state) {
        const uint64_t target = handlers.handled + kThroughputBatch;
        server.post([&block](int fd) { writeAll(fd, block.data(), block.size()); });
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (handlers.handled < target && Clock::now() < deadline) {
            client.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (handlers.handled < target) {
            state.SkipWithError("the messages did not all arrive");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kThroughputBatch);
}

template <class Client>
void delay(benchmark::State& state)
{
    FrameServer server;
    Handlers handlers;
    Client client(handlers);
    if (!client.connect(server.port())) {
        state.SkipWithError("the client did not connect");
        return;
    }
    double sum = 0, worst = 0;
    for (auto _ : state) {
        handlers.expectTimed(kDelayMessages);
        const uint64_t target = handlers.handled + kDelayMessages;
        server.post([&handlers](int fd) {
            auto next = Clock::now();
            for (uint32_t seq = 0; seq < static_cast<uint32_t>(kDelayMessages); ++seq) {
                std::this_thread::sleep_until(next);
                const std::string frame = wireFrame(messageFrame(seq));
                handlers.noteSent(seq);
                writeAll(fd, frame.data(), frame.size());
                next += kDelayGap;
            }
        });
        auto nextFrame = Clock::now();
        const auto deadline = nextFrame + std::chrono::seconds(30);
        while (handlers.handled < target && Clock::now() < deadline) {
            nextFrame += kGameFrame;
            std::this_thread::sleep_until(nextFrame);
            client.frame();
        }
        if (handlers.handled < target) {
            state.SkipWithError("the messages did not all arrive");
            return;
        }
        sum += handlers.delaySum;
        worst = std::max(worst, handlers.delayMax);
    }
    state.counters["delay_mean_ms"] = sum / (static_cast<double>(state.iterations()) * kDelayMessages);
    state.counters["delay_max_ms"] = worst;
    state.SetItemsProcessed(state.iterations() * kDelayMessages);
}

// Reads exactly n bytes from the connection; false when it closed first.
bool readBytes(int fd, size_t n)
{
    char buf[256];
    while (n > 0) {
        const ssize_t got = ::recv(fd, buf, std::min(n, sizeof buf), 0);
        if (got <= 0)
            return false;
        n -= static_cast<size_t>(got);
    }
    return true;
}

template <class Client>
void sendDelay(benchmark::State& state)
{
    FrameServer server;
    Handlers handlers;
    Client client(handlers);
    if (!client.connect(server.port())) {
        state.SkipWithError("the client did not connect");
        return;
    }
    const std::string message = messageFrame(7);
    const size_t onWire = 6 + message.size(); // a masked frame of a short payload
    for (auto _ : state) {
        std::atomic<int> read{0};
        server.post([&read, onWire](int fd) { read = readBytes(fd, onWire) ? 1 : -1; });
        client.send(message);
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (read == 0 && Clock::now() < deadline)
            std::this_thread::yield();
        if (read != 1) {
            state.SkipWithError("the server did not read the message");
            return;
        }
    }
}

// Times the close alone of a client under way (timing paused on entry,
// and on return).
template <class Client>
void timeClose(benchmark::State& state, std::unique_ptr<Client> client)
{
    // Let the client's thread settle into its wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    client->frame();
    state.ResumeTiming();
    client->close();
    state.PauseTiming();
}

template <class Client>
void closeOpen(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto server = std::make_unique<FrameServer>();
        Handlers handlers;
        auto client = std::make_unique<Client>(handlers);
        if (!client->connect(server->port())) {
            state.SkipWithError("the client did not connect");
            return;
        }
        timeClose(state, std::move(client));
        server.reset();
        state.ResumeTiming();
    }
}

// A listening socket that never accepts: the kernel completes the TCP
// connection, and the handshake waits for an answer.
void BM_CloseHandshakeUnanswered(benchmark::State& state)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener, 64) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(listener);
        state.SkipWithError("no listening socket");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Handlers handlers;
        auto client = std::make_unique<SocketClient>(handlers);
        if (!client->start(ntohs(addr.sin_port))) {
            state.SkipWithError("the client did not start connecting");
            break;
        }
        timeClose(state, std::move(client));
        state.ResumeTiming();
    }
    ::close(listener);
}

void BM_LinkThroughput_WebSocket(benchmark::State& state) { throughput<SocketClient>(state); }
void BM_LinkThroughput_Reader(benchmark::State& state) { throughput<ReaderClient>(state); }
void BM_LinkDelay_WebSocket(benchmark::State& state) { delay<SocketClient>(state); }
void BM_LinkDelay_Reader(benchmark::State& state) { delay<ReaderClient>(state); }

BENCHMARK(BM_LinkThroughput_WebSocket)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkThroughput_Reader)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkDelay_WebSocket)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkDelay_Reader)->UseRealTime()->Unit(benchmark::kMillisecond);
void BM_SendDelay_WebSocket(benchmark::State& state) { sendDelay<SocketClient>(state); }
void BM_SendDelay_Reader(benchmark::State& state) { sendDelay<ReaderClient>(state); }
void BM_CloseOpen_WebSocket(benchmark::State& state) { closeOpen<SocketClient>(state); }
void BM_CloseOpen_Reader(benchmark::State& state) { closeOpen<ReaderClient>(state); }
BENCHMARK(BM_SendDelay_WebSocket)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SendDelay_Reader)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CloseOpen_WebSocket)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_CloseOpen_Reader)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_CloseHandshakeUnanswered)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
