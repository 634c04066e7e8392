// Item records: the versioned base and equipment layout, the tagged item
// pointer and item lists, and the weak reference handed to scripts.
#include <gtest/gtest.h>

#include "Classes/item/ItemBase.h"
#include "tests/Classes/item/ItemTestSamples.h"
#include "tests/Classes/protocol/ProtocolTestUtil.h"

namespace item_base_test {

using namespace protocol;
using namespace protocol::game_server;
using namespace prototest;

namespace {

// A record holding one tagged item pointer and a list of them; PROTOCOL_FIELDS gives the order in
// which they are packed and read.
struct TItemHolder : Record<TItemHolder> {
    ItemPtr item;
    std::vector<ItemPtr> items;
    PROTOCOL_FIELDS(item, items)
};

// The type ids 0, 1 and 2 are the tags that choose the item class when reading; each class also
// carries its own script name.
TEST(ItemRecords, ClassesHaveTheirTagsAndScriptNames)
{
    ItemEquipment e;
    ItemSupplement s;
    ItemMisc m;
    EXPECT_EQ(e.GetTypeId(), 0);
    EXPECT_STREQ(e.GetLuaName(), "ItemEquipLua");
    EXPECT_EQ(s.GetTypeId(), 1);
    EXPECT_STREQ(s.GetLuaName(), "ItemSuppleLua");
    EXPECT_EQ(m.GetTypeId(), 2);
    EXPECT_STREQ(m.GetLuaName(), "ItemMiscLua");
    // All six fields are unsigned, so a sum of 0 means each one starts at zero.
    EXPECT_EQ(e.ownerId + e.templateId + e.uniqueId + e.stackCount + e.baseFlag + e.m_score, 0u);
}

TEST(ItemRecords, EquipmentPacksBothVersionedPartsAndReadsBack)
{
    auto e = sampleEquipment();
    Packer p;
    // The nil is packed before the item, so the output is C0 followed by the sample's bytes; Pack
    // appends after what the packer already holds.
    mp_pack_nil(p.get());
    e->Pack(p.get(), true); // items never clear
    EXPECT_EQ(p.hex(), std::string("C0 ") + kSampleEquipmentHex);

    ItemEquipment back;
    // end receives the read offset, and it matching the full size means no byte is left over.
    unsigned long end = 0;
    ASSERT_EQ(unpackHex(back, kSampleEquipmentHex, &end), 0);
    EXPECT_EQ(end, bytesOf(kSampleEquipmentHex).size());
    EXPECT_EQ(recordHex(back), kSampleEquipmentHex);
    // Both counts come back as 2 from the sample after reading.
    EXPECT_EQ(back.m_jewelSlotCount, 2u);
    EXPECT_EQ(back.m_randomPropertyCount, 2u);
}

TEST(ItemRecords, ShortAndLongItemRecords)
{
    // Base with count 3: three fields, the rest stay 0.
    ItemMisc m;
    ASSERT_EQ(unpackHex(m, "03 01 02 03 09"), 0);
    EXPECT_EQ(m.ownerId, 1u);
    EXPECT_EQ(m.templateId, 2u);
    EXPECT_EQ(m.uniqueId, 3u);
    EXPECT_EQ(m.stackCount, 0u);
    EXPECT_EQ(m.baseFlag, 0u);

    // Count 0 reads no field.
    ItemSupplement s;
    unsigned long end = 0;
    // Only the count byte is read, so the trailing 05 is left and end is 1.
    ASSERT_EQ(unpackHex(s, "00 05", &end), 0);
    EXPECT_EQ(end, 1u);
    EXPECT_EQ(s.ownerId, 0u);

    // Base with count 7: two further unsigned values dropped.
    ItemMisc l;
    // End is 8 because the two extra values are consumed, not left behind.
    ASSERT_EQ(unpackHex(l, "07 01 02 03 04 05 06 07", &end), 0);
    EXPECT_EQ(end, 8u);
    EXPECT_EQ(l.baseFlag, 5u);

    // Equipment part with count 6: up to m_starNum.
    ItemEquipment e6;
    ASSERT_EQ(unpackHex(e6, "05 01 02 03 04 05 06 04 01 00 00 00 04 00 00 00 00 08 09 0A 02"), 0);
    EXPECT_EQ(e6.m_jewelProperty[0], 1u);
    EXPECT_EQ(e6.m_jewelSlotCount, 1u);
    EXPECT_EQ(e6.m_randomPropertyCount, 0u);
    EXPECT_EQ(e6.m_2specialProperty, 10u);
    EXPECT_EQ(e6.m_starNum, 2u);
    EXPECT_EQ(e6.m_starAttrType, 0u);
    EXPECT_EQ(e6.m_starAttrValue, 0u);

    // Equipment part with count 10: two further values dropped.
    ItemEquipment e10;
    // All 25 bytes are consumed, the two dropped values included.
    ASSERT_EQ(unpackHex(e10, "05 01 02 03 04 05 0A 04 00 00 00 00 04 00 00 00 00 01 02 03 04 05 06 07 08", &end), 0);
    EXPECT_EQ(end, 25u);
    EXPECT_EQ(e10.m_starAttrValue, 6u);

    // A jewel array with count 2 fills entries 0 and 1 and keeps 2 and 3.
    ItemEquipment j;
    j.m_jewelProperty[2] = 40;
    j.m_jewelProperty[3] = 50;
    ASSERT_EQ(unpackHex(j, "05 01 02 03 04 05 01 02 00 05"), 0);
    EXPECT_EQ(j.m_jewelProperty[0], 0u);
    EXPECT_EQ(j.m_jewelProperty[1], 5u);
    EXPECT_EQ(j.m_jewelProperty[2], 40u);
    EXPECT_EQ(j.m_jewelProperty[3], 50u);
    // Two entries are read but only entry 1 is nonzero, and the kept 40 and 50 are not counted.
    EXPECT_EQ(j.m_jewelSlotCount, 1u);

    // A jewel array with six entries keeps four, drops two, counts four read.
    ItemEquipment k;
    ASSERT_EQ(unpackHex(k, "05 01 02 03 04 05 01 06 01 02 03 04 05 06"), 0);
    EXPECT_EQ(k.m_jewelProperty[3], 4u);
    EXPECT_EQ(k.m_jewelSlotCount, 4u);
}

TEST(ItemRecords, TagsSelectTheClassAndNullIs127)
{
    TItemHolder h;
    h.item = ItemPtr();
    h.items = {ItemPtr(new ItemMisc), ItemPtr(), ItemPtr(new ItemSupplement)};
    // The single pointer is null, and the list holds misc, null and supplement; the same bytes
    // must read back.
    const std::string hex = "7F 03 02 05 00 00 00 00 00 7F 01 05 00 00 00 00 00";
    EXPECT_EQ(recordHex(h), hex);

    TItemHolder back;
    back.item = ItemPtr(new ItemMisc); // a null tag clears the pointer
    ASSERT_EQ(unpackHex(back, hex), 0);
    EXPECT_FALSE(back.item);
    ASSERT_EQ(back.items.size(), 3u);
    EXPECT_EQ(back.items[0]->GetTypeId(), 2);
    EXPECT_FALSE(back.items[1]);
    EXPECT_EQ(back.items[2]->GetTypeId(), 1);

    TItemHolder eq;
    // Tag 00 selects equipment, and the sample's star value proves the whole equipment body was
    // read.
    ASSERT_EQ(unpackHex(eq, std::string("00 ") + kSampleEquipmentHex + " 00"), 0);
    ASSERT_TRUE(eq.item);
    EXPECT_EQ(eq.item->GetTypeId(), 0);
    EXPECT_EQ(static_cast<ItemEquipment&>(*eq.item).m_starAttrValue, 10000u);

    // Each malformed or unknown input fails and leaves the pointer null.
    for (const char* bad : {"03 00", "7E 00", "CC 80 00", "FF 00"}) {
        TItemHolder t;
        EXPECT_NE(unpackHex(t, bad), 0) << bad;
        EXPECT_FALSE(t.item);
    }
    TItemHolder t;
    // When the one list element fails to read, the call returns -1 and keeps no partial list.
    EXPECT_EQ(unpackHex(t, "7F 01 03 00"), -1);
    EXPECT_TRUE(t.items.empty());
}

TEST(ItemRecords, LuaVersionIsWeak)
{
    ItemPtr item(new ItemMisc);
    // The reference does not add an owner (use_count stays 1) and yields null once the item is
    // freed.
    LuaVersion<ItemBase> weak(item);
    EXPECT_EQ(static_cast<ItemBase*>(weak), item.get());
    EXPECT_EQ(weak->GetTypeId(), 2);
    EXPECT_EQ(item.use_count(), 1);
    item.reset();
    EXPECT_EQ(static_cast<ItemBase*>(weak), nullptr);
    EXPECT_EQ(weak.operator->(), nullptr);
    // A default-constructed reference is null.
    LuaVersion<ItemBase> empty;
    EXPECT_EQ(static_cast<ItemBase*>(empty), nullptr);
}

} // namespace

} // namespace item_base_test
