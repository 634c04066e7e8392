// The player data record: currencies, worn items, mercenary equipment and
// VIP queries over a character-data message that came through the wire.
#include <gtest/gtest.h>

#include "Classes/DPlayerData.h"
#include "tests/Classes/CharacterDataSample.h"
#include "tests/Classes/GameDataTestSupport.h"

namespace d_player_data_test {

using namespace chartest;
using tabletest::SampleBundle;

namespace {

DPlayerData* loggedIn()
{
    // The record is a process-wide singleton. Each call replaces its message with the decoded
    // sample, and then puts every worn item into the one of the 10 equipment slots that lists its
    // unique id.
    DPlayerData* p = DPlayerData::GetInstance();
    S2C_CharacterData sample = sampleCharacter();
    p->m_PlayerData = throughTheWire(sample);
    for (const ItemPtr& item : p->m_PlayerData.playerPackage.inventory)
        for (unsigned slot = 0; slot < 10; ++slot)
            if (p->m_PlayerData.playerFullData.packageData.equipment[slot] == item->uniqueId)
                p->SetEquipmnetData(item, slot);
    return p;
}

} // namespace

TEST(PlayerData, DefaultsBeforeAnyLogin)
{
    DPlayerData* p = DPlayerData::GetInstance();
    EXPECT_TRUE(p->m_playMusic);
    EXPECT_TRUE(p->m_skillNameVisible);
    EXPECT_FALSE(p->m_showPK);
    EXPECT_EQ(p->bfsignpower, 2000u);
    EXPECT_FLOAT_EQ(p->CristalScaling, 2.5f);
    EXPECT_EQ(p->m_sqExp, (std::vector<uint32_t>{1, 1, 3, 5, 10, 20, 999}));
    EXPECT_TRUE(p->m_sq2evalue.empty());
    EXPECT_EQ(p->m_vipGiftState, 0u);
    EXPECT_EQ(p->m_ability4Fix[3], 0u);
    EXPECT_EQ(p->m_PlayerData.msgId, 7u);
    EXPECT_EQ(DPlayerData::GetactiveMercenaryRaceType(), 0u);
    EXPECT_EQ(p->getMercIDbyEquipID(0), 0u);
}

TEST(PlayerData, CurrenciesWornItemsAndMercenaryEquipment)
{
    DPlayerData* p = loggedIn();
    EXPECT_EQ(p->GetLocalPlayerid(), 0x1000000000000042ull);
    EXPECT_EQ(p->GetLevel(), 25u);
    // Active mercenary id 2 sits at index 1 of ids 1, 2, 3, which gives race type 1.
    EXPECT_EQ(DPlayerData::GetactiveMercenaryRaceType(), 1u);
    EXPECT_EQ(p->GetGold(), 5000u);
    EXPECT_EQ(p->GetCristal(), 300u);
    // Exactly the gold held is enough, one more is not, and 0 always passes.
    const std::pair<unsigned, bool> gold[] = {{5000, true}, {5001, false}, {0, true}};
    for (auto [n, ok] : gold) EXPECT_EQ(p->CheckHaveGold(n), ok) << n;
    EXPECT_TRUE(p->CheckHaveCristal(300));
    EXPECT_FALSE(p->CheckHaveCristal(301));

    // Worn slots.
    ASSERT_TRUE(p->GetEquipmentData(0));
    EXPECT_EQ(p->GetEquipmentData(0)->uniqueId, kWornWeapon);
    EXPECT_FALSE(p->GetEquipmentData(1));
    // Slot 10 is past the last of the 10 slots, so it reads as empty.
    EXPECT_FALSE(p->GetEquipmentData(10));
    EXPECT_EQ(p->GetEquipment(kWornRing)->templateId, tables::sample::equipmentId(6, 0, 1));
    EXPECT_FALSE(p->GetEquipment(kBagWeapon));
    // Setting slot 10 and clearing slot 12 are both refused as out of range.
    EXPECT_FALSE(p->SetEquipmnetData(equipment(1, 1), 10));
    ItemPtr out;
    EXPECT_FALSE(p->ClearEquipmnetData(12, out));
    // An id worn nowhere gives 10, the slot count. A worn id gives its slot and hands the removed
    // item out through out.
    EXPECT_EQ(p->ClearEquipmnetDataId(424242, out), 10u);
    EXPECT_EQ(p->ClearEquipmnetDataId(kWornBody, out), 3u);
    EXPECT_EQ(out->uniqueId, kWornBody);
    EXPECT_FALSE(p->GetEquipmentData(3));
    ASSERT_TRUE(p->SetEquipmnetData(out, 3));
    unsigned slot = 99;
    auto better = equipment(kWornBody, tables::sample::equipmentId(3, 0, 20));
    // Replaces the worn item that has the same unique id, reports its slot and returns the item it
    // replaced. An id that is not worn returns empty.
    ItemPtr old = p->UpdateEquipItem(better, slot);
    EXPECT_EQ(slot, 3u);
    EXPECT_EQ(old.get(), out.get());
    EXPECT_EQ(p->GetEquipmentData(3).get(), better.get());
    EXPECT_FALSE(p->UpdateEquipItem(equipment(1, 1), slot));
    // A slot holding an item with unique id 0 counts as empty.
    p->SetEquipmnetData(equipment(0, 5), 5);
    EXPECT_FALSE(p->GetEquipmentData(5));

    // Mercenary equipment.
    EXPECT_EQ(p->getMercIDbyEquipID(kMercLeg), 2u);
    EXPECT_EQ(p->getMercIDbyEquipID(kWornWeapon), 0u);
    EXPECT_EQ(p->getMercIDbyEquipID(0), 0u) << "locally made items carry 0; the empty slots must not match";
    EXPECT_EQ(p->GetMercenaryEquipment(kMercWeapon)->templateId, tables::sample::equipmentId(0, 1, 10));
    // Mercenary items are keyed by unique id. Adding a duplicate fails, updating replaces the item
    // with the same id, and removing succeeds once.
    EXPECT_FALSE(p->AddItemFromMercenary(equipment(kMercWeapon, 1)));
    EXPECT_TRUE(p->AddItemFromMercenary(equipment(7009, 1)));
    EXPECT_TRUE(p->UpdateMercenaryItem(equipment(7009, 2)));
    EXPECT_EQ(p->GetMercenaryEquipment(7009)->templateId, 2u);
    EXPECT_FALSE(p->UpdateMercenaryItem(equipment(7010, 2)));
    EXPECT_TRUE(p->RemoveItemFromMercenary(7009));
    EXPECT_FALSE(p->RemoveItemFromMercenary(7009));

    // The item lookup: worn first, then the mercenaries'.
    EXPECT_EQ(p->GetItem(kWornRing)->uniqueId, kWornRing);
    EXPECT_EQ(p->GetItem(kMercLeg)->uniqueId, kMercLeg);
    EXPECT_FALSE(p->GetItem(99));
}

TEST(PlayerData, VipLevelsAndGifts)
{
    SampleBundle bundle;
    // Loads the sample tables, which the VIP thresholds come from.
    SampleBundle::loadAll();
    DPlayerData* p = loggedIn();
    auto& base = p->m_PlayerData.playerFullData.playerBaseData;
    using tables::sample::vipCharge;
    struct Case {
        unsigned charge;
        unsigned level, current, next, progress;
    };
    // Progress is the charge minus the current threshold: (vipCharge(5) + 7) - vipCharge(5) = 7.
    // At level 15 and above there is no next level, so next and progress both read 1. A charge
    // above the top threshold still gives 15.
    const Case cases[] = {
        {vipCharge(5) + 7, 5, vipCharge(5), vipCharge(6), 7},
        {0, 0, 0, vipCharge(1), 0},
        {vipCharge(1) - 1, 0, 0, vipCharge(1), vipCharge(1) - 1},
        {vipCharge(15), 15, vipCharge(15), 1, 1},
        {4000000000u, 15, vipCharge(15), 1, 1},
    };
    for (const Case& c : cases) {
        base.totalCharge = c.charge;
        unsigned current = 9, next = 9, progress = 9;
        EXPECT_EQ(p->getCurrentVipLevel(current, next, progress), c.level) << c.charge;
        EXPECT_EQ(current, c.current) << c.charge;
        EXPECT_EQ(next, c.next) << c.charge;
        EXPECT_EQ(progress, c.progress) << c.charge;
        EXPECT_EQ(p->getVipLevelByCharge(c.charge), c.level) << c.charge;
    }

    base.totalCharge = 0;
    EXPECT_TRUE(p->isVipGiftStateAllGetd()) << "VIP 0 has no gifts";
    EXPECT_EQ(p->getVipGiftCurrState(), 0u);
    EXPECT_TRUE(p->isCanGetVipGift(0));
    EXPECT_FALSE(p->isCanGetVipGift(1));

    base.totalCharge = vipCharge(3);
    // Bits 0 and 2 are set. Gift n maps to bit n - 1, so gifts 1 and 3 are taken, and at VIP 3
    // gift 2 is the first one still open.
    p->setVipGiftState(0b101);
    EXPECT_FALSE(p->isVipGiftStateAllGetd());
    EXPECT_EQ(p->getVipGiftCurrState(), 2u);
    EXPECT_TRUE(p->isCanGetVipGift(2));
    EXPECT_FALSE(p->isCanGetVipGift(3));
    EXPECT_FALSE(p->isCanGetVipGift(4));
    EXPECT_TRUE(p->isVipGiftStateGetd(3));
    // With all 32 bits set, gift 32 (bit 31) is taken. Gift 0 and gifts past 32 map to no bit.
    p->setVipGiftState(0xFFFFFFFFu);
    EXPECT_TRUE(p->isVipGiftStateAllGetd());
    EXPECT_TRUE(p->isVipGiftStateGetd(32));
    for (unsigned n : {0u, 33u, 64u, 4294967295u}) EXPECT_FALSE(p->isVipGiftStateGetd(n)) << n;

    // Gift positions of 32 and more count as clear, without shifting by 32.
    base.totalCharge = 4000000000u;
    EXPECT_TRUE(p->isCanGetVipGift(0));

    // The quick-fight hint needs fights left and enough crystals.
    base.totalCharge = vipCharge(5);
    // Two of the 8 fights are used. A cost of 300 equals the 300 crystals held, so the hint shows;
    // 301 is too much.
    base.quickFightTimes = 2;  // VIP 5 allows 8
    p->m_quickBattleCost = 300;
    p->CacQuickFightTip();
    EXPECT_TRUE(p->m_quickFightTip);
    p->m_quickBattleCost = 301;
    p->CacQuickFightTip();
    EXPECT_FALSE(p->m_quickFightTip);
}

// The fighting mercenary is named by its id; its place in the list is found
// by that id, whatever order the list comes in.
TEST(PlayerData, FightingMercenaryIsFoundByItsId)
{
    DPlayerData* p = loggedIn();
    std::vector<protocol::game_server::SMercenaryData>& list = p->m_PlayerData.mercenaryList.mercenaries;
    ASSERT_GE(list.size(), 3u);
    // Rewrites the ids for each case, in order. The index is where the active id sits, and the
    // race equals that index. Id 0 gives index 0, and an id that is not present gives index -1
    // with race 0.
    list.resize(3);
    const struct {
        std::vector<uint32_t> ids; // the list's ids in order
        uint32_t active;
        int index;
        unsigned race;
    } cases[] = {
        {{1, 2, 3}, 2, 1, 1}, {{2, 1, 3}, 1, 1, 1}, {{2, 1, 3}, 2, 0, 0},
        {{1, 2, 3}, 0, 0, 0}, {{1, 2, 3}, 9, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.active);
        for (size_t i = 0; i < 3; ++i) list[i].baseData.id = c.ids[i];
        p->m_PlayerData.playerFullData.playerBaseData.activeMercenary = c.active;
        EXPECT_EQ(DPlayerData::GetActiveMercenaryIndex(), c.index);
        EXPECT_EQ(DPlayerData::GetactiveMercenaryRaceType(), c.race);
    }
}

} // namespace d_player_data_test
