/*
 * Draws a node whose draw() renders its children itself: an invisible node is skipped; otherwise
 * one draw() runs between a matrix push and pop, inside any active grid.
 */
#include "extensions/studio/armature/utils/CCSelfDrawingVisit.h"

#include "engine/base_nodes/CCNode.h"
#include "engine/effects/CCGrid.h"
#include "engine/math/kmGLMatrix.h"

namespace engine {
namespace extension {

void visitDrawingOwnChildren(CCNode* node)
{
    if (!node->isVisible()) {
        return;
    }
    kmGLPushMatrix();
    CCGridBase* grid = node->getGrid();
    if (grid && grid->isActive()) {
        grid->beforeDraw();
    }
    node->transform();
    node->sortAllChildren();
    node->draw();
    node->setOrderOfArrival(0);
    // Read again, so afterDraw reaches the grid the node holds after drawing.
    grid = node->getGrid();
    if (grid && grid->isActive()) {
        grid->afterDraw(node);
    }
    kmGLPopMatrix();
}

} // namespace extension
} // namespace engine
