// The on-screen test of named animations: a node's box, placed by its
// anchor and transform, against the 960 x 640 screen.
#include <gtest/gtest.h>

#include "Classes/scene/hoverlayer/UIUtility.h"
#include "tests/extensions/studio/gui/WidgetTestSupport.h"

namespace view_port_test {

using namespace engine;

namespace {

class ViewPortTest : public widgettest::WidgetSceneTest {};

TEST_F(ViewPortTest, ANodeIsOnScreenWhenItsBoxMeetsTheScreen)
{
    struct Case {
        CCPoint position;
        CCSize size;
        CCPoint anchor;
        float scale;
        bool on;
    } cases[] = {
        {{100, 100}, {50, 50}, {0, 0}, 1, true},
        {{-49, 100}, {50, 50}, {0, 0}, 1, true},      // one point still in
        {{-60, 100}, {50, 50}, {0, 0}, 1, false},
        {{-20, 100}, {50, 50}, {1, 0}, 1, false},     // the anchor moves the box left
        {{970, 100}, {50, 50}, {0.5f, 0.5f}, 1, true},
        {{1000, 100}, {50, 50}, {0.5f, 0.5f}, 1, false},
        {{1000, 100}, {50, 50}, {0.5f, 0.5f}, 4, true}, // scaled up it reaches back
        {{100, 700}, {50, 50}, {0, 1}, 1, false},
        {{100, 680}, {50, 50}, {0, 1}, 1, true},
    };
    for (const Case& c : cases) {
        CCNode* node = CCNode::create();
        node->setContentSize(c.size);
        node->setAnchorPoint(c.anchor);
        node->setPosition(c.position);
        node->setScale(c.scale);
        scene->addChild(node);
        EXPECT_EQ(NodeInViewPort(node), c.on) << c.position.x << "," << c.position.y;
        node->removeFromParent();
    }
    EXPECT_FALSE(NodeInViewPort(nullptr));
}

} // namespace

} // namespace view_port_test
