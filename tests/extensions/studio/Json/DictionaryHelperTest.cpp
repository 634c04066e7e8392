// Typed JSON reads: present members give their values; absent, null,
// mistyped, out-of-range and out-of-bounds reads give the caller's default
// on any root, a malformed document included; the byte-buffer holder.
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "extensions/studio/Json/CCData.h"
#include "extensions/studio/Json/DictionaryHelper.h"

namespace dictionary_helper_test {

using engine::extension::CCData;
using engine::extension::DictionaryHelper;
using engine::extension::JsonValue;

namespace {

// Members sit on type edges: big is 2^32, too large for an int, huge is the largest uint64, fi is
// an integer read as a float, frac is not integral, n is null, and a mixes int, float, string,
// null and object.
const char* const kDocument = R"({
  "i": 5, "neg": -3, "big": 4294967296, "huge": 18446744073709551615, "f": 2.5, "fi": 3, "frac": 1.5,
  "t": true, "fl": false, "s": "text", "n": null,
  "a": [1, 2.5, "x", null, {"k": 1}], "empty": [], "o": {"inner": 7}
})";

class DictionaryHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.Parse(kDocument);
        ASSERT_FALSE(doc.HasParseError());
        // Two roots that are not objects, for checking that key lookups on them fall back to
        // defaults; their parse results are not asserted.
        arrayRoot.Parse("[1, 2]");
        numberRoot.Parse("42");
    }
    // Deletes the shared helper so each test starts from a fresh instance.
    void TearDown() override { DictionaryHelper::purgeDictionaryHelper(); }

    DictionaryHelper* h() { return DictionaryHelper::shareHelper(); }

    rapidjson::Document doc, arrayRoot, numberRoot;
    // A default-constructed value serving as a null root.
    const JsonValue null;
};

TEST_F(DictionaryHelperTest, PresentMembersOfTheAskedTypeGiveTheirValues)
{
    EXPECT_EQ(h()->getIntValue_json(doc, "i", 7), 5);
    EXPECT_EQ(h()->getIntValue_json(doc, "neg", 7), -3);
    // 4294967296 is one past the 32-bit unsigned range, so only a 64-bit read can return it.
    EXPECT_EQ(h()->getUInt64Value_json(doc, "big", 1), 4294967296ull);
    EXPECT_EQ(h()->getUInt64Value_json(doc, "huge", 1), std::numeric_limits<uint64_t>::max());
    // A small non-negative int also reads as a uint64.
    EXPECT_EQ(h()->getUInt64Value_json(doc, "i", 1), 5u);
    EXPECT_FLOAT_EQ(h()->getFloatValue_json(doc, "f", 9), 2.5f);
    EXPECT_FLOAT_EQ(h()->getFloatValue_json(doc, "fi", 9), 3.0f);
    EXPECT_TRUE(h()->getBooleanValue_json(doc, "t", false));
    EXPECT_FALSE(h()->getBooleanValue_json(doc, "fl", true));
    EXPECT_STREQ(h()->getStringValue_json(doc, "s", "dflt"), "text");
    // The count includes the null and object elements, 5 in all, and an empty array counts 0
    // rather than taking the default.
    EXPECT_EQ(h()->getArrayCount_json(doc, "a", 9), 5);
    EXPECT_EQ(h()->getArrayCount_json(doc, "empty", 9), 0);
    EXPECT_EQ(h()->getIntValue_json(h()->getSubDictionary_json(doc, "o"), "inner", 0), 7);

    EXPECT_EQ(h()->getIntValueFromArray_json(doc, "a", 0, 9), 1);
    EXPECT_FLOAT_EQ(h()->getFloatValueFromArray_json(doc, "a", 1, 9), 2.5f);
    EXPECT_FLOAT_EQ(h()->getFloatValueFromArray_json(doc, "a", 0, 9), 1.0f);
    EXPECT_STREQ(h()->getStringValueFromArray_json(doc, "a", 2, "dflt"), "x");
    // With a key and an index, getSubDictionary_json returns element 4 of "a", the object {"k":
    // 1}, and getDictionaryFromArray_json gives the same.
    EXPECT_EQ(h()->getIntValue_json(h()->getSubDictionary_json(doc, "a", 4), "k", 0), 1);
    EXPECT_EQ(h()->getIntValue_json(h()->getDictionaryFromArray_json(doc, "a", 4), "k", 0), 1);
    // With only an index it indexes the root array itself: element 1 of [1, 2] is 2.
    EXPECT_EQ(h()->getSubDictionary_json(arrayRoot, 1).GetInt(), 2);
}

// Every getter with a recognisable default, on roots and keys where the
// value is missing, null, of another type or out of range.
TEST_F(DictionaryHelperTest, AbsentNullMistypedAndOutOfRangeReadsGiveTheDefault)
{
    struct Case {
        const JsonValue* root;
        const char* key;
    };
    // Missing key, null member, null root, array root, number root and null key must all act
    // alike.
    const Case absentEverywhere[] = {
        {&doc, "missing"}, {&doc, "n"}, {&null, "i"}, {&arrayRoot, "i"}, {&numberRoot, "i"}, {&doc, nullptr},
    };
    for (const Case& c : absentEverywhere) {
        SCOPED_TRACE(c.key ? c.key : "(null key)");
        EXPECT_EQ(h()->getIntValue_json(*c.root, c.key, 77), 77);
        EXPECT_EQ(h()->getUInt64Value_json(*c.root, c.key, 77), 77u);
        EXPECT_FLOAT_EQ(h()->getFloatValue_json(*c.root, c.key, 7.5f), 7.5f);
        EXPECT_TRUE(h()->getBooleanValue_json(*c.root, c.key, true));
        // A nullptr default comes back unchanged.
        EXPECT_EQ(h()->getStringValue_json(*c.root, c.key, nullptr), nullptr);
        EXPECT_EQ(h()->getArrayCount_json(*c.root, c.key, 77), 77);
        EXPECT_TRUE(h()->getSubDictionary_json(*c.root, c.key).IsNull());
        EXPECT_EQ(h()->getIntValueFromArray_json(*c.root, c.key, 0, 77), 77);
    }

    // Present, but not what the getter reads.
    const char* const notInts[] = {"f", "frac", "big", "t", "s", "a", "o"};
    // frac 1.5 is not integral and big 2^32 overflows an int, so both give the default, as do the
    // float, bool, string, array and object members.
    for (const char* key : notInts) {
        EXPECT_EQ(h()->getIntValue_json(doc, key, 77), 77) << key;
    }
    const char* const notUInt64s[] = {"neg", "frac", "t", "s", "o"};
    // neg is -3, below the unsigned range; frac, t, s and o are not unsigned integers at all.
    for (const char* key : notUInt64s) {
        EXPECT_EQ(h()->getUInt64Value_json(doc, key, 77), 77u) << key;
    }
    const char* const notNumbers[] = {"t", "s", "a", "o"};
    // Ints and floats both count as numbers here, so only bool, string, array and object members
    // give the default.
    for (const char* key : notNumbers) {
        EXPECT_FLOAT_EQ(h()->getFloatValue_json(doc, key, 7.5f), 7.5f) << key;
    }
    const char* const notBools[] = {"i", "s", "a", "o"};
    // A nonzero int such as i = 5 is not read as true.
    for (const char* key : notBools) {
        EXPECT_TRUE(h()->getBooleanValue_json(doc, key, true)) << key;
    }
    const char* const notStrings[] = {"i", "t", "a", "o"};
    for (const char* key : notStrings) {
        EXPECT_STREQ(h()->getStringValue_json(doc, key, "dflt"), "dflt") << key;
    }
    const char* const notArrays[] = {"i", "s", "o"};
    // A string or an object is no array to count.
    for (const char* key : notArrays) {
        EXPECT_EQ(h()->getArrayCount_json(doc, key, 77), 77) << key;
    }

    // Array elements: null, of another type, out of bounds, or no array.
    const int badIndexes[] = {3, 2, 4, 5, 99, -1};
    // Index 3 is null, 2 a string, 4 an object, 5 equals the size and 99 lies past it, and -1 is
    // negative; none yields an int.
    for (int idx : badIndexes) {
        EXPECT_EQ(h()->getIntValueFromArray_json(doc, "a", idx, 77), 77) << idx;
    }
    EXPECT_FLOAT_EQ(h()->getFloatValueFromArray_json(doc, "a", 2, 7.5f), 7.5f);
    EXPECT_STREQ(h()->getStringValueFromArray_json(doc, "a", 0, "dflt"), "dflt");
    // "o" is an object, not an array, so indexing into it gives the default.
    EXPECT_STREQ(h()->getStringValueFromArray_json(doc, "o", 0, "dflt"), "dflt");
    EXPECT_TRUE(h()->getSubDictionary_json(doc, "a", 5).IsNull());
    EXPECT_TRUE(h()->getSubDictionary_json(doc, "o", 0).IsNull());
    EXPECT_TRUE(h()->getDictionaryFromArray_json(doc, "a", -1).IsNull());
    // doc is an object, so indexing it as an array yields null; arrayRoot has two elements, so
    // index 2 is out of bounds.
    EXPECT_TRUE(h()->getSubDictionary_json(doc, 0).IsNull());
    EXPECT_TRUE(h()->getSubDictionary_json(arrayRoot, 2).IsNull());
}

TEST_F(DictionaryHelperTest, ExistenceChecksTellNullMembersFromMissingOnes)
{
    EXPECT_TRUE(h()->checkObjectExist_json(doc));
    EXPECT_FALSE(h()->checkObjectExist_json(null));
    EXPECT_FALSE(h()->checkObjectExist_json(h()->getSubDictionary_json(doc, "missing")));

    // A null member is there for the check, absent for the getters.
    EXPECT_TRUE(h()->checkObjectExist_json(doc, "n"));
    // Although the check finds "n", the getter treats the null as absent and returns the default.
    EXPECT_TRUE(h()->getBooleanValue_json(doc, "n", true));
    EXPECT_FALSE(h()->checkObjectExist_json(doc, "missing"));
    EXPECT_FALSE(h()->checkObjectExist_json(null, "n"));
    EXPECT_FALSE(h()->checkObjectExist_json(arrayRoot, "n"));

    // Index checks: 1 is within [1, 2], while 2 and -1 are not, and object or number roots have no
    // elements.
    EXPECT_TRUE(h()->checkObjectExist_json(arrayRoot, 1));
    EXPECT_FALSE(h()->checkObjectExist_json(arrayRoot, 2));
    EXPECT_FALSE(h()->checkObjectExist_json(arrayRoot, -1));
    EXPECT_FALSE(h()->checkObjectExist_json(doc, 0));
    EXPECT_FALSE(h()->checkObjectExist_json(numberRoot, 0));
}

TEST_F(DictionaryHelperTest, MalformedDocumentsReadAsDefaults)
{
    // Broken texts, plus a lone string and a lone boolean, which are not objects in any case.
    const char* const texts[] = {"", "{\"i\": ", "[1, 2", "{\"i\": 5,}", "nonsense", "{\"i\" 5}", "\"i\"", "true"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        rapidjson::Document bad;
        bad.Parse(text);
        // The sub-dictionary of a bad document is read again, so defaults must hold through a
        // chained lookup.
        const JsonValue& options = h()->getSubDictionary_json(bad, "options");
        EXPECT_EQ(h()->getIntValue_json(bad, "i", 77), 77);
        EXPECT_EQ(h()->getIntValue_json(options, "i", 77), 77);
        // A default of 0 is returned as given.
        EXPECT_EQ(h()->getArrayCount_json(bad, "i", 0), 0);
        EXPECT_EQ(h()->getStringValueFromArray_json(bad, "i", 0, nullptr), nullptr);
        EXPECT_FALSE(h()->checkObjectExist_json(bad, "i"));
        EXPECT_FALSE(h()->checkObjectExist_json(bad, 0));
    }
}

TEST_F(DictionaryHelperTest, APurgedHelperIsMadeAgain)
{
    DictionaryHelper::purgeDictionaryHelper();
    // Purging a helper that was already purged must be harmless.
    DictionaryHelper::purgeDictionaryHelper();  // twice: nothing left to delete
    // shareHelper makes the helper again on demand and returns the same one on repeated calls.
    EXPECT_EQ(DictionaryHelper::shareHelper()->getIntValue_json(doc, "i", 0), 5);
    EXPECT_EQ(DictionaryHelper::shareHelper(), DictionaryHelper::shareHelper());
}

TEST(CCDataTest, HoldsAPrivateCopyOfTheBytes)
{
    unsigned char bytes[] = {'{', '}', 0};
    CCData* data = new CCData(bytes, 2);
    // Changing the source after construction does not change the data, showing that the bytes were
    // copied.
    bytes[0] = 'x';
    EXPECT_EQ(data->getSize(), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data->getBytes()), data->getSize()), "{}");
    data->release();

    // A zero length gives an empty buffer.
    CCData* empty = new CCData(bytes, 0);
    EXPECT_EQ(empty->getSize(), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(empty->getBytes()), empty->getSize()), "");
    empty->release();

    // A null source gives size 0, whatever length is passed.
    CCData* none = new CCData(nullptr, 5);
    EXPECT_EQ(none->getSize(), 0u);
    none->release();
}

} // namespace

} // namespace dictionary_helper_test
