// The mercenary record's versioning as the mercenary messages carry it, the
// news award's arrays, and what the mercenary, group fight and news screens
// compute from the message fields.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "Classes/protocol/MercenaryMessages.h"
#include "tests/Classes/protocol/ProtocolTestUtil.h"

namespace mercenary_messages_test {

using namespace protocol;
using namespace protocol::game_server;
using namespace prototest;

namespace {

std::string zeros(int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += i ? " 00" : "00";
    return out;
}

// Status with every ability zero but the battle power (100).
const std::string kMercStatusHex = "1B " + zeros(16) + " 64 " + zeros(10);

TEST(MercenaryMessages, MercenaryRecordWithFewerOrMoreFields)
{
    // Three fields: the record fails, and with it the whole message.
    S2C_MercenaryAdd shortAdd;
    EXPECT_EQ(unpackHex(shortAdd, "01 03 03 04 01 02 03 04 04 15 00 00 00 " + kMercStatusHex), -1);

    // Six fields: the two unknown values are dropped and the status that
    // follows is read in its place.
    S2C_MercenaryAdd longAdd;
    unsigned long end = 0;
    const std::string hex = "02 06 03 04 01 02 03 04 04 15 00 00 00 09 07 CD 00 01 " + kMercStatusHex +
                            " 04 04 04 00 00 00 00 04 00 00 00 00 05 " + kMercStatusHex;
    ASSERT_EQ(unpackHex(longAdd, hex, &end), 0);
    EXPECT_EQ(end, bytesOf(hex).size());
    ASSERT_EQ(longAdd.mercenaries.mercenaries.size(), 2u);
    const SMercenaryData& first = longAdd.mercenaries.mercenaries[0];
    EXPECT_EQ(first.baseData.id, 3u);
    EXPECT_EQ(first.baseData.property4[3], 4u);
    EXPECT_EQ(first.baseData.inventory[0], 21u);
    EXPECT_EQ(first.baseData.skillid, 9u);
    EXPECT_EQ(first.statusData.abilityData[ABILITY_TYPE_BATTLE_POWER], 100u);
    EXPECT_EQ(longAdd.mercenaries.mercenaries[1].baseData.id, 4u);
    EXPECT_EQ(longAdd.mercenaries.mercenaries[1].baseData.skillid, 5u);
}

// The news award's arrays hold three entries: a shorter count keeps the
// rest, a longer one is read and its surplus dropped, never written past.
TEST(MercenaryMessages, NewsAwardArraysWithOtherCounts)
{
    NewsAward award;
    award.awardListA[2] = 77;
    unsigned long end = 0;
    const std::string hex = "01 02 03 04 05 06 07 08 02 0A 14 05 01 02 03 04 05";
    ASSERT_EQ(unpackHex(award, hex, &end), 0);
    EXPECT_EQ(end, bytesOf(hex).size());
    EXPECT_EQ(award.awardListA[0], 10u);
    EXPECT_EQ(award.awardListA[1], 20u);
    EXPECT_EQ(award.awardListA[2], 77u);
    EXPECT_EQ(award.awardListB[0], 1u);
    EXPECT_EQ(award.awardListB[2], 3u);
}

TEST(MercenaryMessages, TrainingTargetAndEquipSlot)
{
    C2S_MercenaryEnforce train;
    train.setTraining(7, 0, false);
    EXPECT_EQ(train.target, 100007u);
    train.setTraining(7, 0, true);
    EXPECT_EQ(train.target, 1000007u);
    train.setTraining(7, 2, true);
    EXPECT_EQ(train.target, 7u);
    EXPECT_EQ(train.option, 2u);

    S2C_UpdateMercenaryEquip equip;
    ASSERT_EQ(unpackHex(equip, "03 04 2A"), 0);
    EXPECT_FALSE(equip.hasValidSlot());
    ASSERT_EQ(unpackHex(equip, "03 03 2A"), 0);
    EXPECT_TRUE(equip.hasValidSlot());
}

TEST(MercenaryMessages, TeamMemberPictureAndCountdown)
{
    struct Row {
        uint32_t raceSex, race, picture;
    };
    const Row rows[] = {{101, 1, 1}, {1, 0, 3}, {100, 1, 2}, {200, 2, 4}, {0, 0, 0}, {201, 2, 5}};
    for (const Row& row : rows) {
        GroupTeamerInfo m;
        m.raceSex = row.raceSex;
        EXPECT_EQ(m.race(), row.race) << row.raceSex;
        EXPECT_EQ(m.headPictureIndex(), row.picture) << row.raceSex;
    }

    S2C_OpenGroupFight fight;
    fight.secondsLeft = 3661;
    EXPECT_EQ(fight.countdownText(), "01:01:01");
    fight.secondsLeft = 0;
    EXPECT_EQ(fight.countdownText(), "00:00:00");
    fight.secondsLeft = 100 * 3600 + 59;
    EXPECT_EQ(fight.countdownText(), "100:00:59");
}

TEST(MercenaryMessages, NewsDateAndWhenItIsShown)
{
    S2C_UpdateNews news;
    news.newsId = 2015 * 1000000 + 3 * 10000 + 14 * 100 + 7;
    EXPECT_EQ(news.postYear(), 2015u);
    EXPECT_EQ(news.postMonth(), 3u);
    EXPECT_EQ(news.postDay(), 14u);
    news.newsId = 2099 * 1000000 + 12 * 10000 + 31 * 100 + 99;
    EXPECT_EQ(news.postYear(), 2099u);
    EXPECT_EQ(news.postMonth(), 12u);
    EXPECT_EQ(news.postDay(), 31u);

    struct Row {
        bool check;
        uint32_t kept;
        bool show;
        uint32_t keptAfter;
    };
    const uint32_t id = news.newsId;
    const Row rows[] = {
        {true, 0, false, 1},    // first news after login: only remembered
        {true, id, false, id},  // already seen
        {true, 5, true, id},    // a newer news
        {false, id, true, id},  // the news button cleared the flag
        {false, 0, true, id},
    };
    for (const Row& row : rows) {
        auto s = news.showing(row.check, row.kept);
        EXPECT_EQ(s.show, row.show) << row.check << " " << row.kept;
        EXPECT_TRUE(s.newsCheck);
        EXPECT_EQ(s.keptId, row.keptAfter) << row.check << " " << row.kept;
    }

    S2C_SyncAchievementCounter counter;
    ASSERT_EQ(unpackHex(counter, "04 CF 41 00 00 00 01 00 00 00 00"), 0);
    EXPECT_EQ(counter.value32(), 65u);
}

} // namespace

} // namespace mercenary_messages_test
