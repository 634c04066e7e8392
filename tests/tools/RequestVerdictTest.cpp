// The local game server's record of each request, as the last field of its
// log line: "answered", "refused: REASON" as the rule that took it said, and
// "not served: REASON" for a message that does not decode, one that no rule
// takes, and one whose rule sent answers but never said its verdict. The
// record stays on one line whatever the client sent.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/protocol/AccountMessages.h"
#include "tests/support/TemporaryFolders.h"
#include "tools/gameserver/GameWorld.h"
#include "tools/gameserver/Replies.h"

namespace request_verdict_test {

using namespace protocol::game_server;
using gameserver::Received;
using gameserver::Reply;
namespace fs = std::filesystem;

namespace {

// Ids no message of the game uses, for the rules the test adds.
const uint64_t kSilentRule = 9001;
const uint64_t kRefusingRule = 9002;

// A message of the id and no body.
struct Bare {
    uint64_t id;
    void Pack(mp_packer* p) const { mp_pack_uint64(p, id); }
};

std::string bare(uint64_t id)
{
    Bare msg{id};
    return gameserver::packed(msg);
}

template <class M>
std::string bytesOf(M msg)
{
    return gameserver::packed(msg);
}

class RequestVerdictTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = testsupport::makeTemporaryFolder("gameserver-verdict-");
        ASSERT_FALSE(dir.empty());
        std::string error;
        ASSERT_TRUE(store.load(dir + "/accounts.json", &error)) << error;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::string dir;
    gameserver::AccountStore store;
};

} // namespace

TEST_F(RequestVerdictTest, EachRequestIsRecordedAnsweredRefusedOrNotServed)
{
    gameserver::GameWorld world(store, gameserver::GameConfig{});
    // A rule that answers and forgets its verdict, and one that refuses with
    // a reason that would break the log's line.
    world.addRule([](gameserver::Session&, uint64_t id, const std::string&, Received* received,
                     std::vector<Reply>* out) {
        if (id == kSilentRule) {
            received->what = "the silent rule's message";
            out->push_back(gameserver::prompt("Done"));
            return true;
        }
        if (id == kRefusingRule) {
            received->what = "the refusing rule's message";
            out->push_back(gameserver::refusal(received, "no -> never\nnot now"));
            return true;
        }
        return false;
    });
    gameserver::Session s;
    C2S_Login login;
    login.account = "hero";
    login.password = "vexal&linux&aaaa";
    login.serverId = 1;
    login.clientStamp = "0123456789abcdef";
    C2S_CreateChar create, overLines;
    create.name = "Hero";
    overLines.name = "He\r\nro -> 5";
    C2S_Ping ping;
    C2S_GMMsg gm;
    gm.command = "help";
    C2S_UseItem use;
    use.uniqueId = 424242;
    C2S_JsonMsg title, unknownJson;
    title.json = R"({"ptype":"newbility","data":"x"})";
    unknownJson.json = R"({"ptype":"nosuch"})";
    const std::string pingBytes = bytesOf(ping);

    const struct {
        const char* what;
        std::string bytes;
        const char* verdict;
        bool answers; // the client gets something back
    } cases[] = {
        {"a login", bytesOf(login), "answered", true},
        {"a character made", bytesOf(create), "answered", true},
        {"a second character on the account", bytesOf(create), "refused: This account already has a character", true},
        {"a character named over two lines, with an arrow", bytesOf(overLines),
         "refused: This account already has a character", true},
        {"a heartbeat", pingBytes, "answered", true},
        {"a game master command", bytesOf(gm), "refused: You may not use game master commands", true},
        {"an item the character lacks", bytesOf(use), "refused: This item cannot be used", true},
        {"a JSON request for a title that is no title", bytesOf(title), "refused: This title cannot be used", true},
        {"a JSON request of an unknown ptype", bytesOf(unknownJson), "not served: no rule answers its ptype", false},
        {"a heartbeat cut short", pingBytes.substr(0, pingBytes.size() - 1), "not served: its body does not decode",
         false},
        {"no bytes at all", std::string(), "not served: its id cannot be read", false},
        {"a message of an unknown kind", bare(999), "not served: no rule of the local server takes this message", false},
        {"a message whose rule says no verdict", bare(kSilentRule), "not served: no handler gave a verdict", true},
        {"a refusal whose reason holds an arrow and a line break", bare(kRefusingRule),
         "refused: no to never not now", true},
    };
    for (const auto& c : cases) {
        Received received;
        const std::vector<Reply> replies = world.handle(s, c.bytes, &received);
        EXPECT_EQ(c.verdict, received.verdict.text()) << c.what << ": " << received.what;
        EXPECT_FALSE(received.what.empty()) << c.what;
        EXPECT_EQ(c.answers, !replies.empty()) << c.what << ": " << received.what;
        // The log's record is one line whose last " -> " comes before the
        // verdict, whatever the client sent.
        const std::string record = received.record();
        EXPECT_EQ(std::string::npos, record.find_first_of("\r\n")) << c.what << ": " << record;
        EXPECT_EQ(std::string(" -> ") + c.verdict, record.substr(std::min(record.size(), record.rfind(" -> "))))
            << c.what << ": " << record;
    }
}

} // namespace request_verdict_test
