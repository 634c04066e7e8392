/*
 * Keeps the single application object in a static pointer that the constructor sets and the
 * destructor clears, forwards frame-interval changes to the display link, and maps locale names to
 * the game's languages.
 */
#include "engine/platform/CCApplication.h"

#include <cctype>
#include <cstring>
#include <string>

#include "engine/platform/CCDirectorCaller.h"
#include "engine/platform/CCPlatformMacros.h"

namespace engine {

CCApplication* CCApplication::sm_pSharedApplication = nullptr;

CCApplication::CCApplication()
{
    CCAssert(!sm_pSharedApplication, "! sm_pSharedApplication");
    sm_pSharedApplication = this;
}

CCApplication::~CCApplication()
{
    CCAssert(this == sm_pSharedApplication, "this == sm_pSharedApplication");
    sm_pSharedApplication = nullptr;
}

CCApplication* CCApplication::sharedApplication()
{
    CCAssert(sm_pSharedApplication, "sm_pSharedApplication");
    return sm_pSharedApplication;
}

CCApplication* CCApplication::existingApplication()
{
    return sm_pSharedApplication;
}

// Goes through sharedDirectorCaller, so this creates the display link when none exists yet.
void CCApplication::setAnimationInterval(double interval)
{
    CCDirectorCaller::sharedDirectorCaller()->setAnimationInterval(interval);
}

// A null locale counts as English.
ccLanguageType ccLanguageFromLocale(const char* locale)
{
    if (!locale) {
        return kLanguageEnglish;
    }
    // The language code is the leading run of letters: "pt" of "pt_BR.UTF-8",
    // "zh" of "zh-Hans".
    std::string code;
    // Stops at the first non-letter, lowercasing as it goes: "DE_at" gives "de", so German. A
    // locale that starts with a digit or punctuation gives an empty code, which matches no entry.
    for (const char* p = locale; *p && std::isalpha(static_cast<unsigned char>(*p)); ++p) {
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    static const struct {
        const char* code;
        ccLanguageType language;
    } kLanguages[] = {
        {"zh", kLanguageChinese},   {"en", kLanguageEnglish},   {"fr", kLanguageFrench},
        {"it", kLanguageItalian},   {"de", kLanguageGerman},    {"es", kLanguageSpanish},
        {"ru", kLanguageRussian},   {"ko", kLanguageKorean},    {"ja", kLanguageJapanese},
        {"hu", kLanguageHungarian}, {"pt", kLanguagePortuguese}, {"ar", kLanguageArabic},
    };
    for (const auto& entry : kLanguages) {
        if (code == entry.code) {
            return entry.language;
        }
    }
    // Any code not in the table, such as "nl", falls back to English.
    return kLanguageEnglish;
}

} // namespace engine
