#include "engine/actions/CCActionCatmullRom.h"

#include <algorithm>

#include "engine/platform/CCPlatformMacros.h"

namespace engine {

CCPointArray* CCPointArray::create(unsigned int capacity)
{
    CCPointArray* points = new CCPointArray();
    if (!points->initWithCapacity(capacity)) {
        points->release();
        return nullptr;
    }
    points->autorelease();
    return points;
}

bool CCPointArray::initWithCapacity(unsigned int capacity)
{
    m_controlPoints.clear();
    m_controlPoints.reserve(std::min(capacity, 1024u));
    return true;
}

void CCPointArray::addControlPoint(CCPoint controlPoint)
{
    m_controlPoints.push_back(controlPoint);
}

CCPoint CCPointArray::getControlPointAtIndex(unsigned int index)
{
    CCAssert(!m_controlPoints.empty(), "CCPointArray::getControlPointAtIndex: the list is empty");
    index = std::min(index, count() - 1);
    return m_controlPoints[index];
}

CCPoint ccCardinalSplineAt(CCPoint& p0, CCPoint& p1, CCPoint& p2, CCPoint& p3, float tension, float t)
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float s = (1 - tension) / 2;

    const float b1 = s * ((-t3 + (2 * t2)) - t);
    const float b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
    const float b3 = s * (t3 - 2 * t2 + t) + (-2 * t3 + 3 * t2);
    const float b4 = s * (t3 - t2);

    const float x = p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4;
    const float y = p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4;
    return CCPoint(x, y);
}

} // namespace engine
