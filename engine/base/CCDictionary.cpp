/*
 * Implements the keyed container on a uthash table of CCDictElement entries, each retaining its
 * value and linked in insertion order through hh.next. Writes go through acceptKeyKind, then
 * findStr or findInt, then setObjectUnSafe. Lookups check the key kind and answer null on a
 * mismatch. Removal unlinks the entry, deletes it and only then releases the value. A process-wide
 * atomic counter tracks the bytes held by the entries of all dictionaries, and copyWithZone makes
 * a deep copy bounded by a CCDeepCopy scope.
 */
#include "engine/base/CCDictionary.h"

#include <atomic>
#include <cstring>

#include "engine/base/CCDataVisitor.h"
#include "engine/base/CCInteger.h"
#include "engine/platform/CCFileUtils.h"

namespace engine {

namespace {

// What every dictionary's entries hold (see CCDictionary::heldBytes).
std::atomic<size_t> s_entryBytes{0};

// Game code looks strings up through dictionary pointers that may be null
// and expects a logged null answer. The compiler may assume `this` is never
// null, so the pointer is passed through an empty asm statement to keep the
// test from being folded away.
inline bool isNullSelf(const void* self)
{
#if defined(__GNUC__)
    __asm__("" : "+r"(self));
#endif
    return self == nullptr;
}

// Any kind other than the string kind reads as "integer"; the result is used only in log text.
const char* kindName(CCDictionary::CCDictType kind)
{
    return kind == CCDictionary::kCCDictStr ? "string" : "integer";
}

} // namespace

CCDictElement::CCDictElement(const std::string& key, CCObject* pObject)
    : m_strKey(key)
    , m_iKey(0)
    , m_pObject(pObject)
{
    // The hash handle starts zeroed; uthash fills it when the entry is added.
    std::memset(&hh, 0, sizeof(hh));
    s_entryBytes += heldBytesOf(m_strKey.capacity());
}

CCDictElement::CCDictElement(intptr_t iKey, CCObject* pObject)
    : m_iKey(iKey)
    , m_pObject(pObject)
{
    std::memset(&hh, 0, sizeof(hh));
    // Integer-key entries count whatever capacity an empty std::string reports.
    s_entryBytes += heldBytesOf(m_strKey.capacity());
}

CCDictElement::~CCDictElement()
{
    // m_strKey is not changed after construction in this file, so this subtraction matches the
    // amount added by the constructor.
    s_entryBytes -= heldBytesOf(m_strKey.capacity());
}

size_t CCDictElement::heldBytesOf(size_t keyCapacity)
{
    // The entry, its key's text and its share of the hash's buckets.
    return sizeof(CCDictElement) + keyCapacity + 2 * sizeof(void*);
}

size_t CCDictionary::heldBytes()
{
    return s_entryBytes.load();
}

size_t CCDictionary::bytesToAdd(size_t keyLength)
{
    // The extra byte is for the terminator: a key "hp" is estimated as heldBytesOf(3). A live
    // entry is counted by its real capacity, which may be larger.
    return CCDictElement::heldBytesOf(keyLength + 1);
}

CCDictionary::CCDictionary()
    : m_pElements(nullptr)
    , m_eDictType(kCCDictUnknown)
{
}

CCDictionary::~CCDictionary()
{
    removeAllObjects();
}

CCDictionary* CCDictionary::create()
{
    CCDictionary* pRet = new CCDictionary();
    pRet->autorelease();
    return pRet;
}

CCDictionary* CCDictionary::createWithDictionary(CCDictionary* srcDict)
{
    if (!srcDict) {
        CCLog("CCDictionary::createWithDictionary: no dictionary to copy");
        return nullptr;
    }
    CCObject* pCopy = srcDict->copy();
    if (!pCopy) {
        return nullptr;
    }
    pCopy->autorelease();
    return static_cast<CCDictionary*>(pCopy);
}

CCDictionary* CCDictionary::createWithContentsOfFile(const char* pFileName)
{
    CCDictionary* pRet = createWithContentsOfFileThreadSafe(pFileName);
    if (pRet) {
        pRet->autorelease();
    }
    return pRet;
}

CCDictionary* CCDictionary::createWithContentsOfFileThreadSafe(const char* pFileName)
{
    if (!pFileName) {
        CCLog("CCDictionary::createWithContentsOfFile: no file name");
        return nullptr;
    }
    return CCFileUtils::sharedFileUtils()->createCCDictionaryWithContentsOfFile(pFileName);
}

unsigned int CCDictionary::count()
{
    return HASH_COUNT(m_pElements);
}

bool CCDictionary::acceptKeyKind(CCDictType kind, const char* operation)
{
    if (m_eDictType == kCCDictUnknown) {
        // The first setObject fixes the kind; neither removal nor removeAllObjects resets it.
        m_eDictType = kind;
        return true;
    }
    if (m_eDictType != kind) {
        CCLog("CCDictionary::%s: %s key given to a dictionary with %s keys; ignored",
              operation, kindName(kind), kindName(m_eDictType));
        return false;
    }
    return true;
}

CCDictElement* CCDictionary::findStr(const std::string& key) const
{
    CCDictElement* pElement = nullptr;
    if (m_pElements) {
        // The whole std::string is hashed by its size, not read up to a NUL.
        HASH_FIND(hh, m_pElements, key.data(), static_cast<unsigned>(key.size()), pElement);
    }
    return pElement;
}

CCDictElement* CCDictionary::findInt(intptr_t key) const
{
    CCDictElement* pElement = nullptr;
    if (m_pElements) {
        // The raw bytes of the intptr_t are hashed, matching the HASH_ADD on m_iKey in
        // setObjectUnSafe.
        HASH_FIND(hh, m_pElements, &key, sizeof(key), pElement);
    }
    return pElement;
}

CCArray* CCDictionary::allKeys()
{
    unsigned int iKeyCount = count();
    if (iKeyCount == 0) {
        return nullptr;
    }
    CCArray* pArray = CCArray::createWithCapacity(iKeyCount);
    for (CCDictElement* pElement = m_pElements; pElement; pElement = pElement->nextElement()) {
        CCObject* pKey = nullptr;
        if (m_eDictType == kCCDictStr) {
            // Each key is a new object; after the release below, the array holds its only
            // reference.
            pKey = new CCString(pElement->m_strKey);
        } else {
            // The integer key is narrowed to int for the CCInteger.
            pKey = new CCInteger(static_cast<int>(pElement->m_iKey));
        }
        pArray->addObject(pKey);
        pKey->release();
    }
    return pArray;
}

CCArray* CCDictionary::allKeysForObject(CCObject* object)
{
    unsigned int iKeyCount = count();
    if (iKeyCount == 0) {
        return nullptr;
    }
    // Unlike an empty dictionary, a dictionary with no match gives an empty array rather than
    // null.
    CCArray* pArray = CCArray::create();
    for (CCDictElement* pElement = m_pElements; pElement; pElement = pElement->nextElement()) {
        // Values are matched by pointer identity, not by equality.
        if (pElement->m_pObject != object) {
            continue;
        }
        CCObject* pKey = nullptr;
        if (m_eDictType == kCCDictStr) {
            pKey = new CCString(pElement->m_strKey);
        } else {
            pKey = new CCInteger(static_cast<int>(pElement->m_iKey));
        }
        pArray->addObject(pKey);
        pKey->release();
    }
    return pArray;
}

CCDictElement* CCDictionary::lookUpStr(CCDictionary* self, const std::string& key)
{
    // Only static code runs until the pointer is known to be valid.
    if (isNullSelf(self)) {
        CCLog("CCDictionary::objectForKey null pointer call");
        return nullptr;
    }
    // A dictionary that was never written to, or one now empty, answers null without a log line.
    if (self->m_eDictType == kCCDictUnknown || !self->m_pElements) {
        return nullptr;
    }
    if (self->m_eDictType != kCCDictStr) {
        CCLog("CCDictionary::objectForKey: string key \"%s\" asked of a dictionary with integer keys; "
              "answering null", key.c_str());
        return nullptr;
    }
    return self->findStr(key);
}

CCObject* CCDictionary::objectForKey(const std::string& key)
{
    CCDictElement* pElement = lookUpStr(this, key);
    return pElement ? pElement->m_pObject : nullptr;
}

CCDictElement* CCDictionary::elememtForKey(const std::string& key)
{
    return lookUpStr(this, key);
}

CCObject* CCDictionary::objectForKey(intptr_t key)
{
    if (m_eDictType == kCCDictUnknown || !m_pElements) {
        return nullptr;
    }
    if (m_eDictType != kCCDictInt) {
        CCLog("CCDictionary::objectForKey: integer key %ld asked of a dictionary with string keys; "
              "answering null", static_cast<long>(key));
        return nullptr;
    }
    CCDictElement* pElement = findInt(key);
    return pElement ? pElement->m_pObject : nullptr;
}

const CCString* CCDictionary::valueForKey(const std::string& key)
{
    CCDictElement* pElement = lookUpStr(this, key);
    // A value of another type gets the empty string too, the same as a missing key.
    CCString* pStr = pElement ? dynamic_cast<CCString*>(pElement->m_pObject) : nullptr;
    if (!pStr) {
        pStr = CCString::create("");
    }
    return pStr;
}

const CCString* CCDictionary::valueForKey(intptr_t key)
{
    CCString* pStr = dynamic_cast<CCString*>(objectForKey(key));
    if (!pStr) {
        pStr = CCString::create("");
    }
    return pStr;
}

void CCDictionary::setObject(CCObject* pObject, const std::string& key)
{
    if (!pObject) {
        CCLog("CCDictionary::setObject: null value for key \"%s\"; ignored", key.c_str());
        return;
    }
    if (!acceptKeyKind(kCCDictStr, "setObject")) {
        return;
    }
    // Storing the value that is already there changes nothing, not even its reference count.
    CCDictElement* pElement = findStr(key);
    if (!pElement) {
        setObjectUnSafe(pObject, key);
    } else if (pElement->m_pObject != pObject) {
        // The old value may be owned by the dictionary alone: keep it alive
        // until the new one is stored.
        CCObject* pTmpObj = pElement->m_pObject;
        // Example: an old value whose only reference is the dictionary's goes to 2 here, drops to
        // 1 on removal, and is destroyed at the release below, after the new value is stored.
        pTmpObj->retain();
        removeObjectForElememt(pElement);
        // Re-adding appends the entry, so the key moves to the end of the walk order.
        setObjectUnSafe(pObject, key);
        pTmpObj->release();
    }
}

void CCDictionary::setObject(CCObject* pObject, intptr_t key)
{
    if (!pObject) {
        CCLog("CCDictionary::setObject: null value for key %ld; ignored", static_cast<long>(key));
        return;
    }
    if (!acceptKeyKind(kCCDictInt, "setObject")) {
        return;
    }
    CCDictElement* pElement = findInt(key);
    if (!pElement) {
        setObjectUnSafe(pObject, key);
    } else if (pElement->m_pObject != pObject) {
        CCObject* pTmpObj = pElement->m_pObject;
        pTmpObj->retain();
        removeObjectForElememt(pElement);
        setObjectUnSafe(pObject, key);
        pTmpObj->release();
    }
}

void CCDictionary::setObjectUnSafe(CCObject* pObject, const std::string& key)
{
    // This reference belongs to the entry and is dropped when the entry is removed. There is no
    // lookup here, so callers must check first that the key is absent.
    pObject->retain();
    CCDictElement* pElement = new CCDictElement(key, pObject);
    // The hash key points into the entry's own string buffer, which stays fixed while the entry is
    // in the table.
    HASH_ADD_KEYPTR(hh, m_pElements, pElement->m_strKey.data(),
                    static_cast<unsigned>(pElement->m_strKey.size()), pElement);
}

void CCDictionary::setObjectUnSafe(CCObject* pObject, intptr_t key)
{
    pObject->retain();
    CCDictElement* pElement = new CCDictElement(key, pObject);
    HASH_ADD(hh, m_pElements, m_iKey, sizeof(pElement->m_iKey), pElement);
}

void CCDictionary::removeObjectForKey(const std::string& key)
{
    if (m_eDictType == kCCDictUnknown) {
        // An untyped dictionary never had an entry, so there is nothing to remove.
        return;
    }
    if (m_eDictType != kCCDictStr) {
        CCLog("CCDictionary::removeObjectForKey: string key \"%s\" given to a dictionary with integer "
              "keys; ignored", key.c_str());
        return;
    }
    // A missing key yields null, which removeObjectForElememt ignores.
    removeObjectForElememt(findStr(key));
}

void CCDictionary::removeObjectForKey(intptr_t key)
{
    if (m_eDictType == kCCDictUnknown) {
        return;
    }
    if (m_eDictType != kCCDictInt) {
        CCLog("CCDictionary::removeObjectForKey: integer key %ld given to a dictionary with string "
              "keys; ignored", static_cast<long>(key));
        return;
    }
    removeObjectForElememt(findInt(key));
}

void CCDictionary::removeObjectsForKeys(CCArray* pKeyArray)
{
    CCObject* pObj = nullptr;
    CCARRAY_FOREACH(pKeyArray, pObj)
    {
        CCString* pStr = dynamic_cast<CCString*>(pObj);
        // Elements that are not CCStrings are skipped.
        if (pStr) {
            removeObjectForKey(pStr->m_sString);
        }
    }
}

void CCDictionary::removeObjectForElememt(CCDictElement* pElement)
{
    if (!pElement) {
        return;
    }
    HASH_DEL(m_pElements, pElement);
    // Released after the entry is gone: the value's destructor may look at
    // this dictionary.
    CCObject* pObject = pElement->m_pObject;
    delete pElement;
    pObject->release();
}

void CCDictionary::removeAllObjects()
{
    // Always takes the current first entry: a value's destructor may change
    // this dictionary while the loop runs.
    while (m_pElements) {
        CCDictElement* pElement = m_pElements;
        HASH_DEL(m_pElements, pElement);
        CCObject* pObject = pElement->m_pObject;
        delete pElement;
        pObject->release();
    }
}

CCObject* CCDictionary::copyWithZone(CCZone* pZone)
{
    CC_UNUSED_PARAM(pZone);
    // The scope opens before anything is copied, so copies of nested values share the same
    // thread-local counters.
    CCDeepCopy scope("CCDictionary");
    if (!scope.holds()) {
        // The copy is refused when entering this level already went past the depth bound.
        return nullptr;
    }
    CCDictionary* pNewDict = new CCDictionary();
    for (CCDictElement* pElement = m_pElements; pElement; pElement = pElement->nextElement()) {
        CCObject* pValue = pElement->m_pObject;
        // Every value is counted before it is copied; with kMaxObjects at 2^20, the 1048577th
        // count fails the whole copy.
        if (!scope.countElement()) {
            break;
        }
        CCObject* pCopy = pValue->copy();
        // A copy deeper down may have failed a bound; any partial result it returned is released.
        if (!scope.holds()) {
            CC_SAFE_RELEASE(pCopy);
            break;
        }
        // Values that do not copy themselves (boxed values, plain objects)
        // are shared rather than lost.
        CCObject* pStored = pCopy ? pCopy : pValue;
        if (m_eDictType == kCCDictStr) {
            // setObject takes its own reference, and the release below drops the copy's, leaving
            // the new dictionary as the sole owner.
            pNewDict->setObject(pStored, pElement->m_strKey);
        } else {
            pNewDict->setObject(pStored, pElement->m_iKey);
        }
        CC_SAFE_RELEASE(pCopy);
    }
    // A break above always means the copy failed, so the partly filled dictionary is released
    // instead of being returned.
    if (!scope.holds()) {
        pNewDict->release();
        scope.giveUp();
        return nullptr;
    }
    // The copy is returned with one reference that the caller owns; it is not autoreleased.
    return pNewDict;
}

void CCDictionary::acceptVisitor(CCDataVisitor& visitor)
{
    visitor.visit(this);
}

} // namespace engine
