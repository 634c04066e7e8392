#pragma once

// An array kept in ascending order of its members' object IDs, for the table
// view's cells in use and its reuse queue. Members are engine objects that
// are also sortable objects.

#include "engine/base/CCArray.h"

namespace engine {
namespace extension {

class CCSortableObject {
public:
    virtual ~CCSortableObject() {}
    virtual void setObjectID(unsigned int objectID) = 0;
    virtual unsigned int getObjectID() = 0;
};

class CCArrayForObjectSorting : public CCArray {
public:
    // Empty; the caller owns the reference.
    CCArrayForObjectSorting();

    // Inserts the object before the first member with a greater ID.
    void insertSortedObject(CCSortableObject* object);
    // Removes (and releases) the member with the object's ID, if any.
    void removeSortedObject(CCSortableObject* object);
    // The member with the ID, or null.
    CCObject* objectWithObjectID(unsigned int tag);
    // Where an object with that ID is or would go: the first member with that
    // ID, or the first position whose ID lies above it while the one before
    // lies at or below it; the count when there is none; the invalid index
    // (0xFFFFFFFF) for null.
    unsigned int indexOfSortedObject(CCSortableObject* object);
};

} // namespace extension
} // namespace engine
