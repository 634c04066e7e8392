// The click check of items inside scroll views: a press still held, or a
// drag of 32 points or more, is no click.
#include <gtest/gtest.h>

#include "Classes/scene/hoverlayer/UIUtility.h"
#include "tests/extensions/studio/gui/ScrollTestSupport.h"

namespace scroll_click_check_test {

using namespace engine;
using namespace engine::gui;

namespace {

class ScrollClickCheckTest : public scrolltest::ScrollSceneTest {};

TEST_F(ScrollClickCheckTest, AHeldListOrADragOf32PointsIsNoClick)
{
    ScrollView* sv = ScrollView::create();
    sv->setSize(CCSize(200, 100));
    sv->setPosition(CCPoint(300, 200));
    sv->setDirection(SCROLLVIEW_DIR_BOTH);
    sv->setInnerContainerSize(CCSize(600, 600));
    group->addWidget(sv);

    // The test window maps screen points onto the design a little below one
    // to one (31 screen points are about 30.95 design points), so the cases
    // keep clear of the 32-point line by a point.
    struct Case {
        float dx, dy;
        bool pressed;
    } cases[] = {
        {0, 0, false}, {31, 0, false}, {33, 0, true}, {0, -31, false}, {0, -33, true}, {21, 21, false}, {24, 24, true},
    };
    for (const Case& c : cases) {
        down(380, 250);
        EXPECT_TRUE(CheckScrollViewIsPressed(sv)) << "while held";
        move(380 + c.dx, 250 + c.dy);
        up(380 + c.dx, 250 + c.dy);
        EXPECT_EQ(CheckScrollViewIsPressed(sv), c.pressed) << c.dx << "," << c.dy;
        step(48);
    }
    EXPECT_FALSE(CheckScrollViewIsPressed(nullptr));
}

} // namespace

} // namespace scroll_click_check_test
