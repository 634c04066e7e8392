#pragma once

// One tile layer of a TMX map, drawn with the image of its tile set in one
// draw call. The layer is a sprite batch node: every non-empty cell is one
// quad of the batch node's atlas, written by a single template sprite that is
// set up for each cell in turn (texture rectangle, position, depth, anchor,
// opacity, flips and rotation), so that no sprite is held per cell. A real
// sprite for a cell is made only when asked for (tileAt); it then becomes a
// child bound to the cell's quad and can be moved, tinted or animated.
//
// The layer keeps the map's GIDs so that cells can be read, changed, added
// and removed at run time, and a sorted array that tells, for every quad,
// which cell it draws (the cell index x + y * width).
//
// Cells count x to the right and y downward from the top-left cell, as in the
// TMX file. A cell outside the layer, or any cell operation after
// releaseMap, is refused with a log line.
//
// Two layer properties steer drawing: "cc_vertexz" (a fixed depth for all
// tiles, or "automatic": depth by cell with an alpha-test shader whose
// threshold is "cc_alpha_func").

#include <cstdint>
#include <string>

#include "engine/base/CCGeometry.h"
#include "engine/sprite_nodes/CCSpriteBatchNode.h"
#include "engine/support/data_support/ccCArray.h"
#include "engine/tilemap_parallax_nodes/CCTMXXMLParser.h"

namespace engine {

class CCDictionary;
class CCSprite;
class CCString;

class CCTMXLayer : public CCSpriteBatchNode {
public:
    CCTMXLayer();
    ~CCTMXLayer() override;

    // Autoreleased layer, or null (logged) when the tile set is missing, its
    // image can not be loaded, or the layer info has no tiles.
    static CCTMXLayer* create(CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo);
    // Takes the layer info's GIDs over (the info no longer frees them).
    bool initWithTilesetInfo(CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo);

    // Builds the quads of all non-empty cells, row by row from the top.
    void setupTiles();
    // Frees the GIDs and the quad index; the quads stay and are drawn, but
    // cells can no longer be read or changed.
    void releaseMap();

    // The cell's sprite, made on first request; null for an empty cell.
    CCSprite* tileAt(const CCPoint& tileCoordinate);
    // The cell's GID without its flip flags (0 for an empty or refused cell).
    unsigned int tileGIDAt(const CCPoint& tileCoordinate);
    void setTileGID(unsigned int gid, const CCPoint& tileCoordinate);
    // Puts the tile with the flags in the cell: GID 0 removes the tile. A GID
    // below the tile set's first GID is refused (logged).
    void setTileGID(unsigned int gid, const CCPoint& tileCoordinate, ccTMXTileFlags flags);
    void removeTileAt(const CCPoint& tileCoordinate);
    // Where the cell's tile is anchored (its lower-left corner) in the
    // layer, in points.
    CCPoint positionAt(const CCPoint& tileCoordinate);
    // The layer property of that name, or null.
    CCString* propertyNamed(const char* propertyName);

    // Refused (logged): cells change only through the operations above.
    void addChild(CCNode* child, int zOrder, int tag) override;
    using CCSpriteBatchNode::addChild;
    // Removes a tile sprite and empties its cell.
    void removeChild(CCNode* child, bool cleanup) override;
    using CCSpriteBatchNode::removeChild;

    const char* getLayerName() { return m_sLayerName.c_str(); }
    void setLayerName(const char* layerName) { m_sLayerName = layerName ? layerName : ""; }
    // The quad index: the cell drawn by each quad, ascending (null after
    // releaseMap).
    ccCArray* getAtlasIndexArray() { return m_pAtlasIndexArray; }

    virtual const CCSize& getLayerSize();
    virtual void setLayerSize(const CCSize& size);
    virtual const CCSize& getMapTileSize();
    virtual void setMapTileSize(const CCSize& size);
    virtual uint32_t* getTiles();
    // Stores the pointer only.
    virtual void setTiles(uint32_t* tiles);
    virtual CCTMXTilesetInfo* getTileSet();
    virtual void setTileSet(CCTMXTilesetInfo* tileSet);
    virtual unsigned int getLayerOrientation();
    virtual void setLayerOrientation(unsigned int orientation);
    virtual CCDictionary* getProperties();
    virtual void setProperties(CCDictionary* properties);

private:
    // The cell index of a coordinate; false (logged) outside the layer or
    // after releaseMap.
    bool cellIndexFor(const CCPoint& tileCoordinate, const char* operation, unsigned int* z);
    CCRect rectForGID(uint32_t gid);
    CCPoint calculateLayerOffset(const CCPoint& offset);
    void parseInternalProperties();
    int vertexZForPos(const CCPoint& pos);
    CCSprite* reusedTileWithRect(const CCRect& rect);
    void keepDescendantInOrder(CCSprite* tile);
    void setupTileSprite(CCSprite* sprite, const CCPoint& pos, uint32_t gid);
    bool roomForOneMoreQuad();
    void appendTileForGID(uint32_t gid, const CCPoint& pos);
    void insertTileForGID(uint32_t gid, const CCPoint& pos);
    void updateTileForGID(uint32_t gid, const CCPoint& pos);
    // Position of z in the quad index, or CC_INVALID_INDEX.
    unsigned int atlasIndexForExistantZ(unsigned int z);
    // Number of entries not greater than z.
    unsigned int atlasIndexForNewZ(unsigned int z);

    CCSize m_tLayerSize;
    CCSize m_tMapTileSize;
    uint32_t* m_pTiles;
    CCTMXTilesetInfo* m_pTileSet;
    unsigned int m_uLayerOrientation;
    CCDictionary* m_pProperties;
    std::string m_sLayerName;
    unsigned char m_cOpacity;
    int m_nVertexZvalue;
    bool m_bUseAutomaticVertexZ;
    CCSprite* m_pReusedTile;
    ccCArray* m_pAtlasIndexArray;
    float m_fContentScaleFactor;
    unsigned int m_uWidth;
    unsigned int m_uHeight;
};

} // namespace engine
