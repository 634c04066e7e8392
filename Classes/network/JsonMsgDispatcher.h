#pragma once

// The JSON side channel: S2C_JsonMsg (id 99) carries a JSON object with a
// "ptype" text naming its kind and a "data" member with its content.
// JsonMsgDispatcher maps each ptype to one handler (registering again
// replaces it) and calls it with the parsed "data" value. A text that
// begins with a NUL byte carries script code, not JSON, and is left to the
// script host.
//
// HandleJsonMsg returns false, without a log, for a ptype with no handler;
// a text that is not JSON, not an object, or has no text "ptype" member is
// logged and refused, and so is a registered ptype with no "data" member.
//
// Main thread only.

#include <map>
#include <string>

#include <rapidjson/document.h>

namespace engine {
class CCObject;
}
namespace protocol::game_server {
struct S2C_JsonMsg;
}

class JsonMsgDispatcher {
public:
    typedef void (engine::CCObject::*JsonMsgHandler)(const rapidjson::Value& data);

    struct JsonMsgFunctor {
        engine::CCObject* target = nullptr;
        JsonMsgHandler handler = nullptr;
    };

    virtual ~JsonMsgDispatcher() = default;

    // Sets the handler of the ptype (the target is not retained).
    void RegJsonMsgHander(const char* ptype, engine::CCObject* target, JsonMsgHandler handler);
    // Parses the message's text and calls the handler of its ptype with its
    // "data" value; true when a handler ran.
    bool HandleJsonMsg(protocol::game_server::S2C_JsonMsg& message);
    // Text form of the same, for callers that hold the text itself.
    bool HandleJsonText(const std::string& text);
    void ClearHandleMap() { m_handlers.clear(); }

private:
    std::map<std::string, JsonMsgFunctor> m_handlers;
};

// Cast a handler of a CCObject subclass to the side channel's handler type.
#define jsonmsg_selector(_SELECTOR) static_cast<JsonMsgDispatcher::JsonMsgHandler>(&_SELECTOR)
