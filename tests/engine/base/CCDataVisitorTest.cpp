/*
 * Tests the data visitor, chiefly CCPrettyPrinter, by comparing its text output exactly. print()
 * builds a printer at a starting indent level, lets the object accept it and returns the collected
 * text. Scalars print as one piece with no indent. Arrays, dictionaries and sets print a newline
 * and a tag at the current level, each child one TAB deeper, then a closing tag, and the printer's
 * level is back where it started afterwards. RecordingVisitor overrides only two overloads to show
 * which one each type reaches.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/base/CCArray.h"
#include "engine/base/CCBool.h"
#include "engine/base/CCDataVisitor.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCDouble.h"
#include "engine/base/CCFloat.h"
#include "engine/base/CCInteger.h"
#include "engine/base/CCSet.h"
#include "engine/base/CCString.h"
#include "tests/engine/base/ObjectTestSupport.h"

namespace cc_data_visitor_test {

using namespace engine;
using objtest::ObjectModelTest;

namespace {

// level is the number of TABs placed before a container's tags.
std::string print(CCObject* obj, int level = 0)
{
    CCPrettyPrinter printer(level);
    obj->acceptVisitor(printer);
    return printer.getResult();
}

// Counts which overload each object reaches.
struct RecordingVisitor : CCDataVisitor {
    // One letter is appended per visit, in visit order.
    std::string seen;
    void visitObject(const CCObject*) override { seen += "O"; }
    // Only CCInteger has its own overload here; the test expects every other type to land in
    // visitObject.
    void visit(const CCInteger*) override { seen += "I"; }
};

} // namespace

using CCDataVisitorTest = ObjectModelTest;

// Each scalar prints the same text at level 0 and at level 3. A plain CCObject prints its address.
TEST_F(CCDataVisitorTest, ScalarsPrintAsOnePiece)
{
    CCObject* plain = new CCObject();
    char address[32];
    // The expected address uses the same %p formatting.
    std::snprintf(address, sizeof(address), "%p", static_cast<void*>(plain));
    struct Case {
        CCObject* obj;
        std::string text;
    } cases[] = {
        {CCBool::create(false), "false"},
        {CCBool::create(true), "true"},
        {CCInteger::create(-3), "-3"},
        {CCFloat::create(0.5f), "0.500000"},
        {CCDouble::create(-2.25), "-2.250000"},
        {CCString::create("text\twith tab"), "text\twith tab"},
        {plain, address},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(print(c.obj), c.text);
        EXPECT_EQ(print(c.obj, 3), c.text) << "scalars carry no indent";
    }
    plain->release();
}

// The array opens on a new line. Each element gets a two-digit index and ": ", and the nested
// dictionary starts its own line one TAB deeper.
TEST_F(CCDataVisitorTest, WorkedExample)
{
    CCDictionary* dict = CCDictionary::create();
    dict->setObject(CCString::create("v"), "k");
    CCArray* arr = CCArray::create(CCInteger::create(1), dict, nullptr);
    EXPECT_EQ(print(arr),
              "\n<array>\n"
              "\t00: 1\n"
              "\t01: \n\t<dict>\n\t\tk: v\n\t</dict>"
              "\n</array>");
}

TEST_F(CCDataVisitorTest, ContainerCases)
{
    CCDictionary* intKeys = CCDictionary::create();
    // Integer keys print with an empty label, as the case below expects.
    intKeys->setObject(CCInteger::create(7), intptr_t(4));
    intKeys->setObject(CCString::create("x"), intptr_t(-1));
    CCArray* nested = CCArray::create(CCArray::create(), nullptr);
    CCSet* set = CCSet::create();
    set->addObject(CCInteger::create(9));
    CCArray* many = CCArray::create();
    for (int i = 0; i < 12; ++i) {
        many->addObject(CCInteger::create(i));
    }

    struct Case {
        const char* name;
        CCObject* obj;
        int level;
        std::string text;
    } cases[] = {
        {"empty array", CCArray::create(), 0, "\n<array>\n\n</array>"},
        {"empty array at level 2", CCArray::create(), 2, "\n\t\t<array>\n\n\t\t</array>"},
        {"empty dict", CCDictionary::create(), 0, "\n<dict>\n\n</dict>"},
        {"integer keys have an empty label", intKeys, 0, "\n<dict>\n\t: 7\n\t: x\n</dict>"},
        {"nested array", nested, 0, "\n<array>\n\t00: \n\t<array>\n\n\t</array>\n</array>"},
        {"set closes with a line break", set, 0, "\n<set>\n\t9\n</set>\n"},
        {"empty set", CCSet::create(), 1, "\n\t<set>\n\n\t</set>\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(print(c.obj, c.level), c.text) << c.name;
    }
    std::string manyText = print(many);
    // Indexes 9 to 11 print as 09, 10 and 11, so labels are at least two digits wide.
    EXPECT_NE(manyText.find("\t09: 9\n\t10: 10\n\t11: 11\n</array>"), std::string::npos) << manyText;
}

// Printing an array stops at a null slot, just as CCARRAY_FOREACH does.
TEST_F(CCDataVisitorTest, ArrayWalkStopsAtANullSlot)
{
    CCArray* arr = CCArray::create(CCInteger::create(1), CCInteger::create(2), nullptr);
    CCObject* second = arr->data->arr[1];
    arr->data->arr[1] = nullptr;
    EXPECT_EQ(print(arr), "\n<array>\n\t00: 1\n</array>");
    // Restored because the slot was written past retain and release.
    arr->data->arr[1] = second;
}

// clear() empties the result. The level returns to 1 after a whole container visit, so a second
// visit prints the same text and a following scalar adds no indent.
TEST_F(CCDataVisitorTest, ClearMakesVisitsIndependentAndLevelIsRestored)
{
    CCPrettyPrinter printer(1);
    CCArray* arr = CCArray::create(CCInteger::create(5), nullptr);
    arr->acceptVisitor(printer);
    const std::string first = printer.getResult();
    EXPECT_EQ(first, "\n\t<array>\n\t\t00: 5\n\t</array>");
    printer.clear();
    EXPECT_EQ(printer.getResult(), "");
    arr->acceptVisitor(printer);
    EXPECT_EQ(printer.getResult(), first);  // same level after a full container visit
    CCString::create("+")->acceptVisitor(printer);
    EXPECT_EQ(printer.getResult(), first + "+");
}

TEST_F(CCDataVisitorTest, LongLabelsAndLongNumbersPrintWhole)
{
    // Deep indent: 60 TABs plus the index exceed any small label buffer.
    CCArray* arr = CCArray::create(CCInteger::create(1), nullptr);
    // At level 59 the elements sit at 60 TABs before their "00: " label.
    CCPrettyPrinter deep(59);
    arr->acceptVisitor(deep);
    EXPECT_EQ(deep.getResult(), "\n" + std::string(59, '\t') + "<array>\n" + std::string(60, '\t') + "00: 1\n" +
                                    std::string(59, '\t') + "</array>");

    // A 2000-byte key.
    const std::string key(2000, 'k');
    CCDictionary* dict = CCDictionary::create();
    dict->setObject(CCString::create("v"), key);
    // The 2000-byte key appears whole in front of ": v".
    EXPECT_EQ(print(dict), "\n<dict>\n\t" + key + ": v\n</dict>");

    // Doubles and floats of hundreds of digits.
    char expected[400];
    // The expected text comes from snprintf with the same %f, so the digits are not written out by
    // hand.
    std::snprintf(expected, sizeof(expected), "%f", 1e300);
    EXPECT_EQ(print(CCDouble::create(1e300)), expected);
    // More than 300 characters, so a short fixed buffer would cut it.
    EXPECT_GT(std::string(expected).size(), 300u);
    std::snprintf(expected, sizeof(expected), "%f", static_cast<double>(-3e38f));
    EXPECT_EQ(print(CCFloat::create(-3e38f)), expected);
}

TEST_F(CCDataVisitorTest, EachTypeReachesItsOwnOverloadOrVisitObject)
{
    RecordingVisitor v;
    CCObject* objs[] = {CCInteger::create(1), CCBool::create(true), CCString::create("s"), CCArray::create(),
                        CCDictionary::create(), CCSet::create(), CCFloat::create(1), CCDouble::create(1)};
    for (CCObject* o : objs) {
        o->acceptVisitor(v);
    }
    EXPECT_EQ(v.seen, "IOOOOOOO");
}

} // namespace cc_data_visitor_test
