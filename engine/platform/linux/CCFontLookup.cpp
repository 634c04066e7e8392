// Font names to installed faces, through fontconfig.
#include "engine/platform/linux/CCFontLookup.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

#include <fontconfig/fontconfig.h>

#include "engine/platform/CCFileUtils.h"

namespace engine {

namespace {

const char* const kChineseFamily = "WenQuanYi Micro Hei";
const char* const kLatinFamily = "DejaVu Sans";

struct Alias {
    const char* name;    // lower case
    const char* family;
};

// Looked up by the lower-cased base name, so "SimHei", "simhei.ttf" with no such file, and
// "fonts/Arial" all hit the table. The names here must stay lower case to match.
const Alias kAliases[] = {
    {"simhei", kChineseFamily},
    {"黑体", kChineseFamily},
    {"微软雅黑", kChineseFamily},
    {"microsoft yahei", kChineseFamily},
    {"microsoftyahei", kChineseFamily},
    {"helvetica", kLatinFamily},
    {"arial", kLatinFamily},
    {"thonburi", kLatinFamily},
    {"marker felt", kLatinFamily},
    {"markerfelt", kLatinFamily},
};

// Held around every match call made by the two public functions.
std::mutex g_lock;  // fontconfig's configuration is not ours alone

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool hasFontExtension(const std::string& name)
{
    std::string l = lower(name);
    // The name must have at least one character before the suffix: ".ttf" alone is not a font file
    // name.
    for (const char* ext : {".ttf", ".ttc", ".otf"}) {
        size_t n = std::strlen(ext);
        if (l.size() > n && l.compare(l.size() - n, n, ext) == 0)
            return true;
    }
    return false;
}

// The last path component without its extension.
std::string baseName(const std::string& name)
{
    size_t slash = name.find_last_of("/\\");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    size_t dot = base.rfind('.');
    // dot > 0 keeps a leading-dot name whole: ".hidden" stays ".hidden", while "fonts\SimHei.ttf"
    // gives "SimHei".
    if (dot != std::string::npos && dot > 0)
        base.erase(dot);
    return base;
}

// The fontconfig strings are copied into std::string, so the face outlives the destroyed pattern.
// A missing index stays 0 and a missing family becomes empty. Only a missing file means no face.
bool fill(FcPattern* match, CCFontFace* face)
{
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || file == nullptr)
        return false;
    int index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcChar8* family = nullptr;
    FcPatternGetString(match, FC_FAMILY, 0, &family);
    face->file = reinterpret_cast<const char*>(file);
    face->index = index;
    face->family = family ? reinterpret_cast<const char*>(family) : "";
    return true;
}

// Fontconfig answers every query with some face; accept it only when one of
// its family names is the one asked for (or, with `lang`, when it covers
// that language).
// Fontconfig is started on first use and its state released at exit.
struct FontconfigSession {
    FontconfigSession() { FcInit(); }
    ~FontconfigSession() { FcFini(); }
};

bool match(const char* family, const char* lang, CCFontFace* face)
{
    static FontconfigSession session;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return false;
    if (family)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcLangSet* langs = nullptr;
    if (lang) {
        langs = FcLangSetCreate();
        FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(lang));
        FcPatternAddLangSet(pattern, FC_LANG, langs);
    }
    // Config and default substitution fill in the pattern before FcFontMatch, the order
    // fontconfig's matching expects.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    bool ok = false;
    if (found) {
        // Every family name at index 0, 1, … is compared ignoring case, since one face can list
        // several names.
        if (family) {
            std::string wanted = lower(family);
            FcChar8* name = nullptr;
            for (int i = 0; FcPatternGetString(found, FC_FAMILY, i, &name) == FcResultMatch; ++i)
                if (name && lower(reinterpret_cast<const char*>(name)) == wanted)
                    ok = true;
        } else if (lang) {
            FcLangSet* covered = nullptr;
            ok = FcPatternGetLangSet(found, FC_LANG, 0, &covered) == FcResultMatch && covered &&
                 FcLangSetHasLang(covered, reinterpret_cast<const FcChar8*>(lang)) == FcLangEqual;
        } else {
            ok = true;
        }
        if (ok)
            ok = fill(found, face);
        FcPatternDestroy(found);
    }
    if (langs)
        FcLangSetDestroy(langs);
    FcPatternDestroy(pattern);
    return ok;
}

} // namespace

bool ccDefaultFontFace(CCFontFace* face)
{
    if (face == nullptr)
        return false;
    std::lock_guard<std::mutex> hold(g_lock);
    // Four queries in turn: the Chinese family by name, then any face covering zh-cn, then a face
    // whose family name is "sans-serif", and last the match for an empty pattern, which takes any
    // face with a file.
    return match(kChineseFamily, nullptr, face) || match(nullptr, "zh-cn", face) ||
           match("sans-serif", nullptr, face) || match(nullptr, nullptr, face);
}

bool ccFindFontFace(const char* name, CCFontFace* face)
{
    if (face == nullptr || name == nullptr || name[0] == '\0')
        return false;
    std::string requested(name);
    // A file name is tried first. If no file is found, its base name is looked up as a family, so
    // "arial.ttf" still reaches the arial alias.
    if (hasFontExtension(requested)) {
        std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(name);
        if (!path.empty() && CCFileUtils::sharedFileUtils()->isFileExist(path)) {
            face->file = path;
            face->index = 0;
            face->family = baseName(requested);
            return true;
        }
    }
    std::string base = baseName(requested);
    if (base.empty())
        return false;
    std::string key = lower(base);
    std::lock_guard<std::mutex> hold(g_lock);
    // An alias hit returns that family's result and does not try the requested name itself.
    for (const Alias& alias : kAliases)
        if (key == alias.name)
            return match(alias.family, nullptr, face);
    return match(base.c_str(), nullptr, face);
}

} // namespace engine
