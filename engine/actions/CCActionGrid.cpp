/*
 * Implements the grid-effect bases and the instant actions that manage a node's grid.
 * CCGridAction::startWithTarget either keeps the target's grid or installs a fresh one from
 * getGrid; keeping it needs a positive reuse count, an active grid, the same size and the same
 * dynamic class. Subclasses reach vertices or tiles through grid(), which is null unless the
 * target's grid has their kind and size. The amplitude wrappers retain an inner action, start it
 * on the same target, and on each update set its amplitude rate from amplitudeAt before updating
 * it with the same time. CCStopGrid and CCReuseGrid only change the target's existing grid.
 */
#include "engine/actions/CCActionGrid.h"

#include <cmath>
#include <typeinfo>

#include "engine/base/CCAutoreleased.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/effects/CCGrid.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformMacros.h"

namespace engine {

namespace {

bool sameSize(const CCSize& a, const CCSize& b)
{
    // Exact float comparison: a 10 x 10.0001 grid does not match a 10 x 10 one.
    return a.width == b.width && a.height == b.height;
}

// The grid of the node when it is of class T and of the given size.
template <class T>
T* gridOf(CCNode* pTarget, const CCSize& size)
{
    if (!pTarget) {
        return nullptr;
    }
    // dynamic_cast rejects a grid of the other kind, so a tiled action never writes into a mesh,
    // and a mesh action never writes into a tiled grid.
    T* grid = dynamic_cast<T*>(pTarget->getGrid());
    return grid && sameSize(grid->getGridSize(), size) ? grid : nullptr;
}

} // namespace

// ---- CCGridAction -------------------------------------------------------

CCGridAction* CCGridAction::create(float duration, const CCSize& gridSize)
{
    CCGridAction* pRet = new CCGridAction();
    // A failed init releases the object and yields null, instead of returning a half-built action.
    if (!pRet->initWithDuration(duration, gridSize)) {
        pRet->release();
        return nullptr;
    }
    return autoreleased(pRet);
}

bool CCGridAction::initWithDuration(float duration, const CCSize& gridSize)
{
    if (!CCActionInterval::initWithDuration(duration)) {
        return false;
    }
    m_sGridSize = gridSize;
    return true;
}

CCGridBase* CCGridAction::getGrid()
{
    // The base builds no grid, so a plain CCGridAction started on a node installs nothing.
    return nullptr;
}

CCObject* CCGridAction::copyWithZone(CCZone* pZone)
{
    CCGridAction* pCopy = actionCopyTarget<CCGridAction>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    // Re-init restores the grid size on the copy. The duration is passed again because this init
    // also calls CCActionInterval::initWithDuration.
    pCopy->initWithDuration(m_fDuration, m_sGridSize);
    return pCopy;
}

void CCGridAction::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);

    // The candidate grid is built before the reuse test because the test compares its dynamic
    // class. When the old grid is reused, the candidate is not installed.
    CCGridBase* newGrid = getGrid();
    CCGridBase* targetGrid = pTarget->getGrid();
    // All conditions must hold. For example, a reusable 10 x 10 CCGrid3D still does not serve a 10
    // x 10 tiled action, because the typeid values differ.
    if (targetGrid && targetGrid->getReuseGrid() > 0 && targetGrid->isActive() &&
        sameSize(targetGrid->getGridSize(), m_sGridSize) && newGrid &&
        typeid(*targetGrid) == typeid(*newGrid)) {
        // Continue from the picture the last effect left.
        targetGrid->reuse();
        return;
    }
    // A grid marked for reuse but of another size or kind can not carry
    // this effect: it is replaced like any other.
    if (!newGrid) {
        // A 0 x 0 grid size is treated as deliberate and stays silent; any other size that yields
        // no grid is logged.
        if (m_sGridSize.width != 0 || m_sGridSize.height != 0) {
            CCLog("CCGridAction: no %g x %g grid for the effect; the node is drawn as it is", m_sGridSize.width,
                  m_sGridSize.height);
        }
        return;
    }
    // The old grid is switched off before replacement, so it does not stay marked active once the
    // node holds the new one.
    if (targetGrid && targetGrid->isActive()) {
        targetGrid->setActive(false);
    }
    pTarget->setGrid(newGrid);
    // Activation comes after setGrid and is applied to the grid the node now holds.
    pTarget->getGrid()->setActive(true);
}

CCActionInterval* CCGridAction::reverse()
{
    // Plays this same action with time reversed, rather than building an opposite effect.
    return CCReverseTime::create(this);
}

// ---- CCGrid3DAction -----------------------------------------------------

CCGridBase* CCGrid3DAction::getGrid()
{
    return CCGrid3D::create(m_sGridSize);
}

CCObject* CCGrid3DAction::copyWithZone(CCZone* pZone)
{
    CCGrid3DAction* pCopy = actionCopyTarget<CCGrid3DAction>(pZone);
    CCZone zone(pCopy);
    CCGridAction::copyWithZone(&zone);
    return pCopy;
}

CCGrid3D* CCGrid3DAction::grid() const
{
    return gridOf<CCGrid3D>(m_pTarget, m_sGridSize);
}

ccVertex3F CCGrid3DAction::vertex(const CCPoint& pos)
{
    CCGrid3D* g = grid();
    return g ? g->vertex(pos) : ccVertex3F{0, 0, 0};
}

ccVertex3F CCGrid3DAction::originalVertex(const CCPoint& pos)
{
    CCGrid3D* g = grid();
    return g ? g->originalVertex(pos) : ccVertex3F{0, 0, 0};
}

void CCGrid3DAction::setVertex(const CCPoint& pos, const ccVertex3F& vertex)
{
    if (CCGrid3D* g = grid()) {
        g->setVertex(pos, vertex);
    }
}

// ---- CCTiledGrid3DAction ------------------------------------------------

CCGridBase* CCTiledGrid3DAction::getGrid()
{
    return CCTiledGrid3D::create(m_sGridSize);
}

CCObject* CCTiledGrid3DAction::copyWithZone(CCZone* pZone)
{
    CCTiledGrid3DAction* pCopy = actionCopyTarget<CCTiledGrid3DAction>(pZone);
    CCZone zone(pCopy);
    CCGridAction::copyWithZone(&zone);
    return pCopy;
}

CCTiledGrid3D* CCTiledGrid3DAction::grid() const
{
    return gridOf<CCTiledGrid3D>(m_pTarget, m_sGridSize);
}

ccQuad3 CCTiledGrid3DAction::tile(const CCPoint& pos)
{
    CCTiledGrid3D* g = grid();
    return g ? g->tile(pos) : ccQuad3{};
}

ccQuad3 CCTiledGrid3DAction::originalTile(const CCPoint& pos)
{
    CCTiledGrid3D* g = grid();
    return g ? g->originalTile(pos) : ccQuad3{};
}

void CCTiledGrid3DAction::setTile(const CCPoint& pos, const ccQuad3& coords)
{
    if (CCTiledGrid3D* g = grid()) {
        g->setTile(pos, coords);
    }
}

// ---- Amplitude wrappers -------------------------------------------------

CCAmplitudeWrapper::~CCAmplitudeWrapper()
{
    // Releases the retained inner action. CC_SAFE_RELEASE tolerates the null left when init never
    // stored one.
    CC_SAFE_RELEASE(m_pOther);
}

bool CCAmplitudeWrapper::initWithAction(CCAction* pAction, float duration)
{
    // Rejecting a null action keeps m_pOther non-null for startWithTarget and update, which call
    // it directly.
    if (!pAction || !CCActionInterval::initWithDuration(duration)) {
        return false;
    }
    m_fRate = 1.0f;
    // Retain comes before releasing the old action. If the same action is passed again, releasing
    // first could free it before it is stored.
    pAction->retain();
    CC_SAFE_RELEASE(m_pOther);
    m_pOther = pAction;
    return true;
}

void CCAmplitudeWrapper::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    // The inner action runs on the same target as the wrapper.
    m_pOther->startWithTarget(pTarget);
}

void CCAmplitudeWrapper::update(float time)
{
    // Only interval actions carry an amplitude rate; any other inner action is just updated.
    if (CCActionInterval* pInterval = dynamic_cast<CCActionInterval*>(m_pOther)) {
        pInterval->setAmplitudeRate(amplitudeAt(time));
    }
    m_pOther->update(time);
}

CCAction* CCAmplitudeWrapper::innerReverse()
{
    CCFiniteTimeAction* pFinite = dynamic_cast<CCFiniteTimeAction*>(m_pOther);
    // Null when the inner action is not finite-time. The wrapper's create then gets a null action,
    // fails its init and returns null.
    return pFinite ? pFinite->reverse() : nullptr;
}

void CCAmplitudeWrapper::fillCopy(CCAmplitudeWrapper* pCopy)
{
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    // The copy's initWithAction retains the inner copy, so the reference returned by copy() goes
    // to the autorelease pool, leaving the wrapper as its lasting owner.
    CCAction* pInner = static_cast<CCAction*>(m_pOther->copy());
    pInner->autorelease();
    pCopy->initWithAction(pInner, m_fDuration);
    // Set after init, because initWithAction resets the rate to 1.
    pCopy->m_fRate = m_fRate;
}

namespace {

// A wrapper of class T around the action, or null (for a null action).
template <class T>
T* makeWrapper(CCAction* pAction, float duration)
{
    T* pRet = new T();
    if (!pRet->initWithAction(pAction, duration)) {
        pRet->release();
        return nullptr;
    }
    return autoreleased(pRet);
}

} // namespace

CCAccelDeccelAmplitude* CCAccelDeccelAmplitude::create(CCAction* pAction, float duration)
{
    return makeWrapper<CCAccelDeccelAmplitude>(pAction, duration);
}

float CCAccelDeccelAmplitude::amplitudeAt(float time)
{
    // Example with rate 2: t = 0.25 gives f = 0.5 and amplitude 0.25. t = 0.5 gives f = 1 and
    // amplitude 1. t = 0.75 gives f = 1.5, folded to 0.5, and amplitude 0.25.
    float f = time * 2;
    if (f > 1) {
        f -= 1;
        f = 1 - f;
    }
    return powf(f, m_fRate);
}

CCObject* CCAccelDeccelAmplitude::copyWithZone(CCZone* pZone)
{
    CCAccelDeccelAmplitude* pCopy = actionCopyTarget<CCAccelDeccelAmplitude>(pZone);
    fillCopy(pCopy);
    return pCopy;
}

CCActionInterval* CCAccelDeccelAmplitude::reverse()
{
    // The inner reverse is wrapped in the same kind of curve with the same duration; the rate is
    // not carried over and returns to 1.
    return CCAccelDeccelAmplitude::create(innerReverse(), m_fDuration);
}

CCAccelAmplitude* CCAccelAmplitude::create(CCAction* pAction, float duration)
{
    return makeWrapper<CCAccelAmplitude>(pAction, duration);
}

float CCAccelAmplitude::amplitudeAt(float time)
{
    // With rate 2, t = 0.5 gives 0.25; rate 1 makes the amplitude grow linearly.
    return powf(time, m_fRate);
}

CCObject* CCAccelAmplitude::copyWithZone(CCZone* pZone)
{
    CCAccelAmplitude* pCopy = actionCopyTarget<CCAccelAmplitude>(pZone);
    fillCopy(pCopy);
    return pCopy;
}

CCActionInterval* CCAccelAmplitude::reverse()
{
    return CCAccelAmplitude::create(innerReverse(), m_fDuration);
}

CCDeccelAmplitude* CCDeccelAmplitude::create(CCAction* pAction, float duration)
{
    return makeWrapper<CCDeccelAmplitude>(pAction, duration);
}

float CCDeccelAmplitude::amplitudeAt(float time)
{
    // Mirror of the accel curve: full amplitude at t = 0 and none at t = 1.
    return powf(1 - time, m_fRate);
}

CCObject* CCDeccelAmplitude::copyWithZone(CCZone* pZone)
{
    CCDeccelAmplitude* pCopy = actionCopyTarget<CCDeccelAmplitude>(pZone);
    fillCopy(pCopy);
    return pCopy;
}

CCActionInterval* CCDeccelAmplitude::reverse()
{
    return CCDeccelAmplitude::create(innerReverse(), m_fDuration);
}

// ---- Stop and reuse -----------------------------------------------------

CCStopGrid* CCStopGrid::create()
{
    return autoreleased(new CCStopGrid());
}

void CCStopGrid::startWithTarget(CCNode* pTarget)
{
    CCActionInstant::startWithTarget(pTarget);
    CCGridBase* grid = pTarget->getGrid();
    // Nothing happens when the target has no grid or its grid is already off.
    if (grid && grid->isActive()) {
        grid->setActive(false);
    }
}

CCObject* CCStopGrid::copyWithZone(CCZone* pZone)
{
    CCStopGrid* pCopy = actionCopyTarget<CCStopGrid>(pZone);
    CCZone zone(pCopy);
    CCActionInstant::copyWithZone(&zone);
    return pCopy;
}

CCReuseGrid* CCReuseGrid::create(int times)
{
    CCReuseGrid* pRet = new CCReuseGrid();
    // initWithTimes always returns true, so its result is not checked.
    pRet->initWithTimes(times);
    return autoreleased(pRet);
}

bool CCReuseGrid::initWithTimes(int times)
{
    m_nTimes = times;
    return true;
}

void CCReuseGrid::startWithTarget(CCNode* pTarget)
{
    CCActionInstant::startWithTarget(pTarget);
    CCGridBase* grid = pTarget->getGrid();
    if (grid && grid->isActive()) {
        // Counts add up: two CCReuseGrid(1) actions in a row give a count of 2. An inactive grid
        // is left unchanged.
        grid->setReuseGrid(grid->getReuseGrid() + m_nTimes);
    }
}

CCObject* CCReuseGrid::copyWithZone(CCZone* pZone)
{
    CCReuseGrid* pCopy = actionCopyTarget<CCReuseGrid>(pZone);
    CCZone zone(pCopy);
    CCActionInstant::copyWithZone(&zone);
    pCopy->initWithTimes(m_nTimes);
    return pCopy;
}

} // namespace engine
