// Texts from string-table formats: the cut of UTF-8 text to a byte budget
// never splits a character, and the filler fills only a text whose
// conversions fit the arguments given, showing any other as it stands.
#include <gtest/gtest.h>

#include "Classes/utility/TextFormat.h"
#include "tests/support/LogCapture.h"

namespace text_format_test {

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

TEST(TextFormatTest, TheFillerFillsOnlyTextsThatFitTheirArguments)
{
    const std::vector<FmtArg> none;
    const std::vector<FmtArg> three = {1u, 2u, 3u};
    const struct {
        std::string format;
        std::vector<FmtArg> args;
        std::string shown;
        bool logged;
    } cases[] = {
        {"%u/%s/%.1f", {3u, "x", 2.25}, "3/x/2.2", false},
        {"%5.2f%%|%-4d|%03u|%x|%c", {1.5, -7, 9u, 255, 65}, " 1.50%|-7  |009|ff|A", false},
        // Length modifiers are the caller's business: the filler widens.
        {"%lld %lu %hd", {5000000000LL, 7u, 3}, "5000000000 7 3", false},
        {"100%% sure", none, "100% sure", false},
        {"no conversions", none, "no conversions", false},
        // Too few or too many arguments, or one of another kind: the text as
        // it stands.
        {"%s and %s", {"one"}, "%s and %s", true},
        {"%u%u%u%u", three, "%u%u%u%u", true},
        {"just %d", {1, 2}, "just %d", true},
        {"%d%%", {std::string("no")}, "%d%%", true},
        {"%s", {5}, "%s", true},
        {"%f", {5}, "%f", true},
        {"%d", {2.5}, "%d", true},
        // What the filler never takes.
        {"%n", {1}, "%n", true},
        {"%p", {1}, "%p", true},
        {"%*d", {3, 4}, "%*d", true},
        {"%1$s", {"a"}, "%1$s", true},
        {"%9999d", {1}, "%9999d", true},
        {"ends in %", none, "ends in %", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        testsupport::LogCapture log;
        EXPECT_EQ(safeFormat(c.format, c.args), c.shown);
        EXPECT_EQ(log.lines().size(), c.logged ? 1u : 0u);
    }
    // A long text argument stays whole.
    const std::string longText(5000, 'x');
    EXPECT_EQ(safeFormat("<%s>", {longText}), "<" + longText + ">");
}

} // namespace

} // namespace text_format_test
