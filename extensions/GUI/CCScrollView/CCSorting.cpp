/*
 * Keeps a CCArray sorted by object ID. Insert, remove and find all start from indexOfSortedObject,
 * a linear scan that finds where an ID is or would go. Remove and find then check that the member
 * at that position really has the wanted ID, so an absent ID changes and returns nothing. A member
 * that is not a sortable object reads as ID 0 during the scan.
 */
#include "extensions/GUI/CCScrollView/CCSorting.h"

namespace engine {
namespace extension {

namespace {

// The answer for a null object, so any index test against count() fails.
const unsigned int kInvalidIndex = 0xFFFFFFFFu;

// A probe with an ID, used to search.
class CCSortedObject : public CCObject, public CCSortableObject {
public:
    // Only lives on the stack for the length of one lookup in objectWithObjectID.
    explicit CCSortedObject(unsigned int objectID) : m_uObjectID(objectID) {}
    void setObjectID(unsigned int objectID) override { m_uObjectID = objectID; }
    unsigned int getObjectID() override { return m_uObjectID; }

private:
    unsigned int m_uObjectID;
};

// Null for a member that is not a sortable object; callers check for that.
CCSortableObject* sortable(CCObject* object)
{
    return dynamic_cast<CCSortableObject*>(object);
}

} // namespace

CCArrayForObjectSorting::CCArrayForObjectSorting()
{
    init();
}

void CCArrayForObjectSorting::insertSortedObject(CCSortableObject* object)
{
    // An object that is not also a CCObject can not be held by the array, so it is skipped.
    CCObject* member = dynamic_cast<CCObject*>(object);
    if (!member) {
        return;
    }
    insertObject(member, indexOfSortedObject(object));
}

void CCArrayForObjectSorting::removeSortedObject(CCSortableObject* object)
{
    if (!object || count() == 0) {
        return;
    }
    const unsigned int idx = indexOfSortedObject(object);
    if (idx < count()) {
        CCSortableObject* found = sortable(objectAtIndex(idx));
        // The scan may stop at the next greater ID when the wanted one is absent, so the IDs must
        // match before anything is removed.
        if (found && found->getObjectID() == object->getObjectID()) {
            removeObjectAtIndex(idx);
        }
    }
}

CCObject* CCArrayForObjectSorting::objectWithObjectID(unsigned int tag)
{
    if (count() == 0) {
        return nullptr;
    }
    // The probe only carries the ID into the scan.
    CCSortedObject probe(tag);
    const unsigned int idx = indexOfSortedObject(&probe);
    if (idx < count()) {
        CCObject* object = objectAtIndex(idx);
        CCSortableObject* found = sortable(object);
        if (found && found->getObjectID() == tag) {
            return object;
        }
    }
    return nullptr;
}

unsigned int CCArrayForObjectSorting::indexOfSortedObject(CCSortableObject* object)
{
    if (!object) {
        return kInvalidIndex;
    }
    const unsigned int wanted = object->getObjectID();
    unsigned int previous = 0;
    const unsigned int n = count();
    // Example: IDs [2, 5, 9] and wanted 6. Index 0 (2) and index 1 (5) fail, and index 2 has 5 <=
    // 6 < 9, so the answer is 2. Wanted 12 runs off the end and gives 3, the count.
    for (unsigned int idx = 0; idx < n; ++idx) {
        CCSortableObject* member = sortable(data->arr[idx]);
        const unsigned int current = member ? member->getObjectID() : 0;
        if (wanted == current || (wanted >= previous && wanted < current)) {
            return idx;
        }
        previous = current;
    }
    return n;
}

} // namespace extension
} // namespace engine
