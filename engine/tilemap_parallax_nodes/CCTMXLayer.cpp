/*
 * Draws one layer of a TMX map as a sprite batch. m_pTiles holds a GID per cell, indexed x + y x
 * width, with flip flags in the bits that kCCFlippedMask clears; each non-empty cell has one quad
 * in the texture atlas. m_pAtlasIndexArray lists the cell indices of the quads in atlas order,
 * kept ascending, so a binary search finds a cell's quad or the spot for a new one. Quads are
 * written through one reused sprite, while tileAt turns a cell into a real sprite child that takes
 * over its quad and is tagged with the cell index. initWithTilesetInfo takes the GIDs and must
 * come before setupTiles, which builds the quads; from then on setTileGID and removeTileAt keep
 * the GIDs, the index array, the atlas and the children's atlas indices in step, and after
 * releaseMap the cell operations refuse.
 */
#include "engine/tilemap_parallax_nodes/CCTMXLayer.h"

#include <cmath>

#include "engine/CCDirector.h"
#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"
#include "engine/textures/CCTextureCache.h"

namespace engine {

namespace {

// The cell index serves as the tag of the cell's sprite child, so getChildByTag finds it.
int cellOf(unsigned int z)
{
    return static_cast<int>(z);
}

// Cell indices are stored as integer values in the ccCArray's pointer slots; zOf reads them back.
void* valueOf(unsigned int z)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(z));
}

unsigned int zOf(void* value)
{
    return static_cast<unsigned int>(reinterpret_cast<intptr_t>(value));
}

} // namespace

CCTMXLayer::CCTMXLayer()
    : m_tLayerSize(0, 0)
    , m_tMapTileSize(0, 0)
    , m_pTiles(nullptr)
    , m_pTileSet(nullptr)
    , m_uLayerOrientation(CCTMXOrientationOrtho)
    , m_pProperties(nullptr)
    , m_cOpacity(255)
    , m_nVertexZvalue(0)
    , m_bUseAutomaticVertexZ(false)
    , m_pReusedTile(nullptr)
    , m_pAtlasIndexArray(nullptr)
    , m_fContentScaleFactor(1)
    , m_uWidth(0)
    , m_uHeight(0)
{
}

CCTMXLayer::~CCTMXLayer()
{
    // The GID array belongs to the layer once initWithTilesetInfo takes it, so it is freed here
    // with delete[].
    CC_SAFE_RELEASE(m_pTileSet);
    CC_SAFE_RELEASE(m_pReusedTile);
    CC_SAFE_RELEASE(m_pProperties);
    if (m_pAtlasIndexArray) {
        ccCArrayFree(m_pAtlasIndexArray);
        m_pAtlasIndexArray = nullptr;
    }
    CC_SAFE_DELETE_ARRAY(m_pTiles);
}

CCTMXLayer* CCTMXLayer::create(CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo)
{
    CCTMXLayer* layer = new CCTMXLayer();
    if (layer->initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo)) {
        layer->autorelease();
        return layer;
    }
    // On failure the object is released here and null is returned, so callers of create get only
    // an initialised layer.
    layer->release();
    return nullptr;
}

bool CCTMXLayer::initWithTilesetInfo(CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo)
{
    if (layerInfo == nullptr || mapInfo == nullptr) {
        CCLog("CCTMXLayer: a layer needs its layer and map descriptions");
        return false;
    }
    const char* name = layerInfo->m_sName.c_str();
    if (tilesetInfo == nullptr) {
        CCLog("CCTMXLayer: layer \"%s\" has no tile set to draw from", name);
        return false;
    }
    if (layerInfo->m_pTiles == nullptr) {
        CCLog("CCTMXLayer: layer \"%s\" has no tiles", name);
        return false;
    }
    const CCSize& size = layerInfo->m_tLayerSize;
    const float maxSide = static_cast<float>(CCTMXLayerInfo::kMaxCells);
    // The negated form also refuses NaN sizes. Each side and the cell count must stay within
    // kMaxCells, and this is checked before the floats become integers.
    if (!(size.width >= 0 && size.height >= 0 && size.width <= maxSide && size.height <= maxSide) ||
        static_cast<unsigned long long>(size.width) * static_cast<unsigned long long>(size.height) >
            CCTMXLayerInfo::kMaxCells) {
        CCLog("CCTMXLayer: layer \"%s\" has a size of %g x %g tiles, which can not be drawn", name, size.width,
              size.height);
        return false;
    }
    // The image comes through the shared texture cache, looked up by the tile set's source path.
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(tilesetInfo->m_sSourceImage.c_str());
    if (texture == nullptr) {
        CCLog("CCTMXLayer: image \"%s\" of the tile set of layer \"%s\" can not be loaded",
              tilesetInfo->m_sSourceImage.c_str(), name);
        return false;
    }
    // A third of the cells at first; the atlas grows on demand, up to what
    // 16-bit indices address.
    float capacity = size.width * size.height * 0.35f + 1;
    // For example, 100 x 50 cells start at 5000 x 0.35 + 1 = 1751 quads; larger layers start at
    // the cap.
    if (capacity > static_cast<float>(kCCTextureAtlasMaxQuads)) {
        capacity = static_cast<float>(kCCTextureAtlasMaxQuads);
    }
    if (!CCSpriteBatchNode::initWithTexture(texture, static_cast<unsigned int>(capacity))) {
        return false;
    }

    // From here sizes are whole numbers of cells; any fraction of the float sizes is dropped.
    m_uWidth = static_cast<unsigned int>(size.width);
    m_uHeight = static_cast<unsigned int>(size.height);
    m_sLayerName = layerInfo->m_sName;
    m_tLayerSize = CCSize(static_cast<float>(m_uWidth), static_cast<float>(m_uHeight));
    // Any GID array held before is freed before the layer info's array is taken.
    CC_SAFE_DELETE_ARRAY(m_pTiles);
    m_pTiles = layerInfo->m_pTiles;
    // The layer owns the GIDs from now on.
    layerInfo->m_bOwnTiles = false;
    m_cOpacity = layerInfo->m_cOpacity;
    setProperties(CCDictionary::createWithDictionary(layerInfo->getProperties()));
    // Pixel sizes of the map are divided by this factor to give points, here and in rectForGID and
    // positionAt.
    m_fContentScaleFactor = CCDirector::sharedDirector()->getContentScaleFactor();

    setTileSet(tilesetInfo);
    // Tile size and orientation must be set before calculateLayerOffset, which reads both.
    m_tMapTileSize = mapInfo->getTileSize();
    m_uLayerOrientation = static_cast<unsigned int>(mapInfo->getOrientation());

    const CCPoint offset = calculateLayerOffset(layerInfo->m_tOffset);
    setPosition(CCPoint(offset.x / m_fContentScaleFactor, offset.y / m_fContentScaleFactor));

    if (m_pAtlasIndexArray) {
        ccCArrayFree(m_pAtlasIndexArray);
    }
    // Room for one index per cell, the most the layer can draw.
    m_pAtlasIndexArray = ccCArrayNew(m_uWidth * m_uHeight);

    // For example, 10 x 8 cells of 32 x 32 pixels at factor 2 give 160 x 128 points.
    setContentSize(CCSize(m_tLayerSize.width * m_tMapTileSize.width / m_fContentScaleFactor,
                          m_tLayerSize.height * m_tMapTileSize.height / m_fContentScaleFactor));
    // Reset here; parseInternalProperties sets them during setupTiles.
    m_bUseAutomaticVertexZ = false;
    m_nVertexZvalue = 0;
    return true;
}

void CCTMXLayer::releaseMap()
{
    // After this the cell operations log and refuse, and setupTiles does nothing.
    CC_SAFE_DELETE_ARRAY(m_pTiles);
    if (m_pAtlasIndexArray) {
        ccCArrayFree(m_pAtlasIndexArray);
        m_pAtlasIndexArray = nullptr;
    }
}

// Builds a quad for each non-empty cell, in increasing cell order.
void CCTMXLayer::setupTiles()
{
    CCTexture2D* texture = getTexture();
    if (texture == nullptr || m_pTiles == nullptr || m_pAtlasIndexArray == nullptr) {
        CCLog("CCTMXLayer: layer \"%s\" has nothing to build its tiles from", m_sLayerName.c_str());
        return;
    }
    // The tile set is given the pixel size of the loaded image.
    m_pTileSet->m_tImageSize = texture->getContentSizeInPixels();
    // Tiles are cut from the image pixel for pixel.
    texture->setAliasTexParameters();

    // Read before any tile is set up, because setupTileSprite calls vertexZForPos.
    parseInternalProperties();

    unsigned int dropped = 0;
    for (unsigned int y = 0; y < m_uHeight; ++y) {
        for (unsigned int x = 0; x < m_uWidth; ++x) {
            // Taken by reference, so emptying a cell below writes back to the layer's GIDs.
            uint32_t& gid = m_pTiles[x + y * m_uWidth];
            if (gid == 0) {
                continue;
            }
            if (!roomForOneMoreQuad()) {
                // Every non-empty cell must have its quad: a cell that can
                // not be drawn is emptied.
                gid = 0;
                ++dropped;
                continue;
            }
            // Cells arrive in increasing index, so appending keeps the index array sorted.
            appendTileForGID(gid, CCPoint(static_cast<float>(x), static_cast<float>(y)));
        }
    }
    if (dropped > 0) {
        CCLog("CCTMXLayer: layer \"%s\" has more tiles than one draw call can hold (%u); %u cells are left empty",
              m_sLayerName.c_str(), kCCTextureAtlasMaxQuads, dropped);
    }
}

bool CCTMXLayer::roomForOneMoreQuad()
{
    CCTextureAtlas* atlas = getTextureAtlas();
    const unsigned int total = atlas->getTotalQuads();
    if (total >= kCCTextureAtlasMaxQuads) {
        return false;
    }
    if (total >= atlas->getCapacity()) {
        // For example, capacity 30 grows to 31 x 4 / 3 = 41, and never past the cap. A failed
        // resize, or growth that gains nothing, answers false.
        unsigned int grown = (atlas->getCapacity() + 1) * 4 / 3;
        if (grown > kCCTextureAtlasMaxQuads) {
            grown = kCCTextureAtlasMaxQuads;
        }
        if (grown <= total || !atlas->resizeCapacity(grown)) {
            return false;
        }
    }
    return true;
}

void CCTMXLayer::parseInternalProperties()
{
    // The value "automatic" turns on per-cell z and alpha testing, with the threshold taken from
    // "cc_alpha_func" (0 when absent); any other value is one fixed z for all tiles.
    CCString* vertexZ = propertyNamed("cc_vertexz");
    if (vertexZ == nullptr) {
        return;
    }
    if (vertexZ->compare("automatic") == 0) {
        m_bUseAutomaticVertexZ = true;
        CCString* alphaFunc = propertyNamed("cc_alpha_func");
        const float alphaFuncValue = alphaFunc ? alphaFunc->floatValue() : 0.0f;
        CCGLProgram* program =
            CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColorAlphaTest);
        if (program) {
            setShaderProgram(program);
            const GLint location = program->getUniformLocationForName(kCCUniformAlphaTestValue);
            // The program is made current before its uniform is set, because GL sets uniforms on
            // the current program.
            program->use();
            program->setUniformLocationWith1f(location, alphaFuncValue);
        }
    } else {
        m_nVertexZvalue = vertexZ->intValue();
    }
}

bool CCTMXLayer::cellIndexFor(const CCPoint& pos, const char* operation, unsigned int* z)
{
    if (m_pTiles == nullptr || m_pAtlasIndexArray == nullptr) {
        CCLog("CCTMXLayer::%s: the cells of layer \"%s\" have been released", operation, m_sLayerName.c_str());
        return false;
    }
    // A fractional position names the cell it falls in: (2.7, 1.2) is cell (2, 1), so z = 2 +
    // width. -0.5 floors to -1 and is refused, and so is NaN.
    const float x = std::floor(pos.x);
    const float y = std::floor(pos.y);
    if (!(x >= 0 && y >= 0 && x < m_uWidth && y < m_uHeight)) {
        CCLog("CCTMXLayer::%s: cell (%g, %g) lies outside the %u x %u layer \"%s\"", operation, pos.x, pos.y, m_uWidth,
              m_uHeight, m_sLayerName.c_str());
        return false;
    }
    *z = static_cast<unsigned int>(x) + static_cast<unsigned int>(y) * m_uWidth;
    return true;
}

CCRect CCTMXLayer::rectForGID(uint32_t gid)
{
    CCRect rect = m_pTileSet->rectForGID(gid);
    // The tile set's rectangle is in pixels; dividing by the scale factor gives points.
    return CCRect(rect.origin.x / m_fContentScaleFactor, rect.origin.y / m_fContentScaleFactor,
                  rect.size.width / m_fContentScaleFactor, rect.size.height / m_fContentScaleFactor);
}

CCSprite* CCTMXLayer::reusedTileWithRect(const CCRect& rect)
{
    // One sprite, made on first use and released by the destructor, writes every quad that has no
    // sprite child of its own.
    if (m_pReusedTile == nullptr) {
        m_pReusedTile = new CCSprite();
        m_pReusedTile->initWithTexture(getTexture(), rect, false);
        m_pReusedTile->setBatchNode(this);
    } else {
        // Out of the batch while its rectangle changes, so that the change
        // is not written to any quad.
        m_pReusedTile->setBatchNode(nullptr);
        m_pReusedTile->setTextureRect(rect, false, rect.size);
        m_pReusedTile->setBatchNode(this);
    }
    return m_pReusedTile;
}

// Resets flips, rotation and anchor first, so the reused sprite carries nothing over from the tile
// it drew before.
void CCTMXLayer::setupTileSprite(CCSprite* sprite, const CCPoint& pos, uint32_t gid)
{
    const CCPoint position = positionAt(pos);
    sprite->setPosition(position);
    sprite->setVertexZ(static_cast<float>(vertexZForPos(pos)));
    sprite->setAnchorPoint(CCPoint(0, 0));
    sprite->setOpacity(m_cOpacity);
    sprite->setFlipX(false);
    sprite->setFlipY(false);
    sprite->setRotation(0.0f);
    sprite->setAnchorPoint(CCPoint(0, 0));

    if (gid & kCCTMXTileDiagonalFlag) {
        // A diagonal flip is a quarter turn about the tile's centre, mirrored
        // as the other two flags say.
        sprite->setAnchorPoint(CCPoint(0.5f, 0.5f));
        const CCSize& size = sprite->getContentSize();
        // With the anchor moved to the centre, the position shifts by half the tile; width and
        // height are swapped because the sprite is turned a quarter.
        sprite->setPosition(CCPoint(position.x + size.height / 2, position.y + size.width / 2));
        const uint32_t flags = gid & (kCCTMXTileHorizontalFlag | kCCTMXTileVerticalFlag);
        // Horizontal alone turns 90 degrees and vertical alone 270; both turn 90 with a mirror in
        // x, and neither turns 270 with a mirror in x.
        if (flags == kCCTMXTileHorizontalFlag) {
            sprite->setRotation(90.0f);
        } else if (flags == kCCTMXTileVerticalFlag) {
            sprite->setRotation(270.0f);
        } else if (flags == (kCCTMXTileHorizontalFlag | kCCTMXTileVerticalFlag)) {
            sprite->setRotation(90.0f);
            sprite->setFlipX(true);
        } else {
            sprite->setRotation(270.0f);
            sprite->setFlipX(true);
        }
    } else {
        // Without the diagonal flag, each flag mirrors along its own axis.
        if (gid & kCCTMXTileHorizontalFlag) {
            sprite->setFlipX(true);
        }
        if (gid & kCCTMXTileVerticalFlag) {
            sprite->setFlipY(true);
        }
    }
}

// Puts the quad after all others. This is right only while cells arrive in increasing index, as in
// setupTiles, and only after the caller has checked for room.
void CCTMXLayer::appendTileForGID(uint32_t gid, const CCPoint& pos)
{
    const CCRect rect = rectForGID(gid);
    const unsigned int z = static_cast<unsigned int>(pos.x) + static_cast<unsigned int>(pos.y) * m_uWidth;
    CCSprite* tile = reusedTileWithRect(rect);
    setupTileSprite(tile, pos, gid);
    const unsigned int index = m_pAtlasIndexArray->num;
    insertQuadFromSprite(tile, index);
    ccCArrayInsertValueAtIndex(m_pAtlasIndexArray, valueOf(z), index);
}

void CCTMXLayer::insertTileForGID(uint32_t gid, const CCPoint& pos)
{
    // Grows the atlas if needed; at the cap the cell stays empty and the call logs.
    if (!roomForOneMoreQuad()) {
        CCLog("CCTMXLayer::setTileGID: layer \"%s\" already draws as many tiles as one draw call can hold (%u)",
              m_sLayerName.c_str(), kCCTextureAtlasMaxQuads);
        return;
    }
    const CCRect rect = rectForGID(gid);
    const unsigned int z = static_cast<unsigned int>(pos.x) + static_cast<unsigned int>(pos.y) * m_uWidth;
    CCSprite* tile = reusedTileWithRect(rect);
    setupTileSprite(tile, pos, gid);

    // The position is the first entry with a larger cell index: with indices [3, 7, 12], cell 9
    // goes to position 2.
    const unsigned int index = atlasIndexForNewZ(z);
    insertQuadFromSprite(tile, index);
    ccCArrayInsertValueAtIndex(m_pAtlasIndexArray, valueOf(z), index);

    // The tile sprites drawing later cells moved up by one quad.
    CCObject* child = nullptr;
    CCARRAY_FOREACH(getChildren(), child)
    {
        CCSprite* sprite = static_cast<CCSprite*>(child);
        if (sprite->getAtlasIndex() >= index) {
            sprite->setAtlasIndex(sprite->getAtlasIndex() + 1);
        }
    }
    // The GID, flags included, is stored only once its quad exists.
    m_pTiles[z] = gid;
}

void CCTMXLayer::updateTileForGID(uint32_t gid, const CCPoint& pos)
{
    const CCRect rect = rectForGID(gid);
    const unsigned int z = static_cast<unsigned int>(pos.x) + static_cast<unsigned int>(pos.y) * m_uWidth;
    // The cell must already have a quad, and its atlas position is reused.
    const unsigned int index = atlasIndexForExistantZ(z);
    if (index == CC_INVALID_INDEX) {
        CCLog("CCTMXLayer: cell %u of layer \"%s\" has no quad", z, m_sLayerName.c_str());
        return;
    }
    CCSprite* tile = reusedTileWithRect(rect);
    setupTileSprite(tile, pos, gid);
    tile->setAtlasIndex(index);
    // Marked dirty so that updateTransform writes the reused sprite's quad at that atlas index.
    tile->setDirty(true);
    tile->updateTransform();
    m_pTiles[z] = gid;
}

unsigned int CCTMXLayer::atlasIndexForExistantZ(unsigned int z)
{
    // Binary search of the sorted index array for the exact cell; returns CC_INVALID_INDEX when
    // the cell is absent.
    unsigned int lo = 0;
    unsigned int hi = m_pAtlasIndexArray->num;
    while (lo < hi) {
        const unsigned int mid = lo + (hi - lo) / 2;
        const unsigned int value = zOf(m_pAtlasIndexArray->arr[mid]);
        if (value == z) {
            return mid;
        }
        if (value < z) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return CC_INVALID_INDEX;
}

unsigned int CCTMXLayer::atlasIndexForNewZ(unsigned int z)
{
    // Upper bound: an entry equal to z counts as coming before it.
    unsigned int lo = 0;
    unsigned int hi = m_pAtlasIndexArray->num;
    while (lo < hi) {
        const unsigned int mid = lo + (hi - lo) / 2;
        if (zOf(m_pAtlasIndexArray->arr[mid]) <= z) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

CCSprite* CCTMXLayer::tileAt(const CCPoint& pos)
{
    unsigned int z = 0;
    if (!cellIndexFor(pos, "tileAt", &z)) {
        return nullptr;
    }
    const uint32_t gid = m_pTiles[z];
    // An empty cell, one whose GID has nothing beyond flag bits, gives null.
    if ((gid & kCCFlippedMask) == 0) {
        return nullptr;
    }
    // A sprite made earlier for this cell is returned again.
    if (CCSprite* tile = static_cast<CCSprite*>(getChildByTag(cellOf(z)))) {
        return tile;
    }
    const unsigned int index = atlasIndexForExistantZ(z);
    if (index == CC_INVALID_INDEX) {
        CCLog("CCTMXLayer::tileAt: cell %u of layer \"%s\" has no quad", z, m_sLayerName.c_str());
        return nullptr;
    }
    const CCRect rect = rectForGID(gid & kCCFlippedMask);
    CCSprite* tile = new CCSprite();
    tile->initWithTexture(getTexture(), rect);
    tile->setBatchNode(this);
    // Set up as its quad was, flips included, so that making the sprite does
    // not change what is drawn.
    setupTileSprite(tile, pos, gid);
    tile->setAtlasIndex(index);
    // The sprite takes over the cell's existing quad rather than adding one, with the cell index
    // as its tag.
    addSpriteWithoutQuad(tile, index, cellOf(z));
    keepDescendantInOrder(tile);
    // Gives up the reference from new once the sprite is among the children.
    tile->release();
    return tile;
}

void CCTMXLayer::keepDescendantInOrder(CCSprite* tile)
{
    // The batch node keeps its sprites in atlas order and lowers the atlas
    // index of the ones after a removed sprite; a tile sprite made for an
    // earlier cell than existing ones must stand before them.
    CCArray* descendants = getDescendants();
    if (descendants == nullptr) {
        return;
    }
    const unsigned int at = descendants->indexOfObject(tile);
    // A tile that is not among the descendants is left alone.
    if (at >= descendants->count()) {
        return;
    }
    // Counts the descendants drawn before the tile: with atlas indices [2, 5, 9] and the tile at
    // 4, the tile belongs at position 1.
    unsigned int position = 0;
    CCObject* object = nullptr;
    CCARRAY_FOREACH(descendants, object)
    {
        if (object != tile && static_cast<CCSprite*>(object)->getAtlasIndex() < tile->getAtlasIndex()) {
            ++position;
        }
    }
    if (position != at) {
        // Retained across the removal so that taking it out of the array does not free it.
        tile->retain();
        descendants->removeObjectAtIndex(at);
        descendants->insertObject(tile, position);
        tile->release();
    }
}

unsigned int CCTMXLayer::tileGIDAt(const CCPoint& pos)
{
    unsigned int z = 0;
    if (!cellIndexFor(pos, "tileGIDAt", &z)) {
        return 0;
    }
    // Flag bits are stripped; the answer is 0 for an empty or refused cell.
    return m_pTiles[z] & kCCFlippedMask;
}

void CCTMXLayer::setTileGID(unsigned int gid, const CCPoint& pos)
{
    // The same as the three-argument form with no extra flags.
    setTileGID(gid, pos, static_cast<ccTMXTileFlags>(0));
}

void CCTMXLayer::setTileGID(unsigned int gid, const CCPoint& pos, ccTMXTileFlags flags)
{
    unsigned int z = 0;
    if (!cellIndexFor(pos, "setTileGID", &z)) {
        return;
    }
    // Flags given inside the GID count as given.
    const uint32_t newFlags = (static_cast<uint32_t>(flags) | gid) & kCCFlipedAll;
    const uint32_t newGid = gid & kCCFlippedMask;
    // GIDs below the tile set's first GID are refused; 0 means empty.
    if (newGid != 0 && newGid < m_pTileSet->m_uFirstGid) {
        CCLog("CCTMXLayer::setTileGID: GID %u is not one of the tile set of layer \"%s\" (first GID %u)", newGid,
              m_sLayerName.c_str(), m_pTileSet->m_uFirstGid);
        return;
    }
    const uint32_t current = m_pTiles[z] & kCCFlippedMask;
    const uint32_t currentFlags = m_pTiles[z] & kCCFlipedAll;
    // The same GID with the same flags needs no work.
    if (current == newGid && currentFlags == newFlags) {
        return;
    }
    // Floored so that the helpers below, which truncate to unsigned, use the cell that
    // cellIndexFor found.
    const CCPoint cell(std::floor(pos.x), std::floor(pos.y));
    // Four cases: clearing the cell, filling an empty cell, changing a cell that has a sprite, and
    // rewriting a quad that has none.
    if (newGid == 0) {
        removeTileAt(cell);
    } else if (current == 0) {
        insertTileForGID(newGid | newFlags, cell);
    } else if (CCSprite* sprite = static_cast<CCSprite*>(getChildByTag(cellOf(z)))) {
        const CCRect rect = rectForGID(newGid);
        // The sprite keeps its quad; only its rectangle changes.
        sprite->setTextureRect(rect, false, rect.size);
        if (newFlags != 0 || currentFlags != 0) {
            // Flags added or taken away: the sprite turns and mirrors anew.
            setupTileSprite(sprite, cell, newGid | newFlags);
        }
        m_pTiles[z] = newGid | newFlags;
    } else {
        updateTileForGID(newGid | newFlags, cell);
    }
}

void CCTMXLayer::removeTileAt(const CCPoint& pos)
{
    unsigned int z = 0;
    if (!cellIndexFor(pos, "removeTileAt", &z)) {
        return;
    }
    // An empty cell has no quad to remove.
    if ((m_pTiles[z] & kCCFlippedMask) == 0) {
        return;
    }
    const unsigned int index = atlasIndexForExistantZ(z);
    if (index == CC_INVALID_INDEX) {
        CCLog("CCTMXLayer::removeTileAt: cell %u of layer \"%s\" has no quad", z, m_sLayerName.c_str());
        return;
    }
    // The cell and its index entry go first.
    m_pTiles[z] = 0;
    ccCArrayRemoveValueAtIndex(m_pAtlasIndexArray, index);
    if (CCSprite* sprite = static_cast<CCSprite*>(getChildByTag(cellOf(z)))) {
        // Uses the batch node's own removal, not this class's, which would clear the cell and drop
        // an index entry a second time.
        CCSpriteBatchNode::removeChild(sprite, true);
    } else {
        // Without a sprite the quad is removed directly, and every sprite child drawing a later
        // quad moves down by one.
        getTextureAtlas()->removeQuadAtIndex(index);
        CCObject* child = nullptr;
        CCARRAY_FOREACH(getChildren(), child)
        {
            CCSprite* tile = static_cast<CCSprite*>(child);
            if (tile->getAtlasIndex() >= index) {
                tile->setAtlasIndex(tile->getAtlasIndex() - 1);
            }
        }
    }
}

void CCTMXLayer::addChild(CCNode*, int, int)
{
    // Nothing is added and nothing changes.
    CCLog("CCTMXLayer::addChild: tiles are changed through setTileGID, not by adding children");
}

void CCTMXLayer::removeChild(CCNode* node, bool cleanup)
{
    CCSprite* sprite = dynamic_cast<CCSprite*>(node);
    // Only sprites among this layer's children are removed.
    if (sprite == nullptr || getChildren() == nullptr || !getChildren()->containsObject(sprite)) {
        return;
    }
    if (m_pAtlasIndexArray && m_pTiles) {
        // The sprite's atlas index locates its cell, which is emptied, and its index entry, which
        // is dropped before the batch node removes the sprite.
        const unsigned int index = sprite->getAtlasIndex();
        if (index < m_pAtlasIndexArray->num) {
            const unsigned int z = zOf(m_pAtlasIndexArray->arr[index]);
            if (z < m_uWidth * m_uHeight) {
                m_pTiles[z] = 0;
            }
            ccCArrayRemoveValueAtIndex(m_pAtlasIndexArray, index);
        }
    }
    CCSpriteBatchNode::removeChild(sprite, cleanup);
}

CCPoint CCTMXLayer::positionAt(const CCPoint& pos)
{
    const float x = pos.x;
    const float y = pos.y;
    const float w = m_tLayerSize.width;
    const float h = m_tLayerSize.height;
    const float tw = m_tMapTileSize.width;
    const float th = m_tMapTileSize.height;
    CCPoint result(0, 0);
    switch (m_uLayerOrientation) {
    case CCTMXOrientationOrtho:
        // Rows count down from the top: with 10 rows of 32-pixel tiles, cell (2, 0) sits at (64,
        // 288) pixels.
        result = CCPoint(x * tw, (h - y - 1) * th);
        break;
    case CCTMXOrientationIso:
        // With 10 x 10 cells of 64 x 32 pixels, cell (0, 0) is at (288, 288), the top corner of
        // the diamond.
        result = CCPoint(tw / 2 * (w + x - y - 1), th / 2 * (h * 2 - x - y - 2));
        break;
    case CCTMXOrientationHex: {
        // Odd columns sit half a tile lower, and columns step by three quarters of a tile width.
        const float diffY = (std::fmod(std::trunc(x), 2.0f) == 1.0f) ? -th / 2 : 0;
        result = CCPoint(x * tw * 3 / 4, (h - y - 1) * th + diffY);
        break;
    }
    default:
        break;
    }
    return CCPoint(result.x / m_fContentScaleFactor, result.y / m_fContentScaleFactor);
}

CCPoint CCTMXLayer::calculateLayerOffset(const CCPoint& offset)
{
    const float tw = m_tMapTileSize.width;
    const float th = m_tMapTileSize.height;
    switch (m_uLayerOrientation) {
    case CCTMXOrientationOrtho:
        // Layer offsets are given in tiles; hex maps get no offset.
        return CCPoint(offset.x * tw, -offset.y * th);
    case CCTMXOrientationIso:
        return CCPoint(tw / 2 * (offset.x - offset.y), th / 2 * (-offset.x - offset.y));
    default:
        return CCPoint(0, 0);
    }
}

int CCTMXLayer::vertexZForPos(const CCPoint& pos)
{
    if (!m_bUseAutomaticVertexZ) {
        // Without "automatic", every tile gets the one value from the properties, 0 by default.
        return m_nVertexZvalue;
    }
    switch (m_uLayerOrientation) {
    case CCTMXOrientationIso: {
        const unsigned int maxVal = m_uWidth + m_uHeight;
        // Cells nearer the bottom corner get a higher z: on a 10 x 10 map, cell (3, 4) gives -13.
        return static_cast<int>(-(static_cast<float>(maxVal) - (pos.x + pos.y)));
    }
    case CCTMXOrientationOrtho:
        // Lower rows get a higher z: with 10 rows, row 4 gives -6.
        return static_cast<int>(-(m_tLayerSize.height - pos.y));
    default:
        return 0;
    }
}

CCString* CCTMXLayer::propertyNamed(const char* propertyName)
{
    if (propertyName == nullptr || m_pProperties == nullptr) {
        return nullptr;
    }
    // A property that is not a string gives null.
    return dynamic_cast<CCString*>(m_pProperties->objectForKey(propertyName));
}

const CCSize& CCTMXLayer::getLayerSize() { return m_tLayerSize; }
void CCTMXLayer::setLayerSize(const CCSize& size) { m_tLayerSize = size; }
const CCSize& CCTMXLayer::getMapTileSize() { return m_tMapTileSize; }
void CCTMXLayer::setMapTileSize(const CCSize& size) { m_tMapTileSize = size; }
uint32_t* CCTMXLayer::getTiles() { return m_pTiles; }
// Stores the pointer only; the destructor frees with delete[] whatever array is held at that time.
void CCTMXLayer::setTiles(uint32_t* tiles) { m_pTiles = tiles; }
CCTMXTilesetInfo* CCTMXLayer::getTileSet() { return m_pTileSet; }
unsigned int CCTMXLayer::getLayerOrientation() { return m_uLayerOrientation; }
void CCTMXLayer::setLayerOrientation(unsigned int orientation) { m_uLayerOrientation = orientation; }
CCDictionary* CCTMXLayer::getProperties() { return m_pProperties; }

void CCTMXLayer::setTileSet(CCTMXTilesetInfo* tileSet)
{
    // The new set is retained before the old one is released, so setting the same tile set again
    // does not free it.
    CC_SAFE_RETAIN(tileSet);
    CC_SAFE_RELEASE(m_pTileSet);
    m_pTileSet = tileSet;
}

void CCTMXLayer::setProperties(CCDictionary* properties)
{
    // The same retain-then-release order as setTileSet.
    CC_SAFE_RETAIN(properties);
    CC_SAFE_RELEASE(m_pProperties);
    m_pProperties = properties;
}

} // namespace engine
