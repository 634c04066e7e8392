/*
 * Implements the mesh effects. Each create passes the new action and its init result to
 * autoreleasedOrReleased. Each init stores the effect's parameters on top of the grid size, and
 * each update first asks grid() and returns when the target holds no mesh of the action's size.
 * Updates rebuild vertices from originalVertex, so displacements never pile up across frames,
 * while a vertex an update skips keeps what was last written to it. The flips work on one 1 x 1
 * cell, and CCLens3D and CCShaky3D ignore t.
 */
#include "engine/actions/CCActionGrid3D.h"

#include <cmath>
#include <cstdlib>

#include "engine/actions/CCGridActionMath.h"
#include "engine/base/CCAutoreleased.h"
#include "engine/effects/CCGrid.h"
#include "engine/support/CCAngles.h"
#include "engine/support/CCPointExtension.h"

namespace engine {

namespace {

// The phase of a wave effect: 2 pi t n, in this order of operations.
float phase(float time, unsigned int n)
{
    // Example: t = 0.25 with 2 waves gives 0.25 * pi * 2 * 2 = pi.
    return ((time * kPi) * static_cast<float>(n)) * 2;
}

} // namespace

// ---- CCWaves3D ----------------------------------------------------------

CCWaves3D* CCWaves3D::create(float duration, const CCSize& gridSize, unsigned int waves, float amplitude)
{
    CCWaves3D* p = new CCWaves3D();
    return autoreleasedOrReleased(p, p->initWithDuration(duration, gridSize, waves, amplitude));
}

bool CCWaves3D::initWithDuration(float duration, const CCSize& gridSize, unsigned int waves, float amplitude)
{
    if (!CCGrid3DAction::initWithDuration(duration, gridSize)) {
        return false;
    }
    m_nWaves = waves;
    m_fAmplitude = amplitude;
    // The amplitude rate starts at 1, so the full amplitude applies until it is changed.
    m_fAmplitudeRate = 1.0f;
    return true;
}

CCObject* CCWaves3D::copyWithZone(CCZone* pZone)
{
    CCWaves3D* pCopy = actionCopyTarget<CCWaves3D>(pZone);
    CCZone zone(pCopy);
    CCGridAction::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_sGridSize, m_nWaves, m_fAmplitude);
    return pCopy;
}

void CCWaves3D::update(float time)
{
    CCGrid3D* g = grid();
    if (!g) {
        return;
    }
    // Bounds are inclusive, so index gridCells(...) itself is visited along each axis.
    for (unsigned int i = 0; i <= gridCells(m_sGridSize.width); ++i) {
        for (unsigned int j = 0; j <= gridCells(m_sGridSize.height); ++j) {
            CCPoint pos(static_cast<float>(i), static_cast<float>(j));
            // Reading the rest vertex each time makes the result depend only on t, not on earlier
            // frames.
            ccVertex3F v = g->originalVertex(pos);
            // Only z moves, and vertices on the same x + y diagonal share a phase. With phase pi,
            // a vertex at (0, 0) gets sin(pi) = 0 and keeps its z.
            v.z += sinf(phase(time, m_nWaves) + (v.x + v.y) * 0.01f) * m_fAmplitude * m_fAmplitudeRate;
            g->setVertex(pos, v);
        }
    }
}

// ---- Flips --------------------------------------------------------------

CCFlipX3D* CCFlipX3D::create(float duration)
{
    CCFlipX3D* p = new CCFlipX3D();
    return autoreleasedOrReleased(p, p->initWithDuration(duration));
}

bool CCFlipX3D::initWithDuration(float duration)
{
    // This init always uses a single 1 x 1 cell, whatever size might be wanted.
    return CCGridAction::initWithDuration(duration, CCSize(1, 1));
}

bool CCFlipX3D::initWithSize(const CCSize& gridSize, float duration)
{
    // Any size other than 1 x 1 fails the init, so a copy of a flip keeps the 1 x 1 grid.
    if (gridSize.width != 1 || gridSize.height != 1) {
        return false;
    }
    return CCGridAction::initWithDuration(duration, gridSize);
}

CCObject* CCFlipX3D::copyWithZone(CCZone* pZone)
{
    CCFlipX3D* pCopy = actionCopyTarget<CCFlipX3D>(pZone);
    CCZone zone(pCopy);
    CCGridAction::copyWithZone(&zone);
    pCopy->initWithSize(m_sGridSize, m_fDuration);
    return pCopy;
}

void CCFlipX3D::update(float time)
{
    CCGrid3D* g = grid();
    if (!g) {
        return;
    }
    // At t = 0 the angle is 0, so mx = 1 and mz = 0, which makes diffX and diffZ 0. At t = 1, mx =
    // 0, so diffX = x.
    const float angle = kPi * time;
    const float mz = sinf(angle);
    const float mx = cosf(angle / 2);

    ccVertex3F v0 = g->originalVertex(CCPoint(1, 1));
    ccVertex3F v1 = g->originalVertex(CCPoint(0, 0));
    float x;
    CCPoint a, b, c, d;
    // Picks the moving column. When (1,1) lies right of (0,0), column 0 becomes a, b and x comes
    // from (1,1). Otherwise the columns swap and x comes from (0,0).
    if (v0.x > v1.x) {
        a = CCPoint(0, 0);
        b = CCPoint(0, 1);
        c = CCPoint(1, 0);
        d = CCPoint(1, 1);
        x = v0.x;
    } else {
        a = CCPoint(1, 0);
        b = CCPoint(1, 1);
        c = CCPoint(0, 0);
        d = CCPoint(0, 1);
        x = v1.x;
    }
    const float diffX = x - x * mx;
    // Example with x = 100 at t = 0.5: mz = 1 and mx ≈ 0.707, so diffX ≈ 29.3 and diffZ =
    // |floor(25)| = 25.
    const float diffZ = fabsf(floorf((x * mz) / 4.0f));

    for (const CCPoint& p : {a, b}) {
        ccVertex3F v = g->originalVertex(p);
        // This pair takes x = diffX outright rather than adding it to the rest x, and rises by
        // diffZ; in the example it moves to x ≈ 29.3 with z + 25.
        v.x = diffX;
        v.z += diffZ;
        g->setVertex(p, v);
    }
    for (const CCPoint& p : {c, d}) {
        ccVertex3F v = g->originalVertex(p);
        // The other pair moves left by diffX and sinks by diffZ; in the example it goes from x =
        // 100 to about 70.7.
        v.x -= diffX;
        v.z -= diffZ;
        g->setVertex(p, v);
    }
}

CCFlipY3D* CCFlipY3D::create(float duration)
{
    CCFlipY3D* p = new CCFlipY3D();
    return autoreleasedOrReleased(p, p->initWithDuration(duration));
}

CCObject* CCFlipY3D::copyWithZone(CCZone* pZone)
{
    CCFlipY3D* pCopy = actionCopyTarget<CCFlipY3D>(pZone);
    CCZone zone(pCopy);
    // The zone holds pCopy, so CCFlipX3D's copy fills this CCFlipY3D and re-inits it with the 1 x
    // 1 size.
    CCFlipX3D::copyWithZone(&zone);
    return pCopy;
}

void CCFlipY3D::update(float time)
{
    CCGrid3D* g = grid();
    if (!g) {
        return;
    }
    const float angle = kPi * time;
    const float mz = sinf(angle);
    const float my = cosf(angle / 2);

    ccVertex3F v0 = g->originalVertex(CCPoint(1, 1));
    ccVertex3F v1 = g->originalVertex(CCPoint(0, 0));
    float y;
    CCPoint a, b, c, d;
    // Same choice as the X flip, along y. Here the pairs are rows: a and c share one row, b and d
    // the other.
    if (v0.y > v1.y) {
        a = CCPoint(0, 0);
        b = CCPoint(0, 1);
        c = CCPoint(1, 0);
        d = CCPoint(1, 1);
        y = v0.y;
    } else {
        a = CCPoint(0, 1);
        b = CCPoint(0, 0);
        c = CCPoint(1, 1);
        d = CCPoint(1, 0);
        y = v1.y;
    }
    const float diffY = y - y * my;
    const float diffZ = fabsf(floorf((y * mz) / 4.0f));

    for (const CCPoint& p : {a, c}) {
        ccVertex3F v = g->originalVertex(p);
        v.y = diffY;
        v.z += diffZ;
        g->setVertex(p, v);
    }
    for (const CCPoint& p : {b, d}) {
        ccVertex3F v = g->originalVertex(p);
        v.y -= diffY;
        v.z -= diffZ;
        g->setVertex(p, v);
    }
}

// ---- CCLens3D -----------------------------------------------------------

CCLens3D* CCLens3D::create(float duration, const CCSize& gridSize, const CCPoint& position, float radius)
{
    CCLens3D* p = new CCLens3D();
    return autoreleasedOrReleased(p, p->initWithDuration(duration, gridSize, position, radius));
}

bool CCLens3D::initWithDuration(float duration, const CCSize& gridSize, const CCPoint& position, float radius)
{
    if (!CCGrid3DAction::initWithDuration(duration, gridSize)) {
        return false;
    }
    // Seeded so that setPosition sees the given point as a change and stores it.
    m_position = CCPoint(-1, -1);
    setPosition(position);
    m_fRadius = radius;
    m_fLensEffect = 0.7f;
    m_bConcave = false;
    // Set to dirty unconditionally, so the first update builds the lens whatever setPosition
    // decided.
    m_bDirty = true;
    return true;
}

void CCLens3D::setPosition(const CCPoint& position)
{
    // Only a real change of position marks the lens for recomputing.
    if (!position.equals(m_position)) {
        m_position = position;
        m_bDirty = true;
    }
}

CCObject* CCLens3D::copyWithZone(CCZone* pZone)
{
    CCLens3D* pCopy = actionCopyTarget<CCLens3D>(pZone);
    CCZone zone(pCopy);
    CCGridAction::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_sGridSize, m_position, m_fRadius);
    return pCopy;
}

void CCLens3D::update(float time)
{
    CC_UNUSED_PARAM(time);
    // The lens depends only on position, so it is computed once and again only after setPosition
    // changes it. While there is no mesh, the flag stays set, so the lens is built once a mesh
    // appears.
    if (!m_bDirty || !grid()) {
        return;
    }
    for (unsigned int i = 0; i <= gridCells(m_sGridSize.width); ++i) {
        for (unsigned int j = 0; j <= gridCells(m_sGridSize.height); ++j) {
            CCPoint pos(static_cast<float>(i), static_cast<float>(j));
            ccVertex3F v = originalVertex(pos);
            CCPoint vect = m_position - CCPoint(v.x, v.y);
            // Distance in the vertex plane from the lens centre. Vertices at or beyond the radius
            // are written back at rest.
            float r = ccpLength(vect);
            if (r < m_fRadius) {
                r = m_fRadius - r;
                float pre_log = r / m_fRadius;
                // Guards logf against an input of 0.
                if (pre_log == 0) {
                    pre_log = 0.001f;
                }
                float l = logf(pre_log) * m_fLensEffect;
                // exp(log(p) * e) equals p to the power e, so new_r = radius * pre_log^0.7 with
                // the default effect. Example: radius 100 and distance 36 give pre_log 0.64 and
                // new_r ≈ 73.2.
                float new_r = expf(l) * m_fRadius;
                // The exact centre has no direction and gets no lift.
                if (ccpLength(vect) > 0) {
                    vect = ccpNormalize(vect);
                    CCPoint new_vect = vect * new_r;
                    // A normalized vector times new_r has length new_r, so z changes by new_r *
                    // 0.7, about 51.2 in the example; a concave lens lowers the vertex instead.
                    v.z += (m_bConcave ? -1.0f : 1.0f) * ccpLength(new_vect) * m_fLensEffect;
                }
            }
            setVertex(pos, v);
        }
    }
    m_bDirty = false;
}

// ---- CCRipple3D ---------------------------------------------------------

CCRipple3D* CCRipple3D::create(float duration, const CCSize& gridSize, const CCPoint& position, float radius,
                               unsigned int waves, float amplitude)
{
    CCRipple3D* p = new CCRipple3D();
    return autoreleasedOrReleased(p, p->initWithDuration(duration, gridSize, position, radius, waves, amplitude));
}

bool CCRipple3D::initWithDuration(float duration, const CCSize& gridSize, const CCPoint& position, float radius,
                                  unsigned int waves, float amplitude)
{
    if (!CCGrid3DAction::initWithDuration(duration, gridSize)) {
        return false;
    }
    m_position = position;
    m_fRadius = radius;
    m_nWaves = waves;
    m_fAmplitude = amplitude;
    m_fAmplitudeRate = 1.0f;
    return true;
}

CCObject* CCRipple3D::copyWithZone(CCZone* pZone)
{
    CCRipple3D* pCopy = actionCopyTarget<CCRipple3D>(pZone);
    CCZone zone(pCopy);
    CCGridAction::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_sGridSize, m_position, m_fRadius, m_nWaves, m_fAmplitude);
    return pCopy;
}

void CCRipple3D::update(float time)
{
    CCGrid3D* g = grid();
    if (!g) {
        return;
    }
    for (unsigned int i = 0; i <= gridCells(m_sGridSize.width); ++i) {
        for (unsigned int j = 0; j <= gridCells(m_sGridSize.height); ++j) {
            CCPoint pos(static_cast<float>(i), static_cast<float>(j));
            ccVertex3F v = g->originalVertex(pos);
            float r = ccpLength(m_position - CCPoint(v.x, v.y));
            if (r < m_fRadius) {
                r = m_fRadius - r;
                // The weight falls with distance: full at the centre and 0 at the radius. At half
                // the radius (distance 50 of 100) it is 0.25.
                float rate = powf(r / m_fRadius, 2);
                // The phase also depends on the distance from the edge, so rings move across the
                // circle as t rises.
                v.z += sinf(phase(time, m_nWaves) + r * 0.1f) * m_fAmplitude * m_fAmplitudeRate * rate;
            }
            g->setVertex(pos, v);
        }
    }
}

// ---- CCShaky3D ----------------------------------------------------------

CCShaky3D* CCShaky3D::create(float duration, const CCSize& gridSize, int range, bool shakeZ)
{
    CCShaky3D* p = new CCShaky3D();
    return autoreleasedOrReleased(p, p->initWithDuration(duration, gridSize, range, shakeZ));
}

bool CCShaky3D::initWithDuration(float duration, const CCSize& gridSize, int range, bool shakeZ)
{
    if (!CCGrid3DAction::initWithDuration(duration, gridSize)) {
        return false;
    }
    m_nRandrange = range;
    m_bShakeZ = shakeZ;
    return true;
}

CCObject* CCShaky3D::copyWithZone(CCZone* pZone)
{
    CCShaky3D* pCopy = actionCopyTarget<CCShaky3D>(pZone);
    CCZone zone(pCopy);
    CCGridAction::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_sGridSize, m_nRandrange, m_bShakeZ);
    return pCopy;
}

void CCShaky3D::update(float time)
{
    CC_UNUSED_PARAM(time);
    // Nothing is written for a range of 0 or below, nor without a mesh; t is not used.
    if (m_nRandrange <= 0 || !grid()) {
        return;
    }
    for (unsigned int i = 0; i <= gridCells(m_sGridSize.width); ++i) {
        for (unsigned int j = 0; j <= gridCells(m_sGridSize.height); ++j) {
            CCPoint pos(static_cast<float>(i), static_cast<float>(j));
            // Offsets are applied to the rest vertex, so the shake jitters around rest rather than
            // drifting.
            ccVertex3F v = originalVertex(pos);
            v.x += shakeOffset(m_nRandrange);
            v.y += shakeOffset(m_nRandrange);
            if (m_bShakeZ) {
                v.z += shakeOffset(m_nRandrange);
            }
            setVertex(pos, v);
        }
    }
}

// ---- CCLiquid -----------------------------------------------------------

CCLiquid* CCLiquid::create(float duration, const CCSize& gridSize, unsigned int waves, float amplitude)
{
    CCLiquid* p = new CCLiquid();
    return autoreleasedOrReleased(p, p->initWithDuration(duration, gridSize, waves, amplitude));
}

bool CCLiquid::initWithDuration(float duration, const CCSize& gridSize, unsigned int waves, float amplitude)
{
    if (!CCGrid3DAction::initWithDuration(duration, gridSize)) {
        return false;
    }
    m_nWaves = waves;
    m_fAmplitude = amplitude;
    m_fAmplitudeRate = 1.0f;
    return true;
}

CCObject* CCLiquid::copyWithZone(CCZone* pZone)
{
    CCLiquid* pCopy = actionCopyTarget<CCLiquid>(pZone);
    CCZone zone(pCopy);
    CCGridAction::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_sGridSize, m_nWaves, m_fAmplitude);
    return pCopy;
}

void CCLiquid::update(float time)
{
    CCGrid3D* g = grid();
    if (!g) {
        return;
    }
    // Bounds run from 1 to gridCells - 1, so the outer vertices are never written and keep their
    // current positions.
    for (unsigned int i = 1; i < gridCells(m_sGridSize.width); ++i) {
        for (unsigned int j = 1; j < gridCells(m_sGridSize.height); ++j) {
            CCPoint pos(static_cast<float>(i), static_cast<float>(j));
            ccVertex3F v = g->originalVertex(pos);
            // Each axis moves by a sine of its own coordinate, with the same phase for both.
            v.x = v.x + sinf(phase(time, m_nWaves) + v.x * 0.01f) * m_fAmplitude * m_fAmplitudeRate;
            v.y = v.y + sinf(phase(time, m_nWaves) + v.y * 0.01f) * m_fAmplitude * m_fAmplitudeRate;
            g->setVertex(pos, v);
        }
    }
}

// ---- CCWaves ------------------------------------------------------------

CCWaves* CCWaves::create(float duration, const CCSize& gridSize, unsigned int waves, float amplitude,
                         bool horizontal, bool vertical)
{
    CCWaves* p = new CCWaves();
    return autoreleasedOrReleased(p, p->initWithDuration(duration, gridSize, waves, amplitude, horizontal, vertical));
}

bool CCWaves::initWithDuration(float duration, const CCSize& gridSize, unsigned int waves, float amplitude,
                               bool horizontal, bool vertical)
{
    if (!CCGrid3DAction::initWithDuration(duration, gridSize)) {
        return false;
    }
    m_nWaves = waves;
    m_fAmplitude = amplitude;
    m_fAmplitudeRate = 1.0f;
    m_bHorizontal = horizontal;
    m_bVertical = vertical;
    return true;
}

CCObject* CCWaves::copyWithZone(CCZone* pZone)
{
    CCWaves* pCopy = actionCopyTarget<CCWaves>(pZone);
    CCZone zone(pCopy);
    CCGridAction::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_sGridSize, m_nWaves, m_fAmplitude, m_bHorizontal, m_bVertical);
    return pCopy;
}

void CCWaves::update(float time)
{
    CCGrid3D* g = grid();
    if (!g) {
        return;
    }
    for (unsigned int i = 0; i <= gridCells(m_sGridSize.width); ++i) {
        for (unsigned int j = 0; j <= gridCells(m_sGridSize.height); ++j) {
            CCPoint pos(static_cast<float>(i), static_cast<float>(j));
            ccVertex3F v = g->originalVertex(pos);
            // Vertical waves shift x by a sine of y, and horizontal waves shift y by a sine of x.
            // With both flags false, every vertex is written back at rest.
            if (m_bVertical) {
                v.x = v.x + sinf(phase(time, m_nWaves) + v.y * 0.01f) * m_fAmplitude * m_fAmplitudeRate;
            }
            if (m_bHorizontal) {
                v.y = v.y + sinf(phase(time, m_nWaves) + v.x * 0.01f) * m_fAmplitude * m_fAmplitudeRate;
            }
            g->setVertex(pos, v);
        }
    }
}

// ---- CCTwirl ------------------------------------------------------------

CCTwirl* CCTwirl::create(float duration, const CCSize& gridSize, CCPoint position, unsigned int twirls,
                         float amplitude)
{
    CCTwirl* p = new CCTwirl();
    return autoreleasedOrReleased(p, p->initWithDuration(duration, gridSize, position, twirls, amplitude));
}

bool CCTwirl::initWithDuration(float duration, const CCSize& gridSize, CCPoint position, unsigned int twirls,
                               float amplitude)
{
    if (!CCGrid3DAction::initWithDuration(duration, gridSize)) {
        return false;
    }
    m_position = position;
    m_nTwirls = twirls;
    m_fAmplitude = amplitude;
    m_fAmplitudeRate = 1.0f;
    return true;
}

CCObject* CCTwirl::copyWithZone(CCZone* pZone)
{
    CCTwirl* pCopy = actionCopyTarget<CCTwirl>(pZone);
    CCZone zone(pCopy);
    CCGridAction::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_sGridSize, m_position, m_nTwirls, m_fAmplitude);
    return pCopy;
}

void CCTwirl::update(float time)
{
    CCGrid3D* g = grid();
    if (!g) {
        return;
    }
    const CCPoint c = m_position;
    for (unsigned int i = 0; i <= gridCells(m_sGridSize.width); ++i) {
        for (unsigned int j = 0; j <= gridCells(m_sGridSize.height); ++j) {
            CCPoint pos(static_cast<float>(i), static_cast<float>(j));
            ccVertex3F v = g->originalVertex(pos);
            // Offset of the vertex from the grid centre, in grid units rather than pixels: in a 10
            // x 10 grid, vertex (0, 0) gives (-5, -5) and r ≈ 7.07.
            CCPoint avg(i - (m_sGridSize.width / 2.0f), j - (m_sGridSize.height / 2.0f));
            float r = ccpLength(avg);
            float amp = 0.1f * m_fAmplitude * m_fAmplitudeRate;
            // cos(pi/2 + x) equals -sin(x), so the angle is 0 whenever the phase is a multiple of
            // pi, including t = 0. Its size grows with r.
            float a = r * cosf(kHalfPi + phase(time, m_nTwirls)) * amp;
            // Rotates the rest offset from m_position by -a. At a = 0, d equals that offset and
            // the vertex stays at rest.
            CCPoint d(sinf(a) * (v.y - c.y) + cosf(a) * (v.x - c.x), cosf(a) * (v.y - c.y) - sinf(a) * (v.x - c.x));
            v.x = c.x + d.x;
            v.y = c.y + d.y;
            g->setVertex(pos, v);
        }
    }
}

} // namespace engine
