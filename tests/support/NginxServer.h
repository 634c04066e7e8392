#pragma once

// Debian's nginx, started for a test or benchmark on 127.0.0.1 with a
// configuration of our own: its own ports, pid file, logs and temporary
// folders under a fresh folder, serving one document root twice: on port()
// with ranged requests honoured, and on noRangePort() with ranges ignored
// (every answer is the whole file with 200). start() says why when nginx
// can not run here; the caller then skips. The server stops (its master
// process is ended by its id) when the object goes away.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/TemporaryFolders.h"

namespace testsupport {

class NginxServer {
public:
    NginxServer() = default;
    ~NginxServer() { stop(); }
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    // The nginx program, or empty when none is installed.
    static std::string program()
    {
        for (const char* p : {"/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/bin/nginx"})
            if (::access(p, X_OK) == 0) return p;
        return std::string();
    }

    // Starts nginx serving documentRoot. Empty on success, else the reason.
    // extraHttp goes into the http block (for example "limit_rate 1m;").
    std::string start(const std::string& documentRoot, const std::string& extraHttp = std::string())
    {
        const std::string nginx = program();
        if (nginx.empty()) return "nginx is not installed (scripts/setup.sh installs it)";
        m_dir = makeTemporaryFolder("nginx-test-");
        if (m_dir.empty()) return "no temporary folder";
        std::filesystem::create_directories(m_dir + "/temp");
        std::string why;
        for (int attempt = 0; attempt < 5; ++attempt) {
            m_port = freePort();
            m_noRangePort = freePort();
            if (m_port == 0 || m_noRangePort == 0 || m_port == m_noRangePort) continue;
            writeConfig(documentRoot, extraHttp);
            why = launch(nginx);
            if (why.empty()) return why;
        }
        return why;
    }

    void stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
        if (!m_dir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(m_dir, ec);
            m_dir.clear();
        }
    }

    unsigned short port() const { return m_port; }
    unsigned short noRangePort() const { return m_noRangePort; }
    std::string url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    std::string noRangeUrl(const std::string& path = "/") const
    {
        return "http://127.0.0.1:" + std::to_string(m_noRangePort) + path;
    }
    // The access log so far (one line per request, with the Range header).
    std::string accessLog() const { return readText(m_dir + "/access.log"); }

private:
    static unsigned short freePort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return 0;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        unsigned short port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        ::close(fd);
        return port;
    }

    static bool accepts(unsigned short port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return false;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        return ok;
    }

    static std::string readText(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    void writeConfig(const std::string& root, const std::string& extraHttp)
    {
        std::ofstream c(m_dir + "/nginx.conf");
        if (::geteuid() == 0) c << "user root root;\n";
        c << "daemon off;\nmaster_process on;\nworker_processes 1;\n"
          << "pid " << m_dir << "/nginx.pid;\n"
          << "error_log " << m_dir << "/error.log warn;\n"
          << "events { worker_connections 256; }\n"
          << "http {\n"
          << "  log_format ranged '$request $status $http_range $body_bytes_sent $connection $http_if_range';\n"
          << "  access_log " << m_dir << "/access.log ranged;\n"
          << "  client_body_temp_path " << m_dir << "/temp/body;\n"
          << "  proxy_temp_path " << m_dir << "/temp/proxy;\n"
          << "  fastcgi_temp_path " << m_dir << "/temp/fastcgi;\n"
          << "  uwsgi_temp_path " << m_dir << "/temp/uwsgi;\n"
          << "  scgi_temp_path " << m_dir << "/temp/scgi;\n"
          << "  default_type application/octet-stream;\n"
          << "  sendfile on;\n  keepalive_requests 100000;\n"
          << "  " << extraHttp << "\n"
          << "  server { listen 127.0.0.1:" << m_port << "; root " << root << "; }\n"
          << "  server { listen 127.0.0.1:" << m_noRangePort << "; root " << root << "; max_ranges 0; }\n"
          << "}\n";
    }

    std::string launch(const std::string& nginx)
    {
        const pid_t pid = ::fork();
        if (pid < 0) return "fork failed";
        if (pid == 0) {
            const std::string conf = m_dir + "/nginx.conf";
            const std::string log = m_dir + "/error.log";
            ::execl(nginx.c_str(), nginx.c_str(), "-p", m_dir.c_str(), "-e", log.c_str(), "-c", conf.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        m_pid = pid;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                m_pid = -1;
                return "nginx could not start: " + readText(m_dir + "/error.log");
            }
            if (accepts(m_port) && accepts(m_noRangePort)) return std::string();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        m_pid = -1;
        return "nginx did not answer within 10 s: " + readText(m_dir + "/error.log");
    }

    std::string m_dir;
    pid_t m_pid = -1;
    unsigned short m_port = 0;
    unsigned short m_noRangePort = 0;
};

} // namespace testsupport
