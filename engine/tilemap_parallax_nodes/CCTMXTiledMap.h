#pragma once

// The node that shows a TMX tile map: it reads the map, makes one tile layer
// node for each visible layer (children in document order, z order and tag
// counting from 0) and keeps the rest of the map for the game to query: the
// object groups, the map's properties and the properties of single tiles.
//
// A visible layer that can not be drawn (no tile data, or no tile of any of
// the map's tile sets) is left out with a log line.

#include "engine/base/CCGeometry.h"
#include "engine/base_nodes/CCNode.h"

namespace engine {

class CCArray;
class CCDictionary;
class CCString;
class CCTMXLayer;
class CCTMXLayerInfo;
class CCTMXMapInfo;
class CCTMXObjectGroup;
class CCTMXTilesetInfo;

class CCTMXTiledMap : public CCNode {
public:
    CCTMXTiledMap();
    ~CCTMXTiledMap() override;

    // Autoreleased map of the file, or null when it can not be read.
    static CCTMXTiledMap* create(const char* tmxFile);
    // Autoreleased map of the text (image and tile-set paths resolved
    // against resourcePath), or null.
    static CCTMXTiledMap* createWithXML(const char* tmxString, const char* resourcePath);
    bool initWithTMXFile(const char* tmxFile);
    bool initWithXML(const char* tmxString, const char* resourcePath);

    // The first tile-layer child of that name, or null.
    CCTMXLayer* layerNamed(const char* layerName);
    // The first object group of that name, or null.
    CCTMXObjectGroup* objectGroupNamed(const char* groupName);
    // The map property of that name, or null.
    CCString* propertyNamed(const char* propertyName);
    // The properties of the tile with that GID (no flags), or null.
    CCDictionary* propertiesForGID(int gid);

    virtual const CCSize& getMapSize();
    virtual void setMapSize(const CCSize& size);
    virtual const CCSize& getTileSize();
    virtual void setTileSize(const CCSize& size);
    virtual int getMapOrientation();
    virtual void setMapOrientation(int orientation);
    virtual CCArray* getObjectGroups();
    virtual void setObjectGroups(CCArray* groups);
    virtual CCDictionary* getProperties();
    virtual void setProperties(CCDictionary* properties);

private:
    void buildWithMapInfo(CCTMXMapInfo* mapInfo);
    CCTMXLayer* parseLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo);
    CCTMXTilesetInfo* tilesetForLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo);

    CCSize m_tMapSize;
    CCSize m_tTileSize;
    int m_nMapOrientation;
    CCArray* m_pObjectGroups;
    CCDictionary* m_pProperties;
    CCDictionary* m_pTileProperties;
};

} // namespace engine
