#include "extensions/network/WebSocket.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <list>
#include <vector>
#include <mutex>
#include <thread>

#include <libwebsockets.h>

#include "engine/CCScheduler.h"
#include "engine/base/CCObject.h"
#include "engine/platform/CCCommon.h"
#include "extensions/network/NetworkScheduler.h"

namespace engine {
namespace extension {

namespace {

void freeWsMessage(WsMessage* msg)
{
    if (!msg)
        return;
    if (msg->obj) {
        delete[] msg->obj->bytes;
        delete msg->obj;
    }
    delete msg;
}

// libwebsockets' own errors go to the engine log (once per process: the
// setting is global to the library).
void routeLibraryLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        lws_set_log_level(LLL_ERR, [](int, const char* line) {
            std::string text(line ? line : "");
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            engine::CCLog("libwebsockets: %s", text.c_str());
        });
    });
}

int socketCallbackWrapper(struct lws* wsi, enum lws_callback_reasons reason, void*, void* in, size_t len)
{
    if (!wsi)
        return 0;
    struct lws_context* context = lws_get_context(wsi);
    WebSocket* ws = context ? static_cast<WebSocket*>(lws_context_user(context)) : nullptr;
    if (!ws)
        return 0;
    return ws->onSocketCallback(wsi, reason, in, len);
}

} // namespace

// One event for the main thread, kept by value in its queue: a received
// message's bytes are its only allocation. Outside the file-local namespace,
// as the helper below that queues it is.
struct WsEvent {
    int what = 0;
    WebSocket::Data data; // bytes and length of a received message
};

// --- WsThreadHelper --------------------------------------------------------------

// The bridge between the two threads: both queues with their mutexes, the
// service thread, and the main-thread delivery.
class WsThreadHelper : public CCObject {
public:
    WsThreadHelper(WebSocket* ws, CCScheduler* scheduler) : m_ws(ws), m_mainOwner(ws), m_scheduler(scheduler)
    {
        m_scheduler->retain();
    }

    ~WsThreadHelper() override
    {
        m_scheduler->release();
        for (WsEvent& e : m_UIWsMessageQueue)
            delete[] e.data.bytes;
        for (WsMessage* msg : m_subThreadWsMessageQueue)
            freeWsMessage(msg);
    }

    bool createThread()
    {
        try {
            m_subThreadInstance = std::thread([this] { wsThreadEntryFunc(); });
        } catch (const std::exception& e) {
            engine::CCLog("WebSocket: could not start the service thread (%s)", e.what());
            return false;
        }
        return true;
    }

    void joinThread()
    {
        if (m_subThreadInstance.joinable())
            m_subThreadInstance.join();
    }

    // Service thread.
    void wsThreadEntryFunc()
    {
        m_ws->onSubThreadStarted();
        while (!m_needQuit.load()) {
            if (m_ws->onSubThreadLoop() != 0)
                break;
        }
        m_ws->onSubThreadEnded();
    }

    void sendMessageToUIThread(const WsEvent& event)
    {
        std::lock_guard<std::mutex> lock(m_UIWsMessageQueueMutex);
        m_UIWsMessageQueue.push_back(event);
    }

    // Queues one message for the service thread and wakes it when the queue
    // was empty. A queue that already held messages has a wake-up or a
    // writable event on its way: the service thread drains the queue in one
    // writable event and asks for another whenever it leaves messages behind.
    void sendMessageToSubThread(WsMessage* msg)
    {
        bool wasEmpty;
        {
            std::lock_guard<std::mutex> lock(m_subThreadWsMessageQueueMutex);
            wasEmpty = m_subThreadWsMessageQueue.empty();
            m_subThreadWsMessageQueue.push_back(msg);
        }
        if (wasEmpty)
            wakeServiceThread();
    }

    bool hasMessagesForSubThread()
    {
        std::lock_guard<std::mutex> lock(m_subThreadWsMessageQueueMutex);
        return !m_subThreadWsMessageQueue.empty();
    }

    // The service thread's context, while it exists, for wakeServiceThread.
    void setWakeContext(lws_context* context)
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_wakeContext = context;
    }

    // Any thread: ends the service thread's wait at once (or its next wait,
    // when it is not waiting). Before the context exists or after it is
    // destroyed there is no wait to end: the thread checks the state and the
    // stop flag before it waits.
    void wakeServiceThread()
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        if (m_wakeContext)
            lws_cancel_service(m_wakeContext);
    }

    // Main thread, once per frame: every event queued since the last frame
    // goes to the socket, in arrival order; events that arrive meanwhile wait
    // for the next frame, so a fast sender cannot hold the frame here. A
    // socket that closes during a delegate call gets nothing more.
    void update(float) override
    {
        std::vector<WsEvent> batch;
        {
            // The spare's room goes back to the service thread's queue, so
            // neither side grows a queue once it is warm.
            std::lock_guard<std::mutex> lock(m_UIWsMessageQueueMutex);
            if (m_UIWsMessageQueue.empty())
                return;
            batch.swap(m_UIWsMessageQueue);
            m_UIWsMessageQueue.swap(m_spareUIQueue);
        }
        retain(); // the socket may release this helper from inside a callback
        for (WsEvent& e : batch) {
            if (m_mainOwner) {
                WsMessage msg;
                msg.what = e.what;
                msg.obj = e.what == WsMessage::kMessage ? &e.data : nullptr;
                m_mainOwner->onUIThreadReceiveMessage(&msg);
            }
            delete[] e.data.bytes; // unless the delegate took them
            e.data.bytes = nullptr;
        }
        batch.clear();
        {
            std::lock_guard<std::mutex> lock(m_UIWsMessageQueueMutex);
            if (batch.capacity() > m_spareUIQueue.capacity())
                m_spareUIQueue.swap(batch);
        }
        release();
    }

    // The per-frame delivery on the scheduler.
    void scheduleDelivery() { m_scheduler->scheduleUpdateForTarget(this, 0, false); }
    void unscheduleDelivery() { m_scheduler->unscheduleAllForTarget(this); }

    std::vector<WsEvent> m_UIWsMessageQueue;
    std::vector<WsEvent> m_spareUIQueue; // empty; only its room is used
    std::list<WsMessage*> m_subThreadWsMessageQueue;
    std::mutex m_UIWsMessageQueueMutex;
    std::mutex m_subThreadWsMessageQueueMutex;
    std::thread m_subThreadInstance;
    WebSocket* m_ws;         // the service thread's socket
    WebSocket* m_mainOwner;  // main thread: null once the socket closed
    std::atomic<bool> m_needQuit{false};
    CCScheduler* m_scheduler;
    std::mutex m_wakeMutex;
    lws_context* m_wakeContext = nullptr;
};

// --- WebSocket -------------------------------------------------------------------

WebSocket::WebSocket() = default;

WebSocket::~WebSocket()
{
    close();
    stopHelper();
    if (m_wsProtocols) {
        for (lws_protocols* p = m_wsProtocols; p->callback; ++p)
            std::free(const_cast<char*>(p->name));
        delete[] m_wsProtocols;
        m_wsProtocols = nullptr;
    }
}

bool WebSocket::init(const Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols)
{
    if (m_wsHelper) {
        engine::CCLog("WebSocket: init called twice; the socket keeps its first connection");
        return false;
    }

    std::string rest = url;
    if (rest.compare(0, 5, "ws://") == 0) {
        rest = rest.substr(5);
    } else if (rest.compare(0, 6, "wss://") == 0) {
        rest = rest.substr(6);
        m_SSLConnection = 1;
    }

    // host[:port][/path]: the host ends at the first ':' or '/'.
    const size_t hostEnd = rest.find_first_of(":/");
    m_host = rest.substr(0, hostEnd);
    m_port = 80;
    m_path = "/";
    if (hostEnd != std::string::npos) {
        size_t slash = rest.find('/', hostEnd);
        if (rest[hostEnd] == ':')
            m_port = std::atoi(rest.c_str() + hostEnd + 1);
        if (slash != std::string::npos)
            m_path += rest.substr(slash + 1);
    }
    if (m_host.empty()) {
        engine::CCLog("WebSocket: the address \"%s\" names no host", url.c_str());
        return false;
    }

    std::vector<std::string> names;
    if (protocols && !protocols->empty())
        names = *protocols;
    else
        names.push_back("default-protocol");
    m_wsProtocols = new lws_protocols[names.size() + 1];
    std::memset(m_wsProtocols, 0, sizeof(lws_protocols) * (names.size() + 1));
    m_protocolNames.clear();
    for (size_t i = 0; i < names.size(); ++i) {
        m_wsProtocols[i].name = strdup(names[i].c_str());
        m_wsProtocols[i].callback = socketCallbackWrapper;
        // Let one read take up to a whole message's worth of bytes.
        m_wsProtocols[i].rx_buffer_size = kReceiveBufferBytes;
        if (i)
            m_protocolNames += ", ";
        m_protocolNames += names[i];
    }

    CCScheduler* scheduler = getNetworkScheduler();
    if (!scheduler) {
        engine::CCLog("WebSocket: no network scheduler to deliver events on; %s is not opened", url.c_str());
        return false;
    }

    m_delegate = const_cast<Delegate*>(&delegate);
    m_readyState = kStateConnecting;
    routeLibraryLog();

    m_wsHelper = new WsThreadHelper(this, scheduler);
    m_wsHelper->scheduleDelivery();
    if (!m_wsHelper->createThread()) {
        m_wsHelper->unscheduleDelivery();
        m_wsHelper->release();
        m_wsHelper = nullptr;
        return false;
    }
    return true;
}

void WebSocket::send(const unsigned char* data, unsigned int len)
{
    if (m_readyState.load() != kStateOpen || !m_wsHelper)
        return;
    if (len > static_cast<unsigned int>(INT_MAX - LWS_PRE)) {
        engine::CCLog("WebSocket: refused to send a message of %u bytes", len);
        return;
    }
    Data* d = new Data;
    d->bytes = new char[LWS_PRE + len];
    if (len)
        std::memcpy(d->bytes + LWS_PRE, data, len);
    d->len = static_cast<int>(len);
    d->isBinary = true;
    WsMessage* msg = new WsMessage;
    msg->what = WsMessage::kSendBinary;
    msg->obj = d;
    m_wsHelper->sendMessageToSubThread(msg);
}

void WebSocket::close()
{
    if (!m_wsHelper)
        return;
    m_readyState = kStateClosed;
    stopHelper();
    if (!m_closeReported && m_delegate) {
        m_closeReported = true;
        m_delegate->onClose(this);
    }
}

void WebSocket::stopHelper()
{
    if (!m_wsHelper)
        return;
    WsThreadHelper* helper = m_wsHelper;
    helper->m_mainOwner = nullptr; // no event is delivered after this
    helper->unscheduleDelivery();
    helper->m_needQuit = true;     // a turn in progress ends the loop
    helper->wakeServiceThread();   // out of its wait, to see the flag
    helper->joinThread();          // the service thread uses m_wsHelper till here
    m_wsHelper = nullptr;
    helper->release();             // frees the events still queued
}

bool WebSocket::moveState(int from, int to)
{
    return m_readyState.compare_exchange_strong(from, to);
}

void WebSocket::queueToMain(int what, char* bytes, int len, bool isBinary)
{
    WsEvent event;
    event.what = what;
    event.data.bytes = bytes;
    event.data.len = len;
    event.data.isBinary = isBinary;
    m_wsHelper->sendMessageToUIThread(event);
}

void WebSocket::queueErrorOnce()
{
    if (m_errorQueued)
        return;
    m_errorQueued = true;
    queueToMain(WsMessage::kError);
}

void WebSocket::queueClosedOnce()
{
    if (m_closeQueued)
        return;
    m_closeQueued = true;
    queueToMain(WsMessage::kClosed);
}

void WebSocket::onSubThreadStarted()
{
    lws_context_creation_info info;
    std::memset(&info, 0, sizeof info);
    info.port = CONTEXT_PORT_NO_LISTEN;
    info.protocols = m_wsProtocols;
    info.gid = -1;
    info.uid = -1;
    info.user = this;
    // Reads go through the service buffer: size it for a whole message.
    info.pt_serv_buf_size = kReceiveBufferBytes;
    if (m_SSLConnection)
        info.options |= LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;

    m_wsContext = lws_create_context(&info);
    if (!m_wsContext) {
        engine::CCLog("WebSocket: could not create the connection context for %s:%d", m_host.c_str(), m_port);
        moveState(kStateConnecting, kStateClosing);
        queueErrorOnce();
        queueClosedOnce();
        return;
    }
    m_wsHelper->setWakeContext(m_wsContext);

    lws_client_connect_info ci;
    std::memset(&ci, 0, sizeof ci);
    ci.context = m_wsContext;
    ci.address = m_host.c_str();
    ci.port = m_port;
    ci.ssl_connection = m_SSLConnection ? LCCSCF_USE_SSL : 0;
    ci.path = m_path.c_str();
    ci.host = m_host.c_str();
    ci.origin = m_host.c_str();
    ci.protocol = m_protocolNames.c_str();
    ci.ietf_version_or_minus_one = -1;
    ci.pwsi = &m_wsInstance;
    if (!lws_client_connect_via_info(&ci)) {
        engine::CCLog("WebSocket: could not start connecting to %s:%d", m_host.c_str(), m_port);
        moveState(kStateConnecting, kStateClosing);
        queueErrorOnce();
    }
}

int WebSocket::onSubThreadLoop()
{
    const int state = m_readyState.load();
    if (state == kStateClosing || state == kStateClosed) {
        destroyContext();
        return 1;
    }
    // Waits until the socket is ready, a timer of the library is due or
    // another thread wakes this one (a message to send, a close), and
    // services what is ready.
    if (lws_service(m_wsContext, 0) < 0) {
        engine::CCLog("WebSocket: servicing the connection to %s:%d failed; it is closed", m_host.c_str(), m_port);
        if (moveState(kStateConnecting, kStateClosing)) {
            queueErrorOnce();
        } else {
            int open = kStateOpen;
            if (m_readyState.compare_exchange_strong(open, kStateClosed))
                queueClosedOnce();
        }
        destroyContext();
        return 1;
    }
    return 0;
}

void WebSocket::onSubThreadEnded()
{
    // The stop flag may end the loop before a turn saw the closed state.
    destroyContext();
}

void WebSocket::destroyContext()
{
    if (!m_wsContext)
        return;
    lws_context* context = m_wsContext;
    m_wsHelper->setWakeContext(nullptr);
    lws_context_destroy(context); // its callbacks still see m_wsContext
    m_wsContext = nullptr;
    m_wsInstance = nullptr;
}

int WebSocket::onSocketCallback(struct lws* wsi, int reason, void* in, size_t len)
{
    switch (reason) {
    case LWS_CALLBACK_CLIENT_ESTABLISHED:
        m_wsInstance = wsi;
        if (moveState(kStateConnecting, kStateOpen)) {
            lws_callback_on_writable(wsi);
            queueToMain(WsMessage::kOpened);
        }
        break;

    case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
        engine::CCLog("WebSocket: connecting to %s:%d failed (%s)", m_host.c_str(), m_port,
                      in && len ? std::string(static_cast<const char*>(in), len).c_str() : "no reason given");
        if (wsi == m_wsInstance)
            m_wsInstance = nullptr;
        moveState(kStateConnecting, kStateClosing);
        queueErrorOnce();
        break;

    case LWS_CALLBACK_WSI_DESTROY:
    case LWS_CALLBACK_PROTOCOL_DESTROY: {
        if (wsi == m_wsInstance)
            m_wsInstance = nullptr;
        const int state = m_readyState.load();
        if (state == kStateConnecting) {
            moveState(kStateConnecting, kStateClosing);
            queueErrorOnce();
        } else if (state == kStateClosing) {
            queueClosedOnce();
        }
        break;
    }

    case LWS_CALLBACK_CLIENT_CLOSED:
    case LWS_CALLBACK_CLOSED: {
        if (wsi == m_wsInstance)
            m_wsInstance = nullptr;
        if (m_wsHelper)
            m_wsHelper->m_needQuit = true;
        int state = m_readyState.load();
        while (state != kStateClosed) {
            if (m_readyState.compare_exchange_weak(state, kStateClosed)) {
                queueClosedOnce();
                break;
            }
        }
        break;
    }

    case LWS_CALLBACK_CLIENT_RECEIVE:
        onClientReceive(wsi, in, len);
        break;

    case LWS_CALLBACK_CLIENT_WRITEABLE:
        onClientWritable(wsi);
        break;

    case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
        // Woken: messages to send wait for the next writable event.
        if (m_wsInstance && m_readyState.load() == kStateOpen && m_wsHelper->hasMessagesForSubThread())
            lws_callback_on_writable(m_wsInstance);
        break;

    default:
        break;
    }
    return 0;
}

void WebSocket::onClientReceive(struct lws* wsi, const void* in, size_t len)
{
    const bool endOfMessage = lws_is_final_fragment(wsi) && lws_remaining_packet_payload(wsi) == 0;

    if (m_discardingMessage) {
        if (endOfMessage)
            m_discardingMessage = false;
        return;
    }
    if (m_currentDataLen == 0)
        m_currentIsBinary = lws_frame_is_binary(wsi) != 0;

    if (len > kReceiveBufferBytes - m_currentDataLen) {
        engine::CCLog("WebSocket: dropped an inbound message from %s:%d larger than %u bytes", m_host.c_str(),
                      m_port, kReceiveBufferBytes);
        m_currentDataLen = 0;
        m_discardingMessage = !endOfMessage;
        return;
    }
    if (in && len) {
        std::memcpy(m_currentData + m_currentDataLen, in, len);
        m_currentDataLen += static_cast<uint32_t>(len);
    }
    if (!endOfMessage || m_currentDataLen == 0)
        return;

    // A text message gets a zero byte after its last one.
    char* bytes = new char[m_currentDataLen + (m_currentIsBinary ? 0 : 1)];
    std::memcpy(bytes, m_currentData, m_currentDataLen);
    if (!m_currentIsBinary)
        bytes[m_currentDataLen] = '\0';
    const int messageLen = static_cast<int>(m_currentDataLen);
    m_currentDataLen = 0;
    queueToMain(WsMessage::kMessage, bytes, messageLen, m_currentIsBinary);
}

void WebSocket::onClientWritable(struct lws* wsi)
{
    bool more;
    {
        std::lock_guard<std::mutex> lock(m_wsHelper->m_subThreadWsMessageQueueMutex);
        auto& queue = m_wsHelper->m_subThreadWsMessageQueue;
        bool stop = false;
        while (!queue.empty() && !stop) {
            WsMessage* msg = queue.front();
            if (msg->what == WsMessage::kSendText || msg->what == WsMessage::kSendBinary) {
                Data* d = msg->obj;
                const int initial = d->isBinary ? LWS_WRITE_BINARY : LWS_WRITE_TEXT;
                do {
                    const size_t remaining = static_cast<size_t>(d->len - d->issued);
                    const size_t piece = std::min<size_t>(remaining, kSendPieceBytes);
                    const int flags = lws_write_ws_flags(initial, d->issued == 0, piece == remaining);
                    // The piece's header goes into the bytes just in front of
                    // it: the room before the payload, or bytes already sent.
                    unsigned char* at = reinterpret_cast<unsigned char*>(d->bytes) + LWS_PRE + d->issued;
                    if (lws_write(wsi, at, piece, static_cast<lws_write_protocol>(flags)) < 0) {
                        stop = true; // the connection is failing; keep the message
                        break;
                    }
                    d->issued += static_cast<int>(piece);
                    if (d->issued < d->len && lws_send_pipe_choked(wsi)) {
                        stop = true; // resume from here at the next writable event
                        break;
                    }
                } while (d->issued < d->len);
                if (stop)
                    break;
            }
            queue.pop_front();
            freeWsMessage(msg);
            if (lws_send_pipe_choked(wsi))
                stop = true;
        }
        more = !queue.empty();
    }
    // What is left goes at the next writable event. An empty queue asks for
    // none: the next send wakes this thread.
    if (more)
        lws_callback_on_writable(wsi);
}

void WebSocket::onUIThreadReceiveMessage(WsMessage* msg)
{
    // The delegate may close or delete this socket: nothing here touches
    // the socket after the delegate call.
    Delegate* delegate = m_delegate;
    if (!msg || !delegate)
        return;
    switch (msg->what) {
    case WsMessage::kOpened:
        delegate->onOpen(this);
        break;
    case WsMessage::kMessage:
        if (msg->obj)
            delegate->onMessage(this, *msg->obj); // the bytes are freed with msg unless taken
        break;
    case WsMessage::kError: {
        const ErrorCode code = kErrorConnectionFailure;
        delegate->onError(this, code);
        break;
    }
    case WsMessage::kClosed:
        m_closeReported = true;
        delegate->onClose(this);
        break;
    default:
        break;
    }
}

} // namespace extension
} // namespace engine
