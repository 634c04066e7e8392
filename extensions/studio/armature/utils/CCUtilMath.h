#pragma once

// Hit testing of bone displays.

#include "engine/base/CCGeometry.h"

namespace engine {
class CCSprite;

namespace extension {

// Stores the world point in the sprite's node space in outPoint and answers
// whether it lies in the sprite's untransformed box (edges included).
bool isSpriteContainPoint(CCSprite* sprite, CCPoint point, CCPoint& outPoint);

} // namespace extension
} // namespace engine
