/*
 * Implements CCArray over a ccArray vector that it owns and replaces on each init. The factory
 * functions build, fill and autorelease arrays, and the element methods hand their work to the
 * ccArray helpers. copyWithZone builds a deep copy one element at a time, checking a CCDeepCopy
 * scope before, during and after the walk.
 */
#include "engine/base/CCArray.h"

#include "engine/base/CCDeepCopy.h"

#include <cstdarg>
#include <cstdlib>

#include "engine/base/CCDataVisitor.h"
#include "engine/platform/CCFileUtils.h"

namespace engine {

CCArray::CCArray()
    : data(nullptr)
{
    resetStorage(1);
}

CCArray::CCArray(unsigned int capacity)
    : data(nullptr)
{
    resetStorage(capacity);
}

CCArray::~CCArray()
{
    ccArrayFree(data);
}

void CCArray::resetStorage(unsigned int capacity)
{
    // The old elements are released before the new storage exists; an
    // element's destructor therefore never sees a half-built array.
    ccArrayFree(data);
    data = ccArrayNew(capacity);
}

CCArray* CCArray::create()
{
    CCArray* pArray = new CCArray();
    pArray->autorelease();
    return pArray;
}

CCArray* CCArray::createWithObject(CCObject* pObject)
{
    CCArray* pArray = new CCArray();
    pArray->initWithObject(pObject);
    pArray->autorelease();
    return pArray;
}

CCArray* CCArray::create(CCObject* pObject, ...)
{
    CCArray* pArray = create();
    if (!pObject) {
        // Deleting an autoreleased object takes it out of its pool.
        delete pArray;
        return nullptr;
    }
    va_list args;
    va_start(args, pObject);
    // The arguments must end with a null: every object before it is added in order, and the first
    // null ends the list.
    for (CCObject* i = pObject; i != nullptr; i = va_arg(args, CCObject*)) {
        pArray->addObject(i);
    }
    va_end(args);
    return pArray;
}

CCArray* CCArray::createWithCapacity(unsigned int capacity)
{
    if (capacity > kCCArrayMaxReserve) {
        // Only a log: the array is still built with the capacity asked for.
        CCLog("CCArray::createWithCapacity: %u slots asked for; an array reserves at most %u ahead and grows as "
              "objects come",
              capacity, kCCArrayMaxReserve);
    }
    CCArray* pArray = new CCArray(capacity);
    pArray->autorelease();
    return pArray;
}

CCArray* CCArray::createWithElementsOf(CCArray* otherArray)
{
    // Reserves the other array's count up front so the append needs no growing; the elements are
    // shared, not copied.
    CCArray* pArray = createWithCapacity(otherArray ? otherArray->count() : 0);
    if (otherArray) {
        pArray->addObjectsFromArray(otherArray);
    }
    return pArray;
}

CCArray* CCArray::createWithArray(CCArray* otherArray)
{
    if (!otherArray) {
        CCLog("CCArray::createWithArray: no array to copy");
        return nullptr;
    }
    // A null result from copy() is passed on as null; any other result is autoreleased, like the
    // other factories' results.
    CCObject* pCopy = otherArray->copy();
    if (!pCopy) {
        return nullptr;
    }
    pCopy->autorelease();
    return static_cast<CCArray*>(pCopy);
}

CCArray* CCArray::createWithContentsOfFile(const char* pFileName)
{
    // The file-reading call leaves the pool alone, so the autorelease is added here, and only for
    // a non-null result.
    CCArray* pRet = createWithContentsOfFileThreadSafe(pFileName);
    if (pRet) {
        pRet->autorelease();
    }
    return pRet;
}

CCArray* CCArray::createWithContentsOfFileThreadSafe(const char* pFileName)
{
    if (!pFileName) {
        CCLog("CCArray::createWithContentsOfFile: no file name");
        return nullptr;
    }
    return CCFileUtils::sharedFileUtils()->createCCArrayWithContentsOfFile(pFileName);
}

bool CCArray::init()
{
    return initWithCapacity(1);
}

bool CCArray::initWithObject(CCObject* pObject)
{
    CCAssert(pObject != nullptr, "CCArray::initWithObject: the object must not be null");
    // The object becomes the only element of a fresh capacity-1 vector.
    initWithCapacity(1);
    addObject(pObject);
    return true;
}

bool CCArray::initWithCapacity(unsigned int capacity)
{
    resetStorage(capacity);
    return true;
}

unsigned int CCArray::count() const
{
    return data->num;
}

unsigned int CCArray::capacity() const
{
    return data->max;
}

unsigned int CCArray::indexOfObject(CCObject* object) const
{
    return ccArrayGetIndexOfObject(data, object);
}

CCObject* CCArray::objectAtIndex(unsigned int index)
{
    CCAssert(index < data->num, "CCArray::objectAtIndex: index out of range");
    return data->arr[index];
}

CCObject* CCArray::lastObject()
{
    if (data->num > 0) {
        return data->arr[data->num - 1];
    }
    return nullptr;
}

CCObject* CCArray::randomObject()
{
    if (data->num == 0) {
        return nullptr;
    }
    // rand() scaled into [0, 1) in single precision; a result that rounds up
    // to 1 counts as 0.
    float r = static_cast<float>(std::rand()) * (1.0f / 2147483648.0f);
    if (r >= 1.0f) {
        r = 0.0f;
    }
    // Scales the count by r and truncates: with 5 elements and r 0.5 the index is 2.
    unsigned int index = static_cast<unsigned int>(static_cast<float>(data->num) * r);
    // Single-precision rounding can reach the count for very large arrays.
    if (index >= data->num) {
        index = data->num - 1;
    }
    return data->arr[index];
}

bool CCArray::containsObject(CCObject* object) const
{
    return ccArrayContainsObject(data, object);
}

bool CCArray::isEqualToArray(CCArray* pOtherArray)
{
    if (!pOtherArray || pOtherArray->count() != count()) {
        return false;
    }
    for (unsigned int i = 0; i < data->num; i++) {
        CCObject* mine = data->arr[i];
        CCObject* theirs = pOtherArray->data->arr[i];
        // The same pointer, both nulls included, counts as equal without calling isEqual; a null
        // here against a non-null there fails.
        if (mine == theirs) {
            continue;
        }
        if (!mine || !mine->isEqual(theirs)) {
            return false;
        }
    }
    return true;
}

void CCArray::addObject(CCObject* object)
{
    ccArrayAppendObjectWithResize(data, object);
}

void CCArray::addObjectsFromArray(CCArray* otherArray)
{
    if (!otherArray) {
        CCLog("CCArray::addObjectsFromArray: no array to add; nothing added");
        return;
    }
    ccArrayAppendArrayWithResize(data, otherArray->data);
}

void CCArray::insertObject(CCObject* object, unsigned int index)
{
    ccArrayInsertObjectAtIndex(data, object, index);
}

void CCArray::removeLastObject(bool bReleaseObj)
{
    CCAssert(data->num > 0, "CCArray::removeLastObject: the array is empty");
    ccArrayRemoveObjectAtIndex(data, data->num - 1, bReleaseObj);
}

void CCArray::removeObject(CCObject* object, bool bReleaseObj)
{
    ccArrayRemoveObject(data, object, bReleaseObj);
}

void CCArray::removeObjectAtIndex(unsigned int index, bool bReleaseObj)
{
    ccArrayRemoveObjectAtIndex(data, index, bReleaseObj);
}

void CCArray::removeObjectsInArray(CCArray* otherArray)
{
    ccArrayRemoveArray(data, otherArray->data);
}

void CCArray::removeAllObjects()
{
    ccArrayRemoveAllObjects(data);
}

void CCArray::fastRemoveObjectAtIndex(unsigned int index)
{
    ccArrayFastRemoveObjectAtIndex(data, index);
}

void CCArray::fastRemoveObject(CCObject* object)
{
    ccArrayFastRemoveObject(data, object);
}

void CCArray::exchangeObject(CCObject* object1, CCObject* object2)
{
    unsigned int index1 = ccArrayGetIndexOfObject(data, object1);
    // If either object is missing, the array is left unchanged.
    if (index1 == CC_INVALID_INDEX) {
        return;
    }
    unsigned int index2 = ccArrayGetIndexOfObject(data, object2);
    if (index2 == CC_INVALID_INDEX) {
        return;
    }
    ccArraySwapObjectsAtIndexes(data, index1, index2);
}

void CCArray::exchangeObjectAtIndex(unsigned int index1, unsigned int index2)
{
    ccArraySwapObjectsAtIndexes(data, index1, index2);
}

void CCArray::replaceObjectAtIndex(unsigned int uIndex, CCObject* pObject, bool bReleaseObject)
{
    // The replaced element leaves the array and always loses the array's
    // reference, whatever the flag says.
    CC_UNUSED_PARAM(bReleaseObject);
    CCAssert(uIndex < data->num, "CCArray::replaceObjectAtIndex: index out of range");
    // Inserting first puts the new object in before the old one, now at uIndex + 1, is removed and
    // released, so an element replaced by itself is added again before its old slot is released.
    ccArrayInsertObjectAtIndex(data, pObject, uIndex);
    ccArrayRemoveObjectAtIndex(data, uIndex + 1, true);
}

void CCArray::reverseObjects()
{
    if (data->num > 1) {
        // Swaps from both ends toward the middle: with 5 elements, 2 swaps exchange 0 with 4 and 1
        // with 3, and the middle one stays.
        unsigned int count = data->num / 2;
        unsigned int maxIndex = data->num - 1;
        for (unsigned int i = 0; i < count; i++) {
            ccArraySwapObjectsAtIndexes(data, i, maxIndex);
            maxIndex--;
        }
    }
}

void CCArray::reduceMemoryFootprint()
{
    ccArrayShrink(data);
}

CCObject* CCArray::copyWithZone(CCZone* pZone)
{
    CC_UNUSED_PARAM(pZone);
    CCDeepCopy scope("CCArray");
    // When the scope does not hold at the start, nothing is built.
    if (!scope.holds()) {
        return nullptr;
    }
    // Sized to the count, or 1 for an empty array.
    CCArray* pArray = new CCArray(data->num > 0 ? data->num : 1);
    // n fixes the count at the start; the walk also stops at a null slot or if the array shrinks
    // below i while elements are copied.
    for (unsigned int i = 0, n = data->num; i < n && i < data->num && data->arr[i]; i++) {
        CCObject* pObj = data->arr[i];
        // When countElement refuses one more element, the copy stops and keeps the elements taken
        // so far.
        if (!scope.countElement()) {
            break;
        }
        CCObject* pCopy = pObj->copy();
        // Checked again after each element's own copy; on failure that copy is released and the
        // loop ends.
        if (!scope.holds()) {
            CC_SAFE_RELEASE(pCopy);
            break;
        }
        if (pCopy) {
            pArray->addObject(pCopy);
            // The array now holds the copy, so the reference that copy() returned is given back
            // here.
            pCopy->release();
        } else {
            // Elements that do not copy themselves (boxed values, plain
            // objects) are shared rather than lost.
            pArray->addObject(pObj);
        }
    }
    // If the scope stopped holding at any point, the partial array is released and giveUp is
    // called before null is returned.
    if (!scope.holds()) {
        pArray->release();
        scope.giveUp();
        return nullptr;
    }
    return pArray;
}

void CCArray::acceptVisitor(CCDataVisitor& visitor)
{
    visitor.visit(this);
}

} // namespace engine
