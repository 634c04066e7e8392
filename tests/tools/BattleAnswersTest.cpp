// The local game server's answers to the battle screens: quick fights are
// sold within the VIP allowance of the sample VIP table, each answered with
// the new count and a fight the hero wins; other fight types and the
// allowance's end get no answer; the battleground's opening notice carries
// its clock and points.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/FightMessages.h"
#include "tests/support/TemporaryFolders.h"
#include "tools/gameserver/GameWorld.h"
#include "tools/gameserver/ServerFrame.h"

namespace battle_answers_test {

using namespace protocol::game_server;
using gameserver::Reply;

namespace {

template <class M>
bool decodeReply(const Reply& r, M& msg)
{
    uint32_t pos = 0;
    uint64_t id = 0;
    mp_unpack_uint64(r.payload.data(), static_cast<uint32_t>(r.payload.size()), &pos, &id);
    if (id != M::kMsgId) return false;
    std::string bytes = r.payload;
    protocol::DecodeMessage(msg, static_cast<uint32_t>(id), bytes.data(), bytes.size(), pos);
    return true;
}

class BattleAnswersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = testsupport::makeTemporaryFolder("gameserver-battle-");
        ASSERT_FALSE(dir.empty());
        std::string error;
        ASSERT_TRUE(store.load(dir + "/accounts.json", &error)) << error;
        world = std::make_unique<gameserver::GameWorld>(store, gameserver::GameConfig{});
        C2S_Login login;
        login.account = "fighter";
        login.password = "vexal&linux&aaaa";
        login.serverId = 1;
        login.clientStamp = "0123456789abcdef";
        send(login);
        C2S_CreateChar create;
        create.name = "Fighter";
        create.race = RACE_TYPE_WARRIOR;
        send(create);
        ASSERT_TRUE(s.inGame);
    }
    void TearDown() override
    {
        world.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    template <class M>
    std::vector<Reply> send(M msg)
    {
        std::string received;
        return world->handle(s, gameserver::packed(msg), &received);
    }

    std::string dir;
    gameserver::AccountStore store;
    std::unique_ptr<gameserver::GameWorld> world;
    gameserver::Session s;
};

} // namespace

TEST_F(BattleAnswersTest, QuickFightsAreSoldWithinTheVipAllowance)
{
    SPlayerBaseData& b = s.character.playerFullData.playerBaseData;
    b.totalCharge = 0; // VIP 0: three quick fights
    b.quickFightTimes = 1;
    C2S_RequestFight quick;
    quick.fightType = FIGHT_BATTLE_TYPE_FBT_QUICKFIGHT;
    for (uint32_t used = 2; used <= 3; ++used) {
        SCOPED_TRACE(used);
        const std::vector<Reply> replies = send(quick);
        ASSERT_EQ(replies.size(), 2u);
        S2C_SyncPlayerStatus sync;
        ASSERT_TRUE(decodeReply(replies[0], sync));
        ASSERT_FALSE(sync.props.empty());
        EXPECT_EQ(sync.props[0].propType, static_cast<uint32_t>(SYNC_PROP_TYPE_quickFightTimes));
        EXPECT_EQ(sync.props[0].value, used);
        S2C_SyncFightData fight;
        ASSERT_TRUE(decodeReply(replies[1], fight));
        EXPECT_EQ(fight.fightResult.resultCode, static_cast<uint32_t>(FIGHT_RESULT_TYPE_FRT_WIN));
        ASSERT_EQ(fight.ownSide.size(), 1u);
        EXPECT_EQ(fight.ownSide[0].name, "Fighter");
        EXPECT_FALSE(fight.frames.empty());
    }
    {
        // The allowance is used up: the player is told, nothing is fought.
        const std::vector<Reply> usedUp = send(quick);
        ASSERT_EQ(usedUp.size(), 1u);
        S2C_SendPlayerPromptMessage told;
        EXPECT_TRUE(decodeReply(usedUp[0], told));
    }
    b.totalCharge = 10; // VIP 1: one more
    EXPECT_EQ(send(quick).size(), 2u);

    // No boss challenge left: the player is told, nothing is fought.
    b.bossChallengeTimes = 0;
    C2S_RequestFight boss;
    boss.fightType = 1;
    boss.targetId = 7;
    const std::vector<Reply> refused = send(boss);
    ASSERT_EQ(refused.size(), 1u);
    S2C_SyncFightData none;
    EXPECT_FALSE(decodeReply(refused[0], none));
}

TEST_F(BattleAnswersTest, TheBattlegroundOpensWithItsClockAndPoints)
{
    C2S_JsonMsg open;
    open.json = "{\"ptype\":\"bfopen_bat\"}";
    const std::vector<Reply> replies = send(open);
    ASSERT_EQ(replies.size(), 1u);
    S2C_JsonMsg notice;
    ASSERT_TRUE(decodeReply(replies[0], notice));
    EXPECT_EQ(notice.json, "{\"ptype\":\"bfopen_bat\",\"data\":{\"time\":600,\"unpoint\":0,\"hdpoint\":0}}");
    open.json = "{\"ptype\":\"something_else\"}";
    EXPECT_TRUE(send(open).empty());
}

} // namespace battle_answers_test
