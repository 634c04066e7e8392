#include "engine/base_nodes/CCCullingClip.h"

#include <algorithm>

namespace engine {

namespace {

bool s_active = false;
CCRect s_box;

} // namespace

CCCullingClip::CCCullingClip(const CCRect& worldBox) : m_outerActive(s_active), m_outerBox(s_box)
{
    if (!s_active) {
        s_box = worldBox;
        s_active = true;
        return;
    }
    // The part of the new box inside the outer one; when they do not meet,
    // a box of negative size that no node intersects.
    const float left = std::max(worldBox.getMinX(), m_outerBox.getMinX());
    const float bottom = std::max(worldBox.getMinY(), m_outerBox.getMinY());
    const float right = std::min(worldBox.getMaxX(), m_outerBox.getMaxX());
    const float top = std::min(worldBox.getMaxY(), m_outerBox.getMaxY());
    s_box = CCRect(left, bottom, right - left, top - bottom);
}

CCCullingClip::~CCCullingClip()
{
    s_active = m_outerActive;
    s_box = m_outerBox;
}

bool CCCullingClip::excludes(const CCRect& worldBox)
{
    if (!s_active) {
        return false;
    }
    if (s_box.size.width < 0 || s_box.size.height < 0) {
        return true;
    }
    return !worldBox.intersectsRect(s_box);
}

} // namespace engine
