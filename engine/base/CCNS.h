#pragma once

// Parsers for the geometry texts of property lists: "{x,y}", "{w,h}" and
// "{{x,y},{w,h}}". Text outside that syntax gives the zero value.

#include <string>
#include <vector>

#include "engine/base/CCGeometry.h"

namespace engine {

typedef std::vector<std::string> strArray;

// True when the text holds a pair "{a,b}" with two non-empty pieces; the two
// pieces are then appended to parts (untrimmed). On failure parts is cleared.
bool splitWithForm(const char* pStr, strArray& strs);

// "{x,y}" -> (x, y); (0, 0) for other text.
CCPoint CCPointFromString(const char* pszContent);
// "{w,h}" -> (w, h); (0, 0) for other text.
CCSize CCSizeFromString(const char* pszContent);
// "{{x,y},{w,h}}" -> the rect; the zero rect for other text.
CCRect CCRectFromString(const char* pszContent);

} // namespace engine
