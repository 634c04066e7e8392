#pragma once

// The one connection to the game server, as the game sees it.
//
//   g_Connect(host, port)   opens "ws://host:port" (replacing any connection)
//   g_SendMsg(msg)          packs a message with the shared packer and sends
//                           it as one binary frame (nothing while the
//                           demo-map flag is set or when not connected)
//   g_Disconnect()          closes the connection; the close it reports at
//                           once, and one that follows within 0.2 s, are
//                           expected and show nothing
//   g_ReConnect(s, t, cb)   arms a reconnection window of s seconds driven
//                           by t, whose callback cb receives 0 (connected),
//                           -1 (closed after the deadline) or -2 (failed
//                           after the deadline); attempts are 2 s apart, the
//                           first one at once when the fast-reconnect flag
//                           is set
//
// ServerLink is the application delegate's network role: the delegate of
// the engine WebSocket, the owner of the socket wrapper and the packer, and
// (as its base) the message dispatcher that receives every inbound frame.
// The application delegate derives from it; exactly one exists at a time and
// the g_ functions reach it through ServerLink::instance().
//
// Socket events (main thread):
//   open    with a reconnection armed its callback gets 0 and is disarmed;
//           otherwise, when the login scene exists, it sends its login
//   message the frame goes to the dispatcher
//   close   an unexpected close retries within an armed window (or reports
//           -1 when less than a second is left); a drop of a connection the
//           popup reconnected but has not logged in on yet counts the same;
//           with nothing armed it shows the disconnect popup (only the
//           background drop's own close shows nothing); then the wrapper is
//           released and the close notice (id 0) is dispatched
//   error   retries within an armed window (-2 after the deadline), or shows
//           the "SD_ConnectToServer_Error" message box; the wrapper is
//           released
// While a callback runs its wrapper is marked busy, so a g_Disconnect or
// g_Connect from inside a handler only autoreleases it: the socket closes at
// the end of the frame and never under the running callback.
//
// The network state (demo-map flag, disconnect time, reconnection target,
// callback and deadline, fast-reconnect flag) lives in the application's
// state block (g_appState). The game clock, texts and screens come through
// NetServices. Timers run on the network scheduler.

#include <string>

#include "Classes/network/MsgDispatcher.h"
#include "engine/base/CCObject.h"
#include "extensions/network/WebSocket.h"
#include "libmp/mp_packer.h"

namespace protocol {
class ProtocolBase;
}

// The reference-counted holder of the engine WebSocket.
class CCWebSocket : public engine::CCObject {
public:
    // A new autoreleased wrapper whose socket connects to the URL; null when
    // the socket cannot start.
    static CCWebSocket* create(const engine::extension::WebSocket::Delegate& delegate, const std::string& url);
    bool init(const engine::extension::WebSocket::Delegate& delegate, const std::string& url);
    ~CCWebSocket() override;

    // Gives up the holder's reference, once (later calls do nothing). While
    // busy the wrapper is autoreleased, and its socket closes when the frame
    // ends; otherwise the socket closes now (its delegate may hear onClose
    // before this returns) and the reference goes.
    void release();
    // Closes and deletes the socket, unless busy.
    void clear();

    engine::extension::WebSocket* getWebSocket() const { return m_webSocket; }
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy) { m_busy = busy; }
    bool isReleased() const { return m_released; }

private:
    bool m_busy = false;
    bool m_released = false;
    engine::extension::WebSocket* m_webSocket = nullptr;
};

class ServerLink : public engine::extension::WebSocket::Delegate, public MsgDispatcher {
public:
    typedef void (engine::CCObject::*ReconnectCallback)(int);

    // Creates the packer; becomes the instance.
    ServerLink();
    // Closes the connection without reporting it, stops the retry timer and
    // frees the packer.
    ~ServerLink() override;

    // The live link, or null.
    static ServerLink* instance();

    // Releases the current connection (whose close then only dispatches the
    // close notice) and opens "ws://host:port". False, with nothing held,
    // when the socket cannot start.
    bool connectHost(const char* host, unsigned short port);
    // connectHost with the saved server address. A failure to start counts
    // as a failed attempt of the armed reconnection.
    void reconnect();

    // Releases the wrapper, then forgets it. A socket that was connecting or
    // open reports its close before this returns (unless the wrapper is
    // busy: then it closes at the end of the frame).
    void releaseSocketWrapper();
    // g_Disconnect: notes the disconnect time and releases the wrapper. The
    // close the release reports before it returns is expected, however long
    // the socket took to stop.
    void disconnect();

    mp_packer* getPacker() const { return m_packer; }
    CCWebSocket* getSocketWrapper() const { return m_socket; }

    // The network part of going to the background: set the fast-reconnect
    // flag and drop the connection (its close shows no popup).
    void dropConnectionForBackground();
    // The network part of coming back: when the fast-reconnect flag is set,
    // show the disconnect popup, which reconnects at once. True when it did.
    bool resumeConnectionFromBackground();

    // WebSocket::Delegate
    void onOpen(engine::extension::WebSocket* ws) override;
    void onMessage(engine::extension::WebSocket* ws, const engine::extension::WebSocket::Data& data) override;
    void onClose(engine::extension::WebSocket* ws) override;
    void onError(engine::extension::WebSocket* ws, const engine::extension::WebSocket::ErrorCode& error) override;

    // Arming and the retry timer (see g_ReConnect).
    void armReconnect(unsigned int seconds, engine::CCObject* target, ReconnectCallback callback);
    void scheduleRetry();
    void cancelRetry();
    // Disarms: target, callback and the pending retry.
    void clearReconnectTarget();

private:
    bool isCurrent(engine::extension::WebSocket* ws) const;
    // An attempt of an armed reconnection failed: retry within the window,
    // or report -2 after the deadline.
    void onAttemptFailed();

    class RetryTimer;

    CCWebSocket* m_socket = nullptr;
    mp_packer* m_packer = nullptr;
    RetryTimer* m_retryTimer = nullptr;
    bool m_closing = false; // the destructor is closing the connection
    bool m_droppingForBackground = false; // the close under way is the background drop
    bool m_disconnecting = false; // the close under way is g_Disconnect's own
};

bool g_Connect(const char* host, unsigned short port);
int g_SendMsg(protocol::ProtocolBase* msg);
// Messages handed to the socket since the program started.
unsigned long g_SentMessageCount();
// Messages from the server handed to the dispatcher since the program
// started.
unsigned long g_ReceivedMessageCount();
// Sends the bytes of a packer that a script filled.
int g_SendMsgMP(mp_packer* packer);
mp_packer* g_GetNetPacker();
void g_SetInDemoMap(bool inDemoMap);
bool g_GetInDemoMap();
bool g_IsConnected();
void g_Disconnect();
void g_ReConnect(unsigned int seconds, engine::CCObject* target, ServerLink::ReconnectCallback callback);
// Returns the fast-reconnect flag and clears it.
bool isFastReconnect();

// Cast a handler of a CCObject subclass to a reconnection callback.
#define reconnect_selector(_SELECTOR) static_cast<ServerLink::ReconnectCallback>(&_SELECTOR)
