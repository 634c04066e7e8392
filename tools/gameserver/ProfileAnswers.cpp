/*
 * Answers the player-profile JSON requests, chosen by their "ptype" string: the current title, a
 * fixed buff notice, the title list and the choice of a title. Titles come from a fixed table
 * searched by id, and the character's level decides which of them may be used. A chosen id is
 * stored in the session's title and sent back through the same current-title notice that a profile
 * request gets. Each answered request marks the received message answered, while a ptype this file
 * does not know returns false so the caller handles it.
 */
#include "tools/gameserver/ProfileAnswers.h"

#include <cstdlib>
#include <string>

#include "tools/gameserver/GameWorld.h"
#include "tools/gameserver/Replies.h"

namespace gameserver {

using namespace protocol::game_server;

namespace {

// The server's titles: each usable from a level on.
const struct Title {
    int id;
    const char* name; // markup
    const char* tip;  // markup
    uint32_t level;
} kTitles[] = {
    {1, "<c=ffd700>Newcomer</>", "Given to new characters", 0},
    {2, "<c=ffd700>Veteran</>", "Usable from level 10", 10},
    {3, "<c=ffd700>Grandmaster</>", "Usable from level 60", 60},
};

// Searches kTitles one entry at a time and returns nullptr for an id the table lacks, such as 0.
const Title* titleOf(int id)
{
    for (const Title& t : kTitles)
        if (t.id == id) return &t;
    return nullptr;
}

Reply currentTitle(const Session& s)
{
    // An unknown title id, including 0, sends an empty curName.
    const Title* t = titleOf(static_cast<int>(s.title));
    return jsonNotice("CurNewbilityName", [&](JsonWriter& w) {
        w.StartObject();
        w.Key("curName");
        w.String(t ? t->name : "");
        w.EndObject();
    });
}

} // namespace

bool answerProfileJson(Session& s, const rapidjson::Document& request, Received* received, std::vector<Reply>* out)
{
    auto ptype = request.FindMember("ptype");
    // A missing or non-string ptype returns false without touching *out, which leaves the request
    // to the caller.
    if (ptype == request.MemberEnd() || !ptype->value.IsString()) return false;
    const std::string kind = ptype->value.GetString();
    const uint32_t level = s.character.playerFullData.playerBaseData.level;
    if (kind == "PlayerInfo_ask") {
        out->push_back(currentTitle(s));
        received->answer();
    } else if (kind == "PlayerBuffInfo_ask") {
        // No buff runs on a character of this server.
        out->push_back(jsonNotice("PlayerBuffInfoResult", [](JsonWriter& w) {
            w.StartObject();
            w.Key("type");
            w.String("PLAYER_BUFF_MESSAGE");
            w.Key("time");
            w.String("0");
            w.Key("pause");
            w.Bool(true);
            w.EndObject();
        }));
        received->answer();
    } else if (kind == "newbilitylist") {
        out->push_back(jsonNotice("newbilitylist", [&](JsonWriter& w) {
            w.StartObject();
            w.Key("curid");
            w.Uint(s.title);
            w.Key("items");
            w.StartArray();
            for (const Title& t : kTitles) {
                w.StartObject();
                w.Key("id");
                w.Int(t.id);
                w.Key("canuse");
                // For example, a level 12 character can use titles 1 and 2 but not title 3, which
                // needs level 60.
                w.Bool(level >= t.level);
                w.Key("name");
                w.String(t.name);
                w.Key("tip");
                w.String(t.tip);
                w.EndObject();
            }
            w.EndArray();
            w.EndObject();
        }));
        received->answer();
    } else if (kind == "newbility") {
        auto data = request.FindMember("data");
        const std::string text = data != request.MemberEnd() && data->value.IsString() ? data->value.GetString() : "";
        char* end = nullptr;
        // end stops at the first character that is not a digit, which the check below uses to
        // reject text with trailing characters.
        const long id = std::strtol(text.c_str(), &end, 10);
        const Title* t = titleOf(static_cast<int>(id));
        // Refuses empty text, text such as "2x", and any nonzero id that is not in the table or
        // whose level is above the character's. Id 0 passes and clears the title; "3" at level 59
        // is refused.
        if (text.empty() || *end != '\0' || (id != 0 && (!t || level < t->level))) {
            out->push_back(refusal(received, "This title cannot be used"));
            // The request still counts as handled, so the function returns true with the refusal
            // prompt queued.
            return true;
        }
        s.title = static_cast<uint32_t>(id);
        out->push_back(currentTitle(s));
        received->answer();
    } else {
        return false;
    }
    return true;
}

} // namespace gameserver
