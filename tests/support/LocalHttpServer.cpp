#include "tests/support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace testsupport {

namespace {

// Lower-cases byte by byte, so header names can be matched without regard to case.
std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string trim(const std::string& s)
{
    // Strips leading spaces and tabs, and trailing spaces, tabs and carriage returns; an all-blank
    // string gives an empty string.
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

const char* reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// One accepted connection, plain or TLS.
class HttpConnection {
public:
    // With a context the socket is wrapped in a TLS session; without one every call goes straight
    // to the socket.
    HttpConnection(int fd, SSL_CTX* ctx, const std::atomic<bool>& stop) : m_fd(fd), m_stop(stop)
    {
        if (ctx) {
            m_ssl = SSL_new(ctx);
            SSL_set_fd(m_ssl, fd);
        }
    }
    // Owns the descriptor: the TLS session is shut down and freed first, then the socket is shut
    // down both ways and closed.
    ~HttpConnection()
    {
        if (m_ssl) {
            SSL_shutdown(m_ssl);
            SSL_free(m_ssl);
        }
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
    }

    bool handshake()
    {
        if (!m_ssl)
            return true;
        // A client that connects but never sends anything is given up after five seconds, so the
        // worker ends.
        if (!waitReadable(5000))
            return false;
        return SSL_accept(m_ssl) == 1;
    }

    // Reads what is there (waiting up to a few seconds); <= 0 on end or error.
    long read(char* buf, size_t n)
    {
        // Bytes already decrypted inside the TLS session do not show up on the socket, so the poll
        // is skipped when SSL_pending reports some; otherwise the read could wait for data that
        // has already arrived.
        if (!(m_ssl && SSL_pending(m_ssl) > 0) && !waitReadable(5000))
            return -1;
        if (m_ssl)
            return SSL_read(m_ssl, buf, static_cast<int>(n));
        return ::recv(m_fd, buf, n, 0);
    }

    bool write(const char* data, size_t n)
    {
        while (n > 0) {
            // Loops because SSL_write and send may each take only part of the data; MSG_NOSIGNAL
            // keeps a vanished peer from raising SIGPIPE on plain sockets.
            long w = m_ssl ? SSL_write(m_ssl, data, static_cast<int>(n))
                           : ::send(m_fd, data, n, MSG_NOSIGNAL);
            if (w <= 0)
                return false;
            data += w;
            n -= static_cast<size_t>(w);
        }
        return true;
    }

    // Waits, sending nothing, until the peer closes the connection or the
    // server stops.
    void waitForPeerToClose()
    {
        char sink[4096];
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            const int r = ::poll(&p, 1, 50);
            if (r < 0)
                return;
            // Whatever the peer sends is read and dropped; a recv of 0 (peer closed) or an error
            // ends the wait, as does a poll error.
            if (r > 0 && ::recv(m_fd, sink, sizeof sink, 0) <= 0)
                return;
        }
    }

private:
    bool waitReadable(int timeoutMs)
    {
        // Polls in 50 ms steps so that m_stop is noticed quickly; for example, 5000 ms is 100
        // steps, and readable data ends the wait at once.
        for (int waited = 0; waited < timeoutMs && !m_stop; waited += 50) {
            pollfd p{m_fd, POLLIN, 0};
            int r = ::poll(&p, 1, 50);
            if (r > 0)
                return true;
            if (r < 0)
                return false;
        }
        return false;
    }

    int m_fd;
    SSL* m_ssl = nullptr;
    // Refers to the server's flag; the connection lives only inside serve, and the server joins
    // every worker before it is destroyed.
    const std::atomic<bool>& m_stop;
};

// Sleeps in small steps so a stopping server is not held up.
void pause(int ms, const std::atomic<bool>& stop)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stop && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

} // namespace

std::string HttpRequestRecord::header(const std::string& name) const
{
    // Linear scan where the first match wins, so a repeated header yields its first value.
    std::string key = lower(name);
    for (const auto& h : headers)
        if (lower(h.first) == key)
            return h.second;
    return {};
}

LocalHttpServer::LocalHttpServer(const std::string& certPem, const std::string& keyPem)
{
    // A client that hangs up mid-answer must not end the test process (TLS
    // writes go through write(), which raises SIGPIPE).
    ::signal(SIGPIPE, SIG_IGN);
    // A non-empty certificate selects HTTPS; a missing or unreadable key then fails the load and
    // the constructor throws.
    if (!certPem.empty()) {
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        BIO* cb = BIO_new_mem_buf(certPem.data(), static_cast<int>(certPem.size()));
        X509* cert = PEM_read_bio_X509(cb, nullptr, nullptr, nullptr);
        BIO_free(cb);
        BIO* kb = BIO_new_mem_buf(keyPem.data(), static_cast<int>(keyPem.size()));
        EVP_PKEY* key = PEM_read_bio_PrivateKey(kb, nullptr, nullptr, nullptr);
        BIO_free(kb);
        if (!ctx || !cert || !key || SSL_CTX_use_certificate(ctx, cert) != 1 ||
            SSL_CTX_use_PrivateKey(ctx, key) != 1)
            throw std::runtime_error("LocalHttpServer: bad certificate or key");
        // SSL_CTX_use_certificate and SSL_CTX_use_PrivateKey take their own references, so the
        // local ones are freed here.
        X509_free(cert);
        EVP_PKEY_free(key);
        m_ssl = ctx;
    }

    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname below reads back which one it chose.
    addr.sin_port = 0;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_listen, 16) != 0)
        throw std::runtime_error("LocalHttpServer: cannot listen on 127.0.0.1");
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_acceptThread = std::thread(&LocalHttpServer::acceptLoop, this);
}

LocalHttpServer::~LocalHttpServer()
{
    // The stop flag is set first so that the accept loop, held answers, delays and stalls all end.
    // The accept thread is joined before the workers are taken, so no worker can be added
    // afterwards. Workers are joined outside the lock because each one takes it while serving.
    m_stop = true;
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        workers.swap(m_workers);
    }
    for (auto& t : workers)
        t.join();
    ::close(m_listen);
    if (m_ssl)
        SSL_CTX_free(static_cast<SSL_CTX*>(m_ssl));
}

std::string LocalHttpServer::url(const std::string& path, const std::string& host) const
{
    return std::string(m_ssl ? "https://" : "http://") + host + ":" + std::to_string(m_port) + path;
}

void LocalHttpServer::route(const std::string& path, const HttpRoute& route)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes[path] = route;
}

std::vector<HttpRequestRecord> LocalHttpServer::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

bool LocalHttpServer::waitForRequests(size_t n, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // serve notifies after recording each request; the result is false when the time runs out with
    // fewer than n requests.
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                         [&] { return m_requests.size() >= n; });
}

void LocalHttpServer::holdAnswers()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_held = true;
}

void LocalHttpServer::releaseAnswers()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = false;
    }
    // Notified after the lock is released; waiters in serve also recheck every 20 ms.
    m_cv.notify_all();
}

// Binds port 0 to get a port from the kernel, then closes the socket without ever listening on it.
unsigned short LocalHttpServer::unusedPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);  // bound but never listening: connecting is refused
    return ntohs(addr.sin_port);
}

void LocalHttpServer::acceptLoop()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        // A 20 ms poll keeps the loop checking m_stop; accept4 runs only when a connection is
        // waiting.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        // One thread per connection; every thread is kept in m_workers until the destructor joins
        // it.
        m_workers.emplace_back(&LocalHttpServer::serve, this, fd);
    }
}

void LocalHttpServer::serve(int fd)
{
    HttpConnection conn(fd, static_cast<SSL_CTX*>(m_ssl), m_stop);
    if (!conn.handshake())
        return;

    std::string in;
    char buf[4096];
    size_t headerEnd;
    // Reads until the blank line that ends the headers. If more than 64 KiB is buffered without
    // it, or the peer closes or stays silent, the connection is dropped unanswered.
    while ((headerEnd = in.find("\r\n\r\n")) == std::string::npos) {
        long n = conn.read(buf, sizeof buf);
        if (n <= 0 || in.size() > 65536)
            return;
        in.append(buf, static_cast<size_t>(n));
    }

    HttpRequestRecord req;
    size_t lineEnd = in.find("\r\n");
    std::string requestLine = in.substr(0, lineEnd);
    // The request line is split at its first two spaces; for example, "GET /a?b=1 HTTP/1.1" gives
    // method GET and path /a?b=1.
    size_t sp1 = requestLine.find(' ');
    size_t sp2 = requestLine.find(' ', sp1 + 1);
    req.method = requestLine.substr(0, sp1);
    req.path = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t pos = lineEnd + 2;
    // Walks the header lines up to the blank line; a line without a colon is skipped, and names
    // and values are trimmed.
    while (pos < headerEnd) {
        size_t e = in.find("\r\n", pos);
        std::string line = in.substr(pos, e - pos);
        size_t colon = line.find(':');
        if (colon != std::string::npos)
            req.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
        pos = e + 2;
    }
    size_t contentLength = 0;
    std::string cl = req.header("Content-Length");
    if (!cl.empty())
        contentLength = std::stoul(cl);
    // Body bytes already read along with the headers come first; reading goes on until
    // Content-Length bytes are in, and a short body drops the connection.
    req.body = in.substr(headerEnd + 4);
    while (req.body.size() < contentLength) {
        long n = conn.read(buf, sizeof buf);
        if (n <= 0)
            return;
        req.body.append(buf, static_cast<size_t>(n));
    }

    HttpRoute route;
    bool known;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_routes.find(req.path);
        // A request with a query string (a cache breaker, say) falls back
        // to the route of its bare path.
        if (it == m_routes.end() && req.path.find('?') != std::string::npos)
            it = m_routes.find(req.path.substr(0, req.path.find('?')));
        known = it != m_routes.end();
        if (known) {
            route = it->second;
            // The hit count is kept per route key, so a path with a query shares the bare path's
            // counter. For example, cutSequence {0, 100} cuts the first request after 0 bytes, the
            // second after 100 and the third after 0 again.
            const size_t hit = m_hits[it->first]++;
            if (!route.cutSequence.empty())
                route.cutAfter = route.cutSequence[hit % route.cutSequence.size()];
        }
        // Every request is recorded, routed or not, before its answer is held or delayed, so
        // waitForRequests sees it while the answer is still pending.
        m_requests.push_back(req);
    }
    m_cv.notify_all();
    if (!known) {
        // A fresh route is used for the 404, so no cut, delay or range from an earlier value
        // applies.
        route = HttpRoute();
        route.status = 404;
        route.body = "no such file\n";
    }

    int status = route.status;
    std::string body = route.body;
    std::vector<std::string> headers = route.extraHeaders;
    std::string range = req.header("Range");
    if (route.ranged && status == 200 && range.rfind("bytes=", 0) == 0) {
        size_t from = std::stoul(range.substr(6));
        if (from < body.size()) {
            headers.push_back("Content-Range: bytes " + std::to_string(from) + "-" +
                              std::to_string(body.size() - 1) + "/" + std::to_string(body.size()));
            body = body.substr(from);
            status = 206;
        } else {
            headers.push_back("Content-Range: bytes */" + std::to_string(body.size()));
            body.clear();
            status = 416;
        }
    }

    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Waits in 20 ms slices, so a stop ends the hold even without a notify.
        while (m_held && !m_stop)
            m_cv.wait_for(lock, std::chrono::milliseconds(20));
    }
    pause(route.headerDelayMs, m_stop);
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n";
    // Announces the whole (possibly ranged) body, even when a cut will send fewer bytes.
    head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    head += "Connection: close\r\n";
    for (const auto& h : headers)
        head += h + "\r\n";
    head += "\r\n";
    // A HEAD request gets the status line and headers only, Content-Length included.
    if (!conn.write(head.data(), head.size()) || req.method == "HEAD")
        return;

    // cutAfter defaults to the largest size_t, so without a cut the whole body is sent; a
    // chunkSize of 0 sends the body in one write.
    size_t limit = std::min(body.size(), route.cutAfter);
    size_t chunk = route.chunkSize ? route.chunkSize : body.size();
    for (size_t sent = 0; sent < limit && !m_stop;) {
        pause(route.chunkDelayMs, m_stop);
        size_t n = std::min(chunk, limit - sent);
        if (!conn.write(body.data() + sent, n))
            return;
        sent += n;
    }
    // With stallAtCut a cut connection stays open and silent until the client closes or the server
    // stops; otherwise returning closes it at once.
    if (route.stallAtCut && limit < body.size())
        conn.waitForPeerToClose();
}

namespace {

EVP_PKEY* newKey()
{
    return EVP_EC_gen("P-256");
}

std::string keyPem(EVP_PKEY* key)
{
    BIO* b = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(b, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data;
    // BIO_get_mem_data points into the BIO's own buffer, so the text is copied before BIO_free.
    long n = BIO_get_mem_data(b, &data);
    std::string s(data, static_cast<size_t>(n));
    BIO_free(b);
    return s;
}

std::string certPem(X509* cert)
{
    BIO* b = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(b, cert);
    char* data;
    long n = BIO_get_mem_data(b, &data);
    std::string s(data, static_cast<size_t>(n));
    BIO_free(b);
    return s;
}

void addExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The issuer is set in the context because the authority key identifier copies the issuer's
    // subject key identifier; a self-signed certificate passes itself.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        throw std::runtime_error("TestPki: bad extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

X509* newCert(EVP_PKEY* key, const std::string& cn, X509* issuer, EVP_PKEY* issuerKey, long serial,
              bool isAuthority, const std::string& host)
{
    X509* cert = X509_new();
    // The value 2 means X.509 v3, the version that carries extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
    // Without an issuer the certificate names itself as issuer and is signed below with its own
    // key.
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    X509* issuerCert = issuer ? issuer : cert;
    addExtension(cert, issuerCert, NID_subject_key_identifier, "hash");
    if (issuer)
        addExtension(cert, issuerCert, NID_authority_key_identifier, "keyid:always");
    // An authority may sign certificates and revocation lists; a server certificate is not an
    // authority, is marked for server authentication, and carries host as its DNS subject
    // alternative name.
    if (isAuthority) {
        addExtension(cert, issuerCert, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert, issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(cert, issuerCert, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert, issuerCert, NID_ext_key_usage, "serverAuth");
        addExtension(cert, issuerCert, NID_subject_alt_name, ("DNS:" + host).c_str());
    }
    X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256());
    return cert;
}

} // namespace

TestPki TestPki::make(const std::string& serverHost, bool selfSigned)
{
    TestPki pki;
    EVP_PKEY* caKey = newKey();
    X509* ca = newCert(caKey, "rpgclient test authority", nullptr, nullptr, 1, true, {});
    EVP_PKEY* serverKey = newKey();
    // The authority is made and returned even when selfSigned, though in that case it signs
    // nothing.
    X509* server = selfSigned
                       ? newCert(serverKey, serverHost, nullptr, nullptr, 2, false, serverHost)
                       : newCert(serverKey, serverHost, ca, caKey, 2, false, serverHost);
    pki.authority = {certPem(ca), keyPem(caKey)};
    pki.server = {certPem(server), keyPem(serverKey)};
    // The PEM texts already hold the encoded data, so the OpenSSL objects are freed here.
    X509_free(ca);
    X509_free(server);
    EVP_PKEY_free(caKey);
    EVP_PKEY_free(serverKey);
    return pki;
}

} // namespace testsupport
