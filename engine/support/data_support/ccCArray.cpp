/*
 * Implements two growable pointer vectors: ccArray retains each object it stores and releases it
 * on removal, while ccCArray stores raw values with no reference counting. Both keep elements
 * packed in slots 0..num-1 and grow by doubling through reallocSlots, which aborts instead of
 * returning on allocation failure. The ccArray functions also keep a process-wide atomic byte
 * total of allocated slots, adding on creation and growth and subtracting on shrink and free,
 * which ccArrayHeldBytes reports. Appends without resize assume the caller already made room.
 */
#include "engine/support/data_support/ccCArray.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "engine/base/CCObject.h"

namespace engine {

namespace {

// The slots of every ccArray (see ccArrayHeldBytes).
std::atomic<size_t> s_arraySlotBytes{0};

// Widened to size_t before multiplying, so large slot counts do not wrap in 32 bits.
size_t arraySlotBytes(unsigned int slots)
{
    return static_cast<size_t>(slots) * sizeof(CCObject*);
}

// Growing or shrinking the slot vector. Running out of memory here leaves no
// sound way on (the caller is about to store into the new slot), so the
// process stops with a message rather than writing past the old vector.
void* reallocSlots(void* slots, unsigned int count, const char* who)
{
    void* p = std::realloc(slots, static_cast<size_t>(count) * sizeof(void*));
    if (!p) {
        CCLog("%s: out of memory for %u slots", who, count);
        std::abort();
    }
    return p;
}

} // namespace

ccArray* ccArrayNew(unsigned int capacity)
{
    // A zero capacity becomes one slot so max stays at least 1 and doubling can grow it;
    // ccArrayNew(10000) reserves 4096 slots.
    if (capacity == 0) {
        capacity = 1;
    }
    if (capacity > kCCArrayMaxReserve) {
        capacity = kCCArrayMaxReserve;
    }
    ccArray* arr = static_cast<ccArray*>(std::malloc(sizeof(ccArray)));
    if (!arr) {
        CCLog("ccArrayNew: out of memory");
        std::abort();
    }
    arr->num = 0;
    arr->max = capacity;
    // calloc zero-fills, so slots at or beyond num read as null.
    arr->arr = static_cast<CCObject**>(std::calloc(capacity, sizeof(CCObject*)));
    if (!arr->arr) {
        CCLog("ccArrayNew: out of memory for %u slots", capacity);
        std::abort();
    }
    s_arraySlotBytes += arraySlotBytes(capacity);
    return arr;
}

void ccArrayFree(ccArray*& arr)
{
    if (!arr) {
        return;
    }
    // Elements are released first, while the vector is still allocated; the tally then drops by
    // the whole capacity, matching what creation and growth added.
    ccArrayRemoveAllObjects(arr);
    s_arraySlotBytes -= arraySlotBytes(arr->max);
    std::free(arr->arr);
    std::free(arr);
    arr = nullptr;
}

void ccArrayRemoveAllObjects(ccArray* arr)
{
    while (arr->num > 0) {
        // Pops from the end and nulls the slot before the release, so the vector is already
        // consistent if release runs code that looks at it.
        CCObject* obj = arr->arr[--arr->num];
        arr->arr[arr->num] = nullptr;
        if (obj) {
            obj->release();
        }
    }
}

void ccArrayDoubleCapacity(ccArray* arr)
{
    unsigned int newMax = arr->max * 2;
    arr->arr = static_cast<CCObject**>(reallocSlots(arr->arr, newMax, "ccArrayDoubleCapacity"));
    // Zero-fills only the new upper half: max 4 to 8 clears slots 4..7 and adds 4 slots' bytes to
    // the tally.
    std::memset(arr->arr + arr->max, 0, (newMax - arr->max) * sizeof(CCObject*));
    s_arraySlotBytes += arraySlotBytes(newMax - arr->max);
    arr->max = newMax;
}

void ccArrayEnsureExtraCapacity(ccArray* arr, unsigned int extra)
{
    // Doubling may overshoot: num 5, max 6 and extra 3 grow max from 6 to 12.
    while (arr->max < arr->num + extra) {
        ccArrayDoubleCapacity(arr);
    }
}

size_t ccArrayHeldBytes()
{
    return s_arraySlotBytes.load();
}

size_t ccArrayBytesToAdd(const ccArray* arr, size_t extra)
{
    // Repeats the doubling of ccArrayEnsureExtraCapacity without allocating: num 5, max 6 and
    // extra 3 give max 12, so 6 slots' worth of bytes; 0 when the elements already fit.
    size_t max = arr->max;
    while (max < arr->num + extra) {
        max *= 2;
    }
    return (max - arr->max) * sizeof(CCObject*);
}

void ccArrayShrink(ccArray* arr)
{
    // Skipped when the vector is full or already at the single-slot minimum; num 3 and max 8
    // shrink to 3 slots and take 5 slots' bytes off the tally.
    if (arr->num < arr->max && !(arr->num == 0 && arr->max == 1)) {
        unsigned int newMax = arr->num > 0 ? arr->num : 1;
        arr->arr = static_cast<CCObject**>(reallocSlots(arr->arr, newMax, "ccArrayShrink"));
        s_arraySlotBytes -= arraySlotBytes(arr->max - newMax);
        arr->max = newMax;
        if (arr->num == 0) {
            // An empty vector keeps one slot, which is set to null.
            arr->arr[0] = nullptr;
        }
    }
}

unsigned int ccArrayGetIndexOfObject(ccArray* arr, CCObject* object)
{
    for (unsigned int i = 0; i < arr->num; i++) {
        if (arr->arr[i] == object) {
            return i;
        }
    }
    return CC_INVALID_INDEX;
}

bool ccArrayContainsObject(ccArray* arr, CCObject* object)
{
    return ccArrayGetIndexOfObject(arr, object) != CC_INVALID_INDEX;
}

void ccArrayAppendObject(ccArray* arr, CCObject* object)
{
    CCAssert(object != nullptr, "ccArrayAppendObject: the object must not be null");
    CCAssert(arr->num < arr->max, "ccArrayAppendObject: no room left; use the WithResize variant");
    // The retain is the vector's own reference, dropped by the remove functions and by
    // ccArrayRemoveAllObjects.
    object->retain();
    arr->arr[arr->num] = object;
    arr->num++;
}

void ccArrayAppendObjectWithResize(ccArray* arr, CCObject* object)
{
    ccArrayEnsureExtraCapacity(arr, 1);
    ccArrayAppendObject(arr, object);
}

void ccArrayAppendArray(ccArray* arr, ccArray* plusArr)
{
    // Count taken first: appending an array to itself copies it once.
    unsigned int n = plusArr->num;
    for (unsigned int i = 0; i < n; i++) {
        ccArrayAppendObject(arr, plusArr->arr[i]);
    }
}

void ccArrayAppendArrayWithResize(ccArray* arr, ccArray* plusArr)
{
    ccArrayEnsureExtraCapacity(arr, plusArr->num);
    ccArrayAppendArray(arr, plusArr);
}

void ccArrayInsertObjectAtIndex(ccArray* arr, CCObject* object, unsigned int index)
{
    CCAssert(index <= arr->num, "ccArrayInsertObjectAtIndex: index out of range");
    CCAssert(object != nullptr, "ccArrayInsertObjectAtIndex: the object must not be null");
    ccArrayEnsureExtraCapacity(arr, 1);
    // Capacity is ensured before the shift, because memmove writes one slot past the current last
    // element.
    unsigned int remaining = arr->num - index;
    if (remaining > 0) {
        std::memmove(&arr->arr[index + 1], &arr->arr[index], sizeof(CCObject*) * remaining);
    }
    object->retain();
    arr->arr[index] = object;
    arr->num++;
}

void ccArraySwapObjectsAtIndexes(ccArray* arr, unsigned int index1, unsigned int index2)
{
    CCAssert(index1 < arr->num && index2 < arr->num, "ccArraySwapObjectsAtIndexes: index out of range");
    CCObject* object1 = arr->arr[index1];
    arr->arr[index1] = arr->arr[index2];
    arr->arr[index2] = object1;
}

void ccArrayRemoveObjectAtIndex(ccArray* arr, unsigned int index, bool bReleaseObj)
{
    CCAssert(arr && arr->num > 0 && index < arr->num, "ccArrayRemoveObjectAtIndex: index out of range");
    CCObject* obj = arr->arr[index];
    arr->num--;
    unsigned int remaining = arr->num - index;
    if (remaining > 0) {
        std::memmove(&arr->arr[index], &arr->arr[index + 1], remaining * sizeof(CCObject*));
    }
    arr->arr[arr->num] = nullptr;
    // Released last, once the vector is consistent: the element's destructor
    // may look at this array.
    if (bReleaseObj && obj) {
        obj->release();
    }
}

void ccArrayFastRemoveObjectAtIndex(ccArray* arr, unsigned int index)
{
    CCAssert(index < arr->num, "ccArrayFastRemoveObjectAtIndex: index out of range");
    CCObject* obj = arr->arr[index];
    unsigned int last = --arr->num;
    // Order is not kept: the last element fills the hole, so no shift is needed; when index is the
    // last slot it is copied onto itself before being cleared.
    arr->arr[index] = arr->arr[last];
    arr->arr[last] = nullptr;
    if (obj) {
        obj->release();
    }
}

void ccArrayFastRemoveObject(ccArray* arr, CCObject* object)
{
    unsigned int index = ccArrayGetIndexOfObject(arr, object);
    if (index != CC_INVALID_INDEX) {
        ccArrayFastRemoveObjectAtIndex(arr, index);
    }
}

void ccArrayRemoveObject(ccArray* arr, CCObject* object, bool bReleaseObj)
{
    unsigned int index = ccArrayGetIndexOfObject(arr, object);
    if (index != CC_INVALID_INDEX) {
        ccArrayRemoveObjectAtIndex(arr, index, bReleaseObj);
    }
}

void ccArrayRemoveArray(ccArray* arr, ccArray* minusArr)
{
    unsigned int n = minusArr->num;
    // The count is read once and the live count is rechecked on each pass, so the loop stops early
    // if minusArr shrinks during removal, as it does when minusArr is arr itself.
    for (unsigned int i = 0; i < n && i < minusArr->num; i++) {
        ccArrayRemoveObject(arr, minusArr->arr[i]);
    }
}

// ---- value vector ---------------------------------------------------------

ccCArray* ccCArrayNew(unsigned int capacity)
{
    // Unlike ccArrayNew, the hint is not capped and the slots are left uninitialised.
    if (capacity == 0) {
        capacity = 1;
    }
    ccCArray* arr = static_cast<ccCArray*>(std::malloc(sizeof(ccCArray)));
    if (!arr) {
        CCLog("ccCArrayNew: out of memory");
        std::abort();
    }
    arr->num = 0;
    arr->max = capacity;
    arr->arr = static_cast<void**>(std::malloc(capacity * sizeof(void*)));
    if (!arr->arr) {
        CCLog("ccCArrayNew: out of memory for %u slots", capacity);
        std::abort();
    }
    return arr;
}

void ccCArrayFree(ccCArray* arr)
{
    if (!arr) {
        return;
    }
    ccCArrayRemoveAllValues(arr);
    std::free(arr->arr);
    std::free(arr);
}

void ccCArrayRemoveAllValues(ccCArray* arr)
{
    // Values are not owned, so clearing only resets the count and the slots stay allocated.
    arr->num = 0;
}

void ccCArrayDoubleCapacity(ccCArray* arr)
{
    // Unlike ccArrayDoubleCapacity, this keeps no byte tally and leaves the new slots
    // uninitialised.
    arr->max *= 2;
    arr->arr = static_cast<void**>(reallocSlots(arr->arr, arr->max, "ccCArrayDoubleCapacity"));
}

unsigned int ccCArrayGetIndexOfValue(ccCArray* arr, void* value)
{
    for (unsigned int i = 0; i < arr->num; i++) {
        if (arr->arr[i] == value) {
            return i;
        }
    }
    return CC_INVALID_INDEX;
}

bool ccCArrayContainsValue(ccCArray* arr, void* value)
{
    return ccCArrayGetIndexOfValue(arr, value) != CC_INVALID_INDEX;
}

void ccCArrayInsertValueAtIndex(ccCArray* arr, void* value, unsigned int index)
{
    CCAssert(index <= arr->num, "ccCArrayInsertValueAtIndex: index out of range");
    // Keeps one free slot after the insert.
    if (arr->num + 1 >= arr->max) {
        ccCArrayDoubleCapacity(arr);
    }
    unsigned int remaining = arr->num - index;
    if (remaining > 0) {
        std::memmove(&arr->arr[index + 1], &arr->arr[index], sizeof(void*) * remaining);
    }
    arr->arr[index] = value;
    arr->num++;
}

void ccCArrayAppendValue(ccCArray* arr, void* value)
{
    if (arr->num >= arr->max) {
        // Only reachable when the vector was filled behind these functions'
        // back; grow first rather than write past the end.
        ccCArrayDoubleCapacity(arr);
    }
    arr->arr[arr->num] = value;
    arr->num++;
    // Grows as soon as the vector is full, so the next append finds a free slot.
    if (arr->num >= arr->max) {
        ccCArrayDoubleCapacity(arr);
    }
}

void ccCArrayRemoveValueAtIndex(ccCArray* arr, unsigned int index)
{
    CCAssert(index < arr->num, "ccCArrayRemoveValueAtIndex: index out of range");
    // Nothing is released: the vector does not own values, and the vacated last slot is left as it
    // was.
    arr->num--;
    unsigned int remaining = arr->num - index;
    if (remaining > 0) {
        std::memmove(&arr->arr[index], &arr->arr[index + 1], sizeof(void*) * remaining);
    }
}

void ccCArrayRemoveValue(ccCArray* arr, void* value)
{
    unsigned int index = ccCArrayGetIndexOfValue(arr, value);
    if (index != CC_INVALID_INDEX) {
        ccCArrayRemoveValueAtIndex(arr, index);
    }
}

} // namespace engine
