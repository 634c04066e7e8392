#pragma once

// The one way the client parses JSON that it does not write itself: server
// notices, layout, scene and animation files, anything the updater stores.
//
// The parser works without recursion, so no nesting can run the stack out,
// and it refuses a text that nests objects and arrays deeper than
// kJsonMaxDepth: no file or notice the game uses comes near it, and every
// reader that walks a parsed document (layouts, scenes) may then recurse
// without a bound of its own. A refusal is logged once, naming the source;
// the same text refused again right after (each screen that listens to a
// notice parses it) is not logged again. With no source nothing is logged:
// the caller reports describe() itself. A malformed text is never logged
// here: a caller that expects JSON logs it with describe().
#include <cstddef>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/error/error.h>

namespace engine {
namespace extension {

// Deepest nesting of objects and arrays that parseJsonText accepts.
constexpr unsigned kJsonMaxDepth = 512;

struct JsonParseResult {
    rapidjson::ParseErrorCode code = rapidjson::kParseErrorNone;
    size_t offset = 0;     // byte offset of the fault
    bool tooDeep = false;  // refused for its nesting (already logged)

    explicit operator bool() const { return !tooDeep && code == rapidjson::kParseErrorNone; }
    // "<what is wrong> at byte <offset>", for the caller's log line.
    std::string describe() const;
};

// Parses size bytes of text into doc. On failure doc is left null. May run on
// any thread.
JsonParseResult parseJsonText(rapidjson::Document& doc, const char* text, size_t size, const char* source);

inline JsonParseResult parseJsonText(rapidjson::Document& doc, const std::string& text, const char* source)
{
    return parseJsonText(doc, text.data(), text.size(), source);
}

} // namespace extension
} // namespace engine
