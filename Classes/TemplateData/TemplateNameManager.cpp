/*
 * Loads the six name tables and screens text against the forbidden words. checkBadWord walks every
 * row of the "badwords" column and hands each non-empty word to CheckKeyWord. CheckKeyWord splits
 * the word into ASCII runs and three-byte characters and looks for each piece in the text.
 */
#include "Classes/TemplateData/TemplateNameManager.h"

#include <cstring>

#include "engine/platform/CCCommon.h"

bool TemplateNameManager::loadNameData()
{
    struct File {
        const char* name;
        TFReader* reader;
    };
    const File files[] = {{"surname.txt", &m_surname}, {"male1.txt", &m_male1},     {"male2.txt", &m_male2},
                          {"female1.txt", &m_female1}, {"female2.txt", &m_female2}, {"badwords.txt", &m_badwords}};
    bool all = true;
    // Every file's create runs even after an earlier one fails; the && only skips the later
    // valid() calls.
    for (const File& f : files) {
        f.reader->create(f.name);
        all = all && f.reader->valid();
    }
    return all;
}

bool TemplateNameManager::checkBadWord(std::string text, bool strict)
{
    if (strict && text.find_first_of("<>`%\\") != std::string::npos) return false;
    const unsigned int rows = m_badwords.GetItemCount();
    for (unsigned int row = 0; row < rows; ++row) {
        const char* word = m_badwords.GetItem(static_cast<int>(row), "badwords");
        // A single matching word rejects the text. An absent or empty cell is skipped.
        if (word && *word && CheckKeyWord(text, word)) return false;
    }
    return true;
}

bool TemplateNameManager::CheckKeyWord(const std::string& text, const char* word)
{
    const auto* p = reinterpret_cast<const unsigned char*>(word);
    bool wide = false;
    while (*p) {
        const unsigned char c = *p;
        if (c < 0x80) {
            const unsigned char* start = p;
            while (*p && *p < 0x80) ++p;
            if (text.find(reinterpret_cast<const char*>(start), 0, static_cast<size_t>(p - start)) ==
                std::string::npos)
                return false;
        } else if (c >= 0xF0) {
            engine::CCLog("error keywords u4 %s", word);
            return false;
        } else if (c >= 0xC0) {
            // Both tests return before p[2] is read past a terminator at p[1]. A lead byte of 0xC0
            // to 0xDF is rejected here as well.
            if (p[1] < 0x80 || p[2] < 0x80 || c < 0xE0) {
                engine::CCLog("error keywords u2 %s", word);
                return false;
            }
            if (text.find(reinterpret_cast<const char*>(p), 0, 3) == std::string::npos) return false;
            wide = true;
            p += 3;
        } else {
            // A continuation byte where a character should start: the word
            // is malformed and can match nothing.
            engine::CCLog("error keywords stray byte %s", word);
            return false;
        }
    }
    // Example: a word made of "ab" and one three-byte character matches "x<char>yab", because each
    // piece was found somewhere.
    if (wide) return true;
    // For an ASCII-only word the single run was the whole word, so this search repeats that check.
    return text.find(word) != std::string::npos;
}
