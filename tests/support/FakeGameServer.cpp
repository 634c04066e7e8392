/*
 * Runs a libwebsockets server on its own thread and plays a queue of script steps against the
 * newest connection. Public methods append steps under the mutex and then wake the service loop
 * through lws_cancel_service, which arrives as LWS_CALLBACK_EVENT_WAIT_CANCELLED. The connect,
 * receive and close callbacks also call advance, which consumes steps until one has to wait. Send,
 * Close and Cut only queue work and ask for a writable callback. That callback writes one frame
 * per call and closes the connection once the queue is empty. All shared state lives in Impl
 * behind a single mutex, which every callback and every query takes.
 */
#include "tests/support/FakeGameServer.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <stdexcept>
#include <thread>

#include <libwebsockets.h>
#include <sys/socket.h>

#include "Classes/protocol/AccountMessages.h"

namespace testsupport {

std::string frameOfPayload(const std::string& payload, bool snappy)
{
    // Builds the frame through the gameserver helpers; an empty result from the compressed path is
    // treated as failure and thrown.
    if (!snappy)
        return gameserver::plainFrame(payload);
    std::string out = gameserver::compressedFrame(payload);
    if (out.empty())
        throw std::runtime_error("snappy_compress failed");
    return out;
}

// One script step: check and what are read only by Expect, bytes and binary only by Send, while
// Close and Cut carry nothing but their kind.
struct FakeServerStep {
    enum Kind { Expect, Send, Close, Cut } kind = Expect;
    std::function<std::string(const std::string&)> check;
    std::string what;
    std::string bytes;
    bool binary = true;
};

namespace {

struct OutFrame {
    std::string bytes;
    bool binary = true;
};

// Shared between byWsi and all; all keeps it after close so ids and counts stay stable, while
// byWsi holds only live sockets.
struct Connection {
    int id = 0;
    struct lws* wsi = nullptr;
    bool open = true;
    bool closing = false;   // a close or cut step ran
    // Set together with closing by Cut, so the writable callback shuts the socket down instead of
    // sending a close frame.
    bool hardCut = false;
    std::string partial;    // the message being received
    bool partialBinary = true;
    std::deque<std::string> inbound; // messages no step has consumed yet
    std::deque<OutFrame> outbound;
};

} // namespace

struct FakeGameServer::Impl {
    mutable std::mutex mutex;
    std::deque<FakeServerStep> steps;
    std::vector<std::string> failures;
    std::vector<ClientFrame> received;
    std::map<struct lws*, std::shared_ptr<Connection>> byWsi;
    // Every accepted connection in order of acceptance; index plus one is the connection id, and
    // the back one is where steps go.
    std::vector<std::shared_ptr<Connection>> all;

    lws_context* context = nullptr;
    // Two protocols plus a zeroed terminating entry, which the constructor's memset provides.
    lws_protocols protocols[3];
    std::thread thread;
    // Read by the service thread on each loop; the destructor sets it and then wakes the loop.
    std::atomic<bool> quit{false};

    std::shared_ptr<Connection> newest() const { return all.empty() ? nullptr : all.back(); }

    // Runs the steps that can run now (server thread, mutex held).
    void advance()
    {
        // A step that ran is popped at the bottom, so an Expect whose check failed is still
        // consumed and the script moves on.
        while (!steps.empty()) {
            std::shared_ptr<Connection> c = newest();
            // Steps never go to an older connection: with none, or the newest closing or closed,
            // they wait until the next ESTABLISHED callback calls advance again.
            if (!c || !c->open || c->closing)
                return;
            FakeServerStep& step = steps.front();
            switch (step.kind) {
            case FakeServerStep::Expect: {
                if (c->inbound.empty())
                    return;
                std::string bytes = std::move(c->inbound.front());
                c->inbound.pop_front();
                // The check runs here on the server thread with the mutex held; a non-empty result
                // is only recorded.
                std::string error = step.check(bytes);
                if (!error.empty())
                    failures.push_back("while expecting " + step.what + ": " + error);
                break;
            }
            case FakeServerStep::Send:
                c->outbound.push_back(OutFrame{step.bytes, step.binary});
                // Writing happens only in the writable callback; this just asks for one.
                lws_callback_on_writable(c->wsi);
                break;
            case FakeServerStep::Close:
                c->closing = true;
                lws_callback_on_writable(c->wsi);
                break;
            case FakeServerStep::Cut:
                c->closing = true;
                c->hardCut = true;
                lws_callback_on_writable(c->wsi);
                break;
            }
            steps.pop_front();
        }
    }

    // Every callback of the default protocol is handled under the mutex; returning -1 tells
    // libwebsockets to close that connection.
    int callback(struct lws* wsi, enum lws_callback_reasons reason, void* in, size_t len)
    {
        std::lock_guard<std::mutex> lock(mutex);
        switch (reason) {
        case LWS_CALLBACK_ESTABLISHED: {
            auto c = std::make_shared<Connection>();
            // Ids count from 1 in acceptance order, e.g. the third connection accepted gets 3.
            c->id = static_cast<int>(all.size()) + 1;
            c->wsi = wsi;
            all.push_back(c);
            byWsi[wsi] = c;
            advance();
            break;
        }
        case LWS_CALLBACK_RECEIVE: {
            auto it = byWsi.find(wsi);
            if (it == byWsi.end())
                break;
            Connection& c = *it->second;
            // The binary flag is read when a message starts, on its first fragment.
            if (c.partial.empty())
                c.partialBinary = lws_frame_is_binary(wsi) != 0;
            c.partial.append(static_cast<const char*>(in), len);
            // libwebsockets may deliver one message in several RECEIVE calls; it is complete only
            // on the final fragment with no payload of it left.
            if (lws_is_final_fragment(wsi) && lws_remaining_packet_payload(wsi) == 0) {
                // Every message is logged in received whatever the script, and also queued for
                // Expect steps.
                received.push_back(ClientFrame{c.id, c.partial, c.partialBinary});
                c.inbound.push_back(std::move(c.partial));
                // The moved-from string is cleared so that the check on partial sees an empty
                // string when the next message begins.
                c.partial.clear();
                advance();
            }
            break;
        }
        case LWS_CALLBACK_SERVER_WRITEABLE: {
            auto it = byWsi.find(wsi);
            if (it == byWsi.end())
                break;
            Connection& c = *it->second;
            // One queued frame per writable callback, then another callback is requested, so
            // frames go out in order and a Close queued after Sends waits until all are written.
            if (!c.outbound.empty()) {
                OutFrame f = std::move(c.outbound.front());
                c.outbound.pop_front();
                // lws_write needs LWS_PRE bytes of headroom before the payload for the frame
                // header.
                std::vector<unsigned char> buf(LWS_PRE + f.bytes.size());
                std::memcpy(buf.data() + LWS_PRE, f.bytes.data(), f.bytes.size());
                if (lws_write(wsi, buf.data() + LWS_PRE, f.bytes.size(),
                              f.binary ? LWS_WRITE_BINARY : LWS_WRITE_TEXT) < 0)
                    return -1;
                lws_callback_on_writable(wsi);
                break;
            }
            if (c.closing) {
                if (c.hardCut) {
                    // Shut the socket down under the library: no close frame.
                    ::shutdown(lws_get_socket_fd(wsi), SHUT_RDWR);
                } else {
                    lws_close_reason(wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
                }
                // Returning -1 makes the library close the connection; after lws_close_reason the
                // close carries that status.
                return -1;
            }
            break;
        }
        case LWS_CALLBACK_CLOSED: {
            auto it = byWsi.find(wsi);
            if (it == byWsi.end())
                break;
            // The connection stays in all with open false, so connectionCount still counts it and
            // advance now waits for a newer one.
            it->second->open = false;
            it->second->wsi = nullptr;
            byWsi.erase(it);
            advance();
            break;
        }
        // Raised by lws_cancel_service from wake(), so steps added from another thread get looked
        // at on the server thread.
        case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
            advance();
            break;
        default:
            break;
        }
        return 0;
    }

    // Finds the Impl through the context user pointer set in the constructor; callbacks without a
    // wsi or Impl return 0 untouched, and plain HTTP goes to the dummy handler.
    static int callbackEntry(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in, size_t len)
    {
        (void)user;
        lws_context* ctx = wsi ? lws_get_context(wsi) : nullptr;
        Impl* self = ctx ? static_cast<Impl*>(lws_context_user(ctx)) : nullptr;
        if (!self)
            return 0;
        if (reason == LWS_CALLBACK_HTTP)
            return lws_callback_http_dummy(wsi, reason, user, in, len);
        return self->callback(wsi, reason, in, len);
    }

    void wake()
    {
        if (context)
            lws_cancel_service(context);
    }
};

FakeGameServer::FakeGameServer() : m_impl(new Impl)
{
    Impl& d = *m_impl;
    std::memset(d.protocols, 0, sizeof d.protocols);
    d.protocols[0].name = "http";
    d.protocols[0].callback = lws_callback_http_dummy;
    d.protocols[1].name = "default-protocol";
    d.protocols[1].callback = &Impl::callbackEntry;

    lws_set_log_level(LLL_ERR, nullptr);
    lws_context_creation_info info;
    std::memset(&info, 0, sizeof info);
    info.port = 0; // the kernel picks one
    info.iface = "127.0.0.1";
    info.protocols = d.protocols;
    info.gid = -1;
    info.uid = -1;
    // Lets callbackEntry reach this Impl from any connection's context.
    info.user = &d;
    d.context = lws_create_context(&info);
    if (!d.context)
        throw std::runtime_error("FakeGameServer: could not create the server context");
    // The real port is read back from the default vhost; 0 there means the server is not
    // listening.
    lws_vhost* vhost = lws_get_vhost_by_name(d.context, "default");
    m_port = static_cast<unsigned short>(vhost ? lws_get_vhost_listen_port(vhost) : 0);
    if (m_port == 0)
        throw std::runtime_error("FakeGameServer: no listening port");

    // Captures d by reference; the destructor joins this thread before Impl is freed.
    d.thread = std::thread([&d] {
        while (!d.quit.load())
            lws_service(d.context, 0);
    });
}

// Order matters: set quit, wake lws_service out of its wait, join, and only then destroy the
// context the thread was using.
FakeGameServer::~FakeGameServer()
{
    Impl& d = *m_impl;
    d.quit = true;
    d.wake();
    if (d.thread.joinable())
        d.thread.join();
    lws_context_destroy(d.context);
    d.context = nullptr;
}

FakeGameServer& FakeGameServer::addStep(FakeServerStep step)
{
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        m_impl->steps.push_back(std::move(step));
    }
    m_impl->wake();
    return *this;
}

FakeGameServer& FakeGameServer::expectRaw(std::function<std::string(const std::string&)> check, std::string what)
{
    FakeServerStep s;
    s.kind = FakeServerStep::Expect;
    s.check = std::move(check);
    s.what = std::move(what);
    return addStep(std::move(s));
}

FakeGameServer& FakeGameServer::sendJson(const std::string& json, bool snappy)
{
    protocol::game_server::S2C_JsonMsg msg;
    msg.json = json;
    return send(msg, snappy);
}

FakeGameServer& FakeGameServer::sendScript(const std::string& code, bool snappy)
{
    // The JSON field is one NUL byte followed by the code, e.g. code "x" becomes the two-byte
    // string NUL, 'x'.
    return sendJson(std::string(1, '\0') + code, snappy);
}

FakeGameServer& FakeGameServer::sendFrame(std::string bytes, bool binary)
{
    FakeServerStep s;
    s.kind = FakeServerStep::Send;
    s.bytes = std::move(bytes);
    s.binary = binary;
    return addStep(std::move(s));
}

FakeGameServer& FakeGameServer::close()
{
    FakeServerStep s;
    s.kind = FakeServerStep::Close;
    return addStep(std::move(s));
}

FakeGameServer& FakeGameServer::cut()
{
    FakeServerStep s;
    s.kind = FakeServerStep::Cut;
    return addStep(std::move(s));
}

// Says only that no step is waiting; failures may still have been recorded.
bool FakeGameServer::done() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->steps.empty();
}

size_t FakeGameServer::pendingSteps() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->steps.size();
}

std::vector<std::string> FakeGameServer::failures() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->failures;
}

std::string FakeGameServer::failureText() const
{
    // One failure per line, each ending in a newline; empty when there are none.
    std::string out;
    for (const std::string& f : failures())
        out += f + "\n";
    return out;
}

std::vector<ClientFrame> FakeGameServer::received() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->received;
}

int FakeGameServer::connectionCount() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return static_cast<int>(m_impl->all.size());
}

int FakeGameServer::openConnectionCount() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    int n = 0;
    for (const auto& c : m_impl->all)
        n += c->open ? 1 : 0;
    return n;
}

} // namespace testsupport
