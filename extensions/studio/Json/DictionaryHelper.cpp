/*
 * Every typed read goes through two guards, member and element, which hand back one shared static
 * null value instead of calling the parser library on a bad key, a wrong type or an out-of-range
 * index. The readers then check the JSON type of what comes back and fall back to the caller's
 * default. A chain such as element(member(root, key), idx) therefore never reaches an asserting
 * call at any step.
 */
#include "extensions/studio/Json/DictionaryHelper.h"

#include <climits>

namespace engine {
namespace extension {

namespace {

// shareHelper creates this on first use and purgeDictionaryHelper resets it to null. The helper
// holds no data, so recreating it loses nothing.
DictionaryHelper* s_sharedHelper = nullptr;

// What every look-up of something absent gives.
const JsonValue& nullValue()
{
    // A function-local static is built on first use and lives until exit, so references handed to
    // callers stay valid after every call.
    static const JsonValue null;
    return null;
}

// Root's member key, or null: the parser library asserts on member
// look-ups in anything but an object, and on absent members.
const JsonValue& member(const JsonValue& root, const char* key)
{
    // Both checks come before FindMember, which may only be asked of an object.
    if (!key || !root.IsObject()) {
        return nullValue();
    }
    JsonValue::ConstMemberIterator it = root.FindMember(key);
    return it == root.MemberEnd() ? nullValue() : it->value;
}

// Element idx of an array, or null.
const JsonValue& element(const JsonValue& array, int idx)
{
    // idx is tested for negative before the unsigned cast, so, for example, -1 never becomes a
    // very large index.
    if (idx < 0 || !array.IsArray() || static_cast<rapidjson::SizeType>(idx) >= array.Size()) {
        return nullValue();
    }
    return array[static_cast<rapidjson::SizeType>(idx)];
}

int readInt(const JsonValue& v, int def)
{
    // IsInt holds only for integers that fit 32 bits, so 3000000000 or 2.5 give def rather than a
    // truncated value.
    return v.IsInt() ? v.GetInt() : def;
}

float readFloat(const JsonValue& v, float def)
{
    // IsNumber accepts integers as well as doubles, and GetDouble converts both; for example, 7
    // reads as 7.0f.
    return v.IsNumber() ? static_cast<float>(v.GetDouble()) : def;
}

const char* readString(const JsonValue& v, const char* def)
{
    return v.IsString() ? v.GetString() : def;
}

} // namespace

DictionaryHelper* DictionaryHelper::shareHelper()
{
    if (!s_sharedHelper) {
        s_sharedHelper = new DictionaryHelper();
    }
    return s_sharedHelper;
}

void DictionaryHelper::purgeDictionaryHelper()
{
    // Deleting null does nothing, so purging twice causes no harm.
    delete s_sharedHelper;
    s_sharedHelper = nullptr;
}

const JsonValue& DictionaryHelper::getSubDictionary_json(const JsonValue& root, const char* key)
{
    return member(root, key);
}

const JsonValue& DictionaryHelper::getSubDictionary_json(const JsonValue& root, const char* key, int idx)
{
    // A missing member gives null, which element then refuses as not an array, so both failures
    // end in the same null value.
    return element(member(root, key), idx);
}

const JsonValue& DictionaryHelper::getSubDictionary_json(const JsonValue& root, int idx)
{
    return element(root, idx);
}

const JsonValue& DictionaryHelper::getDictionaryFromArray_json(const JsonValue& root, const char* key, int idx)
{
    return element(member(root, key), idx);
}

int DictionaryHelper::getIntValue_json(const JsonValue& root, const char* key, int def)
{
    return readInt(member(root, key), def);
}

uint64_t DictionaryHelper::getUInt64Value_json(const JsonValue& root, const char* key, uint64_t def)
{
    const JsonValue& v = member(root, key);
    // IsUint64 is false for negative integers and for non-integers, so -1 or 1.5 give def.
    return v.IsUint64() ? v.GetUint64() : def;
}

float DictionaryHelper::getFloatValue_json(const JsonValue& root, const char* key, float def)
{
    return readFloat(member(root, key), def);
}

bool DictionaryHelper::getBooleanValue_json(const JsonValue& root, const char* key, bool def)
{
    const JsonValue& v = member(root, key);
    return v.IsBool() ? v.GetBool() : def;
}

const char* DictionaryHelper::getStringValue_json(const JsonValue& root, const char* key, const char* def)
{
    return readString(member(root, key), def);
}

int DictionaryHelper::getArrayCount_json(const JsonValue& root, const char* key, int def)
{
    const JsonValue& v = member(root, key);
    // The INT_MAX bound keeps the cast below from turning a very large size into a negative count.
    if (!v.IsArray() || v.Size() > static_cast<rapidjson::SizeType>(INT_MAX)) {
        return def;
    }
    return static_cast<int>(v.Size());
}

int DictionaryHelper::getIntValueFromArray_json(const JsonValue& root, const char* key, int idx, int def)
{
    return readInt(element(member(root, key), idx), def);
}

float DictionaryHelper::getFloatValueFromArray_json(const JsonValue& root, const char* key, int idx, float def)
{
    return readFloat(element(member(root, key), idx), def);
}

const char* DictionaryHelper::getStringValueFromArray_json(const JsonValue& root, const char* key, int idx,
                                                           const char* def)
{
    return readString(element(member(root, key), idx), def);
}

bool DictionaryHelper::checkObjectExist_json(const JsonValue& root)
{
    // Only a JSON null counts as absent, and that is also what every failed look-up above returns.
    // false, 0 and an empty string all exist.
    return !root.IsNull();
}

bool DictionaryHelper::checkObjectExist_json(const JsonValue& root, const char* key)
{
    // The short-circuit order means FindMember is only reached with a non-null key on an object.
    return key && root.IsObject() && root.FindMember(key) != root.MemberEnd();
}

bool DictionaryHelper::checkObjectExist_json(const JsonValue& root, int idx)
{
    // This uses the same bounds test as element, so true here means element would return the real
    // value at idx.
    return idx >= 0 && root.IsArray() && static_cast<rapidjson::SizeType>(idx) < root.Size();
}

} // namespace extension
} // namespace engine
