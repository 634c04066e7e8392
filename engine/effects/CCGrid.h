#pragma once

// The grid a node can draw through (grid effects render the node into a
// texture and draw that texture as a mesh). The node tree only needs the
// interface below: whether the grid is active, and the two calls around the
// node's drawing. The mesh kinds that do the actual work derive from it.

#include "engine/base/CCObject.h"

namespace engine {

class CCNode;

class CCGridBase : public CCObject {
public:
    CCGridBase()
        : m_bActive(false)
        , m_nReuseGrid(0)
    {
    }

    // An active grid takes over the drawing of the node it is attached to.
    bool isActive() const { return m_bActive; }
    virtual void setActive(bool bActive) { m_bActive = bActive; }
    // How many more times the grid is reused by the next grid action.
    int getReuseGrid() const { return m_nReuseGrid; }
    void setReuseGrid(int nReuseGrid) { m_nReuseGrid = nReuseGrid; }

    // Around the node's own drawing: redirect it, then draw the result.
    virtual void beforeDraw() {}
    virtual void afterDraw(CCNode* pTarget) { (void)pTarget; }

protected:
    bool m_bActive;
    int m_nReuseGrid;
};

} // namespace engine
