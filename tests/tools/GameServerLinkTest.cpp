// The local game server program end to end: the client's own server link
// (g_Connect, the message classes, the dispatcher) logs in on a new
// account, is offered character creation, asks for another name, creates a
// character, receives its character data, the mail list and answers to its
// heartbeat; a second server process on the same account file finds the
// character. The HTTP side serves the version list and the update files
// (with resumed downloads) to libcurl.
#include <chrono>
#include <random>
#include <thread>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <unistd.h>

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "Classes/AppState.h"
#include "Classes/network/NetServices.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/ArenaMessages.h"
#include "Classes/protocol/FightMessages.h"
#include "Classes/protocol/GuildMessages.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "Classes/utility/TFReader.h"
#include "tests/support/GameServerProcess.h"
#include "tests/support/NetTestUtil.h"
#include "tests/support/TemporaryFolders.h"
#include "tools/tables/SampleTables.h"

namespace game_server_link_test {

using namespace protocol::game_server;
using testsupport::GameServerProcess;
using testsupport::pollUntil;
namespace fs = std::filesystem;

namespace {

// Keeps every message the dispatcher hands over, to be decoded by the test.
class Inbox : public engine::CCObject {
public:
    struct Received {
        unsigned id;
        std::string payload;
        unsigned long bodyStart;
    };
    void OnRecvMsg(MsgDispatcher::MsgData& d)
    {
        if (d.GetData())
            messages.push_back({d.GetMsgId(), std::string(d.GetData(), d.GetLength()), d.GetBodyStart()});
    }
    size_t count(unsigned id) const
    {
        size_t n = 0;
        for (const Received& r : messages)
            n += r.id == id;
        return n;
    }
    // The last message of the id, decoded.
    template <class M>
    M last() const
    {
        M msg;
        for (auto it = messages.rbegin(); it != messages.rend(); ++it)
            if (it->id == M::kMsgId) {
                std::string bytes = it->payload;
                protocol::DecodeMessage(msg, it->id, bytes.data(), bytes.size(), it->bodyStart);
                return msg;
            }
        ADD_FAILURE() << "no message " << M::kMsgId << " arrived";
        return msg;
    }
    std::vector<unsigned> ids() const
    {
        std::vector<unsigned> out;
        for (const Received& r : messages)
            out.push_back(r.id);
        return out;
    }
    std::vector<Received> messages;
};

std::string tempDir()
{
    return testsupport::makeTemporaryFolder("gameserver-test-");
}

struct HttpAnswer {
    long status = 0;
    std::string body;
    std::string contentRange;
};

size_t appendBody(char* data, size_t size, size_t n, void* out)
{
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

size_t keepRangeHeader(char* data, size_t size, size_t n, void* out)
{
    const std::string line(data, size * n);
    if (line.compare(0, 14, "Content-Range:") == 0)
        *static_cast<std::string*>(out) = line.substr(15, line.find_last_not_of("\r\n") - 14);
    return size * n;
}

HttpAnswer fetch(const std::string& url, const std::string& range = "", bool pathAsIs = false)
{
    HttpAnswer a;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &a.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, keepRangeHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &a.contentRange);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    if (pathAsIs)
        curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    if (!range.empty())
        curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &a.status);
    curl_easy_cleanup(curl);
    return a;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The login the client's login scene sends for a typed account and password.
C2S_Login loginOf(const std::string& account, const std::string& digest, uint32_t pkgVersion = 0)
{
    C2S_Login m;
    m.account = account;
    m.password = "vexal&linux&" + digest;
    m.serverId = 1;
    m.clientStamp = "0123456789abcdef";
    m.pkgVersion = pkgVersion;
    return m;
}

class GameServerLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_appState.destroy();
        resetNetServices();
        dir = tempDir();
        ASSERT_FALSE(dir.empty());
        dataFile = dir + "/accounts.json";
        NetServices& s = netServices();
        s.loginSceneExists = [] { return true; };
        s.sendLoginMessage = [this] { g_SendMsg(&login); };
        for (unsigned id : {2u, 5u, 7u, 10u, 13u, 73u, 99u})
            link.RegMsgDelegate(id, &inbox, msgdispatch_selector(Inbox::OnRecvMsg));
    }
    void TearDown() override
    {
        g_Disconnect();
        loop.step(0);
        link.UnregAllMsgDelegate(&inbox);
        resetNetServices();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    bool waitFor(unsigned id, size_t count = 1)
    {
        return pollUntil([&] { return inbox.count(id) >= count; }, loop.pump());
    }
    // A message parsed as a JSON notice of that ptype; null when it is
    // another message or another notice.
    static rapidjson::Document jsonNotice(const Inbox::Received& r, const std::string& ptype)
    {
        rapidjson::Document d;
        if (r.id != S2C_JsonMsg::kMsgId) return d;
        S2C_JsonMsg msg;
        std::string bytes = r.payload;
        protocol::DecodeMessage(msg, r.id, bytes.data(), bytes.size(), r.bodyStart);
        d.Parse(msg.json.c_str());
        if (!d.IsObject() || !d.HasMember("ptype") || d["ptype"] != ptype.c_str()) d.SetNull();
        return d;
    }
    // Waits for a JSON notice of that ptype among the messages from index
    // `from` on (the notices that come with the character data may still
    // be arriving); the notice parsed, or null when none came.
    rapidjson::Document waitForJson(const std::string& ptype, size_t from)
    {
        rapidjson::Document found;
        pollUntil(
            [&] {
                for (size_t i = from; i < inbox.messages.size(); ++i) {
                    rapidjson::Document d = jsonNotice(inbox.messages[i], ptype);
                    if (!d.IsNull()) {
                        found.Swap(d);
                        return true;
                    }
                }
                return false;
            },
            loop.pump());
        return found;
    }
    template <class M>
    void send(M msg)
    {
        g_SendMsg(&msg);
    }
    // Connects with the fixture's login and waits for the character data,
    // creating the character "Keeper" when the account has none yet; null
    // data (role id 0) when it does not come.
    S2C_CharacterData enterGame(GameServerProcess& server)
    {
        inbox.messages.clear();
        if (!g_Connect("127.0.0.1", server.wsPort()) ||
            !pollUntil([&] { return inbox.count(S2C_CreateChar::kMsgId) + inbox.count(S2C_CharacterData::kMsgId) > 0; },
                       loop.pump()))
            return S2C_CharacterData();
        if (inbox.count(S2C_CreateChar::kMsgId)) {
            C2S_CreateChar create;
            create.name = "Keeper";
            create.race = RACE_TYPE_MAGE;
            send(create);
            if (!waitFor(S2C_CharacterData::kMsgId))
                return S2C_CharacterData();
        }
        return inbox.last<S2C_CharacterData>();
    }
    void leave()
    {
        g_Disconnect();
        loop.step(0);
        inbox.messages.clear();
    }

    testsupport::NetFrameLoop loop;
    ServerLink link;
    Inbox inbox;
    C2S_Login login = loginOf("player.one", "0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    std::string dir, dataFile;
};

} // namespace

TEST_F(GameServerLinkTest, NewAccountCreatesACharacterThatASecondServerRunFinds)
{
    uint64_t roleId = 0;
    unsigned short wsPort = 0, httpPort = 0;
    {
        GameServerProcess server(GAMESERVER_BINARY, {"--port", "0", "--data", dataFile});
        ASSERT_TRUE(server.started()) << server.firstLine() << "\n" << server.log();
        wsPort = server.wsPort();
        httpPort = server.httpPort();

        ASSERT_TRUE(g_Connect("127.0.0.1", server.wsPort()));
        ASSERT_TRUE(waitFor(S2C_CreateChar::kMsgId)) << server.log();
        EXPECT_EQ(LOGIN_RESULT_SUCCEED, inbox.last<S2C_Login>().result);
        EXPECT_EQ(0u, inbox.count(S2C_CharacterData::kMsgId));
        const std::string suggested = inbox.last<S2C_CreateChar>().suggestedName;
        EXPECT_FALSE(suggested.empty());

        // The creation screen's name button asks for another suggestion.
        send(C2S_DeleteCharacter());
        ASSERT_TRUE(waitFor(S2C_ArenaChallenge::kMsgId)) << server.log();
        const S2C_ArenaChallenge another = inbox.last<S2C_ArenaChallenge>();
        EXPECT_EQ(S2C_ArenaChallenge::kRandomName, another.result);
        EXPECT_FALSE(another.text.empty());
        EXPECT_NE(suggested, another.text);

        C2S_CreateChar create;
        create.sex = SEX_TYPE_FEMALE;
        create.name = "\xE9\x9B\xAA\xE8\x8A\xB1";  // 雪花
        create.race = RACE_TYPE_HUNTER;
        send(create);
        ASSERT_TRUE(waitFor(S2C_CharacterData::kMsgId)) << server.log();
        const S2C_CharacterData c = inbox.last<S2C_CharacterData>();
        const SPlayerBaseData& b = c.playerFullData.playerBaseData;
        EXPECT_EQ(create.name, b.name);
        EXPECT_EQ(static_cast<uint32_t>(RACE_TYPE_HUNTER), b.race);
        EXPECT_EQ(static_cast<uint32_t>(SEX_TYPE_FEMALE), b.sex);
        EXPECT_EQ(1u, b.level);
        EXPECT_NE(0u, b.roleId);
        roleId = b.roleId;
        // Every worn slot names an item of the worn package, made from an
        // equipment template of the sample tables for the character's race.
        int worn = 0;
        for (int slot = 0; slot < EQUIPMENT_TYPE_MAX_SIZE; ++slot) {
            const uint64_t uid = c.playerFullData.packageData.equipment[slot];
            if (!uid)
                continue;
            ++worn;
            bool found = false;
            for (const ItemPtr& item : c.playerPackage.inventory)
                if (item && item->uniqueId == uid) {
                    found = true;
                    EXPECT_EQ(tables::sample::equipmentId(slot, RACE_TYPE_HUNTER, 1), item->templateId);
                }
            EXPECT_TRUE(found) << "slot " << slot;
        }
        EXPECT_GE(worn, 1);

        // The heartbeat is answered each time, with a quiet status update.
        for (uint32_t counter : {0u, 1u}) {
            C2S_Ping ping;
            ping.counter = counter;
            send(ping);
            ASSERT_TRUE(waitFor(S2C_SyncPlayerStatus::kMsgId, counter + 1)) << server.log();
        }
        const S2C_SyncPlayerStatus pong = inbox.last<S2C_SyncPlayerStatus>();
        EXPECT_EQ(1u, pong.syncFlags);
        EXPECT_TRUE(pong.props.empty() && pong.items.empty() && pong.abilities.empty());

        // The mail list comes as the JSON notice "jsonmail".
        const size_t asked = inbox.messages.size();
        send(C2S_RequestMailList());
        rapidjson::Document mail = waitForJson("jsonmail", asked);
        ASSERT_TRUE(mail.IsObject()) << server.log();
        ASSERT_TRUE(mail["data"].IsArray());
        EXPECT_GE(mail["data"].Size(), 1u);

        g_Disconnect();
        loop.step(0);
        EXPECT_EQ(0, server.stop());
        // One log line per message each way; each request's ends in the
        // server's verdict on it.
        const std::string log = server.log();
        for (const char* line : {"recv c1 C2S_Login(2) account=player.one", "send c1 S2C_Login(2) result=0",
                                 "send c1 S2C_CreateChar(5)", "recv c1 C2S_CreateChar(3)",
                                 "send c1 S2C_CharacterData(7)", "recv c1 C2S_Ping(1) counter=1 -> answered\n",
                                 "recv c1 C2S_RequestMailList(24) -> answered\n"})
            EXPECT_NE(std::string::npos, log.find(line)) << line << "\n" << log;
        // The character data went snappy-compressed, and the client read it.
        const size_t data = log.find("send c1 S2C_CharacterData(7)");
        EXPECT_NE(std::string::npos, log.find("[snappy", data)) << log;
        EXPECT_LT(log.find("[snappy", data), log.find('\n', data)) << log;
    }

    // A new server process on the same file and the same ports, as when a
    // server is restarted under a running client: the login goes straight
    // to the character data of the character made above.
    inbox.messages.clear();
    GameServerProcess again(GAMESERVER_BINARY, {"--port", std::to_string(wsPort), "--http-port",
                                                std::to_string(httpPort), "--data", dataFile});
    ASSERT_TRUE(again.started()) << again.log();
    EXPECT_EQ(wsPort, again.wsPort());
    EXPECT_EQ(httpPort, again.httpPort());
    ASSERT_TRUE(g_Connect("127.0.0.1", again.wsPort()));
    ASSERT_TRUE(waitFor(S2C_CharacterData::kMsgId)) << again.log();
    EXPECT_EQ(0u, inbox.count(S2C_CreateChar::kMsgId));
    const S2C_CharacterData c = inbox.last<S2C_CharacterData>();
    EXPECT_EQ(roleId, c.playerFullData.playerBaseData.roleId);
    EXPECT_EQ("\xE9\x9B\xAA\xE8\x8A\xB1", c.playerFullData.playerBaseData.name);

    // The same account with another password is refused.
    inbox.messages.clear();
    login = loginOf("player.one", "ffffffffffffffffffffffffffffffff");
    ASSERT_TRUE(g_Connect("127.0.0.1", again.wsPort()));
    ASSERT_TRUE(waitFor(S2C_Login::kMsgId)) << again.log();
    EXPECT_EQ(LOGIN_RESULT_AUTHORIZE_FAILED, inbox.last<S2C_Login>().result);
    EXPECT_EQ(0u, inbox.count(S2C_CharacterData::kMsgId));
}

TEST_F(GameServerLinkTest, ArtifactsForgedWithHonourAreDevouredThroughTheServerProgram)
{
    GameServerProcess server(GAMESERVER_BINARY, {"--port", "0", "--data", dataFile});
    ASSERT_TRUE(server.started()) << server.firstLine() << "\n" << server.log();
    ASSERT_TRUE(g_Connect("127.0.0.1", server.wsPort()));
    ASSERT_TRUE(waitFor(S2C_CreateChar::kMsgId)) << server.log();
    C2S_CreateChar create;
    create.name = "Smith";
    create.race = RACE_TYPE_WARRIOR;
    send(create);
    ASSERT_TRUE(waitFor(S2C_CharacterData::kMsgId)) << server.log();
    const S2C_CharacterData c = inbox.last<S2C_CharacterData>();
    // The honour points came with the character data.
    ASSERT_TRUE(waitFor(S2C_JsonMsg::kMsgId, 3)) << server.log();
    size_t syncs = inbox.count(S2C_SyncPlayerStatus::kMsgId);

    // The bag's starter pieces give the smelting points the forge asks.
    C2S_RemakeEquip smelt;
    for (const ItemPtr& item : c.playerPackage.backpack) smelt.itemUniqueIds.push_back(item->uniqueId);
    send(smelt);
    ASSERT_TRUE(waitFor(S2C_SyncPlayerStatus::kMsgId, ++syncs)) << server.log();
    std::vector<uint64_t> forged;
    const uint32_t sword = tables::sample::equipmentId(EQUIPMENT_TYPE_MAIN_WEAPON, RACE_TYPE_WARRIOR, 10);
    for (int i = 0; i < 2; ++i) {
        C2S_JsonMsg make;
        make.json = R"({"ptype":"cremake","data":")" + std::to_string(sword) + R"("})";
        send(make);
        ASSERT_TRUE(waitFor(S2C_SyncPlayerStatus::kMsgId, ++syncs)) << server.log();
        const S2C_SyncPlayerStatus made = inbox.last<S2C_SyncPlayerStatus>();
        ASSERT_EQ(1u, made.items.size()) << server.log();
        forged.push_back(made.items[0].uniqueId);
    }

    C2S_SQEatEquip devour;
    devour.uniqueId = forged[0];
    devour.eatenIds = {forged[1]};
    send(devour);
    ASSERT_TRUE(waitFor(S2C_SyncPlayerStatus::kMsgId, ++syncs)) << server.log();
    const S2C_SyncPlayerStatus fed = inbox.last<S2C_SyncPlayerStatus>();
    ASSERT_EQ(2u, fed.items.size()) << server.log();
    EXPECT_EQ(forged[1], fed.items[0].uniqueId);
    EXPECT_FALSE(fed.items[0].item);
    EXPECT_EQ(forged[0], fed.items[1].uniqueId);
    auto* main = dynamic_cast<ItemEquipment*>(fed.items[1].item.get());
    ASSERT_NE(nullptr, main);
    EXPECT_EQ(2u, main->m_2specialProperty);
    EXPECT_NE(std::string::npos, server.log().find("recv c1 C2S_SQEatEquip(67)")) << server.log();
}

TEST_F(GameServerLinkTest, HttpServesTheVersionListAndTheUpdateFiles)
{
    // Two versions of data made with the update packing tool.
    const std::string v1 = dir + "/v1", v2 = dir + "/v2", updates = dir + "/updates";
    fs::create_directories(v1);
    fs::create_directories(v2);
    std::ofstream(v1 + "/a.txt") << "first";
    std::ofstream(v2 + "/a.txt") << "second version of a, long enough to be cut in two";
    ASSERT_EQ(0, std::system((std::string(UPDPACK_BINARY) + " - " + v1 + " " + updates + " 1 >/dev/null").c_str()));
    ASSERT_EQ(0, std::system((std::string(UPDPACK_BINARY) + " " + v1 + " " + v2 + " " + updates + " 2 >/dev/null").c_str()));

    GameServerProcess server(GAMESERVER_BINARY, {"--data", dataFile, "--updates", updates});
    ASSERT_TRUE(server.started()) << server.log();
    const std::string base = "http://127.0.0.1:" + std::to_string(server.httpPort());

    // The version list, with the client's cache breaker, reads as a tab
    // file: row 0 names the newest version and the update base, row 1 this
    // server's WebSocket address.
    const HttpAnswer list = fetch(server.httpUrl("/pkgver.txt?65a1b2c3"));
    ASSERT_EQ(200, list.status) << server.log();
    ASSERT_GT(list.body.size(), 3u);
    ASSERT_EQ("\xEF\xBB\xBF", list.body.substr(0, 3));
    TFReader reader;
    reader.create(reinterpret_cast<const unsigned char*>(list.body.data()) + 3, list.body.size() - 3, "pkgver.txt");
    ASSERT_TRUE(reader.valid());
    ASSERT_EQ(2u, reader.GetItemCount());
    auto text = [&](int row, const char* field) {
        std::string v;
        reader.Read(row, field, v);
        return v;
    };
    auto number = [&](int row, const char* field) {
        int v = -1;
        reader.Read(row, field, v);
        return v;
    };
    EXPECT_EQ(2, number(0, "pkgVersion"));
    EXPECT_EQ(base, text(0, "updateUrl"));
    EXPECT_EQ(0, number(0, "name"));
    EXPECT_EQ("", text(1, "pkgVersion"));
    EXPECT_FALSE(text(1, "name").empty());
    EXPECT_EQ("127.0.0.1", text(1, "addr"));
    EXPECT_EQ(server.wsPort(), number(1, "port"));
    EXPECT_EQ(1, number(1, "id"));
    EXPECT_EQ(2, number(1, "status"));
    const HttpAnswer notice = fetch(text(1, "notice"));
    EXPECT_EQ(200, notice.status);
    EXPECT_FALSE(notice.body.empty());

    // Update files as they are on disk, whole or from an offset.
    std::string listPath;
    for (const auto& e : fs::recursive_directory_iterator(updates + "/assets_v000002"))
        if (e.path().filename() == "modify.lst")
            listPath = e.path().string();
    ASSERT_FALSE(listPath.empty());
    const std::string relative = listPath.substr(updates.size());
    const std::string onDisk = readFile(listPath);
    const HttpAnswer whole = fetch(base + relative);
    EXPECT_EQ(200, whole.status);
    EXPECT_EQ(onDisk, whole.body);
    const HttpAnswer tail = fetch(base + relative, "5-");
    EXPECT_EQ(206, tail.status);
    EXPECT_EQ(onDisk.substr(5), tail.body);
    EXPECT_EQ("bytes 5-" + std::to_string(onDisk.size() - 1) + "/" + std::to_string(onDisk.size()), tail.contentRange);
    // A file of many pieces comes back byte for byte, whole and from offsets
    // inside its pieces.
    std::string large(300000, '\0');
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 7 % 251);
    std::ofstream(updates + "/assets_v000002/large.bin", std::ios::binary) << large;
    const struct {
        const char* range;
        size_t first, last;
        long status;
    } parts[] = {
        {"", 0, large.size() - 1, 200},
        {"70000-", 70000, large.size() - 1, 206},
        {"65535-131072", 65535, 131072, 206},
    };
    for (const auto& p : parts) {
        const HttpAnswer a = fetch(base + "/assets_v000002/large.bin", p.range);
        EXPECT_EQ(p.status, a.status) << p.range;
        EXPECT_TRUE(a.body == large.substr(p.first, p.last - p.first + 1))
            << "range \"" << p.range << "\": " << a.body.size() << " bytes";
    }

    // Refusals: a missing file, a range past the end, a path out of the folder.
    struct Case {
        std::string path, range;
        bool asIs;
        long status;
    } cases[] = {
        {"/assets_v000009/modify.lst", "", false, 404},
        {relative, std::to_string(onDisk.size()) + "-", false, 416},
        {"/../accounts.json", "", true, 400},
        {"/assets_v000002/../../accounts.json", "", true, 400},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.status, fetch(base + k.path, k.range, k.asIs).status) << k.path;

    // A client whose data is older than the newest version is told to
    // update from the same base.
    login = loginOf("updater", "00112233445566778899aabbccddeeff", 1);
    ASSERT_TRUE(g_Connect("127.0.0.1", server.wsPort()));
    ASSERT_TRUE(waitFor(S2C_Login::kMsgId)) << server.log();
    const S2C_Login reply = inbox.last<S2C_Login>();
    EXPECT_EQ(LOGIN_RESULT_REQUIRE_UPGRADE, reply.result);
    EXPECT_EQ(2u, reply.pkgVerServer);
    EXPECT_EQ(base, reply.updateUrl);
}

TEST_F(GameServerLinkTest, RefusesToStartOnAnUnreadableAccountFileAndLeavesItAlone)
{
    std::ofstream(dataFile) << "{\"accounts\": [{\"account\": 5}]}";
    const std::string before = readFile(dataFile);
    GameServerProcess server(GAMESERVER_BINARY, {"--data", dataFile});
    EXPECT_FALSE(server.started());
    EXPECT_EQ(1, server.waitExit());
    EXPECT_NE(std::string::npos, server.log().find(dataFile)) << server.log();
    EXPECT_EQ(before, readFile(dataFile));
}

TEST_F(GameServerLinkTest, FightsNewsAndBossChallengesComeFromTheServerProgram)
{
    GameServerProcess server(GAMESERVER_BINARY, {"--port", "0", "--data", dataFile});
    ASSERT_TRUE(server.started()) << server.firstLine() << "\n" << server.log();
    for (unsigned id : {S2C_SyncFightData::kMsgId, S2C_UpdateNews::kMsgId})
        link.RegMsgDelegate(id, &inbox, msgdispatch_selector(Inbox::OnRecvMsg));
    ASSERT_TRUE(g_Connect("127.0.0.1", server.wsPort()));
    ASSERT_TRUE(waitFor(S2C_CreateChar::kMsgId)) << server.log();
    C2S_CreateChar create;
    create.name = "Idler";
    create.race = RACE_TYPE_WARRIOR;
    send(create);
    ASSERT_TRUE(waitFor(S2C_CharacterData::kMsgId)) << server.log();
    const S2C_CharacterData c = inbox.last<S2C_CharacterData>();

    // The idle fights come by themselves, one after the other: each a win
    // whose rewards the status follows, the next only once the client has
    // had the time to replay the one before.
    ASSERT_TRUE(pollUntil([&] { return inbox.count(S2C_SyncFightData::kMsgId) >= 1; }, loop.pump(), 60))
        << server.log();
    const auto firstAt = std::chrono::steady_clock::now();
    const S2C_SyncFightData idle = inbox.last<S2C_SyncFightData>();
    EXPECT_EQ(idle.fightResult.resultCode, static_cast<uint32_t>(FIGHT_RESULT_TYPE_FRT_WIN));
    ASSERT_FALSE(idle.ownSide.empty());
    EXPECT_EQ(idle.ownSide[0].name, "Idler");
    ASSERT_FALSE(idle.enemySide.empty());
    EXPECT_LT(idle.enemySide[0].lookId, 10000u) << "an idle foe is no boss";
    EXPECT_GT(idle.fightResult.exp, 0u);
    EXPECT_GT(idle.fightResult.money, 0u);
    ASSERT_TRUE(waitFor(S2C_SyncPlayerStatus::kMsgId)) << server.log();
    ASSERT_TRUE(pollUntil([&] { return inbox.count(S2C_SyncFightData::kMsgId) >= 2; }, loop.pump(), 60))
        << server.log();
    const double apart = std::chrono::duration<double>(std::chrono::steady_clock::now() - firstAt).count();
    EXPECT_GE(apart + 0.6, static_cast<double>(idle.frames.size() + 1 + idle.fightResult.waitSteps))
        << "the next fight came before the first could be replayed";

    // The news button's request is answered with the news.
    send(C2S_RequestShowNews());
    ASSERT_TRUE(waitFor(S2C_UpdateNews::kMsgId)) << server.log();
    const S2C_UpdateNews news = inbox.last<S2C_UpdateNews>();
    EXPECT_EQ(news.postYear(), 2026u);
    EXPECT_FALSE(news.text.empty());

    // A boss challenge is fought at once against a boss, and costs a
    // challenge.
    const size_t fights = inbox.count(S2C_SyncFightData::kMsgId);
    C2S_RequestFight boss;
    boss.fightType = FIGHT_BATTLE_TYPE_FBT_MONSTERBOSS;
    boss.targetId = 1000001;
    send(boss);
    ASSERT_TRUE(waitFor(S2C_SyncFightData::kMsgId, fights + 1)) << server.log();
    const S2C_SyncFightData bossFight = inbox.last<S2C_SyncFightData>();
    ASSERT_EQ(bossFight.enemySide.size(), 1u);
    EXPECT_GT(bossFight.enemySide[0].lookId, 10000u);
    EXPECT_EQ(bossFight.fightResult.resultCode, static_cast<uint32_t>(FIGHT_RESULT_TYPE_FRT_WIN));
    EXPECT_NE(server.log().find("send c1 S2C_SyncPlayerStatus(13) prop19=" +
                                std::to_string(c.playerFullData.playerBaseData.bossChallengeTimes - 1)),
              std::string::npos)
        << server.log();
}

TEST_F(GameServerLinkTest, WhatACharacterBecomesInPlayIsThereAfterTheServerRestarts)
{
    for (unsigned id : {S2C_RequestJoinFaction::kMsgId, S2C_UpdateSelfIntroduce::kMsgId, S2C_FetchAttachment::kMsgId})
        link.RegMsgDelegate(id, &inbox, msgdispatch_selector(Inbox::OnRecvMsg));
    const std::string introduction = "\xE4\xBD\xA0\xE5\xA5\xBD";  // 你好
    S2C_CharacterData before;
    uint64_t guildId = 0;
    {
        GameServerProcess server(GAMESERVER_BINARY, {"--data", dataFile});
        ASSERT_TRUE(server.started()) << server.log();
        ASSERT_TRUE(g_Connect("127.0.0.1", server.wsPort()));
        ASSERT_TRUE(waitFor(S2C_CreateChar::kMsgId)) << server.log();
        C2S_CreateChar create;
        create.name = "Keeper";
        create.race = RACE_TYPE_MAGE;
        send(create);
        ASSERT_TRUE(waitFor(S2C_CharacterData::kMsgId)) << server.log();
        const S2C_CharacterData start = inbox.last<S2C_CharacterData>();

        // Take the first mail's gold and crystals, wear the helm from the
        // bag, buy bag room, write a self-introduction, claim the first
        // login reward and join the guild that takes anyone.
        size_t syncs = inbox.count(S2C_SyncPlayerStatus::kMsgId);
        C2S_FetchAttachment fetch;
        fetch.mailId = 1;
        send(fetch);
        ASSERT_TRUE(waitFor(S2C_FetchAttachment::kMsgId)) << server.log();
        EXPECT_EQ(0u, inbox.last<S2C_FetchAttachment>().result);
        C2S_PutOnEquipment wear;
        wear.uniqueId = start.playerPackage.backpack.at(0)->uniqueId;
        send(wear);
        send(C2S_BuyPackageCapacity());
        ASSERT_TRUE(waitFor(S2C_SyncPlayerStatus::kMsgId, syncs + 3)) << server.log();
        C2S_UpdateSelfIntroduce intro;
        intro.text = introduction;
        send(intro);
        ASSERT_TRUE(waitFor(S2C_UpdateSelfIntroduce::kMsgId)) << server.log();
        EXPECT_EQ(introduction, inbox.last<S2C_UpdateSelfIntroduce>().text);
        syncs = inbox.count(S2C_SyncPlayerStatus::kMsgId);
        C2S_JsonMsg claim;
        claim.json = R"({"ptype":"loginactaward","data":"1"})";
        send(claim);
        ASSERT_TRUE(waitFor(S2C_SyncPlayerStatus::kMsgId, syncs + 1)) << server.log();
        C2S_JsonMsg title;
        title.json = R"({"ptype":"newbility","data":"1"})";
        const size_t notices = inbox.count(S2C_JsonMsg::kMsgId);
        send(title);
        ASSERT_TRUE(waitFor(S2C_JsonMsg::kMsgId, notices + 1)) << server.log();
        C2S_RequestJoinFaction join;
        join.factionId = (uint64_t(1) << 32) | 1;  // the first sample guild, open to all
        send(join);
        ASSERT_TRUE(waitFor(S2C_RequestJoinFaction::kMsgId)) << server.log();
        guildId = inbox.last<S2C_RequestJoinFaction>().factionId;
        EXPECT_EQ(join.factionId, guildId);
        // Lead a team of one into the first elite map: a challenge is spent.
        C2S_JsonMsg elite;
        elite.json = R"({"ptype":"elite_createteam","mapid":1})";
        send(elite);
        elite.json = R"({"ptype":"elite_start"})";
        const size_t spent = inbox.messages.size();
        send(elite);
        rapidjson::Document left = waitForJson("pointex", spent);
        ASSERT_TRUE(left.IsObject()) << server.log();
        EXPECT_STREQ("elitenum", left["data"]["type"].GetString());
        EXPECT_EQ(2u, left["data"]["value"].GetUint());

        // What the character is now, as a fresh login on this run sees it.
        g_Disconnect();
        loop.step(0);
        inbox.messages.clear();
        ASSERT_TRUE(g_Connect("127.0.0.1", server.wsPort()));
        ASSERT_TRUE(waitFor(S2C_CharacterData::kMsgId)) << server.log();
        before = inbox.last<S2C_CharacterData>();
        g_Disconnect();
        loop.step(0);
        EXPECT_EQ(0, server.stop());
        const SPlayerBaseData& s = start.playerFullData.playerBaseData;
        const SPlayerBaseData& b = before.playerFullData.playerBaseData;
        EXPECT_GT(b.money, s.money);
        EXPECT_EQ(s.packageCapacity + 5, b.packageCapacity);
        EXPECT_EQ(introduction, b.selfIntroduce);
        EXPECT_EQ(wear.uniqueId, before.playerFullData.packageData.equipment[EQUIPMENT_TYPE_HEAD]);
    }

    // A new server process on the same file: the login finds the character
    // as the first run left it, and its mails, claims, guild and elite
    // challenges with it.
    inbox.messages.clear();
    GameServerProcess again(GAMESERVER_BINARY, {"--data", dataFile});
    ASSERT_TRUE(again.started()) << again.log();
    ASSERT_TRUE(g_Connect("127.0.0.1", again.wsPort()));
    ASSERT_TRUE(waitFor(S2C_CharacterData::kMsgId)) << again.log();
    const S2C_CharacterData after = inbox.last<S2C_CharacterData>();
    // The elite challenge spent in the first run stays spent: the counts
    // that come with the character (among other "pointexall" notices).
    std::map<std::string, unsigned> counts;
    pollUntil(
        [&] {
            for (const Inbox::Received& r : inbox.messages) {
                rapidjson::Document d = jsonNotice(r, "pointexall");
                if (d.IsNull() || !d["data"].IsArray()) continue;
                for (const auto& c : d["data"].GetArray())
                    counts[c["type"].GetString()] = c["value"].GetUint();
            }
            return counts.count("elitenum") != 0;
        },
        loop.pump());
    EXPECT_EQ(2u, counts["elitenum"]) << again.log();
    EXPECT_EQ(0u, counts["belitenum"]);
    const SPlayerBaseData& a = after.playerFullData.playerBaseData;
    const SPlayerBaseData& b = before.playerFullData.playerBaseData;
    EXPECT_EQ(b.roleId, a.roleId);
    EXPECT_EQ(b.money, a.money);
    EXPECT_EQ(b.cristal, a.cristal);
    EXPECT_EQ(b.exp, a.exp);
    EXPECT_EQ(b.level, a.level);
    EXPECT_EQ(b.packageCapacity, a.packageCapacity);
    EXPECT_EQ(introduction, a.selfIntroduce);
    for (int slot = 0; slot < EQUIPMENT_TYPE_MAX_SIZE; ++slot)
        EXPECT_EQ(before.playerFullData.packageData.equipment[slot], after.playerFullData.packageData.equipment[slot])
            << "slot " << slot;
    auto uids = [](const std::vector<ItemPtr>& items) {
        std::vector<std::pair<uint64_t, uint32_t>> out;
        for (const ItemPtr& i : items)
            out.emplace_back(i->uniqueId, i->stackCount);
        return out;
    };
    EXPECT_EQ(uids(before.playerPackage.backpack), uids(after.playerPackage.backpack));
    EXPECT_EQ(uids(before.playerPackage.inventory), uids(after.playerPackage.inventory));
    EXPECT_EQ(uids(before.playerPackage.warehouse), uids(after.playerPackage.warehouse));
    EXPECT_EQ(guildId, after.factionId);

    // The taken mail stays gone, and the claimed reward cannot be claimed
    // again.
    size_t asked = inbox.messages.size();
    send(C2S_RequestMailList());
    rapidjson::Document mail = waitForJson("jsonmail", asked);
    ASSERT_TRUE(mail.IsObject() && mail["data"].IsArray()) << again.log();
    for (const auto& m : mail["data"].GetArray())
        EXPECT_NE(1u, m["id"].GetUint());
    // The chosen title is the one the profile shows.
    C2S_JsonMsg ask;
    ask.json = R"({"ptype":"PlayerInfo_ask"})";
    asked = inbox.messages.size();
    send(ask);
    rapidjson::Document title = waitForJson("CurNewbilityName", asked);
    ASSERT_TRUE(title.IsObject()) << again.log();
    EXPECT_STRNE("", title["data"]["curName"].GetString());

    const size_t prompts = inbox.count(S2C_SendPlayerPromptMessage::kMsgId);
    C2S_JsonMsg claim;
    claim.json = R"({"ptype":"loginactaward","data":"1"})";
    send(claim);
    ASSERT_TRUE(waitFor(S2C_SendPlayerPromptMessage::kMsgId, prompts + 1)) << again.log();

    // The file holds the state whole: no temporary file is left beside it.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".tmp")) << entry.path();
}

TEST_F(GameServerLinkTest, ASlowedLinkServesUpdateFilesAtTheGivenRateAndTheVersionListAtOnce)
{
    const std::string v1 = dir + "/v1", updates = dir + "/updates";
    fs::create_directories(v1);
    std::ofstream(v1 + "/big.bin") << std::string(6000, 'x');
    ASSERT_EQ(0, std::system((std::string(UPDPACK_BINARY) + " - " + v1 + " " + updates + " 1 >/dev/null").c_str()));
    GameServerProcess server(GAMESERVER_BINARY, {"--data", dataFile, "--updates", updates, "--slow-updates", "3000"});
    ASSERT_TRUE(server.started()) << server.log();

    auto timed = [&](const std::string& path, HttpAnswer* a) {
        const auto start = std::chrono::steady_clock::now();
        *a = fetch(server.httpUrl(path));
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // The file is held to the rate, the version list is not: the server's
    // own record of each answer says which it paced. How closely the rate
    // is kept is not a question for a busy machine; that it paces at all
    // shows in the file's time, which its waits alone make up.
    HttpAnswer a;
    a = fetch(server.httpUrl("/pkgver.txt"));
    EXPECT_EQ(200, a.status);
    const double seconds = timed("/assets_v000001/big.bin", &a);
    EXPECT_EQ(200, a.status) << server.log();
    EXPECT_EQ(std::string(6000, 'x'), a.body);
    EXPECT_GE(seconds, 1.5) << "6000 bytes at 3000 a second";
    auto answerLine = [&](const std::string& path) {
        const std::string log = server.log();
        const size_t at = log.find("http GET " + path + " ");
        return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
    };
    ASSERT_TRUE(pollUntil([&] { return !answerLine("/assets_v000001/big.bin").empty(); })) << server.log();
    EXPECT_NE(std::string::npos, answerLine("/assets_v000001/big.bin").find(" at 3000 bytes/s"))
        << answerLine("/assets_v000001/big.bin");
    const std::string list = answerLine("/pkgver.txt");
    EXPECT_NE(std::string::npos, list.find("-> 200")) << server.log();
    EXPECT_EQ(std::string::npos, list.find(" bytes/s")) << "the version list is slowed too: " << list;

    // A rate that is not a positive number is refused at the start.
    for (const char* bad : {"0", "-5", "fast", ""}) {
        GameServerProcess refused(GAMESERVER_BINARY, {"--data", dataFile, "--slow-updates", bad});
        EXPECT_FALSE(refused.started()) << bad;
        EXPECT_EQ(2, refused.waitExit()) << bad;
    }
}

// What a client can send that the server must not take: JSON nested far
// deeper than any screen writes, and account names the client's login form
// never lets through. Each is refused and the server goes on answering.
TEST_F(GameServerLinkTest, DeepJsonAndAccountNamesTheClientCannotMakeAreRefusedAndTheServerGoesOn)
{
    GameServerProcess server(GAMESERVER_BINARY, {"--data", dataFile});
    ASSERT_TRUE(server.started()) << server.log();
    const struct {
        const char* what;
        std::string name;
    } names[] = {
        {"upper case", "Player"},
        {"a zero byte", std::string("pla\0yer", 7)},
        {"invalid UTF-8", "pl\xff\xfe"},
        {"a space", "bad name"},
        {"a slash", "../player"},
        {"65 bytes", std::string(65, 'a')},
        {"512 KiB", std::string(512 * 1024, 'a')},
    };
    for (const auto& n : names) {
        login = loginOf(n.name, "0f1e2d3c4b5a69788796a5b4c3d2e1f0");
        ASSERT_TRUE(g_Connect("127.0.0.1", server.wsPort()));
        ASSERT_TRUE(waitFor(S2C_Login::kMsgId)) << n.what << "\n" << server.log();
        EXPECT_EQ(LOGIN_RESULT_AUTHORIZE_FAILED, inbox.last<S2C_Login>().result) << n.what;
        leave();
    }
    EXPECT_FALSE(fs::exists(dataFile + ".d")) << "a refused name left an account behind";

    // The longest name the server takes is a name like any other.
    login = loginOf(std::string(64, 'a') + "", "0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    ASSERT_NE(0u, enterGame(server).playerFullData.playerBaseData.roleId) << server.log();

    // 190,000 nested lists, then a keepalive that is still answered.
    C2S_JsonMsg deep;
    deep.json = std::string(190000, '[') + std::string(190000, ']');
    send(deep);
    const size_t syncs = inbox.count(S2C_SyncPlayerStatus::kMsgId);
    send(C2S_Ping());
    ASSERT_TRUE(waitFor(S2C_SyncPlayerStatus::kMsgId, syncs + 1)) << server.log();
    EXPECT_NE(std::string::npos,
              server.log().find("nests deeper than 512 levels -> not served: it nests too deep to be read\n"))
        << server.log();
    leave();
    EXPECT_EQ(0, server.stop()) << "the server did not run on to a clean stop";
}

// A server that cannot write a change does not give it: on a full disk
// the mail's gold is refused with a prompt, the character stays as its
// file has it through a new login and a restart, and once the disk has
// room the same gold is taken and kept.
TEST_F(GameServerLinkTest, AChangeAFullDiskCannotTakeIsRefusedAndTheCharacterStaysAsKept)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system to fill needs root";
    const std::string disk = dir + "/disk";
    fs::create_directories(disk);
    ASSERT_EQ(0, ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m")) << std::strerror(errno);
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{disk};
    dataFile = disk + "/accounts.json";
    link.RegMsgDelegate(S2C_FetchAttachment::kMsgId, &inbox, msgdispatch_selector(Inbox::OnRecvMsg));

    auto money = [](const S2C_CharacterData& c) { return c.playerFullData.playerBaseData.money; };
    auto fetchMail = [&] {
        const size_t before = inbox.messages.size();
        C2S_FetchAttachment fetch;
        fetch.mailId = 1;
        send(fetch);
        // The answer: the attachment taken, or a prompt.
        pollUntil([&] { return inbox.count(S2C_FetchAttachment::kMsgId) + inbox.count(S2C_SendPlayerPromptMessage::kMsgId) > 0; },
                  loop.pump());
        return inbox.messages.size() > before;
    };
    uint32_t start = 0;
    {
        GameServerProcess server(GAMESERVER_BINARY, {"--data", dataFile});
        ASSERT_TRUE(server.started()) << server.log();
        const S2C_CharacterData c = enterGame(server);
        ASSERT_NE(0u, c.playerFullData.playerBaseData.roleId) << server.log();
        start = money(c);
        // A first change, so the file holds the character's whole state.
        send(C2S_BuyPackageCapacity());
        ASSERT_TRUE(waitFor(S2C_SyncPlayerStatus::kMsgId)) << server.log();

        // Fill the disk.
        {
            std::ofstream filler(disk + "/filler", std::ios::binary);
            const std::string block(4096, 'x');
            while (filler.write(block.data(), block.size()))
                ;
        }
        inbox.messages.clear();
        ASSERT_TRUE(fetchMail()) << server.log();
        EXPECT_EQ(0u, inbox.count(S2C_FetchAttachment::kMsgId)) << "the gold was given without being kept";
        EXPECT_EQ(0u, inbox.count(S2C_SyncPlayerStatus::kMsgId)) << "the gold was given without being kept";
        EXPECT_EQ(1u, inbox.count(S2C_SendPlayerPromptMessage::kMsgId));
        EXPECT_NE(std::string::npos, server.log().find("could not save this")) << server.log();
        leave();
        EXPECT_EQ(start, money(enterGame(server))) << "a new login sees gold that was never kept";
        leave();
        EXPECT_EQ(0, server.stop());
    }
    {
        GameServerProcess server(GAMESERVER_BINARY, {"--data", dataFile});
        ASSERT_TRUE(server.started()) << server.log();
        EXPECT_EQ(start, money(enterGame(server))) << server.log();
        fs::remove(disk + "/filler");
        inbox.messages.clear();
        ASSERT_TRUE(fetchMail()) << server.log();
        ASSERT_EQ(1u, inbox.count(S2C_FetchAttachment::kMsgId)) << server.log();
        EXPECT_EQ(0u, inbox.last<S2C_FetchAttachment>().result);
        leave();
        EXPECT_EQ(0, server.stop());
    }
    GameServerProcess server(GAMESERVER_BINARY, {"--data", dataFile});
    ASSERT_TRUE(server.started()) << server.log();
    EXPECT_GT(money(enterGame(server)), start) << "the gold taken with room on the disk is kept";
    leave();
}

// A server killed at any moment while it writes starts again on whole
// files: the character is one of the states it was given, and the
// temporary files of the cut writes are gone after the start.
TEST_F(GameServerLinkTest, AServerKilledWhileItWritesStartsOnWholeFilesWithoutItsTemporaryFiles)
{
    link.RegMsgDelegate(S2C_UpdateSelfIntroduce::kMsgId, &inbox, msgdispatch_selector(Inbox::OnRecvMsg));
    auto temporaries = [&] {
        std::vector<std::string> found;
        std::error_code ec;
        for (const std::string& folder : {dir, dataFile + ".d"})
            for (const auto& e : fs::directory_iterator(folder, ec))
                if (e.path().filename().string().find(".tmp.") != std::string::npos)
                    found.push_back(e.path().filename().string());
        return found;
    };
    std::minstd_rand random(std::random_device{}());
    std::set<std::string> sent{""};
    for (int round = 0; round < 8; ++round) {
        GameServerProcess server(GAMESERVER_BINARY, {"--data", dataFile});
        ASSERT_TRUE(server.started()) << "round " << round << "\n" << server.log();
        EXPECT_TRUE(temporaries().empty()) << "round " << round << ": " << temporaries().front();
        const S2C_CharacterData c = enterGame(server);
        ASSERT_NE(0u, c.playerFullData.playerBaseData.roleId) << "round " << round << "\n" << server.log();
        EXPECT_EQ(1u, sent.count(c.playerFullData.playerBaseData.selfIntroduce))
            << "round " << round << ": the kept introduction is none of those sent";
        // A stream of changes, the server killed somewhere in it.
        for (int i = 0; i < 40; ++i) {
            C2S_UpdateSelfIntroduce intro;
            intro.text = "round " + std::to_string(round) + " change " + std::to_string(i);
            sent.insert(intro.text);
            send(intro);
        }
        loop.step(0);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        server.kill();
        leave();
    }
    // A write cut where the random kills may not have landed: a temporary
    // file as a killed write leaves it, beside the data file and beside an
    // account file.
    std::ofstream(dataFile + ".tmp.999999") << "{\"nextRo";
    std::ofstream(dataFile + ".d/player.one.json.tmp.999999") << "{\"account\": \"player.o";
    GameServerProcess server(GAMESERVER_BINARY, {"--data", dataFile});
    ASSERT_TRUE(server.started()) << server.log();
    EXPECT_TRUE(temporaries().empty()) << temporaries().front();
    EXPECT_NE(std::string::npos, server.log().find("temporary file(s) of writes cut short")) << server.log();
    EXPECT_NE(0u, enterGame(server).playerFullData.playerBaseData.roleId) << server.log();
    leave();
}

// A file of the store that does not read back gives way to its last good
// copy, with a line that says which file was used; the older form of the
// data file, every account in one list, moves into one file per account.
TEST_F(GameServerLinkTest, ADamagedFileGivesWayToItsLastGoodCopyAndTheOlderFormMovesIntoAccountFiles)
{
    std::ofstream(dataFile) << "{\"nextRoleId\": 5000, \"accounts\": [{\"account\": \"player.one\", \"secret\": "
                               "\"0f1e2d3c4b5a69788796a5b4c3d2e1f0\", \"characters\": [{\"serverId\": 1, \"roleId\": "
                               "4999, \"name\": \"Elder\", \"sex\": 0, \"race\": 1, \"level\": 3, \"money\": 777, "
                               "\"cristal\": 5}]}]}\n";
    const std::string accountFile = dataFile + ".d/player.one.json";
    {
        GameServerProcess server(GAMESERVER_BINARY, {"--data", dataFile});
        ASSERT_TRUE(server.started()) << server.log();
        EXPECT_NE(std::string::npos, server.log().find("moved 1 account(s)")) << server.log();
        const S2C_CharacterData c = enterGame(server);
        EXPECT_EQ(4999u, c.playerFullData.playerBaseData.roleId) << server.log();
        EXPECT_EQ(777u, c.playerFullData.playerBaseData.money);
        send(C2S_BuyPackageCapacity());
        ASSERT_TRUE(waitFor(S2C_SyncPlayerStatus::kMsgId)) << server.log();
        leave();
        EXPECT_EQ(0, server.stop());
    }
    EXPECT_EQ(std::string::npos, readFile(dataFile).find("\"accounts\"")) << readFile(dataFile);
    EXPECT_NE(std::string::npos, readFile(dataFile + ".older").find("Elder"));
    ASSERT_TRUE(fs::exists(accountFile + ".prev"));

    // Each file cut in half in its turn: the server starts on the last good
    // copy and says so.
    for (const std::string& damaged : {accountFile, dataFile}) {
        const std::string whole = readFile(damaged);
        std::ofstream(damaged, std::ios::trunc) << whole.substr(0, whole.size() / 2);
        GameServerProcess server(GAMESERVER_BINARY, {"--data", dataFile});
        ASSERT_TRUE(server.started()) << damaged << "\n" << server.log();
        EXPECT_NE(std::string::npos, server.log().find(damaged + " does not read back")) << server.log();
        EXPECT_NE(std::string::npos, server.log().find("the last good copy, " + damaged + ".prev")) << server.log();
        EXPECT_EQ(whole.substr(0, whole.size() / 2), readFile(damaged + ".damaged"));
        const S2C_CharacterData c = enterGame(server);
        EXPECT_EQ(4999u, c.playerFullData.playerBaseData.roleId) << server.log();
        EXPECT_EQ(777u, c.playerFullData.playerBaseData.money);
        leave();
        EXPECT_EQ(0, server.stop());
    }

    // With the copy damaged too there is no way on but the operator's: the
    // server does not start, and says which files.
    std::ofstream(accountFile, std::ios::trunc) << "{";
    std::ofstream(accountFile + ".prev", std::ios::trunc) << "{";
    GameServerProcess server(GAMESERVER_BINARY, {"--data", dataFile});
    EXPECT_FALSE(server.started());
    EXPECT_EQ(1, server.waitExit());
    EXPECT_NE(std::string::npos, server.log().find("its last good copy " + accountFile + ".prev does not either"))
        << server.log();
}

} // namespace game_server_link_test
