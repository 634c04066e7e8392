#pragma once

// Cardinal splines: the list of control points they run through, the point
// on one segment, and the actions that move a node along such a curve (to
// absolute points, or by points relative to where the node starts). The
// spline drawing primitive uses the same list and segment function.
//
// A spline shares its point list with its copies and its creator: changing
// the list while a spline runs changes the path. A spline needs at least
// two points; with fewer it refuses to start (logged) and leaves its node
// where it is.

#include <vector>

#include "engine/actions/CCActionInterval.h"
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
    // Inserts before position index (index <= count); logged and ignored
    // past the end.
    void insertControlPoint(CCPoint& controlPoint, unsigned int index);
    // The point at min(index, count - 1), the index taken as unsigned: any
    // index past the end, and -1, give the last point. (0, 0), logged, for
    // an empty list.
    CCPoint getControlPointAtIndex(unsigned int index);
    // Overwrites the point at index; logged and ignored past the end.
    void replaceControlPoint(CCPoint& controlPoint, unsigned int index);
    // Logged and ignored past the end.
    void removeControlPointAtIndex(unsigned int index);
    unsigned int count() const { return static_cast<unsigned int>(m_controlPoints.size()); }

    // A new autoreleased list of the points in reverse order.
    CCPointArray* reverse();
    void reverseInline();

    const std::vector<CCPoint>& getControlPoints() const { return m_controlPoints; }
    void setControlPoints(const std::vector<CCPoint>& controlPoints) { m_controlPoints = controlPoints; }

    // A new list of the same points.
    CCObject* copyWithZone(CCZone* pZone) override;

private:
    std::vector<CCPoint> m_controlPoints;
};

// The point at t (0 to 1) of the cardinal spline segment from p1 to p2, with
// p0 and p3 as neighbours; tension 0.5 gives a Catmull-Rom curve.
CCPoint ccCardinalSplineAt(CCPoint& p0, CCPoint& p1, CCPoint& p2, CCPoint& p3, float tension, float t);

// Moves the node through the points, one segment per 1 / (count - 1) of
// the time. Movement made by anything else meanwhile is added on.
class CCCardinalSplineTo : public CCActionInterval {
public:
    CCCardinalSplineTo();
    ~CCCardinalSplineTo() override;

    // Null (logged) for a null or empty point list.
    static CCCardinalSplineTo* create(float duration, CCPointArray* points, float tension);
    bool initWithDuration(float duration, CCPointArray* points, float tension);

    CCPointArray* getPoints() { return m_pPoints; }
    void setPoints(CCPointArray* points);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void update(float time) override;
    CCActionInterval* reverse() override;
    virtual void updatePosition(CCPoint& newPos);

protected:
    CCPointArray* m_pPoints;
    float m_fDeltaT;
    float m_fTension;
    CCPoint m_previousPosition;
    CCPoint m_accumulatedDiff;
    // Fewer than two points at the start: the action does nothing.
    bool m_bRefused;
};

// The same with the points relative to where the node starts.
class CCCardinalSplineBy : public CCCardinalSplineTo {
public:
    static CCCardinalSplineBy* create(float duration, CCPointArray* points, float tension);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    CCActionInterval* reverse() override;
    void updatePosition(CCPoint& newPos) override;

protected:
    CCPoint m_startPosition;
};

// Cardinal splines of tension 0.5.
class CCCatmullRomTo : public CCCardinalSplineTo {
public:
    static CCCatmullRomTo* create(float dt, CCPointArray* points);
    bool initWithDuration(float dt, CCPointArray* points);
    CCObject* copyWithZone(CCZone* pZone) override;
};

class CCCatmullRomBy : public CCCardinalSplineBy {
public:
    static CCCatmullRomBy* create(float dt, CCPointArray* points);
    bool initWithDuration(float dt, CCPointArray* points);
    CCObject* copyWithZone(CCZone* pZone) override;
};

} // namespace engine
