// Parsing texts the client does not write: nesting up to the limit is read,
// one level more is refused with one line (once for a text refused again
// right after), malformed texts are reported to the caller, not logged.
#include <string>

#include <gtest/gtest.h>

#include "extensions/studio/Json/JsonTextParser.h"
#include "tests/support/LogCapture.h"

namespace json_text_parser_test {

using engine::extension::kJsonMaxDepth;
using engine::extension::parseJsonText;

namespace {

std::string nested(unsigned depth, bool closed = true)
{
    return std::string(depth, '[') + "7" + (closed ? std::string(depth, ']') : "");
}

TEST(JsonTextParserTest, NestingUpToTheLimitIsReadAndBeyondItRefusedWithOneLine)
{
    struct Case {
        std::string text;
        bool ok;
        bool tooDeep;
    };
    const Case cases[] = {
        {R"({"a":[1,{"b":"c"}]})", true, false},
        {nested(kJsonMaxDepth), true, false},
        {nested(kJsonMaxDepth + 1), false, true},
        {nested(200000), false, true},
        {nested(200000, false), false, true},
        {"{\"a\":", false, false},
        {"", false, false},
        {"[1] [2]", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        testsupport::LogCapture log;
        rapidjson::Document doc;
        doc.SetObject();
        const auto result = parseJsonText(doc, c.text, "test notice");
        EXPECT_EQ(static_cast<bool>(result), c.ok);
        EXPECT_EQ(result.tooDeep, c.tooDeep);
        EXPECT_EQ(doc.IsNull(), !c.ok) << "a refused text leaves a null document";
        EXPECT_EQ(log.lines().size(), c.tooDeep ? 1u : 0u);
        if (c.tooDeep) {
            EXPECT_EQ(log.count("test notice: refused"), 1);
            EXPECT_NE(result.describe().find("nests deeper than"), std::string::npos);
        }
    }
    rapidjson::Document doc;
    ASSERT_TRUE(parseJsonText(doc, nested(kJsonMaxDepth), "test notice"));
    const rapidjson::Value* v = &doc;
    for (unsigned i = 0; i < kJsonMaxDepth; ++i) v = &(*v)[0];
    EXPECT_EQ(v->GetInt(), 7);
}

TEST(JsonTextParserTest, ATextRefusedAgainRightAfterIsNotLoggedAgain)
{
    const std::string deep = nested(5000), other = nested(6000);
    testsupport::LogCapture log;
    rapidjson::Document doc;
    // Every listener of one notice parses it.
    for (int listener = 0; listener < 4; ++listener) EXPECT_FALSE(parseJsonText(doc, deep, "notice"));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_FALSE(parseJsonText(doc, other, "notice"));
    EXPECT_EQ(log.lines().size(), 2u);
    // Another text in between: the same notice again is a new refusal.
    EXPECT_TRUE(parseJsonText(doc, std::string("{}"), "notice"));
    EXPECT_FALSE(parseJsonText(doc, other, "notice"));
    EXPECT_EQ(log.lines().size(), 3u);
    // Without a source the caller reports it.
    EXPECT_TRUE(parseJsonText(doc, std::string("{}"), "notice"));
    EXPECT_TRUE(parseJsonText(doc, deep, nullptr).tooDeep);
    EXPECT_EQ(log.lines().size(), 3u);
}

} // namespace

} // namespace json_text_parser_test
