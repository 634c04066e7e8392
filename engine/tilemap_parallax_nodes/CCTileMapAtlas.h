#pragma once

// A tile map whose layout is a picture: every pixel of a 24-bit TGA image is
// one cell, and the pixel's red value picks the tile (0 leaves the cell
// empty). The tiles are equal cells of one tile image and are all drawn as
// the quads of the atlas node, with one texture and one draw call; there is
// exactly one quad per non-empty cell.
//
// Cell (x, y) counts x to the right and y upward from the bottom-left pixel
// of the picture. Cells can be read and changed at run time until
// releaseMap; a cell outside the picture is refused with a log line.

#include "engine/base_nodes/CCAtlasNode.h"
#include "engine/base/ccTypes.h"

namespace engine {

class CCDictionary;
struct sImageTGA;

class CCTileMapAtlas : public CCAtlasNode {
public:
    CCTileMapAtlas();
    ~CCTileMapAtlas() override;

    // The map of `mapFile` drawn with tiles of tileWidth x tileHeight points
    // from `tile`; autoreleased, or null (logged) when either file can not be
    // used.
    static CCTileMapAtlas* create(const char* tile, const char* mapFile, int tileWidth, int tileHeight);
    bool initWithTileFile(const char* tile, const char* mapFile, int tileWidth, int tileHeight);

    // The cell's pixel (red is the tile); black for a cell outside the map
    // or after releaseMap.
    ccColor3B tileAt(const CCPoint& position);
    // Gives a non-empty cell another tile and redraws its quad. An empty cell
    // can not receive a tile: its pixel and the quads stay as they are.
    void setTile(const ccColor3B& tile, const CCPoint& position);
    // Frees the picture and the cell index; the quads stay and are drawn,
    // but cells can no longer be read or changed.
    void releaseMap();

    // Builds every quad from the picture, column by column from the
    // bottom-left cell.
    void updateAtlasValues() override;

    virtual sImageTGA* getTGAInfo();
    // Stores the pointer only.
    virtual void setTGAInfo(sImageTGA* info);

    // The quad of a cell, or -1 when the cell has none or the map was
    // released.
    int atlasIndexAt(const CCPoint& position);

private:
    // The index of a pixel, false (logged) for a cell outside the map or a
    // released map.
    bool pixelIndexFor(const CCPoint& position, const char* operation, unsigned int* index);
    void updateAtlasValueAt(const CCPoint& position, const ccColor3B& value, unsigned int index);

    sImageTGA* m_pTGAInfo;
    CCDictionary* m_pPosToAtlasIndex;
    int m_nItemsToRender;
};

} // namespace engine
