/*
 * Implements the sprite node, a textured quad whose corners, texture coordinates and colours live
 * in m_sQuad. The quad is drawn either alone or through a sprite batch node's texture atlas.
 * Outside a batch the quad holds local corners and draw binds the sprite's own texture. Inside
 * one, transform setters only mark the sprite dirty, and updateTransform later writes batch-space
 * corners into the sprite's atlas slot. setTextureRect is the central step: it stores the rect,
 * places the trimmed rect inside the content size and recomputes the coordinates, while a recorded
 * texture name lets dispose drop the texture and restore reload it.
 */
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteDrawBatch.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "engine/CCDirector.h"
#include "engine/base/CCArray.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCGL.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/sprite_nodes/CCAnimation.h"
#include "engine/sprite_nodes/CCAnimationCache.h"
#include "engine/sprite_nodes/CCSpriteBatchNode.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/support/CCContentScale.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"
#include "engine/textures/CCTextureCache.h"

namespace engine {

namespace {

// Cache key under which the fallback white texture is stored and found again.
const char* const kWhiteImageKey = "cc_2x2_white_image";

// The texture drawn by a sprite that was given none: 2 x 2 white pixels,
// kept in the texture cache.
CCTexture2D* whiteTexture()
{
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    CCTexture2D* texture = cache->textureForKey(kWhiteImageKey);
    if (texture) {
        return texture;
    }
    // 16 bytes: 2 x 2 pixels of four 8-bit channels each, all set to 0xff.
    unsigned char pixels[16];
    std::memset(pixels, 0xff, sizeof pixels);
    CCImage* image = new CCImage();
    // If the image cannot be built, null is returned, and setTexture then stores null.
    if (image->initWithImageData(pixels, sizeof pixels, CCImage::kFmtRawData, 2, 2, 8)) {
        texture = cache->addUIImage(image, kWhiteImageKey);
    }
    // The image is released whether or not a texture was added.
    image->release();
    return texture;
}

// Runs the given initializer on a new sprite: on success the sprite is autoreleased and returned;
// on failure it is deleted and null is returned.
template <class Init>
CCSprite* makeSprite(Init init)
{
    CCSprite* sprite = new CCSprite();
    if (init(sprite)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

} // namespace

CCSprite::CCSprite()
    : m_pobTextureAtlas(nullptr)
    , m_uAtlasIndex(kCCSpriteIndexNotInitialized)
    , m_pobBatchNode(nullptr)
    , m_bDirty(false)
    , m_bRecursiveDirty(false)
    , m_bHasChildren(false)
    , m_bShouldBeHidden(false)
    , m_transformToBatch(CCAffineTransformIdentity)
    , m_sBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}
    , m_pobTexture(nullptr)
    , m_bRectRotated(false)
    , m_bOpacityModifyRGB(true)
    , m_bFlipX(false)
    , m_bFlipY(false)
{
    // Zeroing gives all-zero corners, texture coordinates and colours until an initializer runs.
    std::memset(&m_sQuad, 0, sizeof m_sQuad);
}

CCSprite::~CCSprite()
{
    CC_SAFE_RELEASE(m_pobTexture);
}

// ---- Factories ---------------------------------------------------------------------

CCSprite* CCSprite::create()
{
    return makeSprite([](CCSprite* s) { return s->init(); });
}

CCSprite* CCSprite::create(const char* pszFileName)
{
    return makeSprite([&](CCSprite* s) { return s->initWithFile(pszFileName); });
}

CCSprite* CCSprite::create(const char* pszFileName, const CCRect& rect)
{
    return makeSprite([&](CCSprite* s) { return s->initWithFile(pszFileName, rect); });
}

CCSprite* CCSprite::createWithTexture(CCTexture2D* pTexture)
{
    return makeSprite([&](CCSprite* s) { return s->initWithTexture(pTexture); });
}

CCSprite* CCSprite::createWithTexture(CCTexture2D* pTexture, const CCRect& rect)
{
    return makeSprite([&](CCSprite* s) { return s->initWithTexture(pTexture, rect); });
}

CCSprite* CCSprite::createWithSpriteFrame(CCSpriteFrame* pSpriteFrame)
{
    // Null is turned away before any sprite is allocated, which also covers an unknown name in
    // createWithSpriteFrameName.
    if (pSpriteFrame == nullptr) {
        return nullptr;
    }
    return makeSprite([&](CCSprite* s) { return s->initWithSpriteFrame(pSpriteFrame); });
}

CCSprite* CCSprite::createWithSpriteFrameName(const char* pszSpriteFrameName)
{
    return createWithSpriteFrame(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(pszSpriteFrameName));
}

// ---- Initialisers ------------------------------------------------------------------

bool CCSprite::init()
{
    // No texture: initWithTexture falls back to the white texture, with an empty rect.
    return initWithTexture(nullptr, CCRect(0, 0, 0, 0));
}

bool CCSprite::initWithTexture(CCTexture2D* pTexture, const CCRect& rect, bool rotated)
{
    if (!CCNodeRGBA::init()) {
        return false;
    }
    // Resets batch state so a re-initialized sprite starts standalone; setTexture below does
    // nothing while m_pobBatchNode is set.
    m_pobBatchNode = nullptr;
    m_bRecursiveDirty = false;
    setDirty(false);

    m_bOpacityModifyRGB = true;
    m_sBlendFunc.src = GL_ONE;
    m_sBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    m_bFlipX = m_bFlipY = false;

    setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_obOffsetPosition = CCPoint(0, 0);
    m_bHasChildren = false;

    std::memset(&m_sQuad, 0, sizeof m_sQuad);
    // Opaque white vertex colours leave the texture's colours unchanged.
    const ccColor4B white = {255, 255, 255, 255};
    m_sQuad.bl.colors = white;
    m_sQuad.br.colors = white;
    m_sQuad.tl.colors = white;
    m_sQuad.tr.colors = white;

    // The texture may pick the shader through visitShaderProgram; when there is no texture or it
    // returns false, the position-texture-colour program is used.
    if (!(pTexture && pTexture->visitShaderProgram(this))) {
        setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    }
    // setTexture must come before setTextureRect, because setTextureCoords divides by the current
    // texture's pixel size.
    setTexture(pTexture);
    takeTexname(pTexture);

    // Here the rect also serves as the content size, so there is no trim offset;
    // setBatchNode(nullptr) then writes the local quad corners.
    setTextureRect(rect, rotated, rect.size);
    setBatchNode(nullptr);
    return true;
}

bool CCSprite::initWithTexture(CCTexture2D* pTexture, const CCRect& rect)
{
    return initWithTexture(pTexture, rect, false);
}

bool CCSprite::initWithTexture(CCTexture2D* pTexture)
{
    // Unlike the rect overloads, which fall back to the white texture, this one refuses null,
    // because it takes its rect from the texture's size.
    if (pTexture == nullptr) {
        CCLog("CCSprite: no texture to show");
        return false;
    }
    const CCSize size = pTexture->getContentSize();
    return initWithTexture(pTexture, CCRect(0, 0, size.width, size.height));
}

bool CCSprite::initWithFile(const char* pszFilename)
{
    // An image that cannot be loaded fails the initializer, so create returns null.
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(pszFilename);
    if (texture == nullptr) {
        return false;
    }
    const CCSize size = texture->getContentSize();
    return initWithTexture(texture, CCRect(0, 0, size.width, size.height));
}

bool CCSprite::initWithFile(const char* pszFilename, const CCRect& rect)
{
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(pszFilename);
    if (texture == nullptr) {
        return false;
    }
    return initWithTexture(texture, rect);
}

bool CCSprite::initWithSpriteFrame(CCSpriteFrame* pSpriteFrame)
{
    if (pSpriteFrame == nullptr) {
        return false;
    }
    // The frame is applied after the plain init, so its offset, rotation and original size replace
    // the values initWithTexture set; initWithTexture's result is what is returned.
    const bool ok = initWithTexture(pSpriteFrame->getTexture(), pSpriteFrame->getRect());
    setDisplayFrame(pSpriteFrame);
    return ok;
}

bool CCSprite::initWithSpriteFrameName(const char* pszSpriteFrameName)
{
    // An unknown name is logged and fails.
    CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(pszSpriteFrameName);
    if (frame == nullptr) {
        CCLog("load sprite frame ( %s ) failed", pszSpriteFrameName ? pszSpriteFrameName : "");
        return false;
    }
    return initWithSpriteFrame(frame);
}

// ---- Texture -----------------------------------------------------------------------

void CCSprite::takeTexname(CCTexture2D* texture)
{
    // An empty name marks a sprite whose texture dispose leaves alone.
    if (texture && texture->getTexname()) {
        m_strTexname = texture->getTexname();
    } else {
        m_strTexname.clear();
    }
}

void CCSprite::setTexture(CCTexture2D* texture)
{
    if (m_pobBatchNode) {
        // The batch node's texture is drawn; the sprite keeps none of its own.
        return;
    }
    if (texture == nullptr) {
        // Null falls back to the shared white texture, so draw normally has a texture to bind.
        texture = whiteTexture();
    }
    if (texture != m_pobTexture) {
        CC_SAFE_RETAIN(texture);
        CC_SAFE_RELEASE(m_pobTexture);
        m_pobTexture = texture;
        // The blend function and opacity mode follow the new texture's alpha format.
        updateBlendFunc();
        if (texture) {
            texture->visitShaderProgram(this);
        }
    }
}

void CCSprite::updateBlendFunc(void)
{
    // Premultiplied textures blend with ONE and ONE_MINUS_SRC_ALPHA, and opacity scales the RGB;
    // straight-alpha textures blend with SRC_ALPHA instead.
    if (m_pobTexture && m_pobTexture->hasPremultipliedAlpha()) {
        m_sBlendFunc.src = GL_ONE;
        m_sBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
        setOpacityModifyRGB(true);
    } else {
        m_sBlendFunc.src = GL_SRC_ALPHA;
        m_sBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
        setOpacityModifyRGB(false);
    }
}

void CCSprite::dispose()
{
    // Only sprites with a recorded texture name give up their texture, since restore needs that
    // name to get it back. While m_pobTexture is null, draw skips the sprite.
    if (m_pobTexture && !m_strTexname.empty()) {
        m_pobTexture->release();
        m_pobTexture = nullptr;
    }
}

void CCSprite::restore()
{
    // Nothing to do while a texture is still held, or when there is no name to reload from.
    if (m_pobTexture || m_strTexname.empty()) {
        return;
    }
    // No colon, or a last colon at index 0 or 1, is read as a file name. Otherwise the text after
    // the last colon names a sprite frame, e.g. "sheet:run_01" restores the frame "run_01".
    const size_t colon = m_strTexname.rfind(':');
    if (colon == std::string::npos || colon < 2) {
        // A file name (possibly with a drive letter).
        if (CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(m_strTexname.c_str())) {
            setTexture(texture);
        }
        return;
    }
    const std::string frameName = m_strTexname.substr(colon + 1);
    CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName.c_str());
    if (frame) {
        // The texture is set first, so setDisplayFrame finds it unchanged, then reapplies the
        // frame's rect, rotation and name.
        setTexture(frame->getTexture());
        setDisplayFrame(frame);
    }
}

// ---- Rect and texture coordinates --------------------------------------------------

void CCSprite::setTextureRect(const CCRect& rect)
{
    setTextureRect(rect, false, rect.size);
}

void CCSprite::setTextureRect(const CCRect& rect, bool rotated, const CCSize& untrimmedSize)
{
    // untrimmedSize becomes the content size, while rect is the part of the texture actually
    // drawn.
    m_bRectRotated = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    // The frame offset is mirrored along with the flips, so a trimmed frame stays in place when
    // flipped.
    CCPoint relativeOffset = m_obUnflippedOffsetPositionFromCenter;
    if (m_bFlipX) {
        relativeOffset.x = -relativeOffset.x;
    }
    if (m_bFlipY) {
        relativeOffset.y = -relativeOffset.y;
    }
    // Centres the rect inside the content size, then adds the offset: content 100 x 80, rect 60 x
    // 40 and a zero offset give (20, 20).
    m_obOffsetPosition.x = relativeOffset.x + (m_obContentSize.width - m_obRect.size.width) / 2;
    m_obOffsetPosition.y = relativeOffset.y + (m_obContentSize.height - m_obRect.size.height) / 2;

    // In a batch only the dirty flag is set; updateTransform writes the batch-space corners later.
    if (m_pobBatchNode) {
        setDirty(true);
    } else {
        writeQuadPositions();
    }
}

void CCSprite::writeQuadPositions()
{
    // Local-space corners, used when the sprite draws itself.
    const float x1 = m_obOffsetPosition.x;
    const float y1 = m_obOffsetPosition.y;
    const float x2 = x1 + m_obRect.size.width;
    const float y2 = y1 + m_obRect.size.height;
    m_sQuad.bl.vertices = vertex3(x1, y1, 0);
    m_sQuad.br.vertices = vertex3(x2, y1, 0);
    m_sQuad.tl.vertices = vertex3(x1, y2, 0);
    m_sQuad.tr.vertices = vertex3(x2, y2, 0);
}

void CCSprite::setTextureCoords(CCRect rect)
{
    // Texture coordinates are fractions of the texture's pixel size, so the rect is converted from
    // points to pixels first.
    rect = ccRectPointsToPixels(rect);
    // In a batch the atlas texture is the one sampled.
    CCTexture2D* texture = m_pobBatchNode ? m_pobTextureAtlas->getTexture() : m_pobTexture;
    if (texture == nullptr) {
        return;
    }
    const float atlasWidth = static_cast<float>(texture->getPixelsWide());
    const float atlasHeight = static_cast<float>(texture->getPixelsHigh());
    // A zero-sized texture would divide by zero, so the coordinates are left as they were.
    if (atlasWidth == 0 || atlasHeight == 0) {
        return;
    }
    float left, right, top, bottom;
    // A rotated rect lies turned in the texture, so width and height swap roles and each flip
    // swaps the other pair of edges.
    if (m_bRectRotated) {
        left = rect.origin.x / atlasWidth;
        right = (rect.origin.x + rect.size.height) / atlasWidth;
        top = rect.origin.y / atlasHeight;
        bottom = (rect.origin.y + rect.size.width) / atlasHeight;
        if (m_bFlipX) {
            std::swap(top, bottom);
        }
        if (m_bFlipY) {
            std::swap(left, right);
        }
        m_sQuad.bl.texCoords = {left, top};
        m_sQuad.br.texCoords = {left, bottom};
        m_sQuad.tl.texCoords = {right, top};
        m_sQuad.tr.texCoords = {right, bottom};
    } else {
        // For example, rect (32, 0, 16, 16) on a 64 x 64 texture gives left 0.5, right 0.75, top 0
        // and bottom 0.25; the bottom-left corner then samples (0.5, 0.25).
        left = rect.origin.x / atlasWidth;
        right = (rect.origin.x + rect.size.width) / atlasWidth;
        top = rect.origin.y / atlasHeight;
        bottom = (rect.origin.y + rect.size.height) / atlasHeight;
        if (m_bFlipX) {
            std::swap(left, right);
        }
        if (m_bFlipY) {
            std::swap(top, bottom);
        }
        m_sQuad.bl.texCoords = {left, bottom};
        m_sQuad.br.texCoords = {right, bottom};
        m_sQuad.tl.texCoords = {left, top};
        m_sQuad.tr.texCoords = {right, top};
    }
}

void CCSprite::setFlipX(bool bFlipX)
{
    if (m_bFlipX != bFlipX) {
        m_bFlipX = bFlipX;
        // Reapplies the current rect so the offset, coordinates and corners reflect the flip.
        setTextureRect(m_obRect, m_bRectRotated, m_obContentSize);
    }
}

void CCSprite::setFlipY(bool bFlipY)
{
    if (m_bFlipY != bFlipY) {
        m_bFlipY = bFlipY;
        setTextureRect(m_obRect, m_bRectRotated, m_obContentSize);
    }
}

// ---- Frames ------------------------------------------------------------------------

void CCSprite::setDisplayFrame(CCSpriteFrame* pNewFrame)
{
    if (pNewFrame == nullptr) {
        return;
    }
    // Stored before setTextureRect, which reads it to place the rect.
    m_obUnflippedOffsetPositionFromCenter = pNewFrame->getOffset();
    CCTexture2D* newTexture = pNewFrame->getTexture();
    // setTexture is called only on a change; it would also do nothing while the sprite is in a
    // batch.
    if (newTexture != m_pobTexture) {
        setTexture(newTexture);
    }
    m_bRectRotated = pNewFrame->isRotated();
    setTextureRect(pNewFrame->getRect(), m_bRectRotated, pNewFrame->getOriginalSize());
    // Records the frame's texture name, which restore later uses to find this frame again.
    m_strTexname = pNewFrame->getTexname();
}

void CCSprite::setDisplayFrameWithAnimationName(const char* animationName, int frameIndex)
{
    CCAnimation* animation = CCAnimationCache::sharedAnimationCache()->animationByName(animationName);
    // animationByName also restores the animation; a missing animation, or an index that is
    // negative or past the last frame, is logged and leaves the display unchanged.
    if (animation == nullptr || frameIndex < 0 || static_cast<unsigned int>(frameIndex) >= animation->getFrames()->count()) {
        CCLog("CCSprite: animation \"%s\" has no frame %d", animationName ? animationName : "", frameIndex);
        return;
    }
    CCAnimationFrame* frame = static_cast<CCAnimationFrame*>(animation->getFrames()->objectAtIndex(frameIndex));
    setDisplayFrame(frame->getSpriteFrame());
}

bool CCSprite::isFrameDisplayed(CCSpriteFrame* pFrame)
{
    if (pFrame == nullptr) {
        return false;
    }
    CCTexture2D* frameTexture = pFrame->getTexture();
    if (frameTexture == nullptr || m_pobTexture == nullptr) {
        return false;
    }
    // Compares rect, GL texture name and offset rather than pointers, so an equal frame held in a
    // different object counts as displayed.
    return pFrame->getRect().equals(m_obRect) && frameTexture->getName() == m_pobTexture->getName() &&
           pFrame->getOffset().equals(m_obUnflippedOffsetPositionFromCenter);
}

CCSpriteFrame* CCSprite::displayFrame(void)
{
    // A new frame built from the sprite's current state, with rect, offset and size converted to
    // pixels.
    return CCSpriteFrame::createWithTexture(m_pobTexture, ccRectPointsToPixels(m_obRect), m_bRectRotated,
                                            ccPointPointsToPixels(m_obUnflippedOffsetPositionFromCenter),
                                            ccSizePointsToPixels(m_obContentSize));
}

// ---- Batch mode --------------------------------------------------------------------

void CCSprite::setBatchNode(CCSpriteBatchNode* pobSpriteBatchNode)
{
    // The batch draws the sprite's children as sprites of its texture.
    if (pobSpriteBatchNode && m_pChildren) {
        CCObject* object = nullptr;
        CCARRAY_FOREACH(m_pChildren, object)
        {
            // If any child cannot be drawn by the batch, the call stops and m_pobBatchNode keeps
            // its old value.
            if (!pobSpriteBatchNode->canBatch(static_cast<CCNode*>(object))) {
                CCLog("CCSprite: a sprite with nodes under it that are not sprites of the batch's texture can not "
                      "join a batch");
                return;
            }
        }
    }
    m_pobBatchNode = pobSpriteBatchNode;
    if (m_pobBatchNode) {
        // The batch-space transform starts at identity until updateTransform computes it.
        m_transformToBatch = CCAffineTransformIdentity;
        m_pobTextureAtlas = m_pobBatchNode->getTextureAtlas();
    } else {
        // Leaving a batch forgets the atlas slot and writes local corners, so draw can use the
        // quad directly.
        m_uAtlasIndex = kCCSpriteIndexNotInitialized;
        m_pobTextureAtlas = nullptr;
        m_bRecursiveDirty = false;
        setDirty(false);
        writeQuadPositions();
    }
}

void CCSprite::setDirtyRecursively(bool bValue)
{
    m_bRecursiveDirty = bValue;
    setDirty(bValue);
    if (m_bHasChildren && m_pChildren) {
        CCObject* object = nullptr;
        CCARRAY_FOREACH(m_pChildren, object)
        {
            // Only sprite children are marked, since other nodes have no quad.
            if (CCSprite* child = dynamic_cast<CCSprite*>(object)) {
                child->setDirtyRecursively(true);
            }
        }
    }
}

void CCSprite::markTransformDirty()
{
    // Outside a batch nothing is marked; m_bRecursiveDirty avoids walking the children again while
    // the sprite is already dirty.
    if (m_pobBatchNode && !m_bRecursiveDirty) {
        m_bRecursiveDirty = true;
        setDirty(true);
        if (m_bHasChildren) {
            setDirtyRecursively(true);
        }
    }
}

void CCSprite::setReorderChildDirtyRecursively(void)
{
    // Marks this sprite, then the nearest sprite ancestor below the batch node, which marks its
    // own ancestors in turn; an already-marked sprite stops the walk.
    if (!m_bReorderChildDirty) {
        m_bReorderChildDirty = true;
        CCNode* node = m_pParent;
        while (node && node != m_pobBatchNode) {
            if (CCSprite* sprite = dynamic_cast<CCSprite*>(node)) {
                sprite->setReorderChildDirtyRecursively();
                break;
            }
            node = node->getParent();
        }
    }
}

void CCSprite::updateTransform(void)
{
    if (isDirty()) {
        CCSprite* parentSprite = (m_pParent && m_pParent != m_pobBatchNode) ? dynamic_cast<CCSprite*>(m_pParent)
                                                                             : nullptr;
        // Hidden sprites, and sprites under a hidden parent sprite, get a zero-size quad so their
        // atlas slot draws nothing.
        if (!m_bVisible || (parentSprite && parentSprite->m_bShouldBeHidden)) {
            m_sQuad.br.vertices = m_sQuad.tl.vertices = m_sQuad.tr.vertices = m_sQuad.bl.vertices = vertex3(0, 0, 0);
            m_bShouldBeHidden = true;
        } else {
            m_bShouldBeHidden = false;
            if (parentSprite == nullptr) {
                // A direct child of the batch uses its own transform. Deeper sprites combine
                // theirs with the parent sprite's batch transform, so the parent's transform must
                // already be current.
                m_transformToBatch = nodeToParentTransform();
            } else {
                m_transformToBatch = CCAffineTransformConcat(nodeToParentTransform(), parentSprite->m_transformToBatch);
            }
            const CCAffineTransform& t = m_transformToBatch;
            const float x1 = m_obOffsetPosition.x;
            const float y1 = m_obOffsetPosition.y;
            const float x2 = x1 + m_obRect.size.width;
            const float y2 = y1 + m_obRect.size.height;
            // Applies the affine transform to each local corner: x' = a x + c y + tx and y' = b x
            // + d y + ty.
            auto corner = [&](float x, float y) {
                return vertex3(t.a * x + t.c * y + t.tx, t.b * x + t.d * y + t.ty, m_fVertexZ);
            };
            m_sQuad.bl.vertices = corner(x1, y1);
            m_sQuad.br.vertices = corner(x2, y1);
            m_sQuad.tl.vertices = corner(x1, y2);
            m_sQuad.tr.vertices = corner(x2, y2);
        }
        // Writes the finished quad into the sprite's atlas slot.
        if (m_pobTextureAtlas) {
            m_pobTextureAtlas->updateQuad(&m_sQuad, m_uAtlasIndex);
        }
        m_bRecursiveDirty = false;
        setDirty(false);
    }
    CCNode::updateTransform();
}

// ---- Drawing -----------------------------------------------------------------------

void CCSprite::draw(void)
{
    // A disposed sprite, whose texture has been released, draws nothing.
    if (m_pobTexture == nullptr) {
        return;
    }
    CCGLProgram* program = getShaderProgram();
    if (program == nullptr) {
        return;
    }
    // During a frame the quad may join those of the sprites before it.
    if (CCSpriteDrawBatch::shared()->add(program, m_pobTexture, m_sBlendFunc, m_sQuad)) {
        // When the shared draw batch accepts the quad, no GL calls are made here.
        return;
    }
    ccGLEnable(m_eGLServerState);
    program->use();
    program->setUniformsForBuiltins();
    ccGLBlendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
    m_pobTexture->bindTexture();
    // Position, colour and texture-coordinate attributes are enabled before the quad is drawn.
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);

    drawQuad();
}

void CCSprite::drawQuadStrip(const ccV3F_C4B_T2F_Quad& quad)
{
    // All three attributes read from the one interleaved vertex struct, so the stride is its size
    // and each pointer is the field's offset within it.
    const GLsizei stride = sizeof(ccV3F_C4B_T2F);
    const char* base = reinterpret_cast<const char*>(&quad);
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                               base + offsetof(ccV3F_C4B_T2F, vertices));
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                               base + offsetof(ccV3F_C4B_T2F, texCoords));
    // Colours are unsigned bytes that GL_TRUE normalises to the range 0 to 1.
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                               base + offsetof(ccV3F_C4B_T2F, colors));
    // Four vertices drawn as a triangle strip form the two triangles of the quad.
    CC_GL(DrawArrays)(GL_TRIANGLE_STRIP, 0, 4);
    CC_INCREMENT_GL_DRAWS(1);
}

// ---- Children ----------------------------------------------------------------------

void CCSprite::addChild(CCNode* pChild, int zOrder, int tag)
{
    if (pChild == nullptr) {
        CCNode::addChild(pChild, zOrder, tag);
        return;
    }
    if (m_pobBatchNode) {
        CCSprite* childSprite = dynamic_cast<CCSprite*>(pChild);
        // In a batch a child must be a sprite that has no parent, is not this sprite, and can be
        // drawn by the batch.
        if (childSprite == nullptr || pChild->getParent() != nullptr || pChild == this ||
            !m_pobBatchNode->canBatch(childSprite)) {
            CCLog("CCSprite: a sprite in a batch takes only free sprites of the batch's texture, with only such "
                  "sprites under them, as children");
            return;
        }
        if (!canAdopt(pChild, "CCSprite::addChild")) {
            return;
        }
        // The atlas must have room before the child is attached; if it has none, nothing changes.
        if (!m_pobBatchNode->makeRoomFor(childSprite)) {
            return;
        }
        CCNode::addChild(pChild, zOrder, tag);
        // The child joins the node tree first, then gets its atlas slot.
        m_pobBatchNode->appendChild(childSprite);
        if (!m_bReorderChildDirty) {
            setReorderChildDirtyRecursively();
        }
    } else {
        CCNode::addChild(pChild, zOrder, tag);
    }
    m_bHasChildren = true;
}

void CCSprite::reorderChild(CCNode* pChild, int zOrder)
{
    // An unchanged z order needs no reordering.
    if (pChild == nullptr || zOrder == pChild->getZOrder()) {
        return;
    }
    if (m_pobBatchNode && !m_bReorderChildDirty) {
        setReorderChildDirtyRecursively();
        // Tells the batch that it must sort its atlas before drawing.
        m_pobBatchNode->reorderBatch(true);
    }
    CCNode::reorderChild(pChild, zOrder);
}

void CCSprite::removeChild(CCNode* pChild, bool bCleanup)
{
    // Only sprite children of this sprite hold atlas slots that need freeing.
    if (m_pobBatchNode && pChild && pChild->getParent() == this) {
        if (CCSprite* sprite = dynamic_cast<CCSprite*>(pChild)) {
            m_pobBatchNode->removeSpriteFromAtlas(sprite);
        }
    }
    CCNode::removeChild(pChild, bCleanup);
}

void CCSprite::removeAllChildrenWithCleanup(bool bCleanup)
{
    if (m_pobBatchNode && m_pChildren) {
        CCObject* object = nullptr;
        CCARRAY_FOREACH(m_pChildren, object)
        {
            if (CCSprite* child = dynamic_cast<CCSprite*>(object)) {
                m_pobBatchNode->removeSpriteFromAtlas(child);
            }
        }
    }
    CCNode::removeAllChildrenWithCleanup(bCleanup);
    // Cleared after removal; a later addChild sets it again.
    m_bHasChildren = false;
}

void CCSprite::sortAllChildren()
{
    if (!m_bReorderChildDirty) {
        return;
    }
    if (m_pChildren) {
        // An in-place insertion sort on the array's storage, by z order and then order of arrival.
        // For example, z orders [2, 0, 0] with arrivals [1, 3, 2] sort to z 0 (arrival 2), z 0
        // (arrival 3), then z 2.
        const int length = static_cast<int>(m_pChildren->data->num);
        CCNode** x = reinterpret_cast<CCNode**>(m_pChildren->data->arr);
        for (int i = 1; i < length; i++) {
            CCNode* tempItem = x[i];
            int j = i - 1;
            while (j >= 0 && (tempItem->getZOrder() < x[j]->getZOrder() ||
                              (tempItem->getZOrder() == x[j]->getZOrder() &&
                               tempItem->getOrderOfArrival() < x[j]->getOrderOfArrival()))) {
                x[j + 1] = x[j];
                j = j - 1;
            }
            x[j + 1] = tempItem;
        }
        // In a batch each child sorts its own children too, depth first.
        if (m_pobBatchNode) {
            CCObject* object = nullptr;
            CCARRAY_FOREACH(m_pChildren, object)
            {
                static_cast<CCNode*>(object)->sortAllChildren();
            }
        }
    }
    m_bReorderChildDirty = false;
}

// ---- Transform setters -------------------------------------------------------------

void CCSprite::setPosition(const CCPoint& pos)
{
    CCNodeRGBA::setPosition(pos);
    // Each transform setter marks the batched quad for recomputation; outside a batch
    // markTransformDirty does nothing.
    markTransformDirty();
}

void CCSprite::setRotation(float fRotation)
{
    CCNodeRGBA::setRotation(fRotation);
    markTransformDirty();
}

void CCSprite::setRotationX(float fRotationX)
{
    CCNodeRGBA::setRotationX(fRotationX);
    markTransformDirty();
}

void CCSprite::setRotationY(float fRotationY)
{
    CCNodeRGBA::setRotationY(fRotationY);
    markTransformDirty();
}

void CCSprite::setSkewX(float sx)
{
    CCNodeRGBA::setSkewX(sx);
    markTransformDirty();
}

void CCSprite::setSkewY(float sy)
{
    CCNodeRGBA::setSkewY(sy);
    markTransformDirty();
}

void CCSprite::setScaleX(float fScaleX)
{
    CCNodeRGBA::setScaleX(fScaleX);
    markTransformDirty();
}

void CCSprite::setScaleY(float fScaleY)
{
    CCNodeRGBA::setScaleY(fScaleY);
    markTransformDirty();
}

void CCSprite::setScale(float fScale)
{
    CCNodeRGBA::setScale(fScale);
    markTransformDirty();
}

void CCSprite::setScale(float fScaleX, float fScaleY)
{
    CCNodeRGBA::setScale(fScaleX, fScaleY);
    markTransformDirty();
}

void CCSprite::setVertexZ(float fVertexZ)
{
    CCNodeRGBA::setVertexZ(fVertexZ);
    markTransformDirty();
}

void CCSprite::setAnchorPoint(const CCPoint& anchor)
{
    CCNodeRGBA::setAnchorPoint(anchor);
    markTransformDirty();
}

void CCSprite::ignoreAnchorPointForPosition(bool value)
{
    CCNodeRGBA::ignoreAnchorPointForPosition(value);
}

void CCSprite::setVisible(bool bVisible)
{
    CCNodeRGBA::setVisible(bVisible);
    // updateTransform zeroes the quad of an invisible batched sprite, so a visibility change also
    // marks it dirty.
    markTransformDirty();
}

// ---- Colour ------------------------------------------------------------------------

void CCSprite::updateColor(void)
{
    ccColor4B color4 = {_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity};
    // When opacity modifies RGB, the colour is premultiplied: colour 200 at opacity 128 becomes
    // 200 x 128 / 255, about 100.4, truncated to 100.
    if (m_bOpacityModifyRGB) {
        const float k = _displayedOpacity / 255.0f;
        color4.r = static_cast<GLubyte>(color4.r * k);
        color4.g = static_cast<GLubyte>(color4.g * k);
        color4.b = static_cast<GLubyte>(color4.b * k);
    }
    m_sQuad.bl.colors = color4;
    m_sQuad.br.colors = color4;
    m_sQuad.tl.colors = color4;
    m_sQuad.tr.colors = color4;

    if (m_pobBatchNode) {
        // With an atlas slot the quad is written at once; without one, the sprite is marked dirty
        // so the quad is written later.
        if (m_uAtlasIndex != kCCSpriteIndexNotInitialized) {
            m_pobTextureAtlas->updateQuad(&m_sQuad, m_uAtlasIndex);
        } else {
            setDirty(true);
        }
    }
}

void CCSprite::setOpacity(unsigned char opacity)
{
    CCNodeRGBA::setOpacity(opacity);
    updateColor();
}

void CCSprite::setColor(const ccColor3B& color3)
{
    CCNodeRGBA::setColor(color3);
    updateColor();
}

void CCSprite::updateDisplayedOpacity(unsigned char parentOpacity)
{
    CCNodeRGBA::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

void CCSprite::updateDisplayedColor(const ccColor3B& parentColor)
{
    CCNodeRGBA::updateDisplayedColor(parentColor);
    updateColor();
}

void CCSprite::setOpacityModifyRGB(bool modify)
{
    // Colours are recomputed only on a real change.
    if (m_bOpacityModifyRGB != modify) {
        m_bOpacityModifyRGB = modify;
        updateColor();
    }
}

} // namespace engine
