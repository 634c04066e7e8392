// The scroll view: drags in each direction stopped at the content's edges,
// the bounce past an edge and its spring back, the inertial glide after a
// fling, programmatic scrolls and jumps, resizing the content, drags that
// begin on an item, and clones. Touches go through the GL view and a touch
// group; time goes by stepping the scheduler.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/extensions/studio/gui/ScrollTestSupport.h"

namespace scroll_view_test {

using namespace engine;
using namespace engine::gui;
using namespace scrolltest;
using namespace scenetest;

namespace {

typedef std::vector<std::string> Events;

class ScrollViewTest : public ScrollSceneTest {
protected:
    // A 200 x 100 view at (300, 200) on the group, its content of the given
    // size (showing its top left), and the event recorder listening.
    ScrollView* makeView(SCROLLVIEW_DIR dir, const CCSize& inner, bool bounce = false)
    {
        ScrollView* sv = ScrollView::create();
        sv->setSize(CCSize(200, 100));
        sv->setPosition(CCPoint(300, 200));
        sv->setDirection(dir);
        sv->setBounceEnabled(bounce);
        sv->setInnerContainerSize(inner);
        group->addWidget(sv);
        sv->addEventListenerScrollView(&events, scrollvieweventselector(EventRecorder::onScroll));
        return sv;
    }

    static void expectAt(ScrollView* sv, float x, float y, float tolerance = 0.01f)
    {
        EXPECT_NEAR(sv->getInnerContainer()->getPosition().x, x, tolerance);
        EXPECT_NEAR(sv->getInnerContainer()->getPosition().y, y, tolerance);
    }
};

} // namespace

TEST_F(ScrollViewTest, DragsMoveTheContentAndStopAtItsEdges)
{
    const CCSize tall(200, 300), wide(400, 100), big(400, 300);
    struct Case {
        const char* name;
        SCROLLVIEW_DIR dir;
        CCSize inner;
        CCPoint drag;
        CCPoint want;
        Events events;
    };
    // Content showing its top left: (0, -200) for 300 high, (0, 0) for 100.
    const Case cases[] = {
        {"vertical, up within", SCROLLVIEW_DIR_VERTICAL, tall, CCPoint(0, 50), CCPoint(0, -150), {"scrolling"}},
        {"vertical, up past the bottom", SCROLLVIEW_DIR_VERTICAL, tall, CCPoint(0, 250), CCPoint(0, 0),
         {"scrolling", "bottom"}},
        {"vertical, down past the top", SCROLLVIEW_DIR_VERTICAL, tall, CCPoint(0, -30), CCPoint(0, -200),
         {"scrolling", "top"}},
        {"vertical, sideways part ignored", SCROLLVIEW_DIR_VERTICAL, tall, CCPoint(-40, 20), CCPoint(0, -180),
         {"scrolling"}},
        {"horizontal, left within", SCROLLVIEW_DIR_HORIZONTAL, wide, CCPoint(-50, 10), CCPoint(-50, 0),
         {"scrolling"}},
        {"horizontal, past the right", SCROLLVIEW_DIR_HORIZONTAL, wide, CCPoint(-250, 0), CCPoint(-200, 0),
         {"scrolling", "right"}},
        {"horizontal, past the left", SCROLLVIEW_DIR_HORIZONTAL, wide, CCPoint(30, 0), CCPoint(0, 0),
         {"scrolling", "left"}},
        {"both, diagonal within", SCROLLVIEW_DIR_BOTH, big, CCPoint(-50, 50), CCPoint(-50, -150), {"scrolling"}},
        // Past two edges: the horizontal edge is checked first.
        {"both, past right and bottom", SCROLLVIEW_DIR_BOTH, big, CCPoint(-250, 250), CCPoint(-200, 0),
         {"scrolling", "right", "bottom"}},
        {"both, past left and top", SCROLLVIEW_DIR_BOTH, big, CCPoint(30, -30), CCPoint(0, -200),
         {"scrolling", "left", "top"}},
        {"both, straight up past the bottom", SCROLLVIEW_DIR_BOTH, big, CCPoint(0, 250), CCPoint(0, 0),
         {"scrolling", "bottom"}},
        {"no direction", SCROLLVIEW_DIR_NONE, big, CCPoint(-50, 50), CCPoint(0, -200), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollView* sv = makeView(c.dir, c.inner);
        drag(400, 250, c.drag.x, c.drag.y);
        expectAt(sv, c.want.x, c.want.y, 0.5f);
        EXPECT_EQ(events.take(), c.events);
        step(10);
        expectAt(sv, c.want.x, c.want.y, 0.5f);
        EXPECT_TRUE(events.take().empty()) << "a release in the same frame starts no glide";
        group->removeWidget(sv);
    }
}

TEST_F(ScrollViewTest, BounceLetsTheContentPastAnEdgeByAThirdAndSpringsBackInAFifthOfASecond)
{
    const float third = 100.0f / 3.0f;  // of the view's height; its width's is twice that
    struct Case {
        const char* name;
        SCROLLVIEW_DIR dir;
        CCSize inner;
        CCPoint drag;
        CCPoint stretched;
        Events onDrag, onRelease, onArrival;
        CCPoint rest;
    };
    const Case cases[] = {
        {"past the top", SCROLLVIEW_DIR_VERTICAL, CCSize(200, 300), CCPoint(0, -100), CCPoint(0, -200 - third),
         {"scrolling", "top"}, {"top"}, {"bounce top"}, CCPoint(0, -200)},
        {"past the bottom", SCROLLVIEW_DIR_VERTICAL, CCSize(200, 300), CCPoint(0, 250), CCPoint(0, third),
         {"scrolling", "bottom"}, {"bottom"}, {"bounce bottom"}, CCPoint(0, 0)},
        {"past the left", SCROLLVIEW_DIR_HORIZONTAL, CCSize(400, 100), CCPoint(100, 0), CCPoint(2 * third, 0),
         {"scrolling", "left"}, {"left"}, {"bounce left"}, CCPoint(0, 0)},
        {"past the right", SCROLLVIEW_DIR_HORIZONTAL, CCSize(400, 100), CCPoint(-300, 0),
         CCPoint(-200 - 2 * third, 0), {"scrolling", "right"}, {"right"}, {"bounce right"}, CCPoint(-200, 0)},
        {"past the top left corner", SCROLLVIEW_DIR_BOTH, CCSize(400, 300), CCPoint(100, -100),
         CCPoint(2 * third, -200 - third), {"scrolling", "left", "top"}, {"top", "left"},
         {"bounce left", "bounce top"}, CCPoint(0, -200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollView* sv = makeView(c.dir, c.inner, true);
        down(400, 250);
        move(400 + c.drag.x, 250 + c.drag.y);
        expectAt(sv, c.stretched.x, c.stretched.y, 0.5f);
        EXPECT_EQ(events.take(), c.onDrag);
        up(400 + c.drag.x, 250 + c.drag.y);
        EXPECT_TRUE(sv->isBouncing());
        EXPECT_EQ(events.take(), c.onRelease);
        // At one speed, 0.2 s for the way back: still out after four frames,
        // at the edge after the fifth.
        step(4);
        EXPECT_TRUE(sv->isBouncing());
        EXPECT_EQ(events.takeEdges(), Events());
        step(1);
        EXPECT_FALSE(sv->isBouncing());
        expectAt(sv, c.rest.x, c.rest.y, 0.5f);
        EXPECT_EQ(events.takeEdges(), c.onArrival);
        step(5);
        expectAt(sv, c.rest.x, c.rest.y, 0.5f);
        group->removeWidget(sv);
    }
}

TEST_F(ScrollViewTest, AFlingGlidesOnAtMostAThousandPointsPerSecondAndSlowsDown)
{
    ScrollView* sv = makeView(SCROLLVIEW_DIR_VERTICAL, CCSize(200, 3000));
    // 200 points in two frames: 2400 points per second, held to 1000.
    down(400, 220);
    step(2);
    move(400, 420);
    up(400, 420);
    ASSERT_TRUE(sv->isAutoScrolling());
    EXPECT_FLOAT_EQ(sv->getAutoScrollOriginalSpeed(), 1000);
    const float released = -2700;
    expectAt(sv, 0, released, 0.5f);
    // Slowing by 1000 points per second squared: 375 points in 0.5 s, about
    // 500 in all (the frame in which the speed runs out adds nothing),
    // stopping after a second.
    step(12);
    expectAt(sv, 0, released + 375, 1.0f);
    step(14);
    EXPECT_FALSE(sv->isAutoScrolling());
    expectAt(sv, 0, released + 500, 2.0f);

    // A slower fling keeps its speed: 100 points in half a second.
    down(400, 220);
    step(12);
    move(400, 320);
    up(400, 320);
    ASSERT_TRUE(sv->isAutoScrolling());
    EXPECT_NEAR(sv->getAutoScrollOriginalSpeed(), 200, 0.5f);
    // A press stops the glide at once.
    step(3);
    const CCPoint held = sv->getInnerContainer()->getPosition();
    down(400, 220);
    EXPECT_FALSE(sv->isAutoScrolling());
    step(5);
    expectAt(sv, held.x, held.y);
    up(400, 220);
    step(2);
    expectAt(sv, held.x, held.y);

    // A release in the frame of the press (under 0.016 s) glides nowhere,
    // nor does any release with inertia off.
    drag(400, 220, 0, 100);
    EXPECT_FALSE(sv->isAutoScrolling());
    sv->setInertiaScrollEnabled(false);
    down(400, 220);
    step(2);
    move(400, 420);
    up(400, 420);
    EXPECT_FALSE(sv->isAutoScrolling());
}

TEST_F(ScrollViewTest, ScrollsAndJumpsReachTheirTargets)
{
    typedef std::function<void(ScrollView*, float, bool)> Scroll;
    typedef std::function<void(ScrollView*)> Jump;
    struct Case {
        const char* name;
        SCROLLVIEW_DIR dir;
        Scroll scroll;
        Jump jump;
        CCPoint want;
    };
    const SCROLLVIEW_DIR V = SCROLLVIEW_DIR_VERTICAL, H = SCROLLVIEW_DIR_HORIZONTAL, B = SCROLLVIEW_DIR_BOTH;
    // A 200 x 100 view on 400 x 300 content, which starts from the middle,
    // (-100, -100).
    const Case cases[] = {
        {"top", B, &ScrollView::scrollToTop, &ScrollView::jumpToTop, CCPoint(-100, -200)},
        {"top of a vertical view", V, &ScrollView::scrollToTop, &ScrollView::jumpToTop, CCPoint(-100, -200)},
        {"bottom", B, &ScrollView::scrollToBottom, &ScrollView::jumpToBottom, CCPoint(-100, 0)},
        {"left", H, &ScrollView::scrollToLeft, &ScrollView::jumpToLeft, CCPoint(0, -100)},
        {"right", B, &ScrollView::scrollToRight, &ScrollView::jumpToRight, CCPoint(-200, -100)},
        {"top left", B, &ScrollView::scrollToTopLeft, &ScrollView::jumpToTopLeft, CCPoint(0, -200)},
        {"top right", B, &ScrollView::scrollToTopRight, &ScrollView::jumpToTopRight, CCPoint(-200, -200)},
        {"bottom left", B, &ScrollView::scrollToBottomLeft, &ScrollView::jumpToBottomLeft, CCPoint(0, 0)},
        {"bottom right", B, &ScrollView::scrollToBottomRight, &ScrollView::jumpToBottomRight, CCPoint(-200, 0)},
        {"a corner of a vertical view stays put", V, &ScrollView::scrollToTopLeft, &ScrollView::jumpToTopLeft,
         CCPoint(-100, -100)},
        {"0 % down shows the top", V, [](ScrollView* s, float t, bool a) { s->scrollToPercentVertical(0, t, a); },
         [](ScrollView* s) { s->jumpToPercentVertical(0); }, CCPoint(-100, -200)},
        {"100 % down shows the bottom", V,
         [](ScrollView* s, float t, bool a) { s->scrollToPercentVertical(100, t, a); },
         [](ScrollView* s) { s->jumpToPercentVertical(100); }, CCPoint(-100, 0)},
        {"25 % down, both ways", B, [](ScrollView* s, float t, bool a) { s->scrollToPercentVertical(25, t, a); },
         [](ScrollView* s) { s->jumpToPercentVertical(25); }, CCPoint(-100, -150)},
        {"25 % across", H, [](ScrollView* s, float t, bool a) { s->scrollToPercentHorizontal(25, t, a); },
         [](ScrollView* s) { s->jumpToPercentHorizontal(25); }, CCPoint(-50, -100)},
        {"75 % across, 25 % down", B,
         [](ScrollView* s, float t, bool a) { s->scrollToPercentBothDirection(CCPoint(75, 25), t, a); },
         [](ScrollView* s) { s->jumpToPercentBothDirection(CCPoint(75, 25)); }, CCPoint(-150, -150)},
        {"both-ways percent on a horizontal view stays put", H,
         [](ScrollView* s, float t, bool a) { s->scrollToPercentBothDirection(CCPoint(75, 25), t, a); },
         [](ScrollView* s) { s->jumpToPercentBothDirection(CCPoint(75, 25)); }, CCPoint(-100, -100)},
    };
    struct Mode {
        const char* name;
        float time;
        bool attenuated;
        bool jump;
    };
    const Mode modes[] = {
        {"jump", 0, false, true},
        {"glide slowing down", 0.5f, true, false},
        // Its speed runs out a little before the target in the last
        // frame; it still ends there.
        {"glide slowing down for a second", 1.0f, true, false},
        {"glide at one speed", 0.5f, false, false},
        // No time to glide in: there at once.
        {"glide in no time", 0, true, false},
    };
    for (const Case& c : cases) {
        for (const Mode& m : modes) {
            SCOPED_TRACE(std::string(c.name) + ", " + m.name);
            ScrollView* sv = makeView(SCROLLVIEW_DIR_BOTH, CCSize(400, 300));
            sv->jumpToPercentBothDirection(CCPoint(50, 50));
            expectAt(sv, -100, -100);
            sv->setDirection(c.dir);
            if (m.jump) {
                c.jump(sv);
            } else {
                c.scroll(sv, m.time, m.attenuated);
                if (m.time > 0) {
                    step(6);
                    // Under way, unless there was nowhere to go.
                    EXPECT_TRUE(sv->isAutoScrolling() || sv->getInnerContainer()->getPosition().equals(c.want));
                }
                step(26);
            }
            EXPECT_FALSE(sv->isAutoScrolling());
            expectAt(sv, c.want.x, c.want.y, 0.01f);
            group->removeWidget(sv);
        }
    }
}

TEST_F(ScrollViewTest, ContentResizesKeepTheVisibleEdgeAndNeverShrinkBelowTheView)
{
    struct Case {
        const char* name;
        SCROLLVIEW_DIR dir;
        CCSize first;
        std::function<void(ScrollView*)> before;
        CCSize second;
        CCSize wantSize;
        CCPoint want;
    };
    const Case cases[] = {
        {"smaller than the view", SCROLLVIEW_DIR_VERTICAL, CCSize(200, 300), nullptr, CCSize(50, 20),
         CCSize(200, 100), CCPoint(0, 0)},
        {"taller, top shown", SCROLLVIEW_DIR_VERTICAL, CCSize(200, 300), nullptr, CCSize(200, 500),
         CCSize(200, 500), CCPoint(0, -400)},
        {"shorter, bottom shown", SCROLLVIEW_DIR_VERTICAL, CCSize(200, 300), &ScrollView::jumpToBottom,
         CCSize(200, 200), CCSize(200, 200), CCPoint(0, 0)},
        {"narrower, right shown", SCROLLVIEW_DIR_HORIZONTAL, CCSize(400, 100), &ScrollView::jumpToRight,
         CCSize(300, 100), CCSize(300, 100), CCPoint(-100, 0)},
        {"wider, right shown", SCROLLVIEW_DIR_HORIZONTAL, CCSize(400, 100), &ScrollView::jumpToRight,
         CCSize(600, 100), CCSize(600, 100), CCPoint(-200, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollView* sv = makeView(c.dir, c.first);
        if (c.before) {
            c.before(sv);
        }
        sv->setInnerContainerSize(c.second);
        EXPECT_FLOAT_EQ(sv->getInnerContainerSize().width, c.wantSize.width);
        EXPECT_FLOAT_EQ(sv->getInnerContainerSize().height, c.wantSize.height);
        expectAt(sv, c.want.x, c.want.y);
        group->removeWidget(sv);
    }
}

TEST_F(ScrollViewTest, ADragFromAnItemTakesItsTouchOnlyBeyondFivePoints)
{
    ScrollView* sv = makeView(SCROLLVIEW_DIR_VERTICAL, CCSize(200, 300));
    // At (50, 200) in the content: (350, 200) to (450, 250) on the screen.
    Widget* button = item("button", 100, 50);
    button->setTouchEnabled(true);
    button->setPosition(CCPoint(50, 200));
    button->addTouchEventListener(&touches, toucheventselector(widgettest::TouchRecorder::onTouch));
    sv->addChild(button);
    ASSERT_EQ(button->getParent(), sv->getInnerContainer());
    ASSERT_EQ(sv->getChildByName("button"), button);

    // A tap stays the button's.
    down(400, 225);
    up(400, 225);
    EXPECT_EQ(touches.take(), (Events{"button began", "button ended"}));
    expectAt(sv, 0, -200);

    // Within five points the button stays pressed and nothing scrolls.
    down(400, 225);
    move(400, 229);
    EXPECT_TRUE(button->isFocused());
    expectAt(sv, 0, -200);
    // Beyond them the view scrolls from where the finger was pressed, and
    // the button lets go.
    move(400, 245);
    EXPECT_FALSE(button->isFocused());
    expectAt(sv, 0, -180, 0.5f);
    up(400, 245);
    EXPECT_EQ(touches.take(), (Events{"button began", "button moved", "button moved", "button canceled"}));
    // Sideways travel counts too, though a vertical view ignores it.
    down(400, 225);
    move(420, 225);
    EXPECT_FALSE(button->isFocused());
    up(420, 225);
    expectAt(sv, 0, -180, 0.5f);
}

TEST_F(ScrollViewTest, ClonesCarryDirectionBehaviourContentAndItems)
{
    ScrollView* sv = makeView(SCROLLVIEW_DIR_BOTH, CCSize(400, 300), true);
    sv->setInertiaScrollEnabled(false);
    sv->setLayoutType(LAYOUT_LINEAR_VERTICAL);
    sv->addChild(item("a", 50, 50));
    sv->addChild(item("b", 50, 50));
    ScrollView* copy = dynamic_cast<ScrollView*>(sv->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDescription(), "ScrollView");
    EXPECT_EQ(copy->getDirection(), SCROLLVIEW_DIR_BOTH);
    EXPECT_TRUE(copy->isBounceEnabled());
    EXPECT_FALSE(copy->isInertiaScrollEnabled());
    EXPECT_TRUE(copy->isClippingEnabled());
    EXPECT_EQ(copy->getLayoutType(), LAYOUT_LINEAR_VERTICAL);
    EXPECT_FLOAT_EQ(copy->getInnerContainerSize().width, 400);
    EXPECT_FLOAT_EQ(copy->getInnerContainerSize().height, 300);
    ASSERT_EQ(copy->getChildrenCount(), 2u);
    EXPECT_STREQ(static_cast<Widget*>(copy->getChildren()->objectAtIndex(1))->getName(), "b");
    EXPECT_EQ(copy->getChildByName("a")->getParent(), copy->getInnerContainer());
    // Removing goes through to the content too.
    copy->removeChild(copy->getChildByName("a"), true);
    EXPECT_EQ(copy->getChildrenCount(), 1u);
    copy->removeAllChildren();
    EXPECT_EQ(copy->getInnerContainer()->getChildrenCount(), 0u);
}

// A bag of 100 rows in a 200 x 100 view: a frame draws the rows in the
// view's window (one touching its edge included) and none of those scrolled
// out of it, whichever way the view clips, and the picture shows the rows
// that are in view.
TEST_F(ScrollViewTest, RowsScrolledOutOfTheViewAreNotDrawn)
{
    const struct {
        const char* name;
        LayoutClippingType type;
    } cases[] = {{"stencil", LAYOUT_CLIPPING_STENCIL}, {"scissor", LAYOUT_CLIPPING_SCISSOR}};
    const int kRows = 100;
    const float kRowHeight = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollView* sv = makeView(SCROLLVIEW_DIR_VERTICAL, CCSize(200, kRows * kRowHeight));
        sv->setClippingType(c.type);
        std::vector<ColorQuad*> quads;
        for (int i = 0; i < kRows; ++i) {
            Widget* row = sized("row", 200, kRowHeight);
            row->setAnchorPoint(CCPoint(0, 0));
            row->setPosition(CCPoint(0, (kRows - 1 - i) * kRowHeight)); // row 0 on top
            ColorQuad* quad = ColorQuad::create(i % 2 ? ccc3(0, 0, 255) : ccc3(255, 0, 0), 200, kRowHeight);
            row->addNode(quad);
            sv->addChild(row);
            quads.push_back(quad);
        }
        auto drawnRows = [&] {
            std::vector<int> drawn;
            for (int i = 0; i < kRows; ++i) {
                if (quads[i]->draws > 0) {
                    drawn.push_back(i);
                }
                quads[i]->draws = 0;
            }
            return drawn;
        };

        // The top: rows 0 to 4 fill the view (y 200 to 300), row 5 touches it.
        director->mainLoop();
        EXPECT_EQ(drawnRows(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(readPixel(400, 290), kRed);  // row 0
        EXPECT_EQ(readPixel(400, 270), kBlue); // row 1
        EXPECT_EQ(readPixel(400, 190), kBlack) << "nothing shows below the view";

        sv->jumpToBottom();
        director->mainLoop();
        EXPECT_EQ(drawnRows(), (std::vector<int>{94, 95, 96, 97, 98, 99}));
        EXPECT_EQ(readPixel(400, 210), kBlue); // row 99
        EXPECT_EQ(readPixel(400, 230), kRed);  // row 98
        EXPECT_EQ(readPixel(400, 310), kBlack) << "nothing shows above the view";

        sv->jumpToPercentVertical(50);
        director->mainLoop();
        const std::vector<int> middle = drawnRows();
        ASSERT_FALSE(middle.empty());
        EXPECT_LE(middle.size(), 6u);
        EXPECT_GT(middle.front(), 40);
        EXPECT_LT(middle.back(), 60);

        group->removeWidget(sv);
    }
}

} // namespace scroll_view_test
