#pragma once

// Narrows the area in which nodes count as visible while a clipping node
// draws its subtree. Nothing outside the clip can show, so a sized node whose
// box misses it is skipped with its subtree, as one off the screen is: a
// scrolled list draws only the items in its window. Made on the stack around
// the subtree's visit; clips nest by intersection, and the outer one is back
// when the inner one goes. Main thread only.

#include "engine/base/CCGeometry.h"

namespace engine {

class CCCullingClip {
public:
    // The clip in world coordinates (points), within the current one.
    explicit CCCullingClip(const CCRect& worldBox);
    ~CCCullingClip();
    CCCullingClip(const CCCullingClip&) = delete;
    CCCullingClip& operator=(const CCCullingClip&) = delete;

    // True when a box in world coordinates lies wholly outside the current
    // clip; false when there is none. Touching edges count as inside.
    static bool excludes(const CCRect& worldBox);

private:
    bool m_outerActive;
    CCRect m_outerBox;
};

} // namespace engine
