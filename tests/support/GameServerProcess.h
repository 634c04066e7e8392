#pragma once

// Runs the local game server program (tools/gameserver) for a test: starts
// it on free ports of 127.0.0.1, reads the ports from its first line of
// output, keeps its log (standard error) in a file, and stops it with
// SIGTERM when the test is done with it.
//
//     testsupport::GameServerProcess server(GAMESERVER_BINARY, {"--data", file});
//     ASSERT_TRUE(server.started()) << server.log();
//     g_Connect("127.0.0.1", server.wsPort());
//     ... server.httpUrl("/pkgver.txt") ...
//     server.stop();                       // or let the destructor do it
//     EXPECT_NE(std::string::npos, server.log().find("recv c1 C2S_Login"));
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TemporaryFolders.h"

namespace testsupport {

class GameServerProcess {
public:
    GameServerProcess(const std::string& binary, const std::vector<std::string>& args)
    {
        std::string logTemplate = temporaryPath("gameserver-log-XXXXXX");
        const int logFd = ::mkstemp(logTemplate.data());
        m_logPath = logTemplate;
        int out[2];
        if (logFd < 0 || ::pipe(out) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], 1);
            ::dup2(logFd, 2);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(binary.c_str()));
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(binary.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(logFd);
        // The first line names the ports; wait for it at most a minute.
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            char buffer[256];
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            line.append(buffer, static_cast<size_t>(n));
        }
        m_stdout = out[0];
        m_firstLine = line.substr(0, line.find('\n'));
        unsigned ws = 0, http = 0;
        if (std::sscanf(m_firstLine.c_str(), "gameserver: ws 127.0.0.1:%u http 127.0.0.1:%u", &ws, &http) == 2) {
            m_wsPort = static_cast<unsigned short>(ws);
            m_httpPort = static_cast<unsigned short>(http);
        }
    }
    ~GameServerProcess()
    {
        stop();
        if (m_stdout >= 0)
            ::close(m_stdout);
        ::unlink(m_logPath.c_str());
    }
    GameServerProcess(const GameServerProcess&) = delete;
    GameServerProcess& operator=(const GameServerProcess&) = delete;

    bool started() const { return m_wsPort != 0 && m_httpPort != 0; }
    unsigned short wsPort() const { return m_wsPort; }
    unsigned short httpPort() const { return m_httpPort; }
    std::string httpUrl(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_httpPort) + path;
    }
    const std::string& firstLine() const { return m_firstLine; }

    // Stops the server (SIGTERM; SIGKILL after 10 s) and returns its exit
    // status, -1 when it did not exit on its own.
    int stop()
    {
        if (m_pid <= 0)
            return m_status;
        ::kill(m_pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status = 0;
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
                m_pid = -1;
                return m_status = -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_pid = -1;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return m_status;
    }
    // Kills the server at once (SIGKILL), as a crash or a power cut would
    // end it, and waits for it to be gone.
    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        m_status = -1;
    }

    // Waits for the server to end by itself (a refused start); its status.
    int waitExit()
    {
        if (m_pid <= 0)
            return m_status;
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // What the server logged so far.
    std::string log() const
    {
        std::ifstream in(m_logPath);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    pid_t m_pid = -1;
    int m_stdout = -1;
    int m_status = -1;
    std::string m_logPath;
    std::string m_firstLine;
    unsigned short m_wsPort = 0;
    unsigned short m_httpPort = 0;
};

} // namespace testsupport
