// The field mechanism shared by every message class: each wire kind, the
// versioned records, fixed arrays, partial reads and the decode entry point.
#include <stdexcept>

#include <gtest/gtest.h>

#include "Classes/item/ItemBase.h"
#include "Classes/protocol/ProtocolBase.h"
#include "tests/Classes/protocol/ProtocolTestUtil.h"
#include "tests/support/LogCapture.h"

namespace protocol_fields_test {

using namespace protocol;
using namespace protocol::game_server;
using namespace prototest;

namespace {

// A plain record: its fields pack in PROTOCOL_FIELDS order with no leading count, as "01 A0" in
// RecordPackClearsOnlyWhenAsked shows.
struct TInner : Record<TInner> {
    uint32_t a = 0;
    std::string s;
    PROTOCOL_FIELDS(a, s)
};

// Packs a leading field count, as "03 01 02 CD 2C 01" below shows, and with ShortRecord::Fail
// returns -1 when the count is below three.
struct TStrict : VersionedRecord<TStrict, ShortRecord::Fail> {
    uint32_t x = 0, y = 0, z = 0;
    PROTOCOL_FIELDS(x, y, z)
};

// Same layout, but ShortRecord::StopReading accepts fewer fields, returns 0 and leaves the unread
// ones as they were.
struct TLenient : VersionedRecord<TLenient, ShortRecord::StopReading> {
    uint32_t x = 0, y = 0, z = 0;
    PROTOCOL_FIELDS(x, y, z)
};

// The wire carries a count and then int32 values, stored into uint32_t slots; a default record
// packs as "03 00 00 00".
struct TArrays : Record<TArrays> {
    uint32_t a[3] = {};
    PROTOCOL_FIELDS(fixedArray<int32_t>(a))
};

struct TVectors : Record<TVectors> {
    std::vector<TInner> records;
    std::vector<uint32_t> numbers;
    PROTOCOL_FIELDS(records, numbers)
};

// The 9 is the message id: it packs as the first byte 09 and is what DecodeMessage compares
// against.
struct TEveryKind : Message<TEveryKind, 9> {
    bool b = false;
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    int32_t i32 = 0;
    int64_t i64 = 0;
    std::string s;
    std::vector<uint32_t> numbers;
    std::vector<TInner> inners;
    std::set<uint64_t> ids;
    uint32_t arr[3] = {};
    ItemPtr item;
    std::vector<ItemPtr> items;
    // Wrapped by boolField, so 7 packs as true (C3) and reads back as 1.
    uint32_t flag32 = 0;
    TStrict strict;
    PROTOCOL_FIELDS(b, u8, u16, u32, u64, i32, i64, s, numbers, inners, ids, fixedArray<int32_t>(arr), item,
                    items, boolField(flag32), strict)
};

// Starts with the 09 id byte, so Unpack must begin at position 1.
const char* kEveryKindHex =
    "09 C3 CC C8 CD 2C 01 CE 70 11 01 00 CF 00 00 00 00 00 01 00 00 D1 7F FF FE A2 68 69 "
    "02 01 CC C8 01 05 A1 61 02 03 09 03 01 02 03 02 05 01 02 03 04 01 02 01 05 00 00 00 00 00 7F "
    "C3 03 01 02 03";

// The numbers are chosen to hit each width: 200 needs CC C8, 300 CD 2C 01, 70000 CE, 2^40 CF and
// -129 D1 7F FF, while -2 fits the single byte FE.
TEveryKind everyKind()
{
    TEveryKind m;
    m.b = true;
    m.u8 = 200;
    m.u16 = 300;
    m.u32 = 70000;
    m.u64 = 1ull << 40;
    m.i32 = -129;
    m.i64 = -2;
    m.s = "hi";
    m.numbers = {1, 200};
    TInner in;
    in.a = 5;
    in.s = "a";
    m.inners = {in};
    // Inserted out of order; the set packs them sorted, as "02 03 09".
    m.ids = {9, 3};
    m.arr[0] = 1, m.arr[1] = 2, m.arr[2] = 3;
    auto misc = boost::shared_ptr<ItemMisc>(new ItemMisc);
    misc->ownerId = 1, misc->templateId = 2, misc->uniqueId = 3, misc->stackCount = 4, misc->baseFlag = 1;
    m.item = misc;
    // One concrete item and one null, so both an item tag and the 7F null tag appear in one
    // vector.
    m.items = {ItemPtr(new ItemSupplement), ItemPtr()};
    m.flag32 = 7;
    m.strict.x = 1, m.strict.y = 2, m.strict.z = 3;
    return m;
}

TEST(ProtocolFields, EveryKindPacksInDeclarationOrderAndReadsBack)
{
    TEveryKind m = everyKind();
    ASSERT_EQ(messageHex(m), kEveryKindHex);

    auto bytes = bytesOf(kEveryKindHex);
    Body body(bytes);
    TEveryKind back;
    unsigned long pos = 1; // behind the id
    ASSERT_EQ(back.Unpack(body.data(), body.size(), &pos), 0);
    EXPECT_EQ(pos, bytes.size());
    EXPECT_EQ(messageHex(back), kEveryKindHex);
    // Unpack began past the id byte, so msgId 9 here comes from the class rather than the body.
    EXPECT_EQ(back.msgId, 9u);
    EXPECT_EQ(back.flag32, 1u);
    ASSERT_EQ(back.items.size(), 2u);
    // The tag restores the concrete class: the first entry, packed from an ItemSupplement, reports
    // type id 1.
    EXPECT_EQ(back.items[0]->GetTypeId(), 1);
    EXPECT_FALSE(back.items[1]);
}

// A body cut anywhere fails, never reads past its end and leaves the position
// within the bytes it was given.
TEST(ProtocolFields, EveryCutBodyFails)
{
    auto bytes = bytesOf(kEveryKindHex);
    for (size_t keep = 1; keep < bytes.size(); ++keep) {
        Body body(bytes, keep);
        TEveryKind m;
        unsigned long pos = 1;
        EXPECT_NE(m.Unpack(body.data(), body.size(), &pos), 0) << "kept " << keep;
        // A failing read may stop anywhere, but never with pos past the kept bytes.
        EXPECT_LE(pos, keep);
    }
}

TEST(ProtocolFields, UnpackRefusesBadPositions)
{
    auto bytes = bytesOf("05 A0");
    Body body(bytes);
    TInner in;
    unsigned long pos = 3;
    // Starting beyond the two-byte body fails before reading, and so does a null position pointer.
    EXPECT_EQ(in.Unpack(body.data(), body.size(), &pos), -1);
    EXPECT_EQ(in.Unpack(body.data(), body.size(), nullptr), -1);
    pos = 0;
    // Null data fails and leaves pos as it was.
    EXPECT_EQ(in.Unpack(nullptr, 2, &pos), -1);
    EXPECT_EQ(pos, 0u);
}

TEST(ProtocolFields, RecordPackClearsOnlyWhenAsked)
{
    Packer p;
    mp_pack_nil(p.get());
    TInner in;
    in.a = 1;
    // With false, Pack appends after the nil already in the buffer; with true it clears the buffer
    // first.
    in.Pack(p.get(), false);
    EXPECT_EQ(p.hex(), "C0 01 A0");
    in.Pack(p.get(), true);
    EXPECT_EQ(p.hex(), "01 A0");
}

TEST(ProtocolFields, EmptyStringLeavesTheFieldAsItWas)
{
    TInner in;
    in.s = "kept";
    // An empty string on the wire (A0) leaves s unchanged while a is still overwritten; a
    // non-empty string replaces s.
    ASSERT_EQ(unpackHex(in, "07 A0"), 0);
    EXPECT_EQ(in.a, 7u);
    EXPECT_EQ(in.s, "kept");
    ASSERT_EQ(unpackHex(in, "07 A2 6E 65"), 0);
    EXPECT_EQ(in.s, "ne");
}

TEST(ProtocolFields, VersionedRecordsWithFewerOrMoreFields)
{
    struct Case {
        const char* hex;
        int strictRc;
        int lenientRc;
        uint32_t x, y, z;          // after the lenient read (fields start at 9)
        unsigned long lenientEnd;
    };
    // Start values of 9 show which fields a read left untouched. -5 comes back when the count or
    // an extra value is not an unsigned integer, with end stopping before that value, at 0 in the
    // "A0" row.
    const std::vector<Case> cases = {
        {"03 01 02 03", 0, 0, 1, 2, 3, 4},
        {"02 01 02", -1, 0, 1, 2, 9, 3},   // too few: strict fails, lenient keeps z
        {"00", -1, 0, 9, 9, 9, 1},
        {"FF", -1, 0, 9, 9, 9, 1},         // a negative count reads nothing
        {"05 01 02 03 04 CC 80", 0, 0, 1, 2, 3, 7}, // two extra values are dropped
        {"04 01 02 03 A1 61", -5, -5, 1, 2, 3, 4},  // an extra value must be an unsigned integer
        {"05 01 02 03 04", -1, -1, 1, 2, 3, 5},     // an extra value is missing
        {"A0", -5, -5, 9, 9, 9, 0},
    };
    for (const auto& c : cases) {
        TStrict s;
        s.x = s.y = s.z = 9;
        EXPECT_EQ(unpackHex(s, c.hex), c.strictRc) << c.hex;
        TLenient l;
        l.x = l.y = l.z = 9;
        unsigned long end = 0;
        EXPECT_EQ(unpackHex(l, c.hex, &end), c.lenientRc) << c.hex;
        EXPECT_EQ(l.x, c.x) << c.hex;
        EXPECT_EQ(l.y, c.y) << c.hex;
        EXPECT_EQ(l.z, c.z) << c.hex;
        EXPECT_EQ(end, c.lenientEnd) << c.hex;
    }
    TLenient l;
    l.x = 1, l.y = 2, l.z = 300;
    EXPECT_EQ(recordHex(l), "03 01 02 CD 2C 01");
}

TEST(ProtocolFields, FixedArraysKeepEntriesPastTheCountAndDropSurplus)
{
    struct Case {
        const char* hex;
        int rc;
        uint32_t a0, a1, a2;
        unsigned long end;
    };
    // Unlike versioned records, a negative count (FF) is rejected with -5; a short count leaves
    // later entries at 9, and a long one reads and drops the surplus, failing with -1 only when
    // surplus bytes are absent.
    const std::vector<Case> cases = {
        {"03 01 02 03", 0, 1, 2, 3, 4},
        {"02 07 08", 0, 7, 8, 9, 3},
        {"00", 0, 9, 9, 9, 1},
        {"05 01 02 03 04 05", 0, 1, 2, 3, 6},
        {"05 01 02 03 04", -1, 1, 2, 3, 5},
        {"FF", -5, 9, 9, 9, 0},
    };
    for (const auto& c : cases) {
        TArrays t;
        t.a[0] = t.a[1] = t.a[2] = 9;
        unsigned long end = 0;
        EXPECT_EQ(unpackHex(t, c.hex, &end), c.rc) << c.hex;
        EXPECT_EQ(t.a[0], c.a0) << c.hex;
        EXPECT_EQ(t.a[1], c.a1) << c.hex;
        EXPECT_EQ(t.a[2], c.a2) << c.hex;
        EXPECT_EQ(end, c.end) << c.hex;
    }
    TArrays t;
    EXPECT_EQ(recordHex(t), "03 00 00 00");
}

TEST(ProtocolFields, VectorReadStopsAtTheFirstFailure)
{
    // A record element is appended before it is read; a scalar only once read.
    TVectors v;
    // The first record gets 5 and "a"; the second gets a = 6, then runs out before its string, yet
    // it stays in the vector holding 6.
    EXPECT_EQ(unpackHex(v, "02 05 A1 61 06"), -1);
    ASSERT_EQ(v.records.size(), 2u);
    EXPECT_EQ(v.records[1].a, 6u);

    TVectors w;
    // Three numbers announced, two present: both stay in the vector.
    EXPECT_EQ(unpackHex(w, "00 03 01 02"), -1);
    EXPECT_EQ(w.numbers, (std::vector<uint32_t>{1, 2}));

    // A count far beyond the body runs out of bytes rather than memory.
    TVectors x;
    // A count near 2^64 still reads the one value present and keeps it before the read fails.
    EXPECT_EQ(unpackHex(x, "00 CF FF FF FF FF FF FF FF FF 01"), -1);
    EXPECT_EQ(x.numbers, (std::vector<uint32_t>{1}));

    // Values wider than the field are truncated to it.
    TVectors y;
    // The eight-byte value 2^32 + 5 keeps its low 32 bits, 5.
    EXPECT_EQ(unpackHex(y, "00 01 CF 05 00 00 00 01 00 00 00"), 0);
    EXPECT_EQ(y.numbers, (std::vector<uint32_t>{5}));
}

TEST(ProtocolFields, DecodeMessageThrowsAndLogsOnce)
{
    auto bytes = bytesOf(kEveryKindHex);
    {
        Body body(bytes);
        TEveryKind m;
        testsupport::LogCapture log;
        try {
            // Id 7 against a class declaring 9: DecodeMessage throws and logs one line naming the
            // id.
            DecodeMessage(m, 7, body.data(), body.size(), 1);
            FAIL() << "no throw";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "find error msg type in msg decoding");
        }
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("id 7"));
    }
    {
        // Keeping 20 bytes cuts the body mid-field, so the id matches but unpacking fails.
        Body body(bytes, 20);
        TEveryKind m;
        testsupport::LogCapture log;
        try {
            DecodeMessage(m, 9, body.data(), body.size(), 1);
            FAIL() << "no throw";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "unpack msg fail");
        }
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("message id 9"));
    }
    Body body(bytes);
    TEveryKind m;
    // The last argument 1 is the offset past the id byte; with the full body and a matching id
    // every field is read.
    EXPECT_NO_THROW(DecodeMessage(m, 9, body.data(), body.size(), 1));
    EXPECT_EQ(m.u32, 70000u);
}

} // namespace

} // namespace protocol_fields_test
