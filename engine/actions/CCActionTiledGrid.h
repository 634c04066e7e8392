#pragma once

// Effects that move the independent tiles of a tiled grid: shaking,
// shattering, shuffling, fading out (towards a corner, up or down),
// switching off in random order, waves, jumps and splitting into rows or
// columns; and the page curl, which bends a mesh grid like a page being
// turned. Every update recomputes the tiles from the grid's rest tiles.
//
// Shaking and shattering draw from the C library's one rand() sequence;
// shuffling and turning off reseed it with their seed when they start
// (unless the seed has all bits set), so a seeded run repeats.

#include "engine/actions/CCActionGrid.h"

namespace engine {

// An action below with a set-up of its own names the base's initWithDuration
// privately: the base's grid-only set-up stays out of the action's interface.

// Random offsets in -range .. range - 1 on every tile corner, afresh each
// frame. A range of 0 or less shakes nothing.
class CCShakyTiles3D : public CCTiledGrid3DAction {
    using CCTiledGrid3DAction::initWithDuration;
public:
    CCShakyTiles3D() : m_nRandrange(0), m_bShakeZ(false) {}
    static CCShakyTiles3D* create(float duration, const CCSize& gridSize, int nRange, bool bShakeZ);
    virtual bool initWithDuration(float duration, const CCSize& gridSize, int nRange, bool bShakeZ);

    CCObject* copyWithZone(CCZone* pZone) override;
    void update(float time) override;

protected:
    int m_nRandrange;
    bool m_bShakeZ;
};

// Shakes the tiles once, at the first update, and leaves them so.
class CCShatteredTiles3D : public CCTiledGrid3DAction {
    using CCTiledGrid3DAction::initWithDuration;
public:
    CCShatteredTiles3D() : m_nRandrange(0), m_bOnce(false), m_bShatterZ(false) {}
    static CCShatteredTiles3D* create(float duration, const CCSize& gridSize, int nRange, bool bShatterZ);
    virtual bool initWithDuration(float duration, const CCSize& gridSize, int nRange, bool bShatterZ);

    CCObject* copyWithZone(CCZone* pZone) override;
    void update(float time) override;

protected:
    int m_nRandrange;
    bool m_bOnce;
    bool m_bShatterZ;
};

// One tile of a shuffle: where it is (in cells), its own cell, and how far
// it travels (in cells).
struct Tile {
    CCPoint position;
    CCPoint startPosition;
    CCSize delta;
};

// Every tile slides to the cell of another, in an order shuffled from the
// seed.
class CCShuffleTiles : public CCTiledGrid3DAction {
    using CCTiledGrid3DAction::initWithDuration;
public:
    CCShuffleTiles() : m_nSeed(0), m_nTilesCount(0), m_pTilesOrder(nullptr), m_pTiles(nullptr) {}
    ~CCShuffleTiles() override;
    static CCShuffleTiles* create(float duration, const CCSize& gridSize, unsigned int seed);
    virtual bool initWithDuration(float duration, const CCSize& gridSize, unsigned int seed);

    void shuffle(unsigned int* pArray, unsigned int nLen);
    // The travel of the tile of cell pos, in cells.
    CCSize getDelta(const CCSize& pos);
    void placeTile(const CCPoint& pos, Tile* t);
    // The cell whose tile comes to cell k of the loop order (for tests and
    // tools); 0 before the start.
    unsigned int tileOrderAt(unsigned int k) const { return k < m_nTilesCount ? m_pTilesOrder[k] : 0; }

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void update(float time) override;

protected:
    void freeArrays();

    unsigned int m_nSeed;
    unsigned int m_nTilesCount;
    unsigned int* m_pTilesOrder;
    Tile* m_pTiles;
};

// Fades the tiles out from the bottom left towards the top right: each
// shrinks to its centre and then vanishes.
class CCFadeOutTRTiles : public CCTiledGrid3DAction {
public:
    static CCFadeOutTRTiles* create(float duration, const CCSize& gridSize);

    // 0: off; below 1: shrunk by that much; 1 or more: whole.
    virtual float testFunc(const CCSize& pos, float time);
    virtual void transformTile(const CCPoint& pos, float distance);
    void turnOnTile(const CCPoint& pos);
    void turnOffTile(const CCPoint& pos);

    CCObject* copyWithZone(CCZone* pZone) override;
    void update(float time) override;
};

// From the top right towards the bottom left.
class CCFadeOutBLTiles : public CCFadeOutTRTiles {
public:
    static CCFadeOutBLTiles* create(float duration, const CCSize& gridSize);
    float testFunc(const CCSize& pos, float time) override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

// Row by row from the bottom up, each shrinking vertically.
class CCFadeOutUpTiles : public CCFadeOutTRTiles {
public:
    static CCFadeOutUpTiles* create(float duration, const CCSize& gridSize);
    float testFunc(const CCSize& pos, float time) override;
    void transformTile(const CCPoint& pos, float distance) override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

// Row by row from the top down.
class CCFadeOutDownTiles : public CCFadeOutUpTiles {
public:
    static CCFadeOutDownTiles* create(float duration, const CCSize& gridSize);
    float testFunc(const CCSize& pos, float time) override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

// Switches the tiles off one by one in an order shuffled from the seed.
class CCTurnOffTiles : public CCTiledGrid3DAction {
    using CCTiledGrid3DAction::initWithDuration;
public:
    CCTurnOffTiles() : m_nSeed(0), m_nTilesCount(0), m_pTilesOrder(nullptr) {}
    ~CCTurnOffTiles() override;
    static CCTurnOffTiles* create(float duration, const CCSize& gridSize);
    static CCTurnOffTiles* create(float duration, const CCSize& gridSize, unsigned int seed);
    virtual bool initWithDuration(float duration, const CCSize& gridSize, unsigned int seed);

    void shuffle(unsigned int* pArray, unsigned int nLen);
    void turnOnTile(const CCPoint& pos);
    void turnOffTile(const CCPoint& pos);
    // The k-th cell to go off (for tests and tools); 0 before the start.
    unsigned int tileOrderAt(unsigned int k) const { return k < m_nTilesCount ? m_pTilesOrder[k] : 0; }

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void update(float time) override;

protected:
    unsigned int m_nSeed;
    unsigned int m_nTilesCount;
    unsigned int* m_pTilesOrder;
};

// Lifts every tile to the height of a sine wave across the picture.
class CCWavesTiles3D : public CCTiledGrid3DAction {
    using CCTiledGrid3DAction::initWithDuration;
public:
    CCWavesTiles3D() : m_nWaves(0), m_fAmplitude(0), m_fAmplitudeRate(1) {}
    static CCWavesTiles3D* create(float duration, const CCSize& gridSize, unsigned int waves, float amplitude);
    virtual bool initWithDuration(float duration, const CCSize& gridSize, unsigned int waves, float amplitude);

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

// Tiles jump up and down, neighbours in opposite phase.
class CCJumpTiles3D : public CCTiledGrid3DAction {
    using CCTiledGrid3DAction::initWithDuration;
public:
    CCJumpTiles3D() : m_nJumps(0), m_fAmplitude(0), m_fAmplitudeRate(1) {}
    static CCJumpTiles3D* create(float duration, const CCSize& gridSize, unsigned int numberOfJumps,
                                 float amplitude);
    bool initWithDuration(float duration, const CCSize& gridSize, unsigned int numberOfJumps, float amplitude);

    float getAmplitude() const { return m_fAmplitude; }
    void setAmplitude(float fAmplitude) { m_fAmplitude = fAmplitude; }
    float getAmplitudeRate() override { return m_fAmplitudeRate; }
    void setAmplitudeRate(float fAmplitudeRate) override { m_fAmplitudeRate = fAmplitudeRate; }

    CCObject* copyWithZone(CCZone* pZone) override;
    void update(float time) override;

protected:
    unsigned int m_nJumps;
    float m_fAmplitude;
    float m_fAmplitudeRate;
};

// Even rows slide off to the left, odd rows to the right.
class CCSplitRows : public CCTiledGrid3DAction {
    using CCTiledGrid3DAction::initWithDuration;
public:
    CCSplitRows() : m_nRows(0) {}
    static CCSplitRows* create(float duration, unsigned int nRows);
    virtual bool initWithDuration(float duration, unsigned int nRows);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void update(float time) override;

protected:
    unsigned int m_nRows;
    CCSize m_winSize;
};

// Even columns slide off downwards, odd columns upwards.
class CCSplitCols : public CCTiledGrid3DAction {
    using CCTiledGrid3DAction::initWithDuration;
public:
    CCSplitCols() : m_nCols(0) {}
    static CCSplitCols* create(float duration, unsigned int nCols);
    virtual bool initWithDuration(float duration, unsigned int nCols);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void update(float time) override;

protected:
    unsigned int m_nCols;
    CCSize m_winSize;
};

// Curls a mesh grid like a page turned from its bottom-right corner.
class CCPageTurn3D : public CCGrid3DAction {
public:
    static CCPageTurn3D* create(float duration, const CCSize& gridSize);
    CCObject* copyWithZone(CCZone* pZone) override;
    void update(float time) override;
};

} // namespace engine
