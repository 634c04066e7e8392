/*
 * Serves the update folder's files over HTTP on the loopback address only, answering one
 * connection at a time on a background thread. listen binds the socket, reads back the port
 * actually bound (the system picks one when port 0 is given) and opens a wake pipe; startServing
 * starts serveLoop on its own thread; stop writes to the pipe, joins the thread and closes every
 * descriptor. Each accepted connection has its request head read, gets exactly one answer and is
 * closed. The generator is asked first for each GET or HEAD path. Otherwise the path is checked,
 * the file opened and sent whole or as one byte range, a piece at a time, paced by m_rate when a
 * rate is set.
 */
#include "tools/gameserver/HttpFileServer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/gameserver/ServerLog.h"

namespace gameserver {

namespace {

// The limit is checked before each read of up to 4096 bytes, so a head may grow to about 20 KiB
// before it is refused.
const size_t kMaxRequestHead = 16 * 1024;
// The most of a body read and sent at once.
const size_t kBodyPiece = 64 * 1024;

// send may take fewer bytes than offered, so it loops; EINTR is retried. MSG_NOSIGNAL makes a
// closed peer an error rather than SIGPIPE. The result is false on any error or zero-byte send,
// and flags can add MSG_MORE.
bool sendAll(int fd, const char* data, size_t length, int flags = 0)
{
    while (length > 0) {
        const ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL | flags);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// ASCII only, independent of the locale; used for header names and the Range value.
std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Decodes %XX escapes; false for a bad escape or a NUL byte.
bool percentDecode(const std::string& in, std::string* out)
{
    out->clear();
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '%') {
            // Two hex digits must follow: a trailing "%4" is refused, while "%41" becomes 'A'.
            if (i + 2 >= in.size() || !std::isxdigit(static_cast<unsigned char>(in[i + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(in[i + 2])))
                return false;
            c = static_cast<char>(std::stoi(in.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        // Literal NULs are refused too, since the path later goes to stat and open as a C string,
        // which would end at the NUL.
        if (c == '\0')
            return false;
        out->push_back(c);
    }
    return true;
}

// The path below the served folder, or false when it would leave it.
bool safeRelativePath(const std::string& path, std::string* relative)
{
    if (path.empty() || path[0] != '/')
        return false;
    std::string rel = path.substr(1);
    size_t start = 0;
    // The condition uses <= so that the last part, even an empty one, is checked. "/a/../b" and
    // "/.." are refused, "/a//b" passes, and "/" gives an empty relative path that serve answers
    // with 404.
    while (start <= rel.size()) {
        size_t end = rel.find('/', start);
        if (end == std::string::npos)
            end = rel.size();
        const std::string part = rel.substr(start, end - start);
        if (part == "..")
            return false;
        start = end + 1;
    }
    *relative = rel;
    return true;
}

// Parses "bytes=N-" or "bytes=N-M" into [first, last] within size. 0 = no
// usable range (serve the whole), 1 = range, -1 = not satisfiable.
int parseRange(const std::string& value, unsigned long long size, unsigned long long* first,
               unsigned long long* last)
{
    const std::string v = lower(value);
    // A list of ranges (a comma) is not split up: the whole file is served instead.
    if (v.compare(0, 6, "bytes=") != 0 || v.find(',') != std::string::npos)
        return 0;
    const size_t dash = v.find('-', 6);
    if (dash == std::string::npos || dash == 6)
        return 0; // suffix ranges are not used by the client: serve the whole file
    char* end = nullptr;
    const unsigned long long from = std::strtoull(v.c_str() + 6, &end, 10);
    // The digits must reach the dash exactly, so "bytes=1x-5" serves the whole file.
    if (end != v.c_str() + dash)
        return 0;
    unsigned long long to = size ? size - 1 : 0;
    if (dash + 1 < v.size()) {
        to = std::strtoull(v.c_str() + dash + 1, &end, 10);
        // Trailing text such as a space after M, or M below N, also falls back to the whole file.
        if (*end != '\0' || to < from)
            return 0;
        if (size && to > size - 1)
            to = size - 1;
    }
    // For size 150, "bytes=100-199" gives [100,149] and "bytes=200-" gives -1. An empty file makes
    // every range -1.
    if (from >= size)
        return -1;
    *first = from;
    *last = to;
    return 1;
}

// Reads n bytes of the file from offset at; false when the file ends
// before them or cannot be read.
bool readAt(int fd, unsigned long long at, size_t n, char* to)
{
    while (n > 0) {
        // pread leaves the descriptor's offset alone, and a result of 0 (the file ended early,
        // e.g. it shrank) ends the read as a failure.
        const ssize_t got = ::pread(fd, to, n, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        to += got;
        at += static_cast<unsigned long long>(got);
        n -= static_cast<size_t>(got);
    }
    return true;
}

std::string statusText(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 416: return "Range Not Satisfiable";
    // Only 500 reaches this label among the statuses serve uses.
    default: return "Internal Server Error";
    }
}

} // namespace

HttpFileServer::HttpFileServer(std::string updateDir, Generator generator)
    : m_updateDir(std::move(updateDir)), m_generator(std::move(generator))
{
}

HttpFileServer::~HttpFileServer()
{
    // Joins the serving thread before the members it uses are destroyed.
    stop();
}

bool HttpFileServer::listen(unsigned short port, std::string* error)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0) {
        *error = std::string("cannot open the HTTP socket: ") + std::strerror(errno);
        return false;
    }
    const int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Only connections from this machine are accepted.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    socklen_t len = sizeof addr;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 16) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || ::pipe2(m_wake, O_CLOEXEC) != 0) {
        *error = "cannot listen for HTTP on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(m_listen);
        m_listen = -1;
        return false;
    }
    // The port actually bound, which differs from the argument when it was 0.
    m_port = ntohs(addr.sin_port);
    return true;
}

void HttpFileServer::startServing()
{
    // Does nothing when listen failed or the thread already runs.
    if (m_listen >= 0 && !m_thread.joinable())
        m_thread = std::thread([this] { serveLoop(); });
}

void HttpFileServer::stop()
{
    if (m_thread.joinable()) {
        // m_stop is set before the wake byte, so the woken loop, and a body being sent, see it and
        // end.
        m_stop = true;
        const char byte = 0;
        (void)!::write(m_wake[1], &byte, 1);
        m_thread.join();
    }
    // Runs after the join, so the thread never polls a closed descriptor; a second call finds -1
    // everywhere and closes nothing.
    for (int* fd : {&m_listen, &m_wake[0], &m_wake[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void HttpFileServer::serveLoop()
{
    while (!m_stop) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            logLine(std::string("http: poll failed, the HTTP side stops: ") + std::strerror(errno));
            return;
        }
        // Any event on the wake pipe ends the loop, even with a connection waiting.
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        // A failed accept is skipped; the loop polls again.
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // One slow client must not hold the others for long.
        timeval timeout{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        // Served on this thread, so connections wait for one another; the 5-second timeouts bound
        // each stall.
        serve(fd);
        ::close(fd);
    }
}

void HttpFileServer::serve(int fd)
{
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (head.size() > kMaxRequestHead) {
            logLine("http: a request head over 16 KiB was refused");
            return;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // the client went away before finishing its request
        head.append(buffer, static_cast<size_t>(n));
    }
    // Anything after the blank line, such as a request body, is dropped.
    head.resize(head.find("\r\n\r\n"));

    const size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    std::string rangeHeader;
    // Walks each CRLF-separated header line; only Range is kept, the last one wins, and its
    // leading spaces and tabs are stripped.
    for (size_t p = lineEnd; p != std::string::npos && p < head.size();) {
        const size_t start = p + 2;
        const size_t next = head.find("\r\n", start);
        const std::string line = head.substr(start, next == std::string::npos ? std::string::npos : next - start);
        const size_t colon = line.find(':');
        if (colon != std::string::npos && lower(line.substr(0, colon)) == "range") {
            rangeHeader = line.substr(colon + 1);
            rangeHeader.erase(0, rangeHeader.find_first_not_of(" \t"));
        }
        p = next;
    }

    // "GET /a/b.zip?x=1 HTTP/1.1" gives method "GET" and target "/a/b.zip?x=1". A line without
    // spaces leaves the target empty, which ends in 400.
    const size_t sp1 = requestLine.find(' ');
    const size_t sp2 = sp1 == std::string::npos ? std::string::npos : requestLine.find(' ', sp1 + 1);
    const std::string method = requestLine.substr(0, sp1);
    const std::string target =
        sp1 == std::string::npos ? std::string() : requestLine.substr(sp1 + 1, sp2 == std::string::npos ? std::string::npos : sp2 - sp1 - 1);

    // Sends the head and a body of LENGTH bytes, which read(at, n, to) puts
    // into to a piece at a time, so that no more than a piece of a file is
    // held at once; a body that cannot be read to its end cuts the connection.
    using BodyReader = std::function<bool(unsigned long long at, size_t n, char* to)>;
    auto respond = [&](int status, unsigned long long length, const std::string& extraHeaders,
                       const std::string& note, bool slowed, const BodyReader& read) {
        const std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + statusText(status) + "\r\n" +
                                  "Content-Length: " + std::to_string(length) + "\r\n" + extraHeaders +
                                  "Connection: close\r\n\r\n";
        // HEAD gets the same head, Content-Length included, but no body.
        const bool withBody = method != "HEAD" && length > 0;
        // Only file bodies ask to be slowed; m_rate 0 sends at full speed.
        const bool paced = withBody && slowed && m_rate > 0;
        // The head goes out with the body's first bytes (MSG_MORE), not as a
        // small segment of its own that waits for the client's delayed ack.
        bool sent = sendAll(fd, reply.data(), reply.size(), withBody && !paced ? MSG_MORE : 0);
        // A slowed body goes a tenth of the rate every tenth of a second.
        const unsigned long long tick = paced ? std::max<unsigned long long>(1, m_rate / 10) : length;
        // At most 64 KiB, and zero bytes for an empty body.
        std::vector<char> piece(static_cast<size_t>(std::min<unsigned long long>(kBodyPiece, length)));
        unsigned long long at = 0;
        bool readFailed = false;
        while (withBody && sent && !readFailed && at < length && !m_stop) {
            if (paced)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // With m_rate 50000 each tick sends 5000 bytes after a 100 ms sleep; a rate below 10
            // still sends one byte per tick.
            const unsigned long long tickEnd = std::min(length, at + tick);
            while (sent && at < tickEnd) {
                const size_t n = static_cast<size_t>(std::min<unsigned long long>(piece.size(), tickEnd - at));
                if (!read(at, n, piece.data())) {
                    readFailed = true;
                    break;
                }
                // MSG_MORE on every piece but the last lets the kernel join them into full
                // segments.
                sent = sendAll(fd, piece.data(), n, at + n < length && !paced ? MSG_MORE : 0);
                at += n;
            }
        }
        logLine("http " + requestLine + " -> " + std::to_string(status) + (note.empty() ? "" : " (" + note + ")") +
                (paced ? " at " + std::to_string(m_rate) + " bytes/s" : "") +
                (readFailed ? "; the file could not be read past byte " + std::to_string(at) +
                                  ", the connection is cut"
                            : sent ? "" : "; the client went away"));
    };
    // For in-memory bodies, which are never slowed.
    auto answer = [&](int status, const std::string& body, const std::string& extraHeaders, const std::string& note) {
        respond(status, body.size(), extraHeaders, note, false, [&](unsigned long long at, size_t n, char* to) {
            std::memcpy(to, body.data() + at, n);
            return true;
        });
    };

    // Every method except GET and HEAD gets 405, with an Allow header.
    if (method != "GET" && method != "HEAD") {
        answer(405, "only GET and HEAD are served\n", "Allow: GET, HEAD\r\n", "");
        return;
    }
    std::string path;
    // The query is cut off before decoding, so only the path is decoded.
    if (!percentDecode(target.substr(0, target.find('?')), &path)) {
        answer(400, "bad path\n", "", "bad escape in the path");
        return;
    }
    std::string generated;
    const size_t mark = target.find('?');
    const std::string query = mark == std::string::npos ? std::string() : target.substr(mark + 1);
    // The generator sees the decoded path and the raw query, and its text is served before any
    // file lookup.
    if (m_generator && m_generator(path, query, &generated)) {
        answer(200, generated, "Content-Type: text/plain; charset=utf-8\r\n",
               std::to_string(generated.size()) + " bytes");
        return;
    }
    std::string relative;
    if (!safeRelativePath(path, &relative)) {
        answer(400, "bad path\n", "", "a path outside the update folder");
        return;
    }
    struct stat st {};
    const std::string file = m_updateDir + "/" + relative;
    // Folders and other non-regular files get 404, as does a missing update folder.
    if (m_updateDir.empty() || relative.empty() || ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        answer(404, "not found\n", "", m_updateDir.empty() ? "no update folder" : "no such file");
        return;
    }
    // The file is read as it is sent, a piece at a time: update files reach
    // 100 MB, and a range needs only its own bytes.
    const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // fstat on the open descriptor gives the size of the very file being sent.
    if (in < 0 || ::fstat(in, &st) != 0) {
        const std::string why = std::strerror(errno);
        if (in >= 0)
            ::close(in);
        answer(500, "cannot read the file\n", "", "cannot read " + file + ": " + why);
        return;
    }
    const unsigned long long size = static_cast<unsigned long long>(st.st_size);
    unsigned long long first = 0, last = size ? size - 1 : 0;
    // Without a Range header the whole file is sent with 200.
    const int range = rangeHeader.empty() ? 0 : parseRange(rangeHeader, size, &first, &last);
    // Offsets by first, so respond counts from 0 within the range.
    auto readFile = [&](unsigned long long at, size_t n, char* to) {
        return readAt(in, first + at, n, to);
    };
    if (range < 0)
        answer(416, "", "Content-Range: bytes */" + std::to_string(size) + "\r\n", "range past the end");
    else if (range > 0)
        respond(206, last - first + 1,
                "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                    std::to_string(size) + "\r\nAccept-Ranges: bytes\r\n",
                "bytes " + std::to_string(first) + "-" + std::to_string(last) + " of " + std::to_string(size), true,
                readFile);
    else
        respond(200, size, "Accept-Ranges: bytes\r\n", std::to_string(size) + " bytes", true, readFile);
    ::close(in);
}

} // namespace gameserver
