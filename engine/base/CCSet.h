#pragma once

// An unordered collection of objects (walked in address order), each held
// once and retained once while it is a member.

#include <set>

#include "engine/base/CCObject.h"

namespace engine {

typedef std::set<CCObject*>::iterator CCSetIterator;

class CCSet : public CCObject {
public:
    CCSet();
    // The same members, each retained once more.
    CCSet(const CCSet& rSetObject);
    ~CCSet() override;

    // Autoreleased empty set.
    static CCSet* create();

    // New sets owned by the caller, with the same members.
    CCSet* copy();
    CCSet* mutableCopy();

    int count();
    // Retains the object when it is not yet a member; adding a member again
    // changes nothing.
    void addObject(CCObject* pObject);
    // Releases the object when it was a member; nothing otherwise.
    void removeObject(CCObject* pObject);
    // Releases every member and empties the set.
    void removeAllObjects();
    bool containsObject(CCObject* pObject);

    CCSetIterator begin();
    CCSetIterator end();
    // The member with the lowest address, or null when empty.
    CCObject* anyObject();

    void acceptVisitor(CCDataVisitor& visitor) override;

private:
    CCSet& operator=(const CCSet&) = delete;

    std::set<CCObject*>* m_pSet;
};

} // namespace engine
