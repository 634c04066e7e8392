#pragma once

// The engine's WebSocket client. Each socket runs the protocol on a service
// thread of its own and reports to its delegate on the main thread.
//
// Threads. The service thread makes every libwebsockets call and sleeps in
// the library's wait until there is work: bytes from the server, a timer of
// the library, or a wake-up from another thread (send() when the queue of
// sends was empty, close()). Two queues, each under its own mutex, carry
// messages between the threads: sends go to the service thread, which
// writes them at the next writable event; events (opened, message, error,
// closed) go to the main thread, where the socket's delivery, run once per
// frame, hands every event that arrived before it started to the delegate,
// in arrival order. A server message thus waits at most one frame for its
// handler, and a send leaves at once.
//
// Receiving. The pieces of an inbound message are joined in a 64 KiB buffer
// inside the socket; a message larger than that is dropped with a log and
// the connection stays up. A text message reaches the delegate with a zero
// byte after its last byte (not counted in its length).
//
// Sending. send() copies the bytes once, into a buffer with the room that
// libwebsockets needs in front of the payload, so the writes use it in
// place. A large message goes out in pieces of at most kSendPieceBytes (one
// WebSocket message in several frames); when the socket can take no more the
// write stops and resumes at the next writable event, so nothing is dropped
// and later messages wait behind it.
//
// Delivery. Each socket's delivery is a per-frame update of priority 0 on
// the network scheduler (extensions/network/NetworkScheduler.h), scheduled
// by init and removed by close.
//
// Ready states move connecting -> open -> closed; connecting -> closing on
// a failed connection (the delegate then gets onError and onClose); any
// state -> closed by close().

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct lws;
struct lws_context;
struct lws_protocols;

namespace engine {
namespace extension {

class WsThreadHelper;
struct WsMessage;

class WebSocket {
public:
    enum State {
        kStateConnecting = 0,
        kStateOpen = 1,
        kStateClosing = 2,
        kStateClosed = 3,
    };

    enum ErrorCode {
        kErrorConnectionFailure = 1, // the only code reported
    };

    // Size of the receive buffer, the largest inbound message.
    static const unsigned int kReceiveBufferBytes = 65536;
    // Largest piece of an outgoing message written in one go.
    static const unsigned int kSendPieceBytes = 16384;

    struct Data {
        mutable char* bytes = nullptr; // owned; a receiver may take it and null it
        int len = 0;
        int issued = 0; // bytes already written (outgoing messages)
        bool isBinary = false;
    };

    class Delegate {
    public:
        virtual ~Delegate() {}
        virtual void onOpen(WebSocket* ws) = 0;
        // The delegate may take data.bytes (allocated with new char[]) and
        // set it to null; otherwise the bytes are freed after the call.
        virtual void onMessage(WebSocket* ws, const Data& data) = 0;
        virtual void onClose(WebSocket* ws) = 0;
        virtual void onError(WebSocket* ws, const ErrorCode& error) = 0;
    };

    WebSocket();
    // Closes (see close) and frees everything.
    virtual ~WebSocket();
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    // Parses the URL ("ws://host:port/path" or "wss://..."; port 80 when
    // none is given, path "/" when none), keeps the delegate (not owned) and
    // starts the service thread, which connects. Returns false when the URL
    // has no host or the thread could not start. The protocol names are
    // offered to the server ("default-protocol" when none are given).
    bool init(const Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols = nullptr);

    // Queues one binary message for the service thread. Only while open;
    // otherwise nothing is queued.
    void send(const unsigned char* data, unsigned int len);

    // Stops the socket: the state becomes closed, the service thread is
    // woken and joined (it ends as soon as its current turn is over) and
    // pending events are dropped. The delegate's onClose runs before close
    // returns unless the delegate has had it already, so a close that the
    // server made and that is still waiting for its frame is reported too.
    // No event is delivered after close.
    void close();

    State getReadyState() const { return static_cast<State>(m_readyState.load()); }

    const std::string& getHost() const { return m_host; }
    int getPort() const { return m_port; }
    const std::string& getPath() const { return m_path; }
    bool isSecure() const { return m_SSLConnection != 0; }

    // Service thread hooks (overridable).
    virtual void onSubThreadStarted();
    // Nonzero stops the thread.
    virtual int onSubThreadLoop();
    virtual void onSubThreadEnded();
    // Main thread: hands one event to the delegate.
    virtual void onUIThreadReceiveMessage(WsMessage* msg);

    // The libwebsockets callback of this socket (service thread).
    int onSocketCallback(struct lws* wsi, int reason, void* in, size_t len);

private:
    friend class WsThreadHelper;

    bool moveState(int from, int to);
    void queueToMain(int what, char* bytes = nullptr, int len = 0, bool isBinary = false);
    void queueErrorOnce();
    void queueClosedOnce();
    void onClientReceive(struct lws* wsi, const void* in, size_t len);
    void onClientWritable(struct lws* wsi);
    void destroyContext();
    void stopHelper();

    std::atomic<int> m_readyState{kStateConnecting};
    std::string m_host;
    int m_port = 80;
    std::string m_path;

    WsThreadHelper* m_wsHelper = nullptr;
    struct lws* m_wsInstance = nullptr;
    struct lws_context* m_wsContext = nullptr;
    Delegate* m_delegate = nullptr;
    int m_SSLConnection = 0;
    struct lws_protocols* m_wsProtocols = nullptr;
    std::string m_protocolNames; // joined by ", "

    // Service-thread state of the message being received.
    unsigned char m_currentData[kReceiveBufferBytes];
    uint32_t m_currentDataLen = 0;
    bool m_currentIsBinary = false;
    bool m_discardingMessage = false;
    // At most one error and one close event reach the main thread.
    bool m_errorQueued = false;
    bool m_closeQueued = false;
    // Main thread: the delegate has had its onClose.
    bool m_closeReported = false;
};

// One message between the threads.
struct WsMessage {
    enum Kind {
        kSendText = 0,   // to the service thread
        kSendBinary = 1, // to the service thread
        kOpened = 2,     // to the main thread
        kMessage = 3,    // to the main thread, with the received data
        kError = 4,      // to the main thread
        kClosed = 5,     // to the main thread
    };
    int what = 0;
    WebSocket::Data* obj = nullptr;
};

} // namespace extension
} // namespace engine
