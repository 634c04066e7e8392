#pragma once

// Shows part of a sprite's image as a progress display: a pie sector swept
// clockwise from twelve o'clock around a midpoint (radial), or a rectangle
// growing out of a midpoint along chosen axes (bar). The sprite is borrowed
// for its texture, quad corners, colour and blend function; it is not a
// child and is never visited.
//
// The vertex list is built when the percentage changes. It is dropped by a
// new sprite, type or reverse-progress flag (and shows again at the next
// percentage change); a new direction or midpoint rebuilds a list that is
// showing. Main thread only.

#include "engine/CCProtocols.h"
#include "engine/base_nodes/CCNode.h"

namespace engine {

class CCSprite;

typedef enum {
    // Sector from the midpoint.
    kCCProgressTimerTypeRadial,
    // Rectangle from the midpoint.
    kCCProgressTimerTypeBar,
} CCProgressTimerType;

class CCProgressTimer : public CCNodeRGBA, public CCCacheProtocol {
public:
    CCProgressTimer();
    ~CCProgressTimer() override;

    // Autoreleased; the sprite must not be null (refused with a log line).
    static CCProgressTimer* create(CCSprite* sp);
    bool initWithSprite(CCSprite* sp);

    CCProgressTimerType getType() { return m_eType; }
    float getPercentage() { return m_fPercentage; }
    CCSprite* getSprite() { return m_pSprite; }
    // Clamped to 0..100; a change rebuilds the geometry.
    void setPercentage(float fPercentage);
    void setSprite(CCSprite* pSprite);
    void setType(CCProgressTimerType type);
    // Radial: sweep counter-clockwise; bar: show the outside of the band.
    void setReverseProgress(bool reverse);
    void setReverseDirection(bool bReverseDir);
    bool isReverseDirection() { return m_bReverseDirection; }

    void draw() override;
    void setColor(const ccColor3B& color) override;
    const ccColor3B& getColor() override;
    unsigned char getOpacity() override;
    void setOpacity(unsigned char opacity) override;

    // Radial: the pivot; bar: where the bar grows from (0..1 of the sprite).
    virtual CCPoint getMidpoint();
    virtual void setMidpoint(CCPoint point);
    // Bar only: per axis, 1 = grows with the percentage, 0 = always full.
    virtual CCPoint getBarChangeRate() { return m_tBarChangeRate; }
    virtual void setBarChangeRate(CCPoint rate) { m_tBarChangeRate = rate; }

    void dispose() override;
    void restore() override;

    // The geometry drawn, for tests and tools.
    int getVertexDataCount() const { return m_nVertexDataCount; }
    const ccV2F_C4B_T2F* getVertexData() const { return m_pVertexData; }

protected:
    ccTex2F textureCoordFromAlphaPoint(CCPoint alpha);
    ccVertex2F vertexFromAlphaPoint(CCPoint alpha);
    void updateProgress();
    void updateBar();
    void updateRadial();
    void updateColor();
    CCPoint boundaryTexCoord(char index);
    // Frees the vertex list; with `rebuild`, a list that was showing is
    // built again at once.
    void dropVertexData(bool rebuild);

    CCProgressTimerType m_eType;
    float m_fPercentage;
    CCSprite* m_pSprite;
    int m_nVertexDataCount;
    ccV2F_C4B_T2F* m_pVertexData;
    CCPoint m_tMidpoint;
    CCPoint m_tBarChangeRate;
    bool m_bReverseDirection;
};

} // namespace engine
