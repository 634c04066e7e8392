/*
 * Tests the dictionary that maps either string or integer keys to retained objects. It covers walk
 * order across replacement and removal, the fixed key kind, long keys and keys with zero bytes,
 * null inputs, key listings and copying. walkKeys and walkIntKeys collect keys through
 * CCDICT_FOREACH in walk order. The first successful insert fixes the key kind, which stays after
 * removeAllObjects. Operations of the other kind are refused with a log line that LogCapture
 * counts.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/CCDictionary.h"
#include "engine/base/CCInteger.h"
#include "engine/base/CCString.h"
#include "tests/engine/base/ObjectTestSupport.h"
#include "tests/support/LogCapture.h"

namespace cc_dictionary_test {

using namespace engine;
using objtest::ObjectModelTest;
using objtest::Tracked;

namespace {

// Only for string-keyed dictionaries, since each element is read with getStrKey.
std::vector<std::string> walkKeys(CCDictionary* dict)
{
    std::vector<std::string> keys;
    CCDictElement* el = nullptr;
    CCDICT_FOREACH(dict, el)
    {
        keys.push_back(el->getStrKey());
    }
    return keys;
}

// The integer-key counterpart of walkKeys.
std::vector<intptr_t> walkIntKeys(CCDictionary* dict)
{
    std::vector<intptr_t> keys;
    CCDictElement* el = nullptr;
    CCDICT_FOREACH(dict, el)
    {
        keys.push_back(el->getIntKey());
    }
    return keys;
}

// The lookups through a null pointer are made on purpose: callers rely on the
// logged null answer. The call itself is undefined behaviour, which the
// sanitizer build would (rightly) stop on, so only this helper is exempt.
#if defined(__GNUC__)
__attribute__((no_sanitize("undefined"), noinline))
#endif
void lookUpThroughNull(CCDictionary* const volatile& holder, CCObject** obj, const CCString** str,
                       CCDictElement** el)
{
    // Reading through the volatile reference stops the compiler from treating the pointer as a
    // known null.
    CCDictionary* none = holder;
    *obj = none->objectForKey(std::string("a"));
    *str = none->valueForKey(std::string("a"));
    *el = none->elememtForKey("a");
}

} // namespace

using CCDictionaryTest = ObjectModelTest;

TEST_F(CCDictionaryTest, LookupThroughNullPointerLogsAndAnswersNull)
{
    testsupport::LogCapture log;
    CCDictionary* volatile none = nullptr;
    // Started non-null so the checks prove that the calls wrote null.
    CCObject* obj = reinterpret_cast<CCObject*>(1);
    const CCString* str = nullptr;
    CCDictElement* el = reinterpret_cast<CCDictElement*>(1);
    lookUpThroughNull(none, &obj, &str, &el);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(el, nullptr);
    ASSERT_NE(str, nullptr);
    EXPECT_STREQ(str->getCString(), "");
    // Each of the three lookups logs the same message once.
    EXPECT_EQ(log.count("CCDictionary::objectForKey null pointer call"), 3);
}

// A fresh dictionary has no key kind yet. Lookups of either kind answer null, or an empty string
// from valueForKey, without logging.
TEST_F(CCDictionaryTest, MissingKeyOnFreshDictionaryAnswersNullSilently)
{
    testsupport::LogCapture log;
    CCDictionary* dict = CCDictionary::create();
    EXPECT_EQ(dict->objectForKey("a"), nullptr);
    EXPECT_EQ(dict->objectForKey(intptr_t(3)), nullptr);
    EXPECT_EQ(dict->elememtForKey("a"), nullptr);
    EXPECT_STREQ(dict->valueForKey("a")->getCString(), "");
    EXPECT_EQ(dict->count(), 0u);
    EXPECT_EQ(dict->getDictType(), CCDictionary::kCCDictUnknown);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(CCDictionaryTest, WalkFollowsInsertionOrderThroughReplaceAndRemove)
{
    // Built with new so the test holds the last reference and can release it at the end.
    CCDictionary* dict = new CCDictionary();
    Tracked* a = Tracked::create(&deaths, 1);
    dict->setObject(a, "a");
    dict->setObject(Tracked::create(&deaths, 2), "b");
    dict->setObject(Tracked::create(&deaths, 3), "c");
    dict->setObject(Tracked::create(&deaths, 4), "d");
    EXPECT_EQ(walkKeys(dict), (std::vector<std::string>{"a", "b", "c", "d"}));

    dict->setObject(a, "a");  // the same object: nothing moves
    EXPECT_EQ(walkKeys(dict), (std::vector<std::string>{"a", "b", "c", "d"}));
    // One reference from the autorelease pool and one from the dictionary.
    EXPECT_EQ(a->retainCount(), 2u);

    dict->setObject(Tracked::create(&deaths, 5), "a");  // replaced: moves to the end
    EXPECT_EQ(walkKeys(dict), (std::vector<std::string>{"b", "c", "d", "a"}));
    // The replaced value is released, leaving only the pool's reference.
    EXPECT_EQ(a->retainCount(), 1u);

    dict->removeObjectForKey("c");
    EXPECT_EQ(walkKeys(dict), (std::vector<std::string>{"b", "d", "a"}));
    dict->setObject(Tracked::create(&deaths, 6), "c");
    EXPECT_EQ(walkKeys(dict), (std::vector<std::string>{"b", "d", "a", "c"}));
    EXPECT_EQ(dict->count(), 4u);

    drain();
    // Only values with no dictionary reference die at the drain: tag 1, which was replaced, and
    // tag 3, whose key c was removed.
    EXPECT_EQ(deaths, (std::vector<int>{1, 3}));

    // allKeys lists the keys in walk order.
    CCArray* keys = dict->allKeys();
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(keys->count(), 4u);
    EXPECT_STREQ(static_cast<CCString*>(keys->objectAtIndex(0))->getCString(), "b");
    EXPECT_STREQ(static_cast<CCString*>(keys->objectAtIndex(3))->getCString(), "c");
    dict->release();
}

TEST_F(CCDictionaryTest, IntegerKeysWalkInInsertionOrderAndUseTheWholeKey)
{
    CCDictionary* dict = CCDictionary::create();
    // big is 2^32 + 1.
    const intptr_t big = intptr_t(1) + (intptr_t(1) << 32);
    Tracked* one = Tracked::create(&deaths, 1);
    Tracked* other = Tracked::create(&deaths, 2);
    dict->setObject(one, intptr_t(1));
    dict->setObject(other, big);  // differs from 1 only above bit 31
    dict->setObject(Tracked::create(&deaths, 3), intptr_t(-5));
    EXPECT_EQ(dict->count(), 3u);
    EXPECT_EQ(dict->objectForKey(intptr_t(1)), one);
    EXPECT_EQ(dict->objectForKey(big), other);
    // Replacing key 1 moves it to the end: [1, big, -5] becomes [big, -5, 1].
    dict->setObject(Tracked::create(&deaths, 4), intptr_t(1));
    EXPECT_EQ(walkIntKeys(dict), (std::vector<intptr_t>{big, -5, 1}));
    dict->removeObjectForKey(big);
    EXPECT_EQ(walkIntKeys(dict), (std::vector<intptr_t>{-5, 1}));
    // The value under key 1 is not a string, so valueForKey gives an empty string.
    EXPECT_STREQ(dict->valueForKey(intptr_t(1))->getCString(), "");

    CCArray* keys = dict->allKeys();
    ASSERT_EQ(keys->count(), 2u);
    EXPECT_EQ(static_cast<CCInteger*>(keys->objectAtIndex(0))->getValue(), -5);
    EXPECT_EQ(static_cast<CCInteger*>(keys->objectAtIndex(1))->getValue(), 1);
}

// The onDestroy callback runs while the old value is dying and looks up k. It already finds
// newValue, which shows the new value is stored before the old one is released.
TEST_F(CCDictionaryTest, ReplacedSoleOwnedValueDiesOnlyAfterTheNewOneIsStored)
{
    CCDictionary* dict = CCDictionary::create();
    Tracked* oldValue = new Tracked();
    Tracked* newValue = new Tracked();
    dict->setObject(oldValue, "k");
    oldValue->release();  // the dictionary is the only owner
    CCObject* seenAtDeath = nullptr;
    bool died = false;
    oldValue->onDestroy = [&](Tracked*) {
        died = true;
        seenAtDeath = dict->objectForKey("k");
    };
    dict->setObject(newValue, "k");
    EXPECT_TRUE(died);
    EXPECT_EQ(seenAtDeath, newValue);
    newValue->release();
}

TEST_F(CCDictionaryTest, LongStringKeysAreKeptWhole)
{
    CCDictionary* dict = CCDictionary::create();
    // 44 'p' bytes then 256 letters make 300 bytes. tail and otherHead share the last 256 bytes,
    // so these lookups only work if whole keys are compared.
    std::string longKey(44, 'p');
    for (int i = 0; i < 256; ++i) {
        longKey += static_cast<char>('a' + i % 26);
    }
    ASSERT_EQ(longKey.size(), 300u);
    const std::string tail = longKey.substr(44);
    const std::string otherHead = std::string(44, 'q') + tail;  // same last 256 bytes

    CCString* v1 = CCString::create("one");
    CCString* v2 = CCString::create("two");
    dict->setObject(v1, longKey);
    EXPECT_EQ(dict->objectForKey(longKey), v1);
    // The tail on its own is a different key.
    EXPECT_EQ(dict->objectForKey(tail), nullptr);
    dict->setObject(v2, otherHead);
    EXPECT_EQ(dict->count(), 2u);
    EXPECT_EQ(dict->objectForKey(longKey), v1);
    EXPECT_EQ(dict->objectForKey(otherHead), v2);
    // The element hands back the whole 300-byte key.
    EXPECT_EQ(dict->elememtForKey(longKey)->getStrKeyString(), longKey);
    CCArray* keys = dict->allKeys();
    EXPECT_EQ(static_cast<CCString*>(keys->objectAtIndex(0))->m_sString, longKey);

    // Keys with an embedded zero byte are distinct from their prefix.
    std::string withZero("ab\0cd", 5);
    dict->setObject(v1, withZero);
    dict->setObject(v2, "ab");
    EXPECT_EQ(dict->objectForKey(withZero), v1);
    EXPECT_EQ(dict->objectForKey("ab"), v2);
}

TEST_F(CCDictionaryTest, StringAndIntegerKeysNeverMix)
{
    CCString* v = CCString::create("v");
    {
        // String dictionary: integer operations are refused with a log line.
        testsupport::LogCapture log;
        CCDictionary* dict = CCDictionary::create();
        dict->setObject(v, "5");
        // Refused: with the later lookup and removal, this makes three logged refusals, and the
        // count stays 1.
        dict->setObject(v, intptr_t(5));
        EXPECT_EQ(dict->objectForKey(intptr_t(5)), nullptr);
        dict->removeObjectForKey(intptr_t(5));
        EXPECT_EQ(dict->count(), 1u);
        EXPECT_EQ(dict->objectForKey("5"), v);
        EXPECT_EQ(log.count("dictionary with string keys"), 3);
    }
    {
        testsupport::LogCapture log;
        CCDictionary* dict = CCDictionary::create();
        dict->setObject(v, intptr_t(5));
        dict->setObject(v, "5");
        EXPECT_EQ(dict->objectForKey("5"), nullptr);
        dict->removeObjectForKey("5");
        EXPECT_EQ(dict->count(), 1u);
        EXPECT_EQ(dict->objectForKey(intptr_t(5)), v);
        EXPECT_EQ(log.count("dictionary with integer keys"), 3);
    }
    {
        // The kind outlives the entries.
        testsupport::LogCapture log;
        CCDictionary* dict = CCDictionary::create();
        dict->setObject(v, "a");
        // The entries go but the string kind stays, so the integer insert that follows is refused.
        dict->removeAllObjects();
        EXPECT_EQ(dict->count(), 0u);
        dict->setObject(v, intptr_t(5));
        EXPECT_EQ(dict->count(), 0u);
        EXPECT_EQ(dict->getDictType(), CCDictionary::kCCDictStr);
        EXPECT_EQ(log.count("CCDictionary::setObject: integer key given to a dictionary with string keys"), 1);
        dict->setObject(v, "b");
        EXPECT_EQ(dict->count(), 1u);
    }
}

// A null value is refused before any key kind is set, and the log names the key.
TEST_F(CCDictionaryTest, NullValueIsRefusedWithALogLine)
{
    testsupport::LogCapture log;
    CCDictionary* dict = CCDictionary::create();
    dict->setObject(nullptr, "k");
    EXPECT_EQ(dict->count(), 0u);
    EXPECT_EQ(dict->getDictType(), CCDictionary::kCCDictUnknown);
    EXPECT_EQ(log.count("null value for key \"k\""), 1);
}

// On an empty dictionary both key listings return null. Once there are entries, allKeysForObject
// returns an empty array when nothing matches, and it matches by identity, so "y" is left out.
TEST_F(CCDictionaryTest, KeysOfEmptyDictionaryAndKeysOfAValue)
{
    CCDictionary* dict = CCDictionary::create();
    EXPECT_EQ(dict->allKeys(), nullptr);
    CCString* shared = CCString::create("s");
    CCString* stranger = CCString::create("t");
    EXPECT_EQ(dict->allKeysForObject(shared), nullptr);
    dict->setObject(shared, "x");
    dict->setObject(CCString::create("s"), "y");  // equal text, other object
    dict->setObject(shared, "z");
    CCArray* none = dict->allKeysForObject(stranger);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->count(), 0u);
    CCArray* keys = dict->allKeysForObject(shared);
    ASSERT_EQ(keys->count(), 2u);
    EXPECT_STREQ(static_cast<CCString*>(keys->objectAtIndex(0))->getCString(), "x");
    EXPECT_STREQ(static_cast<CCString*>(keys->objectAtIndex(1))->getCString(), "z");
    // Each key string is held once, by the returned array.
    EXPECT_EQ(keys->objectAtIndex(0)->retainCount(), 1u);
}

TEST_F(CCDictionaryTest, RemovalsReleaseValues)
{
    // Built with new; after the drain the dictionary is the only owner, so each removal shows at
    // once in deaths.
    CCDictionary* dict = new CCDictionary();
    for (int i = 0; i < 5; ++i) {
        dict->setObject(Tracked::create(&deaths, i), std::string(1, char('a' + i)));
    }
    drain();
    // "zz" is not a key and is skipped.
    CCArray* keys = CCArray::create(CCString::create("b"), CCString::create("zz"), CCString::create("d"), nullptr);
    dict->removeObjectsForKeys(keys);
    EXPECT_EQ(deaths, (std::vector<int>{1, 3}));
    dict->removeObjectForKey("nope");
    // A null element is ignored.
    dict->removeObjectForElememt(nullptr);
    dict->removeObjectForElememt(dict->elememtForKey("e"));
    EXPECT_EQ(deaths, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(walkKeys(dict), (std::vector<std::string>{"a", "c"}));
    dict->release();  // the rest go in insertion order
    EXPECT_EQ(deaths, (std::vector<int>{1, 3, 4, 0, 2}));
}

// Removing the current element during the walk does not disturb the rest of it: the even keys go
// and 1, 3 and 5 remain in order.
TEST_F(CCDictionaryTest, CurrentElementMayBeRemovedDuringTheWalk)
{
    CCDictionary* dict = CCDictionary::create();
    for (int i = 0; i < 6; ++i) {
        dict->setObject(CCInteger::create(i), intptr_t(i));
    }
    CCDictElement* el = nullptr;
    CCDICT_FOREACH(dict, el)
    {
        if (el->getIntKey() % 2 == 0) {
            dict->removeObjectForElememt(el);
        }
    }
    EXPECT_EQ(walkIntKeys(dict), (std::vector<intptr_t>{1, 3, 5}));
}

TEST_F(CCDictionaryTest, CopyIsDeepForStringsAndKeepsKeysAndOrder)
{
    CCDictionary* src = CCDictionary::create();
    src->setObject(CCString::create("1"), "one");
    src->setObject(CCString::create("2"), "two");
    CCInteger* boxed = CCInteger::create(3);
    src->setObject(boxed, "three");
    // String values are copied into new objects held once, the integer value is shared, and key
    // order is kept.
    CCDictionary* copy = CCDictionary::createWithDictionary(src);
    EXPECT_EQ(walkKeys(copy), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_NE(copy->objectForKey("one"), src->objectForKey("one"));
    EXPECT_STREQ(copy->valueForKey("two")->getCString(), "2");
    EXPECT_EQ(copy->objectForKey("one")->retainCount(), 1u);
    EXPECT_EQ(copy->objectForKey("three"), boxed);  // boxed values are shared

    CCDictionary* ints = CCDictionary::create();
    ints->setObject(CCString::create("x"), intptr_t(9));
    // copy() keeps the integer key kind and returns an owned dictionary, so the test releases it.
    CCDictionary* intsCopy = static_cast<CCDictionary*>(ints->copy());
    EXPECT_EQ(intsCopy->getDictType(), CCDictionary::kCCDictInt);
    EXPECT_STREQ(intsCopy->valueForKey(intptr_t(9))->getCString(), "x");
    intsCopy->release();

    // Copying an empty dictionary keeps the unknown key kind.
    CCDictionary* empty = static_cast<CCDictionary*>(CCDictionary::create()->copy());
    EXPECT_EQ(empty->getDictType(), CCDictionary::kCCDictUnknown);
    empty->release();
}

} // namespace cc_dictionary_test
