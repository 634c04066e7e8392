/*
 * Typed readers for the keys of a parsed JSON object that never trip the reader's type assertions.
 * member looks keys up only in objects, and each getter converts what it finds or falls back to 0,
 * false or an empty string. Every numeric getter except getDouble passes through asInt64, so
 * booleans read as 0 or 1 and doubles go through engine::wholeNumber.
 */
#pragma once

// Reading the keys of a JSON side-channel notice: a missing key, a value of
// another type or a non-object reads as 0, false or an empty text, so no
// value of the wrong type reaches the JSON reader's type assertions.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <rapidjson/document.h>

#include "engine/platform/CCCommon.h"
#include "engine/support/WholeNumber.h"

namespace jsonfield {

inline const rapidjson::Value* member(const rapidjson::Value& object, const char* key)
{
    if (!object.IsObject()) return nullptr;
    rapidjson::Value::ConstMemberIterator it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// Tries signed, then unsigned, then double, then bool. Unsigned values above INT64_MAX come out
// negative after the cast. A double that wholeNumber rejects is logged and read as 0; strings,
// null, arrays and objects also read as 0.
inline int64_t asInt64(const rapidjson::Value& v)
{
    if (v.IsInt64()) return v.GetInt64();
    if (v.IsUint64()) return static_cast<int64_t>(v.GetUint64());
    if (v.IsDouble()) {
        int64_t whole = 0;
        if (engine::wholeNumber(v.GetDouble(), whole)) return whole;
        engine::CCLog("JSON notice: the number %g is out of the 64-bit range; read as 0", v.GetDouble());
        return 0;
    }
    if (v.IsBool()) return v.GetBool() ? 1 : 0;
    return 0;
}

inline int64_t getInt64(const rapidjson::Value& object, const char* key)
{
    const rapidjson::Value* v = member(object, key);
    return v ? asInt64(*v) : 0;
}

inline int32_t getInt(const rapidjson::Value& object, const char* key)
{
    // Keeps the low 32 bits, so 4294967297 reads as 1.
    return static_cast<int32_t>(getInt64(object, key));
}

inline uint64_t getUint64(const rapidjson::Value& object, const char* key)
{
    const rapidjson::Value* v = member(object, key);
    if (!v) return 0;
    if (v->IsUint64()) return v->GetUint64();
    // A numeric string is parsed in base 10, so a 20-digit id sent as text reads whole; text
    // without leading digits gives 0.
    if (v->IsString()) return std::strtoull(v->GetString(), nullptr, 10);
    return static_cast<uint64_t>(asInt64(*v));
}

inline double getDouble(const rapidjson::Value& object, const char* key)
{
    const rapidjson::Value* v = member(object, key);
    return v && v->IsNumber() ? v->GetDouble() : 0.0;
}

inline bool getBool(const rapidjson::Value& object, const char* key)
{
    const rapidjson::Value* v = member(object, key);
    if (!v) return false;
    if (v->IsBool()) return v->GetBool();
    // Any other value is true when asInt64 gives non-zero, so 2.0 is true and a string is false.
    return asInt64(*v) != 0;
}

inline std::string getString(const rapidjson::Value& object, const char* key)
{
    const rapidjson::Value* v = member(object, key);
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : std::string();
}

} // namespace jsonfield
