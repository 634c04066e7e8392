#pragma once

// A small HTTP/1.1 server on 127.0.0.1 (the kernel picks the port) for tests
// of the HTTP client. Each route answers with a status and a body and can
// honour "Range: bytes=N-" with 206, cut the body short, or go slowly. A path
// without a route answers 404. With a certificate and key it speaks HTTPS.
// Every connection is answered once and closed; the server stops (and joins
// its threads) when destroyed, slow answers included.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct HttpRoute {
    int status = 200;
    std::string body;
    // Answer "Range: bytes=N-" with 206 and the bytes from N on.
    bool ranged = false;
    // Close the connection after this many body bytes (the Content-Length
    // still announces the whole body).
    size_t cutAfter = static_cast<size_t>(-1);
    // When not empty: the n-th request of this path (from 0) is cut after
    // cutSequence[n % size] body bytes instead (0: the status and headers,
    // then nothing).
    std::vector<size_t> cutSequence;
    // At the cut, keep the connection open and send nothing more (a stalled
    // link) until the client gives up.
    bool stallAtCut = false;
    // Wait before the status line, and between body chunks.
    int headerDelayMs = 0;
    int chunkDelayMs = 0;
    size_t chunkSize = 4096;
    std::vector<std::string> extraHeaders;
};

struct HttpRequestRecord {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The value of a header (name compared without case); empty when absent.
    std::string header(const std::string& name) const;
};

class LocalHttpServer {
public:
    // certPem/keyPem: PEM texts of the server certificate (chain) and key;
    // both empty for plain HTTP.
    explicit LocalHttpServer(const std::string& certPem = {}, const std::string& keyPem = {});
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    unsigned short port() const { return m_port; }
    // "http://127.0.0.1:<port><path>" (https with a certificate); host may be
    // given to name the server otherwise, e.g. "localhost".
    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const;

    // Serves path; a request whose exact path (query included) has no route
    // gets the route of the path without its query.
    void route(const std::string& path, const HttpRoute& route);
    std::vector<HttpRequestRecord> requests() const;
    // Waits until at least n requests have been received (or the time is up).
    bool waitForRequests(size_t n, int timeoutMs) const;

    // While answers are held, a request is received (and recorded) but its
    // answer waits, before the status line, until they are released or the
    // server stops. Lets a test act while a transfer is surely under way.
    void holdAnswers();
    void releaseAnswers();

    // A port on 127.0.0.1 on which nothing listens.
    static unsigned short unusedPort();

private:
    void acceptLoop();
    void serve(int fd);

    int m_listen = -1;
    unsigned short m_port = 0;
    void* m_ssl = nullptr;  // SSL_CTX* when serving HTTPS
    std::atomic<bool> m_stop{false};
    std::thread m_acceptThread;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    std::map<std::string, HttpRoute> m_routes;
    std::vector<HttpRequestRecord> m_requests;
    std::map<std::string, size_t> m_hits; // requests served per route
    bool m_held = false;
    std::vector<std::thread> m_workers;
};

// Test certificates made at run time (EC P-256, valid for a day).
struct TestCertificate {
    std::string certPem;
    std::string keyPem;
};

// A certificate authority and a server certificate for a host name signed by
// it; selfSigned gives a server certificate that no authority signed.
struct TestPki {
    TestCertificate authority;
    TestCertificate server;
    static TestPki make(const std::string& serverHost, bool selfSigned = false);
};

} // namespace testsupport
