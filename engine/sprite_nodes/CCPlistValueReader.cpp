/*
 * Reads typed values out of property-list dictionaries whose scalars are stored as text, keeping
 * only the first problem met. Each accessor looks the key up and returns a neutral value when the
 * key is absent. A value of the wrong kind calls fail and returns the fallback or zero. Numbers go
 * through parseNumber, which needs the whole text to be one finite float. Points, sizes and
 * rectangles first have their braces checked and stripped in numbers, then the comma-separated
 * pieces are parsed the same way.
 */
#include "engine/sprite_nodes/CCPlistValueReader.h"

#include <cmath>
#include <cstdlib>

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"

namespace engine {

namespace {

// A finite number filling the whole text (spaces around allowed).
bool parseNumber(const std::string& text, float* out)
{
    // strtod skips leading whitespace itself; only trailing whitespace is skipped below. So " 2.5
    // " gives 2.5, while "2.5x" and "" fail.
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin) {
        return false;
    }
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') {
        ++end;
    }
    // Rejects NaN, infinities and magnitudes beyond float range, so the cast below cannot
    // overflow; "1e39" fails even though it is a finite double.
    if (*end != '\0' || !std::isfinite(value) || std::fabs(value) > 3.0e38) {
        return false;
    }
    *out = static_cast<float>(value);
    return true;
}

} // namespace

void CCPlistValueReader::fail(const std::string& message)
{
    // Only the first failure is kept, so the logged error names the earliest problem.
    if (m_error.empty()) {
        m_error = message;
    }
}

CCDictionary* CCPlistValueReader::dictionary(CCDictionary* from, const char* key, const std::string& where)
{
    CCObject* value = from ? from->objectForKey(key) : nullptr;
    if (value == nullptr) {
        return nullptr;
    }
    // A present value of another kind yields null plus a failure; callers tell this apart from an
    // absent key by checking ok().
    CCDictionary* dict = dynamic_cast<CCDictionary*>(value);
    if (dict == nullptr) {
        fail(where + " \"" + key + "\" is not a dictionary");
    }
    return dict;
}

CCArray* CCPlistValueReader::array(CCDictionary* from, const char* key, const std::string& where)
{
    CCObject* value = from ? from->objectForKey(key) : nullptr;
    if (value == nullptr) {
        return nullptr;
    }
    CCArray* list = dynamic_cast<CCArray*>(value);
    if (list == nullptr) {
        fail(where + " \"" + key + "\" is not an array");
    }
    return list;
}

bool CCPlistValueReader::rawText(CCDictionary* from, const char* key, const std::string& where, std::string* out)
{
    CCObject* value = from ? from->objectForKey(key) : nullptr;
    if (value == nullptr) {
        return false;
    }
    // Any non-string value, such as a dictionary or an array, is a failure.
    CCString* str = dynamic_cast<CCString*>(value);
    if (str == nullptr) {
        fail(where + " \"" + key + "\" is not a value");
        return false;
    }
    *out = str->getCString();
    return true;
}

std::string CCPlistValueReader::text(CCDictionary* from, const char* key, const std::string& where)
{
    std::string value;
    // An absent or non-text key gives an empty string; a non-text key also records a failure.
    rawText(from, key, where, &value);
    return value;
}

float CCPlistValueReader::number(CCDictionary* from, const char* key, const std::string& where, float fallback)
{
    std::string value;
    // An empty string counts as absent and returns the fallback without a failure.
    if (!rawText(from, key, where, &value) || value.empty()) {
        return fallback;
    }
    float result = 0;
    if (!parseNumber(value, &result)) {
        fail(where + " \"" + key + "\" is not a number: \"" + value + "\"");
        return fallback;
    }
    return result;
}

bool CCPlistValueReader::boolean(CCDictionary* from, const char* key, const std::string& where, bool fallback)
{
    std::string value;
    if (!rawText(from, key, where, &value)) {
        return fallback;
    }
    // Any other text, e.g. "yes" or "1", reads as true; present text never causes a failure.
    return !(value.empty() || value == "0" || value == "false");
}

bool CCPlistValueReader::numbers(const std::string& text, int n, float* out)
{
    // The shapes are fixed: "{a,b}" or "{{a,b},{c,d}}".
    std::string flat;
    // Braces are dropped and only their nesting is checked: 2 numbers need depth 1 and 4 need
    // depth 2. So "{1,2}" flattens to "1,2", and "{{0,0},{10,20}}" flattens to "0,0,10,20".
    int depth = 0;
    int maxDepth = 0;
    for (char c : text) {
        if (c == '{') {
            ++depth;
            maxDepth = depth > maxDepth ? depth : maxDepth;
            // More than two levels of braces is rejected at once.
            if (depth > 2) {
                return false;
            }
            continue;
        }
        if (c == '}') {
            // A closing brace without a matching opening one makes depth negative and fails.
            if (--depth < 0) {
                return false;
            }
            continue;
        }
        flat.push_back(c);
    }
    if (depth != 0 || maxDepth != (n == 4 ? 2 : 1)) {
        return false;
    }
    int count = 0;
    size_t start = 0;
    // Splits on commas. A piece past the n-th fails, as does a piece that is not a whole number;
    // an empty piece, as in "1,,2", fails in parseNumber.
    while (start <= flat.size()) {
        size_t comma = flat.find(',', start);
        std::string piece = flat.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (count == n || !parseNumber(piece, &out[count])) {
            return false;
        }
        ++count;
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    // Too few pieces also fail: "{1}" with n = 2 gives a count of 1.
    return count == n;
}

CCPoint CCPlistValueReader::point(CCDictionary* from, const char* key, const std::string& where)
{
    std::string value;
    float v[2] = {0, 0};
    // An absent key gives (0, 0) with no failure; a present but malformed value gives (0, 0) and a
    // failure.
    if (rawText(from, key, where, &value) && !numbers(value, 2, v)) {
        fail(where + " \"" + key + "\" is not a point: \"" + value + "\"");
        return CCPoint(0, 0);
    }
    return CCPoint(v[0], v[1]);
}

CCSize CCPlistValueReader::size(CCDictionary* from, const char* key, const std::string& where)
{
    std::string value;
    float v[2] = {0, 0};
    if (rawText(from, key, where, &value) && !numbers(value, 2, v)) {
        fail(where + " \"" + key + "\" is not a size: \"" + value + "\"");
        return CCSize(0, 0);
    }
    return CCSize(v[0], v[1]);
}

CCRect CCPlistValueReader::rect(CCDictionary* from, const char* key, const std::string& where)
{
    std::string value;
    float v[4] = {0, 0, 0, 0};
    if (rawText(from, key, where, &value) && !numbers(value, 4, v)) {
        fail(where + " \"" + key + "\" is not a rectangle: \"" + value + "\"");
        return CCRect(0, 0, 0, 0);
    }
    return CCRect(v[0], v[1], v[2], v[3]);
}

} // namespace engine
