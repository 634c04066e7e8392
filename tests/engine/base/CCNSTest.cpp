/*
 * Tests for the brace-form string parsers. Well-formed "{x,y}" and "{{x,y},{w,h}}" text gives its
 * numbers, and text outside the outer braces is ignored. Any malformed, empty or null input gives
 * all zeros. splitWithForm appends two pieces when it succeeds and empties its output when it
 * fails.
 */
#include <gtest/gtest.h>

#include "engine/base/CCNS.h"

namespace ccns_test {

using namespace engine;

TEST(CCPointFromString, Cases)
{
    // Each case lists the input and the expected pair. The same table drives both the point and
    // the size parser, so both must agree on every input. For example, "junk{4,5}tail" still
    // yields 4 and 5, while "{1,2,3}" yields zeros.
    struct Case {
        const char* text;
        float x, y;
    } cases[] = {
        {"{3.5,-2}", 3.5f, -2.0f},
        {"{1, 2}", 1.0f, 2.0f},
        {"junk{4,5}tail", 4.0f, 5.0f},
        {"{1,2,3}", 0, 0},
        {"{1,}", 0, 0},
        {"{,2}", 0, 0},
        {"{}", 0, 0},
        {"}1,2{", 0, 0},
        {"{{1,2}", 0, 0},
        {"{a,b}", 0, 0},
        {"", 0, 0},
        {"1,2", 0, 0},
        {nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        CCPoint p = CCPointFromString(c.text);
        // The label puts "(null)" in place of the null case so that a failure message still names
        // its input.
        EXPECT_EQ(p.x, c.x) << (c.text ? c.text : "(null)");
        EXPECT_EQ(p.y, c.y) << (c.text ? c.text : "(null)");
        CCSize s = CCSizeFromString(c.text);
        EXPECT_EQ(s.width, c.x) << (c.text ? c.text : "(null)");
        EXPECT_EQ(s.height, c.y) << (c.text ? c.text : "(null)");
    }
}

// On success the pieces are appended after what is already in the vector, not written over it, and
// they keep any spaces around them (" 1", " 2 "). On failure the whole vector is emptied,
// including pieces left by earlier calls.
TEST(splitWithForm, PairFormAppendsTwoPiecesOrClears)
{
    strArray parts;
    EXPECT_TRUE(splitWithForm("{a,b}", parts));
    EXPECT_EQ(parts, (strArray{"a", "b"}));
    EXPECT_TRUE(splitWithForm("{ 1, 2 }", parts));
    EXPECT_EQ(parts, (strArray{"a", "b", " 1", " 2 "}));
    EXPECT_FALSE(splitWithForm("{1,2,3}", parts));
    EXPECT_TRUE(parts.empty());
}

TEST(CCRectFromString, Cases)
{
    // Each case gives the origin and then the size, and any malformed input must zero all four
    // fields.
    struct Case {
        const char* text;
        float x, y, w, h;
    } cases[] = {
        {"{{1,2},{3,4}}", 1, 2, 3, 4},
        {"{{1, 2}, {3, 4}}", 1, 2, 3, 4},
        {"{{-1.5,2},{30,0.25}}", -1.5f, 2, 30, 0.25f},
        {"{{1,2},{3,4}", 0, 0, 0, 0},  // two closing braces only
        {"{{1,2}{3,4}}", 0, 0, 0, 0},  // the comma after the point lies inside the size
        {"{{1,2},{3}}", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"}}}{", 0, 0, 0, 0},
        {nullptr, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CCRect r = CCRectFromString(c.text);
        // Each of the four checks shares this label, so the label is built once per case.
        const char* label = c.text ? c.text : "(null)";
        EXPECT_EQ(r.origin.x, c.x) << label;
        EXPECT_EQ(r.origin.y, c.y) << label;
        EXPECT_EQ(r.size.width, c.w) << label;
        EXPECT_EQ(r.size.height, c.h) << label;
    }
}

} // namespace ccns_test
