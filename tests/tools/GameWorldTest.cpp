// The local game server's answers, without the transport: logins refused
// for each reason, character names refused for each reason, a character
// file that cannot be written (nothing kept, the login or creation refused),
// equipment moved between the bag and the worn slots, item stacks used up,
// mail attachments taken and mails deleted, and a damaged kept state refused.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData/TemplateVIPSet.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/ArenaMessages.h"
#include "Classes/protocol/FightMessages.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "tests/support/TemporaryFolders.h"
#include "tools/gameserver/GameWorld.h"
#include "tools/tables/SampleTables.h"

namespace game_world_test {

using namespace protocol::game_server;
using gameserver::AccountStore;
using gameserver::CharacterRecord;
using gameserver::GameWorld;
using gameserver::Reply;
using gameserver::Session;
namespace fs = std::filesystem;

namespace {

// What entering the game brings: the character data, then the equipment
// configuration, the honour points and the second-kind artifact values,
// then the elite dungeon's prices and its challenges left.
const std::vector<uint32_t> kEnteredGame = {S2C_CharacterData::kMsgId, S2C_JsonMsg::kMsgId, S2C_JsonMsg::kMsgId,
                                            S2C_JsonMsg::kMsgId,       S2C_JsonMsg::kMsgId, S2C_JsonMsg::kMsgId};

// Reads only the message id at the front of a reply's payload, starting at position 0, and narrows
// it to 32 bits so it compares with the kMsgId constants.
uint32_t idOf(const Reply& r)
{
    uint32_t pos = 0;
    uint64_t id = 0;
    mp_unpack_uint64(r.payload.data(), static_cast<uint32_t>(r.payload.size()), &pos, &id);
    return static_cast<uint32_t>(id);
}

// Decodes a reply into M. It reads the id the same way idOf does, then decodes the body from the
// position just past the id. The id passed on is the one found in the payload, not M's own, so a
// caller that picks the wrong M gets whatever DecodeMessage makes of it.
template <class M>
M decode(const Reply& r)
{
    uint32_t pos = 0;
    uint64_t id = 0;
    mp_unpack_uint64(r.payload.data(), static_cast<uint32_t>(r.payload.size()), &pos, &id);
    M msg;
    // The payload is copied because r is const, and decoding is handed a pointer to a mutable
    // buffer.
    std::string bytes = r.payload;
    // Decoding starts at pos, where the unpack of the id stopped, so the body is read without its
    // leading id.
    protocol::DecodeMessage(msg, static_cast<uint32_t>(id), bytes.data(), bytes.size(), pos);
    return msg;
}

// Keeps the replies in the order the world sent them, so that comparing two id vectors checks both
// which messages came and in what order.
std::vector<uint32_t> ids(const std::vector<Reply>& replies)
{
    std::vector<uint32_t> out;
    for (const Reply& r : replies)
        out.push_back(idOf(r));
    return out;
}

// Builds a login for server 1. The sign string goes into the password field. The stamp is exactly
// 16 characters, because LoginAnswers shows that any other length is refused. pkgVersion defaults
// to 0, below the server's 3, so callers that expect success pass 3 or more.
C2S_Login loginOf(const std::string& account, const std::string& sign, uint32_t pkgVersion = 0)
{
    C2S_Login m;
    m.account = account;
    m.password = sign;
    // Server 1 is the normal server. The fallback check in CharacterNamesAreCheckedAndKept changes
    // this to 0 and expects the same character.
    m.serverId = 1;
    m.clientStamp = "0123456789abcdef";
    m.pkgVersion = pkgVersion;
    return m;
}

// Each test gets its own temporary folder, an account store kept in a file there, and a config.
// Tests build their GameWorld over these members, so whatever a world writes can be checked
// through store afterwards.
class GameWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty path means the folder could not be made, and the test stops there.
        dir = testsupport::makeTemporaryFolder("gameserver-world-");
        ASSERT_FALSE(dir.empty());
        std::string error;
        // The store keeps its accounts at this path. Later checks reread the file through
        // store.path() and compare it with what the store holds.
        ASSERT_TRUE(store.load(dir + "/accounts.json", &error)) << error;
        // The server's package version. Logins that send 3 or 5 are accepted, while 2 is asked to
        // upgrade and is told 3.
        config.pkgVersion = 3;
        // Comes back as the update URL in the upgrade reply and as the prefix of the charge URL in
        // the purchase test.
        config.httpBase = "http://127.0.0.1:9";
    }
    void TearDown() override
    {
        // The error_code overload is used so that a folder that cannot be removed does not throw
        // out of TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Packs the message the way the transport would and passes the bytes to handle. The Received
    // description is filled in but dropped here; tests that check it call handle directly.
    template <class M>
    std::vector<Reply> send(GameWorld& world, Session& s, M msg)
    {
        gameserver::Received received;
        return world.handle(s, gameserver::packed(msg), &received);
    }
    // A session logged in on a new account and past character creation.
    void enterGame(GameWorld& world, Session& s)
    {
        // The first login of "hero" in a fresh store succeeds and asks for a character, so the
        // creation below is what brings the session into the game.
        send(world, s, loginOf("hero", "vexal&linux&aaaa", 3));
        C2S_CreateChar create;
        create.name = "Hero";
        // Mage is chosen because the item and ability tests look for mage pieces and expect a
        // mage's numbers.
        create.race = RACE_TYPE_MAGE;
        ASSERT_EQ(kEnteredGame, ids(send(world, s, create)));
    }

    std::string dir;
    AccountStore store;
    gameserver::GameConfig config;
};

} // namespace

// All cases share one world, so they run in order against the accounts made before them. The first
// login registers alice. Later cases depend on that: a different digest, or a sign with an extra
// mail field for her name, is refused, while the same digest is accepted again.
TEST_F(GameWorldTest, LoginAnswers)
{
    GameWorld world(store, config);
    Session first;
    // A successful login of an account without a character is answered with the login result, then
    // the request to create one.
    ASSERT_EQ((std::vector<uint32_t>{S2C_Login::kMsgId, S2C_CreateChar::kMsgId}),
              ids(send(world, first, loginOf("alice", "vexal&linux&d1gest", 3))));

    // A copy of a login that is valid in every way except its stamp, so only the stamp length can
    // cause the refusal.
    C2S_Login shortStamp = loginOf("alice", "vexal&linux&d1gest", 3);
    shortStamp.clientStamp = "short";
    // Each case pairs a login with the result expected in the first reply. The labels name why a
    // login is refused or accepted.
    struct Case {
        const char* what;
        C2S_Login login;
        uint32_t result;
    } cases[] = {
        {"wrong password", loginOf("alice", "vexal&linux&other", 3), LOGIN_RESULT_AUTHORIZE_FAILED},
        {"registration of a taken name", loginOf("alice", "vexal&linux&other&mail", 3), LOGIN_RESULT_AUTHORIZE_FAILED},
        {"no account", loginOf("", "vexal&linux&d1gest", 3), LOGIN_RESULT_AUTHORIZE_FAILED},
        {"not a sign string", loginOf("bob", "plain password", 3), LOGIN_RESULT_AUTHORIZE_FAILED},
        {"empty digest", loginOf("bob", "vexal&linux&", 3), LOGIN_RESULT_AUTHORIZE_FAILED},
        {"client stamp not 16 bytes", shortStamp, LOGIN_RESULT_AUTHORIZE_FAILED},
        {"older data", loginOf("alice", "vexal&linux&d1gest", 2), LOGIN_RESULT_REQUIRE_UPGRADE},
        {"registration of a new name", loginOf("carol", "vexal&linux&c0de&carol@mail", 3), LOGIN_RESULT_SUCCEED},
        {"the same login again", loginOf("alice", "vexal&linux&d1gest", 5), LOGIN_RESULT_SUCCEED},
    };
    // A fresh Session per case, so loggedIn reflects that case alone and not an earlier success.
    for (Case& k : cases) {
        Session s;
        const std::vector<Reply> replies = send(world, s, k.login);
        ASSERT_FALSE(replies.empty()) << k.what;
        // The login result is always the first reply, whatever follows it.
        const S2C_Login reply = decode<S2C_Login>(replies[0]);
        EXPECT_EQ(k.result, reply.result) << k.what;
        EXPECT_EQ(k.result == LOGIN_RESULT_SUCCEED, s.loggedIn) << k.what;
        // Success brings a second reply after the result, because none of the accounts that log in
        // successfully here has a character yet. Refusals and the upgrade request come alone.
        EXPECT_EQ(k.result == LOGIN_RESULT_SUCCEED ? 2u : 1u, replies.size()) << k.what;
        // Only the upgrade answer is checked for the server's version and the update address, both
        // taken from config.
        if (k.result == LOGIN_RESULT_REQUIRE_UPGRADE) {
            EXPECT_EQ(3u, reply.pkgVerServer);
            EXPECT_EQ(config.httpBase, reply.updateUrl);
        }
    }
    // Refused logins made no accounts.
    EXPECT_EQ(nullptr, store.find("bob"));
    // carol's account stays in the store after her session is gone, because registering was part
    // of her accepted login.
    EXPECT_NE(nullptr, store.find("carol"));
}

TEST_F(GameWorldTest, TheKeepaliveIsAnsweredWheneverItComes)
{
    // The client pings from its first frame: on the server list, after the
    // login while it creates its character, and in the game.
    GameWorld world(store, config);
    // One session goes through the three stages in turn, so each ping is sent in the state the
    // previous stage left.
    Session s;
    const char* const stages[] = {"before the login", "before the character", "in the game"};
    for (int stage = 0; stage < 3; ++stage) {
        // The login happens at the start of stage 1, so the ping at stage 0 reaches a session that
        // has not logged in at all.
        if (stage == 1) send(world, s, loginOf("pinger", "vexal&linux&aaaa", 3));
        // Creating the character at stage 2 must still bring the full entry sequence, even though
        // pings came in between.
        if (stage == 2) {
            C2S_CreateChar create;
            create.name = "Pinger";
            ASSERT_EQ(kEnteredGame, ids(send(world, s, create)));
        }
        // Snapshot of the character, compared after the ping through its packed bytes.
        S2C_CharacterData before = s.character;
        C2S_Ping ping;
        // The counter is the stage number, so the recorded description shows which ping it was.
        ping.counter = static_cast<uint32_t>(stage);
        gameserver::Received received;
        // handle is called directly rather than through send, to read what it recorded in
        // received.
        const std::vector<Reply> replies = world.handle(s, gameserver::packed(ping), &received);
        ASSERT_EQ(std::vector<uint32_t>{S2C_SyncPlayerStatus::kMsgId}, ids(replies)) << stages[stage];
        const S2C_SyncPlayerStatus pong = decode<S2C_SyncPlayerStatus>(replies[0]);
        // A pong is an empty status sync carrying flag 1. The equipment test expects flag 0 on the
        // ability sync instead.
        EXPECT_EQ(1u, pong.syncFlags) << stages[stage];
        EXPECT_TRUE(pong.props.empty() && pong.items.empty() && pong.abilities.empty()) << stages[stage];
        // Comparing packed bytes checks every field of the character without needing an equality
        // operator.
        EXPECT_EQ(gameserver::packed(before), gameserver::packed(s.character)) << stages[stage] << ": nothing changes";
        // The description names the message and its counter, here 0, 1 and 2 in turn.
        EXPECT_EQ("C2S_Ping(1) counter=" + std::to_string(stage), received.what) << stages[stage];
    }
}

TEST_F(GameWorldTest, CharacterNamesAreCheckedAndKept)
{
    // Account a takes the name "Taken" on server 1. Account b then tries each refused creation and
    // must stay without a character.
    GameWorld world(store, config);
    Session a, b;
    send(world, a, loginOf("a", "vexal&linux&1", 3));
    send(world, b, loginOf("b", "vexal&linux&2", 3));
    C2S_CreateChar create;
    create.name = "Taken";
    ASSERT_EQ(kEnteredGame, ids(send(world, a, create)));

    // Except for the two cases naming a bad race or sex, race 0 and sex 0 are used, so only the
    // named field can cause the refusal.
    struct Case {
        const char* what;
        std::string name;
        uint32_t race, sex;
    } refused[] = {
        {"a name in use", "Taken", 0, 0},
        {"no name", "", 0, 0},
        {"a forbidden word", "xcheatx", 0, 0},
        {"a control byte", std::string("a\x01" "b"), 0, 0},
        {"too long", std::string(31, 'x'), 0, 0},
        {"no such race", "Fine", RACE_TYPE_MAX, 0},
        {"no such sex", "Fine", 0, 2},
    };
    // Each refusal is a single prompt, with no character data, and nothing is kept for b on server
    // 1.
    for (const Case& k : refused) {
        C2S_CreateChar m;
        m.name = k.name;
        m.race = k.race;
        m.sex = k.sex;
        EXPECT_EQ(std::vector<uint32_t>{S2C_SendPlayerPromptMessage::kMsgId}, ids(send(world, b, m))) << k.what;
        EXPECT_EQ(nullptr, store.character("b", 1)) << k.what;
    }
    // The suggestion never offers a name in use, and a second character on
    // the same server is refused.
    for (unsigned draw = 0; draw < 20; ++draw)
        EXPECT_FALSE(store.nameTaken(1, world.suggestName(1, draw)));
    // a's session is already in the game with a character on server 1, so this creation is refused
    // and the store keeps the first name. Twenty suggestions drawn just above must each be a name
    // not in use on server 1.
    create.name = "Second";
    EXPECT_EQ(std::vector<uint32_t>{S2C_SendPlayerPromptMessage::kMsgId}, ids(send(world, a, create)));
    EXPECT_EQ("Taken", store.character("a", 1)->name);

    // One server: a login from the fallback address (server id 0) finds
    // the same character.
    Session fallback;
    // Server id 0 is the fallback address. It reaches the same character as server 1.
    C2S_Login viaFallback = loginOf("a", "vexal&linux&1", 3);
    viaFallback.serverId = 0;
    // Because a already has a character, the login answer is followed directly by the full entry
    // sequence, with no creation prompt.
    std::vector<uint32_t> loggedIn{S2C_Login::kMsgId};
    loggedIn.insert(loggedIn.end(), kEnteredGame.begin(), kEnteredGame.end());
    EXPECT_EQ(loggedIn, ids(send(world, fallback, viaFallback)));

    // The file has what the store has.
    AccountStore reread;
    std::string error;
    // A new store reading the same path must serialise to the same text, which shows that every
    // change above was written through to the file.
    ASSERT_TRUE(reread.load(store.path(), &error)) << error;
    EXPECT_EQ(store.serialise(), reread.serialise());
}

TEST_F(GameWorldTest, AnUnwritableFileKeepsNothingAndRefuses)
{
    // This store's file lies in a folder that does not exist.
    AccountStore nowhere;
    std::string error;
    // Loading still succeeds; the missing folder only matters once the store has to write.
    ASSERT_TRUE(nowhere.load(dir + "/missing-folder/accounts.json", &error)) << error;
    GameWorld world(nowhere, config);
    Session s;
    // This login would register alice, but the account cannot be written. It is refused with a
    // single reply, and the store does not keep the account in memory either.
    const std::vector<Reply> replies = send(world, s, loginOf("alice", "vexal&linux&d1gest", 3));
    ASSERT_EQ(1u, replies.size());
    EXPECT_EQ(LOGIN_RESULT_AUTHORIZE_FAILED, decode<S2C_Login>(replies[0]).result);
    EXPECT_EQ(nullptr, nowhere.find("alice"));
    EXPECT_FALSE(s.loggedIn);

    // A character that cannot be written is not kept either.
    fs::create_directories(dir + "/gone");
    AccountStore later;
    ASSERT_TRUE(later.load(dir + "/gone/accounts.json", &error)) << error;
    ASSERT_TRUE(later.addAccount("bob", "1", &error)) << error;
    // Snapshot of the store with bob's account, compared after the failed addition.
    const std::string before = later.serialise();
    fs::remove_all(dir + "/gone");
    // The record is passed by pointer so that the store can fill in its role id. That happens only
    // on success, so the id stays 0 here.
    gameserver::CharacterRecord c;
    c.serverId = 1;
    c.name = "Lost";
    EXPECT_FALSE(later.addCharacter("bob", &c, &error));
    // The error names the missing folder.
    EXPECT_NE(std::string::npos, error.find("gone")) << error;
    EXPECT_EQ(before, later.serialise());
    EXPECT_EQ(0u, c.roleId);
}

TEST_F(GameWorldTest, ItemsMoveAndStacksRunOut)
{
    GameWorld world(store, config);
    Session s;
    enterGame(world, s);
    // A reference into the session, so every later read sees the changes the world made while
    // handling requests.
    S2C_CharacterData& c = s.character;
    // A fresh mage starts with a weapon worn in the main weapon slot.
    const uint64_t wornWeapon = c.playerFullData.packageData.equipment[EQUIPMENT_TYPE_MAIN_WEAPON];
    ASSERT_NE(0u, wornWeapon);

    // A better weapon from the bag replaces the worn one, which goes to the bag.
    uint64_t bagWeapon = 0;
    // Finds the bag's level-10 piece of equipment type 0 for a mage; if there were several, the
    // last one wins.
    for (const ItemPtr& item : c.playerPackage.backpack)
        if (item->templateId == tables::sample::equipmentId(0, RACE_TYPE_MAGE, 10))
            bagWeapon = item->uniqueId;
    ASSERT_NE(0u, bagWeapon);
    C2S_PutOnEquipment put;
    put.uniqueId = bagWeapon;
    // Putting the piece on answers with the item moves first, then a second status with the
    // abilities that changed.
    std::vector<Reply> replies = send(world, s, put);
    ASSERT_EQ(2u, replies.size()) << "the move, then the abilities it changed";
    const S2C_SyncPlayerStatus moved = decode<S2C_SyncPlayerStatus>(replies[0]);
    // Each item change becomes "package:which" plus "+" for an item added or "-" for one removed.
    // "?" stands for any other item, so an unexpected change breaks the comparison.
    std::vector<std::string> changes;
    for (const ItemModify& m : moved.items)
        changes.push_back(std::to_string(m.packageType) + ":" + (m.uniqueId == bagWeapon ? "new" : m.uniqueId == wornWeapon ? "old" : "?") +
                          (m.item ? "+" : "-"));
    // Trace: the new weapon leaves package 0, the bag it was found in, and the old one leaves
    // package 1, the worn slots. Then the old one enters the bag and the new one the worn slots.
    // Both removals come before both additions.
    EXPECT_EQ((std::vector<std::string>{"0:new-", "1:old-", "0:old+", "1:new+"}), changes);
    EXPECT_EQ(bagWeapon, c.playerFullData.packageData.equipment[EQUIPMENT_TYPE_MAIN_WEAPON]);
    // Wearing what is worn already, or a potion, is refused.
    put.uniqueId = bagWeapon;
    // The same id, now worn, is refused with a single prompt.
    EXPECT_EQ(std::vector<uint32_t>{S2C_SendPlayerPromptMessage::kMsgId}, ids(send(world, s, put)));

    // Potions: one used, then the rest at once; the stack leaves the warehouse.
    const ItemPtr potions = c.playerPackage.warehouse.at(0);
    const uint32_t count = potions->stackCount;
    ASSERT_GT(count, 1u);
    C2S_UseItem use;
    use.uniqueId = potions->uniqueId;
    // Using one item answers with one item change that still holds the item, its count lowered by
    // one.
    S2C_SyncPlayerStatus one = decode<S2C_SyncPlayerStatus>(send(world, s, use).at(0));
    ASSERT_EQ(1u, one.items.size());
    ASSERT_TRUE(one.items[0].item);
    EXPECT_EQ(count - 1, one.items[0].item->stackCount);
    // useAll uses the whole remaining stack. The item change then carries no item, which marks the
    // stack as gone.
    use.useAll = true;
    S2C_SyncPlayerStatus all = decode<S2C_SyncPlayerStatus>(send(world, s, use).at(0));
    ASSERT_EQ(1u, all.items.size());
    EXPECT_FALSE(all.items[0].item);
    // The id no longer names anything, so a third use is refused with a single prompt.
    EXPECT_EQ(std::vector<uint32_t>{S2C_SendPlayerPromptMessage::kMsgId}, ids(send(world, s, use)));
}

TEST_F(GameWorldTest, MailAttachmentsAreTakenAndPlainMailsDeleted)
{
    GameWorld world(store, config);
    Session s;
    enterGame(world, s);
    // CutMessagesAreDroppedWithoutAnswerOrChange shows a new character gets exactly two mails.
    // This test relies on their order: the first holds gold and the second nothing.
    ASSERT_GE(s.mails.size(), 2u);
    const uint32_t withGold = s.mails[0].id, plain = s.mails[1].id;
    const uint32_t money = s.character.playerFullData.playerBaseData.money;

    // The cases run in order on one session, each depending on the ones before it. fetch picks
    // taking over deleting, and done is whether the request should succeed.
    struct Case {
        const char* what;
        bool fetch;
        uint32_t mail;
        bool done;
    } cases[] = {
        {"deleting a mail with an attachment", false, withGold, false},
        {"taking from a mail without one", true, plain, false},
        {"taking the attachment", true, withGold, true},
        {"taking it twice", true, withGold, false},
        {"deleting the plain mail", false, plain, true},
        {"deleting it twice", false, plain, false},
    };
    for (const Case& k : cases) {
        std::vector<Reply> replies;
        // A take reports 0 when it succeeded and 1 when it was refused. The answer is always the
        // last reply, after any status sync.
        if (k.fetch) {
            C2S_FetchAttachment m;
            m.mailId = k.mail;
            replies = send(world, s, m);
            const S2C_FetchAttachment r = decode<S2C_FetchAttachment>(replies.back());
            EXPECT_EQ(k.done ? 0 : 1, r.result) << k.what;
            EXPECT_EQ(k.mail, r.mailId) << k.what;
        } else {
            C2S_DeleteMail m;
            m.mailId = k.mail;
            replies = send(world, s, m);
            const S2C_DeleteMail r = decode<S2C_DeleteMail>(replies.back());
            EXPECT_EQ(k.done, r.deleted) << k.what;
            EXPECT_EQ(k.mail, r.mailId) << k.what;
        }
        // Taking gold also tells the client its new purse, first.
        EXPECT_EQ(k.fetch && k.done ? 2u : 1u, replies.size()) << k.what;
    }
    // The gold was added to the purse. An empty list means taking the attachment removed that
    // mail, and the later delete removed the plain one.
    EXPECT_GT(s.character.playerFullData.playerBaseData.money, money);
    EXPECT_TRUE(s.mails.empty());
}

TEST_F(GameWorldTest, CutMessagesAreDroppedWithoutAnswerOrChange)
{
    GameWorld world(store, config);
    Session s;
    enterGame(world, s);
    // The first bag item, used both as the piece to put on and as the mercenary's piece.
    const uint64_t bagItem = s.character.playerPackage.backpack.at(0)->uniqueId;

    // Each message below would change the session, the store or the character if it arrived whole.
    C2S_Login login = loginOf("hero", "vexal&linux&aaaa", 3);
    C2S_CreateChar create;
    create.name = "Other";
    C2S_Ping ping;
    ping.counter = 300;
    C2S_UseItem use;
    use.uniqueId = s.character.playerPackage.warehouse.at(0)->uniqueId;
    C2S_PutOnEquipment put;
    put.uniqueId = bagItem;
    C2S_FetchAttachment fetch;
    fetch.mailId = s.mails.at(0).id;
    C2S_DeleteMail del;
    del.mailId = s.mails.at(1).id;
    C2S_QueryCharge charge;
    // A charge order for 6 with product text, so that a cut order is shown to reach the world
    // without credit or answer.
    charge.amount = 6;
    charge.productInfo = "gem60-0";
    C2S_VerifyIOSReceipt receipt;
    receipt.transactionId = "t1";
    receipt.receipt = "bytes";
    C2S_MercenaryPutOnEquip merc;
    merc.mercenaryId = 1;
    merc.itemUniqueId = bagItem;
    C2S_JsonMsg json;
    // A JSON request whose ptype names no handler, so cutting it tests only the parse.
    json.json = R"({"ptype":"x"})";
    const std::string whole[] = {gameserver::packed(login), gameserver::packed(create), gameserver::packed(ping),
                                 gameserver::packed(use),   gameserver::packed(put),    gameserver::packed(fetch),
                                 gameserver::packed(del),   gameserver::packed(charge), gameserver::packed(receipt),
                                 gameserver::packed(merc),  gameserver::packed(json)};
    // Snapshots of the account file text and of the character, compared after every prefix has
    // been handled.
    const std::string storeBefore = store.serialise();
    const std::string characterBefore = gameserver::packed(s.character);
    for (const std::string& bytes : whole)
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            gameserver::Received received;
            // Every prefix must be dropped with no reply. The message's first byte is printed to
            // tell the messages apart when one fails.
            EXPECT_TRUE(world.handle(s, bytes.substr(0, cut), &received).empty())
                << "message id " << static_cast<int>(bytes[0]) << " cut to " << cut << " bytes: " << received.what;
            // Even a dropped prefix leaves a description in received.
            EXPECT_FALSE(received.what.empty());
        }
    // After all of this the session is still in the game, with both mails, and nothing it keeps
    // has changed.
    EXPECT_TRUE(s.inGame);
    EXPECT_EQ(2u, s.mails.size());
    EXPECT_EQ(storeBefore, store.serialise());
    EXPECT_EQ(characterBefore, gameserver::packed(s.character));
}

TEST_F(GameWorldTest, BagRequestsLockSellTakeOffAndBuyCapacity)
{
    GameWorld world(store, config);
    Session s;
    enterGame(world, s);
    S2C_CharacterData& c = s.character;
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    // The first bag item of a fresh mage. It serves as the piece that is locked, then sold.
    const uint64_t helm = c.playerPackage.backpack.at(0)->uniqueId;
    const uint32_t prompt = S2C_SendPlayerPromptMessage::kMsgId;

    // Locking toggles the lock and reports the item; a locked piece is not
    // sold, an unlocked one is, for gold.
    C2S_UseLuckItem lock;
    lock.uniqueId = helm;
    lock.firstFlag = true;
    // With firstFlag set, the request flips the lock. The item comes back in one change, with bit
    // 0 of baseFlag set.
    S2C_SyncPlayerStatus locked = decode<S2C_SyncPlayerStatus>(send(world, s, lock).at(0));
    ASSERT_EQ(1u, locked.items.size());
    ASSERT_TRUE(locked.items[0].item);
    EXPECT_EQ(1u, locked.items[0].item->baseFlag & 1u);
    C2S_ShopSellItem sell;
    sell.uniqueId = helm;
    // A locked piece is refused with a prompt and stays in the bag.
    EXPECT_EQ(std::vector<uint32_t>{prompt}, ids(send(world, s, sell)));
    // Sending the same request again flips the lock back off, so the next sale goes through.
    send(world, s, lock);
    const uint32_t money = b.money;
    // The sale answers with the item removed and one property, the new gold total, which must
    // match the session's money.
    S2C_SyncPlayerStatus sold = decode<S2C_SyncPlayerStatus>(send(world, s, sell).at(0));
    ASSERT_EQ(1u, sold.items.size());
    EXPECT_EQ(helm, sold.items[0].uniqueId);
    EXPECT_FALSE(sold.items[0].item);
    ASSERT_EQ(1u, sold.props.size());
    EXPECT_GT(b.money, money);
    EXPECT_EQ(static_cast<int64_t>(b.money), sold.props[0].value);
    // The sold id no longer exists, so selling it again is refused.
    EXPECT_EQ(std::vector<uint32_t>{prompt}, ids(send(world, s, sell)));

    // Taking the worn weapon off puts it into the bag.
    const uint64_t weapon = c.playerFullData.packageData.equipment[EQUIPMENT_TYPE_MAIN_WEAPON];
    C2S_TakeOffEquipment takeOff;
    takeOff.uniqueId = weapon;
    // Taking the weapon off answers with two changes: its removal from the worn slots, then its
    // arrival in the bag.
    S2C_SyncPlayerStatus off = decode<S2C_SyncPlayerStatus>(send(world, s, takeOff).at(0));
    ASSERT_EQ(2u, off.items.size());
    EXPECT_EQ(PACKAGE_TYPE_INVENTORY, off.items[0].packageType);
    EXPECT_FALSE(off.items[0].item);
    EXPECT_EQ(PACKAGE_TYPE_BACKPACK, off.items[1].packageType);
    EXPECT_TRUE(off.items[1].item);
    EXPECT_EQ(0u, c.playerFullData.packageData.equipment[EQUIPMENT_TYPE_MAIN_WEAPON]);
    // The slot is now empty, so a second take-off of the same id is refused.
    EXPECT_EQ(std::vector<uint32_t>{prompt}, ids(send(world, s, takeOff)));

    // Every unlocked white piece goes in one sale; then there is none left.
    sell.uniqueId = 0;
    sell.sellMode = 0;
    // Every piece in the bag at this point, the weapon just taken off included, qualifies for the
    // bulk sale, so the sale removes one change per piece and leaves the bag empty.
    const size_t pieces = c.playerPackage.backpack.size();
    S2C_SyncPlayerStatus bulk = decode<S2C_SyncPlayerStatus>(send(world, s, sell).at(0));
    EXPECT_EQ(pieces, bulk.items.size());
    EXPECT_TRUE(c.playerPackage.backpack.empty());
    EXPECT_EQ(std::vector<uint32_t>{prompt}, ids(send(world, s, sell)));

    // Capacity: five more slots for twenty crystals while they last.
    b.cristal = 30;
    const uint32_t capacity = b.packageCapacity;
    // One purchase adds 5 slots and takes 20 crystals: 30 − 20 = 10. It answers with two
    // properties.
    S2C_SyncPlayerStatus bought = decode<S2C_SyncPlayerStatus>(send(world, s, C2S_BuyPackageCapacity()).at(0));
    ASSERT_EQ(2u, bought.props.size());
    EXPECT_EQ(capacity + 5, b.packageCapacity);
    EXPECT_EQ(10u, b.cristal);
    // The bundle's confirmation names what the purchase gives and takes.
    const std::string strings = tables::sampleTables().at("stringdefine.plist");
    const size_t key = strings.find("<key>SD_BuyBagCapacity</key>");
    ASSERT_NE(std::string::npos, key);
    // Cuts from the key to the end of the string that follows it, so only this entry's text is
    // searched.
    const std::string asked = strings.substr(key, strings.find("</string>", key) - key);
    EXPECT_NE(std::string::npos, asked.find(" 5 more")) << asked;
    EXPECT_NE(std::string::npos, asked.find(" 20 diamonds")) << asked;
    EXPECT_EQ(std::vector<uint32_t>{prompt}, ids(send(world, s, C2S_BuyPackageCapacity())));

    // The refresh of the worn equipment's attributes answers with them.
    C2S_RefreshEquipProperty refresh;
    // The refresh answers with the worn equipment's abilities, and the list must not be empty.
    S2C_SyncPlayerStatus attributes = decode<S2C_SyncPlayerStatus>(send(world, s, refresh).at(0));
    EXPECT_FALSE(attributes.abilities.empty());
}

// The hero's numbers follow what it wears: putting a piece on, taking it
// off and enhancing a worn piece each bring a status with the abilities that
// changed, after the item changes; a level gained keeps what the equipment
// adds; and a hero of level 10 in a full set of level-10 pieces has the
// battle power the arena asks for.
TEST_F(GameWorldTest, WornEquipmentMakesTheHerosNumbers)
{
    GameWorld world(store, config);
    Session s;
    enterGame(world, s);
    S2C_CharacterData& c = s.character;
    // Points into the session's ability array, so each read below sees the values the last request
    // left there.
    const uint32_t* a = c.playerStatus.abilityData;
    // A level-1 mage in a level-1 blade and mail: the level's base and the
    // two pieces (blade: damage 3-5, power 2, score 12; mail: armour 2,
    // power 8, score 6).
    EXPECT_EQ(8u + 2 + 8, a[ABILITY_TYPE_POWER]);
    EXPECT_EQ(6u + 3, a[ABILITY_TYPE_DAMAGE_MIN]);
    EXPECT_EQ(10u + 5, a[ABILITY_TYPE_DAMAGE_MAX]);
    EXPECT_EQ(6u + 2, a[ABILITY_TYPE_ARMOR]);
    EXPECT_EQ(120u + 10 + 10, a[ABILITY_TYPE_HP_MAX]);
    EXPECT_EQ(150u + 12 + 6, a[ABILITY_TYPE_BATTLE_POWER]);

    // Merges the abilities from every status sync in the replies. A later value for the same
    // ability replaces an earlier one.
    auto abilitiesOf = [](const std::vector<Reply>& replies) {
        std::map<uint32_t, uint32_t> out;
        for (const Reply& r : replies)
            if (idOf(r) == S2C_SyncPlayerStatus::kMsgId)
                for (const AbilityModify& m : decode<S2C_SyncPlayerStatus>(r).abilities) out[m.abilityType] = m.value;
        return out;
    };
    const uint64_t blade = c.playerFullData.packageData.equipment[EQUIPMENT_TYPE_MAIN_WEAPON];
    // The third bag item must be the level-10 mage main weapon. It is changed in place, so the
    // world sees the random properties set below.
    auto& better = static_cast<ItemEquipment&>(*c.playerPackage.backpack.at(2));
    ASSERT_EQ(tables::sample::equipmentId(EQUIPMENT_TYPE_MAIN_WEAPON, RACE_TYPE_MAGE, 10), better.templateId);
    // Two random properties: power 3 and agility 4, and enhancing counts.
    better.m_randomProperty[0] = 3;
    better.m_randomProperty[1] = 4;
    better.m_randomPropertyCount = 2;
    // Ample gold and a stack of 100 of item template 1 are placed before the steps; one step
    // enhances the blade.
    c.playerFullData.playerBaseData.money = 1000000;
    ItemPtr essence(new ItemMisc);
    essence->uniqueId = 800000;
    essence->templateId = 1;
    essence->stackCount = 100;
    c.playerPackage.warehouse.push_back(essence);
    auto putOn = [&](uint64_t uid) {
        C2S_PutOnEquipment m;
        m.uniqueId = uid;
        return send(world, s, m);
    };
    // Each step is a request and the power, damage maximum and battle power the hero must hold
    // after it.
    struct Step {
        const char* what;
        std::function<std::vector<Reply>()> request;
        uint32_t power, damageMax, battlePower;
    };
    // The steps run in order, each starting from the state the one before left. Power 8 + 23 + 8:
    // the blade's 20 plus its random 3. After enhancing, 20.8 still counts as 20, so power stays
    // 39 while damage goes 50 → 52 and the score 139 → 142. Taking the blade off leaves the
    // level's base and the mail.
    const Step steps[] = {
        {"the level-10 blade put on: damage 30-50, power 20 + 3, score 132 + 7",
         [&] { return putOn(better.uniqueId); }, 8 + 23 + 8, 10 + 50, 150 + 139 + 6},
        {"the blade enhanced to +1: four percent more (power 20.8, score 135 + 7)",
         [&] {
             C2S_EnhanceEquip m;
             m.uniqueId = better.uniqueId;
             return send(world, s, m);
         },
         8 + 23 + 8, 10 + 52, 150 + 142 + 6},
        {"the blade taken off",
         [&] {
             C2S_TakeOffEquipment m;
             m.uniqueId = better.uniqueId;
             return send(world, s, m);
         },
         8 + 8, 10, 150 + 6},
        {"the level-1 blade back on", [&] { return putOn(blade); }, 8 + 2 + 8, 10 + 5, 150 + 12 + 6},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The values before the step, used to decide which abilities the step must report.
        const uint32_t before[3] = {a[ABILITY_TYPE_POWER], a[ABILITY_TYPE_DAMAGE_MAX], a[ABILITY_TYPE_BATTLE_POWER]};
        const std::vector<Reply> replies = step.request();
        ASSERT_GE(replies.size(), 2u);
        // The item changes first, the abilities after them.
        EXPECT_FALSE(decode<S2C_SyncPlayerStatus>(replies.front()).items.empty());
        const S2C_SyncPlayerStatus last = decode<S2C_SyncPlayerStatus>(replies.back());
        EXPECT_TRUE(last.items.empty());
        EXPECT_EQ(0u, last.syncFlags) << "the player sees the change";
        std::map<uint32_t, uint32_t> sent = abilitiesOf(replies);
        const struct {
            uint32_t type, expected, before;
        } held[] = {{ABILITY_TYPE_POWER, step.power, before[0]},
                    {ABILITY_TYPE_DAMAGE_MAX, step.damageMax, before[1]},
                    {ABILITY_TYPE_BATTLE_POWER, step.battlePower, before[2]}};
        for (const auto& h : held) {
            SCOPED_TRACE(h.type);
            EXPECT_EQ(h.expected, a[h.type]);
            // Only what changed is sent.
            if (h.expected != h.before)
                EXPECT_EQ(h.expected, sent[h.type]);
            else
                EXPECT_EQ(0u, sent.count(h.type));
        }
    }

    // A level gained keeps the equipment's share.
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    // One experience point short of level 2, with quick fights reset, so a single quick fight
    // brings exactly one level.
    b.exp = tables::sample::levelExperience(RACE_TYPE_MAGE, 1) - 1;
    b.quickFightTimes = 0;
    C2S_RequestFight quick;
    quick.fightType = FIGHT_BATTLE_TYPE_FBT_QUICKFIGHT;
    std::map<uint32_t, uint32_t> levelled = abilitiesOf(send(world, s, quick));
    ASSERT_EQ(2u, b.level);
    // Level 2's base of 140 health and 200 battle power, plus the unchanged shares of the level-1
    // blade and mail: 10 + 10 and 12 + 6.
    EXPECT_EQ(140u + 10 + 10, levelled[ABILITY_TYPE_HP_MAX]);
    EXPECT_EQ(200u + 12 + 6, levelled[ABILITY_TYPE_BATTLE_POWER]);

    // Level 10 in a full level-10 set: the arena's 1,000 is reached.
    b.level = 10;
    // One new level-10 piece per equipment type is added to the bag and put on. Each one replaces
    // whatever was worn in its slot.
    for (uint32_t type = 0; type < EQUIPMENT_TYPE_MAX_SIZE; ++type) {
        auto piece = boost::shared_ptr<ItemEquipment>(new ItemEquipment);
        piece->uniqueId = 900000 + type;
        piece->templateId = tables::sample::equipmentId(type, RACE_TYPE_MAGE, 10);
        piece->stackCount = 1;
        c.playerPackage.backpack.push_back(piece);
        putOn(piece->uniqueId);
    }
    // 600 + 132 + 52 + 8 × 72 = 1,360, past the arena's 1,000.
    EXPECT_EQ(600u + 132 + 52 + 8 * 72, a[ABILITY_TYPE_BATTLE_POWER]);
    EXPECT_GE(a[ABILITY_TYPE_BATTLE_POWER], 1000u);
}

// A mercenary's worn pieces count in its abilities the way the hero's do:
// the same level-10 blade adds to a mage mercenary what it adds to a mage
// hero, enhancing it while worn adds the enhancement, and taking it off
// takes its share away; each change reaches the client as the mercenary's
// ability change, and the hero's own numbers stay as they were.
TEST_F(GameWorldTest, AMercenarysWornEquipmentCountsInItsAbilities)
{
    GameWorld world(store, config);
    Session s;
    enterGame(world, s);
    S2C_CharacterData& c = s.character;
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    // Level 20 and ample gold are set before the mercenaries are handed out, so they are made for
    // this hero.
    b.level = 20;
    b.money = 1000000;
    c.mercenaryList.mercenaries.clear();
    gameserver::giveMercenaries(c);
    // The test finds the mage mercenary under the mage race's value plus one.
    const uint32_t mage = RACE_TYPE_MAGE + 1;
    // When no mercenary has that id, it records a failure and returns the first one, so the test
    // goes on and reports rather than stopping.
    auto mercenary = [&]() -> SMercenaryData& {
        for (SMercenaryData& m : c.mercenaryList.mercenaries)
            if (m.baseData.id == mage) return m;
        ADD_FAILURE() << "no mage mercenary";
        return c.mercenaryList.mercenaries.front();
    };
    // The same stack of template 1 and ample gold as in the hero's test, placed before the
    // enhancement step.
    ItemPtr essence(new ItemMisc);
    essence->uniqueId = 800000;
    essence->templateId = 1;
    essence->stackCount = 100;
    c.playerPackage.warehouse.push_back(essence);
    auto& piece = static_cast<ItemEquipment&>(*c.playerPackage.backpack.at(2));
    ASSERT_EQ(tables::sample::equipmentId(EQUIPMENT_TYPE_MAIN_WEAPON, RACE_TYPE_MAGE, 10), piece.templateId);
    const uint64_t blade = piece.uniqueId;
    // Two random properties (power 3, agility 4), so that enhancing counts.
    piece.m_randomProperty[0] = 3;
    piece.m_randomProperty[1] = 4;
    piece.m_randomPropertyCount = 2;
    // A refused request settles the hero's numbers at the new level.
    send(world, s, C2S_MercenaryTakeEquip());
    // The mercenary with nothing from this test worn. Each step's expected values are this plus
    // the blade's share.
    const SPlayerStatus bare = mercenary().statusData;
    const SPlayerStatus hero = c.playerStatus;

    struct Step {
        const char* what;
        std::function<std::vector<Reply>()> request;
        uint32_t power, damageMax, battlePower; // added to the bare mercenary's
    };
    // The shares match the hero's: power 20 + 3 = 23, damage maximum 50, then 52 after the +1
    // enhancement, and a score of 139, then 142. Taking the blade off brings every share back to
    // 0.
    const Step steps[] = {
        {"the level-10 blade put on: damage max 50, power 20 + 3, score 132 + 7",
         [&] {
             C2S_MercenaryPutOnEquip m;
             m.mercenaryId = mage;
             m.itemUniqueId = blade;
             return send(world, s, m);
         },
         23, 50, 139},
        {"the worn blade enhanced to +1: damage max 52, score 135 + 7",
         [&] {
             C2S_EnhanceEquip m;
             m.uniqueId = blade;
             return send(world, s, m);
         },
         23, 52, 142},
        {"the blade taken off",
         [&] {
             C2S_MercenaryTakeEquip m;
             m.mercenaryId = mage;
             m.itemUniqueId = blade;
             return send(world, s, m);
         },
         0, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const SPlayerStatus before = mercenary().statusData;
        std::map<uint32_t, uint32_t> sent;
        // Only mercenary ability changes are collected, and each must name the mage mercenary.
        for (const Reply& r : step.request())
            if (idOf(r) == S2C_MercenaryAbilityChange::kMsgId) {
                const auto change = decode<S2C_MercenaryAbilityChange>(r);
                EXPECT_EQ(mage, change.mercenaryId);
                for (const AbilityModify& m : change.changes) sent[m.abilityType] = m.value;
            }
        const struct {
            uint32_t type, added;
        } held[] = {{ABILITY_TYPE_POWER, step.power},
                    {ABILITY_TYPE_DAMAGE_MAX, step.damageMax},
                    {ABILITY_TYPE_BATTLE_POWER, step.battlePower}};
        for (const auto& h : held) {
            SCOPED_TRACE(h.type);
            const uint32_t expected = bare.abilityData[h.type] + h.added;
            // Every expected value is worked out from the bare mercenary, so a share left over
            // from an earlier step shows up as a mismatch.
            EXPECT_EQ(expected, mercenary().statusData.abilityData[h.type]);
            // The client is told what changed, and only that.
            if (expected != before.abilityData[h.type])
                EXPECT_EQ(expected, sent[h.type]);
            else
                EXPECT_EQ(0u, sent.count(h.type));
        }
        // After every step, all of the hero's abilities must equal the snapshot, so the blade's
        // share reaches the mercenary alone.
        for (uint32_t type = 0; type < ABILITY_TYPE_ABILITY_COUNT; ++type)
            EXPECT_EQ(hero.abilityData[type], c.playerStatus.abilityData[type]) << "hero ability " << type;
    }
}

TEST_F(GameWorldTest, ABuffItemRequestIsAnsweredWithTheItemOrARefusal)
{
    GameWorld world(store, config);
    Session s;
    enterGame(world, s);
    ItemPtr buff;
    // Finds the warehouse item of template 530. The second case asks for an id 1,000 above it,
    // which the character does not hold.
    for (const ItemPtr& item : s.character.playerPackage.warehouse)
        if (item->templateId == 530) buff = item;
    ASSERT_TRUE(buff);
    struct Case {
        uint64_t uid;
        int result;
    } cases[] = {{buff->uniqueId, 1}, {buff->uniqueId + 1000, 0}};
    for (const Case& c : cases) {
        C2S_JsonMsg ask;
        // The ids travel as strings in the request. The answer gives them back as numbers under
        // "data".
        ask.json = "{\"ptype\":\"UserBuffItem\",\"item\":\"530\",\"id\":\"" + std::to_string(c.uid) + "\"}";
        const std::vector<Reply> replies = send(world, s, ask);
        ASSERT_EQ(1u, replies.size());
        rapidjson::Document d;
        d.Parse(decode<S2C_JsonMsg>(replies[0]).json.c_str());
        ASSERT_TRUE(d.IsObject());
        EXPECT_STREQ(d["ptype"].GetString(), "UserBuffItemResult");
        EXPECT_EQ(d["data"]["item"].GetUint(), 530u);
        EXPECT_EQ(d["data"]["id"].GetUint64(), c.uid);
        // Result 1 means the held item was found, 0 that the id named nothing.
        EXPECT_EQ(d["data"]["result"].GetInt(), c.result);
    }
}

TEST_F(GameWorldTest, ChatComesBackOnItsChannelAndPlayersCanBeViewed)
{
    GameWorld world(store, config);
    Session s;
    enterGame(world, s);
    Session other;
    // A second session needs an id different from the first session's default, so a private line
    // and the voice key can tell them apart.
    other.id = 2;
    send(world, other, loginOf("bard", "vexal&linux&bbbb", 3));
    C2S_CreateChar create;
    create.name = "Bard";
    create.race = RACE_TYPE_WARRIOR;
    ASSERT_EQ(kEnteredGame, ids(send(world, other, create)));
    // The bard's role id addresses the private line and the view request below.
    const uint64_t bard = other.character.playerFullData.playerBaseData.roleId;
    auto chat = [&](Session& who, const std::string& content) {
        C2S_Chat m;
        m.content = content;
        return send(world, who, m);
    };
    auto notice = [](const Reply& r) { return decode<S2C_JsonMsg>(r).json; };

    // World and private lines come back as chat notices of their type.
    std::vector<Reply> r = chat(s, "hello");
    ASSERT_EQ(1u, r.size());
    EXPECT_NE(std::string::npos, notice(r[0]).find("\"txt\":\"hello\""));
    EXPECT_NE(std::string::npos, notice(r[0]).find("\"type\":0"));
    // A leading byte picks the channel. 7 is private, addressed as "roleId@text", and comes back
    // with type 7 and only the text after "@".
    r = chat(s, "\x07" + std::to_string(bard) + "@psst");
    ASSERT_EQ(1u, r.size());
    EXPECT_NE(std::string::npos, notice(r[0]).find("\"type\":7"));
    EXPECT_NE(std::string::npos, notice(r[0]).find("\"txt\":\"psst\""));
    // A private line to nobody, and a guild line without a guild, are refused.
    EXPECT_EQ(std::vector<uint32_t>{S2C_SendPlayerPromptMessage::kMsgId}, ids(chat(s, "\x07" "99999@hi")));
    EXPECT_EQ(std::vector<uint32_t>{S2C_SendPlayerPromptMessage::kMsgId}, ids(chat(s, "\x05guild")));

    // A loudspeaker costs its diamonds (100 at the start: 50 and 50 more
    // are too many).
    r = chat(s, "\x03" "big news");
    ASSERT_EQ((std::vector<uint32_t>{S2C_SyncPlayerStatus::kMsgId, S2C_JsonMsg::kMsgId}), ids(r));
    EXPECT_EQ(50, decode<S2C_SyncPlayerStatus>(r[0]).props.at(0).value);
    chat(s, "\x03" "again");
    EXPECT_EQ(std::vector<uint32_t>{S2C_SendPlayerPromptMessage::kMsgId}, ids(chat(s, "\x03" "third")));

    // A voice message is kept under a key that another session can play.
    const std::string voice(130, '\x5a');
    r = chat(s, "\x04" + voice);
    ASSERT_EQ(1u, r.size());
    const std::string json = notice(r[0]);
    const size_t at = json.find("#voiceid=");
    ASSERT_NE(std::string::npos, at);
    const std::string key = json.substr(at + 9, json.find('>', at) - at - 9);
    // The other session plays the key with channel 6 and gets the original bytes back as a chat of
    // type 6. An unknown key is refused.
    r = chat(other, "\x06" + key);
    ASSERT_EQ(std::vector<uint32_t>{S2C_Chat::kMsgId}, ids(r));
    EXPECT_EQ(6u, decode<S2C_Chat>(r[0]).chatType);
    EXPECT_EQ(voice, decode<S2C_Chat>(r[0]).content);
    EXPECT_EQ(std::vector<uint32_t>{S2C_SendPlayerPromptMessage::kMsgId}, ids(chat(other, "\x06nokey")));

    // Viewing a player: the record, the worn items and the friendship state.
    C2S_ViewPlayer view;
    view.roleId = bard;
    r = send(world, s, view);
    // Viewing answers with the player's record, then a JSON notice about friendship.
    ASSERT_EQ((std::vector<uint32_t>{S2C_ViewPlayer::kMsgId, S2C_JsonMsg::kMsgId}), ids(r));
    const S2C_ViewPlayer seen = decode<S2C_ViewPlayer>(r[0]);
    EXPECT_EQ("Bard", seen.baseData.name);
    // A newly made warrior wears two pieces, as the mage starts with a blade and mail.
    EXPECT_EQ(2u, seen.equipment.size());
    EXPECT_NE(std::string::npos, notice(r[1]).find("friendsview"));
    // A role id that names nobody is refused with a prompt.
    view.roleId = 123;
    EXPECT_EQ(std::vector<uint32_t>{S2C_SendPlayerPromptMessage::kMsgId}, ids(send(world, s, view)));
}

TEST_F(GameWorldTest, APurchaseIsOrderedByItsPackAndCreditedOncePerVerifiedReceipt)
{
    GameWorld world(store, config);
    Session s;
    enterGame(world, s);
    SPlayerBaseData& b = s.character.playerFullData.playerBaseData;
    // The charge total and the pack bits start cleared, so the first purchase of a pack counts as
    // a first purchase.
    b.totalCharge = 0;
    b.mCardGet = 0;
    const uint32_t crystals = b.cristal;

    // The order names the store's product of the pack first; a text with
    // no pack is refused with an amount of 0.
    const struct {
        const char* productInfo;
        uint32_t amount;
        const char* product;
    } orders[] = {
        {"\xE9\x92\xBB\xE7\x9F\xB3-500-120", 50, "org.rpgclient.appstore.kwop.adv.diamond.500"},
        {"\xE6\x9C\x88\xE5\x8D\xA1-1-0", 30, "org.rpgclient.appstore.kwop.adv.monthcard"},
        {"gems-60", 0, ""},
    };
    for (const auto& o : orders) {
        C2S_QueryCharge query;
        // The pack-less order still asks for 6, so an answer of 0 comes from the refusal and not
        // from the request.
        query.amount = o.amount == 0 ? 6 : o.amount;
        query.productInfo = o.productInfo;
        const std::vector<Reply> replies = send(world, s, query);
        ASSERT_EQ(1u, replies.size());
        const S2C_QueryCharge order = decode<S2C_QueryCharge>(replies[0]);
        EXPECT_EQ(order.amount, o.amount) << o.productInfo;
        EXPECT_EQ(order.roleName, o.product);
        EXPECT_EQ(order.roleId, b.roleId);
        // The charge address is httpBase followed by "/charge".
        EXPECT_EQ(order.chargeUrl, "http://127.0.0.1:9/charge");
    }

    // The receipt text starts with 8 bytes that include a NUL, which is why the length constructor
    // is used. The transaction and the product follow, after a colon.
    auto receiptOf = [](const std::string& transaction, const std::string& product) {
        C2S_VerifyIOSReceipt r;
        r.transactionId = transaction;
        r.receipt = std::string("receipt\0", 8) + transaction + ":" + product;
        return r;
    };
    // First purchase of the 500 pack: double crystals, its bit, the charge
    // total; then the confirmation.
    std::vector<Reply> replies = send(world, s, receiptOf("1000", "org.rpgclient.appstore.kwop.adv.diamond.500"));
    // The credit arrives as a status sync before the confirmation.
    ASSERT_EQ((std::vector<uint32_t>{S2C_SyncPlayerStatus::kMsgId, S2C_VerifyIOSReceipt::kMsgId}), ids(replies));
    EXPECT_EQ(decode<S2C_VerifyIOSReceipt>(replies[1]).transactionId, "1000");
    EXPECT_EQ(b.cristal, crystals + 1000);
    EXPECT_EQ(b.totalCharge, 500u);
    EXPECT_EQ(b.mCardGet, 0x08u);
    const S2C_SyncPlayerStatus credit = decode<S2C_SyncPlayerStatus>(replies[0]);
    // The three properties come in a fixed order: the pack bits, the charge total, then the
    // crystals.
    ASSERT_EQ(3u, credit.props.size());
    EXPECT_EQ(credit.props[0].propType, SYNC_PROP_TYPE_mCardGet);
    EXPECT_EQ(credit.props[1].propType, SYNC_PROP_TYPE_totalCharge);
    EXPECT_EQ(credit.props[1].value, 500);
    EXPECT_EQ(credit.props[2].propType, SYNC_PROP_TYPE_cristal);

    // The same transaction again, a forged receipt and one of another
    // transaction are confirmed without credit; a second purchase of the
    // pack is credited once, not doubled.
    for (const C2S_VerifyIOSReceipt& r :
         {receiptOf("1000", "org.rpgclient.appstore.kwop.adv.diamond.500"),
          receiptOf("1001", "org.rpgclient.appstore.kwop.adv.diamond.9999"), [&] {
              C2S_VerifyIOSReceipt other = receiptOf("1002", "org.rpgclient.appstore.kwop.adv.diamond.500");
              other.transactionId = "1003";
              return other;
          }()}) {
        replies = send(world, s, r);
        EXPECT_EQ(std::vector<uint32_t>{S2C_VerifyIOSReceipt::kMsgId}, ids(replies)) << r.transactionId;
    }
    EXPECT_EQ(b.totalCharge, 500u);
    // Buying the pack again in a new transaction adds only 500 crystals, so the total reaches
    // 1,500. The charge total rises by 500.
    send(world, s, receiptOf("1004", "org.rpgclient.appstore.kwop.adv.diamond.500"));
    EXPECT_EQ(b.cristal, crystals + 1500);
    EXPECT_EQ(b.totalCharge, 1000u);
}

TEST_F(GameWorldTest, VipGiftsAreClaimedOnceEachUpToTheOwnVipLevel)
{
    GameWorld world(store, config);
    Session s;
    enterGame(world, s);
    SPlayerBaseData& b = s.character.playerFullData.playerBaseData;
    // A charge total that puts the character exactly at VIP 3.
    b.totalCharge = tables::sample::vipCharge(3);
    const uint32_t money = b.money;
    auto ask = [&](const std::string& json) {
        C2S_JsonMsg m;
        m.json = json;
        return send(world, s, m);
    };
    // Reads the claimed-gift mask from a vipgift_state answer, checking its ptype along the way.
    auto maskOf = [](const Reply& r) {
        rapidjson::Document d;
        d.Parse(decode<S2C_JsonMsg>(r).json.c_str());
        EXPECT_STREQ(d["ptype"].GetString(), "vipgift_state");
        return d["data"]["vipgift_data"].GetUint();
    };
    std::vector<Reply> replies = ask("{\"ptype\":\"vipgift_state\"}");
    ASSERT_EQ(1u, replies.size());
    EXPECT_EQ(maskOf(replies[0]), 0u);

    // Claims run in order on one character. Index n sets bit n − 1: gift 2 sets 0x2, and gift 3
    // adds 0x4 for 0x6. Gift 4 is above VIP 3. Indexes 0, "x" and 99 name no gift. The last claim
    // passes the index as a JSON number rather than a string.
    const struct {
        const char* index;
        bool granted;
        uint32_t mask;
    } claims[] = {
        {"\"2\"", true, 0x2},  {"\"2\"", false, 0x2},  // once only
        {"\"4\"", false, 0x2},                         // above VIP 3
        {"\"0\"", false, 0x2}, {"\"x\"", false, 0x2}, {"\"99\"", false, 0x2},
        {"3", true, 0x6},
    };
    for (const auto& c : claims) {
        replies = ask(std::string("{\"ptype\":\"vipgift_get\",\"getindex\":") + c.index + "}");
        // A granted claim sends one reply before the state answer. A refused claim sends only the
        // state, with the mask unchanged.
        ASSERT_EQ(c.granted ? 2u : 1u, replies.size()) << c.index;
        EXPECT_EQ(maskOf(replies.back()), c.mask) << c.index;
    }
    // Gifts 2 and 3 added 2,000 and 3,000 gold.
    EXPECT_EQ(b.money, money + 2000 + 3000);
}

// The VIP level a recharge reaches: the client reads it from the VIP table
// the bundle ships, over the charge total the server keeps, and the server counts
// its own allowances by the same level. The smallest pack brings the first
// level the recharge dialog's tip names at VIP 0, and no more.
TEST_F(GameWorldTest, ARechargeReachesTheVipLevelTheTableAndTheTipPromise)
{
    // Loads the client's VIP table from the shipped bundle, which the client's level calculation
    // reads.
    ASSERT_TRUE(TemplateVIPSet::LoadDataFromFile(BUNDLE_DIR "/config/vipset.txt"));
    GameWorld world(store, config);
    Session s;
    enterGame(world, s);
    SPlayerBaseData& b = s.character.playerFullData.playerBaseData;
    b.totalCharge = 0;
    b.mCardGet = 0;
    // The client's player data is a single shared instance. The test writes the server's charge
    // total into it and resets it when done.
    DPlayerData* client = DPlayerData::GetInstance();
    // Returns the level the client computes for the server's charge total, and sets *missing to
    // what is left to the next level, or 0 when nothing is.
    auto clientSees = [&](unsigned int* missing) {
        client->m_PlayerData.playerFullData.playerBaseData.totalCharge = b.totalCharge;
        unsigned int current = 0, next = 0, progress = 0;
        const unsigned int level = client->getCurrentVipLevel(current, next, progress);
        *missing = next > b.totalCharge ? next - b.totalCharge : 0;
        return level;
    };
    unsigned int missing = 0;
    ASSERT_EQ(0u, clientSees(&missing));
    // At VIP 0 the missing amount is what the recharge tip names.
    const unsigned int firstTip = missing;
    const struct {
        const char* product;
        uint32_t total;
        unsigned int vip;
    } purchases[] = {
        {"diamond.100", 120, 1},
        {"diamond.500", 620, 2},
        {"diamond.1080", 1700, 4},
    };
    // Transaction numbers start at 2001, so each receipt is new and is credited.
    int transaction = 2000;
    for (const auto& p : purchases) {
        SCOPED_TRACE(p.product);
        C2S_VerifyIOSReceipt r;
        r.transactionId = std::to_string(++transaction);
        r.receipt = std::string("receipt\0", 8) + r.transactionId + ":org.rpgclient.appstore.kwop.adv." + p.product;
        send(world, s, r);
        EXPECT_EQ(p.total, b.totalCharge);
        EXPECT_EQ(p.vip, clientSees(&missing));
        EXPECT_GT(missing, 0u) << "a next level to reach";
        // The server's own level for the total must match the client's.
        EXPECT_EQ(p.vip, tables::sample::vipLevelFor(b.totalCharge)) << "the server counts by the same level";
    }
    EXPECT_LE(firstTip, purchases[0].total) << "the tip at VIP 0 asked for no more than the smallest pack";
    // The shared client data is cleared so that other tests do not see this charge total.
    client->m_PlayerData = S2C_CharacterData();
}

TEST_F(GameWorldTest, AChannelPaymentIsCreditedOnceToItsCharacterAtItsNextTick)
{
    GameWorld world(store, config);
    Session s;
    enterGame(world, s);
    SPlayerBaseData& b = s.character.playerFullData.playerBaseData;
    const uint32_t crystals = b.cristal;
    // Payment reports name the character by its role id in decimal.
    const std::string role = std::to_string(b.roleId);

    // Reports that do not name an order, a role and an amount in range are
    // refused and credit nothing.
    for (const std::string& bad : std::vector<std::string>{"", "order=a1&role=" + role, "order=a1&amount=5",
                                  "role=" + role + "&amount=5", "order=a/1&role=" + role + "&amount=5",
                                  "order=a1&role=" + role + "&amount=0", "order=a1&role=" + role + "&amount=100001",
                                  "order=a1&role=-" + role + "&amount=5", "order=a1&role=" + role + "&amount=5x"}) {
        std::string answer;
        EXPECT_FALSE(world.reportPayment(bad, &answer)) << bad;
        // Every refusal's answer starts with "refused".
        EXPECT_EQ(0u, answer.find("refused")) << bad;
    }
    // A tick after only refused reports has nothing to send and credits nothing.
    EXPECT_TRUE(world.tick(s, std::chrono::steady_clock::time_point()).empty());
    EXPECT_EQ(crystals, b.cristal);

    // A paid order, reported twice (a channel retries): ten crystals a unit,
    // the charge total, and the notice the client reports to its platform;
    // the second report of the order credits nothing.
    std::string answer;
    for (int i = 0; i < 2; ++i) {
        // Each report is answered "ok\n", the repeat included. An extra zone field does not stop
        // the report.
        ASSERT_TRUE(world.reportPayment("order=b7&role=" + role + "&zone=0&amount=6", &answer));
        EXPECT_EQ("ok\n", answer);
    }
    // Another character's order waits for that character.
    ASSERT_TRUE(world.reportPayment("order=c1&role=99999&amount=6", &answer));
    // The tick credits 6 units at ten crystals each, 60 in all, and the charge total grows by 60
    // as well.
    const std::vector<Reply> replies = world.tick(s, std::chrono::steady_clock::time_point());
    EXPECT_EQ(crystals + 60, b.cristal);
    EXPECT_EQ(60u, b.totalCharge);
    bool notified = false;
    // notified keeps the result of the last JSON reply only, so the charge notice must be the last
    // JSON message of the tick.
    for (const Reply& r : replies) {
        if (idOf(r) != S2C_JsonMsg::kMsgId) continue;
        rapidjson::Document d;
        d.Parse(decode<S2C_JsonMsg>(r).json.c_str());
        ASSERT_TRUE(d.IsObject());
        notified = std::string(d["ptype"].GetString()) == "ChargeNotify" && d["data"]["amount"].GetInt() == 60 &&
                   d["data"]["realAmount"].GetInt() == 6 && std::string(d["data"]["orderId"].GetString()) == "b7";
    }
    EXPECT_TRUE(notified);
    // A second tick finds the order already credited, and the crystals stay where they were.
    world.tick(s, std::chrono::steady_clock::time_point());
    EXPECT_EQ(crystals + 60, b.cristal) << "an order is credited once";
}

TEST_F(GameWorldTest, ADamagedKeptStateIsRefusedAndTheCharacterStartsAfresh)
{
    // The character takes its first mail's gold: the kept state has the
    // mail no more, a fresh start has it again (the level, gold and crystals
    // stand in the account file beside the state).
    uint32_t goldMail = 0;
    {
        GameWorld world(store, config);
        Session s;
        enterGame(world, s);
        C2S_FetchAttachment fetch;
        fetch.mailId = goldMail = s.mails.at(0).id;
        ASSERT_GT(s.mails.at(0).money, 0u);
        send(world, s, fetch);
    }
    const CharacterRecord* kept = store.character("hero", 1);
    ASSERT_TRUE(kept);
    // A copy, because the store's record is replaced in the loop below.
    const CharacterRecord played = *kept;
    const std::string marker = "\"data\":\"";
    // Takes the hex text of the "data" field from the kept state.
    const size_t from = played.state.find(marker) + marker.size();
    const std::string hex = played.state.substr(from, played.state.find('"', from) - from);
    ASSERT_FALSE(hex.empty()) << played.state;
    // Left without a closing brace, so each case appends its own field and the brace.
    const std::string data = "{\"data\":\"" + hex + "\"";
    // 10,001 numbers, beyond the bound of a claim list.
    std::string longList = "[0";
    for (int i = 1; i <= 10000; ++i)
        longList += "," + std::to_string(i);
    longList += "]";

    // Each case sets what is kept as the character's state. fresh says whether it must be refused,
    // which brings the gold mail back because it starts from a new character.
    struct Case {
        const char* what;
        std::string state;
        bool fresh;
    } cases[] = {
        {"the state as kept", played.state, false},
        {"no character data", R"({"mails":[]})", true},
        {"data that is not hex digits", R"({"data":"zz"})", true},
        {"data of an odd length", R"({"data":"abc"})", true},
        {"data cut in half", "{\"data\":\"" + hex.substr(0, hex.size() / 4 * 2) + "\"}", true},
        {"a mail without its text", data + R"(,"mails":[{"id":1}]})", true},
        {"a counter beyond 32 bits", data + R"(,"honour":4294967296})", true},
        {"a claim that is not a whole number", data + R"(,"pages":{"login":[1.5]}})", true},
        {"a claim list beyond its bound", data + ",\"pages\":{\"login\":" + longList + "}}", true},
        {"more activity lists than there are", data + R"(,"activities":{"claimed":[[],[],[],[],[]]}})", true},
        {"elite challenges that are not a count", data + R"(,"elite":{"left":-1}})", true},
    };
    for (const Case& k : cases) {
        CharacterRecord damaged = played;
        damaged.state = k.state;
        std::string error;
        // Writes the damaged record with the current world state, so the next world loads it.
        ASSERT_TRUE(store.keepState(damaged, store.worldState(), &error)) << k.what << ": " << error;
        GameWorld world(store, config);
        Session s;
        // The account already has a character, so the login alone brings the session into the
        // game.
        const std::vector<Reply> replies = send(world, s, loginOf("hero", "vexal&linux&aaaa", 3));
        ASSERT_FALSE(replies.empty()) << k.what;
        EXPECT_TRUE(s.inGame) << k.what;
        EXPECT_EQ(played.roleId, s.character.playerFullData.playerBaseData.roleId) << k.what;
        // The role id and gold come from the account file, so they match even when the state is
        // refused. The gold from the taken mail stays.
        EXPECT_EQ(played.money, s.character.playerFullData.playerBaseData.money) << k.what;
        const bool goldMailThere = std::any_of(s.mails.begin(), s.mails.end(),
                                               [&](const gameserver::MailEntry& m) { return m.id == goldMail; });
        // The gold mail is back only when the kept state was refused.
        EXPECT_EQ(k.fresh, goldMailThere) << k.what;
    }
}

TEST_F(GameWorldTest, TheEliteChallengesLeftComeWithTheCharacterAsTheDungeonCountsThem)
{
    // The dungeon choice shows the elite challenges left before the elite
    // map list was ever opened: entering the game must bring the count the
    // dungeon itself goes by, not leave the client at zero.
    GameWorld world(store, config);
    Session s;
    send(world, s, loginOf("hero", "vexal&linux&aaaa", 3));
    C2S_CreateChar create;
    create.name = "Hero";
    const std::vector<Reply> entered = send(world, s, create);
    // Looks through the JSON replies whose "data" is an array for the point of type "elitenum" and
    // returns its value. It returns −1 when no such point is there.
    auto elitenumOf = [](const std::vector<Reply>& replies) {
        int64_t found = -1;
        for (const Reply& r : replies) {
            if (idOf(r) != S2C_JsonMsg::kMsgId) continue;
            rapidjson::Document d;
            d.Parse(decode<S2C_JsonMsg>(r).json.c_str());
            if (!d.IsObject() || !d.HasMember("data") || !d["data"].IsArray()) continue;
            for (const rapidjson::Value& point : d["data"].GetArray())
                if (point.IsObject() && point.HasMember("type") && point["type"] == "elitenum")
                    found = point["value"].GetInt64();
        }
        return found;
    };
    // A new character has 3 elite challenges left, sent already when it enters the game.
    const int64_t atEntry = elitenumOf(entered);
    EXPECT_EQ(atEntry, 3);

    C2S_JsonMsg open;
    open.json = R"({"ptype":"elite_open"})";
    // Opening the elite map list must report the same count that entry brought.
    EXPECT_EQ(elitenumOf(send(world, s, open)), atEntry);
}

} // namespace game_world_test
