/*
 * Tests CCString and the boxed value types. It covers the parsing of the bool and number getters,
 * the length limit on formatted text, creation from raw bytes stopping at a zero byte, equality,
 * compare() and copy(). For CCBool, CCInteger, CCFloat and CCDouble it checks that they hold their
 * value, that copy() returns null and that isEqual compares identity.
 */
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/CCBool.h"
#include "engine/base/CCDouble.h"
#include "engine/base/CCFloat.h"
#include "engine/base/CCInteger.h"
#include "engine/base/CCString.h"
#include "tests/engine/base/ObjectTestSupport.h"
#include "tests/support/LogCapture.h"

namespace cc_string_test {

using namespace engine;
using objtest::ObjectModelTest;

using CCStringTest = ObjectModelTest;

// Only the exact texts "", "0" and "false" give false. There is no trimming and no case folding,
// so " 0", "False" and "00" are all true.
TEST_F(CCStringTest, BoolValueIsFalseOnlyForEmptyZeroAndFalse)
{
    struct Case {
        const char* text;
        bool value;
    } cases[] = {
        {"", false}, {"0", false}, {"false", false},
        {"False", true}, {"no", true}, {"00", true}, {" 0", true}, {"1", true}, {"true", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CCString::create(c.text)->boolValue(), c.value) << "\"" << c.text << "\"";
    }
}

// Each getter parses the leading numeric part and ignores trailing text, and text with no digits
// gives 0. uintValue of a negative number wraps: -7 becomes 2^32 - 7 = 4294967289. For "2.5e1x"
// the int getters stop at the '.', giving 2, while the float getters read the exponent, giving 25.
TEST_F(CCStringTest, NumberConversions)
{
    struct Case {
        const char* text;
        int i;
        unsigned u;
        float f;
        double d;
    } cases[] = {
        {"12abc", 12, 12u, 12.0f, 12.0},
        {"abc", 0, 0u, 0.0f, 0.0},
        {" -7", -7, 4294967289u, -7.0f, -7.0},
        {"-1", -1, 4294967295u, -1.0f, -1.0},
        {"", 0, 0u, 0.0f, 0.0},
        {"2.5e1x", 2, 2u, 25.0f, 25.0},
        {"0.1", 0, 0u, 0.1f, 0.1},
    };
    for (const Case& c : cases) {
        CCString* s = CCString::create(c.text);
        EXPECT_EQ(s->intValue(), c.i) << c.text;
        EXPECT_EQ(s->uintValue(), c.u) << c.text;
        EXPECT_EQ(s->floatValue(), c.f) << c.text;
        EXPECT_EQ(s->doubleValue(), c.d) << c.text;
    }
}

TEST_F(CCStringTest, CreateWithFormatAndItsLimit)
{
    EXPECT_STREQ(CCString::createWithFormat("%d-%s", 5, "x")->getCString(), "5-x");
    testsupport::LogCapture log;
    // Output longer than the limit is cut to its first 102399 bytes, and one log line reports both
    // the original and the cut length.
    std::string big(200000, 'z');
    CCString* s = CCString::createWithFormat("%s", big.c_str());
    EXPECT_EQ(s->length(), 102400u - 1);
    EXPECT_EQ(s->m_sString, big.substr(0, 102399));
    EXPECT_EQ(log.count("formatted text of 200000 bytes cut to 102399 bytes"), 1);
}

// Stops at the first zero byte within len bytes and never reads past len. Null data gives a null
// string, and a len of 0 gives an empty string.
TEST_F(CCStringTest, CreateWithDataEndsAtTheFirstZeroByte)
{
    const unsigned char bytes[] = {'a', 0, 'b'};
    CCString* s = CCString::createWithData(bytes, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->getCString(), "a");
    EXPECT_EQ(s->length(), 1u);
    EXPECT_EQ(CCString::createWithData(nullptr, 3), nullptr);
    const unsigned char abc[] = {'a', 'b', 'c'};
    EXPECT_STREQ(CCString::createWithData(abc, 2)->getCString(), "ab");
    EXPECT_STREQ(CCString::createWithData(abc, 0)->getCString(), "");
}

TEST_F(CCStringTest, EqualityCompareAndCopy)
{
    CCString* a = CCString::create("same");
    CCString* b = CCString::create("same");
    CCString* c = CCString::create("other");
    CCInteger* i = CCInteger::create(5);
    // isEqual is true only for another CCString with the same text, and false for another type or
    // for null. compare() returns a negative, zero or positive result, as in "same" before "t" and
    // after "r".
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_FALSE(a->isEqual(c));
    EXPECT_FALSE(a->isEqual(i));
    EXPECT_FALSE(a->isEqual(nullptr));
    EXPECT_EQ(a->compare("same"), 0);
    EXPECT_LT(a->compare("t"), 0);
    EXPECT_GT(a->compare("r"), 0);

    // The copy is a separate object with a count of 1 and no pending autorelease, so the caller
    // must release it.
    CCString* copy = static_cast<CCString*>(a->copy());
    EXPECT_NE(copy, a);
    EXPECT_TRUE(copy->isEqual(a));
    EXPECT_EQ(copy->retainCount(), 1u);
    EXPECT_EQ(copy->autoreleaseCount(), 0u);
    copy->release();

    // A copy is cut at an embedded zero byte.
    CCString* withZero = CCString::create(std::string("a\0b", 3));
    EXPECT_EQ(withZero->length(), 3u);
    CCString* cut = static_cast<CCString*>(withZero->copy());
    EXPECT_EQ(cut->length(), 1u);
    cut->release();
}

// Each boxed type returns its value unchanged. copy() returns null for all four. isEqual holds
// only for the same object, even when the values match. create() leaves one pending autorelease.
TEST_F(CCStringTest, BoxedValuesHoldTheirValueDoNotCopyAndCompareByIdentity)
{
    CCBool* t = CCBool::create(true);
    CCInteger* i1 = CCInteger::create(-3);
    CCInteger* i2 = CCInteger::create(-3);
    CCFloat* f = CCFloat::create(0.5f);
    CCDouble* d = CCDouble::create(1e300);
    EXPECT_TRUE(t->getValue());
    EXPECT_EQ(i1->getValue(), -3);
    EXPECT_EQ(f->getValue(), 0.5f);
    EXPECT_EQ(d->getValue(), 1e300);
    EXPECT_EQ(i1->copy(), nullptr);
    EXPECT_EQ(t->copy(), nullptr);
    EXPECT_EQ(f->copy(), nullptr);
    EXPECT_EQ(d->copy(), nullptr);
    EXPECT_FALSE(i1->isEqual(i2));
    EXPECT_TRUE(i1->isEqual(i1));
    EXPECT_EQ(i1->autoreleaseCount(), 1u);
}

} // namespace cc_string_test
