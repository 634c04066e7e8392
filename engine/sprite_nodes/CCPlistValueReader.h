#pragma once

// Typed, checked reading of values from a property list read with scalars
// as text (sheets and animation lists). The first problem met is kept as a
// message; every later read answers a harmless value, so a reader can read
// a whole entry and then look once at ok().

#include <string>

#include "engine/base/CCGeometry.h"

namespace engine {

class CCArray;
class CCDictionary;
class CCObject;

class CCPlistValueReader {
public:
    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    // Keeps the first message only.
    void fail(const std::string& message);

    // Absent: null. Present but of another kind: null and a failure.
    CCDictionary* dictionary(CCDictionary* from, const char* key, const std::string& where);
    CCArray* array(CCDictionary* from, const char* key, const std::string& where);
    // Text values. Absent: the fallback. Present: must read whole as the
    // kind asked for (a number, a boolean, "{x,y}", "{w,h}" or
    // "{{x,y},{w,h}}"), finite.
    std::string text(CCDictionary* from, const char* key, const std::string& where);
    float number(CCDictionary* from, const char* key, const std::string& where, float fallback = 0);
    bool boolean(CCDictionary* from, const char* key, const std::string& where, bool fallback = false);
    CCPoint point(CCDictionary* from, const char* key, const std::string& where);
    CCSize size(CCDictionary* from, const char* key, const std::string& where);
    CCRect rect(CCDictionary* from, const char* key, const std::string& where);

private:
    // The text under the key; false when absent; a failure when not text.
    bool rawText(CCDictionary* from, const char* key, const std::string& where, std::string* out);
    // Reads n finite numbers from a text of braces and commas.
    bool numbers(const std::string& text, int n, float* out);

    std::string m_error;
};

} // namespace engine
