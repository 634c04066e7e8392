#pragma once

// The TMX tile-map reader: a TMX document (XML) becomes a plain description
// of the map (CCTMXMapInfo) with its tile sets, its tile layers with their
// decoded global tile ids, its object groups and the properties of the map,
// the layers, the groups, the objects and single tiles. The tiled-map node
// builds its nodes from that description.
//
// The reader is the delegate of the engine's XML event parser and builds the
// description element by element; elements it does not know are skipped.
// Layer data is read when it is base64 text, uncompressed or with gzip or
// zlib compression; other encodings leave the layer without tiles.
//
// Global tile ids (GIDs) are unsigned 32-bit values: the low 29 bits are the
// tile id (0 is an empty cell), the top three bits flip the tile.
//
// Main (GL) thread only.

#include <cstdint>
#include <string>

#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"
#include "engine/platform/CCSAXParser.h"

namespace engine {

class CCArray;
class CCDictionary;
class CCTMXObjectGroup;

// Map orientations.
enum {
    CCTMXOrientationOrtho = 0,
    CCTMXOrientationHex = 1,
    CCTMXOrientationIso = 2,
};

// The element the next "property" belongs to.
enum {
    TMXPropertyNone,
    TMXPropertyMap,
    TMXPropertyLayer,
    TMXPropertyObjectGroup,
    TMXPropertyObject,
    TMXPropertyTile,
};

// How the data of the layer being read is stored (bit set).
enum {
    TMXLayerAttribNone = 1 << 0,
    TMXLayerAttribBase64 = 1 << 1,
    TMXLayerAttribGzip = 1 << 2,
    TMXLayerAttribZlib = 1 << 3,
};

// The flip bits of a GID; any combination may be passed where flags are
// asked for.
typedef enum ccTMXTileFlags_ : uint32_t {
    kCCTMXTileHorizontalFlag = 0x80000000u,
    kCCTMXTileVerticalFlag = 0x40000000u,
    kCCTMXTileDiagonalFlag = 0x20000000u,
    kCCFlipedAll = 0xE0000000u,
    kCCFlippedMask = 0x1FFFFFFFu,
} ccTMXTileFlags;

// One tile set: the image the tiles are cut from and how they lie in it.
class CCTMXTilesetInfo : public CCObject {
public:
    CCTMXTilesetInfo();
    ~CCTMXTilesetInfo() override;

    // Where the tile of the GID (flags allowed) lies in the image, in pixels,
    // y counting down from the image's top edge. An image narrower than one
    // tile plus the margins still has one tile per row.
    CCRect rectForGID(uint32_t gid);

    std::string m_sName;
    uint32_t m_uFirstGid;
    CCSize m_tTileSize;    // pixels
    uint32_t m_uSpacing;   // pixels between neighbouring tiles
    uint32_t m_uMargin;    // pixels between the image border and the tiles
    std::string m_sSourceImage;
    CCSize m_tImageSize;   // pixels; set by the layer that loads the image
};

// One tile layer: its size, its GIDs and how it is shown.
class CCTMXLayerInfo : public CCObject {
public:
    // Layers above this many cells are refused, by the reader and by the
    // layer node: their tile data could not be drawn anyway and would only
    // tie up memory.
    static constexpr unsigned long long kMaxCells = 1ull << 24;

    CCTMXLayerInfo();
    ~CCTMXLayerInfo() override;

    virtual CCDictionary* getProperties();
    virtual void setProperties(CCDictionary* properties);

    std::string m_sName;
    CCSize m_tLayerSize;   // tiles
    // width x height GIDs, cell (x, y) at x + y * width, row 0 at the top;
    // null when the layer's data could not be read.
    uint32_t* m_pTiles;
    bool m_bVisible;
    unsigned char m_cOpacity;
    // While set, the destructor frees m_pTiles; a tile layer node that takes
    // the array over clears it.
    bool m_bOwnTiles;
    CCPoint m_tOffset;     // tiles

private:
    CCDictionary* m_pProperties;
};

// The description of a whole map, filled by parsing a TMX file or text.
class CCTMXMapInfo : public CCObject, public CCSAXDelegator {
public:
    CCTMXMapInfo();
    ~CCTMXMapInfo() override;

    // Reads a map file (found through the file utilities); autoreleased, or
    // null when the file can not be read or parsed.
    static CCTMXMapInfo* formatWithTMXFile(const char* tmxFile);
    // Reads a map from its text; image and tile-set paths are resolved
    // against resourcePath. Autoreleased, or null.
    static CCTMXMapInfo* formatWithXML(const char* tmxString, const char* resourcePath);

    // Prepares a parse: empty containers, the map file's full path (or the
    // resource directory of a map text).
    void internalInit(const char* tmxFileName, const char* resourcePath);
    bool parseXMLFile(const char* xmlFilename);
    bool parseXMLString(const char* xmlString);

    virtual int getOrientation();
    virtual void setOrientation(int orientation);
    virtual const CCSize& getMapSize();
    virtual void setMapSize(const CCSize& size);
    virtual const CCSize& getTileSize();
    virtual void setTileSize(const CCSize& size);
    virtual CCArray* getLayers();
    virtual void setLayers(CCArray* layers);
    virtual CCArray* getTilesets();
    virtual void setTilesets(CCArray* tilesets);
    virtual CCArray* getObjectGroups();
    virtual void setObjectGroups(CCArray* groups);
    virtual int getParentElement();
    virtual void setParentElement(int element);
    virtual uint32_t getParentGID();
    virtual void setParentGID(uint32_t gid);
    virtual int getLayerAttribs();
    virtual void setLayerAttribs(int attribs);
    virtual bool getStoringCharacters();
    virtual void setStoringCharacters(bool storing);
    virtual CCDictionary* getProperties();
    virtual void setProperties(CCDictionary* properties);

    void startElement(void* ctx, const char* name, const char** atts) override;
    void endElement(void* ctx, const char* name) override;
    void textHandler(void* ctx, const char* text, int len) override;

    // GID (integer key) to a dictionary of that tile's properties.
    CCDictionary* getTileProperties();
    void setTileProperties(CCDictionary* tileProperties);

    const std::string& getTMXFileName() const { return m_sTMXFileName; }
    const std::string& getResources() const { return m_sResources; }
    const std::string& getCurrentString() const { return m_sCurrentString; }
    uint32_t getCurrentFirstGID() const { return m_uCurrentFirstGID; }

private:
    // The path of a file named by a "source" attribute.
    std::string pathFor(const std::string& source) const;
    // Turns the collected text of a "data" element into the last layer's
    // GIDs.
    void readLayerData();

    int m_nOrientation;
    CCSize m_tMapSize;
    CCSize m_tTileSize;
    CCArray* m_pLayers;
    CCArray* m_pTilesets;
    CCArray* m_pObjectGroups;
    int m_nParentElement;
    uint32_t m_uParentGID;
    int m_nLayerAttribs;
    bool m_bStoringCharacters;
    CCDictionary* m_pProperties;
    std::string m_sTMXFileName;
    std::string m_sResources;
    std::string m_sCurrentString;
    CCDictionary* m_pTileProperties;
    uint32_t m_uCurrentFirstGID;
    // Open "tileset" elements: a "tile" outside of one is not a tile-set
    // tile (layers written as XML have "tile" elements of their own).
    int m_nTilesetDepth;
    // Tile-set files being read: one may not name another.
    int m_nTilesetFileDepth;
};

} // namespace engine
