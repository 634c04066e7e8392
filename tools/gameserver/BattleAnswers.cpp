#include "tools/gameserver/BattleAnswers.h"

#include "Classes/protocol/AccountMessages.h"
#include "tools/gameserver/ServerFrame.h"
#include "tools/tables/SampleTables.h"

namespace gameserver {

using namespace protocol::game_server;

namespace {

// The sample VIP table's quick fights a day of a level.
unsigned int quickFightAllowance(unsigned int vip)
{
    return 3 + vip;
}

SFightObjData fighter(const std::string& name, uint32_t objId, uint32_t look, uint32_t level, uint32_t hp, uint32_t mp)
{
    SFightObjData o;
    o.name = name;
    o.objId = objId;
    o.lookId = look;
    o.level = level;
    o.hp = hp;
    o.mp = mp;
    return o;
}

// A short fight the hero wins against two monsters of its level: the hero
// strikes each round, the monsters answer, one misses, the last falls.
S2C_SyncFightData quickFight(const S2C_CharacterData& c)
{
    const SPlayerBaseData& b = c.playerFullData.playerBaseData;
    const uint32_t level = b.level ? b.level : 1;
    const uint32_t hp = c.playerStatus.abilityData[ABILITY_TYPE_HP_MAX] ? c.playerStatus.abilityData[ABILITY_TYPE_HP_MAX] : 100;
    const uint32_t mp = c.playerStatus.abilityData[ABILITY_TYPE_MP_MAX];
    const uint32_t damage = c.playerStatus.abilityData[ABILITY_TYPE_DAMAGE_MAX] ? c.playerStatus.abilityData[ABILITY_TYPE_DAMAGE_MAX] : 10;
    S2C_SyncFightData f;
    f.ownSide.push_back(fighter(b.name, 1, b.race * 2 + b.sex, level, hp, mp));
    const uint32_t monsterHp = damage * 2;
    f.enemySide.push_back(fighter("Wolf", 101, 101, level, monsterHp, 0));
    f.enemySide.push_back(fighter("Boar", 102, 102, level, monsterHp, 0));
    f.turnBase = 30;
    auto hit = [](uint32_t target, uint32_t value, uint32_t result) {
        SAttackData a;
        a.targetId = target;
        a.value = value;
        a.resultType = result;
        return a;
    };
    auto frame = [](uint32_t round, uint32_t actor, std::vector<SAttackData> attacks) {
        SFightFrameData fr;
        fr.turn = round;
        fr.actorId = actor;
        fr.frameType = FRAME_RESULT_TYPE_FRT_ATTACK;
        fr.attacks = std::move(attacks);
        return fr;
    };
    f.frames.push_back(frame(1, 1, {hit(101, damage, ATTACK_RESULT_TYPE_ART_HIT)}));
    f.frames.push_back(frame(1, 101, {hit(1, hp / 10, ATTACK_RESULT_TYPE_ART_HIT)}));
    f.frames.push_back(frame(1, 102, {hit(1, 0, ATTACK_RESULT_TYPE_ART_MISS)}));
    f.frames.push_back(frame(2, 1, {hit(101, damage, ATTACK_RESULT_TYPE_ART_CRIT)}));
    f.frames.push_back(frame(2, 102, {hit(1, hp / 8, ATTACK_RESULT_TYPE_ART_HIT)}));
    f.frames.push_back(frame(3, 1, {hit(102, monsterHp, ATTACK_RESULT_TYPE_ART_CRIT)}));
    f.fightResult.resultCode = FIGHT_RESULT_TYPE_FRT_WIN;
    f.fightResult.exp = 20 * level;
    f.fightResult.money = 50 * level;
    f.fightResult.waitSteps = 5;
    return f;
}

} // namespace

std::vector<Reply> answerRequestFight(Session& s, const C2S_RequestFight& request, std::string* received)
{
    *received = "C2S_RequestFight(48) type=" + std::to_string(request.fightType) +
                " target=" + std::to_string(request.targetId);
    if (request.fightType != FIGHT_BATTLE_TYPE_FBT_QUICKFIGHT) {
        *received += " (only quick fights are served here; no answer)";
        return {};
    }
    SPlayerBaseData& b = s.character.playerFullData.playerBaseData;
    const unsigned int vip = tables::sample::vipLevelFor(b.totalCharge);
    if (b.quickFightTimes >= quickFightAllowance(vip)) {
        *received += " (all " + std::to_string(quickFightAllowance(vip)) + " quick fights of VIP " +
                     std::to_string(vip) + " used; no fight)";
        return {};
    }
    ++b.quickFightTimes;
    S2C_SyncFightData fight = quickFight(s.character);
    b.exp += fight.fightResult.exp;
    b.money += fight.fightResult.money;
    S2C_SyncPlayerStatus sync;
    for (auto [type, value] : {std::pair<uint32_t, uint64_t>{SYNC_PROP_TYPE_quickFightTimes, b.quickFightTimes},
                               {SYNC_PROP_TYPE_exp, b.exp},
                               {SYNC_PROP_TYPE_money, b.money}}) {
        PropModify p;
        p.propType = type;
        p.value = static_cast<int64_t>(value);
        sync.props.push_back(p);
    }
    return {Reply{packed(sync), "S2C_SyncPlayerStatus(13) quickFightTimes=" + std::to_string(b.quickFightTimes) +
                                    " exp=" + std::to_string(b.exp) + " money=" + std::to_string(b.money)},
            Reply{packed(fight), "S2C_SyncFightData(42) quick fight won against 2 monsters"}};
}

bool answerBattleJson(Session&, const std::string& ptype, std::vector<Reply>* out)
{
    if (ptype != "bfopen_bat") return false;
    // No battleground is running on the local server: a battle of ten
    // minutes with no points yet.
    S2C_JsonMsg open;
    open.json = "{\"ptype\":\"bfopen_bat\",\"data\":{\"time\":600,\"unpoint\":0,\"hdpoint\":0}}";
    out->push_back(Reply{packed(open), "S2C_JsonMsg(99) bfopen_bat time=600"});
    return true;
}

} // namespace gameserver
