/*
 * Holds one TMX object group: a dictionary of group properties and an array of object
 * dictionaries, both kept alive by the group's own references, plus a position offset and a name.
 * Lookups scan these containers. The setters swap in new containers by taking one reference to the
 * new one and dropping the old one.
 */
#include "engine/tilemap_parallax_nodes/CCTMXObjectGroup.h"

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCPlatformMacros.h"

namespace engine {

CCTMXObjectGroup::CCTMXObjectGroup()
    : m_tPositionOffset(0, 0)
    , m_pProperties(new CCDictionary())
    , m_pObjects(CCArray::create())
{
    // The array from create is autoreleased, so this retain keeps it for the group's lifetime; the
    // dictionary made with new already carries its own reference. The destructor drops each of
    // them once.
    m_pObjects->retain();
}

CCTMXObjectGroup::~CCTMXObjectGroup()
{
    CC_SAFE_RELEASE(m_pProperties);
    CC_SAFE_RELEASE(m_pObjects);
}

CCDictionary* CCTMXObjectGroup::objectNamed(const char* objectName)
{
    if (objectName == nullptr || m_pObjects == nullptr) {
        return nullptr;
    }
    CCObject* item = nullptr;
    CCARRAY_FOREACH(m_pObjects, item)
    {
        // Items that are not dictionaries, and dictionaries whose "name" is missing or not a
        // string, are skipped rather than ending the search.
        CCDictionary* object = dynamic_cast<CCDictionary*>(item);
        if (object == nullptr) {
            continue;
        }
        CCString* name = dynamic_cast<CCString*>(object->objectForKey("name"));
        if (name && name->compare(objectName) == 0) {
            return object;
        }
    }
    return nullptr;
}

CCString* CCTMXObjectGroup::propertyNamed(const char* propertyName)
{
    if (propertyName == nullptr || m_pProperties == nullptr) {
        return nullptr;
    }
    return dynamic_cast<CCString*>(m_pProperties->objectForKey(propertyName));
}

const CCPoint& CCTMXObjectGroup::getPositionOffset()
{
    return m_tPositionOffset;
}

void CCTMXObjectGroup::setPositionOffset(const CCPoint& offset)
{
    m_tPositionOffset = offset;
}

CCDictionary* CCTMXObjectGroup::getProperties()
{
    return m_pProperties;
}

void CCTMXObjectGroup::setProperties(CCDictionary* properties)
{
    // Retaining before releasing keeps the dictionary alive when the one already held is set
    // again.
    CC_SAFE_RETAIN(properties);
    CC_SAFE_RELEASE(m_pProperties);
    m_pProperties = properties;
}

CCArray* CCTMXObjectGroup::getObjects()
{
    return m_pObjects;
}

void CCTMXObjectGroup::setObjects(CCArray* objects)
{
    CC_SAFE_RETAIN(objects);
    CC_SAFE_RELEASE(m_pObjects);
    m_pObjects = objects;
}

} // namespace engine
