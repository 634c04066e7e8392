// The social world kept across runs of the server: guilds and their members,
// the players others can find, friends and friend requests. A guild's boss
// and manor battles are fought within a run and start over.
#include "tools/gameserver/SocialWorld.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "tools/gameserver/JsonFields.h"

namespace gameserver {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Bounds of a kept world, so a damaged file cannot make the server build
// something unreasonable.
const size_t kMaxWorldEntries = 100000;
// Longest name or notice string accepted back; readText rejects anything longer, which fails the
// whole restore rather than cutting the text.
const size_t kMaxWorldText = 4096;

void writeString(Writer& w, const std::string& text)
{
    // Passing the explicit length writes strings with embedded NUL bytes whole instead of stopping
    // at the first one.
    w.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
}

// Writes each set as one array, owner id first and then its members; for example {7: {3, 9}}
// becomes [[7,3,9]]. Owners whose set is empty are skipped, so they do not return on restore.
void writeIdSets(Writer& w, const std::map<uint64_t, std::set<uint64_t>>& sets)
{
    w.StartArray();
    for (const auto& entry : sets) {
        if (entry.second.empty())
            continue;
        w.StartArray();
        w.Uint64(entry.first);
        for (uint64_t id : entry.second)
            w.Uint64(id);
        w.EndArray();
    }
    w.EndArray();
}

bool readText(const rapidjson::Value& o, const char* key, std::string* out)
{
    // A missing key leaves *out as it was and counts as success. Only a present value that is not
    // a string, or is over kMaxWorldText, fails.
    auto it = o.FindMember(key);
    if (it == o.MemberEnd())
        return true;
    if (!it->value.IsString() || it->value.GetStringLength() > kMaxWorldText)
        return false;
    out->assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

// Returns null both when the key is absent (ok untouched) and when the value is not an array of
// acceptable size (ok set false), so callers must check ok to tell the two apart. It never sets ok
// back to true, so an earlier failure stays.
const rapidjson::Value* listOf(const rapidjson::Value& o, const char* key, bool* ok)
{
    auto it = o.FindMember(key);
    if (it == o.MemberEnd())
        return nullptr;
    if (!it->value.IsArray() || it->value.Size() > kMaxWorldEntries) {
        *ok = false;
        return nullptr;
    }
    return &it->value;
}

// Reverses writeIdSets. Entries merge into *out by owner, so a repeated owner adds to the same
// set. Each element of an entry is checked before any of it is inserted.
bool readIdSets(const rapidjson::Value& o, const char* key, std::map<uint64_t, std::set<uint64_t>>* out)
{
    bool ok = true;
    const rapidjson::Value* list = listOf(o, key, &ok);
    if (!list)
        return ok;
    for (const auto& entry : list->GetArray()) {
        if (!entry.IsArray() || entry.Empty() || entry.Size() > kMaxWorldEntries)
            return false;
        for (const auto& id : entry.GetArray())
            if (!id.IsUint64())
                return false;
        // The first element is the owner; an entry of just one id creates an empty set for that
        // owner.
        std::set<uint64_t>& set = (*out)[entry[0].GetUint64()];
        for (rapidjson::SizeType i = 1; i < entry.Size(); ++i)
            set.insert(entry[i].GetUint64());
    }
    return true;
}

} // namespace

// Only per-member boss damage of the battle state is written, and m_lastRecommended is not written
// at all, so the rest of the boss and manor battles and the recommendations start fresh after
// restore.
std::string SocialWorld::state() const
{
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("nextGuildId");
    w.Uint64(m_nextGuildId);
    w.Key("guilds");
    w.StartArray();
    for (const auto& entry : m_guilds) {
        const Guild& g = entry.second;
        w.StartObject();
        w.Key("id");
        w.Uint64(g.id);
        w.Key("name");
        writeString(w, g.name);
        w.Key("level");
        w.Uint(g.level);
        w.Key("exp");
        w.Uint(g.exp);
        w.Key("notice");
        writeString(w, g.notice);
        w.Key("joinCondition");
        w.Uint(g.joinCondition);
        w.Key("active");
        w.Uint(g.active);
        w.Key("members");
        w.StartArray();
        for (const Member& m : g.members) {
            w.StartObject();
            w.Key("roleId");
            w.Uint64(m.roleId);
            w.Key("name");
            writeString(w, m.name);
            w.Key("career");
            w.Uint(m.career);
            w.Key("level");
            w.Uint(m.level);
            w.Key("power");
            w.Uint(m.power);
            w.Key("score");
            w.Uint(m.score);
            w.Key("damage");
            // Damage is written per member, so bossDamage entries for role ids not in the member
            // list are not kept; a member without an entry is written as 0.
            auto damage = g.bossDamage.find(m.roleId);
            w.Uint(damage == g.bossDamage.end() ? 0 : damage->second);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.Key("players");
    w.StartArray();
    for (const auto& entry : m_players) {
        const Player& p = entry.second;
        w.StartObject();
        w.Key("uid");
        w.Uint64(p.uid);
        w.Key("name");
        writeString(w, p.name);
        w.Key("level");
        w.Int(p.level);
        w.Key("power");
        w.Int(p.power);
        w.Key("race");
        w.Int(p.race);
        w.Key("sex");
        w.Int(p.sex);
        w.EndObject();
    }
    w.EndArray();
    w.Key("friends");
    writeIdSets(w, m_friends);
    w.Key("applications");
    writeIdSets(w, m_applications);
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Everything is read into locals and moved into the members only after every part has succeeded,
// so any failure leaves the world as it was.
bool SocialWorld::restore(const std::string& json, std::string* error)
{
    rapidjson::Document d;
    parseBounded(d, json);
    const std::string bad = "the kept guilds and friends are not readable (";
    if (d.HasParseError() || !d.IsObject()) {
        *error = bad + "not a JSON object)";
        return false;
    }
    std::map<uint64_t, Guild> guilds;
    std::map<uint64_t, Player> players;
    std::map<uint64_t, std::set<uint64_t>> friends, applications;
    // Starts from the current counter, so a file without nextGuildId keeps it.
    uint64_t nextGuildId = m_nextGuildId;
    bool ok = readUint(d, "nextGuildId", UINT64_MAX, &nextGuildId);
    if (const rapidjson::Value* list = listOf(d, "guilds", &ok)) {
        for (const auto& o : list->GetArray()) {
            Guild g;
            // The && chain stops at the first failed read, and an ok already false from
            // nextGuildId or the guilds list skips the entry entirely. A guild id of 0 is
            // rejected.
            ok = ok && o.IsObject() && readUint(o, "id", UINT64_MAX, &g.id) && g.id != 0 && readText(o, "name", &g.name) &&
                 readNumber(o, "level", 1000, &g.level) && readNumber(o, "exp", UINT32_MAX, &g.exp) &&
                 readText(o, "notice", &g.notice) && readNumber(o, "joinCondition", UINT32_MAX, &g.joinCondition) &&
                 readNumber(o, "active", UINT32_MAX, &g.active);
            const rapidjson::Value* members = ok ? listOf(o, "members", &ok) : nullptr;
            for (rapidjson::SizeType i = 0; ok && members && i < members->Size(); ++i) {
                const rapidjson::Value& mo = (*members)[i];
                Member m;
                // Damage is read apart from the member because it lives in the guild's bossDamage
                // map keyed by role id; zero is not stored.
                uint32_t damage = 0;
                ok = mo.IsObject() && readUint(mo, "roleId", UINT64_MAX, &m.roleId) && readText(mo, "name", &m.name) &&
                     readNumber(mo, "career", UINT32_MAX, &m.career) && readNumber(mo, "level", UINT32_MAX, &m.level) &&
                     readNumber(mo, "power", UINT32_MAX, &m.power) && readNumber(mo, "score", UINT32_MAX, &m.score) &&
                     readNumber(mo, "damage", UINT32_MAX, &damage);
                if (ok && damage)
                    g.bossDamage[m.roleId] = damage;
                // A member is pushed even when its read failed, but the loop then stops and the
                // break below discards the whole guild.
                g.members.push_back(m);
            }
            if (!ok)
                break;
            // A later guild with the same id replaces the earlier one.
            guilds[g.id] = g;
            // Keeps the counter above every restored id: a file with nextGuildId 5 and a guild
            // with id 8 ends with 9.
            if (g.id >= nextGuildId)
                nextGuildId = g.id + 1;
        }
    }
    // Players are read only when the guilds were read without failure.
    if (const rapidjson::Value* list = ok ? listOf(d, "players", &ok) : nullptr) {
        for (const auto& o : list->GetArray()) {
            Player p;
            // The limits passed allow race up to 2 and sex up to 1.
            ok = ok && o.IsObject() && readUint(o, "uid", UINT64_MAX, &p.uid) && readText(o, "name", &p.name) &&
                 readNumber(o, "level", INT32_MAX, &p.level) && readNumber(o, "power", INT32_MAX, &p.power) &&
                 readNumber(o, "race", 2, &p.race) && readNumber(o, "sex", 1, &p.sex);
            if (!ok)
                break;
            // Keyed by uid, so a repeated uid replaces the earlier player.
            players[p.uid] = p;
        }
    }
    // Friends and applications are read only when everything before succeeded; the first failure
    // skips applications.
    ok = ok && readIdSets(d, "friends", &friends) && readIdSets(d, "applications", &applications);
    if (!ok) {
        *error = bad + "a guild, player or friend entry is malformed or out of range)";
        return false;
    }
    // Commit point: from here on nothing can fail, so the members change together.
    m_nextGuildId = nextGuildId;
    m_guilds = std::move(guilds);
    m_players = std::move(players);
    m_friends = std::move(friends);
    m_applications = std::move(applications);
    return true;
}

} // namespace gameserver
