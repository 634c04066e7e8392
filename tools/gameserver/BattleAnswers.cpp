#include "tools/gameserver/BattleAnswers.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "Classes/protocol/AccountMessages.h"
#include "tools/gameserver/Experience.h"
#include "tools/gameserver/Replies.h"
#include "tools/gameserver/ServerFrame.h"
#include "tools/tables/SampleTables.h"

namespace gameserver {

using namespace protocol::game_server;

namespace {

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

// The hero's numbers for a fight, with a floor for a starter character
// whose status is still empty.
struct HeroNumbers {
    uint32_t level, hp, mp, damage;
};

HeroNumbers heroNumbers(const S2C_CharacterData& c)
{
    const SPlayerBaseData& b = c.playerFullData.playerBaseData;
    const uint32_t* a = c.playerStatus.abilityData;
    return {b.level ? b.level : 1, a[ABILITY_TYPE_HP_MAX] ? a[ABILITY_TYPE_HP_MAX] : 100, a[ABILITY_TYPE_MP_MAX],
            a[ABILITY_TYPE_DAMAGE_MAX] ? a[ABILITY_TYPE_DAMAGE_MAX] : 10};
}

// A fight the hero wins: round by round the hero strikes the first foe
// standing (every third blow a critical one of half again), and every foe
// still standing strikes back (every third one misses), until the last foe
// falls. The foes' object ids start at 101.
S2C_SyncFightData heroWins(const S2C_CharacterData& c, const std::vector<SFightObjData>& foes, uint32_t exp,
                           uint32_t money, uint32_t waitSeconds)
{
    const SPlayerBaseData& b = c.playerFullData.playerBaseData;
    const HeroNumbers hero = heroNumbers(c);
    S2C_SyncFightData f;
    f.ownSide.push_back(fighter(b.name, 1, b.race * 2 + b.sex, hero.level, hero.hp, hero.mp));
    f.enemySide = foes;
    f.turnBase = 30;
    auto frame = [](uint32_t round, uint32_t actor, uint32_t target, uint32_t value, uint32_t result) {
        SAttackData a;
        a.targetId = target;
        a.value = value;
        a.resultType = result;
        SFightFrameData fr;
        fr.turn = round;
        fr.actorId = actor;
        fr.frameType = FRAME_RESULT_TYPE_FRT_ATTACK;
        fr.attacks.push_back(a);
        return fr;
    };
    std::vector<uint32_t> left;
    for (const SFightObjData& foe : foes) left.push_back(foe.hp);
    uint32_t heroHp = hero.hp, blows = 0, answers = 0;
    for (uint32_t round = 1; round < f.turnBase; ++round) {
        size_t target = 0;
        while (target < left.size() && left[target] == 0) ++target;
        if (target == left.size()) break;
        const bool crit = ++blows % 3 == 0;
        const uint32_t blow = std::min(left[target], crit ? hero.damage + hero.damage / 2 : hero.damage);
        f.frames.push_back(frame(round, 1, foes[target].objId, blow,
                                 crit ? ATTACK_RESULT_TYPE_ART_CRIT : ATTACK_RESULT_TYPE_ART_HIT));
        left[target] -= blow;
        for (size_t i = 0; i < foes.size(); ++i) {
            if (left[i] == 0) continue;
            const bool miss = ++answers % 3 == 0;
            const uint32_t hit = miss ? 0 : std::min(heroHp > 1 ? heroHp - 1 : 0, std::max(1u, hero.hp / 12));
            heroHp -= hit;
            f.frames.push_back(frame(round, foes[i].objId, 1, hit,
                                     miss ? ATTACK_RESULT_TYPE_ART_MISS : ATTACK_RESULT_TYPE_ART_HIT));
        }
    }
    f.fightResult.resultCode = FIGHT_RESULT_TYPE_FRT_WIN;
    f.fightResult.exp = exp;
    f.fightResult.money = money;
    f.fightResult.waitSteps = waitSeconds;
    return f;
}

// A short fight the hero wins against two monsters of its level.
S2C_SyncFightData quickFight(const S2C_CharacterData& c)
{
    const HeroNumbers hero = heroNumbers(c);
    const uint32_t monsterHp = hero.damage * 2;
    return heroWins(c,
                    {fighter("Wolf", 101, 101, hero.level, monsterHp, 0), fighter("Boar", 102, 102, hero.level, monsterHp, 0)},
                    20 * hero.level, 50 * hero.level, 5);
}

// The map the hero fights on: 1 for the first.
uint32_t mapNumber(const SPlayerBaseData& b)
{
    return b.sceneId > 1000000 ? b.sceneId - 1000000 : 1;
}

// Adds a won fight to the hero and to the session's statistics; answers the
// levels the hero gained.
uint32_t creditWin(Session& s, const S2C_SyncFightData& fight)
{
    SPlayerBaseData& b = s.character.playerFullData.playerBaseData;
    const uint32_t levels = gainExperience(s.character, fight.fightResult.exp);
    b.money += fight.fightResult.money;
    StatisticInfo& st = s.battle.statistics;
    ++st.fightCount;
    ++st.winCount;
    st.totalSeconds += replaySeconds(fight);
    st.money += fight.fightResult.money;
    st.exp += fight.fightResult.exp;
    return levels;
}

} // namespace

Reply rewardSync(const S2C_CharacterData& c, bool quiet, uint32_t levelsGained,
                 std::initializer_list<std::pair<uint32_t, uint64_t>> before)
{
    const SPlayerBaseData& b = c.playerFullData.playerBaseData;
    // A new level is news even after an idle fight: the player sees it.
    quiet = quiet && levelsGained == 0;
    S2C_SyncPlayerStatus sync;
    sync.syncFlags = quiet ? 1 : 0;
    std::vector<std::pair<uint32_t, uint64_t>> props(before);
    if (levelsGained) props.push_back({SYNC_PROP_TYPE_level, b.level});
    props.push_back({SYNC_PROP_TYPE_exp, b.exp});
    props.push_back({SYNC_PROP_TYPE_money, b.money});
    for (auto [type, value] : props) {
        PropModify p;
        p.propType = type;
        p.value = static_cast<int64_t>(value);
        sync.props.push_back(p);
    }
    if (levelsGained) {
        for (uint32_t a = 0; a < ABILITY_TYPE_ABILITY_COUNT; ++a) {
            AbilityModify m;
            m.abilityType = a;
            m.value = c.playerStatus.abilityData[a];
            sync.abilities.push_back(m);
        }
    }
    std::string text = std::string("S2C_SyncPlayerStatus(13)") + (quiet ? " quiet" : "");
    for (auto [type, value] : before) text += " prop" + std::to_string(type) + "=" + std::to_string(value);
    if (levelsGained) text += " level=" + std::to_string(b.level);
    return Reply{packed(sync), text + " exp=" + std::to_string(b.exp) + " money=" + std::to_string(b.money)};
}

std::vector<Reply> answerRequestFight(Session& s, const C2S_RequestFight& request, Received* received)
{
    received->what = "C2S_RequestFight(48) type=" + std::to_string(request.fightType) +
                     " target=" + std::to_string(request.targetId);
    if (request.fightType != FIGHT_BATTLE_TYPE_FBT_QUICKFIGHT) {
        received->refuse("not a fight the player can ask for here");
        return {prompt("This fight cannot be started")};
    }
    SPlayerBaseData& b = s.character.playerFullData.playerBaseData;
    const unsigned int vip = tables::sample::vipLevelFor(b.totalCharge);
    if (b.quickFightTimes >= tables::sample::quickFightsADay(vip)) {
        received->refuse("all " + std::to_string(tables::sample::quickFightsADay(vip)) + " quick fights of VIP " +
                         std::to_string(vip) + " used");
        return {prompt("No quick fights left today")};
    }
    ++b.quickFightTimes;
    S2C_SyncFightData fight = quickFight(s.character);
    const uint32_t levels = creditWin(s, fight);
    received->answer();
    return {rewardSync(s.character, false, levels, {{SYNC_PROP_TYPE_quickFightTimes, b.quickFightTimes}}),
            Reply{packed(fight), "S2C_SyncFightData(42) quick fight won against 2 monsters"}};
}

uint32_t replaySeconds(const S2C_SyncFightData& fight)
{
    // One tick a frame, one for the result, then the countdown.
    return static_cast<uint32_t>(fight.frames.size()) + 1 + fight.fightResult.waitSteps;
}

std::vector<Reply> idleFightIfDue(Session& s, std::chrono::steady_clock::time_point now)
{
    if (!s.inGame) return {};
    IdleFightClock& clock = s.battle.idle;
    if (!clock.started) {
        // The first fight comes once the client has built its screens.
        clock.started = true;
        clock.next = now + std::chrono::seconds(IdleFightClock::kFirstAfterSeconds);
        return {};
    }
    if (now < clock.next) return {};
    SPlayerBaseData& b = s.character.playerFullData.playerBaseData;
    const HeroNumbers hero = heroNumbers(s.character);
    const uint32_t map = mapNumber(b);
    const uint32_t monsterHp = hero.damage * (1 + map % 3);
    std::vector<SFightObjData> foes = {fighter("Wolf", 101, 100 + map, hero.level, monsterHp, 0)};
    if (map % 2 == 0) foes.push_back(fighter("Boar", 102, 101 + map, hero.level, monsterHp, 0));
    S2C_SyncFightData fight = heroWins(s.character, foes, 5 * hero.level * static_cast<uint32_t>(foes.size()),
                                       10 * hero.level * static_cast<uint32_t>(foes.size()), IdleFightClock::kWaitSeconds);
    const uint32_t levels = creditWin(s, fight);
    // The next one starts when the client has replayed this one and
    // counted down.
    clock.next = now + std::chrono::seconds(replaySeconds(fight) + 1);
    return {Reply{packed(fight), "S2C_SyncFightData(42) idle fight won against " + std::to_string(foes.size()) +
                                     " monsters in " + std::to_string(fight.frames.size()) + " frames"},
            rewardSync(s.character, true, levels)};
}

std::vector<Reply> bossFight(Session& s, uint32_t sceneId)
{
    const HeroNumbers hero = heroNumbers(s.character);
    const uint32_t map = sceneId > 1000000 ? sceneId - 1000000 : 1;
    // A boss's look is above 10000; it stands alone with the HP of five
    // blows.
    S2C_SyncFightData fight = heroWins(s.character, {fighter("Boss", 101, 10000 + map, hero.level + 2, hero.damage * 5, 50)},
                                       200, 500, IdleFightClock::kWaitSeconds);
    const uint32_t levels = creditWin(s, fight);
    // The idle fights wait for the boss fight's replay.
    s.battle.idle.started = true;
    s.battle.idle.next = std::chrono::steady_clock::now() + std::chrono::seconds(replaySeconds(fight) + 1);
    return {Reply{packed(fight), "S2C_SyncFightData(42) boss of scene " + std::to_string(sceneId) + " beaten in " +
                                     std::to_string(fight.frames.size()) + " frames"},
            rewardSync(s.character, false, levels)};
}

bool answerBattleJson(Session&, const std::string& ptype, Received* received, std::vector<Reply>* out)
{
    if (ptype != "bfopen_bat") return false;
    // No battleground is running on the local server: a battle of ten
    // minutes with no points yet.
    S2C_JsonMsg open;
    open.json = "{\"ptype\":\"bfopen_bat\",\"data\":{\"time\":600,\"unpoint\":0,\"hdpoint\":0}}";
    out->push_back(Reply{packed(open), "S2C_JsonMsg(99) bfopen_bat time=600"});
    received->answer();
    return true;
}

} // namespace gameserver
