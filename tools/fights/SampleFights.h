#pragma once

// Fight messages made up for tests, benchmarks and fuzz seeds: small
// builders for fighters and frames, a long generated fight, and the trip
// through the packer that every server message makes (packed with its id,
// then decoded from the bytes as the dispatcher does).
//
// Header-only.
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/protocol/FightMessages.h"
#include "libmp/mp_packer.h"

namespace fights {

using namespace protocol::game_server;

inline SFightObjData fighter(const std::string& name, uint32_t objId, uint32_t hp, uint32_t mp, uint32_t look = 1,
                             uint32_t findArg = 1)
{
    SFightObjData o;
    o.name = name;
    o.lookId = look;
    o.level = findArg;
    o.hp = hp;
    o.mp = mp;
    o.objId = objId;
    return o;
}

inline SAttackData attack(uint32_t target, uint32_t value, uint32_t result)
{
    SAttackData a;
    a.targetId = target;
    a.value = value;
    a.resultType = result;
    return a;
}

inline SAddFrameBuff buff(uint32_t target, uint32_t buffId, uint32_t rounds)
{
    SAddFrameBuff b;
    b.objId = target;
    b.buffType = buffId;
    b.buffTurns = rounds;
    return b;
}

inline SHpMpData hpmp(uint32_t target, uint32_t value, uint32_t kind)
{
    SHpMpData h;
    h.objId = target;
    h.value = value;
    h.changeType = kind;
    return h;
}

inline SFightFrameData frame(uint32_t round, uint32_t actor, uint32_t kind, uint32_t param = 0,
                             std::vector<SAttackData> attacks = {}, std::vector<SAddFrameBuff> buffs = {},
                             std::vector<SHpMpData> leadIns = {}, std::vector<SHpMpData> afterEffects = {},
                             uint32_t skillTarget = 0)
{
    SFightFrameData f;
    f.turn = round;
    f.actorId = actor;
    f.skillId = param;
    f.skillTargetId = skillTarget;
    f.frameType = kind;
    f.attacks = std::move(attacks);
    f.buffs = std::move(buffs);
    f.hpMpData = std::move(leadIns);
    f.lateHpMpData = std::move(afterEffects);
    return f;
}

// The bytes the server sends for a message: its id, then its fields.
template <class Msg>
std::vector<char> packed(Msg msg)
{
    mp_packer* p = mp_init();
    msg.Pack(p);
    const char* data = nullptr;
    uint32_t length = 0;
    mp_get_buffer(p, &data, &length);
    std::vector<char> bytes(data, data + length);
    mp_free(&p);
    return bytes;
}

// Packs the message and decodes it back from the bytes (throws, like the
// dispatcher, when they do not decode).
template <class Msg>
Msg throughWire(const Msg& msg)
{
    std::vector<char> bytes = packed(msg);
    uint32_t pos = 0;
    uint64_t id = 0;
    if (mp_unpack_uint64(bytes.data(), static_cast<uint32_t>(bytes.size()), &pos, &id) != 0) id = ~0ull;
    Msg out;
    protocol::DecodeMessage(out, static_cast<uint32_t>(id), bytes.data(), bytes.size(), pos);
    return out;
}

// A fight of `rounds` rounds in which each of `perSide` fighters a side acts
// once a round: skill lead-ins, hits, misses and criticals, heals, buffs and
// damage over time, with a round limit that the fight reaches (a draw).
inline S2C_SyncFightData longFight(uint32_t rounds, uint32_t perSide, uint32_t resultCode = 0)
{
    S2C_SyncFightData m;
    for (uint32_t i = 0; i < perSide; ++i) {
        m.ownSide.push_back(fighter("own" + std::to_string(i), 1 + i, 1000000, 100000, i, 10 + i));
        m.enemySide.push_back(fighter("foe" + std::to_string(i), 101 + i, 1000000, 100000, 100 + i, 20 + i));
    }
    m.turnBase = rounds;
    for (uint32_t r = 1; r <= rounds; ++r) {
        for (uint32_t i = 0; i < 2 * perSide; ++i) {
            const bool own = i < perSide;
            const uint32_t actor = own ? 1 + i : 101 + (i - perSide);
            const uint32_t foe = own ? 101 + (i + r) % perSide : 1 + (i + r) % perSide;
            const uint32_t foe2 = own ? 101 + (i + r + 1) % perSide : 1 + (i + r + 1) % perSide;
            switch ((i + r) % 5) {
            case 0:
                m.frames.push_back(frame(r, actor, 0, 1001, {attack(foe, 50, 0), attack(foe2, 80, 2)},
                                         {buff(foe, 1 + r % 6, 2)}, {hpmp(actor, 10, 3)}, {hpmp(actor, 5, 0)}));
                break;
            case 1:
                m.frames.push_back(frame(r, actor, 0, 0, {attack(foe, 0, 1), attack(actor, 30, 3)}));
                break;
            case 2:
                m.frames.push_back(frame(r, actor, 1, r % 2 ? 0 : 16));
                break;
            case 3:
                m.frames.push_back(frame(r, actor, 3, 20, {}, {}, {}, {hpmp(actor, 4, 1)}));
                break;
            default:
                m.frames.push_back(frame(r, actor, 0, 0, {attack(foe, 7, 5), attack(foe2, 9, 6)}, {},
                                         {hpmp(actor, 3, 3), hpmp(foe, 1, 2)}));
                break;
            }
        }
    }
    m.fightResult.resultCode = resultCode;
    m.fightResult.waitSteps = 5;
    return m;
}

} // namespace fights
