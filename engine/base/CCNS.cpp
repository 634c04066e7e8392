/*
 * Parses brace-delimited geometry text into points, sizes and rects. splitWithForm checks for a
 * single "{a,b}" pair and splits it at the comma; the point and size parsers call it once. The
 * rect parser first finds the outer braces. It then cuts the inner text into a point part and a
 * size part at the first comma after the first '}', and runs splitWithForm on each part. Numbers
 * are read with atof, so a piece that is not a number reads as 0 rather than failing.
 */
#include "engine/base/CCNS.h"

#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

// Splits at every separator, keeping empty pieces.
void split(const std::string& src, char token, strArray& vect)
{
    // Example: "a,,b" yields "a", "" and "b". A trailing comma yields an empty last piece.
    size_t nend = 0;
    size_t nbegin = 0;
    while (nend != std::string::npos) {
        nend = src.find(token, nbegin);
        if (nend == std::string::npos) {
            vect.push_back(src.substr(nbegin));
        } else {
            vect.push_back(src.substr(nbegin, nend - nbegin));
        }
        // When nend is npos, npos + 1 wraps to 0, but the loop then ends on the npos test, so this
        // nbegin is never used.
        nbegin = nend + 1;
    }
}

float toFloat(const std::string& piece)
{
    return static_cast<float>(std::atof(piece.c_str()));
}

} // namespace

bool splitWithForm(const char* pStr, strArray& strs)
{
    if (!pStr || pStr[0] == '\0') {
        return false;
    }
    const std::string content(pStr);
    const size_t nPosLeft = content.find('{');
    const size_t nPosRight = content.find('}');
    // The first '}' must follow the first '{'. Text such as "}1,2{" is rejected.
    if (nPosLeft == std::string::npos || nPosRight == std::string::npos || nPosRight < nPosLeft) {
        return false;
    }
    const std::string pointStr = content.substr(nPosLeft + 1, nPosRight - nPosLeft - 1);
    // A '{' inside the pair is rejected: for "{{1,2}}" the inner text "{1,2" fails here. This is
    // why the rect parser strips the outer braces before calling.
    if (pointStr.empty() || pointStr.find('{') != std::string::npos) {
        return false;
    }
    // Only the pieces appended by this call are checked, since strs may already hold entries.
    const size_t before = strs.size();
    split(pointStr, ',', strs);
    // Example: "{1,2,3}" gives three pieces and fails; "{1,}" has an empty second piece and fails.
    if (strs.size() - before != 2 || strs[before].empty() || strs[before + 1].empty()) {
        strs.clear();
        return false;
    }
    return true;
}

CCPoint CCPointFromString(const char* pszContent)
{
    strArray strs;
    if (!splitWithForm(pszContent, strs)) {
        return CCPoint(0.0f, 0.0f);
    }
    return CCPoint(toFloat(strs[0]), toFloat(strs[1]));
}

CCSize CCSizeFromString(const char* pszContent)
{
    strArray strs;
    if (!splitWithForm(pszContent, strs)) {
        return CCSize(0.0f, 0.0f);
    }
    return CCSize(toFloat(strs[0]), toFloat(strs[1]));
}

CCRect CCRectFromString(const char* pszContent)
{
    const CCRect zero(0.0f, 0.0f, 0.0f, 0.0f);
    if (!pszContent) {
        return zero;
    }
    const std::string content(pszContent);

    const size_t nPosLeft = content.find('{');
    size_t nPosRight = content.find('}');
    // Steps on to the third '}', which closes "{{x,y},{w,h}}". The first '}' closes the point and
    // the second closes the size.
    for (int i = 1; i < 3 && nPosRight != std::string::npos; ++i) {
        nPosRight = content.find('}', nPosRight + 1);
    }
    if (nPosLeft == std::string::npos || nPosRight == std::string::npos || nPosRight < nPosLeft) {
        return zero;
    }
    const std::string inner = content.substr(nPosLeft + 1, nPosRight - nPosLeft - 1);

    const size_t nPointEnd = inner.find('}');
    if (nPointEnd == std::string::npos) {
        return zero;
    }
    // The comma after the point's '}' divides point from size. Example: "{{1,2},{3,4}}" has inner
    // text "{1,2},{3,4}"; its '}' is at 4 and the comma at 5, giving "{1,2}" and "{3,4}".
    const size_t nComma = inner.find(',', nPointEnd);
    if (nComma == std::string::npos) {
        return zero;
    }
    const std::string pointStr = inner.substr(0, nComma);
    const std::string sizeStr = inner.substr(nComma + 1);

    strArray pointInfo;
    if (!splitWithForm(pointStr.c_str(), pointInfo)) {
        return zero;
    }
    strArray sizeInfo;
    if (!splitWithForm(sizeStr.c_str(), sizeInfo)) {
        return zero;
    }
    return CCRect(toFloat(pointInfo[0]), toFloat(pointInfo[1]), toFloat(sizeInfo[0]), toFloat(sizeInfo[1]));
}

} // namespace engine
