#pragma once

// The engine's keyed container. Keys are either strings or integers, never
// both in one dictionary (the first setObject fixes the kind for good);
// values are retained. Entries are walked in insertion order, and replacing
// a value moves its key to the end.

#include <cstdint>
#include <string>

#include <uthash.h>

#include "engine/base/CCArray.h"
#include "engine/base/CCObject.h"
#include "engine/base/CCString.h"

namespace engine {

class CCDictionary;

// One entry: a string key (empty for integer keys) or an integer key (0 for
// string keys), and the value, which holds one reference owned by the
// dictionary. String keys are kept whole, whatever their length.
class CCDictElement {
public:
    const char* getStrKey() const { return m_strKey.c_str(); }
    const std::string& getStrKeyString() const { return m_strKey; }
    intptr_t getIntKey() const { return m_iKey; }
    CCObject* getObject() const { return m_pObject; }

    // The entry after this one in insertion order, or null.
    CCDictElement* nextElement() const { return static_cast<CCDictElement*>(hh.next); }

private:
    CCDictElement(const std::string& key, CCObject* pObject);
    CCDictElement(intptr_t iKey, CCObject* pObject);
    ~CCDictElement();
    static size_t heldBytesOf(size_t keyCapacity);
    CCDictElement(const CCDictElement&) = delete;
    CCDictElement& operator=(const CCDictElement&) = delete;

    std::string m_strKey;
    intptr_t m_iKey;
    CCObject* m_pObject;

public:
    UT_hash_handle hh;

    friend class CCDictionary;
};

// Walks a dictionary's entries in insertion order. The current entry may be
// removed inside the loop; other entries may not.
//     CCDictElement* pElement = nullptr;
//     CCDICT_FOREACH(dict, pElement) { ... }
#define CCDICT_FOREACH(__dict__, __el__)                                          \
    for (engine::CCDictElement* cc_next_el_ =                                      \
             ((__el__) = (__dict__) ? (__dict__)->firstElement() : nullptr)        \
                 ? (__el__)->nextElement() : nullptr;                              \
         (__el__) != nullptr;                                                      \
         (__el__) = cc_next_el_, cc_next_el_ = (__el__) ? (__el__)->nextElement() : nullptr)

class CCDictionary : public CCObject {
public:
    enum CCDictType {
        kCCDictUnknown = 0,
        kCCDictStr,
        kCCDictInt
    };

    CCDictionary();
    ~CCDictionary() override;

    static CCDictionary* create();
    // An autoreleased deep copy of srcDict.
    static CCDictionary* createWithDictionary(CCDictionary* srcDict);
    // Reads a property-list dictionary; autoreleased. Null when the file can
    // not be read as a dictionary.
    static CCDictionary* createWithContentsOfFile(const char* pFileName);
    // The same without touching the autorelease pool: the caller owns it.
    static CCDictionary* createWithContentsOfFileThreadSafe(const char* pFileName);

    // The memory that the entries of all dictionaries hold (scripts' memory
    // counts it), and what one more entry of a string key of that length
    // would hold.
    static size_t heldBytes();
    static size_t bytesToAdd(size_t keyLength);

    unsigned int count();
    // New CCString (string keys) or CCInteger (integer keys) per key, in
    // insertion order; null when the dictionary is empty.
    CCArray* allKeys();
    // The keys whose value is object; null when the dictionary is empty.
    CCArray* allKeysForObject(CCObject* object);

    // Also answers null, with a log line, when called through a null
    // dictionary pointer.
    CCObject* objectForKey(const std::string& key);
    CCObject* objectForKey(intptr_t key);
    // The value when it is a CCString, else a new empty autoreleased string.
    const CCString* valueForKey(const std::string& key);
    const CCString* valueForKey(intptr_t key);
    // The entry itself (key and value) for a string key, or null.
    CCDictElement* elememtForKey(const std::string& key);

    void setObject(CCObject* pObject, const std::string& key);
    void setObject(CCObject* pObject, intptr_t key);
    void removeObjectForKey(const std::string& key);
    void removeObjectForKey(intptr_t key);
    // Removes the text of every CCString in the array as a string key.
    void removeObjectsForKeys(CCArray* pKeyArray);
    void removeObjectForElememt(CCDictElement* pElement);
    void removeAllObjects();

    CCDictType getDictType() const { return m_eDictType; }
    // Insertion-order walk: the first entry, or null when empty.
    CCDictElement* firstElement() const { return m_pElements; }

    CCObject* copyWithZone(CCZone* pZone) override;
    void acceptVisitor(CCDataVisitor& visitor) override;

private:
    void setObjectUnSafe(CCObject* pObject, const std::string& key);
    void setObjectUnSafe(CCObject* pObject, intptr_t key);
    // Fixes the key kind on first use; false (with a log line) when the
    // dictionary already holds the other kind.
    bool acceptKeyKind(CCDictType kind, const char* operation);
    CCDictElement* findStr(const std::string& key) const;
    // String-key lookup that tolerates a null dictionary (logged).
    static CCDictElement* lookUpStr(CCDictionary* self, const std::string& key);
    CCDictElement* findInt(intptr_t key) const;

    CCDictElement* m_pElements;
    CCDictType m_eDictType;
};

} // namespace engine
