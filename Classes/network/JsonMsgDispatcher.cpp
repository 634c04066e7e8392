/*
 * Routes JSON side-channel texts to member-function handlers. Registration stores a target and
 * handler per ptype string in m_handlers. HandleJsonText parses the text, checks its shape step by
 * step, and calls the one matching handler with the "data" value.
 */
#include "Classes/network/JsonMsgDispatcher.h"


#include "Classes/protocol/AccountMessages.h"
#include "engine/base/CCObject.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/Json/JsonTextParser.h"

void JsonMsgDispatcher::RegJsonMsgHander(const char* ptype, engine::CCObject* target, JsonMsgHandler handler)
{
    // A null ptype is ignored, since building the map key from it would be undefined.
    if (!ptype)
        return;
    m_handlers[ptype] = JsonMsgFunctor{target, handler};
}

bool JsonMsgDispatcher::HandleJsonMsg(protocol::game_server::S2C_JsonMsg& message)
{
    return HandleJsonText(message.json);
}

bool JsonMsgDispatcher::HandleJsonText(const std::string& text)
{
    // Script code rides the same message, marked by a leading NUL byte.
    if (!text.empty() && text[0] == '\0')
        return false;

    rapidjson::Document doc;
    const engine::extension::JsonParseResult parsed = engine::extension::parseJsonText(doc, text, "server notice");
    // Too-deep input returns false here with no log of its own.
    if (parsed.tooDeep)
        return false;
    if (!parsed) {
        engine::CCLog("JsonMsgDispatcher: dropped a side-channel message that is not JSON (%s)",
                      parsed.describe().c_str());
        return false;
    }
    if (!doc.IsObject()) {
        engine::CCLog("JsonMsgDispatcher: dropped a side-channel message that is not a JSON object");
        return false;
    }
    auto ptype = doc.FindMember("ptype");
    if (ptype == doc.MemberEnd() || !ptype->value.IsString()) {
        engine::CCLog("JsonMsgDispatcher: dropped a side-channel message without a text \"ptype\"");
        return false;
    }
    // Built with the explicit length, so a ptype holding a NUL byte keeps its whole text.
    const std::string kind(ptype->value.GetString(), ptype->value.GetStringLength());
    auto handler = m_handlers.find(kind);
    // A ptype registered with a null target or handler is treated like an unknown one: no log,
    // false.
    if (handler == m_handlers.end() || !handler->second.target || !handler->second.handler)
        return false;
    auto data = doc.FindMember("data");
    if (data == doc.MemberEnd()) {
        engine::CCLog("JsonMsgDispatcher: dropped a side-channel message of ptype \"%s\" without \"data\"",
                      kind.c_str());
        return false;
    }
    // Copy the functor: the handler may register or clear handlers.
    JsonMsgFunctor call = handler->second;
    (call.target->*call.handler)(data->value);
    return true;
}
