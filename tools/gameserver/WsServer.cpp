/*
 * Runs a WebSocket server on localhost that links each client connection to its own session in the
 * game world. Incoming fragments build up until a message is complete; the world then handles it,
 * and each reply is framed and put on that connection's queue. Queued frames are written one per
 * writable callback. A half-second ticker also queues whatever the world sends on its own for
 * every connection that has not been refused. start must succeed before run; stop ends the run
 * loop, even when called from another thread.
 */
#include "tools/gameserver/WsServer.h"

#include <chrono>
#include <cstring>
#include <deque>
#include <map>

#include <libwebsockets.h>

#include "tools/gameserver/ServerFrame.h"
#include "tools/gameserver/ServerLog.h"

namespace gameserver {

namespace {

// Payloads shorter than this go uncompressed.
const size_t kCompressFrom = 256;
// A client message larger than this is refused and the connection closed.
const size_t kMaxClientMessage = 1024 * 1024;

} // namespace

// Payloads of 256 bytes or more try compression. The compressed frame is kept only when, less its
// first byte, it is shorter than the payload; otherwise the plain frame is used.
std::string serverFrame(const std::string& payload)
{
    if (payload.size() >= kCompressFrom) {
        std::string out = compressedFrame(payload);
        if (!out.empty() && out.size() - 1 < payload.size())
            return out;
    }
    return plainFrame(payload);
}

struct WsServer::Impl {
    // A client's session, the bytes of a message not yet whole, and the
    // frames waiting to be written.
    struct Connection {
        Session session;
        std::string partial;
        std::deque<std::string> outbound;
        // Set after an oversized message; from then on, received data and ticks skip the
        // connection.
        bool refused = false;
    };

    GameWorld& world;
    lws_context* context = nullptr;
    // Two protocols and the all-zero entry that ends the list for libwebsockets.
    lws_protocols protocols[3];
    std::atomic<bool> quit{false};
    std::map<lws*, std::unique_ptr<Connection>> connections;
    int nextId = 1;

    explicit Impl(GameWorld& w) : world(w) {}

    static std::string tag(const Connection& c) { return "c" + std::to_string(c.session.id); }

    // Wakes the service loop twice a second for what the world sends on its
    // own (the idle fights). The list entry comes first, so the callback
    // finds its server from it.
    struct Ticker {
        lws_sorted_usec_list_t sul;
        Impl* owner;
    } ticker{};

    static void onTick(lws_sorted_usec_list_t* sul)
    {
        Impl* self = reinterpret_cast<Ticker*>(sul)->owner;
        const auto now = std::chrono::steady_clock::now();
        for (auto& [wsi, c] : self->connections)
            if (!c->refused) self->queue(wsi, *c, self->world.tick(c->session, now));
        // A scheduled list entry fires once, so each tick schedules the next one.
        self->scheduleTick();
    }

    void scheduleTick()
    {
        ticker.owner = this;
        lws_sul_schedule(context, 0, &ticker.sul, &Impl::onTick, LWS_US_PER_SEC / 2);
    }

    void onMessage(lws* wsi, Connection& c)
    {
        Received received;
        // partial holds the whole message at this point.
        std::vector<Reply> replies = world.handle(c.session, c.partial, &received);
        logLine("recv " + tag(c) + " " + received.record());
        queue(wsi, c, replies);
    }

    void queue(lws* wsi, Connection& c, const std::vector<Reply>& replies)
    {
        for (const Reply& r : replies) {
            const std::string frame = serverFrame(r.payload);
            // The frame's first byte tells the log whether it is compressed.
            logLine("send " + tag(c) + " " + r.description + (frame[0] == 1 ? " [snappy " : " [") +
                    std::to_string(frame.size()) + " bytes]");
            c.outbound.push_back(frame);
        }
        // Only asks for a writable callback; the frames are written there.
        if (!c.outbound.empty())
            lws_callback_on_writable(wsi);
    }

    int callback(lws* wsi, lws_callback_reasons reason, void* in, size_t len)
    {
        switch (reason) {
        case LWS_CALLBACK_ESTABLISHED: {
            auto c = std::make_unique<Connection>();
            c->session.id = nextId++;
            logLine("open " + tag(*c) + " a client connected");
            connections[wsi] = std::move(c);
            break;
        }
        case LWS_CALLBACK_RECEIVE: {
            auto it = connections.find(wsi);
            if (it == connections.end())
                break;
            Connection& c = *it->second;
            if (c.refused)
                break;
            // The size is checked before appending. For example, 1,000,000 bytes held plus a
            // 60,000-byte fragment exceeds 1,048,576, so the connection is closed. Returning -1
            // makes libwebsockets close it.
            if (c.partial.size() + len > kMaxClientMessage) {
                logLine("recv " + tag(c) + " a message over 1 MiB; the connection is closed -> refused: over 1 MiB");
                c.refused = true;
                c.partial.clear();
                lws_close_reason(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE, nullptr, 0);
                return -1;
            }
            c.partial.append(static_cast<const char*>(in), len);
            // A message is complete only at the last fragment, once that frame has no payload
            // left.
            if (lws_is_final_fragment(wsi) && lws_remaining_packet_payload(wsi) == 0) {
                if (!lws_frame_is_binary(wsi))
                    logLine("recv " + tag(c) + " a text message; the client sends binary ones, read it anyway");
                onMessage(wsi, c);
                c.partial.clear();
            }
            break;
        }
        case LWS_CALLBACK_SERVER_WRITEABLE: {
            auto it = connections.find(wsi);
            if (it == connections.end() || it->second->outbound.empty())
                break;
            Connection& c = *it->second;
            // One frame per callback, and another callback is asked for while frames remain.
            const std::string frame = std::move(c.outbound.front());
            c.outbound.pop_front();
            // libwebsockets needs LWS_PRE free bytes before the data passed to lws_write.
            std::vector<unsigned char> buf(LWS_PRE + frame.size());
            std::memcpy(buf.data() + LWS_PRE, frame.data(), frame.size());
            if (lws_write(wsi, buf.data() + LWS_PRE, frame.size(), LWS_WRITE_BINARY) < (int)frame.size()) {
                logLine("send " + tag(c) + " failed; the connection is closed");
                return -1;
            }
            if (!c.outbound.empty())
                lws_callback_on_writable(wsi);
            break;
        }
        case LWS_CALLBACK_CLOSED: {
            auto it = connections.find(wsi);
            if (it == connections.end())
                break;
            logLine("close " + tag(*it->second) + " the client went away");
            // Erasing the entry destroys the connection and its session.
            connections.erase(it);
            break;
        }
        default:
            break;
        }
        return 0;
    }

    // Finds the server from the context's user pointer, which start sets. Callbacks without a
    // context are ignored, and plain HTTP requests go to the library's dummy handler.
    static int entry(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len)
    {
        lws_context* ctx = wsi ? lws_get_context(wsi) : nullptr;
        Impl* self = ctx ? static_cast<Impl*>(lws_context_user(ctx)) : nullptr;
        if (!self)
            return 0;
        if (reason == LWS_CALLBACK_HTTP)
            return lws_callback_http_dummy(wsi, reason, user, in, len);
        return self->callback(wsi, reason, in, len);
    }
};

WsServer::WsServer(GameWorld& world) : m_impl(new Impl(world)) {}

WsServer::~WsServer()
{
    if (m_impl->context)
        lws_context_destroy(m_impl->context);
}

bool WsServer::start(unsigned short port, std::string* error)
{
    Impl& d = *m_impl;
    std::memset(d.protocols, 0, sizeof d.protocols);
    d.protocols[0].name = "http";
    d.protocols[0].callback = lws_callback_http_dummy;
    d.protocols[1].name = "default-protocol";
    d.protocols[1].callback = &Impl::entry;
    d.protocols[1].rx_buffer_size = 64 * 1024;

    lws_set_log_level(LLL_ERR, nullptr);
    lws_context_creation_info info;
    std::memset(&info, 0, sizeof info);
    info.port = port;
    // Listens only on the loopback interface, so only local clients can connect.
    info.iface = "127.0.0.1";
    info.protocols = d.protocols;
    info.gid = -1;
    info.uid = -1;
    info.user = &d;
    d.context = lws_create_context(&info);
    if (!d.context) {
        *error = "cannot listen for WebSocket clients on 127.0.0.1:" + std::to_string(port) +
                 " (is the port in use?)";
        return false;
    }
    lws_vhost* vhost = lws_get_vhost_by_name(d.context, "default");
    // The port is read back from the default vhost, so m_port is the port actually being listened
    // on.
    m_port = static_cast<unsigned short>(vhost ? lws_get_vhost_listen_port(vhost) : 0);
    if (m_port == 0) {
        *error = "the WebSocket side has no listening port";
        return false;
    }
    // The ticker needs the context, so it starts only after the context exists.
    d.scheduleTick();
    return true;
}

void WsServer::run()
{
    // Services with no wait, until stop sets quit or servicing fails.
    while (!m_impl->quit.load())
        if (lws_service(m_impl->context, 0) < 0)
            break;
}

void WsServer::stop()
{
    m_impl->quit = true;
    // Wakes a service call that is in progress, so run sees quit without delay.
    if (m_impl->context)
        lws_cancel_service(m_impl->context);
}

} // namespace gameserver
