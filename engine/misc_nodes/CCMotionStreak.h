#pragma once

// A fading textured ribbon behind a moving point. Every frame the position
// last given to setPosition becomes a new ribbon point when it moved far
// enough; older points fade out over the fade time and are dropped; the
// ribbon is drawn as one triangle strip of constant width. The node itself
// stays at its parent's origin: setPosition feeds the ribbon, whose points
// live in the parent's space.
//
// A streak needs a texture: one without is refused at creation. Main thread
// only.

#include "engine/CCProtocols.h"
#include "engine/base_nodes/CCNode.h"

namespace engine {

class CCTexture2D;

class CCMotionStreak : public CCNodeRGBA, public CCTextureProtocol {
public:
    CCMotionStreak();
    ~CCMotionStreak() override;

    // Autoreleased, or null (logged) when the image gives no texture or the
    // fade is not positive.
    static CCMotionStreak* create(float fade, float minSeg, float stroke, const ccColor3B& color, const char* path);
    static CCMotionStreak* create(float fade, float minSeg, float stroke, const ccColor3B& color,
                                  CCTexture2D* texture);
    // minSeg -1 means stroke / 5. Points live `fade` seconds.
    bool initWithFade(float fade, float minSeg, float stroke, const ccColor3B& color, CCTexture2D* texture);

    // Sets the colour and writes it into every live vertex (alpha kept).
    void tintWithColor(ccColor3B colors);
    // Empties the ribbon.
    void reset();

    using CCNode::setPosition;
    // The next ribbon point; the node stays where it is.
    void setPosition(const CCPoint& position) override;
    void update(float delta) override;
    void draw() override;

    CCTexture2D* getTexture() override { return m_pTexture; }
    void setTexture(CCTexture2D* texture) override;
    void setBlendFunc(ccBlendFunc blendFunc) override { m_tBlendFunc = blendFunc; }
    ccBlendFunc getBlendFunc() override { return m_tBlendFunc; }

    // The ribbon's alpha comes only from the fading.
    unsigned char getOpacity() override { return 0; }
    void setOpacity(unsigned char opacity) override { (void)opacity; }
    void setOpacityModifyRGB(bool value) override { (void)value; }
    bool isOpacityModifyRGB() override { return false; }

    bool isFastMode() { return m_bFastMode; }
    void setFastMode(bool fastMode) { m_bFastMode = fastMode; }
    bool isStartingPositionInitialized() { return m_bStartingPositionInitialized; }
    void setStartingPositionInitialized(bool value) { m_bStartingPositionInitialized = value; }

    // For tests and tools.
    unsigned int getPointsCount() const { return m_uNuPoints; }
    unsigned int getMaxPoints() const { return m_uMaxPoints; }
    float getMinSegSquared() const { return m_fMinSeg; }
    const float* getPointStates() const { return m_pPointState; }
    const CCPoint* getPointVertexes() const { return m_pPointVertexes; }
    const ccVertex2F* getVertices() const { return m_pVertices; }
    const unsigned char* getColorPointer() const { return m_pColorPointer; }
    const ccTex2F* getTexCoords() const { return m_pTexCoords; }

private:
    void freeArrays();

    bool m_bFastMode;
    bool m_bStartingPositionInitialized;
    CCTexture2D* m_pTexture;
    ccBlendFunc m_tBlendFunc;
    CCPoint m_tPositionR;
    float m_fStroke;
    float m_fFadeDelta;
    float m_fMinSeg;
    unsigned int m_uMaxPoints;
    unsigned int m_uNuPoints;
    unsigned int m_uPreviousNuPoints;
    CCPoint* m_pPointVertexes;
    float* m_pPointState;
    ccVertex2F* m_pVertices;
    unsigned char* m_pColorPointer;
    ccTex2F* m_pTexCoords;
};

} // namespace engine
