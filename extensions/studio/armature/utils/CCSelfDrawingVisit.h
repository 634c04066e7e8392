#pragma once

// The visit of a node whose draw() draws its children itself (an armature
// draws its bones, a batch node its armatures): the node's transform and grid
// apply, its children are sorted, and draw() runs once; the children are not
// visited one by one.

namespace engine {

class CCNode;

namespace extension {

void visitDrawingOwnChildren(CCNode* node);

} // namespace extension
} // namespace engine
