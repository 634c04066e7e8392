#pragma once

// A resizable panel drawn from one image region. The region is cut into a
// 3 x 3 grid by a centre rectangle (the cap insets, in region coordinates
// with y down): the corners keep their size, the edges stretch along one
// axis and the centre along both, so the node can take any content size
// without distorting its borders. A zero cap-inset rectangle asks for the
// middle third in each direction.
//
// The nine pieces are plain sprites in one batch node of capacity 9, the
// node's only child, so the panel draws in one batched call. Piece
// positions and scales are recomputed lazily, at the next visit after a
// content-size change or a rebuild. A content size smaller than the
// corners gives the stretched pieces negative scales; a centre of zero
// width or height is left unstretched (there is nothing to stretch) and the
// far column or row still lands on the node's edge.
//
// Colour, opacity and opacity-modify-RGB are ignored (not even remembered)
// until the sprite has an image; a rebuild re-applies the colour and
// opacity of the pieces it replaces.
//
// Main (GL) thread only.

#include "engine/base/CCGeometry.h"
#include "engine/base/ccTypes.h"
#include "engine/base_nodes/CCNode.h"

namespace engine {

class CCSprite;
class CCSpriteBatchNode;
class CCSpriteFrame;

namespace extension {

class CCScale9Sprite : public CCNodeRGBA {
public:
    CCScale9Sprite();
    ~CCScale9Sprite() override;

    // Each answers an autoreleased sprite, or null when its initialiser
    // fails.
    static CCScale9Sprite* create();
    static CCScale9Sprite* create(const char* file, CCRect rect, CCRect capInsets);
    static CCScale9Sprite* create(const char* file, CCRect rect);
    static CCScale9Sprite* create(CCRect capInsets, const char* file);
    static CCScale9Sprite* create(const char* file);
    static CCScale9Sprite* createWithSpriteFrame(CCSpriteFrame* spriteFrame, CCRect capInsets);
    static CCScale9Sprite* createWithSpriteFrame(CCSpriteFrame* spriteFrame);
    static CCScale9Sprite* createWithSpriteFrameName(const char* spriteFrameName, CCRect capInsets);
    static CCScale9Sprite* createWithSpriteFrameName(const char* spriteFrameName);

    // An empty sprite (no image yet).
    bool init() override;

    virtual CCSize getOriginalSize() const { return m_originalSize; }
    virtual CCSize getPreferredSize() { return m_preferredSize; }
    // Sets the content size and remembers it.
    virtual void setPreferredSize(CCSize size);
    // The cap insets exactly as last given to a rebuild (zero: the default
    // thirds).
    virtual CCRect getCapInsets() { return m_capInsets; }
    // Rebuilds with new cap insets, keeping the content size. Nothing
    // without an image.
    virtual void setCapInsets(CCRect capInsets);
    // Margins one by one; each setter recomputes the cap insets from all
    // four (all four 0: the default thirds).
    virtual float getInsetLeft() { return m_insetLeft; }
    virtual void setInsetLeft(float value);
    virtual float getInsetTop() { return m_insetTop; }
    virtual void setInsetTop(float value);
    virtual float getInsetRight() { return m_insetRight; }
    virtual void setInsetRight(float value);
    virtual float getInsetBottom() { return m_insetBottom; }
    virtual void setInsetBottom(float value);

    // A null batch node leaves the sprite as it was and still succeeds;
    // otherwise the sprite is rebuilt on it and anchored at its centre.
    virtual bool initWithBatchNode(CCSpriteBatchNode* batchnode, CCRect rect, bool rotated, CCRect capInsets);
    virtual bool initWithBatchNode(CCSpriteBatchNode* batchnode, CCRect rect, CCRect capInsets);
    // An image file that can not be loaded gives an empty sprite (logged
    // by the texture cache).
    virtual bool initWithFile(const char* file, CCRect rect, CCRect capInsets);
    virtual bool initWithFile(const char* file, CCRect rect);
    virtual bool initWithFile(CCRect capInsets, const char* file);
    virtual bool initWithFile(const char* file);
    virtual bool initWithSpriteFrame(CCSpriteFrame* spriteFrame, CCRect capInsets);
    virtual bool initWithSpriteFrame(CCSpriteFrame* spriteFrame);
    // False when the shared sprite-frame cache holds no frame of the name.
    virtual bool initWithSpriteFrameName(const char* spriteFrameName, CCRect capInsets);
    virtual bool initWithSpriteFrameName(const char* spriteFrameName);

    // Replaces the nine pieces with new ones cut from the region `rect` of
    // the batch node's texture (its whole texture when rect is zero).
    virtual bool updateWithBatchNode(CCSpriteBatchNode* batchnode, CCRect rect, bool rotated, CCRect capInsets);
    // Rebuilds on the frame with default cap insets and resets the four
    // insets to 0.
    virtual void setSpriteFrame(CCSpriteFrame* spriteFrame);

    // A new autoreleased sprite of the same region (and orientation) with
    // other cap insets, on a batch node of its own over the same texture;
    // this sprite is left as it was. Null without an image.
    CCScale9Sprite* resizableSpriteWithCapInsets(CCRect capInsets);

    void setContentSize(const CCSize& size) override;
    void visit() override;

    unsigned char getOpacity() override { return m_opacity; }
    void setOpacity(unsigned char opacity) override;
    void updateDisplayedOpacity(unsigned char parentOpacity) override;
    const ccColor3B& getColor() override { return m_color; }
    void setColor(const ccColor3B& color) override;
    void updateDisplayedColor(const ccColor3B& parentColor) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override { return m_opacityModifyRGB; }

    // For inspection: the batch node (null before the first image) and the
    // effective centre rectangle in region coordinates.
    CCSpriteBatchNode* getBatchNode() const { return m_scale9Image; }
    CCRect getEffectiveCapInsets() const { return m_capInsetsInternal; }
    CCRect getSpriteRect() const { return m_spriteRect; }
    bool isSpriteFrameRotated() const { return m_spriteFrameRotated; }

protected:
    // Places and scales the nine pieces for the content size.
    void updatePositions();
    // Cap insets from the four insets, then setCapInsets.
    void updateCapInset();
    void releasePieces();

    CCSize m_originalSize;
    CCSize m_preferredSize;
    CCRect m_capInsets;
    float m_insetLeft = 0;
    float m_insetTop = 0;
    float m_insetRight = 0;
    float m_insetBottom = 0;
    bool m_spritesGenerated = false;
    CCRect m_spriteRect;
    bool m_spriteFrameRotated = false;
    CCRect m_capInsetsInternal;
    bool m_positionsAreDirty = false;

    CCSpriteBatchNode* m_scale9Image = nullptr;
    CCSprite* m_topLeft = nullptr;
    CCSprite* m_top = nullptr;
    CCSprite* m_topRight = nullptr;
    CCSprite* m_left = nullptr;
    CCSprite* m_centre = nullptr;
    CCSprite* m_right = nullptr;
    CCSprite* m_bottomLeft = nullptr;
    CCSprite* m_bottom = nullptr;
    CCSprite* m_bottomRight = nullptr;

    bool m_opacityModifyRGB = false;
    unsigned char m_opacity = 255;
    ccColor3B m_color;
};

} // namespace extension
} // namespace engine
