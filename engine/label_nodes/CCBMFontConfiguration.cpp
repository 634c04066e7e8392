/*
 * Reads a bitmap-font text file, line by line, into glyph, kerning, line-height, padding and
 * page-image data, and keeps loaded fonts in a shared cache. initWithFNTfile loads the file's
 * bytes and hands the text to parseConfigText. That function fills local containers through
 * LineReader and swaps them into the object only when the whole text passed. FNTConfigLoadFile
 * looks a name up in the cache and creates and stores a configuration on a miss;
 * FNTConfigRemoveCache drops the cache.
 */
#include "engine/label_nodes/CCBMFontConfiguration.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCPlatformMacros.h"

namespace engine {

namespace {

// Created by the first FNTConfigLoadFile and released by FNTConfigRemoveCache; keyed by the file
// name exactly as the caller gave it.
CCDictionary* s_pConfigurations = nullptr;

// The text after "key=" up to the next blank, or false when the line has no
// such key.
bool valueOf(const std::string& line, const char* key, std::string* out)
{
    // The key is searched anywhere in the line, not only at a word start. The value runs to the
    // next space, tab or carriage return, or to the end of the line, so "x=12 y=3" gives "12" for
    // "x=".
    const size_t at = line.find(key);
    if (at == std::string::npos) {
        return false;
    }
    const size_t start = at + std::strlen(key);
    size_t end = line.find_first_of(" \t\r", start);
    if (end == std::string::npos) {
        end = line.size();
    }
    *out = line.substr(start, end - start);
    return true;
}

bool toLong(const std::string& text, long low, long high, long* out)
{
    if (text.empty()) {
        return false;
    }
    // errno is cleared first because strtol only sets it on overflow. Together with the
    // end-pointer check, this rejects "12a", an empty text and values outside [low, high], such as
    // 70000 for a short field.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high) {
        return false;
    }
    *out = value;
    return true;
}

bool toFloat(const std::string& text, float* out)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Trailing text, infinities, NaN and magnitudes above one million are refused.
    if (*end != '\0' || !std::isfinite(value) || std::fabs(value) > 1.0e6) {
        return false;
    }
    *out = static_cast<float>(value);
    return true;
}

// Reads one line's values; the first problem is kept in *error.
class LineReader {
public:
    LineReader(const std::string& line, std::string* error) : m_line(line), m_error(error) {}

    // On a missing or bad value the problem is recorded and 0 is returned, so the caller can keep
    // reading the line; parseConfigText stops before the next line once an error is set.
    long integer(const char* key, long low, long high)
    {
        std::string text;
        long value = 0;
        if (!valueOf(m_line, key, &text)) {
            fail(std::string("no \"") + key + "\"");
        } else if (!toLong(text, low, high, &value)) {
            fail(std::string("\"") + key + text + "\" is not a usable number");
        }
        return value;
    }
    float real(const char* key, float low)
    {
        std::string text;
        float value = 0;
        if (!valueOf(m_line, key, &text)) {
            fail(std::string("no \"") + key + "\"");
        } else if (!toFloat(text, &value) || value < low) {
            fail(std::string("\"") + key + text + "\" is not a usable number");
        }
        return value;
    }
    // Only the first problem is kept. The message gives the key and its text, then the line quoted
    // and cut to 80 characters.
    void fail(const std::string& message)
    {
        if (m_error->empty()) {
            *m_error = message + " in the line \"" + m_line.substr(0, 80) + "\"";
        }
    }

private:
    const std::string& m_line;
    std::string* m_error;
};

// The range of short, used to check offsets, advances and kerning before they are narrowed to
// short.
const long kShortMin = SHRT_MIN, kShortMax = SHRT_MAX;

} // namespace

CCBMFontConfiguration::CCBMFontConfiguration()
    : m_nCommonHeight(0)
    , m_tPadding{0, 0, 0, 0}
{
}

CCBMFontConfiguration::~CCBMFontConfiguration() {}

CCBMFontConfiguration* CCBMFontConfiguration::create(const char* FNTfile)
{
    CCBMFontConfiguration* config = new CCBMFontConfiguration();
    if (config->initWithFNTfile(FNTfile)) {
        config->autorelease();
        return config;
    }
    delete config;
    return nullptr;
}

bool CCBMFontConfiguration::initWithFNTfile(const char* FNTfile)
{
    if (FNTfile == nullptr) {
        CCLog("CCBMFontConfiguration: no font file named");
        return false;
    }
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(FNTfile);
    unsigned long size = 0;
    unsigned char* data = CCFileUtils::sharedFileUtils()->getFileData(path.c_str(), "rb", &size);
    if (data == nullptr) {
        // A font that is not there at all is a gap of the bundle, noted once
        // in the same form as every missing file (a layout names its fonts
        // by their full path, which the file lookup leaves to its caller).
        if (!CCFileUtils::sharedFileUtils()->isFileExist(path))
            CCLogMissing("file", FNTfile);
        else
            CCLog("CCBMFontConfiguration: font file \"%s\" can not be read", FNTfile);
        return false;
    }
    // The bytes are copied into a string so the buffer from getFileData can be freed at once;
    // passing size keeps any zero bytes inside the text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    delete[] data;
    return parseConfigText(text, FNTfile);
}

bool CCBMFontConfiguration::parseConfigText(const std::string& text, const char* fntFile)
{
    // Everything is gathered in locals and swapped into the members only after the whole text
    // passed, so a malformed file leaves the object as it was.
    std::map<unsigned int, ccBMFontDef> defs;
    std::map<unsigned int, int> kerning;
    std::set<unsigned int> characters;
    ccBMFontPadding padding = {0, 0, 0, 0};
    int commonHeight = 0;
    bool haveCommon = false;
    std::string atlasName;
    std::string error;

    size_t pos = 0;
    // Lines end at a line feed, with one trailing carriage return removed, and the last line needs
    // no line feed. Reading stops before the next line once any error is recorded.
    while (pos < text.size() && error.empty()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        LineReader in(line, &error);
        // Each kind of line is recognised by its first characters only; lines of other kinds are
        // ignored.
        if (line.compare(0, 9, "info face") == 0) {
            std::string value;
            int p[4] = {0, 0, 0, 0};
            if (!valueOf(line, "padding=", &value) ||
                std::sscanf(value.c_str(), "%d,%d,%d,%d", &p[0], &p[1], &p[2], &p[3]) != 4) {
                in.fail("no usable \"padding=\"");
            }
            // The file lists padding as top, right, bottom, left: "padding=1,2,3,4" gives top 1,
            // right 2, bottom 3, left 4.
            padding = {p[3], p[0], p[1], p[2]};
        } else if (line.compare(0, 17, "common lineHeight") == 0) {
            commonHeight = static_cast<int>(in.integer("lineHeight=", 1, 65535));
            haveCommon = true;
        } else if (line.compare(0, 7, "page id") == 0) {
            // The page image is the text between the first two double quotes, resolved against the
            // folder of fntFile. An empty name is an error, and a later page line replaces an
            // earlier one.
            const size_t open = line.find('"');
            const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
            if (close == std::string::npos || close == open + 1) {
                in.fail("no quoted page file name");
            } else {
                const std::string name = line.substr(open + 1, close - open - 1);
                atlasName = CCFileUtils::sharedFileUtils()->fullPathFromRelativeFile(name.c_str(), fntFile);
            }
        } else if (line.compare(0, 7, "chars c") == 0) {
            // The glyph count: not needed.
        } else if (line.compare(0, 4, "char") == 0) {
            // This branch is tested after the "chars c" one because a "chars" line also begins
            // with "char"; a repeated id replaces the earlier glyph.
            ccBMFontDef def;
            def.charID = static_cast<unsigned int>(in.integer("id=", 0, 0x10FFFF));
            def.rect.origin.x = in.real("x=", 0);
            def.rect.origin.y = in.real("y=", 0);
            def.rect.size.width = in.real("width=", 0);
            def.rect.size.height = in.real("height=", 0);
            def.xOffset = static_cast<short>(in.integer("xoffset=", kShortMin, kShortMax));
            def.yOffset = static_cast<short>(in.integer("yoffset=", kShortMin, kShortMax));
            def.xAdvance = static_cast<short>(in.integer("xadvance=", kShortMin, kShortMax));
            defs[def.charID] = def;
            characters.insert(def.charID);
        } else if (line.compare(0, 13, "kerning first") == 0) {
            const long first = in.integer("first=", 0, 0x10FFFF);
            const long second = in.integer("second=", 0, 0x10FFFF);
            const long amount = in.integer("amount=", kShortMin, kShortMax);
            // Both codes are packed into one key, first in the upper 16 bits and second in the
            // lower. First 65 and second 86 give 0x00410056, the same key kerningAmount builds.
            kerning[(static_cast<unsigned int>(first) << 16) | (static_cast<unsigned int>(second) & 0xffff)] =
                static_cast<int>(amount);
        }
    }
    // A file with no common or page line fails here even when every line that was read was sound.
    if (error.empty() && !haveCommon) {
        error = "no \"common lineHeight\" line";
    }
    if (error.empty() && atlasName.empty()) {
        error = "no \"page id\" line";
    }
    if (!error.empty()) {
        CCLog("CCBMFontConfiguration: font file \"%s\" is malformed and was not loaded: %s", fntFile ? fntFile : "",
              error.c_str());
        return false;
    }
    m_fontDefs.swap(defs);
    m_kerning.swap(kerning);
    m_characterSet.swap(characters);
    m_tPadding = padding;
    m_nCommonHeight = commonHeight;
    m_sAtlasName = atlasName;
    return true;
}

const ccBMFontDef* CCBMFontConfiguration::fontDefForChar(unsigned int code) const
{
    auto it = m_fontDefs.find(code);
    // The pointer refers into m_fontDefs and stays valid until a later successful parse swaps the
    // map.
    return it == m_fontDefs.end() ? nullptr : &it->second;
}

int CCBMFontConfiguration::kerningAmount(unsigned short first, unsigned short second) const
{
    auto it = m_kerning.find((static_cast<unsigned int>(first) << 16) | second);
    return it == m_kerning.end() ? 0 : it->second;
}

CCBMFontConfiguration* FNTConfigLoadFile(const char* file)
{
    if (file == nullptr) {
        return nullptr;
    }
    if (s_pConfigurations == nullptr) {
        s_pConfigurations = new CCDictionary();
    }
    // Only successful loads are stored, so a missing or malformed file is read and logged again on
    // every call with that name.
    CCBMFontConfiguration* config = static_cast<CCBMFontConfiguration*>(s_pConfigurations->objectForKey(file));
    if (config == nullptr) {
        config = CCBMFontConfiguration::create(file);
        if (config) {
            s_pConfigurations->setObject(config, file);
        }
    }
    return config;
}

void FNTConfigRemoveCache(void)
{
    if (s_pConfigurations) {
        // The dictionary itself is released and nulled too, so the next FNTConfigLoadFile starts a
        // new one.
        s_pConfigurations->removeAllObjects();
        CC_SAFE_RELEASE_NULL(s_pConfigurations);
    }
}

} // namespace engine
