#pragma once

// Typed reads from parsed JSON values, for documents the client does not
// control (layout files, their animation sections, server side-channel
// messages). Every read is total: a member that is missing or null, a root
// that is null, a value of another JSON type than the one asked for, a
// number out of the asked range and an array index out of bounds all give
// the caller's default (or the shared null value), so readers can be flat
// lists of key look-ups and no input reaches the parser library's own
// assertions. Types are checked before every typed read.
//
// Strings handed out point into the document and live as long as it does.
//
// One instance at a time, reached through shareHelper(); it has no state.
// Main thread only.

#include <cstdint>

#include <rapidjson/document.h>

namespace engine {
namespace extension {

typedef rapidjson::Value JsonValue;

class DictionaryHelper {
public:
    static DictionaryHelper* shareHelper();
    // Deletes the instance; the next shareHelper() makes a new one.
    static void purgeDictionaryHelper();

    // Root's member key, or the null value when root is no object or has
    // no such member.
    const JsonValue& getSubDictionary_json(const JsonValue& root, const char* key);
    // Element index of the array that is root's member key (else null).
    const JsonValue& getSubDictionary_json(const JsonValue& root, const char* key, int idx);
    // Element index of root, an array (else null).
    const JsonValue& getSubDictionary_json(const JsonValue& root, int idx);
    const JsonValue& getDictionaryFromArray_json(const JsonValue& root, const char* key, int idx);

    // The member's value, or the default when it is absent (missing or
    // null) or of another type: an int is a JSON integer within 32 bits,
    // an unsigned 64-bit value a non-negative JSON integer, a float any
    // JSON number, a bool only true or false.
    int getIntValue_json(const JsonValue& root, const char* key, int def = 0);
    uint64_t getUInt64Value_json(const JsonValue& root, const char* key, uint64_t def = 0);
    float getFloatValue_json(const JsonValue& root, const char* key, float def = 0.0f);
    bool getBooleanValue_json(const JsonValue& root, const char* key, bool def = false);
    const char* getStringValue_json(const JsonValue& root, const char* key, const char* def = nullptr);
    // The element count of the member, an array; else the default.
    int getArrayCount_json(const JsonValue& root, const char* key, int def = 0);

    // Element idx of the array that is root's member key, or the default
    // when anything on the way is absent, out of range or of another type.
    int getIntValueFromArray_json(const JsonValue& root, const char* key, int idx, int def = 0);
    float getFloatValueFromArray_json(const JsonValue& root, const char* key, int idx, float def = 0.0f);
    const char* getStringValueFromArray_json(const JsonValue& root, const char* key, int idx,
                                             const char* def = nullptr);

    // Root is not null.
    bool checkObjectExist_json(const JsonValue& root);
    // Root is an object with a member key, whatever its value (null too).
    bool checkObjectExist_json(const JsonValue& root, const char* key);
    // Root is an array with an element at idx.
    bool checkObjectExist_json(const JsonValue& root, int idx);

private:
    DictionaryHelper() = default;
};

} // namespace extension
} // namespace engine
