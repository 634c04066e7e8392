/*
 * Tile-grid effects, each driven the same way: create() builds and initialises the action, and
 * update(time) rewrites the target grid's tiles, or for CCPageTurn3D its vertices. Every update
 * starts again from the untouched original tiles or vertices, so no effect builds up from frame to
 * frame. Helpers in the anonymous namespace share the per-coordinate offsets and the seeded
 * shuffle. CCShuffleTiles and CCTurnOffTiles build a shuffled tile order in startWithTarget and do
 * nothing in update until it exists, while the split actions read the window size at start. The
 * fade-out subclasses override testFunc, and CCFadeOutUpTiles also transformTile; they rely on the
 * update of CCFadeOutTRTiles.
 */
#include "engine/actions/CCActionTiledGrid.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "engine/CCDirector.h"
#include "engine/actions/CCGridActionMath.h"
#include "engine/base/CCAutoreleased.h"
#include "engine/effects/CCGrid.h"
#include "engine/platform/CCCommon.h"
#include "engine/support/CCAngles.h"

namespace engine {

namespace {

// Passed as the seed, it leaves srand() uncalled, so the order carries on from the C library's
// current sequence.
const unsigned int kNoSeed = 0xffffffffu;

// Offsets every corner coordinate of a quad, in the order x, y, then z.
void shakeQuad(ccQuad3& q, int range, bool z)
{
    // Each coordinate gets its own shakeOffset(range) call in this fixed order: eight calls per
    // quad without z, twelve with it.
    q.bl.x += shakeOffset(range);
    q.br.x += shakeOffset(range);
    q.tl.x += shakeOffset(range);
    q.tr.x += shakeOffset(range);
    q.bl.y += shakeOffset(range);
    q.br.y += shakeOffset(range);
    q.tl.y += shakeOffset(range);
    q.tr.y += shakeOffset(range);
    if (z) {
        q.bl.z += shakeOffset(range);
        q.br.z += shakeOffset(range);
        q.tl.z += shakeOffset(range);
        q.tr.z += shakeOffset(range);
    }
}

// The Fisher-Yates shuffle of the tile effects, from the C library's
// sequence.
void shuffleOrder(unsigned int* pArray, unsigned int nLen)
{
    // i counts down as an int, so a length of 0 skips the loop. Each j lies in 0..i; for example,
    // with nLen 3 and rand() returning 7 at i = 2, j = 7 % 3 = 1 and entries 2 and 1 swap.
    for (int i = static_cast<int>(nLen) - 1; i >= 0; i--) {
        unsigned int j = static_cast<unsigned int>(rand()) % (i + 1);
        std::swap(pArray[i], pArray[j]);
    }
}

// 0, 1, ... count - 1 shuffled, after reseeding unless the seed has all
// bits set.
unsigned int* shuffledOrder(unsigned int seed, unsigned int count)
{
    if (seed != kNoSeed) {
        srand(seed);
    }
    // At least one element is allocated, so even a zero count returns a non-null array that the
    // callers can delete[].
    unsigned int* order = new unsigned int[count > 0 ? count : 1];
    for (unsigned int k = 0; k < count; ++k) {
        order[k] = k;
    }
    shuffleOrder(order, count);
    return order;
}

// The number of tiles of a grid size, 0 for a grid without cells.
unsigned int tileCount(const CCSize& size)
{
    return gridCells(size.width) * gridCells(size.height);
}

} // namespace

// ---- Shaky and shattered tiles -----------------------------------------

CCShakyTiles3D* CCShakyTiles3D::create(float duration, const CCSize& gridSize, int nRange, bool bShakeZ)
{
    CCShakyTiles3D* p = new CCShakyTiles3D();
    return autoreleasedOrReleased(p, p->initWithDuration(duration, gridSize, nRange, bShakeZ));
}

bool CCShakyTiles3D::initWithDuration(float duration, const CCSize& gridSize, int nRange, bool bShakeZ)
{
    if (!CCTiledGrid3DAction::initWithDuration(duration, gridSize)) {
        return false;
    }
    m_nRandrange = nRange;
    m_bShakeZ = bShakeZ;
    return true;
}

CCObject* CCShakyTiles3D::copyWithZone(CCZone* pZone)
{
    CCShakyTiles3D* pCopy = actionCopyTarget<CCShakyTiles3D>(pZone);
    CCZone zone(pCopy);
    CCGridAction::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_sGridSize, m_nRandrange, m_bShakeZ);
    return pCopy;
}

void CCShakyTiles3D::update(float time)
{
    CC_UNUSED_PARAM(time);
    // A range of zero or less returns early, leaving whatever the tiles last held.
    if (m_nRandrange <= 0 || !grid()) {
        return;
    }
    for (unsigned int i = 0; i < gridCells(m_sGridSize.width); ++i) {
        for (unsigned int j = 0; j < gridCells(m_sGridSize.height); ++j) {
            CCPoint pos(static_cast<float>(i), static_cast<float>(j));
            // Shakes the original quad, not the last frame's result, so offsets never add up over
            // the duration.
            ccQuad3 coords = originalTile(pos);
            shakeQuad(coords, m_nRandrange, m_bShakeZ);
            setTile(pos, coords);
        }
    }
}

CCShatteredTiles3D* CCShatteredTiles3D::create(float duration, const CCSize& gridSize, int nRange, bool bShatterZ)
{
    CCShatteredTiles3D* p = new CCShatteredTiles3D();
    return autoreleasedOrReleased(p, p->initWithDuration(duration, gridSize, nRange, bShatterZ));
}

bool CCShatteredTiles3D::initWithDuration(float duration, const CCSize& gridSize, int nRange, bool bShatterZ)
{
    if (!CCTiledGrid3DAction::initWithDuration(duration, gridSize)) {
        return false;
    }
    m_bOnce = false;
    m_nRandrange = nRange;
    m_bShatterZ = bShatterZ;
    return true;
}

CCObject* CCShatteredTiles3D::copyWithZone(CCZone* pZone)
{
    CCShatteredTiles3D* pCopy = actionCopyTarget<CCShatteredTiles3D>(pZone);
    CCZone zone(pCopy);
    CCGridAction::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_sGridSize, m_nRandrange, m_bShatterZ);
    return pCopy;
}

void CCShatteredTiles3D::update(float time)
{
    CC_UNUSED_PARAM(time);
    // Shatters once, on the first update that finds a grid, and leaves the tiles as they are for
    // the rest of the duration.
    if (m_bOnce || !grid()) {
        return;
    }
    if (m_nRandrange > 0) {
        for (unsigned int i = 0; i < gridCells(m_sGridSize.width); ++i) {
            for (unsigned int j = 0; j < gridCells(m_sGridSize.height); ++j) {
                CCPoint pos(static_cast<float>(i), static_cast<float>(j));
                ccQuad3 coords = originalTile(pos);
                shakeQuad(coords, m_nRandrange, m_bShatterZ);
                setTile(pos, coords);
            }
        }
    }
    // Set even when the range is zero or less, so such an action never touches the tiles.
    m_bOnce = true;
}

// ---- CCShuffleTiles -----------------------------------------------------

CCShuffleTiles::~CCShuffleTiles()
{
    freeArrays();
}

// Brings back the no-tiles state that update() checks for; calling it again on null arrays changes
// nothing, since delete[] of null does nothing.
void CCShuffleTiles::freeArrays()
{
    delete[] m_pTilesOrder;
    m_pTilesOrder = nullptr;
    delete[] m_pTiles;
    m_pTiles = nullptr;
    m_nTilesCount = 0;
}

CCShuffleTiles* CCShuffleTiles::create(float duration, const CCSize& gridSize, unsigned int seed)
{
    CCShuffleTiles* p = new CCShuffleTiles();
    return autoreleasedOrReleased(p, p->initWithDuration(duration, gridSize, seed));
}

bool CCShuffleTiles::initWithDuration(float duration, const CCSize& gridSize, unsigned int seed)
{
    if (!CCTiledGrid3DAction::initWithDuration(duration, gridSize)) {
        return false;
    }
    m_nSeed = seed;
    // Drops arrays left from an earlier start, so a re-initialised action waits for
    // startWithTarget to build them again.
    freeArrays();
    return true;
}

CCObject* CCShuffleTiles::copyWithZone(CCZone* pZone)
{
    CCShuffleTiles* pCopy = actionCopyTarget<CCShuffleTiles>(pZone);
    CCZone zone(pCopy);
    CCGridAction::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_sGridSize, m_nSeed);
    return pCopy;
}

void CCShuffleTiles::shuffle(unsigned int* pArray, unsigned int nLen)
{
    shuffleOrder(pArray, nLen);
}

CCSize CCShuffleTiles::getDelta(const CCSize& pos)
{
    const unsigned int h = gridCells(m_sGridSize.height);
    // The tile's place in the column-major order that startWithTarget uses: with a height of 3,
    // tile (2, 1) is index 7.
    const unsigned int idx = static_cast<unsigned int>(pos.width * m_sGridSize.height + pos.height);
    // A zero height or an out-of-range index means no movement.
    if (h == 0 || idx >= m_nTilesCount) {
        return CCSize(0, 0);
    }
    const unsigned int n = m_pTilesOrder[idx];
    const float destX = static_cast<float>(n / h);
    // The shuffled entry names the destination tile in the same order: with a height of 3, n = 5
    // is tile (1, 2).
    const float destY = static_cast<float>(n % h);
    // Whole tiles, truncated toward zero: moving from (2, 1) to (1, 2) gives a delta of (-1, 1).
    return CCSize(static_cast<float>(static_cast<int>(destX - pos.width)),
                  static_cast<float>(static_cast<int>(destY - pos.height)));
}

void CCShuffleTiles::placeTile(const CCPoint& pos, Tile* t)
{
    CCTiledGrid3D* g = grid();
    if (!g) {
        return;
    }
    ccQuad3 coords = g->originalTile(pos);
    const CCPoint step = g->getStep();
    // The position, in tiles, becomes an offset in step units truncated toward zero: 0.5 tiles at
    // a step of 25 gives 12.
    const float dx = static_cast<float>(static_cast<int>(t->position.x * step.x));
    const float dy = static_cast<float>(static_cast<int>(t->position.y * step.y));
    coords.bl.x += dx;
    coords.br.x += dx;
    coords.tl.x += dx;
    coords.tr.x += dx;
    coords.bl.y += dy;
    coords.br.y += dy;
    coords.tl.y += dy;
    coords.tr.y += dy;
    g->setTile(pos, coords);
}

void CCShuffleTiles::startWithTarget(CCNode* pTarget)
{
    CCTiledGrid3DAction::startWithTarget(pTarget);
    // Frees arrays from an earlier start, so each run builds its tiles and order again.
    freeArrays();
    if (gridCells(m_sGridSize.height) == 0) {
        // No cells to shuffle; getDelta would divide by the height.
        CCLog("CCShuffleTiles: a grid of %g x %g cells has no tiles to shuffle", m_sGridSize.width,
              m_sGridSize.height);
        return;
    }
    const unsigned int count = tileCount(m_sGridSize);
    // The order is drawn anew at each start; with a fixed seed it comes out the same every time.
    m_pTilesOrder = shuffledOrder(m_nSeed, count);
    m_nTilesCount = count;
    m_pTiles = new Tile[count > 0 ? count : 1];
    Tile* tileArray = m_pTiles;
    // Tiles are laid out column by column, index i × height + j, the same order that getDelta
    // reads.
    for (unsigned int i = 0; i < gridCells(m_sGridSize.width); ++i) {
        for (unsigned int j = 0; j < gridCells(m_sGridSize.height); ++j) {
            tileArray->position = CCPoint(static_cast<float>(i), static_cast<float>(j));
            tileArray->startPosition = CCPoint(static_cast<float>(i), static_cast<float>(j));
            // Worked out once here; update() only scales it by time.
            tileArray->delta = getDelta(CCSize(static_cast<float>(i), static_cast<float>(j)));
            ++tileArray;
        }
    }
}

void CCShuffleTiles::update(float time)
{
    // Nothing to do before startWithTarget has built the tiles, or when the grid has no rows.
    if (!m_pTiles) {
        return;
    }
    Tile* tileArray = m_pTiles;
    for (unsigned int i = 0; i < gridCells(m_sGridSize.width); ++i) {
        for (unsigned int j = 0; j < gridCells(m_sGridSize.height); ++j) {
            // A fraction of the way to the destination: a delta of (-1, 1) at time 0.5 gives
            // (-0.5, 0.5) tiles.
            tileArray->position = CCPoint(tileArray->delta.width * time, tileArray->delta.height * time);
            placeTile(CCPoint(static_cast<float>(i), static_cast<float>(j)), tileArray);
            ++tileArray;
        }
    }
}

// ---- Fade-outs ----------------------------------------------------------

CCFadeOutTRTiles* CCFadeOutTRTiles::create(float duration, const CCSize& gridSize)
{
    CCFadeOutTRTiles* p = new CCFadeOutTRTiles();
    return autoreleasedOrReleased(p, p->initWithDuration(duration, gridSize));
}

float CCFadeOutTRTiles::testFunc(const CCSize& pos, float time)
{
    // n grows from nothing to the full grid over time. The ratio of the tile's index sum to n's
    // sum, raised to the 6th power, stays at 1 or more for tiles that n has not yet reached.
    // Example: 4 x 4 at time 0.5 gives a sum of 4; tile (1, 1) gives (2/4)^6 ≈ 0.016 and shrinks
    // almost away, while tile (3, 2) gives (5/4)^6 ≈ 3.8 and stays whole.
    CCPoint n = CCPoint(m_sGridSize.width, m_sGridSize.height) * time;
    // At time 0 the sum is 0; returning 1 keeps every tile whole instead of dividing by zero.
    if ((n.x + n.y) == 0.0f) {
        return 1.0f;
    }
    return powf((pos.width + pos.height) / (n.x + n.y), 6);
}

void CCFadeOutTRTiles::turnOnTile(const CCPoint& pos)
{
    setTile(pos, originalTile(pos));
}

void CCFadeOutTRTiles::turnOffTile(const CCPoint& pos)
{
    // A zeroed quad puts all four corners on the same point.
    ccQuad3 coords = {};
    setTile(pos, coords);
}

void CCFadeOutTRTiles::transformTile(const CCPoint& pos, float distance)
{
    CCTiledGrid3D* g = grid();
    if (!g) {
        return;
    }
    ccQuad3 coords = originalTile(pos);
    const CCPoint step = g->getStep();
    // Each corner moves toward the tile's centre by half a step times (1 - distance): at distance
    // 0.25 with a step 20 wide, the left corners move 7.5 right and the right corners 7.5 left.
    coords.bl.x += (step.x / 2) * (1.0f - distance);
    coords.bl.y += (step.y / 2) * (1.0f - distance);
    coords.br.x -= (step.x / 2) * (1.0f - distance);
    coords.br.y += (step.y / 2) * (1.0f - distance);
    coords.tl.x += (step.x / 2) * (1.0f - distance);
    coords.tl.y -= (step.y / 2) * (1.0f - distance);
    coords.tr.x -= (step.x / 2) * (1.0f - distance);
    coords.tr.y -= (step.y / 2) * (1.0f - distance);
    setTile(pos, coords);
}

void CCFadeOutTRTiles::update(float time)
{
    if (!grid()) {
        return;
    }
    for (unsigned int i = 0; i < gridCells(m_sGridSize.width); ++i) {
        for (unsigned int j = 0; j < gridCells(m_sGridSize.height); ++j) {
            CCPoint pos(static_cast<float>(i), static_cast<float>(j));
            float distance = testFunc(CCSize(pos.x, pos.y), time);
            // Exactly 0 turns the tile off, below 1 shrinks it, and 1 or more restores the
            // original; tile (0, 0) always gives 0 once time is above 0.
            if (distance == 0) {
                turnOffTile(pos);
            } else if (distance < 1) {
                transformTile(pos, distance);
            } else {
                turnOnTile(pos);
            }
        }
    }
}

CCObject* CCFadeOutTRTiles::copyWithZone(CCZone* pZone)
{
    CCFadeOutTRTiles* pCopy = actionCopyTarget<CCFadeOutTRTiles>(pZone);
    CCZone zone(pCopy);
    CCTiledGrid3DAction::copyWithZone(&zone);
    return pCopy;
}

CCFadeOutBLTiles* CCFadeOutBLTiles::create(float duration, const CCSize& gridSize)
{
    CCFadeOutBLTiles* p = new CCFadeOutBLTiles();
    return autoreleasedOrReleased(p, p->initWithDuration(duration, gridSize));
}

float CCFadeOutBLTiles::testFunc(const CCSize& pos, float time)
{
    // The reverse order: n shrinks from the full grid to nothing, so tiles with the largest index
    // sum go first. Example: 4 x 4 at time 0.5, tile (3, 2) gives (4/5)^6 ≈ 0.26; tile (0, 0) has
    // a zero sum and stays whole even at time 1.
    CCPoint n = CCPoint(m_sGridSize.width, m_sGridSize.height) * (1.0f - time);
    if ((pos.width + pos.height) == 0) {
        return 1.0f;
    }
    return powf((n.x + n.y) / (pos.width + pos.height), 6);
}

CCObject* CCFadeOutBLTiles::copyWithZone(CCZone* pZone)
{
    CCFadeOutBLTiles* pCopy = actionCopyTarget<CCFadeOutBLTiles>(pZone);
    CCZone zone(pCopy);
    CCFadeOutTRTiles::copyWithZone(&zone);
    return pCopy;
}

CCFadeOutUpTiles* CCFadeOutUpTiles::create(float duration, const CCSize& gridSize)
{
    CCFadeOutUpTiles* p = new CCFadeOutUpTiles();
    return autoreleasedOrReleased(p, p->initWithDuration(duration, gridSize));
}

float CCFadeOutUpTiles::testFunc(const CCSize& pos, float time)
{
    // Only the row counts: at a height of 8 and time 0.5, ny is 4, so row 2 gives (2/4)^6 ≈ 0.016
    // and row 5 gives (5/4)^6 ≈ 3.8, whole; row 0 goes off.
    float ny = m_sGridSize.height * time;
    if (ny == 0.0f) {
        return 1.0f;
    }
    return powf(pos.height / ny, 6);
}

void CCFadeOutUpTiles::transformTile(const CCPoint& pos, float distance)
{
    CCTiledGrid3D* g = grid();
    if (!g) {
        return;
    }
    ccQuad3 coords = originalTile(pos);
    const CCPoint step = g->getStep();
    // Only y moves: the bottom edge rises and the top edge drops by half a step times (1 -
    // distance), flattening the tile toward its middle.
    coords.bl.y += (step.y / 2) * (1.0f - distance);
    coords.br.y += (step.y / 2) * (1.0f - distance);
    coords.tl.y -= (step.y / 2) * (1.0f - distance);
    coords.tr.y -= (step.y / 2) * (1.0f - distance);
    setTile(pos, coords);
}

CCObject* CCFadeOutUpTiles::copyWithZone(CCZone* pZone)
{
    CCFadeOutUpTiles* pCopy = actionCopyTarget<CCFadeOutUpTiles>(pZone);
    CCZone zone(pCopy);
    CCFadeOutTRTiles::copyWithZone(&zone);
    return pCopy;
}

CCFadeOutDownTiles* CCFadeOutDownTiles::create(float duration, const CCSize& gridSize)
{
    CCFadeOutDownTiles* p = new CCFadeOutDownTiles();
    return autoreleasedOrReleased(p, p->initWithDuration(duration, gridSize));
}

float CCFadeOutDownTiles::testFunc(const CCSize& pos, float time)
{
    // ny shrinks from the grid height to 0, so higher rows go first: height 8 at time 0.75 gives
    // ny 2, and row 4 gives (2/4)^6 ≈ 0.016. Row 0 is always whole.
    float ny = m_sGridSize.height * (1.0f - time);
    if (pos.height == 0) {
        return 1.0f;
    }
    return powf(ny / pos.height, 6);
}

CCObject* CCFadeOutDownTiles::copyWithZone(CCZone* pZone)
{
    CCFadeOutDownTiles* pCopy = actionCopyTarget<CCFadeOutDownTiles>(pZone);
    CCZone zone(pCopy);
    CCFadeOutUpTiles::copyWithZone(&zone);
    return pCopy;
}

// ---- CCTurnOffTiles -----------------------------------------------------

CCTurnOffTiles::~CCTurnOffTiles()
{
    delete[] m_pTilesOrder;
}

CCTurnOffTiles* CCTurnOffTiles::create(float duration, const CCSize& gridSize)
{
    return create(duration, gridSize, 0);
}

CCTurnOffTiles* CCTurnOffTiles::create(float duration, const CCSize& gridSize, unsigned int seed)
{
    CCTurnOffTiles* p = new CCTurnOffTiles();
    return autoreleasedOrReleased(p, p->initWithDuration(duration, gridSize, seed));
}

bool CCTurnOffTiles::initWithDuration(float duration, const CCSize& gridSize, unsigned int seed)
{
    if (!CCTiledGrid3DAction::initWithDuration(duration, gridSize)) {
        return false;
    }
    m_nSeed = seed;
    // Discards an order from an earlier start, so update() does nothing until the next
    // startWithTarget.
    delete[] m_pTilesOrder;
    m_pTilesOrder = nullptr;
    m_nTilesCount = 0;
    return true;
}

CCObject* CCTurnOffTiles::copyWithZone(CCZone* pZone)
{
    CCTurnOffTiles* pCopy = actionCopyTarget<CCTurnOffTiles>(pZone);
    CCZone zone(pCopy);
    CCGridAction::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_sGridSize, m_nSeed);
    return pCopy;
}

void CCTurnOffTiles::shuffle(unsigned int* pArray, unsigned int nLen)
{
    shuffleOrder(pArray, nLen);
}

void CCTurnOffTiles::turnOnTile(const CCPoint& pos)
{
    setTile(pos, originalTile(pos));
}

void CCTurnOffTiles::turnOffTile(const CCPoint& pos)
{
    ccQuad3 coords = {};
    setTile(pos, coords);
}

void CCTurnOffTiles::startWithTarget(CCNode* pTarget)
{
    CCTiledGrid3DAction::startWithTarget(pTarget);
    delete[] m_pTilesOrder;
    m_nTilesCount = tileCount(m_sGridSize);
    // Rebuilt at each start; a grid without cells still gets a one-element array, but the count
    // stays 0.
    m_pTilesOrder = shuffledOrder(m_nSeed, m_nTilesCount);
}

void CCTurnOffTiles::update(float time)
{
    const unsigned int h = gridCells(m_sGridSize.height);
    // Without rows, the tile index below could not be split into column and row; before the first
    // start there is no order to read.
    if (h == 0 || !m_pTilesOrder) {
        return;
    }
    // The first l entries of the shuffled order are off: 12 tiles at time 0.5 give l = 6, and at
    // time 1 all 12 are off.
    const unsigned int l = static_cast<unsigned int>(m_nTilesCount * time);
    for (unsigned int i = 0; i < m_nTilesCount; ++i) {
        const unsigned int t = m_pTilesOrder[i];
        // Split column-major: with h = 3, t = 7 is tile (2, 1).
        const CCPoint tilePos(static_cast<float>(t / h), static_cast<float>(t % h));
        if (i < l) {
            turnOffTile(tilePos);
        } else {
            // Every tile is rewritten each frame, so a lower time than the last brings tiles back.
            turnOnTile(tilePos);
        }
    }
}

// ---- Waves and jumps ----------------------------------------------------

CCWavesTiles3D* CCWavesTiles3D::create(float duration, const CCSize& gridSize, unsigned int waves, float amplitude)
{
    CCWavesTiles3D* p = new CCWavesTiles3D();
    return autoreleasedOrReleased(p, p->initWithDuration(duration, gridSize, waves, amplitude));
}

bool CCWavesTiles3D::initWithDuration(float duration, const CCSize& gridSize, unsigned int waves, float amplitude)
{
    if (!CCTiledGrid3DAction::initWithDuration(duration, gridSize)) {
        return false;
    }
    m_nWaves = waves;
    m_fAmplitude = amplitude;
    // Starts at 1, and copies start at 1 again because copyWithZone re-initialises them.
    m_fAmplitudeRate = 1.0f;
    return true;
}

CCObject* CCWavesTiles3D::copyWithZone(CCZone* pZone)
{
    CCWavesTiles3D* pCopy = actionCopyTarget<CCWavesTiles3D>(pZone);
    CCZone zone(pCopy);
    CCGridAction::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_sGridSize, m_nWaves, m_fAmplitude);
    return pCopy;
}

void CCWavesTiles3D::update(float time)
{
    CCTiledGrid3D* g = grid();
    if (!g) {
        return;
    }
    for (unsigned int i = 0; i < gridCells(m_sGridSize.width); ++i) {
        for (unsigned int j = 0; j < gridCells(m_sGridSize.height); ++j) {
            CCPoint pos(static_cast<float>(i), static_cast<float>(j));
            ccQuad3 coords = g->originalTile(pos);
            // All four corners get the same z, so each tile lifts flat. The phase runs through
            // m_nWaves full cycles as time goes from 0 to 1, and adds the tile's bottom-left x + y
            // times 0.01 so that neighbours are offset.
            float z = sinf(((time * kPi) * static_cast<float>(m_nWaves)) * 2 + (coords.bl.y + coords.bl.x) * 0.01f) *
                      m_fAmplitude * m_fAmplitudeRate;
            coords.bl.z = coords.br.z = coords.tl.z = coords.tr.z = z;
            g->setTile(pos, coords);
        }
    }
}

CCJumpTiles3D* CCJumpTiles3D::create(float duration, const CCSize& gridSize, unsigned int numberOfJumps,
                                     float amplitude)
{
    CCJumpTiles3D* p = new CCJumpTiles3D();
    return autoreleasedOrReleased(p, p->initWithDuration(duration, gridSize, numberOfJumps, amplitude));
}

bool CCJumpTiles3D::initWithDuration(float duration, const CCSize& gridSize, unsigned int numberOfJumps,
                                     float amplitude)
{
    if (!CCTiledGrid3DAction::initWithDuration(duration, gridSize)) {
        return false;
    }
    m_nJumps = numberOfJumps;
    m_fAmplitude = amplitude;
    m_fAmplitudeRate = 1.0f;
    return true;
}

CCObject* CCJumpTiles3D::copyWithZone(CCZone* pZone)
{
    CCJumpTiles3D* pCopy = actionCopyTarget<CCJumpTiles3D>(pZone);
    CCZone zone(pCopy);
    CCGridAction::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_sGridSize, m_nJumps, m_fAmplitude);
    return pCopy;
}

void CCJumpTiles3D::update(float time)
{
    CCTiledGrid3D* g = grid();
    if (!g) {
        return;
    }
    const float jumps = static_cast<float>(m_nJumps);
    const float sinz = sinf(((time * kPi) * jumps) * 2) * m_fAmplitude * m_fAmplitudeRate;
    // sin(π(2jt + 1)) equals −sin(2πjt), so sinz2 is always the negative of sinz; both make
    // m_nJumps cycles over the duration.
    const float sinz2 = sinf(kPi * ((jumps * time) * 2 + 1)) * m_fAmplitude * m_fAmplitudeRate;
    for (unsigned int i = 0; i < gridCells(m_sGridSize.width); ++i) {
        for (unsigned int j = 0; j < gridCells(m_sGridSize.height); ++j) {
            CCPoint pos(static_cast<float>(i), static_cast<float>(j));
            ccQuad3 coords = g->originalTile(pos);
            // A checkerboard: tiles with even i + j take sinz and the others sinz2, so neighbours
            // move opposite ways; dz is added to the original z, not set.
            const float dz = ((i + j) % 2 == 0) ? sinz : sinz2;
            coords.bl.z += dz;
            coords.br.z += dz;
            coords.tl.z += dz;
            coords.tr.z += dz;
            g->setTile(pos, coords);
        }
    }
}

// ---- Splits -------------------------------------------------------------

CCSplitRows* CCSplitRows::create(float duration, unsigned int nRows)
{
    CCSplitRows* p = new CCSplitRows();
    return autoreleasedOrReleased(p, p->initWithDuration(duration, nRows));
}

bool CCSplitRows::initWithDuration(float duration, unsigned int nRows)
{
    m_nRows = nRows;
    // The grid is one column by nRows rows, and m_nRows is kept for copies.
    return CCTiledGrid3DAction::initWithDuration(duration, CCSize(1, static_cast<float>(nRows)));
}

CCObject* CCSplitRows::copyWithZone(CCZone* pZone)
{
    CCSplitRows* pCopy = actionCopyTarget<CCSplitRows>(pZone);
    CCZone zone(pCopy);
    CCGridAction::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_nRows);
    return pCopy;
}

void CCSplitRows::startWithTarget(CCNode* pTarget)
{
    CCTiledGrid3DAction::startWithTarget(pTarget);
    // Read once at start; a later change of window size does not reach a running action.
    m_winSize = CCDirector::sharedDirector()->getWinSizeInPixels();
}

void CCSplitRows::update(float time)
{
    CCTiledGrid3D* g = grid();
    if (!g) {
        return;
    }
    for (unsigned int j = 0; j < gridCells(m_sGridSize.height); ++j) {
        CCPoint pos(0, static_cast<float>(j));
        ccQuad3 coords = g->originalTile(pos);
        // Even rows slide toward negative x and odd rows toward positive x, by the full window
        // width at time 1: at time 0.5 in a 960-pixel window, dx is ±480.
        const float direction = (j % 2 == 0) ? -1.0f : 1.0f;
        const float dx = direction * m_winSize.width * time;
        coords.bl.x += dx;
        coords.br.x += dx;
        coords.tl.x += dx;
        coords.tr.x += dx;
        g->setTile(pos, coords);
    }
}

CCSplitCols* CCSplitCols::create(float duration, unsigned int nCols)
{
    CCSplitCols* p = new CCSplitCols();
    return autoreleasedOrReleased(p, p->initWithDuration(duration, nCols));
}

bool CCSplitCols::initWithDuration(float duration, unsigned int nCols)
{
    m_nCols = nCols;
    // The grid is nCols columns by one row, and m_nCols is kept for copies.
    return CCTiledGrid3DAction::initWithDuration(duration, CCSize(static_cast<float>(nCols), 1));
}

CCObject* CCSplitCols::copyWithZone(CCZone* pZone)
{
    CCSplitCols* pCopy = actionCopyTarget<CCSplitCols>(pZone);
    CCZone zone(pCopy);
    CCGridAction::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_nCols);
    return pCopy;
}

void CCSplitCols::startWithTarget(CCNode* pTarget)
{
    CCTiledGrid3DAction::startWithTarget(pTarget);
    m_winSize = CCDirector::sharedDirector()->getWinSizeInPixels();
}

void CCSplitCols::update(float time)
{
    CCTiledGrid3D* g = grid();
    if (!g) {
        return;
    }
    for (unsigned int i = 0; i < gridCells(m_sGridSize.width); ++i) {
        CCPoint pos(static_cast<float>(i), 0);
        ccQuad3 coords = g->originalTile(pos);
        // Even columns slide toward negative y and odd columns toward positive y, by window height
        // × time.
        const float direction = (i % 2 == 0) ? -1.0f : 1.0f;
        const float dy = direction * m_winSize.height * time;
        coords.bl.y += dy;
        coords.br.y += dy;
        coords.tl.y += dy;
        coords.tr.y += dy;
        g->setTile(pos, coords);
    }
}

// ---- CCPageTurn3D -------------------------------------------------------

CCPageTurn3D* CCPageTurn3D::create(float duration, const CCSize& gridSize)
{
    CCPageTurn3D* p = new CCPageTurn3D();
    return autoreleasedOrReleased(p, p->initWithDuration(duration, gridSize));
}

CCObject* CCPageTurn3D::copyWithZone(CCZone* pZone)
{
    CCPageTurn3D* pCopy = actionCopyTarget<CCPageTurn3D>(pZone);
    CCZone zone(pCopy);
    CCGrid3DAction::copyWithZone(&zone);
    return pCopy;
}

void CCPageTurn3D::update(float time)
{
    CCGrid3D* g = grid();
    if (!g) {
        return;
    }
    // tt stays 0 until time 0.25, so ay stays at -100 for the first quarter; at time 0.75, tt =
    // 0.5, deltaAy = 125 and ay = -225.
    const float tt = std::max(0.0f, time - 0.25f);
    const float deltaAy = (tt * tt * 500);
    const float ay = -100 - deltaAy;

    // theta falls from π/2 at time 0 to 0 at time 1 along the square root of time: at time 0.25,
    // theta = π/2 − π/4 = π/4.
    const float deltaTheta = -kHalfPi * sqrtf(time);
    const float theta = kHalfPi + deltaTheta;
    // At the very end the cone closes (sin(theta) = 0) and the formulas
    // divide by it; the smallest positive sine gives the limit picture: the
    // page flat on the far side.
    const float sinTheta = std::max(sinf(theta), FLT_EPSILON);
    const float cosTheta = cosf(theta);

    // Vertices, not tiles: each row and column has one more vertex than cells, hence <=.
    for (unsigned int i = 0; i <= gridCells(m_sGridSize.width); ++i) {
        for (unsigned int j = 0; j <= gridCells(m_sGridSize.height); ++j) {
            CCPoint pos(static_cast<float>(i), static_cast<float>(j));
            ccVertex3F p = g->originalVertex(pos);

            // R is the vertex's distance from the point (0, ay); alpha is its angle from the y
            // axis, and beta spreads that angle over the cone.
            const float R = sqrtf((p.x * p.x) + ((p.y - ay) * (p.y - ay)));
            const float r = R * sinTheta;
            // The sine is clamped to [-1, 1] so that rounding cannot push asinf outside its
            // domain; a vertex at the point itself gets 0.
            const float alpha = R > 0 ? asinf(std::min(1.0f, std::max(-1.0f, p.x / R))) : 0.0f;
            const float beta = alpha / sinTheta;
            const float cosBeta = cosf(beta);

            // Compared in double against kPiDouble.
            if (static_cast<double>(beta) <= kPiDouble) {
                p.x = (r * sinf(beta));
            } else {
                // Wrapped past the cone.
                p.x = 0;
            }
            // At time 0, sin θ = 1 and β = α, so a vertex above ay keeps its x and y; cosTheta is
            // 0 there, so z comes out 0 and the clamp below lifts it to 0.5.
            p.y = (R + ay - (r * (1 - cosBeta) * sinTheta));
            p.z = (r * (1 - cosBeta) * cosTheta) / 7;
            // The page never sinks under the page below.
            if (p.z < 0.5f) {
                p.z = 0.5f;
            }
            g->setVertex(pos, p);
        }
    }
}

} // namespace engine
