#pragma once

// The engine's ordered, reference-counted list of objects. It retains what
// it holds and releases it when the element leaves.

#include "engine/base/CCObject.h"
#include "engine/support/data_support/ccCArray.h"

namespace engine {

// Walks an array's elements in index order over the count taken at the
// start, stopping early at a null slot or when the array has shrunk below
// the current index. The slot vector is re-read every step, so an array that
// grows inside the loop is still read safely.
#define CCARRAY_FOREACH(__array__, __object__)                                   \
    for (unsigned int cc_idx_ = 0, cc_cnt_ = (__array__) ? (__array__)->data->num : 0; \
         cc_idx_ < cc_cnt_ && cc_idx_ < (__array__)->data->num &&                \
         ((__object__) = (__array__)->data->arr[cc_idx_]) != nullptr;             \
         ++cc_idx_)

// The same from the last element to the first.
#define CCARRAY_FOREACH_REVERSE(__array__, __object__)                           \
    for (unsigned int cc_ridx_ = (__array__) ? (__array__)->data->num : 0;       \
         cc_ridx_ > 0 && cc_ridx_ <= (__array__)->data->num &&                   \
         ((__object__) = (__array__)->data->arr[cc_ridx_ - 1]) != nullptr;        \
         --cc_ridx_)

class CCArray : public CCObject {
public:
    CCArray();
    explicit CCArray(unsigned int capacity);
    ~CCArray() override;

    // Autoreleased, capacity 1.
    static CCArray* create();
    // The objects up to a null argument; null when the first one is null.
    static CCArray* create(CCObject* pObject, ...);
    static CCArray* createWithObject(CCObject* pObject);
    static CCArray* createWithCapacity(unsigned int capacity);
    // An autoreleased deep copy of otherArray.
    static CCArray* createWithArray(CCArray* otherArray);
    // An autoreleased new array holding the same objects as otherArray (an
    // empty one for null).
    static CCArray* createWithElementsOf(CCArray* otherArray);
    // Reads a property-list array (an empty array when the file can not be
    // read); autoreleased.
    static CCArray* createWithContentsOfFile(const char* pFileName);
    // The same without touching the autorelease pool: the caller owns it.
    static CCArray* createWithContentsOfFileThreadSafe(const char* pFileName);

    // Each initialiser releases the current elements and starts over.
    bool init();
    bool initWithObject(CCObject* pObject);
    bool initWithCapacity(unsigned int capacity);

    unsigned int count() const;
    unsigned int capacity() const;
    // Whether every element is a T. An engine function that takes an array
    // of T from its caller asks this before it casts any element; a null
    // array holds no wrong element.
    template <class T>
    bool holdsOnly() const
    {
        for (unsigned int i = 0; i < data->num; ++i) {
            if (dynamic_cast<T*>(data->arr[i]) == nullptr) {
                return false;
            }
        }
        return true;
    }
    // CC_INVALID_INDEX when absent.
    unsigned int indexOfObject(CCObject* object) const;
    CCObject* objectAtIndex(unsigned int index);
    // Null when empty.
    CCObject* lastObject();
    // Null when empty.
    CCObject* randomObject();
    bool containsObject(CCObject* object) const;
    // Same count and isEqual element by element.
    bool isEqualToArray(CCArray* pOtherArray);

    void addObject(CCObject* object);
    void addObjectsFromArray(CCArray* otherArray);
    void insertObject(CCObject* object, unsigned int index);

    void removeLastObject(bool bReleaseObj = true);
    void removeObject(CCObject* object, bool bReleaseObj = true);
    void removeObjectAtIndex(unsigned int index, bool bReleaseObj = true);
    void removeObjectsInArray(CCArray* otherArray);
    void removeAllObjects();
    void fastRemoveObject(CCObject* object);
    void fastRemoveObjectAtIndex(unsigned int index);

    void exchangeObject(CCObject* object1, CCObject* object2);
    void exchangeObjectAtIndex(unsigned int index1, unsigned int index2);
    // The replaced element is always released.
    void replaceObjectAtIndex(unsigned int uIndex, CCObject* pObject, bool bReleaseObject = true);
    void reverseObjects();
    // Fits the capacity to the count.
    void reduceMemoryFootprint();

    // A deep copy owned by the caller.
    CCObject* copyWithZone(CCZone* pZone) override;
    void acceptVisitor(CCDataVisitor& visitor) override;

    // The owned vector; never null.
    ccArray* data;

private:
    void resetStorage(unsigned int capacity);
};

} // namespace engine
