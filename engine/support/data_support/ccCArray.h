#pragma once

// Two plain growable vectors:
//  - ccArray holds object pointers and one reference on each element;
//  - ccCArray holds untyped pointer-sized values and no references.
// Storage is contiguous and grows by doubling. Indexes are the caller's
// responsibility: an out-of-range index stops the program with a message
// rather than reading or writing outside the vector.

#include <climits>
#include <cstddef>

namespace engine {

class CCObject;

// Index returned by searches that find nothing.
#define CC_INVALID_INDEX 0xffffffffu

typedef struct _ccArray {
    unsigned int num; // elements in slots 0..num-1
    unsigned int max; // allocated slots, at least 1
    CCObject** arr;
} ccArray;

// The most slots a vector reserves ahead of its elements: a capacity is a
// hint, and a larger one (a count from a script or a file) starts with this
// many slots; the vector grows as elements come.
constexpr unsigned int kCCArrayMaxReserve = 4096;

// New vector with max(min(capacity, kCCArrayMaxReserve), 1) zero-filled
// slots.
ccArray* ccArrayNew(unsigned int capacity);
// Releases every element (last first), frees the vector and sets arr to null.
void ccArrayFree(ccArray*& arr);
// Releases the elements from the last to the first; the capacity stays.
void ccArrayRemoveAllObjects(ccArray* arr);
void ccArrayDoubleCapacity(ccArray* arr);
// Doubles the capacity until num + extra fits.
void ccArrayEnsureExtraCapacity(ccArray* arr, unsigned int extra);
// The slots that every ccArray holds, in bytes (scripts' memory counts
// them), and the bytes that arr would take more to hold extra elements more.
size_t ccArrayHeldBytes();
size_t ccArrayBytesToAdd(const ccArray* arr, size_t extra);
// Fits the capacity to max(num, 1).
void ccArrayShrink(ccArray* arr);

unsigned int ccArrayGetIndexOfObject(ccArray* arr, CCObject* object);
bool ccArrayContainsObject(ccArray* arr, CCObject* object);

// Appends with a retain; the caller guarantees room.
void ccArrayAppendObject(ccArray* arr, CCObject* object);
void ccArrayAppendObjectWithResize(ccArray* arr, CCObject* object);
// Appends every element of plusArr in order; the caller guarantees room.
void ccArrayAppendArray(ccArray* arr, ccArray* plusArr);
void ccArrayAppendArrayWithResize(ccArray* arr, ccArray* plusArr);
// Inserts at index (0..num), moving later elements up.
void ccArrayInsertObjectAtIndex(ccArray* arr, CCObject* object, unsigned int index);
void ccArraySwapObjectsAtIndexes(ccArray* arr, unsigned int index1, unsigned int index2);

// Removes at index keeping order; releases the element when bReleaseObj.
void ccArrayRemoveObjectAtIndex(ccArray* arr, unsigned int index, bool bReleaseObj = true);
// Releases the element at index and moves the last element into its slot.
void ccArrayFastRemoveObjectAtIndex(ccArray* arr, unsigned int index);
void ccArrayFastRemoveObject(ccArray* arr, CCObject* object);
// Removes the first occurrence of object, if any.
void ccArrayRemoveObject(ccArray* arr, CCObject* object, bool bReleaseObj = true);
// For each element of minusArr, removes (and releases) its first occurrence.
void ccArrayRemoveArray(ccArray* arr, ccArray* minusArr);

typedef struct _ccCArray {
    unsigned int num;
    unsigned int max;
    void** arr;
} ccCArray;

ccCArray* ccCArrayNew(unsigned int capacity);
void ccCArrayFree(ccCArray* arr);
void ccCArrayRemoveAllValues(ccCArray* arr);
void ccCArrayDoubleCapacity(ccCArray* arr);
unsigned int ccCArrayGetIndexOfValue(ccCArray* arr, void* value);
bool ccCArrayContainsValue(ccCArray* arr, void* value);
void ccCArrayInsertValueAtIndex(ccCArray* arr, void* value, unsigned int index);
void ccCArrayAppendValue(ccCArray* arr, void* value);
void ccCArrayRemoveValueAtIndex(ccCArray* arr, unsigned int index);
void ccCArrayRemoveValue(ccCArray* arr, void* value);

} // namespace engine
