/*
 * Builds and lays out a panel cut from one texture region into nine sprites that share one batch
 * node. Each factory runs an initialiser through make, and each initialiser that succeeds goes
 * through initWithBatchNode, which calls updateWithBatchNode to release the old pieces, cut nine
 * new ones and attach the batch node as this node's child. Layout is deferred: setContentSize only
 * raises m_positionsAreDirty, and visit runs updatePositions before drawing. setCapInsets, the
 * four inset setters and setSpriteFrame all rebuild through updateWithBatchNode. The colour and
 * opacity setters store the value and push it to each RGBA child of the batch node.
 */
#include "extensions/GUI/CCControlExtension/CCScale9Sprite.h"

#include "engine/CCProtocols.h"
#include "engine/base/CCAffineTransform.h"
#include "engine/base/CCArray.h"
#include "engine/platform/CCCommon.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteBatchNode.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/support/CCAngles.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"

namespace engine {
namespace extension {

namespace {

// The nine pieces live in a batch node of this capacity.
const unsigned int kPieceCount = 9;

// Tags of the pieces in the batch node.
enum PieceTag {
    // Tags passed to addChild in updateWithBatchNode, one for each piece.
    kCentreTag = 0,
    kTopTag = 1,
    kLeftTag = 2,
    kRightTag = 3,
    kBottomTag = 4,
    kTopRightTag = 5,
    kTopLeftTag = 6,
    kBottomRightTag = 7,
    kBottomLeftTag = 8,
};

// Allocates a sprite and runs the initialiser on it. On success the new reference goes to the
// autorelease pool; on failure the sprite is deleted at once, so its destructor releases whatever
// the initialiser had already retained and a failed factory leaves nothing behind.
template <class Init>
CCScale9Sprite* make(Init init)
{
    CCScale9Sprite* sprite = new CCScale9Sprite();
    if (init(sprite)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

// A piece holding one reference of the scale-9 sprite (not autoreleased).
CCSprite* newPiece(CCTexture2D* texture, const CCRect& rect, bool rotated)
{
    // The reference from new belongs to the scale-9 sprite and is dropped by releasePieces; adding
    // the piece to the batch node is separate from it.
    CCSprite* piece = new CCSprite();
    piece->initWithTexture(texture, rect, rotated);
    return piece;
}

} // namespace

CCScale9Sprite::CCScale9Sprite() : m_color(ccWHITE) {}

CCScale9Sprite::~CCScale9Sprite()
{
    // Pieces first, then the batch node; the CC_SAFE macros let each pointer be null for a sprite
    // that never had an image.
    releasePieces();
    CC_SAFE_RELEASE(m_scale9Image);
}

void CCScale9Sprite::releasePieces()
{
    // CC_SAFE_RELEASE_NULL also clears each pointer, so a second call does nothing and
    // updatePositions sees an empty sprite.
    CC_SAFE_RELEASE_NULL(m_topLeft);
    CC_SAFE_RELEASE_NULL(m_top);
    CC_SAFE_RELEASE_NULL(m_topRight);
    CC_SAFE_RELEASE_NULL(m_left);
    CC_SAFE_RELEASE_NULL(m_centre);
    CC_SAFE_RELEASE_NULL(m_right);
    CC_SAFE_RELEASE_NULL(m_bottomLeft);
    CC_SAFE_RELEASE_NULL(m_bottom);
    CC_SAFE_RELEASE_NULL(m_bottomRight);
}

// ---- Creation ---------------------------------------------------------------

CCScale9Sprite* CCScale9Sprite::create()
{
    return make([](CCScale9Sprite* s) { return s->init(); });
}

CCScale9Sprite* CCScale9Sprite::create(const char* file, CCRect rect, CCRect capInsets)
{
    return make([&](CCScale9Sprite* s) { return s->initWithFile(file, rect, capInsets); });
}

CCScale9Sprite* CCScale9Sprite::create(const char* file, CCRect rect)
{
    return make([&](CCScale9Sprite* s) { return s->initWithFile(file, rect); });
}

CCScale9Sprite* CCScale9Sprite::create(CCRect capInsets, const char* file)
{
    return make([&](CCScale9Sprite* s) { return s->initWithFile(capInsets, file); });
}

CCScale9Sprite* CCScale9Sprite::create(const char* file)
{
    return make([&](CCScale9Sprite* s) { return s->initWithFile(file); });
}

CCScale9Sprite* CCScale9Sprite::createWithSpriteFrame(CCSpriteFrame* spriteFrame, CCRect capInsets)
{
    return make([&](CCScale9Sprite* s) { return s->initWithSpriteFrame(spriteFrame, capInsets); });
}

CCScale9Sprite* CCScale9Sprite::createWithSpriteFrame(CCSpriteFrame* spriteFrame)
{
    return make([&](CCScale9Sprite* s) { return s->initWithSpriteFrame(spriteFrame); });
}

CCScale9Sprite* CCScale9Sprite::createWithSpriteFrameName(const char* spriteFrameName, CCRect capInsets)
{
    return make([&](CCScale9Sprite* s) { return s->initWithSpriteFrameName(spriteFrameName, capInsets); });
}

CCScale9Sprite* CCScale9Sprite::createWithSpriteFrameName(const char* spriteFrameName)
{
    CCScale9Sprite* sprite = make([&](CCScale9Sprite* s) { return s->initWithSpriteFrameName(spriteFrameName); });
    // Only this factory logs its failure; make has already deleted the sprite.
    if (!sprite) {
        CCLog("Could not allocate CCScale9Sprite()");
    }
    return sprite;
}

// ---- Initialisers -------------------------------------------------------------

bool CCScale9Sprite::init()
{
    // A null batch node skips the rebuild, so the empty sprite still initialises; its first visit
    // finds no pieces and lays nothing out.
    return initWithBatchNode(nullptr, CCRect(), CCRect());
}

bool CCScale9Sprite::initWithBatchNode(CCSpriteBatchNode* batchnode, CCRect rect, bool rotated, CCRect capInsets)
{
    // The centre anchor is set only when there is an image. The dirty flag is raised either way,
    // so the next visit lays the pieces out.
    if (batchnode) {
        updateWithBatchNode(batchnode, rect, rotated, capInsets);
        setAnchorPoint(CCPoint(0.5f, 0.5f));
    }
    m_positionsAreDirty = true;
    return true;
}

bool CCScale9Sprite::initWithBatchNode(CCSpriteBatchNode* batchnode, CCRect rect, CCRect capInsets)
{
    return initWithBatchNode(batchnode, rect, false, capInsets);
}

bool CCScale9Sprite::initWithFile(const char* file, CCRect rect, CCRect capInsets)
{
    // A file that does not load gives no batch node: the sprite stays empty.
    CCSpriteBatchNode* batchnode = file ? CCSpriteBatchNode::create(file, kPieceCount) : nullptr;
    return initWithBatchNode(batchnode, rect, capInsets);
}

bool CCScale9Sprite::initWithFile(const char* file, CCRect rect)
{
    return initWithFile(file, rect, CCRect());
}

bool CCScale9Sprite::initWithFile(CCRect capInsets, const char* file)
{
    // A zero region means the whole texture, so this variant cuts the full image with the given
    // insets.
    return initWithFile(file, CCRect(), capInsets);
}

bool CCScale9Sprite::initWithFile(const char* file)
{
    return initWithFile(file, CCRect());
}

bool CCScale9Sprite::initWithSpriteFrame(CCSpriteFrame* spriteFrame, CCRect capInsets)
{
    if (!spriteFrame) {
        CCLog("CCScale9Sprite: no sprite frame to draw");
        return false;
    }
    // Capacity 9, one slot per piece; the frame's rectangle and rotation say where in the texture
    // the region lies.
    CCSpriteBatchNode* batchnode = CCSpriteBatchNode::createWithTexture(spriteFrame->getTexture(), kPieceCount);
    return initWithBatchNode(batchnode, spriteFrame->getRect(), spriteFrame->isRotated(), capInsets);
}

bool CCScale9Sprite::initWithSpriteFrame(CCSpriteFrame* spriteFrame)
{
    return initWithSpriteFrame(spriteFrame, CCRect());
}

bool CCScale9Sprite::initWithSpriteFrameName(const char* spriteFrameName, CCRect capInsets)
{
    // A null name skips the cache lookup and fails like an unknown one.
    CCSpriteFrame* frame =
        spriteFrameName ? CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(spriteFrameName) : nullptr;
    if (!frame) {
        return false;
    }
    return initWithSpriteFrame(frame, capInsets);
}

bool CCScale9Sprite::initWithSpriteFrameName(const char* spriteFrameName)
{
    return initWithSpriteFrameName(spriteFrameName, CCRect());
}

// ---- Building the pieces ------------------------------------------------------

bool CCScale9Sprite::updateWithBatchNode(CCSpriteBatchNode* batchnode, CCRect rect, bool rotated, CCRect capInsets)
{
    // Checked before anything changes, so a failed call leaves the old pieces, region and insets
    // in place.
    if (!batchnode || !batchnode->getTextureAtlas()) {
        CCLog("CCScale9Sprite: no batch node to cut the pieces from; the sprite is left as it was");
        return false;
    }
    // The stored colour and opacity, re-applied at the end to the new pieces, which start with
    // their own defaults.
    const unsigned char opacity = getOpacity();
    const ccColor3B color = getColor();

    // Kept with the region for later rebuilds by setCapInsets and resizableSpriteWithCapInsets.
    m_spriteFrameRotated = rotated;
    // Detaches the batch node from this node; it is added back after the pieces are cut.
    removeAllChildrenWithCleanup(true);
    releasePieces();

    // setCapInsets passes the current batch node back in, and then it is kept as it is; a
    // different one is retained before the old one is released.
    if (batchnode != m_scale9Image) {
        batchnode->retain();
        CC_SAFE_RELEASE(m_scale9Image);
        m_scale9Image = batchnode;
    }
    // Empties the batch node, which matters when it is reused, so the old pieces do not draw under
    // the new ones.
    m_scale9Image->removeAllChildrenWithCleanup(true);

    m_capInsets = capInsets;
    CCTexture2D* texture = m_scale9Image->getTextureAtlas()->getTexture();
    // A zero region takes the whole texture (zero size when there is no texture).
    if (rect.equals(CCRect())) {
        const CCSize size = texture ? texture->getContentSize() : CCSize();
        rect = CCRect(0, 0, size.width, size.height);
    }
    // Original, preferred and, through setContentSize below, content size all reset to the
    // region's size; setCapInsets restores the content size afterwards.
    m_spriteRect = rect;
    m_originalSize = rect.size;
    m_preferredSize = m_originalSize;
    m_capInsetsInternal = capInsets;
    const float w = rect.size.width;
    const float h = rect.size.height;
    // Default thirds: a 90 x 60 region gives insets (30, 20, 30, 20).
    if (m_capInsetsInternal.equals(CCRect())) {
        m_capInsetsInternal = CCRect(w / 3, h / 3, w / 3, h / 3);
    }

    // The nine rectangles in region coordinates (y down: the top row comes
    // from the region's first rows).
    const float cx = m_capInsetsInternal.origin.x;
    const float cy = m_capInsetsInternal.origin.y;
    const float cw = m_capInsetsInternal.size.width;
    const float ch = m_capInsetsInternal.size.height;
    // With a 90 x 60 region and insets (10, 5, 50, 40): rx is 60, rw 30, by 45 and bh 15, so
    // topLeft is (0, 0, 10, 5), top (10, 0, 50, 5), topRight (60, 0, 30, 5) and bottomLeft (0, 45,
    // 10, 15).
    const float rx = cx + cw, rw = w - (cx + cw);
    const float by = cy + ch, bh = h - (cy + ch);
    CCRect topLeft(0, 0, cx, cy), top(cx, 0, cw, cy), topRight(rx, 0, rw, cy);
    CCRect left(0, cy, cx, ch), centre(cx, cy, cw, ch), right(rx, cy, rw, ch);
    CCRect bottomLeft(0, by, cx, bh), bottom(cx, by, cw, bh), bottomRight(rx, by, rw, bh);
    CCRect* const rects[kPieceCount] = {&topLeft, &top,        &topRight, &left,       &centre,
                                        &right,   &bottomLeft, &bottom,   &bottomRight};

    // Unrotated, each piece only moves by the region's origin into texture coordinates: with the
    // region at (100, 200), topLeft becomes (100, 200, 10, 5).
    if (!rotated) {
        const CCAffineTransform t =
            CCAffineTransformTranslate(CCAffineTransformMakeIdentity(), rect.origin.x, rect.origin.y);
        for (CCRect* r : rects) {
            *r = CCRectApplyAffineTransform(*r, t);
        }
    } else {
        // The region is stored a quarter turn clockwise: each piece keeps
        // its upright size and takes the origin of its rotated image.
        CCAffineTransform t = CCAffineTransformTranslate(CCAffineTransformMakeIdentity(),
                                                         rect.origin.x + rect.size.height, rect.origin.y);
        // The translation to origin.x plus the region's height reaches the right edge of the
        // stored image, which is as wide as the region is high once turned.
        t = CCAffineTransformRotate(t, kHalfPi);
        for (CCRect* r : rects) {
            const CCRect mapped = CCRectApplyAffineTransform(*r, t);
            r->origin = mapped.origin;
        }
    }
    // Each piece is a sprite on the whole texture showing one rectangle; the rotated flag makes it
    // read that rectangle sideways.
    m_topLeft = newPiece(texture, topLeft, rotated);
    m_top = newPiece(texture, top, rotated);
    m_topRight = newPiece(texture, topRight, rotated);
    m_left = newPiece(texture, left, rotated);
    m_centre = newPiece(texture, centre, rotated);
    m_right = newPiece(texture, right, rotated);
    m_bottomLeft = newPiece(texture, bottomLeft, rotated);
    m_bottom = newPiece(texture, bottom, rotated);
    m_bottomRight = newPiece(texture, bottomRight, rotated);

    // Corners draw above edges, edges above the centre.
    m_scale9Image->addChild(m_centre, 0, kCentreTag);
    m_scale9Image->addChild(m_top, 1, kTopTag);
    m_scale9Image->addChild(m_bottom, 1, kBottomTag);
    m_scale9Image->addChild(m_left, 1, kLeftTag);
    m_scale9Image->addChild(m_right, 1, kRightTag);
    m_scale9Image->addChild(m_topLeft, 2, kTopLeftTag);
    m_scale9Image->addChild(m_topRight, 2, kTopRightTag);
    m_scale9Image->addChild(m_bottomLeft, 2, kBottomLeftTag);
    m_scale9Image->addChild(m_bottomRight, 2, kBottomRightTag);

    // Resets the content size to the region's size and raises the dirty flag.
    setContentSize(m_originalSize);
    // The batch node is this node's child, so the pieces draw with this node's transform.
    addChild(m_scale9Image);

    // The first build has nothing to re-apply. On later builds setOpacity and setColor, which need
    // the batch node set above, carry the stored values onto the new pieces.
    if (m_spritesGenerated) {
        setOpacity(opacity);
        setColor(color);
    }
    m_spritesGenerated = true;
    return true;
}

void CCScale9Sprite::updatePositions()
{
    // An empty sprite has no pieces to place; the nine are set and cleared together.
    if (!(m_topLeft && m_topRight && m_bottomRight && m_bottomLeft && m_centre)) {
        return;
    }
    const CCSize size = getContentSize();
    // The stretchable span is the content size minus the corners. A 90 x 60 region with default
    // thirds has 30 x 20 corners and centre; at content 150 x 100 the span is 90 x 60, both scales
    // are 3, the right column starts at x 120 and the top row at y 80.
    const float sizableWidth = size.width - m_topLeft->getContentSize().width - m_topRight->getContentSize().width;
    const float sizableHeight =
        size.height - m_topLeft->getContentSize().height - m_bottomRight->getContentSize().height;
    const float centreWidth = m_centre->getContentSize().width;
    const float centreHeight = m_centre->getContentSize().height;

    // A centre without width (or height) has nothing to stretch: it stays
    // unscaled and the far pieces still go to the node's edge.
    const float horizontalScale = centreWidth != 0 ? sizableWidth / centreWidth : 1.0f;
    const float verticalScale = centreHeight != 0 ? sizableHeight / centreHeight : 1.0f;
    m_centre->setScaleX(horizontalScale);
    m_centre->setScaleY(verticalScale);

    // Without a centre to scale, the span itself is the distance, so the far column and row still
    // end at the node's edge.
    const float rescaledWidth = centreWidth != 0 ? centreWidth * horizontalScale : sizableWidth;
    const float rescaledHeight = centreHeight != 0 ? centreHeight * verticalScale : sizableHeight;
    const float leftWidth = m_bottomLeft->getContentSize().width;
    const float bottomHeight = m_bottomLeft->getContentSize().height;

    // Anchoring at the lower-left corner makes each position the piece's corner, so scaling grows
    // up and to the right.
    for (CCSprite* piece : {m_bottomLeft, m_bottomRight, m_topLeft, m_topRight, m_left, m_right, m_top, m_bottom,
                            m_centre}) {
        piece->setAnchorPoint(CCPoint(0, 0));
    }
    // Node space has y up, so the bottom row, cut from the region's last rows, sits at y 0 and the
    // top row sits above the stretched middle.
    m_bottomLeft->setPosition(CCPoint(0, 0));
    m_bottomRight->setPosition(CCPoint(leftWidth + rescaledWidth, 0));
    m_topLeft->setPosition(CCPoint(0, bottomHeight + rescaledHeight));
    m_topRight->setPosition(CCPoint(leftWidth + rescaledWidth, bottomHeight + rescaledHeight));
    m_left->setPosition(CCPoint(0, bottomHeight));
    // Edges stretch along one axis only, by the centre's scale on that axis.
    m_left->setScaleY(verticalScale);
    m_right->setPosition(CCPoint(leftWidth + rescaledWidth, bottomHeight));
    m_right->setScaleY(verticalScale);
    m_bottom->setPosition(CCPoint(leftWidth, 0));
    m_bottom->setScaleX(horizontalScale);
    m_top->setPosition(CCPoint(leftWidth, bottomHeight + rescaledHeight));
    m_top->setScaleX(horizontalScale);
    m_centre->setPosition(CCPoint(leftWidth, bottomHeight));
}

// ---- Sizes and insets -----------------------------------------------------------

void CCScale9Sprite::setContentSize(const CCSize& size)
{
    // Layout waits for the next visit, so several size changes in one frame cost one layout.
    CCNode::setContentSize(size);
    m_positionsAreDirty = true;
}

void CCScale9Sprite::setPreferredSize(CCSize size)
{
    // Any rebuild resets m_preferredSize to the region's size.
    setContentSize(size);
    m_preferredSize = size;
}

void CCScale9Sprite::setCapInsets(CCRect capInsets)
{
    // Without an image nothing happens and the insets are not stored.
    if (!m_scale9Image) {
        return;
    }
    // The rebuild resets the content size to the region's, so the current size is saved and set
    // back.
    const CCSize contentSize = getContentSize();
    // Same batch node, region and rotation; only the insets change.
    updateWithBatchNode(m_scale9Image, m_spriteRect, m_spriteFrameRotated, capInsets);
    setContentSize(contentSize);
}

void CCScale9Sprite::updateCapInset()
{
    CCRect insets;
    // All four zero give a zero rectangle, the default thirds. With a 90 x 60 region and left 10,
    // top 5, right 30, bottom 15, the insets are (10, 5, 50, 40).
    if (m_insetLeft != 0 || m_insetTop != 0 || m_insetRight != 0 || m_insetBottom != 0) {
        // The cap insets are in the region's upright coordinates whether or
        // not the region is stored rotated, so one formula serves both.
        insets = CCRect(m_insetLeft, m_insetTop, m_spriteRect.size.width - m_insetLeft - m_insetRight,
                        m_spriteRect.size.height - m_insetTop - m_insetBottom);
    }
    setCapInsets(insets);
}

void CCScale9Sprite::setInsetLeft(float value)
{
    // Each setter rebuilds all nine pieces. Without an image the value is still stored and counts
    // in the next setter's insets.
    m_insetLeft = value;
    updateCapInset();
}

void CCScale9Sprite::setInsetTop(float value)
{
    m_insetTop = value;
    updateCapInset();
}

void CCScale9Sprite::setInsetRight(float value)
{
    m_insetRight = value;
    updateCapInset();
}

void CCScale9Sprite::setInsetBottom(float value)
{
    m_insetBottom = value;
    updateCapInset();
}

void CCScale9Sprite::setSpriteFrame(CCSpriteFrame* spriteFrame)
{
    if (!spriteFrame) {
        CCLog("CCScale9Sprite: no sprite frame to show; the sprite is left as it was");
        return;
    }
    // A new batch node over the frame's texture; the rebuild releases the old one.
    CCSpriteBatchNode* batchnode = CCSpriteBatchNode::createWithTexture(spriteFrame->getTexture(), kPieceCount);
    // Default thirds apply and the content size becomes the frame's region size; on failure the
    // margins and the old pieces stay as they were.
    if (!updateWithBatchNode(batchnode, spriteFrame->getRect(), spriteFrame->isRotated(), CCRect())) {
        return;
    }
    // Zero margins match the zero cap insets just used, so a later inset setter starts from none.
    m_insetLeft = m_insetTop = m_insetRight = m_insetBottom = 0;
}

CCScale9Sprite* CCScale9Sprite::resizableSpriteWithCapInsets(CCRect capInsets)
{
    if (!m_scale9Image) {
        CCLog("CCScale9Sprite: a sprite without an image can not be copied with other cap insets");
        return nullptr;
    }
    // The copy cuts its pieces into a batch node of its own: sharing this
    // sprite's would empty it of this sprite's pieces.
    CCSpriteBatchNode* batchnode = CCSpriteBatchNode::createWithTexture(m_scale9Image->getTexture(), kPieceCount);
    if (!batchnode) {
        return nullptr;
    }
    // The copy gets this sprite's region and rotation; make deletes it if initialisation fails.
    return make([&](CCScale9Sprite* s) {
        return s->initWithBatchNode(batchnode, m_spriteRect, m_spriteFrameRotated, capInsets);
    });
}

void CCScale9Sprite::visit()
{
    // Layout runs here, before CCNodeRGBA::visit draws the children. The flag is cleared so later
    // frames skip layout until the size or the pieces change.
    if (m_positionsAreDirty) {
        updatePositions();
        m_positionsAreDirty = false;
    }
    CCNodeRGBA::visit();
}

// ---- Colour and opacity -----------------------------------------------------------

namespace {

template <class F>
void forEachRGBAPiece(CCSpriteBatchNode* batch, F apply)
{
    CCObject* child = nullptr;
    CCARRAY_FOREACH(batch->getChildren(), child)
    {
        // Only children that take colour and opacity are touched; others are skipped.
        if (CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(child)) {
            apply(rgba);
        }
    }
}

} // namespace

void CCScale9Sprite::setOpacity(unsigned char opacity)
{
    // Without an image nothing changes, not even the stored value.
    if (!m_scale9Image) {
        return;
    }
    m_opacity = opacity;
    // The value goes to each piece in the batch node.
    forEachRGBAPiece(m_scale9Image, [opacity](CCRGBAProtocol* p) { p->setOpacity(opacity); });
}

void CCScale9Sprite::updateDisplayedOpacity(unsigned char parentOpacity)
{
    // After the base update, the parent's opacity goes to the pieces and is stored as this
    // sprite's own, so getOpacity then answers the parent's value.
    CCNodeRGBA::updateDisplayedOpacity(parentOpacity);
    setOpacity(parentOpacity);
}

void CCScale9Sprite::setColor(const ccColor3B& color)
{
    if (!m_scale9Image) {
        return;
    }
    m_color = color;
    forEachRGBAPiece(m_scale9Image, [&color](CCRGBAProtocol* p) { p->setColor(color); });
}

void CCScale9Sprite::updateDisplayedColor(const ccColor3B& parentColor)
{
    // As with opacity, the parent's colour becomes this sprite's stored colour.
    CCNodeRGBA::updateDisplayedColor(parentColor);
    setColor(parentColor);
}

void CCScale9Sprite::setOpacityModifyRGB(bool value)
{
    if (!m_scale9Image) {
        return;
    }
    m_opacityModifyRGB = value;
    forEachRGBAPiece(m_scale9Image, [value](CCRGBAProtocol* p) { p->setOpacityModifyRGB(value); });
}

} // namespace extension
} // namespace engine
