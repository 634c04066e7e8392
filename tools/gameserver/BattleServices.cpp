/*
 * Serves a session's battle requests on the local server, both binary messages and JSON ones:
 * skill sets and their order, map changes, boss challenges and sweeps, bought challenges,
 * statistics, the battle settings mask, group-fight teams and the battleground screens.
 * handleBattleMessage switches on the message id and handleBattleJson on the ptype; each returns
 * false when the request is not one of theirs, so the caller can pass it on to another handler. A
 * handled request changes the character's base data or the session's BattleSessionState, pushes
 * its replies onto out, and marks the Received as answered, refused or dropped. Both skill checks
 * read the sample skill table, which is parsed once; boss fights and their rewards come from
 * bossFight and rewardSync.
 */
#include "tools/gameserver/BattleServices.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Classes/protocol/FightMessages.h"
#include "tools/gameserver/BattleAnswers.h"
#include "tools/gameserver/Experience.h"
#include "tools/gameserver/GameWorld.h"
#include "tools/gameserver/Replies.h"
#include "tools/tables/SampleTables.h"

namespace gameserver {

using namespace protocol::game_server;

namespace {

// The JSON writer handed to every jsonNotice callback below.
typedef rapidjson::Writer<rapidjson::StringBuffer> Writer;

// Builds a status sync that sets each given prop to its value, in the order given, with a log text
// that lists each pair as propN=value.
Reply propSync(std::initializer_list<std::pair<SYNC_PROP_TYPE, int64_t>> props)
{
    S2C_SyncPlayerStatus sync;
    std::string text = "S2C_SyncPlayerStatus(13)";
    for (const auto& p : props) {
        PropModify m;
        m.propType = p.first;
        m.value = p.second;
        sync.props.push_back(m);
        text += " prop" + std::to_string(p.first) + "=" + std::to_string(p.second);
    }
    return reply(sync, text);
}

// One skill row of the sample skill table.
struct SkillRow {
    uint32_t race = 0;
    uint32_t level = 0;
};

// Parses the skills.txt sample table once, on the first call, and keeps it for the life of the
// process. Empty lines and lines starting with '$' or '#' are skipped, as are rows with fewer than
// seven tab-separated cells. Column 0 is the skill id, column 1 the race and column 6 the level
// needed. When two rows share an id, the later row replaces the earlier.
const std::map<uint32_t, SkillRow>& skillTable()
{
    static const std::map<uint32_t, SkillRow> rows = [] {
        std::map<uint32_t, SkillRow> out;
        std::istringstream in(tables::sampleTables()["skills.txt"]);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '$' || line[0] == '#') continue;
            std::vector<std::string> cells;
            std::istringstream fields(line);
            std::string cell;
            while (std::getline(fields, cell, '\t')) cells.push_back(cell);
            if (cells.size() < 7) continue;
            SkillRow row;
            row.race = static_cast<uint32_t>(std::stoul(cells[1]));
            row.level = static_cast<uint32_t>(std::stoul(cells[6]));
            out[static_cast<uint32_t>(std::stoul(cells[0]))] = row;
        }
        return out;
    }();
    return rows;
}

// Open skill cells at a level, as the sample cell table gives them.
uint32_t skillCells(uint32_t level)
{
    // Example: level 25 fails the check for 35 and passes the one for 20, so it has 3 open cells.
    // Level 0 has none.
    return level >= 35 ? 4 : level >= 20 ? 3 : level >= 10 ? 2 : level >= 1 ? 1 : 0;
}

// Seconds to the next start of the events, which come round every half
// hour of the wall clock.
uint32_t secondsToNextEvent()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
    // The result runs from 1 to 1800 and is never 0: when the clock is exactly on a half hour,
    // seconds % 1800 is 0 and the wait is a full 1800 seconds.
    return static_cast<uint32_t>(1800 - seconds % 1800);
}

Reply skillReply(const SPlayerBaseData& b)
{
    S2C_SetSkill set;
    // The reply always carries all four slots, empty ones as 0, so the client can redraw its whole
    // bar from it.
    set.skillIds.assign(b.skillSet, b.skillSet + 4);
    std::string text = "S2C_SetSkill(65)";
    for (uint32_t id : set.skillIds) text += " " + std::to_string(id);
    return reply(set, text);
}

// The group-fight lobby screen: the player is never shown as in a fight, and the countdown is the
// one to the next half-hour event.
Reply lobbyReply(const BattleSessionState& st)
{
    S2C_OpenGroupFight open;
    open.inFight = 0;
    open.teamState = st.teamState;
    open.secondsLeft = secondsToNextEvent();
    return reply(open, "S2C_OpenGroupFight(85) team state " + std::to_string(st.teamState) + ", " +
                              std::to_string(open.secondsLeft) + " s to the fight");
}

GroupTeamerInfo memberOf(const S2C_CharacterData& c)
{
    const SPlayerBaseData& b = c.playerFullData.playerBaseData;
    GroupTeamerInfo m;
    m.name = b.name;
    m.roleId = b.roleId;
    // The race is in the hundreds and the sex in the units, so race 2 with sex 1 gives 201. Only
    // filled skill slots are listed.
    m.raceSex = b.race * 100 + b.sex;
    m.battlePower = c.playerStatus.abilityData[ABILITY_TYPE_BATTLE_POWER];
    m.level = b.level;
    for (uint32_t id : b.skillSet)
        if (id) m.skills.push_back(id);
    return m;
}

// Companions of the local server's teams.
std::vector<GroupTeamerInfo> companions()
{
    std::vector<GroupTeamerInfo> out;
    const char* const names[2] = {"Kade", "Lira"};
    for (uint32_t i = 0; i < 2; ++i) {
        GroupTeamerInfo m;
        m.name = names[i];
        // Example: the two companions get role ids ending in 1 and 2, raceSex values 100 and 201,
        // battle power 1600 and 1850, levels 22 and 25, and skills {1101, 1102} and {1201, 1202}.
        m.roleId = 0x2000000000000001ull + i;
        m.raceSex = (i + 1) * 100 + i;
        m.battlePower = 1600 + i * 250;
        m.level = 22 + i * 3;
        m.skills = {1000 + (i + 1) * 100 + 1, 1000 + (i + 1) * 100 + 2};
        out.push_back(m);
    }
    return out;
}

Reply teamReply(const BattleSessionState& st)
{
    S2C_RequestGroupTeamer team;
    team.members = st.team;
    return reply(team, "S2C_RequestGroupTeamer(91) " + std::to_string(team.members.size()) + " members");
}

// Writes a fixed ranking with the player added as a fourth row. The rows are listed in falling
// points, so by points the player is always last. By kills the order becomes Ash 15, Stone 12,
// Mira 9, then the player with 3. The rank field is the row's position after sorting, starting at
// 1. Each name is a borrowed pointer, so self must stay alive until the writer is done.
void writeRank(Writer& w, bool byKills, const std::string& self)
{
    struct Row {
        const char* name;
        uint32_t point, kills, credit, side;
    };
    std::vector<Row> rows = {{"Stone", 420, 12, 300, 100}, {"Ash", 380, 15, 280, 101}, {"Mira", 300, 9, 220, 100}};
    // self.c_str() points into the caller's string, which has to live until the array is written.
    rows.push_back({self.c_str(), 120, 3, 90, 101});
    if (byKills) std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.kills > b.kills; });
    w.StartArray();
    for (size_t i = 0; i < rows.size(); ++i) {
        w.StartObject();
        w.Key("rank");
        w.Uint(static_cast<unsigned>(i + 1));
        w.Key("name");
        w.String(rows[i].name);
        w.Key("point");
        w.Uint(rows[i].point);
        w.Key("tkills");
        w.Uint(rows[i].kills);
        w.Key("credit");
        w.Uint(rows[i].credit);
        w.Key("side");
        w.Uint(rows[i].side);
        w.EndObject();
    }
    w.EndArray();
}

Reply signReply(const BattleSessionState& st)
{
    // The sign-up screen: status is always 1, the "singed" key carries whether the player has
    // signed up, and bfskill lists the kept battleground skills.
    return jsonNotice("bfopen_sign", [&](Writer& w) {
        w.StartObject();
        w.Key("time");
        w.Uint(secondsToNextEvent());
        w.Key("status");
        w.Int(1);
        w.Key("singed");
        w.Int(st.bfSigned ? 1 : 0);
        w.Key("bfskill");
        w.StartArray();
        for (uint32_t id : st.bfSkills) w.Uint(id);
        w.EndArray();
        w.EndObject();
    });
}

} // namespace

// Sends the battleground limits (inspiration cap and bonuses, inspiration cost, sign-up limit and
// minimum power) from the BattlegroundConfig constants. The bfopen request sends this before its
// own answer.
Reply battlegroundConfigNotice()
{
    typedef BattlegroundConfig C;
    return jsonNotice("bf_cfg", [](Writer& w) {
        w.StartObject();
        w.Key("bfenmax");
        w.Uint(C::kMaxInspirations);
        w.Key("bfenffhp");
        w.Uint(C::kHpPerInspiration);
        w.Key("bfenffdam");
        w.Uint(C::kDamagePerInspiration);
        w.Key("bfencost");
        w.Uint(C::kInspirationCost);
        w.Key("bfplimit");
        w.Uint(C::kSignUpLimit);
        w.Key("bfsignpower");
        w.Uint(C::kSignUpPower);
        w.EndObject();
    });
}

bool handleBattleMessage(Session& s, uint64_t id, const std::string& bytes, uint32_t pos, Received* received,
                         std::vector<Reply>& out)
{
    S2C_CharacterData& c = s.character;
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    BattleSessionState& st = s.battle;
    // A message whose body does not decode still counts as handled, so this returns true: the
    // request is dropped with no reply, and no other handler gets it.
    auto bad = [&](const char* name) {
        received->what = std::string(name) + "(" + std::to_string(id) + ")";
        received->drop("its body does not decode");
        return true;
    };
    switch (id) {
    case C2S_SetSkill::kMsgId: {
        C2S_SetSkill m;
        if (!decodeWhole(bytes, pos, m)) return bad("C2S_SetSkill");
        received->what = "C2S_SetSkill(71) " + std::to_string(m.skillIds.size()) + " skills";
        // Skills of the player's race and level, each once, as many as the
        // open cells; anything else refuses the whole set.
        std::vector<uint32_t> set;
        // The whole list is checked before anything is stored. The first bad skill refuses the
        // request and leaves b.skillSet as it was, and the current set is sent back so the client
        // goes back to it. An empty list passes and clears every slot.
        for (uint32_t skill : m.skillIds) {
            auto row = skillTable().find(skill);
            if (row == skillTable().end() || row->second.race != b.race || row->second.level > b.level ||
                std::find(set.begin(), set.end(), skill) != set.end()) {
                received->refuse("skill " + std::to_string(skill) + " is not the player's to set; the set stays");
                out.push_back(skillReply(b));
                return true;
            }
            set.push_back(skill);
        }
        if (set.size() > skillCells(b.level)) {
            received->refuse("more skills than the open cells; the set stays");
            out.push_back(skillReply(b));
            return true;
        }
        // Slots after the accepted skills are set to 0, so a shorter set also clears the old
        // skills that followed it.
        for (size_t i = 0; i < 4; ++i) b.skillSet[i] = i < set.size() ? set[i] : 0;
        received->answer();
        out.push_back(skillReply(b));
        return true;
    }
    case C2S_SetSkillOrder::kMsgId: {
        C2S_SetSkillOrder m;
        if (!decodeWhole(bytes, pos, m)) return bad("C2S_SetSkillOrder");
        received->what = "C2S_SetSkillOrder(75) skill=" + std::to_string(m.skillOrder);
        // Moves the named skill one slot forward by swapping it with the skill before it. Example:
        // with {5, 7, 9, 0} and skillOrder 9 the set becomes {5, 9, 7, 0}. A skill already in slot
        // 0, a skill not in the set, or 0 changes nothing, but the set is still sent back.
        for (size_t i = 1; i < 4; ++i) {
            if (b.skillSet[i] == m.skillOrder && m.skillOrder != 0) {
                std::swap(b.skillSet[i], b.skillSet[i - 1]);
                break;
            }
        }
        received->answer();
        out.push_back(skillReply(b));
        return true;
    }
    case C2S_ChangeMap::kMsgId: {
        C2S_ChangeMap m;
        if (!decodeWhole(bytes, pos, m)) return bad("C2S_ChangeMap");
        received->what = "C2S_ChangeMap(56) scene=" + std::to_string(m.mapId);
        // A map is open up to the highest one reached.
        if (m.mapId < 1000001 || m.mapId - 1000000 > std::max<uint32_t>(b.mapLine, 1)) {
            out.push_back(refusal(received, "This map is not open yet"));
            return true;
        }
        b.sceneId = m.mapId;
        received->answer();
        out.push_back(propSync({{SYNC_PROP_TYPE_sceneId, b.sceneId}}));
        return true;
    }
    case C2S_RequestFight::kMsgId:
    case C2S_DropItem::kMsgId: {
        // A C2S_DropItem is a sweep: it spends one boss challenge like a fight does, but the
        // rewards come at once and no fight is sent.
        const bool sweep = id == C2S_DropItem::kMsgId;
        uint64_t target = 0;
        if (sweep) {
            C2S_DropItem m;
            if (!decodeWhole(bytes, pos, m)) return bad("C2S_DropItem");
            target = m.targetId;
            received->what = "C2S_DropItem(19) sweep scene=" + std::to_string(target);
        } else {
            C2S_RequestFight m;
            if (!decodeWhole(bytes, pos, m)) return bad("C2S_RequestFight");
            target = m.targetId;
            received->what = "C2S_RequestFight(48) type=" + std::to_string(m.fightType) + " target=" + std::to_string(target);
            // Only fight type 1, the boss challenge, is served by this case. Any other type is
            // dropped and the player is told the fight cannot start.
            if (m.fightType != 1) {
                received->drop("only boss challenges are fought here");
                out.push_back(prompt("This fight cannot be started"));
                return true;
            }
        }
        if (b.bossChallengeTimes == 0) {
            out.push_back(refusal(received, "No challenges left today"));
            return true;
        }
        // The challenge is spent before any reward or fight is produced, so the count in every
        // reply is the count after this challenge.
        --b.bossChallengeTimes;
        if (sweep) {
            // A sweep is the boss beaten without a fight to watch.
            b.money += 500;
            const uint32_t levels = gainExperience(s.character, 200);
            ++st.statistics.fightCount;
            ++st.statistics.winCount;
            st.statistics.totalSeconds += 30;
            st.statistics.money += 500;
            st.statistics.exp += 200;
            out.push_back(rewardSync(s.character, false, levels, {{SYNC_PROP_TYPE_bossChallengeTimes, b.bossChallengeTimes}}));
            received->answer();
            return true;
        }
        // The new challenge count goes out first, then bossFight's two replies, the fight and then
        // its rewards, in the order it returns them.
        out.push_back(propSync({{SYNC_PROP_TYPE_bossChallengeTimes, b.bossChallengeTimes}}));
        // The boss fight, to be watched on the battle screen.
        for (Reply& r : bossFight(s, static_cast<uint32_t>(target))) out.push_back(std::move(r));
        received->answer();
        return true;
    }
    case C2S_BuyTimes::kMsgId: {
        C2S_BuyTimes m;
        if (!decodeWhole(bytes, pos, m)) return bad("C2S_BuyTimes");
        received->what = "C2S_BuyTimes(110) type=" + std::to_string(m.buyType);
        const uint32_t cost = 20;
        // Only buy type 0 is sold: one boss challenge for 20 diamonds. A refusal leaves both
        // counts as they were.
        if (m.buyType != 0 || b.cristal < cost) {
            out.push_back(refusal(received, m.buyType != 0 ? "Cannot be bought" : "Not enough diamonds"));
            return true;
        }
        b.cristal -= cost;
        ++b.bossChallengeTimes;
        out.push_back(propSync({{SYNC_PROP_TYPE_cristal, b.cristal},
                                {SYNC_PROP_TYPE_bossChallengeTimes, b.bossChallengeTimes}}));
        received->answer();
        return true;
    }
    case C2S_QueryStatistics::kMsgId: {
        received->what = "C2S_QueryStatistics(57)";
        S2C_AnswerStatistics a;
        a.statistics = st.statistics;
        out.push_back(reply(a, "S2C_AnswerStatistics(59) " + std::to_string(a.statistics.fightCount) + " fights"));
        received->answer();
        return true;
    }
    case C2S_UpdateBattleSet::kMsgId: {
        C2S_UpdateBattleSet m;
        if (!decodeWhole(bytes, pos, m)) return bad("C2S_UpdateBattleSet");
        received->what = "C2S_UpdateBattleSet(72) mask=" + std::to_string(m.battleSet);
        // Only the low six bits are kept, so 0xff is stored as 0x3f. The reply echoes the stored
        // value and not the one requested.
        b.battleSet = m.battleSet & 0x3fu;
        out.push_back(propSync({{SYNC_PROP_TYPE_battleSet, b.battleSet}}));
        received->answer();
        return true;
    }
    case C2S_OpenGroupFight::kMsgId:
        received->what = "C2S_OpenGroupFight(98)";
        out.push_back(lobbyReply(st));
        received->answer();
        return true;
    case C2S_JionGroupTeam::kMsgId:
        received->what = "C2S_JionGroupTeam(100)";
        // The local server has a team with room: the player joins it.
        if (st.teamState == 0) {
            st.teamState = 2;
            st.team = companions();
            st.team.push_back(memberOf(c));
        }
        out.push_back(lobbyReply(st));
        received->answer();
        return true;
    case C2S_CreateGroupTeam::kMsgId:
        received->what = "C2S_CreateGroupTeam(101)";
        // Creating a team only works from teamState 0. It sets teamState 3, with the player as the
        // first member and the leader.
        if (st.teamState == 0) {
            st.teamState = 3;
            st.team = {memberOf(c)};
            // Two players apply at once.
            for (const GroupTeamerInfo& m : companions()) st.team.push_back(m);
        }
        out.push_back(lobbyReply(st));
        received->answer();
        return true;
    case C2S_QuitGroupTeam::kMsgId:
        received->what = "C2S_QuitGroupTeam(102)";
        // Quitting always resets the team, whatever the state was, and the lobby is answered
        // afterwards.
        st.teamState = 0;
        st.team.clear();
        out.push_back(lobbyReply(st));
        received->answer();
        return true;
    case C2S_RequestGroupTeamer::kMsgId:
        received->what = "C2S_RequestGroupTeamer(104)";
        out.push_back(teamReply(st));
        received->answer();
        return true;
    case C2S_KickGroupTeamer::kMsgId: {
        C2S_KickGroupTeamer m;
        if (!decodeWhole(bytes, pos, m)) return bad("C2S_KickGroupTeamer");
        received->what = "C2S_KickGroupTeamer(103) role=" + std::to_string(m.roleId);
        // Only a leader (teamState 3) can kick, and a leader can't kick themself. An unknown role
        // id leaves the team unchanged but is still answered with the member list.
        if (st.teamState != 3 || m.roleId == b.roleId) {
            out.push_back(refusal(received, "Only the leader can kick a member"));
            return true;
        }
        st.team.erase(std::remove_if(st.team.begin(), st.team.end(),
                                     [&](const GroupTeamerInfo& t) { return t.roleId == m.roleId; }),
                      st.team.end());
        out.push_back(teamReply(st));
        received->answer();
        return true;
    }
    default:
        return false;
    }
}

bool handleBattleJson(Session& s, const std::string& ptype, const rapidjson::Document& request, Received* received,
                      std::vector<Reply>& out)
{
    S2C_CharacterData& c = s.character;
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    BattleSessionState& st = s.battle;
    // The log text is set before the ptype is matched, so it is already there when this returns
    // false.
    received->what = "C2S_JsonMsg(116) " + ptype;
    if (ptype == "bfopen") {
        // The battleground is always taking sign-ups here; its limits come
        // first.
        out.push_back(battlegroundConfigNotice());
        out.push_back(jsonNotice("bfopen", [](Writer& w) { w.String("sign"); }));
        received->answer();
    } else if (ptype == "bfopen_sign") {
        out.push_back(signReply(st));
        received->answer();
    } else if (ptype == "bfsignin") {
        const uint32_t power = c.playerStatus.abilityData[ABILITY_TYPE_BATTLE_POWER];
        // The power check only applies to the first sign-up. Once signed up, the player can sign
        // in again whatever their power is.
        if (!st.bfSigned && power < BattlegroundConfig::kSignUpPower) {
            out.push_back(refusal(received, "Battle power too low to sign up"));
            return true;
        }
        st.bfSigned = true;
        // The preparation opens at once on the local server.
        out.push_back(jsonNotice("bfopen_ready", [&](Writer& w) {
            w.StartObject();
            w.Key("ent");
            w.Uint(st.inspirations);
            w.Key("snum");
            w.Uint(17);
            w.Key("time");
            w.Uint(secondsToNextEvent());
            // The bet fields are written only after a bet has been placed, which is when betSide
            // is 100 or 101.
            if (st.betSide != 0) {
                w.Key("betnum");
                w.Uint(st.betAmount);
                w.Key("betside");
                w.Uint(st.betSide);
            }
            w.EndObject();
        }));
        received->answer();
    } else if (ptype == "bfskill") {
        // Each request replaces the earlier set. The code keeps up to four entries that are
        // unsigned, found in the skill table, and match the player's race and level, and silently
        // skips the rest. No reply is sent.
        st.bfSkills.clear();
        auto data = request.FindMember("data");
        if (data != request.MemberEnd() && data->value.IsArray()) {
            for (rapidjson::SizeType i = 0; i < data->value.Size() && st.bfSkills.size() < 4; ++i) {
                if (!data->value[i].IsUint()) continue;
                auto row = skillTable().find(data->value[i].GetUint());
                if (row != skillTable().end() && row->second.race == b.race && row->second.level <= b.level)
                    st.bfSkills.push_back(row->first);
            }
        }
        received->what += " (" + std::to_string(st.bfSkills.size()) + " battle skills kept)";
        // The client waits for nothing: the skills go with the next fight.
        received->answer();
    } else if (ptype == "bfbetun" || ptype == "bfbethd") {
        auto data = request.FindMember("data");
        const uint32_t stake = data != request.MemberEnd() && data->value.IsUint() ? data->value.GetUint() : 0;
        // Each session can place only one bet. A refusal costs nothing and sends no reply, so the
        // client gets no notice.
        if (st.betSide != 0 || (stake != 50 && stake != 100 && stake != 200 && stake != 500) || b.cristal < stake) {
            received->refuse("a bet is placed already, or the stake is not 50, 100, 200 or 500, or more than the "
                             "diamonds");
            return true;
        }
        b.cristal -= stake;
        st.betAmount = stake;
        // bfbetun bets on side 100 and bfbethd on side 101, the same side numbers that the ranking
        // rows use.
        st.betSide = ptype == "bfbetun" ? 100 : 101;
        out.push_back(propSync({{SYNC_PROP_TYPE_cristal, b.cristal}}));
        out.push_back(jsonNotice("bfbet", [&](Writer& w) {
            w.StartObject();
            w.Key("betnum");
            w.Uint(st.betAmount);
            w.Key("betside");
            w.Uint(st.betSide);
            w.EndObject();
        }));
        received->answer();
    } else if (ptype == "bfenco") {
        if (st.inspirations < BattlegroundConfig::kMaxInspirations && b.cristal >= BattlegroundConfig::kInspirationCost) {
            b.cristal -= BattlegroundConfig::kInspirationCost;
            ++st.inspirations;
            out.push_back(propSync({{SYNC_PROP_TYPE_cristal, b.cristal}}));
            received->answer();
        } else {
            received->refuse("every inspiration is bought, or too few diamonds");
        }
        // The inspiration count goes back to the client even when the purchase is refused, so the
        // client always shows the current number.
        out.push_back(jsonNotice("bfenco", [&](Writer& w) { w.Uint(st.inspirations); }));
    } else if (ptype == "bf_whowin") {
        out.push_back(jsonNotice("bf_whowin", [](Writer& w) { w.Uint(100); }));
        received->answer();
    } else if (ptype == "bf_statis") {
        out.push_back(jsonNotice("bf_statis", [](Writer& w) {
            w.StartObject();
            const std::pair<const char*, unsigned> values[] = {{"bmoney", 1200}, {"bcredit", 90}, {"kcredit", 30},
                                                               {"tkill", 3},     {"ckills", 2},   {"point", 120},
                                                               {"win", 4},       {"fail", 2},     {"bln", 1}};
            for (const auto& v : values) {
                w.Key(v.first);
                w.Uint(v.second);
            }
            w.EndObject();
        }));
        received->answer();
    } else if (ptype == "bf_rank") {
        out.push_back(jsonNotice("bf_rank", [&](Writer& w) { writeRank(w, false, b.name); }));
        out.push_back(jsonNotice("bf_krank", [&](Writer& w) { writeRank(w, true, b.name); }));
        out.push_back(jsonNotice("bf_myinfo", [](Writer& w) {
            w.StartObject();
            w.Key("rank");
            w.Uint(4);
            w.Key("credit");
            w.Uint(90);
            w.Key("money");
            w.Uint(1200);
            w.EndObject();
        }));
        received->answer();
    } else if (ptype == "droplevellist") {
        // A map drops the items of its own level band and the one below.
        auto drop = request.FindMember("dropid");
        uint32_t scene = 0;
        if (drop != request.MemberEnd() && drop->value.IsString()) scene = static_cast<uint32_t>(std::atoi(drop->value.GetString()));
        // dropid comes as a string. A non-numeric string parses as 0, and any scene up to 1000000
        // counts as map 1.
        const uint32_t map = scene > 1000000 ? scene - 1000000 : 1;
        out.push_back(jsonNotice("droplevellist", [&](Writer& w) {
            w.StartArray();
            // Example: map 1 gives [1, 10], and map 3 gives [20, 30], the band below it together
            // with its own.
            w.Uint(map <= 1 ? 1 : (map - 1) * 10);
            w.Uint(map * 10);
            w.EndArray();
        }));
        received->answer();
    } else {
        // An unknown ptype is left for another handler. Nothing is pushed onto out and nothing is
        // marked on received beyond the log text.
        return false;
    }
    return true;
}

} // namespace gameserver
