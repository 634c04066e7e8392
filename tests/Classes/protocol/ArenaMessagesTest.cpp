// The player base record's versioning as the player view carries it, and what
// the arena and mall screens compute from the message fields.
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "Classes/protocol/ArenaMessages.h"
#include "tests/Classes/protocol/ProtocolTestUtil.h"
#include "tests/support/LogCapture.h"

namespace arena_messages_test {

using namespace protocol;
using namespace protocol::game_server;
using namespace prototest;

namespace {

// A player base record with `count` as its field count: fewer fields drop
// the last ones (all zero, one byte each), more add small unsigned values.
std::string baseDataWithCount(int count)
{
    SPlayerBaseData base;
    base.level = 12;
    // recordHex writes the field count first; for a default record with only the level set, that
    // count is 0x26, the 38 fields the loops below measure against.
    std::string hex = recordHex(base);
    EXPECT_EQ(hex.substr(0, 2), "26");
    // This drops the count byte and its space, leaving only the field bytes, so trimming and
    // padding never touch the count.
    hex = hex.substr(3);
    // Each pass cuts the text after the last space, which is one trailing one-byte field; count 37
    // removes exactly one.
    for (int i = count; i < 38; ++i)
        hex = hex.substr(0, hex.rfind(' '));
    for (int i = 38; i < count; ++i)
        hex += " 05";
    // Two hex digits and the terminator, so the count written here must stay below 256.
    char countHex[3];
    std::snprintf(countHex, sizeof countHex, "%02X", count);
    return std::string(countHex) + " " + hex;
}

// This is 27 ability values (1B); the seventeenth, CD 88 13, is the 5000 that the next test
// expects as battle power.
const std::string kStatusHex = "1B 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F CD 88 13 11 12 13 14 15 16 17 18 19 1A";

TEST(ArenaMessages, ViewPlayerWithShortBaseDataFails)
{
    testsupport::LogCapture log;
    Body body(bytesOf("5E " + baseDataWithCount(37) + " " + kStatusHex + " 00"));
    S2C_ViewPlayer view;
    try {
        // The position starts at 1 to skip the 5E message id byte.
        DecodeMessage(view, S2C_ViewPlayer::kMsgId, body.data(), body.size(), 1);
        ADD_FAILURE() << "a base record of 37 fields decoded";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "unpack msg fail");
    }
    // A failed decode both throws and logs exactly one malformed line.
    EXPECT_EQ(log.count("malformed"), 1);
    EXPECT_EQ(view.baseData.level, 12u); // fields read before the failure stay
    // The short base record fails before the status is reached, so every ability stays at its
    // default zero.
    EXPECT_EQ(view.status.abilityData[16], 0u);

    SPlayerBaseData empty;
    // Zero fields is also too few for a base record.
    EXPECT_EQ(unpackHex(empty, "00"), -1);
}

TEST(ArenaMessages, ViewPlayerDropsBaseDataFieldsItDoesNotKnow)
{
    // Count 40 adds two 05 fields past the 38 known ones; the trailing 01 7F is a one-entry
    // equipment list.
    const std::string hex = "5E " + baseDataWithCount(40) + " " + kStatusHex + " 01 7F";
    Body body(bytesOf(hex));
    S2C_ViewPlayer view;
    unsigned long pos = 1;
    ASSERT_EQ(view.Unpack(body.data(), body.size(), &pos), 0);
    // The position ends at the body's end, so the two surplus fields were consumed, not left for
    // the status to misread.
    EXPECT_EQ(pos, body.size());
    EXPECT_EQ(view.baseData.level, 12u);
    EXPECT_EQ(view.status.abilityData[ABILITY_TYPE_BATTLE_POWER], 5000u);
    EXPECT_EQ(view.status.abilityData[26], 26u);
    ASSERT_EQ(view.equipment.size(), 1u);
    EXPECT_FALSE(view.equipment[0]);
}

TEST(ArenaMessages, RankAndHeadPictureAsShown)
{
    S2C_ArenaRankPlayer arena;
    ASSERT_EQ(unpackHex(arena, "00 00"), 0);
    EXPECT_TRUE(arena.isRanked());
    SRankPlayerInfo me;
    me.rank = arena.myRank;
    // A stored rank of 0 is shown as 1.
    EXPECT_EQ(me.shownRank(), 1u);

    // An all-FF rank value makes the player unranked.
    ASSERT_EQ(unpackHex(arena, "00 CE FF FF FF FF"), 0);
    EXPECT_FALSE(arena.isRanked());

    for (uint32_t head : {0u, 5u, 6u, 200u}) {
        SRankPlayerInfo p;
        p.headIndex = head;
        EXPECT_EQ(p.shownHeadIndex(), head < 6 ? head : 0u) << head;
    }
}

TEST(ArenaMessages, MallPriceAndPreview)
{
    SMallItem item;
    item.price = 95;
    // Discount 0 and the unknown code 4 keep 95; codes 1, 2 and 3 give 9, 47 and 76, each
    // tenth-fraction rounded down.
    const uint32_t shown[] = {95, 9, 47, 76, 95};
    for (uint32_t discount = 0; discount < 5; ++discount) {
        item.discount = discount;
        EXPECT_EQ(MallShownPrice(item), shown[discount]) << discount;
    }
    item.price = 0xFFFFFFFFu; // eight tenths of the largest price, without wrapping
    item.discount = 3;
    EXPECT_EQ(MallShownPrice(item), 3435973836u);

    struct Preview {
        uint32_t level, stars, random;
        bool special;
    };
    // In every row the stars equal level / 100; 101 gives no random properties and 206 a special
    // property.
    const Preview previews[] = {
        {305, 3, 4, false}, {206, 2, 4, true}, {300, 3, 4, false},
        {101, 1, 0, false}, {5, 0, 4, false},  {799, 7, 4, false},
    };
    for (const Preview& p : previews) {
        SMallItem offer;
        offer.level = p.level;
        MallEquipPreview got = MallPreviewOf(offer);
        EXPECT_EQ(got.stars, p.stars) << p.level;
        EXPECT_EQ(got.randomProperties, p.random) << p.level;
        EXPECT_EQ(got.specialProperty, p.special) << p.level;
    }
}

TEST(ArenaMessages, MallRefreshPriceFromTheHeader)
{
    SMallItem fixed;
    fixed.itemTemplateId = 1, fixed.count = 20, fixed.price = 5;
    // Template id 1 ignores both arguments and returns its count.
    EXPECT_EQ(S2C_MallSyncItemList::RefreshPrice(fixed, 9, 0), 20u);

    SMallItem rule;
    rule.count = 20, rule.price = 100;
    // With two refreshes the price is three times the count, 60; nine would give 200, so the price
    // of 100 caps it.
    EXPECT_EQ(S2C_MallSyncItemList::RefreshPrice(rule, 2, 0), 60u);
    EXPECT_EQ(S2C_MallSyncItemList::RefreshPrice(rule, 9, 0), 100u);
    EXPECT_EQ(S2C_MallSyncItemList::RefreshPrice(rule, 2, 3), 40u);
    EXPECT_EQ(S2C_MallSyncItemList::RefreshPrice(rule, 0, 1), 0u); // asks the VIP text

    // count * times past 32 bits is still capped by the price, not wrapped.
    rule.count = 0x80000000u;
    // 0x80000000 times 2 would wrap to 0 in 32 bits, yet the result is the cap.
    EXPECT_EQ(S2C_MallSyncItemList::RefreshPrice(rule, 1, 0), 100u);

    S2C_MallSyncItemList list;
    uint32_t price = 7;
    // An empty list reports no price and leaves the output untouched.
    EXPECT_FALSE(list.refreshPrice(2, 0, &price));
    EXPECT_EQ(price, 7u);
    ASSERT_EQ(unpackHex(list, "01 00 14 64 00 00 C2"), 0);
    ASSERT_TRUE(list.refreshPrice(2, 0, &price));
    EXPECT_EQ(price, 60u);
}

} // namespace

} // namespace arena_messages_test
