// What the guild messages compute from their own fields: result texts, the
// boss panel's numbers, the typed guild id and the member dialog's order.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/protocol/GuildMessages.h"
#include "tests/Classes/protocol/ProtocolTestUtil.h"

namespace guild_messages_test {

using namespace protocol::game_server;
using namespace prototest;

namespace {

// Only 0 is a success: an unknown code (4 has no member; later codes may
// come from a newer server) must not make the client believe it leads a guild.
TEST(GuildMessages, CreateFactionSucceedsOnlyOnZero)
{
    struct Row {
        uint32_t result;
        bool success;
        const char* key;
        CreateFactionTextArg arg;
    };
    const Row rows[] = {
        {0, true, nullptr, CreateFactionTextArg::None},
        {1, false, "SD2_CREATE_FACTION_MEMBER_OF_ANOTHER_FACTION", CreateFactionTextArg::None},
        {2, false, "SD2_CREATE_FACTION_NOT_ENOUGH_LEVEL", CreateFactionTextArg::RequiredLevel},
        {3, false, "SD2_CREATE_FACTION_NOT_ENOUGH_MONEY", CreateFactionTextArg::RequiredDiamond},
        {4, false, nullptr, CreateFactionTextArg::None},
        {5, false, "SD2_CREATE_FACTION_DATABASE_ERROR", CreateFactionTextArg::None},
        {6, false, "SD2_CREATE_FACTION_TOO_MANY_FACTION", CreateFactionTextArg::None},
        {7, false, "SD2_CREATE_FACTION_NAME_DUPLICATE", CreateFactionTextArg::None},
        {8, false, "SD2_FACTION_NameTooLong", CreateFactionTextArg::None},
        {9, false, nullptr, CreateFactionTextArg::None},
        {0xFFFFFFFFu, false, nullptr, CreateFactionTextArg::None},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.result);
        S2C_CreateFaction m;
        m.result = row.result;
        EXPECT_EQ(m.succeeded(), row.success);
        EXPECT_STREQ(m.failureTextKey(), row.key);
        EXPECT_EQ(m.failureTextArg(), row.arg);
    }
}

TEST(GuildMessages, BossContributionSplitsRateAndPoints)
{
    S2C_FactionBossBattleInfo plain;
    plain.contribution = (100u << 20) | 291;
    EXPECT_FALSE(plain.contributionIsVip());
    EXPECT_EQ(plain.contributionPoints(), 291u);

    S2C_FactionBossBattleInfo vip;
    vip.contribution = (120u << 20) | 291;
    EXPECT_TRUE(vip.contributionIsVip());
    EXPECT_EQ(vip.contributionPoints(), 291u);
    EXPECT_DOUBLE_EQ(vip.contributionFactor(), 1.2);

    S2C_FactionBossBattleInfo top;
    top.contribution = 0xFFFFFFFFu;
    EXPECT_EQ(top.contributionRate(), 4095u);
    EXPECT_EQ(top.contributionPoints(), 0xFFFFFu);
}

// The bar's percentage: a zero maximum must not divide by zero, and hit
// points of a few hundred million must not overflow the multiplication.
TEST(GuildMessages, BossHpPercentGuardsZeroMaximumAndOverflow)
{
    struct Row {
        uint32_t hp, max, percent;
    };
    const Row rows[] = {
        {50, 200, 25},
        {1, 3, 33},
        {0, 200, 0},
        {3000000000u, 4000000000u, 75}, // hp * 100 does not fit 32 bits
        {50000000u, 100000000u, 50},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 100},
        {0, 0, 0},
        {5, 0, 0},
        {300, 200, 100}, // a current value above the maximum fills the bar
    };
    for (const Row& row : rows) {
        S2C_FactionBossBattleInfo m;
        m.bossHp = row.hp;
        m.bossHpMax = row.max;
        EXPECT_EQ(m.bossHpPercent(), row.percent) << row.hp << "/" << row.max;
    }
}

TEST(GuildMessages, SearchCarriesTheTwoHalvesOfTheGuildId)
{
    SFactionInfoClient own;
    own.factionId = (5ull << 32) | 7;
    EXPECT_EQ(own.factionIdHigh(), 5u);
    EXPECT_EQ(own.factionIdLow(), 7u);

    C2S_FactionSearch search;
    search.idHigh = own.factionIdHigh();
    search.idLow = own.factionIdLow();
    EXPECT_EQ(messageHex(search), "6D 05 07");
}

TEST(GuildMessages, MemberDialogOrderAndNames)
{
    S2C_FactionMemberList list;
    const uint32_t posts[] = {0, 1, 2, 0, 2, 1, 3};
    for (uint32_t post : posts) {
        SFactionMemberInfo m;
        m.post = post;
        list.members.push_back(m);
    }
    // The first leader, the vice leaders, the members; a second leader and
    // an unknown post are not shown.
    EXPECT_EQ(list.displayOrder(), (std::vector<std::size_t>{2, 1, 5, 0, 3}));
    EXPECT_TRUE(S2C_FactionMemberList().displayOrder().empty());

    SFactionMemberInfo m;
    m.name = "12_Ann";
    EXPECT_EQ(m.displayName(), "Ann");
    m.name = "a_b_c";
    EXPECT_EQ(m.displayName(), "b_c");
    m.name = "Bob";
    EXPECT_EQ(m.displayName(), "Bob");
}

TEST(GuildMessages, ShopShowsSixItemsUpToTheFirstEmptyOne)
{
    S2C_FactionShopItems shop;
    shop.items.resize(8);
    for (auto& item : shop.items)
        item.itemTemplateId = 500;
    EXPECT_EQ(shop.shownCount(), 6u);
    shop.items[2].itemTemplateId = 0;
    EXPECT_EQ(shop.shownCount(), 2u);
    EXPECT_EQ(S2C_FactionShopItems().shownCount(), 0u);
}

TEST(GuildMessages, ResultAndReasonTexts)
{
    struct Buy {
        int32_t result;
        const char* key;
    };
    const Buy buys[] = {
        {0, "SD02_FACTION_SHOP_BUY_ITEM_OK"},
        {-5, "SD02_FACTION_SHOP_BUY_ITEM_LIMITED"},
        {-4, "SD02_FACTION_SHOP_BUY_ITEM_NOT_ENOUGH_CONTRIBUTION"},
        {-3, "SD02_FACTION_SHOP_BUY_ITEM_NOT_EXISTS"},
        {-2, "SD02_FACTION_SHOP_BUY_ITEM_NOT_EXISTS"},
        {1, "SD02_FACTION_SHOP_BUY_ITEM_BACKPACK_FULL"},
        {77, "SD02_FACTION_SHOP_BUY_ITEM_BACKPACK_FULL"},
        {-1, nullptr},
        {-6, nullptr},
    };
    for (const Buy& b : buys) {
        S2C_BuyFactionShopItem m;
        m.result = b.result;
        EXPECT_STREQ(m.resultTextKey(), b.key) << b.result;
    }

    const char* reasons[] = {nullptr, "SD_KICK_CLUB_TIP", "SD_DISMISS_CLUB_TIP2", "SD_DISMISS_CLUB_TIP1", nullptr};
    for (uint64_t reason = 0; reason < 5; ++reason) {
        S2C_FactionExit m;
        m.reason = reason;
        EXPECT_STREQ(m.reasonTextKey(), reasons[reason]) << reason;
    }
    S2C_FactionExit high;
    high.reason = (1ull << 32) | 1; // only the whole 64-bit value counts
    EXPECT_EQ(high.reasonTextKey(), nullptr);
}

TEST(GuildMessages, ManorTimeLeftInHoursAndMinutes)
{
    S2C_SyncFactionBattleHome home;
    home.secondsLeft = 2 * 3600 + 3 * 60 + 4;
    EXPECT_EQ(home.hoursLeft(), 2u);
    EXPECT_EQ(home.minutesLeft(), 3u);
    home.secondsLeft = 59;
    EXPECT_EQ(home.hoursLeft(), 0u);
    EXPECT_EQ(home.minutesLeft(), 0u);
}

} // namespace

} // namespace guild_messages_test
