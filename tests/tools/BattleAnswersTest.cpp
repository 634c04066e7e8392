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
#include "tools/gameserver/Experience.h"
#include "tools/gameserver/GameWorld.h"
#include "tools/gameserver/ServerFrame.h"
#include "tools/tables/SampleTables.h"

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
        gameserver::Received received;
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
    b.totalCharge = tables::sample::vipCharge(1); // VIP 1: one more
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

// A fight whose experience fills the level's need moves the hero up: the
// sync names the new level before the experience left over, the abilities
// grow with it, and the top level keeps the hero there.
TEST_F(BattleAnswersTest, AFightThatFillsTheLevelMovesTheHeroUp)
{
    SPlayerBaseData& b = s.character.playerFullData.playerBaseData;
    const uint32_t race = b.race;
    struct Case {
        const char* what;
        uint32_t level;
        uint64_t exp;             // before a quick fight, which gives 20 experience a level
        uint32_t levelAfter;
        uint64_t expAfter;
    };
    const uint64_t need1 = tables::sample::levelExperience(race, 1);
    const uint64_t need2 = tables::sample::levelExperience(race, 2);
    const uint64_t top = tables::sample::kMaxPlayerLevel;
    const Case cases[] = {
        {"short of the need", 1, need1 - 21, 1, need1 - 1},
        {"exactly the need", 1, need1 - 20, 2, 0},
        {"past the need, the rest carried", 1, need1 - 5, 2, 15},
        {"two levels at once", 1, need1 + need2 - 20, 3, 0},
        {"the top level keeps its experience", static_cast<uint32_t>(top), 1000000, static_cast<uint32_t>(top),
         1000000 + 20 * top},
    };
    C2S_RequestFight quick;
    quick.fightType = FIGHT_BATTLE_TYPE_FBT_QUICKFIGHT;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b.level = c.level;
        b.exp = c.exp;
        gameserver::refreshHeroAbilities(s.character);
        b.quickFightTimes = 0;
        b.totalCharge = 0;
        const std::vector<Reply> replies = send(quick);
        ASSERT_EQ(replies.size(), 2u);
        S2C_SyncPlayerStatus sync;
        ASSERT_TRUE(decodeReply(replies[0], sync));
        EXPECT_EQ(b.level, c.levelAfter);
        EXPECT_EQ(b.exp, c.expAfter);
        std::vector<uint32_t> types;
        for (const PropModify& p : sync.props) types.push_back(p.propType);
        const bool moved = c.levelAfter != c.level;
        std::vector<uint32_t> expected = {SYNC_PROP_TYPE_quickFightTimes};
        if (moved) expected.push_back(SYNC_PROP_TYPE_level);
        expected.push_back(SYNC_PROP_TYPE_exp);
        expected.push_back(SYNC_PROP_TYPE_money);
        EXPECT_EQ(types, expected);
        if (moved) {
            EXPECT_EQ(sync.props[1].value, c.levelAfter);
            EXPECT_EQ(sync.props[2].value, static_cast<int64_t>(c.expAfter));
            // The level's health and the worn level-1 blade's and mail's.
            const uint32_t hp = 100 + c.levelAfter * 20 + tables::sample::equipmentAttributes(0, race, 1).hp +
                                tables::sample::equipmentAttributes(3, race, 1).hp;
            bool sent = false;
            for (const AbilityModify& a : sync.abilities)
                if (a.abilityType == ABILITY_TYPE_HP_MAX) sent = a.value == hp;
            EXPECT_TRUE(sent) << "the hero's health follows the level";
            EXPECT_EQ(s.character.playerStatus.abilityData[ABILITY_TYPE_HP_MAX], hp);
        } else {
            EXPECT_TRUE(sync.abilities.empty());
        }
    }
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
