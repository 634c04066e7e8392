/*
 * Owns the application's websocket connection and its reconnection timing. ServerLink is the
 * socket's delegate and acts only on the current wrapper's events. Open, close and error events
 * feed the reconnection state in g_appState: target, callback, deadline, fast-reconnect flag and
 * disconnect time. g_ReConnect arms a window and either reconnects at once (fast mode) or
 * schedules RetryTimer 2 s out; each failed attempt retries until the deadline.
 * reportReconnectResult then disarms the window and calls the armed callback with 0, -1 or -2.
 * CCWebSocket wraps the raw socket with a busy flag, so a release during a socket callback is
 * deferred to autorelease.
 */
#include "Classes/network/ServerLink.h"

#include <cstdio>

#include "Classes/AppState.h"
#include "Classes/network/NetServices.h"
#include "Classes/network/PopupDisconnectNotify.h"
#include "Classes/protocol/ProtocolBase.h"
#include "engine/CCScheduler.h"
#include "engine/platform/CCCommon.h"
#include "extensions/network/NetworkScheduler.h"

using engine::extension::WebSocket;

namespace {

// The link constructed last; its destructor clears this only if it is still the current link.
ServerLink* g_link = nullptr;

// Seconds between reconnection attempts.
const float kRetryDelay = 2.0f;
// A close this soon after g_Disconnect is the expected result of it.
const double kExpectedCloseWindow = 0.2;

// Marks the current wrapper busy for the length of a socket callback.
class BusyMark {
public:
    explicit BusyMark(CCWebSocket* wrapper)
    {
        // Only the outermost mark sets and clears the flag; a nested callback on an already busy
        // wrapper leaves that to the outer one.
        if (wrapper && !wrapper->isBusy()) {
            wrapper->setBusy(true);
            m_wrapper = wrapper; // stays alive: a busy wrapper is only autoreleased
        }
    }
    ~BusyMark()
    {
        if (m_wrapper)
            m_wrapper->setBusy(false);
    }
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;

private:
    CCWebSocket* m_wrapper = nullptr;
};

// Calls the armed callback with the result after disarming, so that the
// callback may arm a new window.
void reportReconnectResult(int result)
{
    // Copies are taken because clearing nulls the fields; the callback may then arm a new window
    // without it being wiped.
    engine::CCObject* target = g_appState->reconnectTarget;
    ServerLink::ReconnectCallback callback = g_appState->reconnectCallback;
    if (g_link)
        g_link->clearReconnectTarget();
    else {
        g_appState->reconnectTarget = nullptr;
        g_appState->reconnectCallback = nullptr;
    }
    if (target && callback)
        (target->*callback)(result);
}

// Messages from the server handed to the dispatcher (main thread only).
unsigned long g_receivedMessages = 0;
} // namespace

// --- CCWebSocket -----------------------------------------------------------------------

CCWebSocket* CCWebSocket::create(const WebSocket::Delegate& delegate, const std::string& url)
{
    CCWebSocket* wrapper = new CCWebSocket;
    // On failure the wrapper is deleted; on success it is autoreleased, so a caller that keeps it
    // must retain it, as connectHost does.
    if (!wrapper->init(delegate, url)) {
        delete wrapper;
        return nullptr;
    }
    wrapper->autorelease();
    return wrapper;
}

bool CCWebSocket::init(const WebSocket::Delegate& delegate, const std::string& url)
{
    m_webSocket = new WebSocket;
    if (!m_webSocket->init(delegate, url)) {
        delete m_webSocket;
        m_webSocket = nullptr;
        return false;
    }
    return true;
}

CCWebSocket::~CCWebSocket()
{
    clear();
}

void CCWebSocket::release()
{
    // Only the first release acts. Inside a socket callback (busy), the wrapper goes to
    // autorelease instead of closing the socket under the callback.
    if (m_released)
        return;
    m_released = true;
    if (m_busy) {
        autorelease();
        return;
    }
    clear();
    CCObject::release();
}

void CCWebSocket::clear()
{
    if (!m_webSocket || m_busy)
        return;
    // The busy flag held around close makes a re-entrant clear or release triggered by the close
    // return early.
    m_busy = true;
    m_webSocket->close();
    delete m_webSocket;
    m_webSocket = nullptr;
    m_busy = false;
}

// --- ServerLink -------------------------------------------------------------------------

// Fires the pending reconnection attempt.
class ServerLink::RetryTimer : public engine::CCObject {
public:
    explicit RetryTimer(ServerLink* link) : m_link(link) {}
    void fire(float)
    {
        // A fire after cancel does nothing: a non-null scheduler is what marks an attempt pending.
        if (!m_scheduler)
            return;
        m_scheduler->unscheduleSelector(schedule_selector(RetryTimer::fire), this);
        releaseScheduler();
        // Attempts are made only while a window is armed or the fast-reconnect flag is set, so
        // clearing the target ends the retries.
        if (g_appState->reconnectTarget || g_appState->fastReconnect)
            m_link->reconnect();
    }
    void schedule(engine::CCScheduler* scheduler, float delay)
    {
        cancel();
        m_scheduler = scheduler;
        // The retained scheduler is released in releaseScheduler, whether the timer fires or is
        // cancelled.
        m_scheduler->retain();
        m_scheduler->scheduleSelector(schedule_selector(RetryTimer::fire), this, 0, 0, delay, false);
    }
    void cancel()
    {
        if (!m_scheduler)
            return;
        m_scheduler->unscheduleSelector(schedule_selector(RetryTimer::fire), this);
        releaseScheduler();
    }
    bool pending() const { return m_scheduler != nullptr; }

private:
    void releaseScheduler()
    {
        engine::CCScheduler* s = m_scheduler;
        m_scheduler = nullptr;
        s->release();
    }

    ServerLink* m_link;
    engine::CCScheduler* m_scheduler = nullptr;
};

ServerLink::ServerLink()
{
    // The new link takes over g_link; the old link's destructor then leaves g_link alone.
    if (g_link)
        engine::CCLog("ServerLink: a second link replaces the first as the application's link");
    m_packer = mp_init();
    m_retryTimer = new RetryTimer(this);
    g_link = this;
}

ServerLink::~ServerLink()
{
    // m_closing makes onClose and onError ignore events raised while the socket is released below.
    m_closing = true;
    m_retryTimer->cancel();
    m_retryTimer->release();
    m_retryTimer = nullptr;
    if (m_socket) {
        CCWebSocket* wrapper = m_socket;
        m_socket = nullptr;
        wrapper->release();
    }
    mp_free(&m_packer);
    if (g_link == this)
        g_link = nullptr;
}

ServerLink* ServerLink::instance()
{
    return g_link;
}

MsgDispatcher* GetMsgDispatcher()
{
    return g_link;
}

bool ServerLink::isCurrent(WebSocket* ws) const
{
    // Comparing the raw socket means events from a replaced or released wrapper are ignored.
    return m_socket && ws && m_socket->getWebSocket() == ws;
}

void ServerLink::releaseSocketWrapper()
{
    if (!m_socket)
        return;
    CCWebSocket* wrapper = m_socket;
    // The field still points at the wrapper during the release, so a close reported by the release
    // is seen as the current socket's. connectHost instead nulls it first.
    wrapper->release();
    m_socket = nullptr;
}

bool ServerLink::connectHost(const char* host, unsigned short port)
{
    // A connection replaced on purpose is not a drop: let it go before its
    // close arrives, so that only the close notice follows.
    if (m_socket) {
        CCWebSocket* old = m_socket;
        m_socket = nullptr;
        old->release();
    }
    char url[512];
    std::snprintf(url, sizeof url, "ws://%s:%u", host ? host : "", static_cast<unsigned>(port));
    engine::CCLog("ServerLink: connecting to %s", url);
    CCWebSocket* wrapper = CCWebSocket::create(*this, url);
    if (!wrapper) {
        engine::CCLog("ServerLink: could not open %s", url);
        return false;
    }
    // This retain balances the autorelease in CCWebSocket::create and is dropped by
    // releaseSocketWrapper or the destructor.
    wrapper->retain();
    m_socket = wrapper;
    return true;
}

void ServerLink::reconnect()
{
    const std::string host = netServices().savedServerHost ? netServices().savedServerHost() : std::string();
    const unsigned short port = netServices().savedServerPort ? netServices().savedServerPort() : 0;
    // A socket that cannot even be created counts as a failed attempt only inside an armed window.
    if (!connectHost(host.c_str(), port) && g_appState->reconnectTarget)
        onAttemptFailed();
}

void ServerLink::disconnect()
{
    // The close that follows within 0.2 s is the expected result of this.
    g_appState->disconnectTime = netGameTime();
    // The flag brackets the release, so a close reported inside it is taken as expected however
    // long stopping the socket took.
    m_disconnecting = true;
    releaseSocketWrapper();
    m_disconnecting = false;
}

void ServerLink::dropConnectionForBackground()
{
    // The flag is set before the release; m_droppingForBackground keeps the resulting close from
    // showing a popup.
    g_appState->fastReconnect = true;
    m_droppingForBackground = true;
    releaseSocketWrapper();
    m_droppingForBackground = false;
}

bool ServerLink::resumeConnectionFromBackground()
{
    // Only after a background drop: the popup's window then reconnects at once, since the flag is
    // still set.
    if (!g_appState->fastReconnect)
        return false;
    PopupDisconnectNotify::Show(false);
    return true;
}

void ServerLink::onOpen(WebSocket* ws)
{
    if (!isCurrent(ws))
        return; // a socket already replaced; it closes at the end of the frame
    // Inside a window the link sends no login; the armed callback (the popup) does.
    if (g_appState->reconnectTarget) {
        reportReconnectResult(0); // the deadline stays
        return;
    }
    // An ordinary connect leaves the login to the login scene, if it exists.
    if (netServices().loginSceneExists && netServices().loginSceneExists() && netServices().sendLoginMessage)
        netServices().sendLoginMessage();
}

void ServerLink::onMessage(WebSocket*, const WebSocket::Data& data)
{
    BusyMark busy(m_socket);
    char* frame = data.bytes;
    data.bytes = nullptr; // the dispatcher owns it now
    ++g_receivedMessages;
    // The counter counts frames handed to the dispatcher; BusyMark keeps the wrapper from being
    // torn down while OnMessage runs.
    OnMessage(frame, static_cast<unsigned long>(data.len));
}

void ServerLink::onClose(WebSocket* ws)
{
    // Set only during destruction, when closes are expected and nothing may be re-armed.
    if (m_closing)
        return;
    BusyMark busy(m_socket);
    if (isCurrent(ws)) {
        const double now = netGameTime();
        // A close that g_Disconnect's own release reports is its result even
        // when stopping the socket took longer than the window (its service
        // thread's end is waited for, which on a busy machine takes a while).
        if (!m_disconnecting && now - g_appState->disconnectTime > kExpectedCloseWindow) {
            // A reconnection the popup reported but has not logged in on yet
            // is not over: this drop is one more failed attempt of it.
            if (!g_appState->reconnectTarget)
                if (PopupDisconnectNotify* popup = PopupDisconnectNotify::current())
                    if (popup->takeDropBeforeLogin())
                        engine::CCLog("ServerLink: the new connection dropped before the login went out; "
                                      "reconnecting again");
            // Example: with the deadline at 110.0, a drop at 109.5 leaves 0 whole seconds, so the
            // window ends with -1; a drop at 105.0 leaves 5, and the next attempt is scheduled 2 s
            // out, since fast mode is cleared.
            if (g_appState->reconnectTarget) {
                const int secondsLeft = static_cast<int>(g_appState->reconnectDeadline - now);
                if (secondsLeft < 1) {
                    g_appState->reconnectDeadline = 0;
                    reportReconnectResult(-1);
                } else {
                    g_appState->fastReconnect = false;
                    g_ReConnect(0, nullptr, nullptr);
                }
            } else if (!m_droppingForBackground) {
                // The fast-reconnect flag only silences the background drop
                // itself; a later drop (say, right after a fast reconnect)
                // is shown and retried at the ordinary pace.
                g_appState->fastReconnect = false;
                PopupDisconnectNotify::Show(false);
            }
        }
        // The wrapper is let go after every close of the current socket, whether the close was
        // expected or not.
        releaseSocketWrapper();
    }
    // Every close, current or stale, reaches the dispatcher as an empty message.
    OnMessage(nullptr, 0);
}

void ServerLink::onError(WebSocket* ws, const WebSocket::ErrorCode&)
{
    // Errors from a replaced socket, or during destruction, are ignored.
    if (m_closing || !isCurrent(ws))
        return;
    BusyMark busy(m_socket);
    // Inside a window an error is one more failed attempt; outside one, the player is told through
    // a message box, or the log when there is none.
    if (g_appState->reconnectTarget) {
        onAttemptFailed();
    } else if (NetServices& s = netServices(); s.showMessage) {
        s.showMessage(netString("SD_ConnectToServer_Error"));
    } else {
        engine::CCLog("ServerLink: %s", netString("SD_ConnectToServer_Error").c_str());
    }
    releaseSocketWrapper();
}

void ServerLink::onAttemptFailed()
{
    // Example: with the deadline at 110.0 and the clock at 108.0, another attempt follows 2 s
    // later; at 110.0 or after, the window ends with -2.
    if (netGameTime() < g_appState->reconnectDeadline) {
        g_appState->fastReconnect = false;
        g_ReConnect(0, nullptr, nullptr);
    } else {
        reportReconnectResult(-2);
    }
}

void ServerLink::armReconnect(unsigned int seconds, engine::CCObject* target, ReconnectCallback callback)
{
    // With a target and a callback, a new window starts from now. A call without them continues
    // the armed window and keeps its deadline.
    if (target && callback) {
        g_appState->reconnectDeadline = netGameTime() + seconds;
        g_appState->reconnectTarget = target;
        g_appState->reconnectCallback = callback;
    }
    // Fast mode reconnects at once. The flag stays set until onAttemptFailed, a later close or
    // isFastReconnect clears it.
    if (g_appState->fastReconnect) {
        reconnect();
        return;
    }
    // With nothing armed and no fast mode, the call is a no-op.
    if (!g_appState->reconnectTarget) {
        engine::CCLog("ServerLink: g_ReConnect without a target while none is armed; no attempt is made");
        return;
    }
    scheduleRetry();
}

void ServerLink::scheduleRetry()
{
    engine::CCScheduler* scheduler = engine::extension::getNetworkScheduler();
    if (!scheduler) {
        engine::CCLog("ServerLink: no network scheduler; the next reconnection attempt cannot be timed");
        return;
    }
    // schedule cancels any pending timer first, so at most one attempt is ever pending.
    m_retryTimer->schedule(scheduler, kRetryDelay);
}

void ServerLink::cancelRetry()
{
    m_retryTimer->cancel();
}

void ServerLink::clearReconnectTarget()
{
    g_appState->reconnectTarget = nullptr;
    g_appState->reconnectCallback = nullptr;
    cancelRetry();
}

// --- Global functions -------------------------------------------------------------------

bool g_Connect(const char* host, unsigned short port)
{
    if (!g_link) {
        engine::CCLog("g_Connect: there is no server link");
        return false;
    }
    return g_link->connectHost(host, port);
}

namespace {
// Messages handed to the socket since the start (main thread only).
unsigned long g_sentMessages = 0;

int sendPacked(mp_packer* packer)
{
    CCWebSocket* wrapper = g_link ? g_link->getSocketWrapper() : nullptr;
    // Without a socket nothing is sent; 0 is returned in every case.
    if (!wrapper || !wrapper->getWebSocket())
        return 0;
    const char* data = nullptr;
    uint32_t length = 0;
    mp_get_buffer(packer, &data, &length);
    // Only a packer that produced a buffer is sent and counted.
    if (data) {
        wrapper->getWebSocket()->send(reinterpret_cast<const unsigned char*>(data), length);
        ++g_sentMessages;
    }
    return 0;
}
} // namespace

unsigned long g_SentMessageCount()
{
    return g_sentMessages;
}

unsigned long g_ReceivedMessageCount()
{
    return g_receivedMessages;
}

int g_SendMsg(protocol::ProtocolBase* msg)
{
    // While in the demo map, sends are dropped silently.
    if (g_appState->inDemoMap || !msg || !g_link || !g_link->getPacker() || !g_link->getSocketWrapper())
        return 0;
    msg->Pack(g_link->getPacker());
    return sendPacked(g_link->getPacker());
}

int g_SendMsgMP(mp_packer* packer)
{
    if (g_appState->inDemoMap || !packer)
        return 0;
    return sendPacked(packer);
}

mp_packer* g_GetNetPacker()
{
    return g_link ? g_link->getPacker() : nullptr;
}

void g_SetInDemoMap(bool inDemoMap)
{
    g_appState->inDemoMap = inDemoMap;
}

bool g_GetInDemoMap()
{
    return g_appState->inDemoMap;
}

bool g_IsConnected()
{
    CCWebSocket* wrapper = g_link ? g_link->getSocketWrapper() : nullptr;
    return wrapper && wrapper->getWebSocket() &&
           wrapper->getWebSocket()->getReadyState() == WebSocket::kStateOpen;
}

void g_Disconnect()
{
    if (g_link)
        g_link->disconnect();
    else
        g_appState->disconnectTime = netGameTime();
}

void g_ReConnect(unsigned int seconds, engine::CCObject* target, ServerLink::ReconnectCallback callback)
{
    if (!g_link) {
        engine::CCLog("g_ReConnect: there is no server link");
        return;
    }
    g_link->armReconnect(seconds, target, callback);
}

bool isFastReconnect()
{
    // Read-and-clear: the flag reports true once per background drop.
    const bool fast = g_appState->fastReconnect;
    g_appState->fastReconnect = false;
    return fast;
}
