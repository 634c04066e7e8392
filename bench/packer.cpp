// Packs and unpacks a realistic message mix (the character data after login,
// a whole fight, a status sync with item changes) with the game's packer, and
// the same values with msgpack-c for reference, then prints how many times
// faster ours is.
//
// Our side is the message classes themselves: Pack into the application's
// reused packer, Unpack from the received body into fresh objects. The
// msgpack-c side walks the same field lists (PROTOCOL_FIELDS) and writes the
// idiomatic msgpack-c form - each message, record and list as a msgpack
// array - into a reused buffer; it reads a whole message with one
// msgpack_unpack into a reused zone and converts the object tree into the
// same structures. Both sides copy strings and build the same vectors.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/FightMessages.h"
#include "Classes/protocol/ItemMessages.h"

#ifdef HAVE_MSGPACK_C
#include <msgpack.h>
#endif

using namespace protocol;
using namespace protocol::game_server;

namespace {

// --- The message mix ----------------------------------------------------------------

ItemPtr makeEquipment(uint64_t uid)
{
    auto e = boost::shared_ptr<ItemEquipment>(new ItemEquipment);
    e->ownerId = 0x10000001234ull;
    e->templateId = 20000 + static_cast<uint32_t>(uid % 500);
    e->uniqueId = 0x7000000000000000ull + uid;
    e->stackCount = 1;
    e->baseFlag = uid & 3;
    for (int i = 0; i < 4; ++i) {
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

ItemPtr makeStack(uint64_t uid, bool misc)
{
    ItemPtr s(misc ? static_cast<ItemBase*>(new ItemMisc) : new ItemSupplement);
    s->ownerId = 0x10000001234ull;
    s->templateId = 3000 + static_cast<uint32_t>(uid % 40);
    s->uniqueId = 0x7100000000000000ull + uid;
    s->stackCount = static_cast<uint32_t>(uid % 99) + 1;
    return s;
}

void fillStatus(SPlayerStatus& s, uint32_t seed)
{
    for (uint32_t i = 0; i < ABILITY_TYPE_ABILITY_COUNT; ++i)
        s.abilityData[i] = (i * 37 + seed) % 5000;
}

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
        b.honorShopItemIds[i] = (i & 1) ? -(i + 1) : i + 1;
    }
    b.achievementCount[0] = 0x123456789ull, b.achievementFlag[0] = 0xFFFF;
    for (int i = 0; i < 4; ++i)
        b.achievementAward[i] = 0x1000000000ull << i;
    b.lastOrderTime = 1700000000, b.mCardLimitDay = 30;
    SPlayerPackageData& pd = m.playerFullData.packageData;
    for (uint64_t i = 0; i < 8; ++i) {
        pd.firstIdSet.insert(0x7000000000000000ull + i * 3);
        pd.secondIdSet.insert(0x7100000000000000ull + i * 5);
    }
    for (int i = 0; i < EQUIPMENT_TYPE_MAX_SIZE; ++i)
        pd.equipment[i] = 0x7000000000000000ull + 1000 + i;
    for (uint64_t i = 0; i < 40; ++i)
        m.playerPackage.backpack.push_back(i % 3 == 0 ? makeEquipment(i) : makeStack(i, i % 3 == 1));
    for (uint64_t i = 0; i < 10; ++i)
        m.playerPackage.inventory.push_back(makeEquipment(1000 + i));
    for (uint64_t i = 0; i < 12; ++i)
        m.playerPackage.warehouse.push_back(makeStack(2000 + i, false));
    for (uint64_t i = 0; i < 4; ++i)
        m.playerPackage.mercenaryEuqip.push_back(makeEquipment(3000 + i));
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

S2C_SyncFightData makeFight()
{
    S2C_SyncFightData m;
    const char* names[] = {"Hero", "Wolf", "Goblin Chief", "Goblin", "Goblin"};
    for (uint32_t i = 0; i < 5; ++i) {
        SFightObjData o;
        o.name = names[i];
        o.lookId = i < 2 ? 3 + 50 * i : 10100 + i;
        o.level = 40 + i, o.hp = 3000 + 400 * i, o.mp = 800, o.objId = i + 1;
        (i < 2 ? m.ownSide : m.enemySide).push_back(o);
    }
    for (uint32_t t = 0; t < 30; ++t) {
        SFightFrameData f;
        f.turn = t / 5 + 1, f.actorId = t % 5 + 1, f.skillId = t % 4 ? 0 : 2001 + t % 3;
        f.skillTargetId = t % 4 ? 0 : 3, f.frameType = FRAME_RESULT_TYPE_FRT_ATTACK;
        for (uint32_t a = 0; a < 1 + t % 3; ++a) {
            SAttackData at;
            at.targetId = 3 + a, at.value = 150 + 13 * t, at.resultType = t % 7 ? 0 : 2;
            f.attacks.push_back(at);
        }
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
        p.propType = i == 0 ? uint32_t(SYNC_PROP_TYPE_money) : uint32_t(SYNC_PROP_TYPE_exp) + i;
        p.value = 2450000 + 1000 * i;
        m.props.push_back(p);
    }
    for (uint32_t i = 0; i < 4; ++i) {
        ItemModify im;
        im.packageType = PACKAGE_TYPE_BACKPACK;
        im.uniqueId = 0x7000000000000000ull + 50 + i;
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
    mp_packer* p = mp_init();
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
    S2C_CharacterData cd = characterData();
    S2C_SyncFightData fd = fight();
    S2C_SyncPlayerStatus ss = statusSync();
    mp_packer* p = mp_init();
    int64_t bytes = 0;
    for (auto _ : state) {
        cd.Pack(p);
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
    int64_t bytes = 0;
    for (auto _ : state) {
        {
            S2C_CharacterData m;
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

BENCHMARK(BM_Pack_Ours);
BENCHMARK(BM_Unpack_Ours);

#ifdef HAVE_MSGPACK_C

// --- msgpack-c on the same field lists -----------------------------------------------

struct McWriter;
void mcPut(msgpack_packer* pk, bool v) { v ? msgpack_pack_true(pk) : msgpack_pack_false(pk); }
void mcPut(msgpack_packer* pk, uint16_t v) { msgpack_pack_uint16(pk, v); }
void mcPut(msgpack_packer* pk, uint32_t v) { msgpack_pack_uint32(pk, v); }
void mcPut(msgpack_packer* pk, uint64_t v) { msgpack_pack_uint64(pk, v); }
void mcPut(msgpack_packer* pk, int32_t v) { msgpack_pack_int32(pk, v); }
void mcPut(msgpack_packer* pk, int64_t v) { msgpack_pack_int64(pk, v); }
void mcPut(msgpack_packer* pk, const std::string& v)
{
    msgpack_pack_str(pk, v.size());
    msgpack_pack_str_body(pk, v.data(), v.size());
}
void mcPut(msgpack_packer* pk, const ItemPtr& item);
template <class T>
void mcPut(msgpack_packer* pk, const std::vector<T>& v);
void mcPut(msgpack_packer* pk, const std::set<uint64_t>& v)
{
    msgpack_pack_array(pk, v.size());
    for (uint64_t e : v)
        msgpack_pack_uint64(pk, e);
}
template <class C, class T, std::size_t N>
void mcPut(msgpack_packer* pk, const FixedArrayRef<C, T, N>& a);
template <class T>
void mcPut(msgpack_packer* pk, const BoolFieldRef<T>& b) { mcPut(pk, *b.value != 0); }
template <class T, std::enable_if_t<detail::IsRecord<T>::value, int> = 0>
void mcPut(msgpack_packer* pk, const T& record);

struct McWriter {
    msgpack_packer* pk;
    template <class... Fs>
    void operator()(const Fs&... fs) const
    {
        msgpack_pack_array(pk, sizeof...(Fs));
        (mcPut(pk, fs), ...);
    }
};

template <class T>
void mcPut(msgpack_packer* pk, const std::vector<T>& v)
{
    msgpack_pack_array(pk, v.size());
    for (const T& e : v)
        mcPut(pk, e);
}
template <class C, class T, std::size_t N>
void mcPut(msgpack_packer* pk, const FixedArrayRef<C, T, N>& a)
{
    msgpack_pack_array(pk, N);
    for (std::size_t i = 0; i < N; ++i)
        mcPut(pk, a.items[i]);
}
template <class T, std::enable_if_t<detail::IsRecord<T>::value, int>>
void mcPut(msgpack_packer* pk, const T& record)
{
    McWriter w{pk};
    record.visitFields(w);
}
void mcPut(msgpack_packer* pk, const ItemPtr& item)
{
    if (!item) {
        msgpack_pack_nil(pk);
        return;
    }
    const bool equip = item->GetTypeId() == 0;
    msgpack_pack_array(pk, equip ? 3 : 2);
    msgpack_pack_uint32(pk, static_cast<uint32_t>(item->GetTypeId()));
    McWriter w{pk};
    w(item->ownerId, item->templateId, item->uniqueId, item->stackCount, item->baseFlag);
    if (equip) {
        const auto& e = static_cast<const ItemEquipment&>(*item);
        w(fixedArray<uint64_t>(e.m_jewelProperty), fixedArray<uint64_t>(e.m_randomProperty), e.m_specialProperty,
          e.m_enhancedLevel, e.m_2specialProperty, e.m_starNum, e.m_starAttrType, e.m_starAttrValue);
    }
}

template <class T>
void mcPackMessage(msgpack_packer* pk, const T& msg)
{
    msgpack_pack_array(pk, 2);
    msgpack_pack_uint32(pk, msg.msgId);
    McWriter w{pk};
    msg.visitFields(w);
}

// Reading: a visitor over one msgpack array, converting element by element.
bool mcGet(const msgpack_object& o, bool& v)
{
    if (o.type != MSGPACK_OBJECT_BOOLEAN)
        return false;
    v = o.via.boolean;
    return true;
}
template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
bool mcGet(const msgpack_object& o, T& v)
{
    if (o.type == MSGPACK_OBJECT_POSITIVE_INTEGER)
        v = static_cast<T>(o.via.u64);
    else if (o.type == MSGPACK_OBJECT_NEGATIVE_INTEGER)
        v = static_cast<T>(o.via.i64);
    else
        return false;
    return true;
}
bool mcGet(const msgpack_object& o, std::string& v)
{
    if (o.type != MSGPACK_OBJECT_STR)
        return false;
    if (o.via.str.size)
        v.assign(o.via.str.ptr, o.via.str.size);
    return true;
}
bool mcGet(const msgpack_object& o, ItemPtr& item);
template <class T>
bool mcGet(const msgpack_object& o, std::vector<T>& v);
bool mcGet(const msgpack_object& o, std::set<uint64_t>& v)
{
    if (o.type != MSGPACK_OBJECT_ARRAY)
        return false;
    for (uint32_t i = 0; i < o.via.array.size; ++i) {
        uint64_t e = 0;
        if (!mcGet(o.via.array.ptr[i], e))
            return false;
        v.insert(e);
    }
    return true;
}
template <class C, class T, std::size_t N>
bool mcGet(const msgpack_object& o, FixedArrayRef<C, T, N>& a);
template <class T>
bool mcGet(const msgpack_object& o, BoolFieldRef<T>& b)
{
    bool v = false;
    if (!mcGet(o, v))
        return false;
    *b.value = v;
    return true;
}
template <class T, std::enable_if_t<detail::IsRecord<T>::value, int> = 0>
bool mcGet(const msgpack_object& o, T& record);

struct McReader {
    const msgpack_object& array;
    bool ok = true;
    template <class... Fs>
    void operator()(Fs&&... fs)
    {
        if (array.type != MSGPACK_OBJECT_ARRAY || array.via.array.size < sizeof...(Fs)) {
            ok = false;
            return;
        }
        uint32_t i = 0;
        ok = (mcGet(array.via.array.ptr[i++], fs) && ...);
    }
};

template <class T>
bool mcGet(const msgpack_object& o, std::vector<T>& v)
{
    if (o.type != MSGPACK_OBJECT_ARRAY)
        return false;
    v.reserve(o.via.array.size);
    for (uint32_t i = 0; i < o.via.array.size; ++i) {
        v.emplace_back();
        if (!mcGet(o.via.array.ptr[i], v.back()))
            return false;
    }
    return true;
}
template <class C, class T, std::size_t N>
bool mcGet(const msgpack_object& o, FixedArrayRef<C, T, N>& a)
{
    if (o.type != MSGPACK_OBJECT_ARRAY)
        return false;
    for (uint32_t i = 0; i < o.via.array.size && i < N; ++i)
        if (!mcGet(o.via.array.ptr[i], a.items[i]))
            return false;
    return true;
}
template <class T, std::enable_if_t<detail::IsRecord<T>::value, int>>
bool mcGet(const msgpack_object& o, T& record)
{
    McReader r{o};
    record.visitFields(r);
    return r.ok;
}
bool mcGet(const msgpack_object& o, ItemPtr& item)
{
    if (o.type == MSGPACK_OBJECT_NIL) {
        item.reset();
        return true;
    }
    if (o.type != MSGPACK_OBJECT_ARRAY || o.via.array.size < 2)
        return false;
    uint64_t tag = 0;
    if (!mcGet(o.via.array.ptr[0], tag))
        return false;
    ItemPtr fresh = CreateItemForTag(tag);
    if (!fresh)
        return false;
    McReader base{o.via.array.ptr[1]};
    base(fresh->ownerId, fresh->templateId, fresh->uniqueId, fresh->stackCount, fresh->baseFlag);
    if (!base.ok)
        return false;
    if (tag == 0) {
        if (o.via.array.size < 3)
            return false;
        auto& e = static_cast<ItemEquipment&>(*fresh);
        McReader part{o.via.array.ptr[2]};
        part(fixedArray<uint64_t>(e.m_jewelProperty), fixedArray<uint64_t>(e.m_randomProperty), e.m_specialProperty,
             e.m_enhancedLevel, e.m_2specialProperty, e.m_starNum, e.m_starAttrType, e.m_starAttrValue);
        if (!part.ok)
            return false;
    }
    item = fresh;
    return true;
}

template <class T>
bool mcUnpackMessage(const char* data, size_t len, msgpack_zone* zone, T& msg)
{
    size_t off = 0;
    msgpack_object obj;
    if (msgpack_unpack(data, len, &off, zone, &obj) != MSGPACK_UNPACK_SUCCESS)
        return false;
    if (obj.type != MSGPACK_OBJECT_ARRAY || obj.via.array.size != 2)
        return false;
    McReader r{obj.via.array.ptr[1]};
    msg.visitFields(r);
    return r.ok;
}

template <class T>
std::vector<char> mcPacked(const T& msg)
{
    msgpack_sbuffer sb;
    msgpack_sbuffer_init(&sb);
    msgpack_packer pk;
    msgpack_packer_init(&pk, &sb, msgpack_sbuffer_write);
    mcPackMessage(&pk, msg);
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
    msgpack_packer_init(&pk, &sb, msgpack_sbuffer_write);
    int64_t bytes = 0;
    for (auto _ : state) {
        msgpack_sbuffer_clear(&sb);
        mcPackMessage(&pk, cd);
        bytes += static_cast<int64_t>(sb.size);
        benchmark::DoNotOptimize(sb.data);
        msgpack_sbuffer_clear(&sb);
        mcPackMessage(&pk, fd);
        bytes += static_cast<int64_t>(sb.size);
        benchmark::DoNotOptimize(sb.data);
        msgpack_sbuffer_clear(&sb);
        mcPackMessage(&pk, ss);
        bytes += static_cast<int64_t>(sb.size);
        benchmark::DoNotOptimize(sb.data);
    }
    state.SetBytesProcessed(bytes);
    msgpack_sbuffer_destroy(&sb);
}

void BM_Unpack_MsgpackC(benchmark::State& state)
{
    std::vector<char> cdb = mcPacked(characterData());
    std::vector<char> fdb = mcPacked(fight());
    std::vector<char> ssb = mcPacked(statusSync());
    msgpack_zone zone;
    msgpack_zone_init(&zone, MSGPACK_ZONE_CHUNK_SIZE);
    int64_t bytes = 0;
    for (auto _ : state) {
        {
            S2C_CharacterData m;
            if (!mcUnpackMessage(cdb.data(), cdb.size(), &zone, m))
                state.SkipWithError("character data did not decode");
            benchmark::DoNotOptimize(m);
            msgpack_zone_clear(&zone);
        }
        {
            S2C_SyncFightData m;
            if (!mcUnpackMessage(fdb.data(), fdb.size(), &zone, m))
                state.SkipWithError("fight did not decode");
            benchmark::DoNotOptimize(m);
            msgpack_zone_clear(&zone);
        }
        {
            S2C_SyncPlayerStatus m;
            if (!mcUnpackMessage(ssb.data(), ssb.size(), &zone, m))
                state.SkipWithError("status sync did not decode");
            benchmark::DoNotOptimize(m);
            msgpack_zone_clear(&zone);
        }
        bytes += static_cast<int64_t>(cdb.size() + fdb.size() + ssb.size());
    }
    state.SetBytesProcessed(bytes);
    msgpack_zone_destroy(&zone);
}

BENCHMARK(BM_Pack_MsgpackC);
BENCHMARK(BM_Unpack_MsgpackC);

#endif // HAVE_MSGPACK_C

// Remembers each benchmark's time per iteration for the closing ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::vector<char> ours = packedBody(characterData());
    std::printf("message mix: character data %zu bytes, fight %zu bytes, status sync %zu bytes\n", ours.size(),
                packedBody(fight()).size(), packedBody(statusSync()).size());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* what, const char* theirs, const char* mine) {
        auto t = reporter.times.find(theirs), m = reporter.times.find(mine);
        if (t != reporter.times.end() && m != reporter.times.end() && m->second > 0)
            std::printf("%s: msgpack-c time / packer time = %.2f (above 1 means ours is faster)\n", what,
                        t->second / m->second);
    };
    ratio("pack", "BM_Pack_MsgpackC", "BM_Pack_Ours");
    ratio("unpack", "BM_Unpack_MsgpackC", "BM_Unpack_Ours");
    benchmark::Shutdown();
    return 0;
}
