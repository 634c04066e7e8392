#pragma once

// A node drawing one textured quad: a rectangle of a texture (possibly
// stored rotated in a sheet), placed with an offset inside its untrimmed
// content size, optionally flipped, tinted by its displayed colour and
// opacity.
//
// Standalone, a sprite draws itself with its own texture. Below a sprite
// batch node it is in batch mode: it keeps its quad, in batch-node space,
// up to date in the batch node's texture atlas and the batch node draws all
// its sprites at once.
//
// The sprite remembers the name of its texture and takes part in texture
// dispose and restore: dispose() drops a texture known by name, draw()
// draws nothing without a texture, and restore() loads it again by name
// (an image file, or a sheet frame when the name ends in ":<frame name>").
// A texture with ETC1 alpha chooses the sprite's program and binds its
// alpha texture.
//
// Main (GL) thread only.

#include <string>

#include "engine/CCProtocols.h"
#include "engine/base/CCAffineTransform.h"
#include "engine/base/CCGeometry.h"
#include "engine/base/ccTypes.h"
#include "engine/base_nodes/CCNode.h"

namespace engine {

class CCSpriteBatchNode;
class CCSpriteFrame;
class CCTexture2D;
class CCTextureAtlas;

// The atlas index of a sprite that has no quad in an atlas.
const unsigned int kCCSpriteIndexNotInitialized = 0xffffffff;

class CCSprite : public CCNodeRGBA, public CCTextureProtocol, public CCCacheProtocol {
public:
    CCSprite();
    ~CCSprite() override;

    // Each answers an autoreleased sprite, or null when its init fails.
    static CCSprite* create();
    static CCSprite* create(const char* pszFileName);
    static CCSprite* create(const char* pszFileName, const CCRect& rect);
    static CCSprite* createWithTexture(CCTexture2D* pTexture);
    static CCSprite* createWithTexture(CCTexture2D* pTexture, const CCRect& rect);
    // Null for a null frame.
    static CCSprite* createWithSpriteFrame(CCSpriteFrame* pSpriteFrame);
    // Null when the sprite-frame cache has no frame of that name.
    static CCSprite* createWithSpriteFrameName(const char* pszSpriteFrameName);

    // No texture (the white 2 x 2 image) and a zero rect.
    bool init() override;
    virtual bool initWithTexture(CCTexture2D* pTexture);
    virtual bool initWithTexture(CCTexture2D* pTexture, const CCRect& rect);
    virtual bool initWithTexture(CCTexture2D* pTexture, const CCRect& rect, bool rotated);
    virtual bool initWithSpriteFrame(CCSpriteFrame* pSpriteFrame);
    // Logs "load sprite frame ( name ) failed" when the frame is not cached.
    virtual bool initWithSpriteFrameName(const char* pszSpriteFrameName);
    virtual bool initWithFile(const char* pszFilename);
    virtual bool initWithFile(const char* pszFilename, const CCRect& rect);

    // ---- Texture and blending --------------------------------------------
    // Standalone: a null texture becomes the white 2 x 2 image. In batch
    // mode nothing changes (the batch node's texture is drawn).
    void setTexture(CCTexture2D* texture) override;
    CCTexture2D* getTexture(void) override { return m_pobTexture; }
    void setBlendFunc(ccBlendFunc blendFunc) override { m_sBlendFunc = blendFunc; }
    ccBlendFunc getBlendFunc(void) override { return m_sBlendFunc; }
    // Premultiplied texture: (ONE, ONE_MINUS_SRC_ALPHA) and opacity
    // modifying RGB; otherwise (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) without.
    virtual void updateBlendFunc(void);
    // The name the texture is restored by; empty when there is none.
    const std::string& getTexname() const { return m_strTexname; }

    // ---- Batch mode --------------------------------------------------------
    virtual CCSpriteBatchNode* getBatchNode(void) { return m_pobBatchNode; }
    virtual void setBatchNode(CCSpriteBatchNode* pobSpriteBatchNode);
    CCTextureAtlas* getTextureAtlas(void) { return m_pobTextureAtlas; }
    void setTextureAtlas(CCTextureAtlas* pobTextureAtlas) { m_pobTextureAtlas = pobTextureAtlas; }
    unsigned int getAtlasIndex(void) { return m_uAtlasIndex; }
    void setAtlasIndex(unsigned int uAtlasIndex) { m_uAtlasIndex = uAtlasIndex; }
    virtual bool isDirty(void) { return m_bDirty; }
    virtual void setDirty(bool bDirty) { m_bDirty = bDirty; }
    virtual void setDirtyRecursively(bool bValue);
    virtual void setReorderChildDirtyRecursively(void);
    const CCAffineTransform& getTransformToBatch() const { return m_transformToBatch; }

    // ---- Rect and frames ---------------------------------------------------
    virtual void setTextureRect(const CCRect& rect);
    // Rect in points; the content size becomes untrimmedSize.
    virtual void setTextureRect(const CCRect& rect, bool rotated, const CCSize& untrimmedSize);
    virtual void setVertexRect(const CCRect& rect) { m_obRect = rect; }
    virtual void setTextureCoords(CCRect rect);
    const CCRect& getTextureRect(void) { return m_obRect; }
    bool isTextureRectRotated(void) { return m_bRectRotated; }
    const CCPoint& getOffsetPosition(void) { return m_obOffsetPosition; }
    // Shows the frame: its texture, rect, offset and original size; the
    // frame's texture file name becomes the sprite's name.
    virtual void setDisplayFrame(CCSpriteFrame* pNewFrame);
    virtual bool isFrameDisplayed(CCSpriteFrame* pFrame);
    // A new autoreleased frame of what the sprite shows.
    virtual CCSpriteFrame* displayFrame(void);
    // Shows frame `frameIndex` of the cached animation; nothing (logged)
    // when the animation is not cached or has no such frame.
    virtual void setDisplayFrameWithAnimationName(const char* animationName, int frameIndex);

    void setFlipX(bool bFlipX);
    bool isFlipX(void) { return m_bFlipX; }
    void setFlipY(bool bFlipY);
    bool isFlipY(void) { return m_bFlipY; }
    ccV3F_C4B_T2F_Quad getQuad(void) { return m_sQuad; }

    // ---- Texture dispose and restore -------------------------------------
    void dispose() override;
    void restore() override;

    // ---- Node overrides ----------------------------------------------------
    void setVertexZ(float fVertexZ) override;
    void setScaleX(float fScaleX) override;
    void setScaleY(float fScaleY) override;
    void setScale(float fScale) override;
    void setScale(float fScaleX, float fScaleY) override;
    void setPosition(const CCPoint& pos) override;
    void setSkewX(float sx) override;
    void setSkewY(float sy) override;
    void setAnchorPoint(const CCPoint& anchor) override;
    void setVisible(bool bVisible) override;
    void setRotation(float fRotation) override;
    void setRotationX(float fRotationX) override;
    void setRotationY(float fRotationY) override;
    void ignoreAnchorPointForPosition(bool value) override;
    using CCNode::addChild;
    void addChild(CCNode* pChild, int zOrder, int tag) override;
    void removeChild(CCNode* pChild, bool bCleanup) override;
    using CCNode::removeChild;
    void removeAllChildrenWithCleanup(bool bCleanup) override;
    void reorderChild(CCNode* pChild, int zOrder) override;
    void sortAllChildren() override;
    void draw(void) override;
    void updateTransform(void) override;

    // ---- Colour ------------------------------------------------------------
    void setOpacity(unsigned char opacity) override;
    void updateDisplayedOpacity(unsigned char parentOpacity) override;
    void setColor(const ccColor3B& color3) override;
    void updateDisplayedColor(const ccColor3B& parentColor) override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB(void) override { return m_bOpacityModifyRGB; }

    // Points the position, texture and colour attributes at a quad and draws
    // it as one strip (one draw call); the program, its uniforms, blend and
    // texture must be set.
    static void drawQuadStrip(const ccV3F_C4B_T2F_Quad& quad);

protected:
    void updateColor(void);
    // After a transform setter: in batch mode, marks the sprite (and its
    // children) for a new quad.
    void markTransformDirty();
    // Writes the quad's corners from the rect and offset (node space).
    void writeQuadPositions();
    // Draws the sprite's own quad with drawQuadStrip.
    void drawQuad() { drawQuadStrip(m_sQuad); }
    void takeTexname(CCTexture2D* texture);

    CCTextureAtlas* m_pobTextureAtlas;
    unsigned int m_uAtlasIndex;
    CCSpriteBatchNode* m_pobBatchNode;
    bool m_bDirty;
    bool m_bRecursiveDirty;
    bool m_bHasChildren;
    bool m_bShouldBeHidden;
    CCAffineTransform m_transformToBatch;
    ccBlendFunc m_sBlendFunc;
    CCTexture2D* m_pobTexture;
    CCRect m_obRect;
    bool m_bRectRotated;
    CCPoint m_obOffsetPosition;
    CCPoint m_obUnflippedOffsetPositionFromCenter;
    ccV3F_C4B_T2F_Quad m_sQuad;
    bool m_bOpacityModifyRGB;
    bool m_bFlipX;
    bool m_bFlipY;
    std::string m_strTexname;
};

} // namespace engine
