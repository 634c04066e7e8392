// Texts from string-table formats: the cut of UTF-8 text to a byte budget
// never splits a character, and the filler takes only the given arguments.
#include <gtest/gtest.h>

#include "Classes/utility/TextFormat.h"

namespace {

TEST(TextFormatTest, ACutKeepsWholeCharactersOnly)
{
    const std::string gem = "\xE5\xAE\x9D";          // three bytes
    const std::string smile = "\xF0\x9F\x98\x80";    // four bytes
    const struct {
        std::string text;
        size_t budget;
        std::string kept;
    } cases[] = {
        {"abc", 2, "ab"},
        {"abc", 5, "abc"},
        {gem, 2, ""},
        {"a" + gem, 3, "a"},
        {"a" + gem, 4, "a" + gem},
        {gem + gem, 5, gem},
        {"ab" + smile, 5, "ab"},
        {"ab" + smile + "c", 6, "ab" + smile},
        {gem, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.budget);
        EXPECT_EQ(utf8Prefix(c.text, c.budget), c.kept);
    }
}

TEST(TextFormatTest, TheFillerTakesOnlyTheArgumentsGiven)
{
    EXPECT_EQ(safeFormat("%u/%s/%.1f", {3u, "x", 2.25}), "3/x/2.2");
    // A conversion past the arguments shows nothing; a text where a number
    // is asked shows nothing either.
    EXPECT_EQ(safeFormat("%s and %s", {"one"}), "one and ");
    EXPECT_EQ(safeFormat("%d%%", {std::string("no")}), "%");
    const std::vector<FmtArg> many = {1u, 2u, 3u};
    EXPECT_EQ(safeFormat("%u%u%u%u", many), "123");
}

} // namespace
