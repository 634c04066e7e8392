/*
 * Draws a tile map whose layout is a 24-bit TGA picture: each pixel is one cell, and its first
 * byte, read as the red value, picks the tile or leaves the cell empty when it is 0.
 * initWithTileFile loads the picture, counts the non-empty cells to size the atlas node's quads,
 * then calls updateAtlasValues, which gives each non-empty cell one quad and records its quad
 * index under an "x,y" key. tileAt and setTile find a cell's pixel through pixelIndexFor, and
 * setTile finds the cell's quad through that key index to redraw only that quad. After releaseMap,
 * the picture and the index are gone, so reads and changes are refused while the quads already
 * built are still drawn.
 */
#include "engine/tilemap_parallax_nodes/CCTileMapAtlas.h"

#include <cmath>
#include <string>

#include "engine/CCDirector.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCInteger.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/support/image_support/TGAlib.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"

namespace engine {

namespace {

// The key of a cell in the quad index: "x,y".
std::string cellKey(unsigned int x, unsigned int y)
{
    // Cell (3, 12) gets the key "3,12"; updateAtlasValues stores keys in this form and
    // atlasIndexAt looks them up in it.
    return std::to_string(x) + "," + std::to_string(y);
}

// What tileAt returns when pixelIndexFor refuses the cell.
const ccColor3B kNoTile = {0, 0, 0};

} // namespace

CCTileMapAtlas::CCTileMapAtlas()
    : m_pTGAInfo(nullptr)
    , m_pPosToAtlasIndex(nullptr)
    , m_nItemsToRender(0)
{
}

CCTileMapAtlas::~CCTileMapAtlas()
{
    // The atlas owns the picture it holds, whether loaded by init or handed over through
    // setTGAInfo.
    if (m_pTGAInfo) {
        tgaDestroy(m_pTGAInfo);
    }
    CC_SAFE_RELEASE(m_pPosToAtlasIndex);
}

CCTileMapAtlas* CCTileMapAtlas::create(const char* tile, const char* mapFile, int tileWidth, int tileHeight)
{
    CCTileMapAtlas* atlas = new CCTileMapAtlas();
    // A failed init leaves the object with the single reference from new, which the release below
    // drops.
    if (atlas->initWithTileFile(tile, mapFile, tileWidth, tileHeight)) {
        atlas->autorelease();
        return atlas;
    }
    atlas->release();
    return nullptr;
}

bool CCTileMapAtlas::initWithTileFile(const char* tile, const char* mapFile, int tileWidth, int tileHeight)
{
    if (tile == nullptr || mapFile == nullptr || tileWidth <= 0 || tileHeight <= 0) {
        CCLog("CCTileMapAtlas: a tile image, a map file and a tile size above 0 are needed");
        return false;
    }
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(mapFile);
    tImageTGA* tga = tgaLoad(path.c_str());
    // The picture must load and carry pixel data before its depth and size can be checked.
    if (tga == nullptr || tga->status != TGA_OK || tga->imageData == nullptr) {
        CCLog("CCTileMapAtlas: map file \"%s\" can not be read as a TGA picture", path.c_str());
        tgaDestroy(tga);
        return false;
    }
    // Only 24-bit pixels are accepted because every pixel access below steps 3 bytes per cell.
    if (tga->pixelDepth != 24 || tga->width <= 0 || tga->height <= 0) {
        CCLog("CCTileMapAtlas: map file \"%s\" is a %d-bit picture; a 24-bit true-colour one is needed",
              path.c_str(), tga->pixelDepth);
        tgaDestroy(tga);
        return false;
    }

    // Counts the cells with a non-zero first byte; a 4 x 2 map with 3 such cells asks the atlas
    // node for 3 quads, exactly one per non-empty cell.
    int items = 0;
    const size_t cells = static_cast<size_t>(tga->width) * static_cast<size_t>(tga->height);
    for (size_t i = 0; i < cells; ++i) {
        if (tga->imageData[i * 3] != 0) {
            ++items;
        }
    }
    if (!CCAtlasNode::initWithTileFile(tile, static_cast<unsigned int>(tileWidth),
                                       static_cast<unsigned int>(tileHeight), static_cast<unsigned int>(items))) {
        // The atlas node said why.
        tgaDestroy(tga);
        return false;
    }
    // With no tile per row in the tile image, no tile value could be turned into a column and row
    // of that image, so the map is refused.
    if (m_uItemsPerRow == 0) {
        CCLog("CCTileMapAtlas: tile image \"%s\" is narrower than one tile of %d points", tile, tileWidth);
        tgaDestroy(tga);
        return false;
    }

    // A second init replaces the picture of the first one instead of leaking it.
    if (m_pTGAInfo) {
        tgaDestroy(m_pTGAInfo);
    }
    m_pTGAInfo = tga;
    m_nItemsToRender = items;
    // A fresh index keeps keys of an earlier map from pointing at quads of this one.
    CC_SAFE_RELEASE(m_pPosToAtlasIndex);
    m_pPosToAtlasIndex = new CCDictionary();
    // Must come after the picture, the item count and the index are stored, since
    // updateAtlasValues reads all three.
    updateAtlasValues();
    // The node covers every cell: a 10 x 8 map with 32 x 32 tiles is 320 x 256 points.
    setContentSize(CCSize(static_cast<float>(static_cast<unsigned int>(tga->width) * m_uItemWidth),
                          static_cast<float>(static_cast<unsigned int>(tga->height) * m_uItemHeight)));
    return true;
}

bool CCTileMapAtlas::pixelIndexFor(const CCPoint& position, const char* operation, unsigned int* index)
{
    if (m_pTGAInfo == nullptr || m_pTGAInfo->imageData == nullptr) {
        CCLog("CCTileMapAtlas::%s: the map has been released", operation);
        return false;
    }
    // Fractions are floored, so (2.7, 1.2) is cell (2, 1); on a 5-cell-wide map that is pixel 2 +
    // 1 * 5 = 7, whose bytes start at offset 21.
    const float x = std::floor(position.x);
    const float y = std::floor(position.y);
    // Written as a negated test so that a NaN coordinate, which fails every comparison, is refused
    // as well.
    if (!(x >= 0 && y >= 0 && x < m_pTGAInfo->width && y < m_pTGAInfo->height)) {
        CCLog("CCTileMapAtlas::%s: cell (%g, %g) lies outside the %d x %d map", operation, position.x, position.y,
              m_pTGAInfo->width, m_pTGAInfo->height);
        return false;
    }
    *index = static_cast<unsigned int>(x) + static_cast<unsigned int>(y) * static_cast<unsigned int>(m_pTGAInfo->width);
    return true;
}

ccColor3B CCTileMapAtlas::tileAt(const CCPoint& position)
{
    unsigned int index = 0;
    if (!pixelIndexFor(position, "tileAt", &index)) {
        return kNoTile;
    }
    const unsigned char* p = m_pTGAInfo->imageData + index * 3;
    return ccc3(p[0], p[1], p[2]);
}

void CCTileMapAtlas::setTile(const ccColor3B& tile, const CCPoint& position)
{
    unsigned int index = 0;
    if (!pixelIndexFor(position, "setTile", &index)) {
        return;
    }
    unsigned char* p = m_pTGAInfo->imageData + index * 3;
    // The quad count was fixed at init from the non-empty cells, so an empty cell has no quad to
    // draw a new tile into.
    if (p[0] == 0) {
        return;  // an empty cell has no quad to show a tile with
    }
    p[0] = tile.r;
    p[1] = tile.g;
    p[2] = tile.b;
    // The pixel is written first; the quad is redrawn only when the index still knows the cell.
    const int quad = atlasIndexAt(position);
    if (quad >= 0) {
        updateAtlasValueAt(position, tile, static_cast<unsigned int>(quad));
    }
}

int CCTileMapAtlas::atlasIndexAt(const CCPoint& position)
{
    // 2^31, exact as a float: a cell at or past it has no key.
    constexpr float kCellLimit = 2147483648.0f;
    if (m_pPosToAtlasIndex == nullptr || !(position.x >= 0) || !(position.y >= 0) || !(position.x < kCellLimit) ||
        !(position.y < kCellLimit)) {
        return -1;
    }
    CCInteger* quad = dynamic_cast<CCInteger*>(m_pPosToAtlasIndex->objectForKey(
        cellKey(static_cast<unsigned int>(position.x), static_cast<unsigned int>(position.y))));
    return quad ? quad->getValue() : -1;
}

void CCTileMapAtlas::releaseMap()
{
    if (m_pTGAInfo) {
        tgaDestroy(m_pTGAInfo);
    }
    m_pTGAInfo = nullptr;
    // The quads stay in the texture atlas and keep being drawn; only the picture and the cell
    // index go.
    CC_SAFE_RELEASE_NULL(m_pPosToAtlasIndex);
}

void CCTileMapAtlas::updateAtlasValueAt(const CCPoint& position, const ccColor3B& value, unsigned int index)
{
    CCTextureAtlas* atlas = getTextureAtlas();
    CCTexture2D* texture = atlas ? atlas->getTexture() : nullptr;
    // Without a texture, an index past the atlas capacity or zero tiles per row, the quad is left
    // untouched rather than written out of range or divided by zero.
    if (texture == nullptr || index >= atlas->getCapacity() || m_uItemsPerRow == 0) {
        return;
    }
    const unsigned int x = static_cast<unsigned int>(position.x);
    const unsigned int y = static_cast<unsigned int>(position.y);
    // With 8 tiles per row, red value 19 picks column 3 and row 2 of the tile image.
    const unsigned int column = value.r % m_uItemsPerRow;
    const unsigned int row = value.r / m_uItemsPerRow;

    // Tile sizes are in points; the content scale turns them into texture pixels before dividing
    // by the texture size, so with scale 1, 32-point tiles and a 256-pixel-wide texture, column 3
    // spans u from 0.375 to 0.5.
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    const float texWide = static_cast<float>(texture->getPixelsWide());
    const float texHigh = static_cast<float>(texture->getPixelsHigh());
    const float w = static_cast<float>(m_uItemWidth);
    const float h = static_cast<float>(m_uItemHeight);
    const float left = column * w * scale / texWide;
    const float right = left + w * scale / texWide;
    const float top = row * h * scale / texHigh;
    const float bottom = top + h * scale / texHigh;

    // Cell (2, 1) with 32 x 32 tiles covers x 64 to 96 and y 32 to 64; the top corners take y1 and
    // the smaller v, so the top of the tile image lands on the upper edge of the cell.
    const float x0 = static_cast<float>(x * m_uItemWidth);
    const float x1 = static_cast<float>((x + 1) * m_uItemWidth);
    const float y0 = static_cast<float>(y * m_uItemHeight);
    const float y1 = static_cast<float>((y + 1) * m_uItemHeight);
    // Every corner takes the node's displayed colour and opacity, so tinting the node tints each
    // tile.
    const ccColor4B colour = ccc4(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);

    ccV3F_C4B_T2F_Quad quad;
    quad.tl = {{x0, y1, 0}, colour, {left, top}};
    quad.bl = {{x0, y0, 0}, colour, {left, bottom}};
    quad.tr = {{x1, y1, 0}, colour, {right, top}};
    quad.br = {{x1, y0, 0}, colour, {right, bottom}};
    atlas->updateQuad(&quad, index);
}

void CCTileMapAtlas::updateAtlasValues()
{
    if (m_pTGAInfo == nullptr || m_pTGAInfo->imageData == nullptr) {
        return;
    }
    const unsigned int width = static_cast<unsigned int>(m_pTGAInfo->width);
    const unsigned int height = static_cast<unsigned int>(m_pTGAInfo->height);
    int total = 0;
    // Cells are walked column by column, bottom to top within a column, and quad indices are
    // handed out in that order: on a 2 x 2 map with cells (0,0), (0,1) and (1,1) filled, they get
    // quads 0, 1 and 2.
    for (unsigned int x = 0; x < width; ++x) {
        for (unsigned int y = 0; y < height; ++y) {
            // Stops once every quad sized at init has been filled, so a picture changed since then
            // can not write past the atlas capacity.
            if (total >= m_nItemsToRender) {
                return;
            }
            const unsigned char* p = m_pTGAInfo->imageData + (x + y * width) * 3;
            if (p[0] == 0) {
                continue;
            }
            const CCPoint cell(static_cast<float>(x), static_cast<float>(y));
            updateAtlasValueAt(cell, ccc3(p[0], p[1], p[2]), static_cast<unsigned int>(total));
            // The index is skipped after releaseMap, while the quads can still be rebuilt from a
            // picture set again through setTGAInfo.
            if (m_pPosToAtlasIndex) {
                m_pPosToAtlasIndex->setObject(CCInteger::create(total), cellKey(x, y));
            }
            ++total;
        }
    }
}

sImageTGA* CCTileMapAtlas::getTGAInfo()
{
    return m_pTGAInfo;
}

void CCTileMapAtlas::setTGAInfo(sImageTGA* info)
{
    // The quads and the cell index are not rebuilt here; whatever picture this holds is destroyed
    // by releaseMap or the destructor.
    m_pTGAInfo = info;
}

} // namespace engine
