// The local game server for development and tests: the game protocol over a
// WebSocket, and the version list, the notice and the update files over
// HTTP, from one process on 127.0.0.1.
//
//   gameserver --data FILE [--port N] [--http-port N] [--updates DIR]
//              [--slow-updates BYTES]
//
//   --data FILE      what characters share (a JSON file of its own, made
//                    when missing); each account and its characters are
//                    kept in a file of their own in the folder FILE.d
//   --port N         the WebSocket port (0, the default: a free port)
//   --http-port N    the HTTP port (0, the default: a free port)
//   --updates DIR    the update files, served as they are (what updpack
//                    writes); the newest "assets_vNNNNNN" folder in it is
//                    the data version the server asks clients for
//   --slow-updates BYTES serve the update files at BYTES a second, so that
//                    a test can watch a download under way
//
// The first line on standard output names the ports, for scripts:
//   gameserver: ws 127.0.0.1:PORT http 127.0.0.1:PORT
// Then every message received and sent, and every HTTP request, is logged
// on standard error, one line each. SIGINT or SIGTERM stops the server.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/gameserver/AccountStore.h"
#include "tools/gameserver/GameWorld.h"
#include "tools/gameserver/HttpFileServer.h"
#include "tools/gameserver/ServerLog.h"
#include "tools/gameserver/WsServer.h"

namespace {

gameserver::WsServer* g_server = nullptr;

void onSignal(int)
{
    if (g_server)
        g_server->stop();
}

int usage(const std::string& problem)
{
    std::fprintf(stderr,
                 "gameserver: %s\n"
                 "usage: gameserver --data FILE [--port N] [--http-port N] [--updates DIR] [--slow-updates BYTES]\n",
                 problem.c_str());
    return 2;
}

bool parsePort(const char* text, unsigned short* port)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (*end != '\0' || v > 65535 || text[0] == '-')
        return false;
    *port = static_cast<unsigned short>(v);
    return true;
}

// The newest version among the "assets_vNNNNNN" folders of the update
// folder; 0 when there are none.
unsigned newestVersion(const std::string& dir)
{
    unsigned newest = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == 14 && name.compare(0, 8, "assets_v") == 0 && entry.is_directory() &&
            name.find_first_not_of("0123456789", 8) == std::string::npos)
            newest = std::max(newest, static_cast<unsigned>(std::stoul(name.substr(8))));
    }
    return newest;
}

// The version list: row 0 names the newest data version, the update base,
// the lowest application version (0: any) and the download page; row 1 is
// this server.
std::string versionList(const gameserver::GameConfig& config, unsigned short wsPort)
{
    const std::string http = config.httpBase;
    std::string text = "\xEF\xBB\xBF";
    text += "$pkgVersion\tupdateUrl\tname\taddr\tnotice\tplat-include\tplat-exclude\tport\tid\tstatus\n";
    text += std::to_string(config.pkgVersion) + "\t" + http + "\t0\t" + http + "\t\t\t\t\t\t\n";
    text += "\t\tLocal server\t127.0.0.1\t" + http + "/notice.txt\t\t\t" +
            std::to_string(wsPort) + "\t" + std::to_string(config.serverId) + "\t2\n";
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    std::string dataFile, updateDir;
    unsigned short wsPort = 0, httpPort = 0;
    unsigned long rate = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--help" || arg == "-h") {
            std::printf("usage: gameserver --data FILE [--port N] [--http-port N] [--updates DIR] [--slow-updates BYTES]\n");
            return 0;
        }
        if (arg != "--data" && arg != "--port" && arg != "--http-port" && arg != "--updates" &&
            arg != "--slow-updates")
            return usage("unknown option " + arg);
        if (!value)
            return usage(arg + " needs a value");
        ++i;
        if (arg == "--data")
            dataFile = value;
        else if (arg == "--updates")
            updateDir = value;
        else if (arg == "--slow-updates") {
            char* end = nullptr;
            rate = std::strtoul(value, &end, 10);
            if (!*value || *end != '\0' || value[0] == '-' || rate == 0 || rate > 100000000)
                return usage("--slow-updates takes a number of bytes a second from 1 to 100000000, not " +
                             std::string(value));
        }
        else if (!parsePort(value, arg == "--port" ? &wsPort : &httpPort))
            return usage(arg + " takes a port number from 0 to 65535, not " + value);
    }
    if (dataFile.empty())
        return usage("--data FILE is needed: the file that keeps the accounts");
    std::error_code ec;
    if (!updateDir.empty() && !std::filesystem::is_directory(updateDir, ec))
        return usage("the update folder " + updateDir + " does not exist");

    gameserver::AccountStore store;
    std::string error;
    if (!store.load(dataFile, &error)) {
        std::fprintf(stderr, "gameserver: %s\n", error.c_str());
        return 1;
    }

    gameserver::GameConfig config;
    config.pkgVersion = updateDir.empty() ? 0 : newestVersion(updateDir);
    gameserver::GameWorld world(store, config);
    gameserver::WsServer server(world);
    if (!server.start(wsPort, &error)) {
        std::fprintf(stderr, "gameserver: %s\n", error.c_str());
        return 1;
    }
    // The HTTP side needs the WebSocket port for the version list, and the
    // game side needs the HTTP base for its update and charge addresses.
    const unsigned short boundWs = server.port();
    gameserver::HttpFileServer http(updateDir, [&world, boundWs](const std::string& path, const std::string& query,
                                                                  std::string* body) {
        if (path == "/pkgver.txt") {
            *body = versionList(world.config(), boundWs);
            return true;
        }
        if (path == "/charge") {
            // The payment channel's report of a paid order.
            world.reportPayment(query, body);
            return true;
        }
        if (path == "/notice.txt") {
            *body = "This is the local test server.\n";
            return true;
        }
        return false;
    });
    if (!http.listen(httpPort, &error)) {
        std::fprintf(stderr, "gameserver: %s\n", error.c_str());
        return 1;
    }
    world.setHttpBase("http://127.0.0.1:" + std::to_string(http.port()));
    http.setRate(rate);
    http.startServing();

    g_server = &server;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::printf("gameserver: ws 127.0.0.1:%u http 127.0.0.1:%u\n", static_cast<unsigned>(server.port()),
                static_cast<unsigned>(http.port()));
    std::fflush(stdout);
    gameserver::logLine("gameserver: accounts in " + dataFile + ", data version " +
                        std::to_string(config.pkgVersion) +
                        (updateDir.empty() ? ", no update folder" : ", updates from " + updateDir) +
                        (rate ? ", served at " + std::to_string(rate) + " bytes a second" : ""));
    server.run();
    http.stop();
    gameserver::logLine("gameserver: stopped");
    g_server = nullptr;
    return 0;
}
