#pragma once

// Reading JSON text, from a client or from the server's own files, and the
// members of a JSON object the server keeps in its data file. An absent
// member leaves the value as it was; a present one of the wrong kind, or out
// of range, is refused (false, the value as it was).
#include <cstdint>
#include <string>

#include <rapidjson/document.h>

#include "extensions/studio/Json/JsonTextParser.h"

namespace gameserver {

// Parses text without recursion, refusing nesting deeper than the client's
// own parser takes: false, with doc null, for text that is not JSON or nests
// too deep (then *tooDeep is set, when given).
inline bool parseBounded(rapidjson::Document& doc, const std::string& text, bool* tooDeep = nullptr)
{
    const engine::extension::JsonParseResult parsed = engine::extension::parseJsonText(doc, text, nullptr);
    if (tooDeep)
        *tooDeep = parsed.tooDeep;
    return static_cast<bool>(parsed);
}

inline bool readUint(const rapidjson::Value& object, const char* key, uint64_t max, uint64_t* out)
{
    auto it = object.FindMember(key);
    if (it == object.MemberEnd())
        return true;
    if (!it->value.IsUint64() || it->value.GetUint64() > max)
        return false;
    *out = it->value.GetUint64();
    return true;
}

// readUint into a narrower unsigned or signed number; max is the largest
// value the field takes.
template <class T>
bool readNumber(const rapidjson::Value& object, const char* key, uint64_t max, T* out)
{
    uint64_t v = static_cast<uint64_t>(*out);
    if (!readUint(object, key, max, &v))
        return false;
    *out = static_cast<T>(v);
    return true;
}

inline bool readBool(const rapidjson::Value& object, const char* key, bool* out)
{
    auto it = object.FindMember(key);
    if (it == object.MemberEnd())
        return true;
    if (!it->value.IsBool())
        return false;
    *out = it->value.GetBool();
    return true;
}

} // namespace gameserver
