/*
 * Builds a map node from a TMX file or TMX text. The map info is read first. Its sizes,
 * orientation, object groups, properties and tile properties are copied into the map. Then one
 * CCTMXLayer child is made for each visible layer that has tile data and a matching tile set. The
 * content size grows to the widest and tallest of those layers. Name lookups scan the children or
 * the object groups, and the first match wins.
 */
#include "engine/tilemap_parallax_nodes/CCTMXTiledMap.h"

#include <algorithm>
#include <cstring>

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/tilemap_parallax_nodes/CCTMXLayer.h"
#include "engine/tilemap_parallax_nodes/CCTMXObjectGroup.h"
#include "engine/tilemap_parallax_nodes/CCTMXXMLParser.h"

namespace engine {

CCTMXTiledMap::CCTMXTiledMap()
    : m_tMapSize(0, 0)
    , m_tTileSize(0, 0)
    , m_nMapOrientation(CCTMXOrientationOrtho)
    , m_pObjectGroups(nullptr)
    , m_pProperties(nullptr)
    , m_pTileProperties(nullptr)
{
}

CCTMXTiledMap::~CCTMXTiledMap()
{
    CC_SAFE_RELEASE(m_pProperties);
    CC_SAFE_RELEASE(m_pObjectGroups);
    CC_SAFE_RELEASE(m_pTileProperties);
}

CCTMXTiledMap* CCTMXTiledMap::create(const char* tmxFile)
{
    // If init fails, release drops the only reference and the caller gets null. On success the map
    // is autoreleased, so the caller must retain it to keep it.
    CCTMXTiledMap* map = new CCTMXTiledMap();
    if (map->initWithTMXFile(tmxFile)) {
        map->autorelease();
        return map;
    }
    map->release();
    return nullptr;
}

CCTMXTiledMap* CCTMXTiledMap::createWithXML(const char* tmxString, const char* resourcePath)
{
    CCTMXTiledMap* map = new CCTMXTiledMap();
    if (map->initWithXML(tmxString, resourcePath)) {
        map->autorelease();
        return map;
    }
    map->release();
    return nullptr;
}

bool CCTMXTiledMap::initWithTMXFile(const char* tmxFile)
{
    // A null or empty file name is refused here with a log line before any reading starts.
    if (tmxFile == nullptr || tmxFile[0] == '\0') {
        CCLog("CCTMXTiledMap: no map file named");
        return false;
    }
    // The content size restarts at zero because buildWithMapInfo only ever grows it to fit each
    // added layer.
    setContentSize(CCSize(0, 0));
    CCTMXMapInfo* mapInfo = CCTMXMapInfo::formatWithTMXFile(tmxFile);
    if (mapInfo == nullptr) {
        return false;  // the reader said why
    }
    buildWithMapInfo(mapInfo);
    return true;
}

bool CCTMXTiledMap::initWithXML(const char* tmxString, const char* resourcePath)
{
    setContentSize(CCSize(0, 0));
    CCTMXMapInfo* mapInfo = CCTMXMapInfo::formatWithXML(tmxString, resourcePath);
    if (mapInfo == nullptr) {
        return false;
    }
    buildWithMapInfo(mapInfo);
    return true;
}

void CCTMXTiledMap::buildWithMapInfo(CCTMXMapInfo* mapInfo)
{
    m_tMapSize = mapInfo->getMapSize();
    m_tTileSize = mapInfo->getTileSize();
    m_nMapOrientation = mapInfo->getOrientation();
    setObjectGroups(mapInfo->getObjectGroups());
    setProperties(mapInfo->getProperties());
    // The tile properties are retained before the old ones are released, so passing the same
    // dictionary again does not free it first.
    CC_SAFE_RETAIN(mapInfo->getTileProperties());
    CC_SAFE_RELEASE(m_pTileProperties);
    m_pTileProperties = mapInfo->getTileProperties();

    // The index counts only layers that were actually added, so z-order and tag run 0, 1, 2 in
    // document order with no gaps. For example, with layers A (hidden), B and C, B gets 0 and C
    // gets 1.
    int index = 0;
    CCObject* item = nullptr;
    CCARRAY_FOREACH(mapInfo->getLayers(), item)
    {
        CCTMXLayerInfo* layerInfo = static_cast<CCTMXLayerInfo*>(item);
        if (!layerInfo->m_bVisible) {
            continue;
        }
        CCTMXLayer* layer = parseLayer(layerInfo, mapInfo);
        if (layer == nullptr) {
            continue;
        }
        addChild(layer, index, index);
        ++index;
        const CCSize& layerSize = layer->getContentSize();
        const CCSize& current = getContentSize();
        // Each axis grows on its own. For example, layers of 320x160 and 160x480 give a content
        // size of 320x480.
        setContentSize(CCSize(std::max(current.width, layerSize.width), std::max(current.height, layerSize.height)));
    }
}

CCTMXLayer* CCTMXTiledMap::parseLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo)
{
    if (layerInfo->m_pTiles == nullptr) {
        CCLog("CCTMXTiledMap: layer \"%s\" has no tile data that could be read; it is not shown",
              layerInfo->m_sName.c_str());
        return nullptr;
    }
    CCTMXTilesetInfo* tileset = tilesetForLayer(layerInfo, mapInfo);
    if (tileset == nullptr) {
        CCLog("CCTMXTiledMap: layer \"%s\" uses no tile of the map's tile sets; it is not shown",
              layerInfo->m_sName.c_str());
        return nullptr;
    }
    CCTMXLayer* layer = CCTMXLayer::create(tileset, layerInfo, mapInfo);
    if (layer == nullptr) {
        return nullptr;  // the layer said why
    }
    // This is reached only after create succeeds, since the layer now holds the GIDs and the info
    // must not free them too. setupTiles must follow so that the layer has quads to draw.
    layerInfo->m_bOwnTiles = false;
    layer->setupTiles();
    return layer;
}

CCTMXTilesetInfo* CCTMXTiledMap::tilesetForLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo)
{
    // The layer size is stored as floats and truncated to whole cells here; the same width is the
    // row stride when reading m_pTiles.
    const unsigned int width = static_cast<unsigned int>(layerInfo->m_tLayerSize.width);
    const unsigned int height = static_cast<unsigned int>(layerInfo->m_tLayerSize.height);
    CCArray* tilesets = mapInfo->getTilesets();
    if (tilesets == nullptr) {
        return nullptr;
    }
    // The last set whose first GID is not above a GID the layer uses.
    CCObject* item = nullptr;
    // Example: tile sets with first GIDs 1 and 65. A layer using GIDs 3 and 70 picks the second
    // set, because 70 >= 65. A layer using only 3 fails that set and falls back to the first.
    // Every cell may be scanned once per set.
    CCARRAY_FOREACH_REVERSE(tilesets, item)
    {
        CCTMXTilesetInfo* tileset = static_cast<CCTMXTilesetInfo*>(item);
        for (unsigned int y = 0; y < height; ++y) {
            for (unsigned int x = 0; x < width; ++x) {
                const uint32_t gid = layerInfo->m_pTiles[x + y * width];
                // GID 0 is an empty cell and never selects a set, so a layer with no tiles at all
                // gets null.
                if (gid != 0 && (gid & kCCFlippedMask) >= tileset->m_uFirstGid) {
                    return tileset;
                }
            }
        }
    }
    return nullptr;
}

CCTMXLayer* CCTMXTiledMap::layerNamed(const char* layerName)
{
    if (layerName == nullptr) {
        return nullptr;
    }
    CCObject* child = nullptr;
    CCARRAY_FOREACH(getChildren(), child)
    {
        CCTMXLayer* layer = dynamic_cast<CCTMXLayer*>(child);
        // Children that are not layers are skipped. Names are compared byte for byte, and the
        // first match in child order is returned.
        if (layer && std::strcmp(layer->getLayerName(), layerName) == 0) {
            return layer;
        }
    }
    return nullptr;
}

CCTMXObjectGroup* CCTMXTiledMap::objectGroupNamed(const char* groupName)
{
    if (groupName == nullptr) {
        return nullptr;
    }
    CCObject* item = nullptr;
    CCARRAY_FOREACH(m_pObjectGroups, item)
    {
        // static_cast requires every entry of the object groups array to be a CCTMXObjectGroup.
        CCTMXObjectGroup* group = static_cast<CCTMXObjectGroup*>(item);
        if (std::strcmp(group->getGroupName(), groupName) == 0) {
            return group;
        }
    }
    return nullptr;
}

CCString* CCTMXTiledMap::propertyNamed(const char* propertyName)
{
    if (propertyName == nullptr || m_pProperties == nullptr) {
        return nullptr;
    }
    return dynamic_cast<CCString*>(m_pProperties->objectForKey(propertyName));
}

CCDictionary* CCTMXTiledMap::propertiesForGID(int gid)
{
    if (m_pTileProperties == nullptr) {
        return nullptr;
    }
    // Tile properties are keyed by the GID as an integer key. An entry that is not a dictionary
    // yields null, just like a missing one.
    return dynamic_cast<CCDictionary*>(m_pTileProperties->objectForKey(static_cast<intptr_t>(gid)));
}

const CCSize& CCTMXTiledMap::getMapSize() { return m_tMapSize; }
void CCTMXTiledMap::setMapSize(const CCSize& size) { m_tMapSize = size; }
const CCSize& CCTMXTiledMap::getTileSize() { return m_tTileSize; }
void CCTMXTiledMap::setTileSize(const CCSize& size) { m_tTileSize = size; }
int CCTMXTiledMap::getMapOrientation() { return m_nMapOrientation; }
void CCTMXTiledMap::setMapOrientation(int orientation) { m_nMapOrientation = orientation; }
CCArray* CCTMXTiledMap::getObjectGroups() { return m_pObjectGroups; }
CCDictionary* CCTMXTiledMap::getProperties() { return m_pProperties; }

void CCTMXTiledMap::setObjectGroups(CCArray* groups)
{
    // The new array is retained before the old one is released, so setting the same array again
    // does not free it.
    CC_SAFE_RETAIN(groups);
    CC_SAFE_RELEASE(m_pObjectGroups);
    m_pObjectGroups = groups;
}

void CCTMXTiledMap::setProperties(CCDictionary* properties)
{
    CC_SAFE_RETAIN(properties);
    CC_SAFE_RELEASE(m_pProperties);
    m_pProperties = properties;
}

} // namespace engine
