#pragma once

// The local game server's HTTP side: a small HTTP/1.1 server on 127.0.0.1
// that answers GET and HEAD, one request per connection.
//
// A path is first offered to the generator (the version list, the notice);
// what it does not make is looked up as a file under the update folder and
// served as it is, with "Range: bytes=N-" (or N-M) answered 206 so that an
// interrupted download resumes. Paths that climb out of the folder ("..")
// are refused with 400; a file that is not there is 404. The query string
// ("?cachebreaker") is ignored. Every request is logged with its answer.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace gameserver {

class HttpFileServer {
public:
    // Gives the body of a generated path (the query, after "?", beside it),
    // or false when the path is not a generated one.
    using Generator = std::function<bool(const std::string& path, const std::string& query, std::string* body)>;

    HttpFileServer(std::string updateDir, Generator generator);
    ~HttpFileServer();
    HttpFileServer(const HttpFileServer&) = delete;
    HttpFileServer& operator=(const HttpFileServer&) = delete;

    // Listens on 127.0.0.1:port (0: the kernel picks). False, with the
    // reason, when it cannot.
    bool listen(unsigned short port, std::string* error);
    // Serves on a thread of its own until stop().
    void startServing();
    unsigned short port() const { return m_port; }
    void stop();
    // Serves the update files no faster than this many bytes a second (0,
    // the default: as fast as the link goes), so that a test sees a
    // download under way. Requests are served one after the other, so a
    // slowed file holds the others back.
    void setRate(unsigned long bytesPerSecond) { m_rate = bytesPerSecond; }

private:
    void serveLoop();
    void serve(int fd);

    std::string m_updateDir;
    Generator m_generator;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    unsigned short m_port = 0;
    unsigned long m_rate = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace gameserver
