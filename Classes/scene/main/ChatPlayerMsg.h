#pragma once

// One received chat line as the chat store keeps it, and the markup guard
// every chat text passes before it is drawn.
#include <cstdint>
#include <list>
#include <map>
#include <string>

#include <rapidjson/document.h>

struct ChatPlayerMsg {
    uint64_t whoid = 0;  // sender's player id; 0 for system messages
    int32_t icon = 0;    // sender's portrait index
    int32_t level = 0;   // sender's level
    int32_t vip = 0;     // sender's VIP level (0 = none)
    std::string who;     // sender's name
    std::string txt;     // the text, in rich-text markup
    std::string newb;    // a title shown after the name

    // Reads the record's keys from a chat notice object; a missing key or a
    // value of another type reads as 0 or empty.
    static ChatPlayerMsg FromJson(const rapidjson::Value& data);
};

using ChatMsgList = std::list<ChatPlayerMsg>;
using PrivateChatMap = std::map<uint64_t, ChatMsgList>;

// The longest leading part of a text from the server whose rich-text markup
// the renderer accepts, with every tag it leaves open closed at its end. A
// malformed tag (no closing ">", a "</>" that closes nothing, an unknown tag)
// cuts the text there, so one bad line neither blanks the rest of a chat log
// nor colours the lines after it.
std::string ChatMarkupPrefix(const std::string& text);
