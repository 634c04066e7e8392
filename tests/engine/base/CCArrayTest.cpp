/*
 * Tests the reference-counted object array and the raw C vectors beneath it. It covers capacity
 * growth and shrinking, retain and release as elements enter and leave, reordering, equality,
 * copying and the foreach macros. Most tests use the ObjectModelTest fixture, whose drain() and
 * deaths list show when autoreleased objects die. Four supplies four objects tagged 0 to 3 that
 * the test owns, and tags() turns an array into its tag sequence so a whole order can be compared
 * at once. Retain counts are checked before and after each operation to show who holds a
 * reference.
 */
#include <climits>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/CCArray.h"
#include "engine/base/CCString.h"
#include "engine/support/data_support/ccCArray.h"
#include "tests/engine/base/ObjectTestSupport.h"

namespace cc_array_test {

using namespace engine;
using objtest::ObjectModelTest;
using objtest::Tracked;

namespace {

// Four objects owned by the test (one reference each). Autoreleased arrays
// may keep them until the fixture drains, after this goes out of scope.
struct Four {
    // Indexed by tag: o[i] carries tag i, which tags() reads back.
    Tracked* o[4];
    Four()
    {
        for (int i = 0; i < 4; ++i) {
            // Each starts with one reference, the one the destructor gives back; the second
            // argument is the tag.
            o[i] = new Tracked(nullptr, i);
        }
    }
    ~Four()
    {
        // Gives back only the test's own reference; an array still holding an element keeps it
        // alive until that array goes.
        for (Tracked* t : o) {
            t->release();
        }
    }
};

// Reads the tag of each element in index order; the cast is unchecked, so every element must be a
// Tracked.
std::vector<int> tags(CCArray* arr)
{
    std::vector<int> out;
    for (unsigned i = 0; i < arr->count(); ++i) {
        // The bound is re-read each pass, but nothing here changes the array.
        out.push_back(static_cast<Tracked*>(arr->objectAtIndex(i))->tag());
    }
    return out;
}

} // namespace

using CCArrayTest = ObjectModelTest;

// A requested capacity of zero is raised to one, and each append into a full vector doubles it:
// after adds 1 to 5 the capacity reads 1, 2, 4, 4, 8.
TEST_F(CCArrayTest, CapacityStartsAtOneAndDoubles)
{
    CCArray* arr = CCArray::createWithCapacity(0);
    EXPECT_EQ(arr->capacity(), 1u);
    CCObject* o = new CCObject();
    std::vector<unsigned> seen;
    for (int i = 0; i < 5; ++i) {
        // The same object is added five times, and each add retains it.
        arr->addObject(o);
        seen.push_back(arr->capacity());
    }
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 2, 4, 4, 8}));
    // One reference held by the test plus one for each of the five slots.
    EXPECT_EQ(o->retainCount(), 6u);
    o->release();

    // The raw C vector rounds a zero capacity up to one in the same way and leaves its single slot
    // null.
    ccArray* raw = ccArrayNew(0);
    EXPECT_EQ(raw->max, 1u);
    EXPECT_EQ(raw->arr[0], nullptr);
    ccArrayFree(raw);
    // ccArrayFree clears the caller's pointer, so the second call below receives null.
    EXPECT_EQ(raw, nullptr);
    ccArrayFree(raw);  // a null vector is ignored
}

// ccArrayShrink cuts capacity down to the count but never below one. For example {0, 8} shrinks to
// 1 and {3, 8} shrinks to 3.
TEST(ccArrayShrink, Cases)
{
    struct Case {
        unsigned count, capacity, expected;
    } cases[] = {{0, 1, 1}, {0, 8, 1}, {3, 8, 3}, {4, 4, 4}};
    for (const Case& c : cases) {
        ccArray* raw = ccArrayNew(c.capacity);
        std::vector<CCObject*> objs;
        for (unsigned i = 0; i < c.count; ++i) {
            objs.push_back(new CCObject());
            ccArrayAppendObject(raw, objs.back());
            // The vector retained on append, so once this release runs the vector is the only
            // owner.
            objs.back()->release();
        }
        ccArrayShrink(raw);
        // The streamed count/capacity pair names the failing case.
        EXPECT_EQ(raw->max, c.expected) << c.count << "/" << c.capacity;
        EXPECT_EQ(raw->num, c.count);
        ccArrayFree(raw);
    }
}

TEST_F(CCArrayTest, ElementsAreRetainedOnEntryAndReleasedOnExit)
{
    Four f;
    CCArray* arr = CCArray::create();
    arr->addObject(f.o[0]);
    arr->addObject(f.o[1]);
    // Inserting at index 1 shifts later elements right, so [0, 1] becomes [0, 2, 1].
    arr->insertObject(f.o[2], 1);
    EXPECT_EQ(tags(arr), (std::vector<int>{0, 2, 1}));
    // One reference from the test and one from the array.
    EXPECT_EQ(f.o[2]->retainCount(), 2u);

    arr->removeObject(f.o[2]);
    EXPECT_EQ(f.o[2]->retainCount(), 1u);
    arr->removeObject(f.o[3]);  // not an element: nothing happens
    EXPECT_EQ(f.o[3]->retainCount(), 1u);
    EXPECT_EQ(arr->count(), 2u);

    // With false the slot is dropped but the reference is not, so the caller must release it, as
    // the next lines do.
    arr->removeObjectAtIndex(0, false);  // taken out without a release
    EXPECT_EQ(f.o[0]->retainCount(), 2u);
    f.o[0]->release();

    // removeLastObject releases the element it removes, leaving o[1] with only the test's
    // reference.
    arr->removeLastObject();
    EXPECT_EQ(f.o[1]->retainCount(), 1u);
    EXPECT_EQ(arr->count(), 0u);
}

// Built with new, not create, so the array is not autoreleased and the release at the end is its
// last reference.
TEST_F(CCArrayTest, ArrayReleasesItsElementsWhenItDiesOrIsReinitialised)
{
    CCArray* arr = new CCArray();
    arr->addObject(Tracked::create(&deaths, 1));
    arr->addObject(Tracked::create(&deaths, 2));
    // After the drain the array is the only owner of both objects, so none has died yet.
    drain();
    EXPECT_TRUE(deaths.empty());
    // Re-initialising an array in use releases its elements from last to first, so they die in
    // that order, then sets the capacity to 4.
    arr->initWithCapacity(4);
    EXPECT_EQ(deaths, (std::vector<int>{2, 1}));  // last first
    EXPECT_EQ(arr->count(), 0u);
    EXPECT_EQ(arr->capacity(), 4u);
    arr->addObject(Tracked::create(&deaths, 3));
    drain();
    // Dropping the array's last reference releases the remaining element, tag 3.
    arr->release();
    EXPECT_EQ(deaths, (std::vector<int>{2, 1, 3}));
}

// An empty array answers null from lastObject and randomObject and UINT_MAX as its not-found
// index.
TEST_F(CCArrayTest, EmptyArrayQueries)
{
    CCArray* arr = CCArray::create();
    CCObject* absent = new CCObject();
    EXPECT_EQ(arr->lastObject(), nullptr);
    EXPECT_EQ(arr->randomObject(), nullptr);
    EXPECT_EQ(arr->indexOfObject(absent), UINT_MAX);
    EXPECT_FALSE(arr->containsObject(absent));
    absent->release();
}

TEST_F(CCArrayTest, RandomObjectPicksAnElement)
{
    Four f;
    // The variadic list ends at the first nullptr.
    CCArray* arr = CCArray::create(f.o[0], f.o[1], f.o[2], nullptr);
    std::srand(1);
    std::vector<int> hits(3);
    // Over 300 picks, every result must be an element and each of the three tags must come up at
    // least once.
    for (int i = 0; i < 300; ++i) {
        CCObject* r = arr->randomObject();
        ASSERT_TRUE(arr->containsObject(r));
        // Tags 0 to 2 double as indexes into hits.
        hits[static_cast<Tracked*>(r)->tag()]++;
    }
    for (int h : hits) {
        EXPECT_GT(h, 0);
    }
}

// Fast removal fills the hole with the last element instead of shifting: removing index 1 from [0,
// 1, 2, 3] gives [0, 3, 2].
TEST_F(CCArrayTest, FastRemovalMovesTheLastElementIntoTheHole)
{
    Four f;
    CCArray* arr = CCArray::create(f.o[0], f.o[1], f.o[2], f.o[3], nullptr);
    arr->fastRemoveObjectAtIndex(1);
    EXPECT_EQ(tags(arr), (std::vector<int>{0, 3, 2}));
    // The removed element is released back to the test's single reference.
    EXPECT_EQ(f.o[1]->retainCount(), 1u);
    // At the last index there is nothing to move, so only the slot goes: [0, 3, 2] becomes [0, 3].
    arr->fastRemoveObjectAtIndex(arr->count() - 1);
    EXPECT_EQ(tags(arr), (std::vector<int>{0, 3}));
    EXPECT_EQ(f.o[2]->retainCount(), 1u);
    // o[0] is found at index 0 and the last element, 3, moves into its place: [0, 3] becomes [3].
    arr->fastRemoveObject(f.o[0]);
    EXPECT_EQ(tags(arr), (std::vector<int>{3}));
}

// Covers one element, an even count and an odd count. With 5 elements the middle one at index 2
// stays in place while the pairs around it swap.
TEST_F(CCArrayTest, ReverseSwapsPairsAndKeepsTheMiddle)
{
    struct Case {
        int n;
        std::vector<int> expected;
    } cases[] = {{1, {0}}, {2, {1, 0}}, {5, {4, 3, 2, 1, 0}}, {6, {5, 4, 3, 2, 1, 0}}};
    for (const Case& c : cases) {
        CCArray* arr = CCArray::create();
        for (int i = 0; i < c.n; ++i) {
            arr->addObject(Tracked::create(&deaths, i));
        }
        arr->reverseObjects();
        EXPECT_EQ(tags(arr), c.expected) << c.n;
    }
}

TEST_F(CCArrayTest, ExchangeObjectsByValueAndIndex)
{
    Four f;
    CCArray* arr = CCArray::create(f.o[0], f.o[1], f.o[2], nullptr);
    // A swap by value needs both objects present; otherwise the array is left as it was.
    arr->exchangeObject(f.o[0], f.o[3]);  // o[3] absent: unchanged
    EXPECT_EQ(tags(arr), (std::vector<int>{0, 1, 2}));
    arr->exchangeObject(f.o[0], f.o[2]);
    EXPECT_EQ(tags(arr), (std::vector<int>{2, 1, 0}));
    // Swapping indexes 0 and 1 turns [2, 1, 0] into [1, 2, 0].
    arr->exchangeObjectAtIndex(0, 1);
    EXPECT_EQ(tags(arr), (std::vector<int>{1, 2, 0}));
    // Swaps leave retain counts alone: one reference from the test and one from the array.
    EXPECT_EQ(f.o[0]->retainCount(), 2u);
}

// Equality checks the counts before any element, so a shorter other array is never read past its
// end. Elements are compared by isEqual, so distinct strings with the same text match.
TEST_F(CCArrayTest, IsEqualToArrayComparesCountsFirst)
{
    CCString* a = new CCString("a");
    CCString* a2 = new CCString("a");
    CCString* b = new CCString("b");
    struct Case {
        std::vector<CCObject*> mine, theirs;
        bool equal;
    } cases[] = {
        {{}, {}, true},
        {{a}, {a2}, true},  // string equality, not identity
        {{a, b}, {a2, b}, true},
        {{a}, {b}, false},
        {{a}, {a, b}, false},  // longer other: not equal
        {{a, b}, {a}, false},  // shorter other: never read past its end
        {{}, {a}, false},
    };
    for (const Case& c : cases) {
        CCArray* x = CCArray::create();
        CCArray* y = CCArray::create();
        for (CCObject* o : c.mine) x->addObject(o);
        for (CCObject* o : c.theirs) y->addObject(o);
        // The two sizes label a failing case.
        EXPECT_EQ(x->isEqualToArray(y), c.equal) << c.mine.size() << " vs " << c.theirs.size();
    }
    a->release();
    a2->release();
    b->release();
}

TEST_F(CCArrayTest, ReplaceAlwaysReleasesTheReplacedElement)
{
    Four f;
    CCArray* arr = CCArray::create(f.o[0], f.o[1], f.o[2], nullptr);
    // The false flag does not stop the old element being released: o[1] falls back to the test's
    // single reference while o[3] gains one.
    arr->replaceObjectAtIndex(1, f.o[3], false);
    EXPECT_EQ(tags(arr), (std::vector<int>{0, 3, 2}));
    EXPECT_EQ(f.o[1]->retainCount(), 1u);
    EXPECT_EQ(f.o[3]->retainCount(), 2u);
    // Replacing an element by itself keeps it alive throughout.
    arr->replaceObjectAtIndex(1, f.o[3]);
    // Still one reference from the test and one from the array, with nothing lost along the way.
    EXPECT_EQ(f.o[3]->retainCount(), 2u);
}

TEST_F(CCArrayTest, RemoveArrayTakesOnlyTheFirstOccurrenceOfEachElement)
{
    Four f;
    // o[0] appears twice, at indexes 0 and 2.
    CCArray* arr = CCArray::create(f.o[0], f.o[1], f.o[0], f.o[2], nullptr);
    CCArray* minus = CCArray::create(f.o[0], f.o[3], nullptr);
    // Each element of minus removes at most its first match, so the first o[0] goes and the second
    // stays; o[3] is not present and is skipped.
    arr->removeObjectsInArray(minus);
    EXPECT_EQ(tags(arr), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(f.o[0]->retainCount(), 3u);  // test, minus, one left in arr
    arr->removeAllObjects();
    EXPECT_EQ(arr->count(), 0u);
    // removeAllObjects released the o[0] that remained, leaving the test's and minus's references.
    EXPECT_EQ(f.o[0]->retainCount(), 2u);
}

TEST_F(CCArrayTest, AddObjectsFromArrayAppendsInOrder)
{
    Four f;
    CCArray* arr = CCArray::create(f.o[0], nullptr);
    CCArray* more = CCArray::create(f.o[1], f.o[2], nullptr);
    // Appends in the source order.
    arr->addObjectsFromArray(more);
    arr->addObjectsFromArray(arr);  // itself: copied once
    // Appending the array to itself copies its three elements once: [0, 1, 2] becomes [0, 1, 2, 0,
    // 1, 2].
    EXPECT_EQ(tags(arr), (std::vector<int>{0, 1, 2, 0, 1, 2}));
}

// A null first argument makes create return null without leaving an autoreleased array in the
// current pool, which the pool counts before and after show.
TEST_F(CCArrayTest, CreateWithNullFirstObjectReturnsNullAndLeavesNothingPending)
{
    Four f;
    unsigned pending = CCPoolManager::sharedPoolManager()->getCurrentPool()->count();
    EXPECT_EQ(CCArray::create(nullptr, f.o[0], nullptr), nullptr);
    EXPECT_EQ(CCPoolManager::sharedPoolManager()->getCurrentPool()->count(), pending);
    CCArray* one = CCArray::createWithObject(f.o[1]);
    EXPECT_EQ(one->count(), 1u);
    EXPECT_EQ(one->lastObject(), f.o[1]);
}

// createWithArray gives each string element a new object that is equal by isEqual and held once,
// by the copy.
TEST_F(CCArrayTest, CreateWithArrayCopiesStringsDeeply)
{
    CCArray* src = CCArray::create(CCString::create("x"), CCString::create("y"), nullptr);
    CCArray* copy = CCArray::createWithArray(src);
    ASSERT_EQ(copy->count(), 2u);
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_NE(copy->objectAtIndex(i), src->objectAtIndex(i));
        EXPECT_TRUE(copy->objectAtIndex(i)->isEqual(src->objectAtIndex(i)));
        EXPECT_EQ(copy->objectAtIndex(i)->retainCount(), 1u);
    }
    EXPECT_TRUE(copy->isEqualToArray(src));

    // Nested arrays copy too; objects that cannot copy themselves are shared.
    CCObject* plain = new CCObject();
    CCArray* outer = CCArray::create(src, plain, nullptr);
    // copy() hands back an owned array with one reference and no pending autorelease, so the test
    // releases it.
    CCArray* outerCopy = static_cast<CCArray*>(outer->copy());
    EXPECT_NE(outerCopy->objectAtIndex(0), src);
    EXPECT_EQ(static_cast<CCArray*>(outerCopy->objectAtIndex(0))->count(), 2u);
    EXPECT_EQ(outerCopy->objectAtIndex(1), plain);
    EXPECT_EQ(outerCopy->retainCount(), 1u);
    EXPECT_EQ(outerCopy->autoreleaseCount(), 0u);
    outerCopy->release();
    plain->release();
}

// CCARRAY_FOREACH fixes the count at the start, so an element appended during the walk is not
// visited. A null slot ends the walk early, and a null array gives no passes.
TEST_F(CCArrayTest, WalkStopsAtANullSlotAndAtTheStartCount)
{
    Four f;
    CCArray* arr = CCArray::create(f.o[0], f.o[1], f.o[2], nullptr);
    std::vector<int> seen;
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(arr, obj)
    {
        seen.push_back(static_cast<Tracked*>(obj)->tag());
        if (seen.size() == 1) {
            arr->addObject(f.o[3]);  // grows the vector; not walked
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));

    seen.clear();
    CCARRAY_FOREACH_REVERSE(arr, obj)
    {
        seen.push_back(static_cast<Tracked*>(obj)->tag());
    }
    EXPECT_EQ(seen, (std::vector<int>{3, 2, 1, 0}));

    // A null slot ends the walk (vectors filled by hand can hold one).
    CCObject* second = arr->data->arr[1];
    // Writing straight into the vector's slot bypasses retain and release, so the saved pointer is
    // put back afterwards.
    arr->data->arr[1] = nullptr;
    seen.clear();
    CCARRAY_FOREACH(arr, obj)
    {
        seen.push_back(static_cast<Tracked*>(obj)->tag());
    }
    EXPECT_EQ(seen, (std::vector<int>{0}));
    arr->data->arr[1] = second;

    CCArray* none = nullptr;
    // A null array must run the body zero times.
    CCARRAY_FOREACH(none, obj)
    {
        ADD_FAILURE() << "walked a null array";
    }
}

// The value vector stores plain pointers with no reference counting. An append makes sure a free
// slot is left after it, so capacity 1 becomes 2 after the first value.
TEST(ccCArray, ValueVectorKeepsAFreeSlot)
{
    ccCArray* v = ccCArrayNew(0);
    EXPECT_EQ(v->max, 1u);
    int a = 0, b = 0, c = 0;
    ccCArrayAppendValue(v, &a);
    EXPECT_EQ(v->num, 1u);
    EXPECT_EQ(v->max, 2u);
    ccCArrayAppendValue(v, &c);
    // Inserting at index 1 shifts &c right, so [a, c] becomes [a, b, c].
    ccCArrayInsertValueAtIndex(v, &b, 1);
    ASSERT_EQ(v->num, 3u);
    EXPECT_LT(v->num, v->max);
    EXPECT_EQ(v->arr[0], &a);
    EXPECT_EQ(v->arr[1], &b);
    EXPECT_EQ(v->arr[2], &c);
    EXPECT_TRUE(ccCArrayContainsValue(v, &b));
    // Removal shifts later values left, so &c moves to index 1.
    ccCArrayRemoveValue(v, &b);
    EXPECT_FALSE(ccCArrayContainsValue(v, &b));
    EXPECT_EQ(v->arr[1], &c);
    ccCArrayRemoveValueAtIndex(v, 0);
    EXPECT_EQ(v->num, 1u);
    EXPECT_EQ(v->arr[0], &c);
    ccCArrayRemoveAllValues(v);
    EXPECT_EQ(v->num, 0u);
    ccCArrayFree(v);
    // A null vector is ignored.
    ccCArrayFree(nullptr);
}

// The block runs in a child process that must die with this assert text; a fresh array is empty,
// so index 0 is out of range.
TEST(CCArrayDeathTest, OutOfRangeIndexStopsWithAMessage)
{
    EXPECT_DEATH(
        {
            CCArray* arr = new CCArray();
            arr->objectAtIndex(0);
        },
        "Assert failed: CCArray::objectAtIndex: index out of range");
}

} // namespace cc_array_test
