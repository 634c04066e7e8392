/*
 * Maps a world point into a sprite's node space and reports whether it falls inside the sprite's
 * content box, edges counted as inside.
 */
#include "extensions/studio/armature/utils/CCUtilMath.h"

#include "engine/sprite_nodes/CCSprite.h"

namespace engine {
namespace extension {

bool isSpriteContainPoint(CCSprite* sprite, CCPoint point, CCPoint& outPoint)
{
    outPoint = sprite->convertToNodeSpace(point);
    const CCSize& size = sprite->getContentSize();
    return outPoint.x >= 0 && outPoint.y >= 0 && outPoint.x <= size.width && outPoint.y <= size.height;
}

} // namespace extension
} // namespace engine
