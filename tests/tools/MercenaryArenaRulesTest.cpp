// The local game server's mercenary, arena and honour-shop answers: the
// mercenaries a level opens, setting the fighting one, training rolls with
// their costs, accept and ten-times limit, the skill choice, the arena
// ladder with challenges and bought times, ranking tabs, the honour shop,
// and the training rebate event.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/protocol/ArenaMessages.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "tools/gameserver/GameWorld.h"
#include "tools/gameserver/MercenaryArenaRules.h"

namespace mercenary_arena_rules_test {

using namespace protocol::game_server;
using gameserver::Reply;

namespace {

// Reads only the message id packed as an unsigned 64-bit integer at the front of the payload and
// narrows it to 32 bits, so it can be compared with the kMsgId constants without decoding the
// body.
uint32_t idOf(const Reply& r)
{
    uint32_t pos = 0;
    uint64_t id = 0;
    mp_unpack_uint64(r.payload.data(), static_cast<uint32_t>(r.payload.size()), &pos, &id);
    return static_cast<uint32_t>(id);
}

// Skips the leading id and decodes the body from the offset just past it. The payload is copied
// into a local string so the decoder gets a writable buffer, and the id read here is what
// DecodeMessage is told to expect.
template <class M>
M decode(const Reply& r)
{
    uint32_t pos = 0;
    uint64_t id = 0;
    mp_unpack_uint64(r.payload.data(), static_cast<uint32_t>(r.payload.size()), &pos, &id);
    M msg;
    std::string bytes = r.payload;
    protocol::DecodeMessage(msg, static_cast<uint32_t>(id), bytes.data(), bytes.size(), pos);
    return msg;
}

// Keeps the ids in reply order, so one vector comparison checks both which answers came and in
// what order, as in {kSync, S2C_ArenaChallenge}.
std::vector<uint32_t> ids(const std::vector<Reply>& replies)
{
    std::vector<uint32_t> out;
    for (const Reply& r : replies) out.push_back(idOf(r));
    return out;
}

// Calls handleMercenaryArena directly on a rules state and a character, with no GameWorld, session
// or account store. Each test gets a fresh state and a level 30 character with 100000 gold and 100
// crystals.
class MercenaryArenaRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gameserver::CharacterRecord r;
        r.roleId = 4200;
        r.name = "Hero";
        r.level = 30;
        r.money = 100000;
        r.cristal = 100;
        // The level alone decides which mercenaries the built character has opened; the first test
        // expects three at level 30 and one at level 16.
        character = gameserver::GameWorld::buildCharacter(r);
    }

    // The answers, or nothing when the rules leave the message to others.
    template <class M>
    std::vector<Reply> send(M msg, bool* handled = nullptr)
    {
        // The message is packed as the server would receive it and its id is read back. The rules
        // get the id, the whole packed bytes and the offset of the body; their return value says
        // whether they took the message, and callers may ask for it through handled.
        const std::string bytes = gameserver::packed(msg);
        uint32_t pos = 0;
        uint64_t id = 0;
        mp_unpack_uint64(bytes.data(), static_cast<uint32_t>(bytes.size()), &pos, &id);
        gameserver::Received received;
        std::vector<Reply> out;
        const bool mine = gameserver::handleMercenaryArena(state, character, id, bytes, pos, &received, &out);
        if (handled) *handled = mine;
        return out;
    }
    // Wraps text in the JSON side-channel message that carries TenTimes_ask and the YBFZActivity
    // requests.
    std::vector<Reply> json(const std::string& text)
    {
        C2S_JsonMsg m;
        m.json = text;
        return send(m);
    }

    SPlayerBaseData& base() { return character.playerFullData.playerBaseData; }

    // Carried from one send to the next within a test, alongside character, so what the rules
    // remember between messages stays put, such as a roll waiting for its accept.
    gameserver::MercenaryArenaState state;
    S2C_CharacterData character;
};

// A prompt is the refusal answer; a sync is the status update sent with each accepted change.
const uint32_t kPrompt = S2C_SendPlayerPromptMessage::kMsgId;
const uint32_t kSync = S2C_SyncPlayerStatus::kMsgId;

} // namespace

TEST_F(MercenaryArenaRulesTest, ALevelOpensItsMercenariesAndTheFightingOneCanChange)
{
    // Level 30 has opened the mercenaries of levels 15 and 20 (and 25).
    ASSERT_EQ(character.mercenaryList.mercenaries.size(), 3u);
    EXPECT_EQ(base().activeMercenary, 1u);
    EXPECT_GT(character.mercenaryList.mercenaries[0].statusData.abilityData[ABILITY_TYPE_BATTLE_POWER], 0u);
    gameserver::CharacterRecord young;
    young.level = 16;
    EXPECT_EQ(gameserver::GameWorld::buildCharacter(young).mercenaryList.mercenaries.size(), 1u);

    C2S_SetCurrentMercenary set;
    // Mercenary 3 is the third of the three opened at level 30; 7 is not opened, so it is refused
    // and activeMercenary stays 3.
    set.mercenaryId = 3;
    std::vector<Reply> r = send(set);
    ASSERT_EQ(ids(r), std::vector<uint32_t>{kSync});
    EXPECT_EQ(decode<S2C_SyncPlayerStatus>(r[0]).props.at(0).value, 3);
    EXPECT_EQ(base().activeMercenary, 3u);
    set.mercenaryId = 7;
    EXPECT_EQ(ids(send(set)), std::vector<uint32_t>{kPrompt});
    EXPECT_EQ(base().activeMercenary, 3u);
}

TEST_F(MercenaryArenaRulesTest, TrainingRollsCostTheOptionsPriceAndWaitForTheAccept)
{
    // The first mercenary's four starting properties; the accept at the end must replace them with
    // the rolled values.
    const uint32_t before[4] = {18, 10, 10, 10};
    ASSERT_TRUE(std::equal(before, before + 4, character.mercenaryList.mercenaries[0].baseData.property4));
    struct Case {
        uint32_t target, option;
        std::vector<uint32_t> answers;
        uint32_t money, cristal;
    } cases[] = {
        // Option 0: 1000 gold a level; option 2: 3000 crystals, too many.
        {1 + 100000, 0, {kSync, S2C_MercenaryEnforce::kMsgId}, 100000 - 30000, 100},
        {1, 2, {kPrompt, S2C_MercenaryEnforce::kMsgId}, 70000, 100},
        // No such mercenary.
        {9, 1, {kPrompt, S2C_MercenaryEnforce::kMsgId}, 70000, 100},
    };
    // Worked through: option 0 costs 1000 gold a level, 30 × 1000 = 30000, leaving 70000. Option 2
    // needs 3000 crystals against 100, so it is refused with the money unchanged. Mercenary 9 does
    // not exist. A refused roll still ends with an enforce answer.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        C2S_MercenaryEnforce m;
        m.target = c.target;
        m.option = c.option;
        std::vector<Reply> r = send(m);
        EXPECT_EQ(ids(r), c.answers);
        EXPECT_EQ(base().money, c.money);
        EXPECT_EQ(base().cristal, c.cristal);
        const S2C_MercenaryEnforce answer = decode<S2C_MercenaryEnforce>(r.back());
        // A paid roll answers code 1; each refused roll answers kMayTrainAgain instead.
        EXPECT_EQ(answer.code, c.answers[0] == kSync ? 1u : S2C_MercenaryEnforce::kMayTrainAgain);
    }
    // Code 1 accepts the roll still pending from the first case. The new four properties go out
    // first and the ability change second, and the character must now hold the values sent.
    C2S_MercenaryEnforceOk accept;
    accept.code = 1;
    std::vector<Reply> r = send(accept);
    ASSERT_EQ(ids(r), (std::vector<uint32_t>{S2C_MercenaryUpdateProp4::kMsgId, S2C_MercenaryAbilityChange::kMsgId}));
    const S2C_MercenaryUpdateProp4 update = decode<S2C_MercenaryUpdateProp4>(r[0]);
    EXPECT_TRUE(std::equal(update.property4, update.property4 + 4, character.mercenaryList.mercenaries[0].baseData.property4));
    // Nothing waits for an accept any more.
    EXPECT_EQ(ids(send(accept)), std::vector<uint32_t>{kPrompt});
}

// The base character never sets totalCharge, so it stays below VIP 6. Its three ten-times
// trainings cost no gold, the fourth is refused, and TenTimes_ask still reports 3.
TEST_F(MercenaryArenaRulesTest, TenTimesTrainingsAreFreeThriceThenNeedVipSix)
{
    C2S_MercenaryEnforce ten;
    ten.target = 1 + 1000000;
    for (uint32_t used = 1; used <= 3; ++used) {
        // Each ten-times training answers three messages; the third is the JSON result with the
        // count used so far, 1 to 3.
        std::vector<Reply> r = send(ten);
        ASSERT_EQ(r.size(), 3u);
        EXPECT_EQ(base().money, 100000u);
        EXPECT_EQ(decode<S2C_JsonMsg>(r[2]).json,
                  "{\"ptype\":\"TenTimes_result\",\"data\":{\"ten_times\":" + std::to_string(used) + "}}");
    }
    EXPECT_EQ(ids(send(ten)).front(), kPrompt);
    EXPECT_EQ(decode<S2C_JsonMsg>(json("{\"ptype\":\"TenTimes_ask\"}").at(0)).json,
              "{\"ptype\":\"TenTimes_result\",\"data\":{\"ten_times\":3}}");
}

TEST_F(MercenaryArenaRulesTest, OnlyReachableMercenarySkillsOfTheRaceAreChosen)
{
    struct Case {
        uint32_t mercenary, skill;
        uint32_t answer;
    } cases[] = {
        {2, 1103, S2C_MercenarySetSkill::kMsgId},
        {2, 1102, kPrompt}, // not for mercenaries
        {2, 1003, kPrompt}, // another race's
        {5, 1103, kPrompt}, // no such mercenary
    };
    // Only mercenary 2 with skill 1103 is accepted. Mercenary 2 is index 1 in the list, so its
    // skill ends as 1103 after the refused cases.
    for (const Case& c : cases) {
        C2S_MercenarySetSkill m;
        m.mercenaryId = c.mercenary;
        m.skillId = c.skill;
        EXPECT_EQ(ids(send(m)), std::vector<uint32_t>{c.answer}) << c.skill;
    }
    EXPECT_EQ(character.mercenaryList.mercenaries[1].baseData.skillid, 1103u);
}

TEST_F(MercenaryArenaRulesTest, TheArenaLadderMovesWithWonChallengesAndBoughtTimes)
{
    // An unranked player is offered five rivals, the front one at rank 15.
    S2C_ArenaRankPlayer first = decode<S2C_ArenaRankPlayer>(send(C2S_ArenaRefreshRankPlayer()).at(0));
    EXPECT_FALSE(first.isRanked());
    ASSERT_EQ(first.opponents.size(), 5u);
    EXPECT_EQ(first.opponents.front().rank, 15u);

    // A sure win against the lowest rival takes its place.
    character.playerStatus.abilityData[ABILITY_TYPE_BATTLE_POWER] = 100000;
    C2S_ArenaChallenge challenge;
    // The back rival is the lowest of the five. Winning costs one challenge, leaving 4, raises
    // honour to 220, and gives the player rank 19. That rival then sits below the player, so a
    // second challenge is refused.
    challenge.roleId = first.opponents.back().roleId;
    std::vector<Reply> r = send(challenge);
    ASSERT_EQ(ids(r), (std::vector<uint32_t>{kSync, S2C_ArenaChallenge::kMsgId}));
    EXPECT_EQ(decode<S2C_ArenaChallenge>(r[1]).result, 0);
    EXPECT_EQ(base().arenaChallengeTimes, 4u);
    EXPECT_EQ(base().honor, 220u);
    S2C_ArenaRankPlayer now = decode<S2C_ArenaRankPlayer>(send(C2S_ArenaRefreshRankPlayer()).at(0));
    EXPECT_EQ(now.myRank, 19u);
    // A rival below the player cannot be challenged.
    EXPECT_EQ(ids(send(challenge)), std::vector<uint32_t>{kPrompt});

    base().arenaChallengeTimes = 0;
    challenge.roleId = now.opponents.front().roleId;
    // With no challenges left the answer is a challenge result carrying kNoChallengesLeft, not a
    // prompt.
    EXPECT_EQ(decode<S2C_ArenaChallenge>(send(challenge).at(0)).result, S2C_ArenaChallenge::kNoChallengesLeft);
    // Each bought challenge costs 50 crystals: 100 → 50 → 0, so the third purchase is refused.
    EXPECT_EQ(ids(send(C2S_ArenaBuyChallengeTimes())), std::vector<uint32_t>{kSync});
    EXPECT_EQ(base().arenaChallengeTimes, 1u);
    EXPECT_EQ(base().cristal, 50u);
    send(C2S_ArenaBuyChallengeTimes());
    EXPECT_EQ(ids(send(C2S_ArenaBuyChallengeTimes())), std::vector<uint32_t>{kPrompt}) << "no crystals left";
}

TEST_F(MercenaryArenaRulesTest, RankingTabsListTheLadderByRace)
{
    struct Case {
        uint32_t tab;
        size_t players;
    } cases[] = {{3, 20}, {0, 7}, {1, 7}, {2, 6}};
    // Ranking tabs travel in C2S_UseItemByTemplate with firstValue 3. Tab 3 lists all 20 ladder
    // players, and tabs 0, 1 and 2 list 7 + 7 + 6 = 20 by race.
    for (const Case& c : cases) {
        C2S_UseItemByTemplate ask;
        ask.firstValue = 3;
        ask.secondValue = c.tab;
        EXPECT_EQ(decode<S2C_ArenaRankList>(send(ask).at(0)).players.size(), c.players) << c.tab;
    }
    // Another use of the message is not the arena's.
    C2S_UseItemByTemplate other;
    other.firstValue = 2;
    bool handled = true;
    send(other, &handled);
    EXPECT_FALSE(handled);
}

TEST_F(MercenaryArenaRulesTest, TheHonourShopExchangesOnceAndRefreshesForCrystals)
{
    // Entry 0 of the list is not a slot: its price is the refresh cost, 20 and then 30. Slot 0 is
    // entry 1, so exchanging it takes entry 1's price off the starting 200 honour.
    S2C_HonorShopSyncItemList offer = decode<S2C_HonorShopSyncItemList>(send(C2S_HonorShopRequestItemList()).at(0));
    ASSERT_EQ(offer.items.size(), 7u);
    EXPECT_EQ(offer.items[0].price, 20u);
    C2S_HonorShopExchange exchange;
    exchange.slot = 0;
    std::vector<Reply> r = send(exchange);
    ASSERT_EQ(ids(r), (std::vector<uint32_t>{kSync, S2C_HonorShopExchange::kMsgId}));
    EXPECT_EQ(base().honor, 200u - offer.items[1].price);
    // A negative id marks the slot as exchanged, so slot 0 is refused next time; slot 6 lies past
    // the six slots that follow entry 0.
    EXPECT_LT(base().honorShopItemIds[0], 0);
    EXPECT_EQ(decode<S2C_SyncPlayerStatus>(r[0]).items.size(), 1u);
    for (uint32_t slot : {0u, 6u}) {
        exchange.slot = slot;
        EXPECT_EQ(ids(send(exchange)), std::vector<uint32_t>{kPrompt}) << slot;
    }
    // The refresh costs the 20 shown in entry 0, taking crystals from 100 to 80. The new list
    // prices the next refresh at 30 and offers slot 0 again.
    r = send(C2S_HonorShopRefreshItemList());
    ASSERT_EQ(ids(r), (std::vector<uint32_t>{kSync, S2C_HonorShopSyncItemList::kMsgId}));
    EXPECT_EQ(base().cristal, 80u);
    offer = decode<S2C_HonorShopSyncItemList>(r[1]);
    EXPECT_EQ(offer.items[0].price, 30u);
    EXPECT_GT(offer.items[1].exchangeId, 0);
}

TEST_F(MercenaryArenaRulesTest, TrainingSpendingIsRebatedOnClaim)
{
    // Option 3 costs 4000 crystals. At a rebate of 20 per cent, claiming returns 800, so 10000 −
    // 4000 + 800 = 6800. A second claim finds nothing left.
    base().cristal = 10000;
    C2S_MercenaryEnforce m;
    m.target = 1;
    m.option = 3; // 4000 crystals: super
    send(m);
    const std::string list = decode<S2C_JsonMsg>(json("{\"ptype\":\"YBFZActivity_List\"}").at(0)).json;
    EXPECT_NE(list.find("\"super_value\":4000,\"super_per\":20"), std::string::npos) << list;
    std::vector<Reply> r = json("{\"ptype\":\"YBFZActivity_Get\"}");
    ASSERT_EQ(ids(r), (std::vector<uint32_t>{kSync, S2C_JsonMsg::kMsgId}));
    EXPECT_EQ(base().cristal, 6000u + 800u);
    EXPECT_EQ(ids(json("{\"ptype\":\"YBFZActivity_Get\"}")), std::vector<uint32_t>{kPrompt}) << "nothing left";
    // Other side-channel requests are not these rules'.
    bool handled = true;
    C2S_JsonMsg other;
    other.json = "{\"ptype\":\"vipgift_state\"}";
    send(other, &handled);
    EXPECT_FALSE(handled);
}

} // namespace mercenary_arena_rules_test
