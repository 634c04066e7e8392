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
    {1, "<c=ffd700>\xE5\x88\x9D\xE5\x87\xBA\xE8\x8C\x85\xE5\xBA\x90</>", "\xE5\x88\x9B\xE5\xBB\xBA\xE8\xA7\x92\xE8\x89\xB2\xE5\x8D\xB3\xE5\xBE\x97", 0},  // 初出茅庐 / 创建角色即得
    {2, "<c=ffd700>\xE7\x99\xBE\xE6\x88\x98\xE5\x8B\x87\xE5\xA3\xAB</>", "\xE8\xBE\xBE\xE5\x88\xB0\x31\x30\xE7\xBA\xA7\xE5\x8F\xAF\xE7\x94\xA8", 10},  // 百战勇士 / 达到10级可用
    {3, "<c=ffd700>\xE4\xB8\x80\xE4\xBB\xA3\xE5\xAE\x97\xE5\xB8\x88</>", "\xE8\xBE\xBE\xE5\x88\xB0\x36\x30\xE7\xBA\xA7\xE5\x8F\xAF\xE7\x94\xA8", 60},  // 一代宗师 / 达到60级可用
};

const Title* titleOf(int id)
{
    for (const Title& t : kTitles)
        if (t.id == id) return &t;
    return nullptr;
}

Reply currentTitle(const Session& s)
{
    const Title* t = titleOf(static_cast<int>(s.title));
    return jsonNotice("CurNewbilityName", [&](JsonWriter& w) {
        w.StartObject();
        w.Key("curName");
        w.String(t ? t->name : "");
        w.EndObject();
    });
}

} // namespace

bool answerProfileJson(Session& s, const rapidjson::Document& request, std::vector<Reply>* out)
{
    auto ptype = request.FindMember("ptype");
    if (ptype == request.MemberEnd() || !ptype->value.IsString()) return false;
    const std::string kind = ptype->value.GetString();
    const uint32_t level = s.character.playerFullData.playerBaseData.level;
    if (kind == "PlayerInfo_ask") {
        out->push_back(currentTitle(s));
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
    } else if (kind == "newbility") {
        auto data = request.FindMember("data");
        const std::string text = data != request.MemberEnd() && data->value.IsString() ? data->value.GetString() : "";
        char* end = nullptr;
        const long id = std::strtol(text.c_str(), &end, 10);
        const Title* t = titleOf(static_cast<int>(id));
        if (text.empty() || *end != '\0' || (id != 0 && (!t || level < t->level))) {
            out->push_back(prompt("\xE4\xB8\x8D\xE8\x83\xBD\xE4\xBD\xBF\xE7\x94\xA8\xE8\xBF\x99\xE4\xB8\xAA\xE7\xA7\xB0\xE5\x8F\xB7"));  // 不能使用这个称号
            return true;
        }
        s.title = static_cast<uint32_t>(id);
        out->push_back(currentTitle(s));
    } else {
        return false;
    }
    return true;
}

} // namespace gameserver
