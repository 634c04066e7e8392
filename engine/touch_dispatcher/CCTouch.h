#pragma once

// One finger on the screen as the engine sees it: an id from 0 to 4 (the GL
// view's slot) and its start, current and previous points in view
// coordinates (design points, y growing downward).

#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"

namespace engine {

class CCTouch : public CCObject {
public:
    // Id 0, no start point captured, every point (0, 0).
    CCTouch();

    // The point in view coordinates.
    CCPoint getLocationInView() const;
    CCPoint getPreviousLocationInView() const;
    CCPoint getStartLocationInView() const;
    // The same points in GL coordinates (y growing upward), through the
    // director's projection.
    CCPoint getLocation() const;
    CCPoint getPreviousLocation() const;
    CCPoint getStartLocation() const;
    // getLocation() - getPreviousLocation().
    CCPoint getDelta() const;

    // The previous point takes the old point and the point becomes (x, y);
    // the first call also records the start point.
    void setTouchInfo(int id, float x, float y);

    int getID() const { return m_nId; }

private:
    int m_nId;
    bool m_startPointCaptured;
    CCPoint m_startPoint;
    CCPoint m_point;
    CCPoint m_prevPoint;
};

// The event that comes with a touch set; the platform layer passes null.
class CCEvent : public CCObject {
};

} // namespace engine
