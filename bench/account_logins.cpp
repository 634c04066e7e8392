// Cost of one login of a new account on the local game server, with 100 or
// 1,000 accounts kept already: the login is checked, the account made and
// written. Each account has a file of its own, so the cost stays the same
// however many accounts the server keeps (a single file for every account
// made each login rewrite and sync all of them). The accounts are kept in
// a temporary folder (TMPDIR, or /tmp).
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "Classes/protocol/AccountMessages.h"
#include "tools/gameserver/AccountStore.h"
#include "tools/gameserver/GameWorld.h"

using namespace protocol::game_server;

namespace {

std::string temporaryFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/bench-logins-XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

std::string loginOf(const std::string& account)
{
    C2S_Login login;
    login.account = account;
    login.password = "vexal&linux&0f1e2d3c4b5a69788796a5b4c3d2e1f0";
    login.serverId = 1;
    login.clientStamp = "0123456789abcdef";
    return gameserver::packed(login);
}

} // namespace

static void BM_NewAccountLogin(benchmark::State& state)
{
    const std::string dir = temporaryFolder();
    gameserver::AccountStore store;
    std::string error;
    if (dir.empty() || !store.load(dir + "/accounts.json", &error)) {
        state.SkipWithError("no temporary folder for the accounts");
        return;
    }
    gameserver::GameWorld world(store, gameserver::GameConfig{});
    gameserver::Received received;
    for (int64_t i = 0; i < state.range(0); ++i) {
        gameserver::Session s;
        world.handle(s, loginOf("kept" + std::to_string(i)), &received);
    }
    int64_t n = 0;
    for (auto _ : state) {
        gameserver::Session s;
        world.handle(s, loginOf("new" + std::to_string(n++)), &received);
        if (!s.loggedIn)
            state.SkipWithError(received.what.c_str());
    }
    state.SetItemsProcessed(n);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_NewAccountLogin)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
