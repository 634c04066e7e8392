#pragma once

// Effects that move the vertices of a mesh grid: waves in depth, page flips
// about either axis, a lens bulge, a ripple, random shaking, a liquid
// wobble, planar waves and a twirl. Every update recomputes the vertices
// from the grid's rest vertices, so no error builds up from frame to frame.
// The effects with an amplitude multiply it by their amplitude rate (1 from
// creation), which the amplitude wrappers drive.
//
// The shaking effect draws from the C library's one rand() sequence.

#include "engine/actions/CCActionGrid.h"

namespace engine {

// An action below with a set-up of its own names the base's initWithDuration
// privately: the base's grid-only set-up stays out of the action's interface.

class CCWaves3D : public CCGrid3DAction {
    using CCGrid3DAction::initWithDuration;
public:
    CCWaves3D() : m_nWaves(0), m_fAmplitude(0), m_fAmplitudeRate(1) {}
    static CCWaves3D* create(float duration, const CCSize& gridSize, unsigned int waves, float amplitude);
    bool initWithDuration(float duration, const CCSize& gridSize, unsigned int waves, float amplitude);

    float getAmplitude() const { return m_fAmplitude; }
    void setAmplitude(float fAmplitude) { m_fAmplitude = fAmplitude; }
    float getAmplitudeRate() override { return m_fAmplitudeRate; }
    void setAmplitudeRate(float fAmplitudeRate) override { m_fAmplitudeRate = fAmplitudeRate; }

    CCObject* copyWithZone(CCZone* pZone) override;
    void update(float time) override;

protected:
    unsigned int m_nWaves;
    float m_fAmplitude;
    float m_fAmplitudeRate;
};

// Turns the picture over about the vertical axis; the grid is 1 x 1.
class CCFlipX3D : public CCGrid3DAction {
    using CCGrid3DAction::initWithDuration;
public:
    static CCFlipX3D* create(float duration);
    virtual bool initWithDuration(float duration);
    // False for any grid size but 1 x 1.
    virtual bool initWithSize(const CCSize& gridSize, float duration);

    CCObject* copyWithZone(CCZone* pZone) override;
    void update(float time) override;
};

// Turns the picture over about the horizontal axis.
class CCFlipY3D : public CCFlipX3D {
public:
    static CCFlipY3D* create(float duration);
    CCObject* copyWithZone(CCZone* pZone) override;
    void update(float time) override;
};

// A bulge (or dent, when concave) of a radius around a centre; computed at
// the first update and again only when the centre moves.
class CCLens3D : public CCGrid3DAction {
    using CCGrid3DAction::initWithDuration;
public:
    CCLens3D() : m_fRadius(0), m_fLensEffect(0.7f), m_bConcave(false), m_bDirty(true) {}
    static CCLens3D* create(float duration, const CCSize& gridSize, const CCPoint& position, float radius);
    bool initWithDuration(float duration, const CCSize& gridSize, const CCPoint& position, float radius);

    float getLensEffect() const { return m_fLensEffect; }
    // Takes effect at the next recomputation.
    void setLensEffect(float fLensEffect) { m_fLensEffect = fLensEffect; }
    void setConcave(bool bConcave) { m_bConcave = bConcave; }
    const CCPoint& getPosition() const { return m_position; }
    // A centre within the float epsilon of the current one changes nothing.
    void setPosition(const CCPoint& position);

    CCObject* copyWithZone(CCZone* pZone) override;
    void update(float time) override;

protected:
    CCPoint m_position;
    float m_fRadius;
    float m_fLensEffect;
    bool m_bConcave;
    bool m_bDirty;
};

class CCRipple3D : public CCGrid3DAction {
    using CCGrid3DAction::initWithDuration;
public:
    CCRipple3D() : m_fRadius(0), m_nWaves(0), m_fAmplitude(0), m_fAmplitudeRate(1) {}
    static CCRipple3D* create(float duration, const CCSize& gridSize, const CCPoint& position, float radius,
                              unsigned int waves, float amplitude);
    bool initWithDuration(float duration, const CCSize& gridSize, const CCPoint& position, float radius,
                          unsigned int waves, float amplitude);

    const CCPoint& getPosition() const { return m_position; }
    void setPosition(const CCPoint& position) { m_position = position; }
    float getAmplitude() const { return m_fAmplitude; }
    void setAmplitude(float fAmplitude) { m_fAmplitude = fAmplitude; }
    float getAmplitudeRate() override { return m_fAmplitudeRate; }
    void setAmplitudeRate(float fAmplitudeRate) override { m_fAmplitudeRate = fAmplitudeRate; }

    CCObject* copyWithZone(CCZone* pZone) override;
    void update(float time) override;

protected:
    CCPoint m_position;
    float m_fRadius;
    unsigned int m_nWaves;
    float m_fAmplitude;
    float m_fAmplitudeRate;
};

// Random offsets in -range .. range - 1 on every vertex, afresh each frame.
// A range of 0 or less shakes nothing.
class CCShaky3D : public CCGrid3DAction {
    using CCGrid3DAction::initWithDuration;
public:
    CCShaky3D() : m_nRandrange(0), m_bShakeZ(false) {}
    static CCShaky3D* create(float duration, const CCSize& gridSize, int range, bool shakeZ);
    bool initWithDuration(float duration, const CCSize& gridSize, int range, bool shakeZ);

    CCObject* copyWithZone(CCZone* pZone) override;
    void update(float time) override;

protected:
    int m_nRandrange;
    bool m_bShakeZ;
};

// Moves the interior vertices in two crossing sine waves; the border stays.
class CCLiquid : public CCGrid3DAction {
    using CCGrid3DAction::initWithDuration;
public:
    CCLiquid() : m_nWaves(0), m_fAmplitude(0), m_fAmplitudeRate(1) {}
    static CCLiquid* create(float duration, const CCSize& gridSize, unsigned int waves, float amplitude);
    bool initWithDuration(float duration, const CCSize& gridSize, unsigned int waves, float amplitude);

    float getAmplitude() const { return m_fAmplitude; }
    void setAmplitude(float fAmplitude) { m_fAmplitude = fAmplitude; }
    float getAmplitudeRate() override { return m_fAmplitudeRate; }
    void setAmplitudeRate(float fAmplitudeRate) override { m_fAmplitudeRate = fAmplitudeRate; }

    CCObject* copyWithZone(CCZone* pZone) override;
    void update(float time) override;

protected:
    unsigned int m_nWaves;
    float m_fAmplitude;
    float m_fAmplitudeRate;
};

// Planar sine waves along x (vertical) and/or y (horizontal).
class CCWaves : public CCGrid3DAction {
    using CCGrid3DAction::initWithDuration;
public:
    CCWaves() : m_nWaves(0), m_fAmplitude(0), m_fAmplitudeRate(1), m_bVertical(false), m_bHorizontal(false) {}
    static CCWaves* create(float duration, const CCSize& gridSize, unsigned int waves, float amplitude,
                           bool horizontal, bool vertical);
    bool initWithDuration(float duration, const CCSize& gridSize, unsigned int waves, float amplitude,
                          bool horizontal, bool vertical);

    float getAmplitude() const { return m_fAmplitude; }
    void setAmplitude(float fAmplitude) { m_fAmplitude = fAmplitude; }
    float getAmplitudeRate() override { return m_fAmplitudeRate; }
    void setAmplitudeRate(float fAmplitudeRate) override { m_fAmplitudeRate = fAmplitudeRate; }

    CCObject* copyWithZone(CCZone* pZone) override;
    void update(float time) override;

protected:
    unsigned int m_nWaves;
    float m_fAmplitude;
    float m_fAmplitudeRate;
    bool m_bVertical;
    bool m_bHorizontal;
};

// Turns the vertices about a centre by an angle that grows with their
// distance from the middle of the grid.
class CCTwirl : public CCGrid3DAction {
    using CCGrid3DAction::initWithDuration;
public:
    CCTwirl() : m_nTwirls(0), m_fAmplitude(0), m_fAmplitudeRate(1) {}
    static CCTwirl* create(float duration, const CCSize& gridSize, CCPoint position, unsigned int twirls,
                           float amplitude);
    bool initWithDuration(float duration, const CCSize& gridSize, CCPoint position, unsigned int twirls,
                          float amplitude);

    const CCPoint& getPosition() const { return m_position; }
    void setPosition(const CCPoint& position) { m_position = position; }
    float getAmplitude() const { return m_fAmplitude; }
    void setAmplitude(float fAmplitude) { m_fAmplitude = fAmplitude; }
    float getAmplitudeRate() override { return m_fAmplitudeRate; }
    void setAmplitudeRate(float fAmplitudeRate) override { m_fAmplitudeRate = fAmplitudeRate; }

    CCObject* copyWithZone(CCZone* pZone) override;
    void update(float time) override;

protected:
    CCPoint m_position;
    unsigned int m_nTwirls;
    float m_fAmplitude;
    float m_fAmplitudeRate;
};

} // namespace engine
