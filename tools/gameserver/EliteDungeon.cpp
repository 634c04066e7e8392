/*
 * Serves the elite dungeon's JSON requests: the map list, drops, bought challenges, team listing
 * and search, and a team's life from creation or joining through its run. Each elite request first
 * seeds the session's elite state with twelve sample teams, once per session. The session is in at
 * most one team, named by e.ownTeam, and that team's first member is its leader. startRun turns a
 * team into a fight against its map's boss that the team wins, spends one challenge, then removes
 * the team and clears ownTeam and runningMap. Each refusal is also floated over the screen.
 */
#include "tools/gameserver/EliteDungeon.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/FightMessages.h"
#include "tools/gameserver/GameWorld.h"
#include "tools/gameserver/Replies.h"
#include "tools/tables/SampleTables.h"

namespace gameserver {

using namespace protocol::game_server;

namespace {

typedef rapidjson::Writer<rapidjson::StringBuffer> Writer;

// level is the least character level that may create a team on the map. star and tip are only
// passed on to the client. bossHp is both the boss's hp and the total damage a run deals.
struct EliteMap {
    int id;
    const char* name;
    uint32_t level;
    uint32_t star;
    const char* tip;
    uint32_t bossHp;
};

const EliteMap kMaps[] = {
    {1, "Sunken Crypt", 1, 0, "for every hero", 300},
    {2, "Ember Keep", 20, 0, "bring a healer", 3000},
    {3, "Frost Spire", 35, 12, "starred gear only", 9000},
};

// Null for an unknown id, including 0 from a missing or non-int map id.
const EliteMap* findMap(int id)
{
    for (const EliteMap& m : kMaps)
        if (m.id == id) return &m;
    return nullptr;
}

// The items a map drops: pieces of its level band for every race.
std::vector<unsigned int> mapDrops(const EliteMap& m)
{
    // Levels are banded to 10, 20 or 30, so Frost Spire (35) uses 30, Ember Keep (20) uses 20 and
    // Sunken Crypt (1) uses 10. Three races with two pieces each give six ids.
    const unsigned int level = m.level >= 30 ? 30 : m.level >= 20 ? 20 : 10;
    std::vector<unsigned int> out;
    for (unsigned int race = 0; race < 3; ++race) {
        out.push_back(tables::sample::equipmentId(0, race, level));
        out.push_back(tables::sample::equipmentId(3, race, level));
    }
    return out;
}

// A single counter change, sent as "elitenum" or "belitenum".
Reply pointex(const char* type, uint32_t value)
{
    return jsonNotice("pointex", [&](Writer& w) {
        w.StartObject();
        w.Key("type");
        w.String(type);
        w.Key("value");
        w.Uint(value);
        w.EndObject();
    });
}

// A refusal the HUD floats over the screen.
Reply refusal(const std::string& text)
{
    return jsonNotice("float", [&](Writer& w) {
        w.StartObject();
        w.Key("txt");
        w.String(text.c_str());
        w.EndObject();
    });
}

// Tells the client the new crystal total after a bought challenge or a kick.
Reply crystalSync(uint32_t crystals)
{
    S2C_SyncPlayerStatus sync;
    PropModify m;
    m.propType = SYNC_PROP_TYPE_cristal;
    m.value = crystals;
    sync.props.push_back(m);
    return reply(sync, "S2C_SyncPlayerStatus(13) cristal=" + std::to_string(crystals));
}

// A number the client sent as digits in a string; false for anything else.
bool digits(const rapidjson::Value& request, const char* key, uint64_t* out)
{
    // Accepts only a non-empty string of decimal digits. The cap of 19 digits keeps the value
    // below 10^19, so it cannot overflow uint64. A JSON number is refused.
    if (!request.IsObject() || !request.HasMember(key) || !request[key].IsString()) return false;
    const std::string text(request[key].GetString(), request[key].GetStringLength());
    if (text.empty() || text.size() > 19) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    *out = value;
    return true;
}

int intMember(const rapidjson::Value& request, const char* key)
{
    // 0 for a missing or non-int member. That names no map, since map ids start at 1, and asks for
    // the first page.
    return request.IsObject() && request.HasMember(key) && request[key].IsInt() ? request[key].GetInt() : 0;
}

// The player's own member row. icon packs race and sex as race * 2 + sex.
EliteMember self(const Session& s)
{
    const SPlayerBaseData& b = s.character.playerFullData.playerBaseData;
    EliteMember m;
    m.name = b.name;
    m.playerId = b.roleId;
    m.power = s.character.playerStatus.abilityData[ABILITY_TYPE_BATTLE_POWER];
    m.mercId = b.activeMercenary;
    m.icon = b.race * 2 + b.sex;
    return m;
}

void seed(EliteSessionState& e)
{
    // The seeded flag makes this run once per session. The twelve teams take n = 0..11, search ids
    // 100..111 and team ids 9000000000000000000 + n.
    if (e.seeded) return;
    e.seeded = true;
    static const char* const kNames[] = {"Aldra", "Borin", "Cassa", "Dorn", "Elwyn", "Fenna", "Garr", "Hild"};
    uint32_t n = 0;
    for (const EliteMap& m : kMaps) {
        // Four teams a map: an open one, one nearly full that starts by
        // itself, a full one and one with a high power limit.
        const uint32_t sizes[4] = {1, 2, 3, 1};
        const uint32_t limits[4] = {0, 100, 0, 50000};
        for (int t = 0; t < 4; ++t) {
            EliteTeam team;
            team.searchId = 100 + n;
            team.teamId = 9000000000000000000ull + n;
            team.mapId = m.id;
            // Example: Ember Keep's second team has n = 5, giving search id 105, leader level 20 +
            // 5 + 1 = 26, power limit 100 and auto-start. Its two members are Fenna and Garr, with
            // icons 5 and 0 and power 1300 and 1400; Fenna leads with mercenary 5 / 2 + 1 = 3.
            team.leaderLevel = m.level + 5 + static_cast<uint32_t>(t);
            team.powerLimit = limits[t];
            team.autostart = t == 1;
            for (uint32_t i = 0; i < sizes[t]; ++i) {
                EliteMember member;
                member.name = kNames[(n + i) % 8];
                member.playerId = 700000 + n * 10 + i;
                member.power = 800 + 100 * (n + i);
                // The head is of race icon / 2 (icon = race * 2 + sex); a
                // leader brings the companion of that race (the mercenary
                // table's id race + 1), so head and picture name one class.
                member.icon = (n + i) % 6;
                member.mercId = i == 0 ? member.icon / 2 + 1 : 0;
                team.members.push_back(member);
            }
            e.teams.push_back(team);
            ++n;
        }
    }
}

// Null once the team has been removed, as after a run or a leader's quit.
EliteTeam* findTeam(EliteSessionState& e, uint64_t teamId)
{
    for (EliteTeam& t : e.teams)
        if (t.teamId == teamId) return &t;
    return nullptr;
}

// The "power" field carries the team's power limit. leadername is empty for a team without
// members.
void writeTeamRow(Writer& w, const EliteTeam& t)
{
    w.StartObject();
    w.Key("leadername");
    w.String(t.members.empty() ? "" : t.members[0].name.c_str());
    w.Key("leaderlv");
    w.Uint(t.leaderLevel);
    w.Key("power");
    w.Uint(t.powerLimit);
    w.Key("teamernum");
    w.Uint(static_cast<unsigned>(t.members.size()));
    w.Key("teamid");
    w.Uint64(t.teamId);
    w.EndObject();
}

void writeMember(Writer& w, const EliteMember& m)
{
    w.StartObject();
    w.Key("name");
    w.String(m.name.c_str());
    w.Key("playerid");
    w.Uint64(m.playerId);
    w.Key("power");
    w.Uint(m.power);
    w.Key("mercid");
    w.Uint(m.mercId);
    w.Key("icon");
    w.Uint(m.icon);
    w.EndObject();
}

Reply teamsReply(const std::vector<const EliteTeam*>& teams, uint32_t nextIndex)
{
    return jsonNotice("elite_teams", [&](Writer& w) {
        w.StartObject();
        w.Key("index");
        w.Uint(nextIndex);
        w.Key("teams");
        w.StartArray();
        for (const EliteTeam* t : teams) writeTeamRow(w, *t);
        w.EndArray();
        w.EndObject();
    });
}

// status is 2 while runningMap is set, 1 in a team and 0 otherwise. runningMap is set only inside
// startRun, so status 2 appears only in the notice startRun sends.
Reply openReply(const EliteSessionState& e)
{
    return jsonNotice("elite_open", [&](Writer& w) {
        w.StartObject();
        w.Key("status");
        w.Int(!e.runningMap.empty() ? 2 : e.ownTeam ? 1 : 0);
        w.Key("parms");
        w.String(e.runningMap.c_str());
        w.EndObject();
    });
}

Reply membersReply(const EliteTeam& t)
{
    const EliteMap* map = findMap(t.mapId);
    return jsonNotice("elite_teamers", [&](Writer& w) {
        w.StartObject();
        w.Key("teamers");
        w.StartArray();
        for (const EliteMember& m : t.members) writeMember(w, m);
        w.EndArray();
        w.Key("power");
        w.Uint(t.powerLimit);
        w.Key("leaderid");
        w.Uint64(t.members.empty() ? 0 : t.members[0].playerId);
        w.Key("searchid");
        w.Uint(t.searchId);
        w.Key("autostart");
        w.Bool(t.autostart);
        w.Key("name");
        w.String(map ? map->name : "");
        w.EndObject();
    });
}

// The data is the bare player id. elite_teamers sends 0 to say the session is in no team.
Reply outReply(uint64_t playerId)
{
    return jsonNotice("elite_teamer_out", [&](Writer& w) { w.Uint64(playerId); });
}

// The run of a team against its map's boss, which the team wins; the team
// breaks up after it.
void startRun(Session& s, EliteTeam& team, std::vector<Reply>& out)
{
    EliteSessionState& e = s.elite;
    const EliteMap* map = findMap(team.mapId);
    // For a team on an unknown map nothing happens and no challenge is spent.
    if (!map) return;
    // Both callers refuse when challengesLeft is 0, so this spends one challenge from a positive
    // count.
    --e.challengesLeft;
    out.push_back(pointex("elitenum", e.challengesLeft));
    e.runningMap = map->name;
    out.push_back(openReply(e));

    S2C_SyncFightData f;
    // Members take object ids 1 to n in order, and the boss is 101; the frame loop walks actors 1
    // to n.
    uint32_t objId = 1;
    for (const EliteMember& m : team.members) {
        SFightObjData o;
        o.name = m.name;
        o.objId = objId++;
        o.lookId = m.icon;
        o.level = team.leaderLevel;
        o.hp = 100 + m.power / 10;
        f.ownSide.push_back(o);
    }
    SFightObjData boss;
    boss.name = std::string(map->name) + " Warden";
    boss.objId = 101;
    boss.lookId = 10001;
    boss.level = map->level + 5;
    boss.hp = map->bossHp;
    f.enemySide.push_back(boss);
    f.turnBase = 30;
    uint32_t left = map->bossHp;
    uint32_t round = 1;
    // Each hit takes bossHp / 4 + 1, and the last hit only what is left. Sunken Crypt (300 hp)
    // takes hits of 76, 76, 76 and 72. A lone member needs four rounds; a team of three finishes
    // with the first hit of round two.
    while (left > 0) {
        for (uint32_t actor = 1; actor < objId && left > 0; ++actor) {
            SFightFrameData fr;
            fr.turn = round;
            fr.actorId = actor;
            fr.frameType = FRAME_RESULT_TYPE_FRT_ATTACK;
            SAttackData a;
            a.targetId = 101;
            a.value = std::min(left, map->bossHp / 4 + 1);
            a.resultType = ATTACK_RESULT_TYPE_ART_HIT;
            left -= a.value;
            fr.attacks.push_back(a);
            f.frames.push_back(fr);
        }
        ++round;
    }
    f.fightResult.resultCode = 200; // an elite win
    f.fightResult.waitSteps = 5;
    out.push_back(reply(f, "S2C_SyncFightData(42) elite run on " + std::string(map->name) + " won by " +
                               std::to_string(team.members.size()) + " players"));

    // The id is copied first because team refers into e.teams and ends its life once erased. team
    // must not be used after this loop.
    const uint64_t teamId = team.teamId;
    for (size_t i = 0; i < e.teams.size(); ++i) {
        if (e.teams[i].teamId == teamId) {
            e.teams.erase(e.teams.begin() + static_cast<long>(i));
            break;
        }
    }
    e.ownTeam = 0;
    e.runningMap.clear();
}

} // namespace

// Seeds the state, then sends the elite config (buy cost, kick cost, auto-start VIP level) and
// both counters in one pointexall notice.
std::vector<Reply> eliteNotices(Session& s)
{
    seed(s.elite);
    std::vector<Reply> out;
    out.push_back(jsonNotice("elitecfg", [](Writer& w) {
        w.StartObject();
        w.Key("buycost");
        w.Uint(EliteConfig::kBuyCost);
        w.Key("kickcost");
        w.Uint(EliteConfig::kKickCost);
        w.Key("asvip");
        w.Uint(EliteConfig::kAutoStartVip);
        w.EndObject();
    }));
    out.push_back(jsonNotice("pointexall", [&](Writer& w) {
        w.StartArray();
        for (const std::pair<const char*, uint32_t>& p :
             {std::make_pair("elitenum", s.elite.challengesLeft), std::make_pair("belitenum", s.elite.bought)}) {
            w.StartObject();
            w.Key("type");
            w.String(p.first);
            w.Key("value");
            w.Uint(p.second);
            w.EndObject();
        }
        w.EndArray();
    }));
    return out;
}

bool handleEliteJson(Session& s, const std::string& ptype, const rapidjson::Document& request,
                     Received* received, std::vector<Reply>& out)
{
    // Any ptype without the "elite_" prefix returns false before the session is touched.
    if (ptype.compare(0, 6, "elite_") != 0) return false;
    received->what = "C2S_JsonMsg(116) " + ptype;
    EliteSessionState& e = s.elite;
    seed(e);
    SPlayerBaseData& b = s.character.playerFullData.playerBaseData;
    const uint64_t me = b.roleId;
    // own is null when ownTeam is 0 or its team has gone. leader holds only when the session is
    // that team's first member.
    EliteTeam* own = e.ownTeam ? findTeam(e, e.ownTeam) : nullptr;
    const bool leader = own && !own->members.empty() && own->members[0].playerId == me;
    auto refuse = [&](const std::string& why) {
        received->refuse(why);
        out.push_back(refusal(why));
    };

    if (ptype == "elite_open") {
        // The prices and counts come first, as the dialogs it opens show
        // them.
        for (Reply& r : eliteNotices(s)) out.push_back(std::move(r));
        out.push_back(openReply(e));
        received->answer();
    } else if (ptype == "elite_maps") {
        out.push_back(jsonNotice("elite_maps", [](Writer& w) {
            w.StartArray();
            for (const EliteMap& m : kMaps) {
                w.StartObject();
                w.Key("name");
                w.String(m.name);
                w.Key("id");
                w.Int(m.id);
                w.Key("level");
                w.Uint(m.level);
                w.Key("teamnum");
                w.Uint(EliteConfig::kTeamSize);
                w.Key("tip");
                w.String(m.tip);
                w.Key("star");
                w.Uint(m.star);
                w.EndObject();
            }
            w.EndArray();
        }));
        received->answer();
    } else if (ptype == "elite_drop") {
        uint64_t id = 0;
        // The map id comes as a digit string. An unknown id or bad text is answered with an empty
        // item list rather than a refusal.
        const EliteMap* map = digits(request, "data", &id) ? findMap(static_cast<int>(id)) : nullptr;
        const std::vector<unsigned int> items = map ? mapDrops(*map) : std::vector<unsigned int>();
        out.push_back(jsonNotice("elite_drop", [&](Writer& w) {
            w.StartObject();
            w.Key("item");
            w.StartArray();
            for (unsigned int item : items) w.Uint(item);
            w.EndArray();
            w.EndObject();
        }));
        received->answer();
    } else if (ptype == "elite_buy") {
        // The allowance follows the VIP level derived from the charge total. Crystals are checked
        // before the allowance, so a player short of both is told about the crystals. A purchase
        // adds one to both bought and challengesLeft.
        const uint32_t allowance = tables::sample::eliteChallengesToBuy(tables::sample::vipLevelFor(b.totalCharge));
        if (b.cristal < EliteConfig::kBuyCost) {
            refuse("not enough diamonds for a challenge");
        } else if (e.bought >= allowance) {
            refuse("all " + std::to_string(allowance) + " challenges of the VIP level bought");
        } else {
            b.cristal -= EliteConfig::kBuyCost;
            ++e.bought;
            ++e.challengesLeft;
            out.push_back(crystalSync(b.cristal));
            out.push_back(pointex("elitenum", e.challengesLeft));
            out.push_back(pointex("belitenum", e.bought));
            received->answer();
        }
    } else if (ptype == "elite_teams" || ptype == "elite_search") {
        const int mapId = intMember(request, "mapid");
        std::vector<const EliteTeam*> onMap;
        // Lists the teams on the requested map, leaving out the session's own team.
        for (const EliteTeam& t : e.teams)
            if (t.mapId == mapId && t.teamId != e.ownTeam) onMap.push_back(&t);
        if (ptype == "elite_search") {
            uint64_t number = 0;
            std::vector<const EliteTeam*> found;
            // Search matches the exact search id among those teams and always answers with index
            // 0.
            if (digits(request, "searchid", &number)) {
                for (const EliteTeam* t : onMap)
                    if (t->searchId == number) found.push_back(t);
            }
            out.push_back(teamsReply(found, 0));
            received->answer();
        } else {
            const int asked = intMember(request, "index");
            const size_t index = asked > 0 ? static_cast<size_t>(asked) : 0;
            // A negative index counts as 0, and an index whose first team lies past the end falls
            // back to page 0. next is the following page while teams remain, else 0. With 4 teams
            // and a kPageSize of 3, page 0 shows 3 teams with next 1; page 1 shows 1 team with
            // next 0.
            const size_t first = index * EliteConfig::kPageSize < onMap.size() ? index * EliteConfig::kPageSize : 0;
            const size_t page = first / EliteConfig::kPageSize;
            std::vector<const EliteTeam*> shown;
            for (size_t i = first; i < onMap.size() && shown.size() < EliteConfig::kPageSize; ++i)
                shown.push_back(onMap[i]);
            const size_t next = first + shown.size() < onMap.size() ? page + 1 : 0;
            out.push_back(teamsReply(shown, static_cast<uint32_t>(next)));
            received->answer();
        }
    } else if (ptype == "elite_createteam") {
        const EliteMap* map = findMap(intMember(request, "mapid"));
        // A session already in a team gets its status back as an answer, not a refusal, and no
        // second team is made.
        if (own) {
            out.push_back(openReply(e));
            received->answer();
        } else if (!map) {
            refuse("no such elite map");
        } else if (e.challengesLeft == 0) {
            refuse("no elite challenges left today");
        } else if (b.level < map->level) {
            refuse("the map needs level " + std::to_string(map->level));
        } else {
            EliteTeam team;
            // Created teams take ids of 8000000000000000000 + the current team count + 1, apart
            // from the seeded range, and search ids from 500 + the current team count.
            team.teamId = 8000000000000000000ull + e.teams.size() + 1;
            team.searchId = 500 + static_cast<uint32_t>(e.teams.size());
            team.mapId = map->id;
            team.leaderLevel = b.level;
            team.members.push_back(self(s));
            e.teams.push_back(team);
            e.ownTeam = team.teamId;
            out.push_back(openReply(e));
            received->answer();
        }
    } else if (ptype == "elite_join") {
        uint64_t teamId = 0;
        EliteTeam* team = digits(request, "teamid", &teamId) ? findTeam(e, teamId) : nullptr;
        const uint32_t power = s.character.playerStatus.abilityData[ABILITY_TYPE_BATTLE_POWER];
        // The checks run in this order: already in a team, team gone, no challenges, team full,
        // battle power below the team's limit. Joining does not check the map's level.
        if (own) {
            out.push_back(openReply(e));
            received->answer();
        } else if (!team) {
            refuse("that team is gone");
        } else if (e.challengesLeft == 0) {
            refuse("no elite challenges left today");
        } else if (team->members.size() >= EliteConfig::kTeamSize) {
            refuse("that team is full");
        } else if (power < team->powerLimit) {
            refuse("that team wants a battle power of " + std::to_string(team->powerLimit));
        } else {
            team->members.push_back(self(s));
            e.ownTeam = team->teamId;
            out.push_back(openReply(e));
            // An auto-start team that this join fills starts its run at once, inside the same
            // reply list.
            if (team->autostart && team->members.size() >= EliteConfig::kTeamSize) startRun(s, *team, out);
            received->answer();
        }
    } else if (ptype == "elite_teamers") {
        if (own)
            out.push_back(membersReply(*own));
        else
            out.push_back(outReply(0));
        received->answer();
    } else if (ptype == "elite_power") {
        uint64_t limit = 0;
        if (!leader) {
            refuse("only the leader sets the power limit");
        } else if (!digits(request, "power", &limit) || limit > 100000000) {
            refuse("the power limit is a number");
        } else {
            own->powerLimit = static_cast<uint32_t>(limit);
            out.push_back(jsonNotice("elite_power", [&](Writer& w) { w.Uint(own->powerLimit); }));
            received->answer();
        }
    } else if (ptype == "elite_autostart") {
        if (!leader) {
            refuse("only the leader sets the auto-start");
        } else if (tables::sample::vipLevelFor(b.totalCharge) < EliteConfig::kAutoStartVip) {
            refuse("auto-start needs VIP " + std::to_string(EliteConfig::kAutoStartVip));
        } else {
            // Each accepted request flips the flag, and the new value is sent back.
            own->autostart = !own->autostart;
            out.push_back(jsonNotice("elite_autostart", [&](Writer& w) { w.Bool(own->autostart); }));
            received->answer();
        }
    } else if (ptype == "elite_kick") {
        uint64_t id = 0;
        const bool parsed = digits(request, "id", &id);
        size_t at = 0;
        // at ends equal to the member count when the id is not found. The leader check below comes
        // first, so own is never read when it is null.
        if (own && parsed)
            while (at < own->members.size() && own->members[at].playerId != id) ++at;
        if (!leader) {
            refuse("only the leader kicks");
        } else if (!parsed || id == me || at >= own->members.size()) {
            refuse("no such member");
        } else if (b.cristal < EliteConfig::kKickCost) {
            refuse("not enough diamonds to kick");
        } else {
            b.cristal -= EliteConfig::kKickCost;
            own->members.erase(own->members.begin() + static_cast<long>(at));
            out.push_back(crystalSync(b.cristal));
            out.push_back(outReply(id));
            received->answer();
        }
    } else if (ptype == "elite_quit") {
        if (own) {
            // A leader's quit removes the whole team; a member's quit removes only that member's
            // row.
            if (leader) {
                const uint64_t teamId = own->teamId;
                for (size_t i = 0; i < e.teams.size(); ++i)
                    if (e.teams[i].teamId == teamId) {
                        e.teams.erase(e.teams.begin() + static_cast<long>(i));
                        break;
                    }
            } else {
                for (size_t i = 0; i < own->members.size(); ++i)
                    if (own->members[i].playerId == me) {
                        own->members.erase(own->members.begin() + static_cast<long>(i));
                        break;
                    }
            }
            e.ownTeam = 0;
        }
        // Sent even when the session was in no team.
        out.push_back(outReply(me));
        received->answer();
    } else if (ptype == "elite_start") {
        // The leader may start with any number of members, alone included.
        if (!leader) {
            refuse("only the leader starts");
        } else if (e.challengesLeft == 0) {
            refuse("no elite challenges left today");
        } else {
            startRun(s, *own, out);
            received->answer();
        }
    } else {
        return false;
    }
    return true;
}

} // namespace gameserver
