// The login's own files and replies: the version reply, the local version
// files, the platform configuration, the fallback address file and the JSON
// notices the login reads. The first byte chooses the reader, the rest is the
// text. Whatever the text, a refusal leaves the outputs as they were, and what
// is read stays in its documented range.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "Classes/scene/login/LoginData.h"
#include "engine/platform/CCCommon.h"

namespace {

void quietLog(const char*) {}

const std::string& plistPath()
{
    static const std::string path = "/tmp/fuzz-login-files-" + std::to_string(getpid()) + ".plist";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    engine::CCLogSetHook(quietLog);
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 5) {
    case 0: {
        VersionReply reply;
        reply.pkgVersion = -7;
        if (!parseVersionReply(text, "fuzz", (data[0] & 8) ? "android" : "linux", 3, reply)) {
            if (reply.pkgVersion != -7 || !reply.servers.empty() || reply.hasServerRows)
                __builtin_trap();
            break;
        }
        if (!reply.hasServerRows && !reply.servers.empty())
            __builtin_trap();
        const ServerInfo* chosen = pickDefaultServer(reply.servers, text.substr(0, 8));
        if ((chosen == nullptr) != reply.servers.empty())
            __builtin_trap();
        for (const ServerInfo& server : reply.servers)
            (void)serverStatusImage(server.status);
        break;
    }
    case 1: {
        int value = -5;
        if (parseVersionFile(&text, value) ? value < 0 : value != -5)
            __builtin_trap();
        break;
    }
    case 2: {
        std::string url = "unchanged";
        bool bySdk = true;
        if (!parsePlatformConfig(text, url, bySdk) && (url != "unchanged" || !bySdk))
            __builtin_trap();
        break;
    }
    case 3: {
        FILE* file = std::fopen(plistPath().c_str(), "wb");
        if (file == nullptr)
            return 0;
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        std::string host = "unchanged";
        uint16_t port = 7;
        if (readIpPlist(plistPath().c_str(), host, port) ? (host.empty() || port == 0)
                                                         : (host != "unchanged" || port != 7))
            __builtin_trap();
        break;
    }
    default: {
        uint64_t playerId = 99;
        const JsonNotice kind = readJsonNotice(text, playerId);
        if (kind != JsonNotice::ChangeName && playerId != 99)
            __builtin_trap();
        break;
    }
    }
    return 0;
}
