// Packs and unpacks a realistic message mix (the character data after login,
// a whole fight, a status sync with item changes) with the game's packer,
// and the same values with msgpack-c for reference, then prints how many
// times faster ours is.
//
// Our side is the message classes themselves: Pack into the application's
// reused packer, Unpack from the received body into fresh objects.
//
// The msgpack-c side writes exactly the same sequence of values (the same
// shape): the id, then the fields in order, a list as its count followed by
// its elements, a versioned record behind its field count, an item as its
// tag and its two counted parts; no array or map headers anywhere, as ours
// has none. Two rows: msgpack-c's fastest path, the C++ msgpack::packer over
// a reused msgpack::sbuffer, read back value by value with msgpack::parse
// and a visitor (no object tree, strings pointed to in the input; faster
// here than msgpack::unpack into a reused zone); and beside it the C API
// (msgpack_packer over msgpack_sbuffer, msgpack_unpack into a zone). Every
// side starts from a buffer it reuses across iterations, reserves nothing in
// the lists it fills, copies strings and builds the same vectors.
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include <benchmark/benchmark.h>

#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/FightMessages.h"
#include "Classes/protocol/ItemMessages.h"

#ifdef HAVE_MSGPACK_C
#define MSGPACK_NO_BOOST
#include <msgpack.h>
#include <msgpack.hpp>
#endif

using namespace protocol;
using namespace protocol::game_server;

namespace {

// --- The message mix ----------------------------------------------------------------

ItemPtr makeEquipment(uint64_t uid)
{
    // Builds one equipment item whose values are worked out from uid, so each call gives a
    // distinct unique id and a varied spread of small and large numbers. For example, uid 1003
    // gives template 20003, baseFlag 3 and a random remainder of 1003 % 97 = 33.
    auto e = boost::shared_ptr<ItemEquipment>(new ItemEquipment);
    e->ownerId = 0x10000001234ull;
    e->templateId = 20000 + static_cast<uint32_t>(uid % 500);
    e->uniqueId = 0x7000000000000000ull + uid;
    e->stackCount = 1;
    e->baseFlag = uid & 3;
    for (int i = 0; i < 4; ++i) {
        // Only slots 0 and 1 get a non-zero jewel value (0x01000150 and 0x02000150), while slots 2
        // and 3 stay 0, so the encoded mix holds both zeros and large constants.
        e->m_jewelProperty[i] = i < 2 ? 0x01000000u * (i + 1) + 150 : 0;
        e->m_randomProperty[i] = 0x00020000u * (i + 3) + static_cast<uint32_t>(uid % 97);
    }
    e->m_specialProperty = 0x03000010;
    e->m_enhancedLevel = 7;
    e->m_2specialProperty = 0;
    e->m_starNum = 3;
    e->m_starAttrType = 2;
    e->m_starAttrValue = 480;
    return e;
}

// misc picks ItemMisc and otherwise ItemSupplement. Both go through ItemBase* so that the
// conditional operator has one pointer type. stackCount runs from 1 to 99; for example, uid 98
// gives 98 % 99 + 1 = 99.
ItemPtr makeStack(uint64_t uid, bool misc)
{
    ItemPtr s(misc ? static_cast<ItemBase*>(new ItemMisc) : new ItemSupplement);
    s->ownerId = 0x10000001234ull;
    s->templateId = 3000 + static_cast<uint32_t>(uid % 40);
    s->uniqueId = 0x7100000000000000ull + uid;
    s->stackCount = static_cast<uint32_t>(uid % 99) + 1;
    return s;
}

// Fills every ability slot with (i*37 + seed) % 5000, which always lies in 0..4999. A different
// seed gives the player and each mercenary their own values.
void fillStatus(SPlayerStatus& s, uint32_t seed)
{
    for (uint32_t i = 0; i < ABILITY_TYPE_ABILITY_COUNT; ++i)
        s.abilityData[i] = (i * 37 + seed) % 5000;
}

// Builds the largest message in the mix: scalars, two strings, fixed arrays, two id sets, four
// item lists and three mercenary records.
S2C_CharacterData makeCharacterData()
{
    S2C_CharacterData m;
    fillStatus(m.playerStatus, 11);
    SPlayerBaseData& b = m.playerFullData.playerBaseData;
    b.roleId = 0x10000001234ull;
    b.name = "\xe5\x8b\x87\xe8\x80\x85\xe4\xb9\x8b\xe5\x89\x91"; // a 12-byte UTF-8 name
    b.level = 42, b.race = RACE_TYPE_MAGE, b.exp = 1234567, b.sceneId = 12, b.cristal = 880;
    b.money = 2450000, b.mapLine = 3, b.lastOlDay = 19876, b.sex = SEX_TYPE_FEMALE;
    for (int i = 0; i < 4; ++i)
        b.skillSet[i] = 100 + i;
    b.packageCapacity = 120, b.remakeValue = 340, b.gemExp = 9000, b.battleSet = 0x1F;
    b.totalCharge = 600, b.quickFightTimes = 4, b.activeMercenary = 1, b.arenaChallengeTimes = 10;
    b.honor = 5600, b.selfIntroduce = "Looking for a guild, evenings only.";
    for (int i = 0; i < 6; ++i) {
        b.mallItems[i].itemTemplateId = 3000 + i;
        b.mallItems[i].count = 1 + i;
        b.mallItems[i].price = 100 * (i + 1);
        b.mallItems[i].discount = i % 4;
        b.mallItems[i].level = 305;
        b.mallItems[i].useCoin = i & 1;
        // Odd slots get negative ids (-2, -4, -6) and even slots get positive ones (1, 3, 5), so
        // the signed path of every codec is used.
        b.honorShopItemIds[i] = (i & 1) ? -(i + 1) : i + 1;
    }
    b.achievementCount[0] = 0x123456789ull, b.achievementFlag[0] = 0xFFFF;
    for (int i = 0; i < 4; ++i)
        b.achievementAward[i] = 0x1000000000ull << i;
    b.lastOrderTime = 1700000000, b.mCardLimitDay = 30;
    SPlayerPackageData& pd = m.playerFullData.packageData;
    // Ids step by 3 and by 5, so each set holds 8 distinct values and no insert collapses.
    for (uint64_t i = 0; i < 8; ++i) {
        pd.firstIdSet.insert(0x7000000000000000ull + i * 3);
        pd.secondIdSet.insert(0x7100000000000000ull + i * 5);
    }
    for (int i = 0; i < EQUIPMENT_TYPE_MAX_SIZE; ++i)
        pd.equipment[i] = 0x7000000000000000ull + 1000 + i;
    // Of the 40 backpack slots, indices divisible by 3 (14 of them) hold equipment, remainder 1
    // (13) ItemMisc and remainder 2 (13) ItemSupplement. The uid offsets 1000, 2000 and 3000 in
    // the following lists keep every unique id apart.
    for (uint64_t i = 0; i < 40; ++i)
        m.playerPackage.backpack.push_back(i % 3 == 0 ? makeEquipment(i) : makeStack(i, i % 3 == 1));
    for (uint64_t i = 0; i < 10; ++i)
        m.playerPackage.inventory.push_back(makeEquipment(1000 + i));
    for (uint64_t i = 0; i < 12; ++i)
        m.playerPackage.warehouse.push_back(makeStack(2000 + i, false));
    for (uint64_t i = 0; i < 4; ++i)
        m.playerPackage.mercenaryEuqip.push_back(makeEquipment(3000 + i));
    // Each mercenary gets id i+1, its own property and skill values, and a status filled with seed
    // i.
    for (uint32_t i = 0; i < 3; ++i) {
        SMercenaryData md;
        md.baseData.id = i + 1;
        for (int k = 0; k < 4; ++k) {
            md.baseData.property4[k] = 10 * k + i;
            md.baseData.inventory[k] = 0x7000000000000000ull + 3000 + k;
        }
        md.baseData.skillid = 500 + i;
        fillStatus(md.statusData, i);
        m.mercenaryList.mercenaries.push_back(md);
    }
    m.factionId = 0x20000000055ull, m.factionCareer = FACTION_CAREER_VICE_PRESIDENT, m.hasNewMail = true;
    m.factionName = "Northern Lights";
    return m;
}

// Five fighters, two on our side and three enemies, then 30 frames whose contents change with t.
// For example, t = 12 gives turn 3, actor 3, skill 2001 aimed at 3, one attack, a poison buff and
// no late HP/MP entry.
S2C_SyncFightData makeFight()
{
    S2C_SyncFightData m;
    const char* names[] = {"Hero", "Wolf", "Goblin Chief", "Goblin", "Goblin"};
    for (uint32_t i = 0; i < 5; ++i) {
        SFightObjData o;
        o.name = names[i];
        // The two own-side fighters get look ids 3 and 53, and the enemies 10102..10104.
        o.lookId = i < 2 ? 3 + 50 * i : 10100 + i;
        o.level = 40 + i, o.hp = 3000 + 400 * i, o.mp = 800, o.objId = i + 1;
        (i < 2 ? m.ownSide : m.enemySide).push_back(o);
    }
    for (uint32_t t = 0; t < 30; ++t) {
        SFightFrameData f;
        // skillId and skillTargetId are non-zero only on every fourth frame (t % 4 == 0), so most
        // frames carry zeros.
        f.turn = t / 5 + 1, f.actorId = t % 5 + 1, f.skillId = t % 4 ? 0 : 2001 + t % 3;
        f.skillTargetId = t % 4 ? 0 : 3, f.frameType = FRAME_RESULT_TYPE_FRT_ATTACK;
        // Frames carry 1, 2 or 3 attacks in turn (1 + t % 3), so list counts vary. resultType is 2
        // only when t is a multiple of 7.
        for (uint32_t a = 0; a < 1 + t % 3; ++a) {
            SAttackData at;
            at.targetId = 3 + a, at.value = 150 + 13 * t, at.resultType = t % 7 ? 0 : 2;
            f.attacks.push_back(at);
        }
        // Buffs appear on frames 0, 6, 12, 18 and 24, leaving the list empty elsewhere. The late
        // HP/MP list below is filled on the 6 frames where t % 5 == 0.
        if (t % 6 == 0) {
            SAddFrameBuff bf;
            bf.objId = 4, bf.buffType = FIGHT_BUFF_TYPE_FBT_POISON, bf.buffTurns = 3;
            f.buffs.push_back(bf);
        }
        SHpMpData hm;
        hm.objId = t % 5 + 1, hm.value = 40, hm.changeType = HPMP_RESULT_TYPE_HRT_DECMP;
        f.hpMpData.push_back(hm);
        if (t % 5 == 0)
            f.lateHpMpData.push_back(hm);
        m.frames.push_back(f);
    }
    m.fightResult.resultCode = 0, m.fightResult.exp = 5400, m.fightResult.money = 880;
    m.fightResult.dropItems = {0xB0004E21, 0x00000BB9, 0x20004E22};
    m.fightResult.boxItems = {7001};
    m.fightResult.waitSteps = 5;
    m.turnBase = 1;
    return m;
}

S2C_SyncPlayerStatus makeStatusSync()
{
    S2C_SyncPlayerStatus m;
    m.syncFlags = 0;
    for (uint32_t i = 0; i < 3; ++i) {
        PropModify p;
        // The first change is money and the other two are the two types after exp, each worked out
        // from the enum's numeric value.
        p.propType = i == 0 ? uint32_t(SYNC_PROP_TYPE_money) : uint32_t(SYNC_PROP_TYPE_exp) + i;
        p.value = 2450000 + 1000 * i;
        m.props.push_back(p);
    }
    for (uint32_t i = 0; i < 4; ++i) {
        ItemModify im;
        im.packageType = PACKAGE_TYPE_BACKPACK;
        im.uniqueId = 0x7000000000000000ull + 50 + i;
        // Slot 3 is a null ItemPtr, which makes the writers emit kNullItemTag. Slot 0 is equipment
        // and slots 1 and 2 are supplements.
        im.item = i == 3 ? ItemPtr() : (i == 0 ? makeEquipment(50) : makeStack(50 + i, false));
        im.source = ITEM_SOURCE_PICKUP;
        m.items.push_back(im);
    }
    for (uint32_t i = 0; i < 5; ++i) {
        AbilityModify a;
        a.abilityType = i, a.value = 400 + i;
        m.abilities.push_back(a);
    }
    return m;
}

// Each message is built once, on first call, as a function-local static and returned by const
// reference. Every benchmark therefore works from the same values, and the building cost falls
// outside the timed loops, since main calls these before running anything.
const S2C_CharacterData& characterData()
{
    static const S2C_CharacterData m = makeCharacterData();
    return m;
}
const S2C_SyncFightData& fight()
{
    static const S2C_SyncFightData m = makeFight();
    return m;
}
const S2C_SyncPlayerStatus& statusSync()
{
    static const S2C_SyncPlayerStatus m = makeStatusSync();
    return m;
}

// --- Ours -------------------------------------------------------------------------------

template <class T>
std::vector<char> packedBody(const T& msg)
{
    // Packs one message into a packer of its own and copies the bytes out. The result stays valid
    // after mp_free and gives the unpack benchmarks and main's size line a fixed body.
    mp_packer* p = mp_init();
    // Pack is called through a non-const object, so the const reference is cast away here. The
    // benchmarks copy the messages instead.
    const_cast<T&>(msg).Pack(p);
    const char* d = nullptr;
    uint32_t n = 0;
    mp_get_buffer(p, &d, &n);
    std::vector<char> out(d, d + n);
    mp_free(&p);
    return out;
}

void BM_Pack_Ours(benchmark::State& state)
{
    // Copies of the cached messages, because Pack is called on non-const objects. The one packer p
    // is reused for every iteration.
    S2C_CharacterData cd = characterData();
    S2C_SyncFightData fd = fight();
    S2C_SyncPlayerStatus ss = statusSync();
    mp_packer* p = mp_init();
    int64_t bytes = 0;
    for (auto _ : state) {
        cd.Pack(p);
        // p->used is read after each Pack, so the byte count follows what the packer holds after
        // that message.
        bytes += p->used;
        benchmark::DoNotOptimize(p->data);
        fd.Pack(p);
        bytes += p->used;
        benchmark::DoNotOptimize(p->data);
        ss.Pack(p);
        bytes += p->used;
        benchmark::DoNotOptimize(p->data);
    }
    state.SetBytesProcessed(bytes);
    mp_free(&p);
}

void BM_Unpack_Ours(benchmark::State& state)
{
    std::vector<char> cdb = packedBody(characterData());
    std::vector<char> fdb = packedBody(fight());
    std::vector<char> ssb = packedBody(statusSync());
    // Unpack decodes each cached body into freshly constructed messages, so building and
    // destroying the result objects is part of the timed work.
    int64_t bytes = 0;
    for (auto _ : state) {
        {
            S2C_CharacterData m;
            // Decoding starts at offset 1, so the body's first byte is not passed to Unpack. A
            // non-zero return means failure.
            unsigned long pos = 1;
            if (m.Unpack(cdb.data(), cdb.size(), &pos) != 0)
                state.SkipWithError("character data did not decode");
            benchmark::DoNotOptimize(m);
        }
        {
            S2C_SyncFightData m;
            unsigned long pos = 1;
            if (m.Unpack(fdb.data(), fdb.size(), &pos) != 0)
                state.SkipWithError("fight did not decode");
            benchmark::DoNotOptimize(m);
        }
        {
            S2C_SyncPlayerStatus m;
            unsigned long pos = 1;
            if (m.Unpack(ssb.data(), ssb.size(), &pos) != 0)
                state.SkipWithError("status sync did not decode");
            benchmark::DoNotOptimize(m);
        }
        bytes += static_cast<int64_t>(cdb.size() + fdb.size() + ssb.size());
    }
    state.SetBytesProcessed(bytes);
}

// Registered before the msgpack rows. main's ratios look up these function names as the reporter
// records them.
BENCHMARK(BM_Pack_Ours);
BENCHMARK(BM_Unpack_Ours);

#ifdef HAVE_MSGPACK_C

// --- The same shape through msgpack-c --------------------------------------------------

// Walks a message's values in the order and form our field codecs write them,
// into a Sink with uint, sint, boolean and str.
template <class Sink>
struct ShapeWriter {
    // The writer holds only a reference to the sink. The sink must outlive every call, and all
    // output goes to the sink's buffer.
    Sink& sink;

    void put(bool v) { sink.boolean(v); }
    // bool has an overload of its own above and is excluded here, so it goes out as a msgpack
    // boolean and not as an integer. Unsigned types widen to uint and signed types to sint.
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    void put(T v)
    {
        if constexpr (std::is_unsigned_v<T>)
            sink.uint(v);
        else
            sink.sint(v);
    }
    void put(const std::string& v) { sink.str(v.data(), static_cast<uint32_t>(v.size())); }
    template <class T>
    void put(const std::vector<T>& v)
    {
        // A vector is its size followed by each element through the matching put, so nested
        // records and items follow the same rules.
        sink.uint(v.size());
        for (const T& e : v)
            put(e);
    }
    // Set elements go out in the set's sorted order, after the count.
    void put(const std::set<uint64_t>& v)
    {
        sink.uint(v.size());
        for (uint64_t e : v)
            sink.uint(e);
    }
    template <class C, class T, std::size_t N>
    void put(const FixedArrayRef<C, T, N>& a)
    {
        // The count is written with the type C, so a signed count goes through sint. For the
        // uint64_t arrays built for items, N = 4 goes out as uint 4, followed by four values. All
        // N slots are always written.
        if constexpr (std::is_same_v<C, int32_t>)
            sink.sint(static_cast<int32_t>(N));
        else
            sink.uint(N);
        for (std::size_t i = 0; i < N; ++i)
            put(a.items[i]);
    }
    // A BoolFieldRef stores its flag in another integer type. It goes out as a boolean that is
    // true for any non-zero value.
    template <class T>
    void put(const BoolFieldRef<T>& b) { sink.boolean(*b.value != 0); }
    template <class T, std::enable_if_t<detail::IsRecord<T>::value, int> = 0>
    void put(const T& record)
    {
        // A record's fields are preceded by their count only when its versioning policy is not
        // VersioningNone. Unversioned records write their fields bare.
        Fields v{*this, !std::is_same_v<typename detail::VersioningOf<T>::type, VersioningNone>};
        record.visitFields(v);
    }
    void put(const ItemPtr& item)
    {
        // A null item is the single value kNullItemTag, with no fields after it.
        if (!item) {
            sink.uint(kNullItemTag);
            return;
        }
        // A present item is its type id, then a counted group of the five base fields. Type id 0
        // adds a counted group of eight equipment fields: for example, 0, 5, five values, 8, 4,
        // four jewels, 4, four random values and six scalars.
        sink.uint(static_cast<uint64_t>(item->GetTypeId()));
        fields(true, item->ownerId, item->templateId, item->uniqueId, item->stackCount, item->baseFlag);
        if (item->GetTypeId() == 0) {
            const auto& e = static_cast<const ItemEquipment&>(*item);
            fields(true, fixedArray<uint64_t>(e.m_jewelProperty), fixedArray<uint64_t>(e.m_randomProperty),
                   e.m_specialProperty, e.m_enhancedLevel, e.m_2specialProperty, e.m_starNum, e.m_starAttrType,
                   e.m_starAttrValue);
        }
    }
    // The pack expansion (put(fs), ...) is a comma fold, so fields go out strictly in argument
    // order.
    template <class... Fs>
    void fields(bool counted, const Fs&... fs)
    {
        if (counted)
            sink.uint(sizeof...(Fs));
        (put(fs), ...);
    }
    // The visitor given to visitFields. Each call passes its fields on to fields with the chosen
    // counted flag.
    struct Fields {
        ShapeWriter& w;
        bool counted;
        template <class... Fs>
        void operator()(const Fs&... fs) const { w.fields(counted, fs...); }
    };

    template <class M>
    void message(const M& msg)
    {
        // A message starts with its msgId and then writes its top-level fields without a count.
        sink.uint(msg.msgId);
        Fields v{*this, false};
        msg.visitFields(v);
    }
};

// Reads the same shape back from a Source with uint, sint, boolean and str,
// each false when the next value is not of that kind.
template <class Source>
struct ShapeReader {
    Source& src;

    // Each get returns false as soon as the source reports a value of the wrong kind, and every
    // caller passes that false straight up.
    bool get(bool& v) { return src.boolean(v); }
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    bool get(T& v)
    {
        // Integers are read as 64-bit values and narrowed with static_cast to the field's type,
        // which mirrors the widening in ShapeWriter.
        if constexpr (std::is_unsigned_v<T>) {
            uint64_t u = 0;
            if (!src.uint(u))
                return false;
            v = static_cast<T>(u);
        } else {
            int64_t i = 0;
            if (!src.sint(i))
                return false;
            v = static_cast<T>(i);
        }
        return true;
    }
    bool get(std::string& v) { return src.str(v); }
    template <class T>
    bool get(std::vector<T>& v)
    {
        // Elements are appended to whatever the vector already holds. A failure stops at once and
        // leaves the elements decoded so far in place.
        uint64_t n = 0;
        if (!src.uint(n))
            return false;
        for (uint64_t i = 0; i < n; ++i) {
            // Records are default-constructed in place and filled there. Other elements are built
            // in a local and moved in.
            if constexpr (detail::IsRecord<T>::value) {
                v.emplace_back();
                if (!get(v.back()))
                    return false;
            } else {
                T e{};
                if (!get(e))
                    return false;
                v.push_back(std::move(e));
            }
        }
        return true;
    }
    // Elements are inserted, so a duplicate value in the input collapses into one entry.
    bool get(std::set<uint64_t>& v)
    {
        uint64_t n = 0;
        if (!src.uint(n))
            return false;
        for (uint64_t i = 0; i < n; ++i) {
            uint64_t e = 0;
            if (!src.uint(e))
                return false;
            v.insert(e);
        }
        return true;
    }
    template <class C, class T, std::size_t N>
    bool get(FixedArrayRef<C, T, N>& a)
    {
        uint64_t n = 0;
        // The count may be smaller than N, but not larger. Slots past the count keep their current
        // values.
        if (!src.uint(n) || n > N)
            return false;
        for (uint64_t i = 0; i < n; ++i)
            if (!get(a.items[i]))
                return false;
        return true;
    }
    template <class T>
    bool get(BoolFieldRef<T>& b)
    {
        // Accepts only a msgpack boolean and stores it through the reference as 0 or 1 of the
        // referenced type.
        bool v = false;
        if (!src.boolean(v))
            return false;
        *b.value = v;
        return true;
    }
    template <class T, std::enable_if_t<detail::IsRecord<T>::value, int> = 0>
    bool get(T& record)
    {
        // The Fields visitor records whether its one fields call succeeded. visitFields returns
        // nothing, so v.ok carries the result back.
        Fields v{*this, !std::is_same_v<typename detail::VersioningOf<T>::type, VersioningNone>};
        record.visitFields(v);
        return v.ok;
    }
    bool get(ItemPtr& item)
    {
        // The tag decides the item type. kNullItemTag resets the pointer and reads nothing more.
        uint64_t tag = 0;
        if (!src.uint(tag))
            return false;
        if (tag == kNullItemTag) {
            item.reset();
            return true;
        }
        // CreateItemForTag gives an empty pointer for a tag it does not handle, which fails the
        // decode. Fields are filled into the new object, and item is replaced only after every
        // group has read correctly, so a failed read leaves it unchanged.
        ItemPtr fresh = CreateItemForTag(tag);
        if (!fresh || !fields(true, fresh->ownerId, fresh->templateId, fresh->uniqueId, fresh->stackCount,
                              fresh->baseFlag))
            return false;
        // Tag 0 is the equipment case, matching the writer's GetTypeId() == 0 branch, and reads
        // the eight-field group.
        if (tag == 0) {
            auto& e = static_cast<ItemEquipment&>(*fresh);
            auto jewels = fixedArray<uint64_t>(e.m_jewelProperty);
            auto random = fixedArray<uint64_t>(e.m_randomProperty);
            if (!fields(true, jewels, random, e.m_specialProperty, e.m_enhancedLevel, e.m_2specialProperty,
                        e.m_starNum, e.m_starAttrType, e.m_starAttrValue))
                return false;
        }
        item = fresh;
        return true;
    }
    template <class... Fs>
    bool fields(bool counted, Fs&... fs)
    {
        if (counted) {
            uint64_t n = 0;
            // A counted group must carry exactly its field count. For example, an item's base
            // group is accepted only when the count is 5.
            if (!src.uint(n) || n != sizeof...(Fs))
                return false;
        }
        // The && fold reads fields in order and stops at the first one that fails.
        return (get(fs) && ...);
    }
    // The reading counterpart of ShapeWriter::Fields. Its call operator is non-const because it
    // writes ok, and it takes the fields as forwarding references so that temporary wrappers from
    // visitFields can be filled.
    struct Fields {
        ShapeReader& r;
        bool counted;
        bool ok = true;
        template <class... Fs>
        void operator()(Fs&&... fs) { ok = r.fields(counted, fs...); }
    };

    template <class M>
    bool message(M& msg)
    {
        uint64_t id = 0;
        // The leading id must equal the target message's msgId before any field is read.
        if (!src.uint(id) || id != msg.msgId)
            return false;
        Fields v{*this, false};
        msg.visitFields(v);
        return v.ok;
    }
};

// C++: msgpack::packer over msgpack::sbuffer.
struct CxxSink {
    msgpack::packer<msgpack::sbuffer>& pk;
    void uint(uint64_t v) { pk.pack_uint64(v); }
    void sint(int64_t v) { pk.pack_int64(v); }
    // pack_true and pack_false both return the packer reference, so the conditional operator has
    // one type and its result is discarded.
    void boolean(bool v) { v ? pk.pack_true() : pk.pack_false(); }
    void str(const char* p, uint32_t n)
    {
        pk.pack_str(n);
        pk.pack_str_body(p, n);
    }
};

// msgpack-c's C++ reader without an object tree: msgpack::parse hands each
// value to a visitor (strings as pointers into the input).
struct CxxValue : msgpack::null_visitor {
    // kind stays kNone when parse reports a value type not overridden here. Every CxxSource reader
    // then rejects it.
    enum Kind { kNone, kUint, kSint, kBool, kStr } kind = kNone;
    uint64_t u = 0;
    int64_t i = 0;
    bool b = false;
    const char* p = nullptr;
    uint32_t n = 0;
    // Non-negative integers arrive here even when they were packed as signed, because msgpack
    // stores them in its unsigned formats. That is why CxxSource::sint also accepts kUint.
    bool visit_positive_integer(uint64_t v)
    {
        kind = kUint;
        u = v;
        return true;
    }
    bool visit_negative_integer(int64_t v)
    {
        kind = kSint;
        i = v;
        return true;
    }
    bool visit_boolean(bool v)
    {
        kind = kBool;
        b = v;
        return true;
    }
    bool visit_str(const char* v, uint32_t size)
    {
        kind = kStr;
        p = v;
        n = size;
        return true;
    }
};

struct CxxSource {
    const char* data;
    std::size_t size;
    std::size_t off;

    // msgpack::parse reads one value at off and moves off past it. Checking off < size first makes
    // an exhausted input fail without calling parse.
    bool next(CxxValue& v) { return off < size && msgpack::parse(data, size, off, v); }
    bool uint(uint64_t& out)
    {
        CxxValue v;
        if (!next(v) || v.kind != CxxValue::kUint)
            return false;
        out = v.u;
        return true;
    }
    // A signed field may come back as kUint, because msgpack stores non-negative numbers in
    // unsigned formats. Both kinds are accepted.
    bool sint(int64_t& out)
    {
        CxxValue v;
        if (!next(v))
            return false;
        if (v.kind == CxxValue::kUint)
            out = static_cast<int64_t>(v.u);
        else if (v.kind == CxxValue::kSint)
            out = v.i;
        else
            return false;
        return true;
    }
    bool boolean(bool& out)
    {
        CxxValue v;
        if (!next(v) || v.kind != CxxValue::kBool)
            return false;
        out = v.b;
        return true;
    }
    bool str(std::string& out)
    {
        CxxValue v;
        if (!next(v) || v.kind != CxxValue::kStr)
            return false;
        // The string points into the input, so its bytes are copied into out. An empty string
        // leaves out as it was, which is empty for freshly built messages.
        if (v.n)
            out.assign(v.p, v.n);
        return true;
    }
};

// C: msgpack_packer over msgpack_sbuffer, and msgpack_unpack value by value
// into a reused zone.
struct CSink {
    msgpack_packer* pk;
    void uint(uint64_t v) { msgpack_pack_uint64(pk, v); }
    void sint(int64_t v) { msgpack_pack_int64(pk, v); }
    void boolean(bool v) { v ? msgpack_pack_true(pk) : msgpack_pack_false(pk); }
    void str(const char* p, uint32_t n)
    {
        msgpack_pack_str(pk, n);
        msgpack_pack_str_body(pk, p, n);
    }
};

struct CSource {
    const char* data;
    std::size_t size;
    std::size_t off;
    msgpack_zone* zone;

    // One value; the values behind it are "extra bytes" to msgpack_unpack.
    bool next(msgpack_object& o)
    {
        // msgpack_unpack moves off past the one value it read and places the resulting object in
        // zone.
        const msgpack_unpack_return rc = msgpack_unpack(data, size, &off, zone, &o);
        // EXTRA_BYTES is counted as success, because every value except the last has more values
        // behind it.
        return rc == MSGPACK_UNPACK_SUCCESS || rc == MSGPACK_UNPACK_EXTRA_BYTES;
    }
    bool uint(uint64_t& v)
    {
        msgpack_object o;
        if (!next(o) || o.type != MSGPACK_OBJECT_POSITIVE_INTEGER)
            return false;
        v = o.via.u64;
        return true;
    }
    // As in CxxSource, non-negative signed values come back as positive integers and are accepted.
    bool sint(int64_t& v)
    {
        msgpack_object o;
        if (!next(o))
            return false;
        if (o.type == MSGPACK_OBJECT_POSITIVE_INTEGER)
            v = static_cast<int64_t>(o.via.u64);
        else if (o.type == MSGPACK_OBJECT_NEGATIVE_INTEGER)
            v = o.via.i64;
        else
            return false;
        return true;
    }
    bool boolean(bool& v)
    {
        msgpack_object o;
        if (!next(o) || o.type != MSGPACK_OBJECT_BOOLEAN)
            return false;
        v = o.via.boolean;
        return true;
    }
    bool str(std::string& v)
    {
        msgpack_object o;
        if (!next(o) || o.type != MSGPACK_OBJECT_STR)
            return false;
        // The string is copied into v before cUnpack clears the zone that holds the object.
        if (o.via.str.size)
            v.assign(o.via.str.ptr, o.via.str.size);
        return true;
    }
};

template <class M>
std::vector<char> cxxPacked(const M& msg)
{
    // An sbuffer with 1024 bytes of initial space, used once. Its bytes are copied into a vector
    // that outlives it.
    msgpack::sbuffer sb(1024);
    msgpack::packer<msgpack::sbuffer> pk(sb);
    CxxSink sink{pk};
    ShapeWriter<CxxSink>{sink}.message(msg);
    return std::vector<char>(sb.data(), sb.data() + sb.size());
}

void BM_Pack_MsgpackCxx(benchmark::State& state)
{
    const S2C_CharacterData& cd = characterData();
    const S2C_SyncFightData& fd = fight();
    const S2C_SyncPlayerStatus& ss = statusSync();
    // The buffer, the packer bound to it, the sink and the writer are set up once and reused
    // across every iteration.
    msgpack::sbuffer sb(1024);
    msgpack::packer<msgpack::sbuffer> pk(sb);
    CxxSink sink{pk};
    ShapeWriter<CxxSink> w{sink};
    int64_t bytes = 0;
    for (auto _ : state) {
        // Clearing before each message keeps the buffer's storage while making sb.size() measure
        // that message alone.
        sb.clear();
        w.message(cd);
        bytes += static_cast<int64_t>(sb.size());
        benchmark::DoNotOptimize(sb.data());
        sb.clear();
        w.message(fd);
        bytes += static_cast<int64_t>(sb.size());
        benchmark::DoNotOptimize(sb.data());
        sb.clear();
        w.message(ss);
        bytes += static_cast<int64_t>(sb.size());
        benchmark::DoNotOptimize(sb.data());
    }
    state.SetBytesProcessed(bytes);
}

template <class M>
bool cxxUnpack(const std::vector<char>& bytes, M& msg)
{
    CxxSource src{bytes.data(), bytes.size(), 0};
    // Decoding must succeed and use up every byte, so trailing data counts as a failure.
    return ShapeReader<CxxSource>{src}.message(msg) && src.off == bytes.size();
}

void BM_Unpack_MsgpackCxx(benchmark::State& state)
{
    std::vector<char> cdb = cxxPacked(characterData());
    std::vector<char> fdb = cxxPacked(fight());
    std::vector<char> ssb = cxxPacked(statusSync());
    int64_t bytes = 0;
    for (auto _ : state) {
        {
            S2C_CharacterData m;
            if (!cxxUnpack(cdb, m))
                state.SkipWithError("character data did not decode");
            benchmark::DoNotOptimize(m);
        }
        {
            S2C_SyncFightData m;
            if (!cxxUnpack(fdb, m))
                state.SkipWithError("fight did not decode");
            benchmark::DoNotOptimize(m);
        }
        {
            S2C_SyncPlayerStatus m;
            if (!cxxUnpack(ssb, m))
                state.SkipWithError("status sync did not decode");
            benchmark::DoNotOptimize(m);
        }
        bytes += static_cast<int64_t>(cdb.size() + fdb.size() + ssb.size());
    }
    state.SetBytesProcessed(bytes);
}

template <class M>
std::vector<char> cPacked(const M& msg)
{
    // The C buffer needs msgpack_sbuffer_init before use and msgpack_sbuffer_destroy after the
    // copy. The packer writes through msgpack_sbuffer_write.
    msgpack_sbuffer sb;
    msgpack_sbuffer_init(&sb);
    msgpack_packer pk;
    msgpack_packer_init(&pk, &sb, msgpack_sbuffer_write);
    CSink sink{&pk};
    ShapeWriter<CSink>{sink}.message(msg);
    std::vector<char> out(sb.data, sb.data + sb.size);
    msgpack_sbuffer_destroy(&sb);
    return out;
}

void BM_Pack_MsgpackC(benchmark::State& state)
{
    const S2C_CharacterData& cd = characterData();
    const S2C_SyncFightData& fd = fight();
    const S2C_SyncPlayerStatus& ss = statusSync();
    msgpack_sbuffer sb;
    msgpack_sbuffer_init(&sb);
    msgpack_packer pk;
    // Set up once, as on the C++ side. Each message starts from msgpack_sbuffer_clear.
    msgpack_packer_init(&pk, &sb, msgpack_sbuffer_write);
    CSink sink{&pk};
    ShapeWriter<CSink> w{sink};
    int64_t bytes = 0;
    for (auto _ : state) {
        msgpack_sbuffer_clear(&sb);
        w.message(cd);
        bytes += static_cast<int64_t>(sb.size);
        benchmark::DoNotOptimize(sb.data);
        msgpack_sbuffer_clear(&sb);
        w.message(fd);
        bytes += static_cast<int64_t>(sb.size);
        benchmark::DoNotOptimize(sb.data);
        msgpack_sbuffer_clear(&sb);
        w.message(ss);
        bytes += static_cast<int64_t>(sb.size);
        benchmark::DoNotOptimize(sb.data);
    }
    state.SetBytesProcessed(bytes);
    msgpack_sbuffer_destroy(&sb);
}

template <class M>
bool cUnpack(const std::vector<char>& bytes, msgpack_zone* zone, M& msg)
{
    CSource src{bytes.data(), bytes.size(), 0, zone};
    const bool ok = ShapeReader<CSource>{src}.message(msg) && src.off == bytes.size();
    // The zone is cleared whether or not decoding succeeded, so the next message starts from an
    // empty zone.
    msgpack_zone_clear(zone);
    return ok;
}

void BM_Unpack_MsgpackC(benchmark::State& state)
{
    std::vector<char> cdb = cPacked(characterData());
    std::vector<char> fdb = cPacked(fight());
    std::vector<char> ssb = cPacked(statusSync());
    msgpack_zone zone;
    // One zone serves the whole run. cUnpack clears it after each message, and it is destroyed
    // after the loop.
    msgpack_zone_init(&zone, MSGPACK_ZONE_CHUNK_SIZE);
    int64_t bytes = 0;
    for (auto _ : state) {
        {
            S2C_CharacterData m;
            if (!cUnpack(cdb, &zone, m))
                state.SkipWithError("character data did not decode");
            benchmark::DoNotOptimize(m);
        }
        {
            S2C_SyncFightData m;
            if (!cUnpack(fdb, &zone, m))
                state.SkipWithError("fight did not decode");
            benchmark::DoNotOptimize(m);
        }
        {
            S2C_SyncPlayerStatus m;
            if (!cUnpack(ssb, &zone, m))
                state.SkipWithError("status sync did not decode");
            benchmark::DoNotOptimize(m);
        }
        bytes += static_cast<int64_t>(cdb.size() + fdb.size() + ssb.size());
    }
    state.SetBytesProcessed(bytes);
    msgpack_zone_destroy(&zone);
}

BENCHMARK(BM_Pack_MsgpackCxx);
BENCHMARK(BM_Unpack_MsgpackCxx);
BENCHMARK(BM_Pack_MsgpackC);
BENCHMARK(BM_Unpack_MsgpackC);

#endif // HAVE_MSGPACK_C

// Remembers each benchmark's time per iteration for the closing ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // After the console line is printed, the real time per iteration of each plain run is stored
    // under its name. Aggregate rows and runs that called SkipWithError are left out, so they
    // never enter a ratio.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    // Keyed by benchmark name. A later run with the same name replaces the earlier time.
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    // Initialize removes the flags it recognises from argv. Anything left over is reported, and
    // the program exits with status 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Packing each message here also builds the cached messages before any timing starts.
    std::printf("message mix, ours: character data %zu bytes, fight %zu bytes, status sync %zu bytes\n",
                packedBody(characterData()).size(), packedBody(fight()).size(), packedBody(statusSync()).size());
#ifdef HAVE_MSGPACK_C
    // The same values; msgpack's string codes differ from ours by a byte for
    // strings of 32 to 255 bytes.
    std::printf("message mix, msgpack-c: character data %zu bytes, fight %zu bytes, status sync %zu bytes\n",
                cxxPacked(characterData()).size(), cxxPacked(fight()).size(), cxxPacked(statusSync()).size());
#endif
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A ratio is printed only when both names have a stored time and ours is above zero. This
    // skips rows that were filtered out, failed or not built. For example, 2.0 against 0.5 prints
    // 4.00.
    auto ratio = [&](const char* what, const char* theirs, const char* mine) {
        auto t = reporter.times.find(theirs), m = reporter.times.find(mine);
        if (t != reporter.times.end() && m != reporter.times.end() && m->second > 0)
            std::printf("%s: %s time / our time = %.2f (above 1 means ours is faster)\n", what, theirs,
                        t->second / m->second);
    };
    // Without HAVE_MSGPACK_C, no msgpack names are in the map, so none of these lines print.
    ratio("pack", "BM_Pack_MsgpackCxx", "BM_Pack_Ours");
    ratio("unpack", "BM_Unpack_MsgpackCxx", "BM_Unpack_Ours");
    ratio("pack", "BM_Pack_MsgpackC", "BM_Pack_Ours");
    ratio("unpack", "BM_Unpack_MsgpackC", "BM_Unpack_Ours");
    benchmark::Shutdown();
    return 0;
}
