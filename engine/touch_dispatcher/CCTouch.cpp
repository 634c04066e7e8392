/*
 * Keeps a touch's start, current and previous points in view coordinates, which setTouchInfo
 * shifts on each update, and converts them to GL coordinates on request.
 */
#include "engine/touch_dispatcher/CCTouch.h"

#include "engine/CCDirector.h"

namespace engine {

CCTouch::CCTouch()
    : m_nId(0)
    , m_startPointCaptured(false)
{
}

CCPoint CCTouch::getLocationInView() const
{
    return m_point;
}

CCPoint CCTouch::getPreviousLocationInView() const
{
    return m_prevPoint;
}

CCPoint CCTouch::getStartLocationInView() const
{
    return m_startPoint;
}

CCPoint CCTouch::getLocation() const
{
    // The conversion happens on every call, so it follows the director's projection at the time of
    // the call.
    return CCDirector::sharedDirector()->convertToGL(m_point);
}

CCPoint CCTouch::getPreviousLocation() const
{
    return CCDirector::sharedDirector()->convertToGL(m_prevPoint);
}

CCPoint CCTouch::getStartLocation() const
{
    return CCDirector::sharedDirector()->convertToGL(m_startPoint);
}

CCPoint CCTouch::getDelta() const
{
    // Taken in GL coordinates, so dragging a finger upward gives a positive y.
    return getLocation() - getPreviousLocation();
}

void CCTouch::setTouchInfo(int id, float x, float y)
{
    m_nId = id;
    m_prevPoint = m_point;
    m_point.x = x;
    m_point.y = y;
    // Only the first call records the start point; later calls leave it fixed.
    if (!m_startPointCaptured) {
        m_startPoint = m_point;
        m_startPointCaptured = true;
    }
}

} // namespace engine
