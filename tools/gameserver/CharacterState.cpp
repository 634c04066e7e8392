/*
 * Turns a session's lasting character state into one JSON object and back. characterState packs
 * the character message, hex-encodes it under "data", and writes the mails, activity claims,
 * reward pages, credited purchases and counters beside it. restoreCharacterState parses the same
 * shape and checks every part against the bounds below. It builds each part in a local value and
 * copies them into the session only after all have read back, so a failure leaves the session
 * untouched. An absent mails, activities, pages, charge or elite section restores as its default
 * value.
 */
#include "tools/gameserver/CharacterState.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "tools/gameserver/GameWorld.h"
#include "tools/gameserver/JsonFields.h"
#include "tools/gameserver/Replies.h"

namespace gameserver {

using namespace protocol::game_server;

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Bounds of a kept state: the packed character data and the lists beside it.
const size_t kMaxDataBytes = 4 * 1024 * 1024;
// kMaxStateEntries caps every list read back: the mails, each claim list, each set and the
// transactions. kMaxStateText caps a mail's text and a transaction id, in bytes.
const size_t kMaxStateEntries = 10000;
const size_t kMaxStateText = 4096;

// Two lowercase digits per byte, high nibble first, so the byte 0x5c becomes "5c" and the text is
// always twice the byte count.
std::string toHex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Reverses toHex. An odd length, or more than kMaxDataBytes of output, is rejected before *out is
// touched. Only lowercase digits are accepted, so "ab" gives one byte while "AB" fails. On a bad
// digit false is returned and *out holds the bytes decoded so far.
bool fromHex(const char* text, size_t size, std::string* out)
{
    if (size % 2 != 0 || size / 2 > kMaxDataBytes)
        return false;
    auto nibble = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    out->clear();
    out->reserve(size / 2);
    for (size_t i = 0; i < size; i += 2) {
        const int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        // For "ab", hi = 10 and lo = 11, giving (10 << 4) | 11 = 171.
        out->push_back(static_cast<char>(hi << 4 | lo));
    }
    return true;
}

// Writes any iterable of integers as a JSON array under key, in the set's own iteration order;
// readSet reads it back.
template <class Set>
void writeSet(Writer& w, const char* key, const Set& set)
{
    w.Key(key);
    w.StartArray();
    for (const auto& v : set)
        w.Int64(static_cast<int64_t>(v));
    w.EndArray();
}

// Null for an absent key, so callers can tell a missing value from a malformed one.
const rapidjson::Value* member(const rapidjson::Value& o, const char* key)
{
    auto it = o.FindMember(key);
    return it == o.MemberEnd() ? nullptr : &it->value;
}

// An absent key is not an error and leaves *out as it was. A present key must be an array of at
// most kMaxStateEntries values, each fitting a JSON int. The set is built aside and replaces *out
// only when every entry has passed; repeated values collapse into one.
template <class Set>
bool readSet(const rapidjson::Value& o, const char* key, Set* out)
{
    const rapidjson::Value* v = member(o, key);
    if (!v)
        return true;
    if (!v->IsArray() || v->Size() > kMaxStateEntries)
        return false;
    Set set;
    for (const auto& e : v->GetArray()) {
        if (!e.IsInt())
            return false;
        set.insert(static_cast<typename Set::value_type>(e.GetInt()));
    }
    *out = std::move(set);
    return true;
}

} // namespace

std::string characterState(const Session& s)
{
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("data");
    // The packing works on a local copy and leaves s.character as it is. restoreCharacterState
    // expects the packed bytes to begin with the character message's id.
    S2C_CharacterData copy = s.character;
    const std::string data = toHex(packed(copy));
    w.String(data.c_str(), static_cast<rapidjson::SizeType>(data.size()));
    w.Key("mails");
    w.StartArray();
    for (const MailEntry& m : s.mails) {
        w.StartObject();
        w.Key("id");
        w.Uint(m.id);
        w.Key("text");
        w.String(m.text.c_str(), static_cast<rapidjson::SizeType>(m.text.size()));
        w.Key("money");
        w.Uint(m.money);
        w.Key("crystal");
        w.Uint(m.crystal);
        w.EndObject();
    }
    w.EndArray();

    const ActivityState& a = s.activities;
    w.Key("activities");
    w.StartObject();
    w.Key("claimed");
    w.StartArray();
    // Exactly kLists arrays are written, one per claim list and even when empty, so an array's
    // position names its list on restore.
    for (int i = 0; i < ActivityState::kLists; ++i) {
        w.StartArray();
        for (int key : a.claimed[i])
            w.Int(key);
        w.EndArray();
    }
    w.EndArray();
    writeSet(w, "gifts", a.giftsClaimed);
    w.Key("codeUsed");
    w.Bool(a.codeUsed);
    w.Key("nextUniqueId");
    w.Uint64(a.nextUniqueId);
    w.EndObject();

    const ActivityPageState& p = s.activityPages;
    w.Key("pages");
    w.StartObject();
    writeSet(w, "login", p.loginClaimed);
    writeSet(w, "loginDate", p.loginDateClaimed);
    writeSet(w, "level", p.levelClaimed);
    w.Key("eggs");
    w.Uint(p.eggsSmashed);
    w.Key("bets");
    w.Uint(p.betsMade);
    w.Key("chargeRank");
    w.Bool(p.chargeRankTaken);
    w.Key("consumeRank");
    w.Bool(p.consumeRankTaken);
    w.EndObject();

    w.Key("charge");
    w.StartObject();
    w.Key("transactions");
    w.StartArray();
    for (const std::string& t : s.chargeVip.creditedTransactions)
        w.String(t.c_str(), static_cast<rapidjson::SizeType>(t.size()));
    w.EndArray();
    w.Key("vipGifts");
    w.Uint(s.chargeVip.vipGiftMask);
    w.EndObject();

    w.Key("honour");
    w.Uint(s.artifacts.credit);
    w.Key("artifactsMade");
    w.Uint(s.artifacts.made);
    w.Key("title");
    w.Uint(s.title);
    w.Key("forgeDraws");
    w.Uint(s.forge.draws);
    w.Key("elite");
    w.StartObject();
    w.Key("left");
    w.Uint(s.elite.challengesLeft);
    w.Key("bought");
    w.Uint(s.elite.bought);
    w.EndObject();
    // The shop's numbering only once it has made an item: before that it
    // starts from the character's own base.
    const uint64_t shopBase = s.character.playerFullData.playerBaseData.roleId * 100 + 5000;
    w.Key("shopUniqueId");
    w.Uint64(s.mercenaryArena.nextUniqueId > shopBase ? s.mercenaryArena.nextUniqueId : 0);
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool restoreCharacterState(const std::string& json, Session& s, std::string* error)
{
    rapidjson::Document d;
    parseBounded(d, json);
    auto fail = [&](const std::string& why) {
        *error = "the kept state of the character does not read back (" + why + ")";
        return false;
    };
    // A parse error or any non-object top level fails before any section is read.
    if (d.HasParseError() || !d.IsObject())
        return fail("not a JSON object");

    const rapidjson::Value* data = member(d, "data");
    std::string bytes;
    if (!data || !data->IsString() || !fromHex(data->GetString(), data->GetStringLength(), &bytes))
        return fail("no character data, or not hex digits within " + std::to_string(kMaxDataBytes) + " bytes");
    // The id must be the character message's own; decodeWhole must then accept the rest of the
    // bytes from pos.
    uint32_t pos = 0;
    uint64_t id = 0;
    S2C_CharacterData character;
    if (mp_unpack_uint64(bytes.data(), static_cast<uint32_t>(bytes.size()), &pos, &id) != 0 ||
        id != S2C_CharacterData::kMsgId || !decodeWhole(bytes, pos, character))
        return fail("the character data does not decode");

    std::vector<MailEntry> mails;
    if (const rapidjson::Value* list = member(d, "mails")) {
        if (!list->IsArray() || list->Size() > kMaxStateEntries)
            return fail("the mails are not a list");
        for (const auto& o : list->GetArray()) {
            MailEntry m;
            // A mail fails the whole restore if it is not an object, has no text string, has text
            // over kMaxStateText bytes, or has a number outside the uint32 range.
            const rapidjson::Value* text = o.IsObject() ? member(o, "text") : nullptr;
            if (!text || !text->IsString() || text->GetStringLength() > kMaxStateText ||
                !readNumber(o, "id", UINT32_MAX, &m.id) || !readNumber(o, "money", UINT32_MAX, &m.money) ||
                !readNumber(o, "crystal", UINT32_MAX, &m.crystal))
                return fail("a mail is malformed");
            m.text.assign(text->GetString(), text->GetStringLength());
            mails.push_back(std::move(m));
        }
    }

    ActivityState activities;
    if (const rapidjson::Value* o = member(d, "activities")) {
        const rapidjson::Value* claimed = o->IsObject() ? member(*o, "claimed") : nullptr;
        // Fewer than kLists claim lists are accepted and leave the later lists empty; more are
        // not. List i fills activities.claimed[i].
        if (!o->IsObject() || (claimed && (!claimed->IsArray() || claimed->Size() > ActivityState::kLists)))
            return fail("the activity claims are malformed");
        for (rapidjson::SizeType i = 0; claimed && i < claimed->Size(); ++i) {
            const rapidjson::Value& list = (*claimed)[i];
            if (!list.IsArray() || list.Size() > kMaxStateEntries)
                return fail("the activity claims are malformed");
            for (const auto& key : list.GetArray()) {
                if (!key.IsInt())
                    return fail("the activity claims are malformed");
                // A repeated key within one list collapses into one entry.
                activities.claimed[i].insert(key.GetInt());
            }
        }
        if (!readSet(*o, "gifts", &activities.giftsClaimed) || !readBool(*o, "codeUsed", &activities.codeUsed) ||
            !readUint(*o, "nextUniqueId", UINT64_MAX, &activities.nextUniqueId))
            return fail("the activity claims are malformed");
    }

    ActivityPageState pages;
    if (const rapidjson::Value* o = member(d, "pages")) {
        if (!o->IsObject() || !readSet(*o, "login", &pages.loginClaimed) ||
            !readSet(*o, "loginDate", &pages.loginDateClaimed) || !readSet(*o, "level", &pages.levelClaimed) ||
            !readNumber(*o, "eggs", UINT32_MAX, &pages.eggsSmashed) ||
            !readNumber(*o, "bets", UINT32_MAX, &pages.betsMade) ||
            !readBool(*o, "chargeRank", &pages.chargeRankTaken) || !readBool(*o, "consumeRank", &pages.consumeRankTaken))
            return fail("the reward claims are malformed");
    }

    ChargeVipState charge;
    if (const rapidjson::Value* o = member(d, "charge")) {
        const rapidjson::Value* list = o->IsObject() ? member(*o, "transactions") : nullptr;
        // A charge object without transactions is accepted, but vipGifts must still read as a
        // uint32.
        if (!o->IsObject() || (list && (!list->IsArray() || list->Size() > kMaxStateEntries)) ||
            !readNumber(*o, "vipGifts", UINT32_MAX, &charge.vipGiftMask))
            return fail("the credited purchases are malformed");
        for (rapidjson::SizeType i = 0; list && i < list->Size(); ++i) {
            if (!(*list)[i].IsString() || (*list)[i].GetStringLength() > kMaxStateText)
                return fail("the credited purchases are malformed");
            // Repeated ids collapse into one entry. This is the same set that answerChargeVip
            // checks before crediting a receipt.
            charge.creditedTransactions.insert((*list)[i].GetString());
        }
    }

    ArtifactState artifacts;
    uint32_t forgeDraws = 0, title = 0;
    uint64_t shopUniqueId = 0;
    // These top-level counters are read straight into locals; none of them reaches the session
    // until the commit below.
    if (!readNumber(d, "honour", UINT32_MAX, &artifacts.credit) ||
        !readNumber(d, "artifactsMade", UINT32_MAX, &artifacts.made) ||
        !readNumber(d, "forgeDraws", UINT32_MAX, &forgeDraws) || !readNumber(d, "title", UINT32_MAX, &title) ||
        !readUint(d, "shopUniqueId", UINT64_MAX, &shopUniqueId))
        return fail("a counter is not a number in range");
    // A state kept before the elite counts were gives a fresh day's.
    EliteSessionState eliteCounts;
    if (const rapidjson::Value* o = member(d, "elite")) {
        if (!o->IsObject() || !readNumber(*o, "left", UINT32_MAX, &eliteCounts.challengesLeft) ||
            !readNumber(*o, "bought", UINT32_MAX, &eliteCounts.bought))
            return fail("the elite challenges are malformed");
    }

    // Nothing in s has changed before this point. Only the listed fields of activityPages, forge,
    // elite and mercenaryArena are overwritten; their other fields keep the values the session
    // already had.
    s.character = std::move(character);
    s.mails = std::move(mails);
    s.activities = std::move(activities);
    s.activityPages.loginClaimed = std::move(pages.loginClaimed);
    s.activityPages.loginDateClaimed = std::move(pages.loginDateClaimed);
    s.activityPages.levelClaimed = std::move(pages.levelClaimed);
    s.activityPages.eggsSmashed = pages.eggsSmashed;
    s.activityPages.betsMade = pages.betsMade;
    s.activityPages.chargeRankTaken = pages.chargeRankTaken;
    s.activityPages.consumeRankTaken = pages.consumeRankTaken;
    s.chargeVip = std::move(charge);
    s.artifacts = artifacts;
    s.forge.draws = forgeDraws;
    s.title = title;
    s.elite.challengesLeft = eliteCounts.challengesLeft;
    s.elite.bought = eliteCounts.bought;
    // A shop counter that characterState wrote as 0 comes back as 0.
    s.mercenaryArena.nextUniqueId = shopUniqueId;
    return true;
}

} // namespace gameserver
