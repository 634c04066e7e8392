#pragma once

// A container that moves each child by its own fraction (ratio) of the
// container's position, so that planes behind one another scroll at
// different speeds. Every child is added with a ratio and an offset, kept in
// a CCPointObject record; with unscaled, unrotated ancestors a child ends up
// at (absolute position x ratio + offset) in the scene.

#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/support/data_support/ccCArray.h"

namespace engine {

// The ratio and offset of one parallax child. The child is not retained: the
// node tree holds it.
class CCPointObject : public CCObject {
public:
    CCPointObject();
    // Autoreleased record with those values and no child.
    static CCPointObject* pointWithCCPoint(const CCPoint& ratio, const CCPoint& offset);
    bool initWithCCPoint(const CCPoint& ratio, const CCPoint& offset);

    virtual const CCPoint& getRatio();
    virtual void setRatio(const CCPoint& ratio);
    virtual const CCPoint& getOffset();
    virtual void setOffset(const CCPoint& offset);
    virtual CCNode* getChild();
    virtual void setChild(CCNode* child);

private:
    CCPoint m_tRatio;
    CCPoint m_tOffset;
    CCNode* m_pChild;
};

class CCParallaxNode : public CCNode {
public:
    CCParallaxNode();
    ~CCParallaxNode() override;

    static CCParallaxNode* create();

    virtual ccArray* getParallaxArray();
    // Stores the pointer only.
    virtual void setParallaxArray(ccArray* array);

    // Adds the child with its ratio and offset; it is placed at once from
    // the node's own position (position x ratio + offset).
    virtual void addChild(CCNode* child, unsigned int zOrder, const CCPoint& ratio, const CCPoint& offset);
    // Refused (logged): a parallax child needs a ratio and an offset.
    void addChild(CCNode* child, int zOrder, int tag) override;
    using CCNode::addChild;

    void removeChild(CCNode* child, bool cleanup) override;
    using CCNode::removeChild;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // Repositions the children when the absolute position moved since the
    // last time, then draws as a node.
    void visit() override;

    // The node's position plus the positions of all its ancestors (their
    // scale and rotation are not taken into account).
    CCPoint absolutePosition();

private:
    ccArray* m_pParallaxArray;
    CCPoint m_tLastPosition;
};

} // namespace engine
