// The forbidden-word check of names and chat texts.
#include <gtest/gtest.h>

#include <string>

#include "Classes/TemplateData/TemplateNameManager.h"
#include "tests/support/LogCapture.h"

namespace bad_word_test {

namespace {
const std::string kWai = "\xE5\xA4\x96";   // 外
const std::string kGua = "\xE6\x8C\x82";   // 挂
const std::string kNi = "\xE4\xBD\xA0";    // 你
}

TEST(BadWords, WordsMatchAsTheirKindSays)
{
    struct Case {
        std::string text;
        std::string word;
        bool matches;
    };
    const Case cases[] = {
        {"you cheat!", "cheat", true},
        {"c heat", "cheat", false},                             // letters must stand together
        {"CHEAT", "cheat", false},                              // no case folding
        {kGua + " and " + kWai, kWai + kGua, true},             // characters apart and swapped
        {kWai + " alone", kWai + kGua, false},
        {"gm" + kNi + kWai + "x" + kGua, "gm" + kWai + kGua, true},  // mixed: each piece somewhere
        {kWai + kGua, "gm" + kWai + kGua, false},
        {"gm " + kWai + kGua, "gm " + kWai + kGua, true},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", false},        // four-byte character: refused
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", false},      // two-byte character: refused
        {"x\x80y", "\x80y", false},                             // stray continuation byte
        {kWai + "\xBF", kWai + "\xBF" + kGua, false},           // a stray byte after a character
        {"\xC3\xA9" + kWai, "\xC3\xA9" + kWai, false},          // two-byte then three-byte
        {kWai, "\xE5\xA4", false},                              // cut character
    };
    testsupport::LogCapture log;
    for (const Case& c : cases)
        EXPECT_EQ(TemplateNameManager::CheckKeyWord(c.text, c.word.c_str()), c.matches) << c.text << " / " << c.word;
    EXPECT_EQ(log.count("error keywords u4 \xF0\x9F\x98\x80"), 1);
    EXPECT_GE(log.count("error keywords u2"), 3);
}

TEST(BadWords, StrictBytesAndTheWordList)
{
    TemplateNameManager names;
    // No list: only the strict bytes are refused.
    EXPECT_FALSE(names.checkBadWord("50%", true));
    EXPECT_TRUE(names.checkBadWord("50%", false));
    for (const char* text : {"<b>", "a>b", "`x`", "back\\slash"}) EXPECT_FALSE(names.checkBadWord(text, true)) << text;
    EXPECT_TRUE(names.checkBadWord("plain " + kNi, true));
}

} // namespace bad_word_test
