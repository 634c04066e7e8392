#pragma once

// An object group of a TMX map: a named list of free-form objects placed over
// the tiles. Each object is a dictionary of texts ("name", "type", "width",
// "height", "gid", "x", "y", a polygon's "points" and the object's
// properties); the group has properties of its own and a position offset.

#include <string>

#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"

namespace engine {

class CCArray;
class CCDictionary;
class CCString;

class CCTMXObjectGroup : public CCObject {
public:
    CCTMXObjectGroup();
    ~CCTMXObjectGroup() override;

    // The first object, in document order, whose "name" is the given one;
    // objects without a name are passed over. Null when none matches.
    CCDictionary* objectNamed(const char* objectName);
    // The group property of that name, or null.
    CCString* propertyNamed(const char* propertyName);

    const char* getGroupName() { return m_sGroupName.c_str(); }
    void setGroupName(const char* groupName) { m_sGroupName = groupName ? groupName : ""; }

    // The group's "x" and "y" (in tiles) times the map's tile size: pixels.
    virtual const CCPoint& getPositionOffset();
    virtual void setPositionOffset(const CCPoint& offset);
    virtual CCDictionary* getProperties();
    virtual void setProperties(CCDictionary* properties);
    virtual CCArray* getObjects();
    virtual void setObjects(CCArray* objects);

private:
    CCPoint m_tPositionOffset;
    CCDictionary* m_pProperties;
    CCArray* m_pObjects;
    std::string m_sGroupName;
};

} // namespace engine
