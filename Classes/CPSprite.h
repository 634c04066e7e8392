#pragma once

// The pooled sprite the game makes for effects, icons and HUD pieces: an
// engine sprite taken from its object pool (see CPObjectPool.h), with a base
// scale that multiplies its own scale, and three shader modes: add colour
// (a colour added to every texel, animated by CPTintTo::createForAddColor),
// grey, and item colour (a second sprite's texture blended in). A mode
// survives texture changes and ends with another mode call or the pool's
// reset.
#include "Classes/CCAddColorProtocol.h"
#include "Classes/CPObjectPool.h"
#include "engine/sprite_nodes/CCSprite.h"

namespace engine {
class CCGLProgram;
class CCNode;
class CCTexture2D;
}

class CPSprite : public engine::CCSprite, public CCAddColorProtocol {
public:
    static constexpr CPPoolSlot kPoolSlot = kCPPoolSprite;

    ~CPSprite() override;

    // A sprite from the pool, initialised; null when the initialisation
    // fails (the sprite goes back to its pool at the next recycling step).
    static CPSprite* create();
    static CPSprite* create(const char* fileName);
    static CPSprite* createWithSpriteFrameName(const char* frameName);
    // Null for a null texture.
    static CPSprite* createWithTexture(engine::CCTexture2D* texture);

    // The own scale becomes the value; the engine scale (both axes, or the
    // one axis) becomes value x base scale.
    void setScale(float scale) override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    using engine::CCSprite::setScale;
    // A different base scale rescales both axes to base x own scale.
    void setBaseScale(float baseScale);
    float getBaseScale() const { return m_baseScale; }
    float getOwnScale() const { return m_ownScale; }

    // Grey off; the add-colour program of the current texture, when it has
    // the "uAddColor" uniform (otherwise the mode stays off and the program
    // as it was); the add colour back to (0,0,0).
    void setAddColorMode();
    bool isAddColorMode() const { return m_addColorLocation != -1; }
    // Add colour off; the grey program (on) or the plain one (off) of the
    // current texture.
    void setGrayColorMode(bool on);
    bool isGrayColorMode() const { return m_grayMode; }
    // Add colour and grey off; the blender (retained) is drawn into this
    // sprite through the item-colour program of its texture. Null removes
    // the blender.
    void addExtBlender(CPSprite* blender);
    CPSprite* getExtBlender() const { return m_blender; }

    // Grey mode on or off for every pooled sprite in the node's subtree
    // (the node included).
    static void enableGrayColorMode(engine::CCNode* node, bool on);

    // In a mode, the mode's program of the current texture instead.
    void setShaderProgram(engine::CCGLProgram* program) override;
    // A changed texture keeps the mode, with the program of its kind.
    void setTexture(engine::CCTexture2D* texture) override;
    void draw() override;

    // For the pool: a new sprite, initialised to the shared default texture
    // (null when that fails), and the reset that returns a sprite to the
    // state of a new one.
    static CPSprite* poolConstruct();
    void Reset();

private:
    CPSprite() = default;
    bool PoInit();
    // Sets the program on the node itself, bypassing the mode handling.
    void takeProgram(const char* key);

    int m_addColorLocation = -1;
    bool m_grayMode = false;
    float m_ownScale = 1;
    float m_baseScale = 1;
    CPSprite* m_blender = nullptr;
};

// The white flash of a pressed button or a shown item: the sprite, in
// add-colour mode, flashes white and back while it grows a little, then
// shrinks, fades out and removes itself; it is placed at the point on the
// running scene, above everything (z 10000). Nothing happens (logged) without
// a running scene.
void WhiteFlash(CPSprite* sprite, const engine::CCPoint& at);
