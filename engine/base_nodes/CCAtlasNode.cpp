/*
 * Builds and draws a node showing tiles of one texture. Initialisation takes a texture, either
 * from the texture cache by file name or handed in, and wraps it in a CCTextureAtlas that the node
 * owns. It records the tile size, derives the blend function, the opacity-modified colour and the
 * items per row and column from the texture, and picks a program. draw binds that program with the
 * node's tint and draws the first m_uQuadsToDraw quads in one call. Each time the node takes a
 * texture it copies the texture's name, so dispose can drop the texture and restore can load it
 * again through the cache; until then draw returns early.
 */
#include "engine/base_nodes/CCAtlasNode.h"

#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"
#include "engine/textures/CCTextureCache.h"

namespace engine {

CCAtlasNode::CCAtlasNode()
    : m_uItemsPerRow(0)
    , m_uItemsPerColumn(0)
    , m_uItemWidth(0)
    , m_uItemHeight(0)
    , m_tColorUnmodified(ccWHITE)
    , m_pTextureAtlas(nullptr)
    , m_bIsOpacityModifyRGB(false)
    , m_tBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}
    , m_uQuadsToDraw(0)
    , m_nUniformColor(0)
    , m_bIgnoreContentScaleFactor(false)
{
}

CCAtlasNode::~CCAtlasNode()
{
    CC_SAFE_RELEASE(m_pTextureAtlas);
}

CCAtlasNode* CCAtlasNode::create(const char* tile, unsigned int tileWidth, unsigned int tileHeight,
                                 unsigned int itemsToRender)
{
    CCAtlasNode* node = new CCAtlasNode();
    if (node->initWithTileFile(tile, tileWidth, tileHeight, itemsToRender)) {
        node->autorelease();
        return node;
    }
    // Released rather than deleted: the node came from new holding one reference, and this drops
    // it.
    node->release();
    return nullptr;
}

bool CCAtlasNode::initWithTileFile(const char* tile, unsigned int tileWidth, unsigned int tileHeight,
                                   unsigned int itemsToRender)
{
    // A null result from the cache is passed straight on; initWithTexture refuses it and logs.
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(tile);
    return initWithTexture(texture, tileWidth, tileHeight, itemsToRender);
}

bool CCAtlasNode::initWithTexture(CCTexture2D* texture, unsigned int tileWidth, unsigned int tileHeight,
                                  unsigned int itemsToRender)
{
    if (texture == nullptr) {
        // Nothing to draw and no name to restore from: refuse rather than
        // make a node that can never show anything.
        CCLog("CCAtlasNode: no texture to build the node on");
        return false;
    }
    // The atlas starts with the single reference from new. The node keeps that reference and gives
    // it up in the destructor or when another atlas replaces it.
    CCTextureAtlas* atlas = new CCTextureAtlas();
    if (!atlas->initWithTexture(texture, itemsToRender)) {
        CCLog("CCAtlasNode: no texture atlas of %u quads", itemsToRender);
        atlas->release();
        return false;
    }

    m_uItemWidth = tileWidth;
    m_uItemHeight = tileHeight;
    // Defaults are set first, so updateBlendFunc and updateOpacityModifyRGB below only need to
    // change them to suit the texture.
    m_tColorUnmodified = ccWHITE;
    m_bIsOpacityModifyRGB = true;
    m_tBlendFunc.src = GL_ONE;
    m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;

    // A second init releases the atlas made by the first.
    CC_SAFE_RELEASE(m_pTextureAtlas);
    m_pTextureAtlas = atlas;
    // Taking the name here lets a node built on a cached texture be restored by that name.
    takeTexname(texture);

    // These calls must come after m_pTextureAtlas is set: they read the texture through
    // getTexture, which goes through the atlas.
    updateBlendFunc();
    updateOpacityModifyRGB();
    calculateMaxItems();

    m_uQuadsToDraw = itemsToRender;
    // -1 tells draw not to set a colour uniform. It stays -1 when the texture chooses the program.
    m_nUniformColor = -1;

    // A true result means the texture set the node's program itself. Otherwise the node takes the
    // tinting program and looks up where its colour goes.
    if (!texture->visitShaderProgram(this)) {
        CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture_uColor);
        setShaderProgram(program);
        if (program) {
            m_nUniformColor = program->getUniformLocationForName("u_color");
        }
    }
    return true;
}

void CCAtlasNode::takeTexname(CCTexture2D* texture)
{
    // A null texture also leaves the name empty, so restore has nothing to load.
    const char* name = texture ? texture->getTexname() : nullptr;
    if (name) {
        m_strTexname = name;
    } else {
        // The old name belongs to another image: restoring by it would bring
        // the wrong texture back.
        m_strTexname.clear();
    }
}

void CCAtlasNode::calculateMaxItems()
{
    CCTexture2D* texture = getTexture();
    if (texture == nullptr) {
        return;
    }
    const CCSize size = m_bIgnoreContentScaleFactor ? texture->getContentSizeInPixels() : texture->getContentSize();
    // Example: a 256x128 texture with 32x16 tiles gives 128/16 = 8 per column and 256/32 = 8 per
    // row. A texture 100 wide with 32-wide tiles gives 3, because the partial tile is dropped. A
    // tile size of zero gives 0 instead of a division by zero.
    m_uItemsPerColumn = m_uItemHeight ? static_cast<unsigned int>(size.height / m_uItemHeight) : 0;
    m_uItemsPerRow = m_uItemWidth ? static_cast<unsigned int>(size.width / m_uItemWidth) : 0;
}

void CCAtlasNode::updateAtlasValues()
{
}

void CCAtlasNode::draw()
{
    // The texture check is what stops a disposed node from drawing.
    if (m_pTextureAtlas == nullptr || m_pTextureAtlas->getTexture() == nullptr) {
        return;
    }
    CCGLProgram* program = getShaderProgram();
    if (program == nullptr) {
        return;
    }
    ccGLEnable(m_eGLServerState);
    program->use();
    program->setUniformsForBuiltins();
    ccGLBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);

    if (m_nUniformColor != -1) {
        // The displayed colour and opacity are scaled to 0-1. With opacity-modify-RGB on, setColor
        // has already multiplied the opacity into the colour, as premultiplied alpha expects.
        const GLfloat colors[4] = {_displayedColor.r / 255.0f, _displayedColor.g / 255.0f,
                                   _displayedColor.b / 255.0f, _displayedOpacity / 255.0f};
        program->setUniformLocationWith4fv(m_nUniformColor, colors, 1);
    }
    // Drawing starts at quad 0. Quads past m_uQuadsToDraw stay in the atlas but are not drawn.
    m_pTextureAtlas->drawNumberOfQuads(m_uQuadsToDraw, 0);
}

const ccColor3B& CCAtlasNode::getColor()
{
    if (m_bIsOpacityModifyRGB) {
        return m_tColorUnmodified;
    }
    return CCNodeRGBA::getColor();
}

void CCAtlasNode::setColor(const ccColor3B& color)
{
    // Example: (200, 100, 50) at displayed opacity 128 shows as (100, 50, 25). For red,
    // 200*128/255 is 100.4, and integer division truncates it to 100.
    ccColor3B shown = color;
    m_tColorUnmodified = color;
    if (m_bIsOpacityModifyRGB) {
        shown.r = static_cast<unsigned char>(shown.r * _displayedOpacity / 255);
        shown.g = static_cast<unsigned char>(shown.g * _displayedOpacity / 255);
        shown.b = static_cast<unsigned char>(shown.b * _displayedOpacity / 255);
    }
    CCNodeRGBA::setColor(shown);
}

void CCAtlasNode::setOpacity(unsigned char opacity)
{
    CCNodeRGBA::setOpacity(opacity);
    if (m_bIsOpacityModifyRGB) {
        // Reapplies the stored unmodified colour so the colour shown follows the new opacity.
        setColor(m_tColorUnmodified);
    }
}

void CCAtlasNode::setOpacityModifyRGB(bool value)
{
    // The colour is read before the flag changes. With the flag on it is the unmodified colour,
    // with it off it is the colour shown; setColor then reapplies it under the new flag.
    const ccColor3B oldColor = getColor();
    m_bIsOpacityModifyRGB = value;
    setColor(oldColor);
}

bool CCAtlasNode::isOpacityModifyRGB()
{
    return m_bIsOpacityModifyRGB;
}

void CCAtlasNode::setIgnoreContentScaleFactor(bool ignoreContentScaleFactor)
{
    m_bIgnoreContentScaleFactor = ignoreContentScaleFactor;
}

void CCAtlasNode::updateBlendFunc()
{
    CCTexture2D* texture = getTexture();
    // A texture with premultiplied alpha, or no texture at all, keeps whatever blend function the
    // node already had.
    if (texture && !texture->hasPremultipliedAlpha()) {
        m_tBlendFunc.src = GL_SRC_ALPHA;
        m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    }
}

void CCAtlasNode::updateOpacityModifyRGB()
{
    CCTexture2D* texture = getTexture();
    m_bIsOpacityModifyRGB = texture && texture->hasPremultipliedAlpha();
}

ccBlendFunc CCAtlasNode::getBlendFunc()
{
    return m_tBlendFunc;
}

void CCAtlasNode::setBlendFunc(ccBlendFunc blendFunc)
{
    m_tBlendFunc = blendFunc;
}

CCTexture2D* CCAtlasNode::getTexture()
{
    return m_pTextureAtlas ? m_pTextureAtlas->getTexture() : nullptr;
}

void CCAtlasNode::setTexture(CCTexture2D* texture)
{
    if (m_pTextureAtlas == nullptr) {
        CCLog("CCAtlasNode: a texture was given to a node that was never initialised");
        return;
    }
    // The name is taken before the atlas switches texture. A null texture empties the name, so
    // restore will not bring the old image back.
    takeTexname(texture);
    m_pTextureAtlas->setTexture(texture);
    if (texture == nullptr) {
        return;
    }
    updateBlendFunc();
    updateOpacityModifyRGB();
    // The result is not used here. When the texture does not choose a program, the node keeps the
    // program it had.
    texture->visitShaderProgram(this);
}

CCTextureAtlas* CCAtlasNode::getTextureAtlas()
{
    return m_pTextureAtlas;
}

void CCAtlasNode::setTextureAtlas(CCTextureAtlas* textureAtlas)
{
    // Only an atlas that has a texture changes the kept name.
    if (textureAtlas && textureAtlas->getTexture()) {
        takeTexname(textureAtlas->getTexture());
    }
    // The new atlas is retained before the old one is released, so passing the current atlas again
    // does not free it.
    CC_SAFE_RETAIN(textureAtlas);
    CC_SAFE_RELEASE(m_pTextureAtlas);
    m_pTextureAtlas = textureAtlas;
}

unsigned int CCAtlasNode::getQuadsToDraw()
{
    return m_uQuadsToDraw;
}

void CCAtlasNode::setQuadsToDraw(unsigned int quadsToDraw)
{
    m_uQuadsToDraw = quadsToDraw;
}

void CCAtlasNode::dispose()
{
    // A texture with no kept name is not dropped, because restore could not load it again.
    if (m_pTextureAtlas && m_pTextureAtlas->getTexture() && !m_strTexname.empty()) {
        m_pTextureAtlas->setTexture(nullptr);
    }
}

void CCAtlasNode::restore()
{
    // Returns early when there is no atlas, when the texture is still present, or when no name was
    // kept.
    if (m_pTextureAtlas == nullptr || m_pTextureAtlas->getTexture() || m_strTexname.empty()) {
        return;
    }
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(m_strTexname.c_str());
    // If the cache cannot load the name, the node stays without a texture and draw keeps returning
    // early.
    if (texture) {
        m_pTextureAtlas->setTexture(texture);
    }
}

} // namespace engine
