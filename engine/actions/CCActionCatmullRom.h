#pragma once

// Cardinal splines: the list of control points they run through and the
// point on one segment. The spline drawing primitive uses both; the spline
// actions that move nodes along such curves build on the same two.

#include <vector>

#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"

namespace engine {

class CCPointArray : public CCObject {
public:
    CCPointArray() {}
    ~CCPointArray() override {}

    // Autoreleased empty list (the capacity is only a hint); null on failure.
    static CCPointArray* create(unsigned int capacity);
    bool initWithCapacity(unsigned int capacity);

    // Appends a copy of the point.
    void addControlPoint(CCPoint controlPoint);
    // The point at min(index, count - 1), the index taken as unsigned: any
    // index past the end, and -1, give the last point. The list must not be
    // empty.
    CCPoint getControlPointAtIndex(unsigned int index);
    unsigned int count() const { return static_cast<unsigned int>(m_controlPoints.size()); }

private:
    std::vector<CCPoint> m_controlPoints;
};

// The point at t (0 to 1) of the cardinal spline segment from p1 to p2, with
// p0 and p3 as neighbours; tension 0.5 gives a Catmull-Rom curve.
CCPoint ccCardinalSplineAt(CCPoint& p0, CCPoint& p1, CCPoint& p2, CCPoint& p3, float tension, float t);

} // namespace engine
