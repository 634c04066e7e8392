// The local server's chat and player views: a chat line comes back to its
// sender as the chat notice every player of the channel would get, a
// loudspeaker costs its diamonds, a voice message is kept under a key that
// any session can ask to play, a private line goes to a player the server
// knows, and a player view answers with the player's record, worn items and
// friendship state.
#include <cstdlib>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Classes/protocol/ArenaMessages.h"
#include "Classes/protocol/ItemMessages.h"
#include "tools/gameserver/GameWorld.h"
#include "tools/gameserver/Replies.h"

namespace gameserver {

using namespace protocol::game_server;

namespace {

const size_t kMaxVoices = 200;

// The chat notice of a line from that player.
Reply chatNotice(const SPlayerBaseData& b, int type, const std::string& txt)
{
    const std::string text = ptypeJson("chatmsg", [&](JsonWriter& w) {
        w.StartObject();
        w.Key("whoid");
        w.Uint64(b.roleId);
        w.Key("icon");
        w.Uint((b.race * 2 + b.sex) % 6);
        w.Key("level");
        w.Uint(b.level);
        w.Key("vip");
        w.Uint(0);
        w.Key("who");
        w.String(b.name.c_str(), static_cast<rapidjson::SizeType>(b.name.size()));
        w.Key("txt");
        w.String(txt.c_str(), static_cast<rapidjson::SizeType>(txt.size()));
        w.Key("newb");
        w.String("");
        w.Key("type");
        w.Int(type);
        w.EndObject();
    });
    return jsonReply(text, "chatmsg type=" + std::to_string(type) + " from " + b.name);
}

} // namespace

std::vector<Reply> GameWorld::onChat(Session& s, const std::string& bytes, uint32_t bodyStart, Received* received)
{
    C2S_Chat m;
    if (!decodeWhole(bytes, bodyStart, m)) {
        received->what = "C2S_Chat(73)";
        received->drop("its body does not decode");
        return {};
    }
    SPlayerBaseData& self = s.character.playerFullData.playerBaseData;
    const std::string& text = m.content;
    // The first byte names the kind when it is one of 1 to 7; otherwise the
    // whole text is a world line.
    const int kind = !text.empty() && text[0] >= 1 && text[0] <= 7 ? text[0] : 0;
    const std::string body = kind == 0 ? text : text.substr(1);
    received->what = "C2S_Chat(73) kind=" + std::to_string(kind) + " " + std::to_string(body.size()) + " bytes";

    switch (kind) {
    case 0:
        received->answer();
        return {chatNotice(self, 0, body)};
    case 1:
    case 2:
    case 3: {
        const uint32_t price = kind == 1 ? 10 : kind == 2 ? 20 : 50;
        if (self.cristal < price)
            return {refusal(received, "Not enough diamonds")};
        self.cristal -= price;
        S2C_SyncPlayerStatus sync;
        PropModify p;
        p.propType = SYNC_PROP_TYPE_cristal;
        p.value = self.cristal;
        sync.props.push_back(p);
        received->answer();
        return {Reply{packed(sync), "S2C_SyncPlayerStatus(13) cristal=" + std::to_string(self.cristal)},
                chatNotice(self, kind, body)};
    }
    case 4: {
        if (body.empty()) {
            return {refusal(received, "No sound was recorded")};
        }
        const std::string key = "v" + std::to_string(s.id) + "_" + std::to_string(++m_voiceCount);
        if (m_voices.size() >= kMaxVoices)
            m_voices.erase(m_voices.begin());
        m_voices[key] = body;
        // The text completes the voice symbol's image tag with its key.
        received->answer();
        return {chatNotice(self, 4, "#voiceid=" + key + ">")};
    }
    case 5:
        if (s.character.factionId == 0)
            return {refusal(received, "You are in no guild yet")};
        received->answer();
        return {chatNotice(self, 5, body)};
    case 6: {
        auto it = m_voices.find(body);
        if (it == m_voices.end())
            return {refusal(received, "The voice message has expired")};
        S2C_Chat voice;
        voice.chatType = 6;
        voice.content = it->second;
        received->answer();
        return {Reply{packed(voice), "S2C_Chat(68) voice " + body + " " + std::to_string(it->second.size()) + " bytes"}};
    }
    case 7: {
        const size_t at = body.find('@');
        const uint64_t to = at == std::string::npos ? 0 : std::strtoull(body.substr(0, at).c_str(), nullptr, 10);
        if (to == 0 || (to != self.roleId && !m_store.characterByRole(to)))
            return {refusal(received, "No such player")};
        // The sender gets the line back as the partner would, filed under
        // the conversation.
        received->answer();
        return {chatNotice(self, 7, body.substr(at + 1))};
    }
    default:
        return {};
    }
}

std::vector<Reply> GameWorld::onViewPlayer(Session& s, const std::string& bytes, uint32_t bodyStart,
                                           Received* received)
{
    C2S_ViewPlayer m;
    if (!decodeWhole(bytes, bodyStart, m)) {
        received->what = "C2S_ViewPlayer(111)";
        received->drop("its body does not decode");
        return {};
    }
    received->what = "C2S_ViewPlayer(111) role=" + std::to_string(m.roleId);
    const bool self = m.roleId == s.character.playerFullData.playerBaseData.roleId;
    S2C_CharacterData other;
    if (!self) {
        const CharacterRecord* record = m_store.characterByRole(m.roleId);
        if (!record)
            return {refusal(received, "No such player")};
        other = buildCharacter(*record);
    }
    const S2C_CharacterData& c = self ? s.character : other;
    S2C_ViewPlayer view;
    view.baseData = c.playerFullData.playerBaseData;
    view.status = c.playerStatus;
    view.equipment = c.playerPackage.inventory;
    std::vector<Reply> out;
    received->answer();
    out.push_back(Reply{packed(view), "S2C_ViewPlayer(94) " + view.baseData.name + " with " +
                                          std::to_string(view.equipment.size()) + " worn items"});
    out.push_back(jsonReply(std::string("{\"ptype\":\"friendsview\",\"data\":{\"online\":") + (self ? "true" : "false") +
                                ",\"state\":0}}",
                            "friendsview state=0"));
    if (c.factionId != 0 && !c.factionName.empty()) {
        S2C_ArenaChallenge guild;
        guild.result = S2C_ArenaChallenge::kViewedGuildName;
        guild.text = c.factionName;
        out.push_back(Reply{packed(guild), "S2C_ArenaChallenge(73) code=128 guild=" + guild.text});
    }
    return out;
}

} // namespace gameserver
