// The parallax node: children are placed by their ratio and offset when
// added and again whenever the node's absolute position moves; children
// without a ratio are refused; removed children leave their record behind.
#include <gtest/gtest.h>

#include "engine/tilemap_parallax_nodes/CCParallaxNode.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/support/LogCapture.h"

namespace cc_parallax_node_test {

using namespace engine;
using namespace scenetest;

namespace {

class ParallaxNodeTest : public GLSceneTest {};

// Returns the node's local origin in world coordinates, so the checks below include the offsets of
// every parent above the node.
CCPoint worldOf(CCNode* node)
{
    return node->convertToWorldSpace(CCPoint(0, 0));
}

} // namespace

TEST_F(ParallaxNodeTest, ChildrenFollowTheNodeAtTheirRatios)
{
    CCScene* scene = CCScene::create();
    CCNode* layer = CCNode::create();
    // The layer's offset makes the parallax node's absolute position (150, 0) differ from its own
    // position (100, 0).
    layer->setPosition(50, 0);
    scene->addChild(layer);
    CCParallaxNode* parallax = CCParallaxNode::create();
    parallax->setPosition(100, 0);
    layer->addChild(parallax);

    struct Case {
        CCPoint ratio, offset;
    } cases[] = {
        {CCPoint(0.5f, 1), CCPoint(0, 0)},
        {CCPoint(1, 1), CCPoint(10, 5)},
        {CCPoint(0, 0), CCPoint(0, 0)},
        {CCPoint(0.5f, 0.5f), CCPoint(-20, 30)},
    };
    std::vector<CCNode*> children;
    for (const Case& c : cases) {
        CCNode* child = CCNode::create();
        child->setTag(7);
        // The child is added with z order 1, its ratio and its offset, and keeps the tag it
        // already had.
        parallax->addChild(child, 1u, c.ratio, c.offset);
        // Placed at once from the node's own position.
        EXPECT_TRUE(child->getPosition().equals(CCPoint(100 * c.ratio.x + c.offset.x, c.offset.y)));
        EXPECT_EQ(child->getTag(), 7);
        EXPECT_EQ(child->getZOrder(), 1);
        children.push_back(child);
    }
    EXPECT_EQ(parallax->getParallaxArray()->num, 4u);

    // The first visit sees the absolute position (150, 0). Child 0 wants world x 150 * 0.5 = 75,
    // and its own position is that minus the node's absolute x: 75 - 150 = -75.
    scene->visit();
    EXPECT_TRUE(children[0]->getPosition().equals(CCPoint(-75, 0)));
    for (const CCPoint& at : {CCPoint(150, 0), CCPoint(350, 40), CCPoint(-60, -10)}) {
        // Subtracting the layer's position makes the parallax node's absolute position equal `at`.
        parallax->setPosition(at - layer->getPosition());
        scene->visit();
        for (size_t i = 0; i < children.size(); ++i) {
            SCOPED_TRACE(i);
            // For `at` (350, 40) with ratio (0.5, 0.5) and offset (-20, 30), this gives (155, 50).
            // A ratio of (0, 0) pins the child to its offset in world space.
            const CCPoint expected(at.x * cases[i].ratio.x + cases[i].offset.x,
                                   at.y * cases[i].ratio.y + cases[i].offset.y);
            EXPECT_TRUE(worldOf(children[i]).fuzzyEquals(expected, 0.001f))
                << worldOf(children[i]).x << "," << worldOf(children[i]).y;
        }
    }
}

TEST_F(ParallaxNodeTest, ChildrenStayPutWhileTheAbsolutePositionDoesNotChange)
{
    CCParallaxNode* parallax = CCParallaxNode::create();
    // With no parent, the absolute position is the node's own position.
    parallax->setPosition(-100, -100);
    CCNode* child = CCNode::create();
    parallax->addChild(child, 0u, CCPoint(0.5f, 0.5f), CCPoint(3, 4));
    // Traced: (-100, -100) * 0.5 + (3, 4) = (-47, -46).
    EXPECT_TRUE(child->getPosition().equals(CCPoint(-47, -46)));
    // The absolute position has not changed since adding, so the visit leaves the child where it
    // was.
    parallax->visit();
    EXPECT_TRUE(child->getPosition().equals(CCPoint(-47, -46))) << "(-100, -100) counts as the last position";

    parallax->setPosition(0, 0);
    parallax->visit();
    // The absolute position is (0, 0), so the child is at ratio * 0 + offset - 0, which is its
    // offset.
    EXPECT_TRUE(child->getPosition().equals(CCPoint(3, 4)));
    child->setPosition(9, 9);  // moved by hand: kept until the node moves
    parallax->visit();
    EXPECT_TRUE(child->getPosition().equals(CCPoint(9, 9)));
}

TEST_F(ParallaxNodeTest, AChildNeedsARatioAndAnOffsetAndNoOtherParent)
{
    CCParallaxNode* parallax = CCParallaxNode::create();
    CCNode* other = CCNode::create();
    CCNode* child = CCNode::create();
    testsupport::LogCapture log;
    // Both plain addChild overloads are refused, because they give no ratio or offset, and each
    // one logs.
    parallax->addChild(child, 0, 3);
    parallax->addChild(child);
    EXPECT_EQ(parallax->getChildrenCount(), 0u);
    EXPECT_EQ(log.count("needs a ratio and an offset"), 2);

    // A child that already has another parent is refused, and so is a null child; each refusal
    // logs the same prefix.
    other->addChild(child);
    parallax->addChild(child, 0u, CCPoint(1, 1), CCPoint(0, 0));
    parallax->addChild(nullptr, 0u, CCPoint(1, 1), CCPoint(0, 0));
    EXPECT_EQ(parallax->getChildrenCount(), 0u);
    // Refused children leave no record behind.
    EXPECT_EQ(parallax->getParallaxArray()->num, 0u);
    EXPECT_EQ(log.count("it is not added"), 2);
    EXPECT_EQ(log.count("CCParallaxNode::addChild: the child"), 2);
}

TEST_F(ParallaxNodeTest, RemovingChildrenDropsTheirRecords)
{
    CCParallaxNode* parallax = CCParallaxNode::create();
    CCNode* a = CCNode::create();
    CCNode* b = CCNode::create();
    CCNode* c = CCNode::create();
    parallax->addChild(a, 0u, CCPoint(1, 1), CCPoint(0, 0));
    parallax->addChild(b, 0u, CCPoint(2, 2), CCPoint(0, 0));
    parallax->addChild(c, 0u, CCPoint(3, 3), CCPoint(0, 0));

    // The retain keeps `a` alive after removal with cleanup, so its position can still be read at
    // the check below.
    a->retain();
    parallax->removeChild(a, true);
    b->removeFromParent();
    // Removal through the parallax node and removal through the child both drop the child's
    // record.
    ASSERT_EQ(parallax->getParallaxArray()->num, 1u);
    EXPECT_EQ(static_cast<CCPointObject*>(parallax->getParallaxArray()->arr[0])->getChild(), c);
    parallax->setPosition(10, 10);
    parallax->visit();
    EXPECT_TRUE(a->getPosition().equals(CCPoint(0, 0))) << "a removed child is not moved";
    // c has ratio 3: 10 * 3 + 0 - 10 = 20 on each axis.
    EXPECT_TRUE(c->getPosition().equals(CCPoint(20, 20)));
    a->release();

    // Once every record is gone, moving and visiting the node has nothing left to place.
    parallax->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(parallax->getParallaxArray()->num, 0u);
    parallax->setPosition(30, 30);
    parallax->visit();
}

} // namespace cc_parallax_node_test
