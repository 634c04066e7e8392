/*
 * Keeps the guilds, known players, friendships and friend applications the local server answers
 * from; the constructor seeds eight players and two guilds. handle first records the session's
 * character as a known player, then routes JSON messages to handleJson and every other id to
 * handleGuild. Each handler returns false for a message it does not take, leaving it to other
 * handlers. When it takes one, it appends replies to out and marks the Received answered or
 * refused. A player's guild is found by scanning every guild for the role id; joining and founding
 * are refused while the player has one, so a player stays in at most one guild.
 */
#include "tools/gameserver/SocialWorld.h"

#include <algorithm>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Classes/protocol/ItemMessages.h"
#include "tools/gameserver/JsonFields.h"
#include "tools/gameserver/GameWorld.h"
#include "tools/gameserver/ServerFrame.h"
#include "tools/gameserver/Replies.h"
#include "tools/tables/SampleTables.h"

namespace gameserver {

using namespace protocol::game_server;

namespace {

// The sample guild tables: founding needs level 20 and 500 diamonds; a
// guild of level l holds 10 + 5l members and needs l*l*1000 experience.
const uint32_t kFoundLevel = 20;
const uint32_t kFoundDiamonds = 500;
// The level addExp stops at; experience beyond it keeps accumulating in exp.
const uint32_t kMaxGuildLevel = 10;
// The diamond price of opening the boss once the guild's free opening is used.
const uint32_t kBossOpenCrystals = 50;
// The contribution score a member gains per sign-in.
const uint32_t kSignContribution = 10;

// Level 3 holds 25 members and level 5 holds 35; the join request compares the current member
// count against this.
uint32_t memberLimit(uint32_t level) { return 10 + 5 * level; }
// Level 3 needs 9000 experience and level 5 needs 25000; at level 0 the need is 0, so addExp
// always lifts a level-0 guild at once.
uint32_t expForNext(uint32_t level) { return level * level * 1000; }

// The member's career goes out as its post; the shown name keeps the head-picture prefix, and
// displayName converts it where players read it.
SFactionMemberInfo memberInfo(const SocialWorld::Member& m)
{
    SFactionMemberInfo i;
    i.roleId = m.roleId;
    i.score = m.score;
    i.post = m.career;
    i.name = m.name;
    i.level = m.level;
    i.battlePower = m.power;
    return i;
}

// A guild as the lists show it. A member's name carries the number of its
// head picture in front ("1_Ann"); the leader's name goes out as players
// read it, the way the member list shows names.
SFactionInfo listed(const SocialWorld::Guild& g)
{
    SFactionInfo i;
    i.factionId = g.id;
    i.name = g.name;
    i.memberCount = static_cast<uint32_t>(g.members.size());
    i.level = g.level;
    // If several members were presidents, the last one listed would give the name; with none,
    // leaderName stays as the message type leaves it.
    for (const SocialWorld::Member& m : g.members)
        if (m.career == FACTION_CAREER_PRESIDENT)
            i.leaderName = memberInfo(m).displayName();
    return i;
}

S2C_FactionBossBattleInfo bossInfo(const SocialWorld::Guild& g, const SocialWorld::Member& m)
{
    S2C_FactionBossBattleInfo b;
    b.bossLevel = g.bossLevel;
    // The low 20 bits carry the member's score, capped at 0xFFFFF (1048575) so it cannot spill
    // into the bits above, which carry 100.
    b.contribution = (100u << 20) | (std::min(m.score, 0xFFFFFu));
    // A boss that is open (state 1 or 2) always reports 1800 seconds left; a closed one reports 0.
    b.timeLeft = g.bossState == 0 ? 0 : 1800;
    b.bossHp = g.bossHp;
    b.bossHpMax = g.bossHpMax;
    b.state = g.bossState;
    b.encourageCount = g.bossCheers;
    return b;
}

// Several levels can be gained at once, each consuming its own need. Example: level 3 with 8950
// exp plus 100 reaches 9050, which meets 9000, leaving level 4 with 50 exp, which is short of
// 16000.
void addExp(SocialWorld::Guild& g, uint32_t exp)
{
    g.exp += exp;
    while (g.level < kMaxGuildLevel && g.exp >= expForNext(g.level)) {
        g.exp -= expForNext(g.level);
        ++g.level;
    }
}

std::string str(uint64_t v) { return std::to_string(v); }

} // namespace

std::vector<SFactionShopItem> SocialWorld::shopItems()
{
    using namespace tables::sample;
    std::vector<SFactionShopItem> items;
    // Each row is template id, buy limit per member and price in contribution score; purchases are
    // counted against the limit per guild and role in bought.
    const uint32_t offer[][3] = {{kSupplementBase + 1, 5, 20}, {kSupplementBase + 2, 3, 40}, {kMiscBase + 1, 2, 60},
                                 {kMiscBase + 2, 2, 80},       {kGemBase + 11, 1, 150}};
    for (const auto& o : offer) {
        SFactionShopItem i;
        i.itemTemplateId = o[0];
        i.buyLimit = o[1];
        i.price = o[2];
        items.push_back(i);
    }
    return items;
}

// Guild ids start at 2^32 + 1, so every id splits into a high half of 1 and a low half counting
// from 1. This is how C2S_FactionSearch's idHigh and idLow address them: the first guild is
// 4294967297, or 1-1.
SocialWorld::SocialWorld() : m_nextGuildId((uint64_t(1) << 32) | 1)
{
    // Players of the server's own: guild members, people to befriend.
    const char* const names[] = {"Ann", "Bo", "Cy", "Di", "Ed", "Fay", "Gus", "Hal"};
    // Uids 100 to 107 with levels 15 to 50 in steps of 5, battle power 900 to 4050 in steps of
    // 450, race cycling 0, 1, 2 and sex alternating.
    for (uint64_t i = 0; i < 8; ++i) {
        Player p;
        p.uid = 100 + i;
        p.name = names[i];
        p.level = 15 + static_cast<int>(i) * 5;
        p.power = 900 + static_cast<int>(i) * 450;
        p.race = static_cast<int>(i % 3);
        p.sex = static_cast<int>(i % 2);
        m_players[p.uid] = p;
    }
    // Founds a seeded guild from player uids; the first uid becomes president, the second vice
    // president and the rest civilians.
    auto found = [&](const char* name, uint32_t level, const std::vector<uint64_t>& uids) {
        Guild g;
        g.id = m_nextGuildId++;
        g.name = name;
        g.level = level;
        // Each seeded guild starts a third of the way to its next level: 3000 of 9000 at level 3.
        g.exp = expForNext(level) / 3;
        g.notice = std::string("Welcome to ") + name;
        // The smaller guild takes anyone, the larger asks for battle power.
        g.joinCondition = uids.size() > 3 ? 500 : 0;
        for (size_t i = 0; i < uids.size(); ++i) {
            const Player& p = m_players[uids[i]];
            Member m;
            m.roleId = p.uid;
            // The head-picture number is the race plus one, so Ann (race 0) is listed as 1_Ann.
            m.name = str(p.race + 1) + "_" + p.name;
            m.career = i == 0 ? FACTION_CAREER_PRESIDENT : i == 1 ? FACTION_CAREER_VICE_PRESIDENT : FACTION_CAREER_CIVILIAN;
            m.level = static_cast<uint32_t>(p.level);
            m.power = static_cast<uint32_t>(p.power);
            // Scores fall with the position: in a guild of three they are 300, 200 and 100.
            m.score = 100 * static_cast<uint32_t>(uids.size() - i);
            g.members.push_back(m);
            // Seeded boss damage is 5000 divided by the position plus one: 5000, 2500, 1666 and so
            // on.
            g.bossDamage[p.uid] = 5000 / static_cast<uint32_t>(i + 1);
        }
        m_guilds[g.id] = g;
    };
    // Iron Wolves hold Ann, Bo and Cy and take anyone; Silver Bears hold Di, Ed, Fay and Gus and
    // need 500 battle power; Hal (107) starts in no guild.
    found("Iron Wolves", 3, {100, 101, 102});
    found("Silver Bears", 5, {103, 104, 105, 106});
    // Two of them already know each other.
    m_friends[100].insert(101);
    m_friends[101].insert(100);
}

// A linear scan over every guild; the pointer stays valid only until that guild is erased from
// m_guilds.
const SocialWorld::Guild* SocialWorld::guildOf(uint64_t roleId) const
{
    for (const auto& g : m_guilds)
        for (const Member& m : g.second.members)
            if (m.roleId == roleId)
                return &g.second;
    return nullptr;
}

// Like guildOf but writable, and it also hands back the matching member through member when that
// is not null.
SocialWorld::Guild* SocialWorld::guildOfMutable(uint64_t roleId, Member** member)
{
    for (auto& g : m_guilds)
        for (Member& m : g.second.members)
            if (m.roleId == roleId) {
                if (member)
                    *member = &m;
                return &g.second;
            }
    return nullptr;
}

// Reads without inserting: a player with no entry gets a static empty set, so m_friends does not
// grow here.
const std::set<uint64_t>& SocialWorld::friendsOf(uint64_t uid) const
{
    static const std::set<uint64_t> none;
    auto it = m_friends.find(uid);
    return it == m_friends.end() ? none : it->second;
}

// The faction fields are cleared before the lookup, so a character that has left or lost its guild
// goes out with none.
void SocialWorld::fillCharacter(S2C_CharacterData& c)
{
    seePlayer(c);
    const uint64_t role = c.playerFullData.playerBaseData.roleId;
    c.factionId = 0;
    c.factionCareer = 0;
    c.factionName.clear();
    if (const Guild* g = guildOf(role)) {
        c.factionId = g->id;
        c.factionName = g->name;
        for (const Member& m : g->members)
            if (m.roleId == role)
                c.factionCareer = m.career;
    }
}

// Inserts or overwrites the entry under the character's role id, so the friends lists and the
// battle-power ranking follow the player's latest level and power.
void SocialWorld::seePlayer(const S2C_CharacterData& c)
{
    const SPlayerBaseData& b = c.playerFullData.playerBaseData;
    Player& p = m_players[b.roleId];
    p.uid = b.roleId;
    p.name = b.name;
    p.level = static_cast<int>(b.level);
    p.power = static_cast<int>(c.playerStatus.abilityData[ABILITY_TYPE_BATTLE_POWER]);
    p.race = static_cast<int>(b.race);
    p.sex = static_cast<int>(b.sex);
}

// seePlayer runs before any routing, so even a message no handler takes updates the known player.
bool SocialWorld::handle(Session& s, uint64_t id, const std::string& bytes, uint32_t bodyStart,
                         std::vector<Reply>* out, Received* received)
{
    seePlayer(s.character);
    if (id == C2S_JsonMsg::kMsgId) {
        C2S_JsonMsg m;
        // A JSON body that does not decode leaves the message to other handlers instead of marking
        // it.
        if (!decodeBody(bytes, bodyStart, m))
            return false;
        return handleJson(s, m.json, out, received);
    }
    return handleGuild(s, id, bytes, bodyStart, out, received);
}

bool SocialWorld::handleGuild(Session& s, uint64_t id, const std::string& bytes, uint32_t bodyStart,
                              std::vector<Reply>* out, Received* received)
{
    S2C_CharacterData& c = s.character;
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    const uint64_t role = b.roleId;
    Member* me = nullptr;
    // mine and me are looked up once, before any change; they point into m_guilds and are used for
    // every membership check below.
    Guild* mine = guildOfMutable(role, &me);
    // Both lambdas return true, so a case can refuse and report the message as taken in one
    // statement.
    auto notInGuild = [&]() {
        out->push_back(refusal(received, "You are in no guild"));
        return true;
    };
    auto noRight = [&]() {
        out->push_back(refusal(received, "Not allowed"));
        return true;
    };
    auto sendList = [&](const std::vector<const Guild*>& list) {
        S2C_FactionInfoList r;
        for (const Guild* g : list)
            r.factions.push_back(listed(*g));
        out->push_back(reply(r, "S2C_FactionInfoList(45) " + str(r.factions.size()) + " guilds"));
    };
    auto allGuilds = [&]() {
        std::vector<const Guild*> list;
        for (const auto& g : m_guilds)
            list.push_back(&g.second);
        return list;
    };
    auto sendBase = [&](const Guild& g) {
        S2C_FactionDataBase r;
        r.info.factionId = g.id;
        r.info.name = g.name;
        r.info.level = g.level;
        r.info.announcement = g.notice;
        r.info.exp = g.exp;
        r.info.memberCount = static_cast<uint32_t>(g.members.size());
        r.info.joinCondition = g.joinCondition;
        r.info.leaderName = listed(g).leaderName;
        out->push_back(reply(r, "S2C_FactionDataBase(46) " + g.name + " level " + str(g.level)));
    };
    auto sendBoss = [&](const Guild& g) {
        // Dereferences me, so it is called only after the own-guild check further down, where me
        // is set.
        S2C_FactionBossBattleInfo r = bossInfo(g, *me);
        out->push_back(reply(r, "S2C_FactionBossBattleInfo(62) state " + str(static_cast<uint64_t>(g.bossState))));
    };
    auto sendManor = [&](const Guild& g) {
        S2C_SyncFactionBattleHome r;
        r.activeValue = g.active;
        r.powerLevel = g.properties[0];
        r.agilityLevel = g.properties[1];
        r.intellectLevel = g.properties[2];
        r.enduranceLevel = g.properties[3];
        r.state = g.manorState;
        // Only a manor battle in progress (state 2 or above) carries time left and manor id 1.
        r.secondsLeft = g.manorState >= 2 ? 5400 : 0;
        r.manorId = g.manorState >= 2 ? 1 : 0;
        r.encourageCount = g.manorCheers;
        // With no opponent, or an opponent guild that has since been erased, the name is empty and
        // both counts are 0.
        auto o = m_guilds.find(g.opponent);
        r.opponentName = o == m_guilds.end() ? "" : o->second.name;
        r.opponentInfoA = o == m_guilds.end() ? 0 : o->second.level;
        r.opponentInfoB = o == m_guilds.end() ? 0 : static_cast<uint32_t>(o->second.members.size());
        out->push_back(reply(r, "S2C_SyncFactionBattleHome(100) state " + str(g.manorState)));
    };

    switch (id) {
    // The guild list needs no membership and is answered for anyone.
    case C2S_RequestFactionList::kMsgId:
        received->what = "C2S_RequestFactionList(38)";
        sendList(allGuilds());
        received->answer();
        return true;
    case C2S_FactionSearch::kMsgId: {
        C2S_FactionSearch m;
        if (!decodeBody(bytes, bodyStart, m))
            return false;
        // The search id is rebuilt from its two 32-bit halves, matching how guild ids are formed
        // in the constructor.
        const uint64_t wanted = (uint64_t(m.idHigh) << 32) | m.idLow;
        received->what = "C2S_FactionSearch(109) " + str(m.idHigh) + "-" + str(m.idLow);
        auto it = m_guilds.find(wanted);
        if (it == m_guilds.end()) {
            out->push_back(refusal(received, "No such guild"));
            return true;
        }
        sendList({&it->second});
        received->answer();
        return true;
    }
    case C2S_RequestJoinFaction::kMsgId: {
        C2S_RequestJoinFaction m;
        if (!decodeBody(bytes, bodyStart, m))
            return false;
        received->what = "C2S_RequestJoinFaction(39) guild=" + str(m.factionId);
        auto it = m_guilds.find(m.factionId);
        const uint32_t power = c.playerStatus.abilityData[ABILITY_TYPE_BATTLE_POWER];
        // The checks run in order: already in a guild or no such guild, then the guild full at its
        // level's limit, then battle power below the join condition.
        if (mine || it == m_guilds.end())
            out->push_back(refusal(received, "Cannot join"));
        else if (it->second.members.size() >= memberLimit(it->second.level))
            out->push_back(refusal(received, "The guild is full"));
        else if (power < it->second.joinCondition)
            out->push_back(refusal(received, "Battle power too low"));
        else {
            Member n;
            n.roleId = role;
            n.name = str(b.race + 1) + "_" + b.name;
            n.level = b.level;
            n.power = power;
            it->second.members.push_back(n);
            c.factionId = it->second.id;
            c.factionCareer = 0;
            S2C_RequestJoinFaction r;
            r.factionId = it->second.id;
            out->push_back(reply(r, "S2C_RequestJoinFaction(53) joined " + it->second.name));
            received->answer();
        }
        return true;
    }
    case C2S_CreateFaction::kMsgId: {
        C2S_CreateFaction m;
        if (!decodeBody(bytes, bodyStart, m))
            return false;
        received->what = "C2S_CreateFaction(37) name=" + m.name;
        S2C_CreateFaction r;
        r.name = m.name;
        // The name must match exactly, byte for byte, to count as taken.
        bool taken = false;
        for (const auto& g : m_guilds)
            taken = taken || g.second.name == m.name;
        // The checks run in order: already a member elsewhere, level under 20, fewer than 500
        // diamonds, then name length, then a taken name. The first failing check sets the result
        // code.
        if (mine)
            r.result = CREATE_FACTION_RESULT_MEMBER_OF_ANOTHER_FACTION;
        else if (b.level < kFoundLevel)
            r.result = CREATE_FACTION_RESULT_NOT_ENOUGH_LEVEL;
        else if (b.cristal < kFoundDiamonds)
            r.result = CREATE_FACTION_RESULT_NOT_ENOUGH_MONEY;
        else if (m.name.empty() || m.name.size() > 21)
            r.result = CREATE_FACTION_RESULT_NAME_TOO_LONG;
        else if (taken)
            r.result = CREATE_FACTION_RESULT_NAME_DUPLICATE;
        else {
            Guild g;
            g.id = m_nextGuildId++;
            g.name = m.name;
            Member n;
            n.roleId = role;
            n.name = str(b.race + 1) + "_" + b.name;
            n.career = FACTION_CAREER_PRESIDENT;
            n.level = b.level;
            n.power = c.playerStatus.abilityData[ABILITY_TYPE_BATTLE_POWER];
            g.members.push_back(n);
            // The guild is stored before the diamonds are taken; the diamond sync is queued ahead
            // of the S2C_CreateFaction result.
            m_guilds[g.id] = g;
            b.cristal -= kFoundDiamonds;
            c.factionId = g.id;
            c.factionCareer = FACTION_CAREER_PRESIDENT;
            r.result = CREATE_FACTION_RESULT_OK;
            r.factionId = g.id;
            S2C_SyncPlayerStatus sync;
            sync.props.push_back(PropModify{});
            sync.props.back().propType = SYNC_PROP_TYPE_cristal;
            sync.props.back().value = b.cristal;
            out->push_back(reply(sync, "S2C_SyncPlayerStatus(13) cristal=" + str(b.cristal)));
        }
        // The result goes out on success and on refusal alike, so the client always learns the
        // code.
        out->push_back(reply(r, "S2C_CreateFaction(44) result=" + str(r.result)));
        if (r.result == CREATE_FACTION_RESULT_OK)
            received->answer();
        else
            received->refuse("the guild cannot be founded, result " + str(r.result));
        return true;
    }
    case C2S_JsonMsg::kMsgId:
        return false;
    default:
        break;
    }

    // The rest concern the player's own guild.
    static const std::set<uint64_t> ownGuildIds = {
        C2S_RequestFactionBaseData::kMsgId, C2S_FactionSign::kMsgId, C2S_RequestMemberList::kMsgId,
        C2S_FactionExit::kMsgId, C2S_FactionAppoint::kMsgId, C2S_FactionKickOut::kMsgId,
        C2S_FactionChangeAnnouncement::kMsgId, C2S_FactionSetJoinCondition::kMsgId, C2S_RequestFactionRankList::kMsgId,
        C2S_RequestFactionShop::kMsgId, C2S_BuyFactionShopItem::kMsgId, C2S_FactionOpenBossBattle::kMsgId,
        C2S_FactionJoinBossBattle::kMsgId, C2S_FactionBossBattleEncourage::kMsgId, C2S_FactionBossDamageRank::kMsgId,
        C2S_FactionBattleHome::kMsgId, C2S_FactionPropertyLevelUp::kMsgId, C2S_FactionBattleSearch::kMsgId,
        C2S_FactionBattleChallenge::kMsgId, C2S_FactionBattleJoin::kMsgId, C2S_FactionBattleEncourage::kMsgId,
        C2S_UseItemByTemplate::kMsgId};
    if (!ownGuildIds.count(id))
        return false;
    if (id == C2S_UseItemByTemplate::kMsgId) {
        C2S_UseItemByTemplate m;
        if (!decodeBody(bytes, bodyStart, m) || m.firstValue != 2)
            return false; // only the dismiss request is the guild's
        received->what = "C2S_UseItemByTemplate(18) 2,0: dismiss the guild";
        if (!mine)
            return notInGuild();
        if (me->career != FACTION_CAREER_PRESIDENT)
            return noRight();
        S2C_FactionExit r;
        r.roleId = role;
        r.reason = 3;
        // After this erase, mine and me point at nothing, so only the character and the reply are
        // touched below.
        m_guilds.erase(mine->id);
        c.factionId = 0;
        c.factionCareer = 0;
        out->push_back(reply(r, "S2C_FactionExit(49) the guild is dismissed"));
        received->answer();
        return true;
    }
    // The ranking needs no membership. It is sorted by level, then by experience, both descending;
    // guilds that tie keep their order in m_guilds.
    if (id == C2S_RequestFactionRankList::kMsgId) {
        received->what = "C2S_RequestFactionRankList(55)";
        std::vector<const Guild*> list = allGuilds();
        std::stable_sort(list.begin(), list.end(), [](const Guild* a, const Guild* b) {
            return a->level != b->level ? a->level > b->level : a->exp > b->exp;
        });
        S2C_FactionRankList r;
        for (const Guild* g : list)
            r.factions.push_back(listed(*g));
        out->push_back(reply(r, "S2C_FactionRankList(58) " + str(r.factions.size()) + " guilds"));
        received->answer();
        return true;
    }
    // A generic description that each case below replaces; it stays in the log only when a case's
    // body fails to decode and the message is left untaken.
    received->what = "guild request id " + str(id);
    if (!mine)
        return notInGuild();
    Guild& g = *mine;
    const bool leader = me->career == FACTION_CAREER_PRESIDENT;
    // officer covers every career but civilian, the leader included.
    const bool officer = me->career != FACTION_CAREER_CIVILIAN;

    switch (id) {
    case C2S_RequestFactionBaseData::kMsgId:
        received->what = "C2S_RequestFactionBaseData(40)";
        sendBase(g);
        sendBoss(g);
        received->answer();
        return true;
    case C2S_FactionSign::kMsgId:
        received->what = "C2S_FactionSign(47)";
        // A second sign-in is refused while signedIn stays set for the member.
        if (me->signedIn) {
            out->push_back(refusal(received, "Already signed in today"));
            return true;
        }
        me->signedIn = true;
        me->score += kSignContribution;
        // A sign-in gives the member 10 score and the guild 100 experience, which can raise its
        // level through addExp.
        addExp(g, 100);
        out->push_back(prompt("Signed in"));
        sendBase(g);
        received->answer();
        return true;
    case C2S_RequestMemberList::kMsgId: {
        received->what = "C2S_RequestMemberList(41)";
        S2C_FactionMemberList r;
        for (const Member& m : g.members)
            r.members.push_back(memberInfo(m));
        out->push_back(reply(r, "S2C_FactionMemberList(47) " + str(r.members.size()) + " members"));
        received->answer();
        return true;
    }
    case C2S_FactionExit::kMsgId: {
        received->what = "C2S_FactionExit(43)";
        // The leader may leave only as the last member; that last departure erases the guild
        // itself.
        if (leader && g.members.size() > 1) {
            out->push_back(refusal(received, "The leader must hand the guild over first"));
            return true;
        }
        S2C_FactionExit r;
        r.roleId = role;
        if (g.members.size() == 1)
            m_guilds.erase(g.id);
        else
            g.members.erase(std::find_if(g.members.begin(), g.members.end(),
                                         [&](const Member& m) { return m.roleId == role; }));
        c.factionId = 0;
        c.factionCareer = 0;
        out->push_back(reply(r, "S2C_FactionExit(49) left the guild"));
        received->answer();
        return true;
    }
    case C2S_FactionAppoint::kMsgId:
    case C2S_FactionKickOut::kMsgId: {
        const bool kick = id == C2S_FactionKickOut::kMsgId;
        uint64_t target = 0;
        uint32_t post = 0;
        if (kick) {
            C2S_FactionKickOut m;
            if (!decodeBody(bytes, bodyStart, m))
                return false;
            target = m.roleId;
        } else {
            C2S_FactionAppoint m;
            if (!decodeBody(bytes, bodyStart, m))
                return false;
            target = m.roleId;
            post = m.post;
        }
        received->what = std::string(kick ? "C2S_FactionKickOut(51)" : "C2S_FactionAppoint(44)") + " role=" + str(target) +
                         (kick ? "" : " post=" + str(post));
        auto it = std::find_if(g.members.begin(), g.members.end(), [&](const Member& m) { return m.roleId == target; });
        // Only the leader may act, only on another member of the same guild, and only with a post
        // no higher than FACTION_CAREER_PRESIDENT's value; everything else gets the same Not
        // allowed.
        if (!leader || it == g.members.end() || target == role || post > FACTION_CAREER_PRESIDENT)
            return noRight();
        if (kick) {
            // Only the guild's member list changes; the kicked player's own character fields are
            // not touched here.
            g.members.erase(it);
            S2C_FactionKickOut r;
            r.roleId = target;
            out->push_back(reply(r, "S2C_FactionKickOut(56) role=" + str(target)));
            received->answer();
            return true;
        }
        it->career = post;
        S2C_FactionAppoint r;
        r.roleId = target;
        r.post = post;
        out->push_back(reply(r, "S2C_FactionAppoint(50) role=" + str(target) + " post=" + str(post)));
        // Appointing a new president hands the guild over: the old leader's member entry and
        // character both drop to civilian, and a second appoint message tells the client.
        if (post == FACTION_CAREER_PRESIDENT) {
            // The leadership is handed over: the old leader becomes a member.
            for (Member& m : g.members)
                if (m.roleId == role)
                    m.career = FACTION_CAREER_CIVILIAN;
            c.factionCareer = FACTION_CAREER_CIVILIAN;
            S2C_FactionAppoint self;
            self.roleId = role;
            self.post = FACTION_CAREER_CIVILIAN;
            out->push_back(reply(self, "S2C_FactionAppoint(50) role=" + str(role) + " post=0"));
        }
        received->answer();
        return true;
    }
    case C2S_FactionChangeAnnouncement::kMsgId: {
        C2S_FactionChangeAnnouncement m;
        if (!decodeBody(bytes, bodyStart, m))
            return false;
        received->what = "C2S_FactionChangeAnnouncement(42) " + m.announcement;
        if (!officer)
            return noRight();
        g.notice = m.announcement;
        S2C_FactionChangeAnnouncement r;
        r.announcement = g.notice;
        out->push_back(reply(r, "S2C_FactionChangeAnnouncement(48)"));
        received->answer();
        return true;
    }
    case C2S_FactionSetJoinCondition::kMsgId: {
        C2S_FactionSetJoinCondition m;
        if (!decodeBody(bytes, bodyStart, m))
            return false;
        received->what = "C2S_FactionSetJoinCondition(54) " + str(m.minBattlePower);
        if (!officer)
            return noRight();
        g.joinCondition = m.minBattlePower;
        S2C_FactionSetJoinCondition r;
        r.minBattlePower = g.joinCondition;
        out->push_back(reply(r, "S2C_FactionSetJoinCondition(57) " + str(r.minBattlePower)));
        received->answer();
        return true;
    }
    case C2S_RequestFactionShop::kMsgId: {
        received->what = "C2S_RequestFactionShop(58)";
        S2C_FactionShopItems r;
        r.shopKey = 1;
        r.items = shopItems();
        for (SFactionShopItem& i : r.items) {
            // The remaining limit is the offer's limit less what this role has bought from this
            // guild, clamped at 0.
            const uint32_t had = g.bought[role][i.itemTemplateId];
            i.buyLimit = i.buyLimit > had ? i.buyLimit - had : 0;
        }
        r.contribution = me->score;
        out->push_back(reply(r, "S2C_FactionShopItems(51) " + str(r.items.size()) + " items"));
        received->answer();
        return true;
    }
    case C2S_BuyFactionShopItem::kMsgId: {
        C2S_BuyFactionShopItem m;
        if (!decodeBody(bytes, bodyStart, m))
            return false;
        received->what = "C2S_BuyFactionShopItem(46) item=" + str(m.itemTemplateId);
        const std::vector<SFactionShopItem> items = shopItems();
        S2C_BuyFactionShopItem r;
        size_t slot = 0;
        while (slot < items.size() && items[slot].itemTemplateId != m.itemTemplateId)
            ++slot;
        uint32_t& had = g.bought[role][m.itemTemplateId];
        // The result codes in check order: -2 for a wrong shop key or unknown item, -4 for too
        // little contribution, -5 for a reached limit, 1 for a full bag, and 0 for a purchase.
        if (m.shopKey != 1 || slot == items.size())
            r.result = -2;
        else if (me->score < items[slot].price)
            r.result = -4;
        else if (had >= items[slot].buyLimit)
            r.result = -5;
        else if (c.playerPackage.backpack.size() >= b.packageCapacity)
            r.result = 1;
        else {
            me->score -= items[slot].price;
            ++had;
            // The new item's id is one above the largest unique id in the backpack, inventory and
            // warehouse, and never below 900000000.
            uint64_t uid = 900000000;
            for (const auto* list : {&c.playerPackage.backpack, &c.playerPackage.inventory, &c.playerPackage.warehouse})
                for (const ItemPtr& i : *list)
                    uid = std::max(uid, i->uniqueId + 1);
            // Templates below kMiscBase become supplements and all others misc items, the gem
            // offer included.
            ItemPtr item(m.itemTemplateId < tables::sample::kMiscBase ? static_cast<ItemBase*>(new ItemSupplement)
                                                                       : new ItemMisc);
            item->uniqueId = uid;
            item->templateId = m.itemTemplateId;
            item->stackCount = 1;
            c.playerPackage.backpack.push_back(item);
            S2C_SyncPlayerStatus sync;
            ItemModify change;
            change.packageType = PACKAGE_TYPE_BACKPACK;
            change.uniqueId = uid;
            change.item = item;
            sync.items.push_back(change);
            out->push_back(reply(sync, "S2C_SyncPlayerStatus(13) bought item " + str(uid)));
            S2C_FactionShopItem left;
            left.slot = static_cast<uint32_t>(slot);
            left.item = items[slot];
            // The slot update carries the limit left after this purchase: a limit of 5 with 2
            // bought shows 3.
            left.item.buyLimit = items[slot].buyLimit - had;
            out->push_back(reply(left, "S2C_FactionShopItem(95) slot " + str(slot)));
        }
        // The contribution goes out with every result, unchanged when the purchase is refused.
        r.contribution = me->score;
        out->push_back(reply(r, "S2C_BuyFactionShopItem(66) result=" + std::to_string(r.result)));
        if (r.result == 0)
            received->answer();
        else
            received->refuse("the item cannot be bought, result " + std::to_string(r.result));
        return true;
    }
    case C2S_FactionOpenBossBattle::kMsgId: {
        C2S_FactionOpenBossBattle m;
        if (!decodeBody(bytes, bodyStart, m))
            return false;
        received->what = std::string("C2S_FactionOpenBossBattle(62)") + (m.useCrystal ? " with crystals" : "");
        if (!officer)
            return noRight();
        // A boss already open is not reopened; its state is resent and the request counts as
        // answered.
        if (g.bossState != 0) {
            sendBoss(g);
            received->answer();
            return true;
        }
        // The first opening is free. After that, a request without crystals is answered with the
        // 50-crystal price, and one with crystals pays it.
        if (g.freeOpenUsed && !m.useCrystal) {
            S2C_FactionOpenBossTimesLimit r;
            r.crystalCost = kBossOpenCrystals;
            out->push_back(reply(r, "S2C_FactionOpenBossTimesLimit(67) " + str(r.crystalCost)));
            received->answer();
            return true;
        }
        if (g.freeOpenUsed) {
            if (b.cristal < kBossOpenCrystals) {
                out->push_back(refusal(received, "Not enough diamonds"));
                return true;
            }
            b.cristal -= kBossOpenCrystals;
            S2C_SyncPlayerStatus sync;
            sync.props.push_back(PropModify{});
            sync.props.back().propType = SYNC_PROP_TYPE_cristal;
            sync.props.back().value = b.cristal;
            out->push_back(reply(sync, "S2C_SyncPlayerStatus(13) cristal=" + str(b.cristal)));
        }
        g.freeOpenUsed = true;
        g.bossState = 1;
        // Boss hit points scale with the boss level: level 2 gives 200000.
        g.bossHpMax = g.bossHp = 100000 * g.bossLevel;
        g.bossCheers = 0;
        sendBoss(g);
        received->answer();
        return true;
    }
    case C2S_FactionJoinBossBattle::kMsgId:
    case C2S_FactionBossBattleEncourage::kMsgId: {
        const bool join = id == C2S_FactionJoinBossBattle::kMsgId;
        received->what = join ? "C2S_FactionJoinBossBattle(61)" : "C2S_FactionBossBattleEncourage(74)";
        if (g.bossState == 0) {
            out->push_back(refusal(received, "The boss is not open"));
            return true;
        }
        if (join) {
            // The member's blows: a tenth of the battle power a fight.
            const uint32_t damage = std::min(g.bossHp, std::max(1u, me->power / 10) * (1 + g.bossCheers));
            g.bossHp -= damage;
            g.bossDamage[role] += damage;
            me->score += 5;
            // A fight marks the boss as fought (state 2); the killing blow closes it, raises the
            // boss level and gives the guild 500 experience.
            g.bossState = 2;
            if (g.bossHp == 0) {
                g.bossState = 0;
                ++g.bossLevel;
                addExp(g, 500);
            }
        } else {
            ++g.bossCheers;
        }
        sendBoss(g);
        received->answer();
        return true;
    }
    case C2S_FactionBossDamageRank::kMsgId: {
        received->what = "C2S_FactionBossDamageRank(63)";
        // The total includes the damage of anyone in bossDamage, former members too, so the
        // percentages of current members can add up to less than 100.
        uint64_t total = 0;
        for (const auto& d : g.bossDamage)
            total += d.second;
        S2C_FactionBossDamageRank r;
        // Lines go only to current members who have dealt damage, then are sorted by damage,
        // highest first.
        for (const Member& m : g.members) {
            auto d = g.bossDamage.find(m.roleId);
            if (d == g.bossDamage.end())
                continue;
            SFactionBossBattleRankItem i;
            i.level = m.level;
            i.damage = d->second;
            // Integer percent, rounded down: 5000 of 9166 gives 54.
            i.damagePercent = total ? static_cast<uint32_t>(uint64_t(d->second) * 100 / total) : 0;
            i.name = memberInfo(m).displayName();
            r.ranking.push_back(i);
        }
        std::stable_sort(r.ranking.begin(), r.ranking.end(),
                         [](const SFactionBossBattleRankItem& a, const SFactionBossBattleRankItem& b) {
                             return a.damage > b.damage;
                         });
        out->push_back(reply(r, "S2C_FactionBossDamageRank(63) " + str(r.ranking.size()) + " lines"));
        received->answer();
        return true;
    }
    case C2S_FactionBattleHome::kMsgId:
        received->what = "C2S_FactionBattleHome(117)";
        sendManor(g);
        received->answer();
        return true;
    case C2S_FactionPropertyLevelUp::kMsgId: {
        C2S_FactionPropertyLevelUp m;
        if (!decodeBody(bytes, bodyStart, m))
            return false;
        received->what = "C2S_FactionPropertyLevelUp(118) " + str(m.property);
        // Only the leader may level one of the four properties, numbered 0 to 3.
        if (!leader || m.property > 3)
            return noRight();
        // The price is 10 times the current level, so a property at level 0 rises for free.
        const uint32_t cost = 10 * g.properties[m.property];
        if (g.active < cost) {
            out->push_back(refusal(received, "Not enough activity"));
            return true;
        }
        g.active -= cost;
        ++g.properties[m.property];
        sendManor(g);
        received->answer();
        return true;
    }
    case C2S_FactionBattleSearch::kMsgId:
    case C2S_FactionBattleChallenge::kMsgId: {
        const bool search = id == C2S_FactionBattleSearch::kMsgId;
        received->what = search ? "C2S_FactionBattleSearch(119)" : "C2S_FactionBattleChallenge(120)";
        // Searching is allowed in manor states 0 and 1, a challenge only in state 1, the state a
        // search sets, and either only by the leader.
        if (!leader || g.manorState > 1 || (!search && g.manorState != 1))
            return noRight();
        if (search) {
            // The next guild after the last opponent (round again from the
            // first), never the own one.
            uint64_t next = 0;
            for (const auto& o : m_guilds)
                if (o.first != g.id && o.first > g.opponent) {
                    next = o.first;
                    break;
                }
            for (const auto& o : m_guilds)
                if (next == 0 && o.first != g.id)
                    next = o.first;
            if (next == 0) {
                out->push_back(refusal(received, "No opponent"));
                return true;
            }
            g.opponent = next;
            g.manorState = 1;
        } else {
            // A challenge starts the battle (state 3), resets the cheers and sends the battle
            // event before the manor state.
            g.manorState = 3;
            g.manorCheers = 0;
            S2C_FactionBattleEventNotify event;
            out->push_back(reply(event, "S2C_FactionBattleEventNotify(103)"));
        }
        sendManor(g);
        received->answer();
        return true;
    }
    case C2S_FactionBattleJoin::kMsgId:
    case C2S_FactionBattleEncourage::kMsgId: {
        const bool join = id == C2S_FactionBattleJoin::kMsgId;
        received->what = join ? "C2S_FactionBattleJoin(121)" : "C2S_FactionBattleEncourage(122)";
        // Joining is refused before state 3; once in, each join adds 5 activity, which pays for
        // property levels.
        if (join && g.manorState < 3) {
            out->push_back(refusal(received, "The battle has not started"));
            return true;
        }
        if (join) {
            g.active += 5;
            out->push_back(prompt("Already in the battle"));
        } else {
            ++g.manorCheers;
        }
        sendManor(g);
        received->answer();
        return true;
    }
    default:
        return false;
    }
}

// --- Friends ------------------------------------------------------------------------

std::string SocialWorld::friendReply(const std::string& type, const std::string& body) const
{
    // Built by plain concatenation, so type must be a fixed name and body ready-made JSON members
    // without the outer braces.
    return "{\"ptype\":\"friends\",\"data\":{\"type_\":\"" + type + "\"" + (body.empty() ? "" : "," + body) + "}}";
}

bool SocialWorld::handleJson(Session& s, const std::string& json, std::vector<Reply>* out, Received* received)
{
    rapidjson::Document d;
    parseBounded(d, json);
    // Text that is not a JSON object with a string ptype is left to other handlers.
    if (d.HasParseError() || !d.IsObject() || !d.HasMember("ptype") || !d["ptype"].IsString())
        return false;
    const std::string ptype = d["ptype"].GetString();
    // A missing or non-string field reads as an empty string.
    auto text = [&](const char* key) {
        return d.HasMember(key) && d[key].IsString() ? std::string(d[key].GetString()) : std::string();
    };
    auto send = [&](const std::string& body, const std::string& what) {
        S2C_JsonMsg r;
        r.json = body;
        out->push_back(reply(r, "S2C_JsonMsg(99) " + what));
    };
    const uint64_t me = s.character.playerFullData.playerBaseData.roleId;
    // Answers the JSON request for the guild list with the same binary list message that
    // C2S_RequestFactionList gets.
    if (ptype == "query_fct_lst") {
        received->what = "C2S_JsonMsg(116) " + json;
        S2C_FactionInfoList r;
        for (const auto& g : m_guilds)
            r.factions.push_back(listed(g.second));
        out->push_back(reply(r, "S2C_FactionInfoList(45) " + str(r.factions.size()) + " guilds"));
        received->answer();
        return true;
    }
    // Any other ptype is left untaken, without setting what.
    if (ptype != "friends")
        return false;
    received->what = "C2S_JsonMsg(116) " + json;

    // Rank: the place by battle power among every player the server knows.
    std::vector<const Player*> byPower;
    for (const auto& p : m_players)
        byPower.push_back(&p.second);
    std::stable_sort(byPower.begin(), byPower.end(), [](const Player* a, const Player* b) { return a->power > b->power; });
    // The rank is one-based, and -1 for a uid the server does not know.
    auto rankOf = [&](uint64_t uid) {
        for (size_t i = 0; i < byPower.size(); ++i)
            if (byPower[i]->uid == uid)
                return static_cast<int>(i) + 1;
        return -1;
    };
    auto item = [&](rapidjson::Writer<rapidjson::StringBuffer>& w, const Player& p, bool rank) {
        w.StartObject();
        w.Key("UId");
        w.Uint64(p.uid);
        w.Key("Name");
        w.String(p.name.c_str(), static_cast<rapidjson::SizeType>(p.name.size()));
        w.Key("Level");
        w.Int(p.level);
        w.Key("Power");
        w.Int(p.power);
        w.Key("Race");
        w.Int(p.race);
        w.Key("Sex");
        w.Int(p.sex);
        if (rank) {
            w.Key("Rank");
            w.Int(rankOf(p.uid));
        }
        w.EndObject();
    };
    // Uids with no known player are skipped; the result is the member text "items":[...] for
    // friendReply's body.
    auto list = [&](const std::vector<uint64_t>& uids, bool rank) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
        w.StartArray();
        for (uint64_t uid : uids) {
            auto p = m_players.find(uid);
            if (p != m_players.end())
                item(w, p->second, rank);
        }
        w.EndArray();
        return std::string("\"items\":") + buffer.GetString();
    };
    // A friends request's outcome: 0 done, anything else refused.
    auto result = [&](int ret) {
        if (ret == 0)
            received->answer();
        else
            received->refuse("friends request result " + std::to_string(ret));
        send(friendReply("retmsg", "\"ret\":" + std::to_string(ret)), "retmsg " + std::to_string(ret));
    };
    // Friendship is kept both ways, and any application between the two, in either direction, is
    // dropped.
    auto befriend = [&](uint64_t a, uint64_t b) {
        m_friends[a].insert(b);
        m_friends[b].insert(a);
        m_applications[a].erase(b);
        m_applications[b].erase(a);
    };
    // Players of the server's own answer applications at once.
    auto apply = [&](uint64_t to) {
        if (to == me || !m_players.count(to))
            return result(2);
        if (friendsOf(me).count(to))
            return result(3);
        // Uids below 4096, the server's own players among them, befriend at once; others receive
        // an application stored under the target's uid.
        if (to < 4096)
            befriend(me, to);
        else
            m_applications[to].insert(me);
        result(0);
    };
    const std::string type = text("type_");
    // The main list carries each friend's rank and the requester's own rank as myrank.
    if (type == "mainlist") {
        const std::set<uint64_t>& f = friendsOf(me);
        send(friendReply("mainlist", list(std::vector<uint64_t>(f.begin(), f.end()), true) +
                                         ",\"myrank\":" + std::to_string(rankOf(me))),
             "friends mainlist " + str(f.size()));
        received->answer();
        return true;
    }
    if (type == "tuijian") {
        // The recommendations last shown to this player are remembered, so an add index refers to
        // that list: add "2" applies to the third player shown.
        std::vector<uint64_t>& shown = m_lastRecommended[me];
        if (d.HasMember("add")) {
            const std::string add = text("add");
            // An empty add turns into an index one past the end and so gets result 1.
            const size_t i = add.empty() ? shown.size() : static_cast<size_t>(std::strtoul(add.c_str(), nullptr, 10));
            if (i < shown.size())
                apply(shown[i]);
            else
                result(1);
            return true;
        }
        shown.clear();
        // Up to six players in m_players' order, skipping oneself and existing friends.
        for (const auto& p : m_players)
            if (p.first != me && !friendsOf(me).count(p.first) && shown.size() < 6)
                shown.push_back(p.first);
        send(friendReply("tuijian", list(shown, false)), "friends tuijian " + str(shown.size()));
        received->answer();
        return true;
    }
    if (type == "applylist") {
        if (d.HasMember("agree")) {
            // A uid that is not a number reads as 0, and is refused unless an application from uid
            // 0 exists.
            const uint64_t from = std::strtoull(text("uid").c_str(), nullptr, 10);
            if (!m_applications[me].count(from)) {
                result(1);
                return true;
            }
            // Only the exact text "true" agrees; any other value declines and drops the
            // application.
            if (text("agree") == "true")
                befriend(me, from);
            else
                m_applications[me].erase(from);
            result(0);
            return true;
        }
        const std::set<uint64_t>& a = m_applications[me];
        send(friendReply("applylist", list(std::vector<uint64_t>(a.begin(), a.end()), false)), "friends applylist");
        received->answer();
        return true;
    }
    if (type == "search") {
        const std::string typed = text("uid");
        // Only 1 to 20 decimal digits are read as a uid; anything else searches for uid 0.
        const bool digits = !typed.empty() && typed.size() <= 20 &&
                            std::all_of(typed.begin(), typed.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
        const uint64_t uid = digits ? std::strtoull(typed.c_str(), nullptr, 10) : 0;
        auto p = m_players.find(uid);
        if (p == m_players.end()) {
            result(4);
            return true;
        }
        if (text("apply") == "true") {
            apply(uid);
            return true;
        }
        const Player& found = p->second;
        // The name is written through the JSON writer, so quotes and control characters in it are
        // escaped.
        rapidjson::StringBuffer name;
        rapidjson::Writer<rapidjson::StringBuffer> w(name);
        w.String(found.name.c_str(), static_cast<rapidjson::SizeType>(found.name.size()));
        const std::set<uint64_t>& a = m_applications[me];
        // The search reply also carries the requester's pending applications as its items.
        send(friendReply("search", "\"name\":" + std::string(name.GetString()) + ",\"level\":" + std::to_string(found.level) +
                                       ",\"race\":" + std::to_string(found.race) + ",\"sex\":" +
                                       std::to_string(found.sex) + ",\"uid\":" + str(found.uid) + "," +
                                       list(std::vector<uint64_t>(a.begin(), a.end()), false)),
             "friends search " + str(uid));
        received->answer();
        return true;
    }
    // An unknown friends type is taken but refused with result 1.
    result(1);
    return true;
}

} // namespace gameserver
