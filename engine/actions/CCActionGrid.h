#pragma once

// The bases of the grid effects. A grid effect draws its target through a
// grid (a mesh of vertices, or independent tiles) and moves the grid's
// vertices every frame. On start an effect gives its target a fresh grid of
// its own size and kind, or, when the target's grid was marked for reuse
// and has the same size and kind, continues from the picture that grid
// shows. An effect leaves the grid active when it ends; CCStopGrid switches
// it off, CCReuseGrid lets the next effects continue on it.
//
// The amplitude wrappers run an effect and drive its amplitude rate over
// their own time: growing (accel), shrinking (deccel) or both.

#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/base/ccTypes.h"

namespace engine {

class CCGridBase;
class CCGrid3D;
class CCTiledGrid3D;

class CCGridAction : public CCActionInterval {
public:
    CCGridAction() {}

    // Null when the init fails.
    static CCGridAction* create(float duration, const CCSize& gridSize);
    virtual bool initWithDuration(float duration, const CCSize& gridSize);
    using CCActionInterval::initWithDuration;

    // A new autoreleased grid of this action's size and kind; null here.
    virtual CCGridBase* getGrid();
    const CCSize& getGridSize() const { return m_sGridSize; }

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    // The same effect played backwards in time.
    CCActionInterval* reverse(void) override;

protected:
    CCSize m_sGridSize;
};

// Effects that move the vertices of a connected mesh.
class CCGrid3DAction : public CCGridAction {
public:
    CCGridBase* getGrid() override;
    CCObject* copyWithZone(CCZone* pZone) override;

    // The target's current and rest vertex of grid point pos, and a write
    // of the current one; nothing (zeros) while the target holds no mesh of
    // this action's size.
    ccVertex3F vertex(const CCPoint& pos);
    ccVertex3F originalVertex(const CCPoint& pos);
    void setVertex(const CCPoint& pos, const ccVertex3F& vertex);

protected:
    // The target's grid when it is a mesh of this action's size, else null
    // (the effect then leaves the picture alone).
    CCGrid3D* grid() const;
};

// Effects that move the independent tiles of a tiled grid.
class CCTiledGrid3DAction : public CCGridAction {
public:
    CCGridBase* getGrid() override;
    CCObject* copyWithZone(CCZone* pZone) override;

    ccQuad3 tile(const CCPoint& pos);
    ccQuad3 originalTile(const CCPoint& pos);
    void setTile(const CCPoint& pos, const ccQuad3& coords);

protected:
    // The target's grid when it is a tiled grid of this action's size.
    CCTiledGrid3D* grid() const;
};

// The common part of the three amplitude wrappers: the inner effect
// (retained), the rate, and the start, copy and reverse.
class CCAmplitudeWrapper : public CCActionInterval {
public:
    CCAmplitudeWrapper() : m_fRate(1), m_pOther(nullptr) {}
    ~CCAmplitudeWrapper() override;

    // The wrapper's own duration; rate 1. False for a null action.
    bool initWithAction(CCAction* pAction, float duration);

    float getRate() const { return m_fRate; }
    void setRate(float fRate) { m_fRate = fRate; }
    CCAction* getInnerAction() const { return m_pOther; }

    void startWithTarget(CCNode* pTarget) override;
    // Hands the inner effect its amplitude rate for t, then updates it.
    void update(float time) override;

protected:
    // The amplitude rate at time t.
    virtual float amplitudeAt(float time) = 0;
    // The inner action's reverse as an action a wrapper can take, or null.
    CCAction* innerReverse();
    // Fills a copy of a wrapper: duration, tag, a copy of the inner action
    // and the rate.
    void fillCopy(CCAmplitudeWrapper* pCopy);

    float m_fRate;
    CCAction* m_pOther;
};

// Amplitude rate f^rate, f rising from 0 to 1 in the first half and falling
// back in the second.
class CCAccelDeccelAmplitude : public CCAmplitudeWrapper {
public:
    static CCAccelDeccelAmplitude* create(CCAction* pAction, float duration);
    CCObject* copyWithZone(CCZone* pZone) override;
    CCActionInterval* reverse(void) override;

protected:
    float amplitudeAt(float time) override;
};

// Amplitude rate t^rate.
class CCAccelAmplitude : public CCAmplitudeWrapper {
public:
    static CCAccelAmplitude* create(CCAction* pAction, float duration);
    CCObject* copyWithZone(CCZone* pZone) override;
    CCActionInterval* reverse(void) override;

protected:
    float amplitudeAt(float time) override;
};

// Amplitude rate (1 - t)^rate.
class CCDeccelAmplitude : public CCAmplitudeWrapper {
public:
    static CCDeccelAmplitude* create(CCAction* pAction, float duration);
    CCObject* copyWithZone(CCZone* pZone) override;
    CCActionInterval* reverse(void) override;

protected:
    float amplitudeAt(float time) override;
};

// Switches the target's active grid off: the node draws normally again.
class CCStopGrid : public CCActionInstant {
public:
    static CCStopGrid* create();
    void startWithTarget(CCNode* pTarget) override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

// Lets the next `times` effects of the same size continue on the target's
// active grid.
class CCReuseGrid : public CCActionInstant {
public:
    CCReuseGrid() : m_nTimes(0) {}
    static CCReuseGrid* create(int times);
    bool initWithTimes(int times);
    void startWithTarget(CCNode* pTarget) override;
    CCObject* copyWithZone(CCZone* pZone) override;

protected:
    int m_nTimes;
};

} // namespace engine
