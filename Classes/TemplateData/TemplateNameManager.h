#pragma once

// The name data: five name lists (kept, read by nobody) and the forbidden
// words of "badwords.txt" that names and chat texts are checked against.
#include <string>

#include "Classes/utility/TFReader.h"

class TemplateNameManager {
public:
    // Reads the six files, each into its handle, whatever fails; true when
    // all six hold a table.
    bool loadNameData();

    // True when the text is acceptable: with strict, none of the bytes
    // < > ` % and backslash, and no forbidden word matches.
    bool checkBadWord(std::string text, bool strict);

    // True when the word matches the text: every run of ASCII bytes must
    // occur as a substring and every three-byte character must occur; a word
    // with at least one such character matches in any order, a word of
    // ASCII only must occur whole. A malformed word (four-byte or two-byte
    // characters, a stray continuation byte) is logged and never matches.
    static bool CheckKeyWord(const std::string& text, const char* word);

    const TFReader& badwords() const { return m_badwords; }

private:
    TFReader m_surname;
    TFReader m_male1;
    TFReader m_male2;
    TFReader m_female1;
    TFReader m_female2;
    TFReader m_badwords;
};
