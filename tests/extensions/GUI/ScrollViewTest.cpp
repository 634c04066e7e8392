// The extension scroll view: container geometry and insets, drags past the
// threshold along the view's direction, the glide and its end at a stop
// speed or an inset, the bounce back, pinches that stay at scale 1 (also
// when both fingers come down on one spot), and scissor clipping checked on
// the pixels, nested views included.
#include <functional>
#include <cmath>
#include <string>
#include <vector>

#include "extensions/GUI/CCScrollView/CCScrollView.h"
#include "tests/extensions/GUI/ControlTestSupport.h"

namespace extension_scroll_view_test {

using namespace engine;
using namespace engine::extension;
using scenetest::ColorQuad;
using scenetest::readPixel;

namespace {

std::string str(const CCPoint& p)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%g, %g)", p.x, p.y);
    return buf;
}
std::string str(const CCSize& s)
{
    return str(CCPoint(s.width, s.height));
}
std::string str(const CCRect& r)
{
    return str(r.origin) + " " + str(r.size);
}

class Recorder : public CCScrollViewDelegate {
public:
    void scrollViewDidScroll(CCScrollView* view) override { events.push_back("scroll " + y(view)); }
    void scrollViewDidZoom(CCScrollView* view) override { events.push_back("zoom " + y(view)); }
    static std::string y(CCScrollView* view)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", view->getContentOffset().y);
        return buf;
    }
    std::vector<std::string> events;
};

class CCScrollViewTest : public controltest::ControlSceneTest {
protected:
    // A w x h view at (100, 100) on the scene over a container of cw x ch.
    CCScrollView* makeView(float w, float h, float cw, float ch)
    {
        CCScrollView* view = CCScrollView::create(CCSize(w, h));
        EXPECT_NE(nullptr, view);
        view->setPosition(CCPoint(100, 100));
        view->setContentSize(CCSize(cw, ch));
        scene->addChild(view);
        return view;
    }
    // Touches with their own ids, in GL coordinates.
    void touch(void (CCEGLViewProtocol::*event)(int, const int[], const float[], const float[]), int id, float x,
               float y)
    {
        const float vy = 640 - y;
        std::invoke(event, view, 1, &id, &x, &vy);
    }
    // One frame of the scheduler (glides and actions).
    void frame(float dt = 1.0f / 60) { director->getScheduler()->update(dt); }
    // Lifts the finger; the glide's timer starts on the next frame and
    // moves from the one after.
    void release(float x, float y)
    {
        up(x, y);
        frame();
    }
};

TEST_F(CCScrollViewTest, InitialStateGeometryAndChildren)
{
    CCScrollView* view = makeView(200, 200, 200, 600);
    EXPECT_EQ(kCCScrollViewDirectionBoth, view->getDirection());
    EXPECT_TRUE(view->isBounceable());
    EXPECT_TRUE(view->isClippingToBounds());
    EXPECT_EQ("(200, 600)", str(view->getContentSize())) << "the content size is the container's";
    EXPECT_EQ("(200, 600)", str(view->getContainer()->getContentSize()));
    EXPECT_EQ("(200, 200)", str(view->getViewSize()));

    view->setContentOffset(CCPoint(0, -400));
    EXPECT_EQ("(0, -400)", str(view->minContainerOffset()));
    EXPECT_EQ("(0, 0)", str(view->maxContainerOffset()));
    EXPECT_EQ("(100, 100) (200, 200)", str(view->getViewRect()));

    // Children go into the container, anchored at their bottom left.
    CCNode* shown = CCNode::create();
    shown->setContentSize(CCSize(50, 50));
    shown->setAnchorPoint(CCPoint(0.5f, 0.5f));
    shown->setPosition(CCPoint(0, 450));
    CCNode* hidden = CCNode::create();
    hidden->setContentSize(CCSize(50, 50));
    hidden->setPosition(CCPoint(0, 100));
    view->addChild(shown);
    view->addChild(hidden, 3, 77);
    EXPECT_EQ(view->getContainer(), shown->getParent());
    EXPECT_EQ("(0, 0)", str(shown->getAnchorPoint()));
    EXPECT_EQ(77, hidden->getTag());
    EXPECT_TRUE(view->isNodeVisible(shown)) << "offset -400 shows the container's 400..600";
    EXPECT_FALSE(view->isNodeVisible(hidden));

    // A new container replaces the old one and its children.
    CCLayer* other = CCLayer::create();
    view->setContainer(nullptr);
    EXPECT_EQ(shown->getParent(), view->getContainer()) << "a null container is ignored";
    view->setContainer(other);
    EXPECT_EQ(other, view->getContainer());
    EXPECT_EQ(1u, view->getChildrenCount());
    view->setContainer(other);
    EXPECT_EQ(other, view->getContainer()) << "setting the same container again keeps it alive";
    EXPECT_EQ(view, other->getParent());
}

TEST_F(CCScrollViewTest, InsetsFollowTheContainerAndTheOffsetKeepsInsideWithoutBounce)
{
    CCScrollView* view = makeView(200, 200, 200, 600);
    Recorder rec;
    view->setDelegate(&rec);
    view->setBounceable(false);
    view->setContentOffset(CCPoint(30, 50));
    EXPECT_EQ("(0, 0)", str(view->getContentOffset()));
    view->setContentOffset(CCPoint(-30, -900));
    EXPECT_EQ("(0, -400)", str(view->getContentOffset()));
    view->setBounceable(true);
    view->setContentOffset(CCPoint(0, 35));
    EXPECT_EQ("(0, 35)", str(view->getContentOffset())) << "a bounceable view goes past its edge";
    EXPECT_EQ((std::vector<std::string>{"scroll 0", "scroll -400", "scroll 35"}), rec.events);
}

TEST_F(CCScrollViewTest, DragsPassTheThresholdFirstAndFollowTheDirection)
{
    // 7/160 inch is 7 points here; the step that passes it moves nothing.
    struct Case {
        CCScrollViewDirection direction;
        float dx, dy;      // each later step
        CCPoint expected;  // offset after two later steps
    } cases[] = {
        {kCCScrollViewDirectionVertical, 5, -10, CCPoint(0, -520)},
        {kCCScrollViewDirectionHorizontal, -10, 5, CCPoint(-20, -500)},
        {kCCScrollViewDirectionBoth, -10, -10, CCPoint(-20, -520)},
    };
    for (const Case& c : cases) {
        CCScrollView* view = makeView(200, 200, 600, 1000);
        view->setDirection(c.direction);
        view->setContentOffset(CCPoint(0, -500));
        down(200, 200);
        move(200 + c.dx * 0.4f, 200 + c.dy * 0.4f); // 4 or 5.7 points: below the threshold
        EXPECT_FALSE(view->isTouchMoved());
        move(200 + c.dx, 200 + c.dy);
        EXPECT_TRUE(view->isTouchMoved());
        EXPECT_EQ("(0, -500)", str(view->getContentOffset())) << "the first step past the threshold";
        move(200 + 2 * c.dx, 200 + 2 * c.dy);
        move(200 + 3 * c.dx, 200 + 3 * c.dy);
        EXPECT_EQ(str(c.expected), str(view->getContentOffset())) << "direction " << c.direction;
        cancel(200 + 3 * c.dx, 200 + 3 * c.dy);
        EXPECT_FALSE(view->isDragging());
        view->removeFromParent();
    }
}

TEST_F(CCScrollViewTest, GlideSlowsEachFrameAndEndsBelowTheStopDistance)
{
    CCScrollView* view = makeView(200, 200, 200, 2000);
    view->setDirection(kCCScrollViewDirectionVertical);
    view->setContentOffset(CCPoint(0, -1000));
    down(200, 150);
    move(200, 160);
    move(200, 180); // a last step of 20 points upward
    EXPECT_EQ("(0, -980)", str(view->getContentOffset()));
    release(200, 180);
    EXPECT_FALSE(view->isDragging());

    const float expected[] = {-960, -941, -922.95f};
    for (float y : expected) {
        frame();
        EXPECT_NEAR(y, view->getContentOffset().y, 1e-3);
    }
    // 20 * 0.95^n falls to 1 or below after 59 steps; the glide then stops.
    for (int i = 0; i < 80; ++i) {
        frame();
    }
    const float rest = view->getContentOffset().y;
    EXPECT_NEAR(-1000 + 20 * (1 - std::pow(0.95f, 59)) / 0.05f + 20, rest, 0.5);
    frame();
    EXPECT_EQ(rest, view->getContentOffset().y) << "an idle view stays put";

    // A new touch stops a glide at once.
    down(200, 150);
    move(200, 160);
    move(200, 190);
    release(200, 190);
    frame();
    down(200, 100);
    const float held = view->getContentOffset().y;
    frame();
    EXPECT_EQ(held, view->getContentOffset().y);
    up(200, 100);
}

TEST_F(CCScrollViewTest, GlidesEndAtAnInsetAndBounceBack)
{
    // Past the maximum inset of 40 the glide ends on its first frame and the
    // container springs back to 0 in 0.15 s.
    CCScrollView* view = makeView(200, 200, 200, 600);
    view->setDirection(kCCScrollViewDirectionVertical);
    view->setContentOffset(CCPoint(0, 47));
    down(200, 150);
    move(200, 160);
    move(200, 163);
    EXPECT_EQ(50, view->getContentOffset().y);
    release(200, 163);
    frame();
    EXPECT_NEAR(53, view->getContentOffset().y, 1e-4);
    advance(0.2f, 0.05f);
    EXPECT_NEAR(0, view->getContentOffset().y, 1e-4);

    // Without bounce the insets are 0 and the minimum offset: a vertical list
    // as wide as its view sits on x = 0 and stops gliding on the first frame.
    view->setBounceable(false);
    view->setContentOffset(CCPoint(0, -200));
    down(200, 150);
    move(200, 160);
    move(200, 190);
    release(200, 190);
    frame();
    const float y = view->getContentOffset().y;
    EXPECT_NEAR(-140, y, 1e-4);
    frame();
    EXPECT_EQ(y, view->getContentOffset().y) << "no second glide step";

    // A container smaller than the view snaps to its top-left corner.
    CCScrollView* small = makeView(200, 200, 100, 50);
    small->setContentOffset(CCPoint(-30, 20));
    down(200, 150);
    move(210, 160);
    move(240, 190);
    up(240, 190);
    advance(0.5f, 0.05f);
    EXPECT_NEAR(0, small->getContentOffset().x, 1e-4);
    EXPECT_NEAR(150, small->getContentOffset().y, 1e-4);
}

TEST_F(CCScrollViewTest, PinchesAndZoomStayAtScaleOne)
{
    CCScrollView* view = makeView(200, 200, 400, 400);
    Recorder rec;
    view->setDelegate(&rec);
    view->setContentOffset(CCPoint(-100, -100));
    rec.events.clear();

    view->setZoomScale(2);
    EXPECT_EQ(1, view->getZoomScale());
    EXPECT_EQ("(-100, -100)", str(view->getContentOffset()));
    EXPECT_EQ((std::vector<std::string>{"zoom -100", "scroll -100"}), rec.events);
    rec.events.clear();
    view->setZoomScale(1);
    EXPECT_TRUE(rec.events.empty()) << "the same scale changes nothing";
    view->setZoomScale(3, true);
    advance(0.3f);
    EXPECT_EQ(1, view->getZoomScale());

    // Two fingers down on one spot, then apart: the pinch is measured from
    // where they first part, instead of dividing by a length of 0.
    touch(&CCEGLViewProtocol::handleTouchesBegin, 0, 200, 200);
    touch(&CCEGLViewProtocol::handleTouchesBegin, 1, 200, 200);
    EXPECT_FALSE(view->isDragging());
    rec.events.clear();
    touch(&CCEGLViewProtocol::handleTouchesMove, 1, 205, 205);
    EXPECT_TRUE(rec.events.empty()) << "the first parting only measures";
    for (float d : {10.0f, 30.0f, 60.0f}) {
        touch(&CCEGLViewProtocol::handleTouchesMove, 1, 200 + d, 200 + d);
        EXPECT_EQ(1, view->getZoomScale());
        EXPECT_TRUE(std::isfinite(view->getContentOffset().x) && std::isfinite(view->getContentOffset().y));
    }
    EXPECT_EQ("(-100, -100)", str(view->getContentOffset()));
    EXPECT_EQ("zoom -100", rec.events.at(0)) << "later moves zoom (and stay at scale 1)";
    // A third touch is tracked yet moves nothing; a fourth is refused.
    touch(&CCEGLViewProtocol::handleTouchesBegin, 2, 150, 150);
    touch(&CCEGLViewProtocol::handleTouchesMove, 2, 120, 120);
    touch(&CCEGLViewProtocol::handleTouchesBegin, 3, 160, 160);
    EXPECT_EQ("(-100, -100)", str(view->getContentOffset()));
    for (int id : {0, 1, 2, 3}) {
        touch(&CCEGLViewProtocol::handleTouchesEnd, id, 150, 150);
    }
    EXPECT_FALSE(view->isDragging());
    frame();
    EXPECT_EQ("(-100, -100)", str(view->getContentOffset())) << "a pinch does not glide";
}

TEST_F(CCScrollViewTest, TouchesOutsideTheViewOrWhileDisabledDoNothing)
{
    CCScrollView* view = makeView(200, 200, 400, 400);
    view->setContentOffset(CCPoint(-100, -100));
    down(50, 50);
    move(70, 90);
    move(90, 120);
    EXPECT_FALSE(view->isDragging());
    up(90, 120);
    EXPECT_EQ("(-100, -100)", str(view->getContentOffset()));

    down(200, 200);
    EXPECT_TRUE(view->isDragging());
    view->setTouchEnabled(false);
    EXPECT_FALSE(view->isDragging());
    move(220, 230);
    move(240, 260);
    up(240, 260);
    EXPECT_EQ("(-100, -100)", str(view->getContentOffset()));
}

TEST_F(CCScrollViewTest, ScriptHandlersAreKeptPerKind)
{
    CCScrollView* view = makeView(200, 200, 400, 400);
    EXPECT_EQ(0, view->getScriptHandler(kScrollViewScroll));
    view->registerScriptHandler(5, kScrollViewScroll);
    view->registerScriptHandler(6, kScrollViewScroll);
    view->registerScriptHandler(7, kScrollViewZoom);
    EXPECT_EQ(6, view->getScriptHandler(kScrollViewScroll));
    view->unregisterScriptHandler(kScrollViewScroll);
    EXPECT_EQ(0, view->getScriptHandler(kScrollViewScroll));
    EXPECT_EQ(7, view->getScriptHandler(kScrollViewZoom));
}

TEST_F(CCScrollViewTest, DrawingIsClippedToTheViewAndNestedViewsToBoth)
{
    // A red square of 400 x 400 behind a 200 x 200 window at (100, 100).
    CCScrollView* outer = makeView(200, 200, 400, 400);
    outer->addChild(ColorQuad::create(ccc3(255, 0, 0), 400, 400));
    // A green square in an inner 100 x 100 view at (150, 150) of the outer
    // container, half of it outside the outer view.
    CCScrollView* inner = CCScrollView::create(CCSize(100, 100));
    inner->setPosition(CCPoint(150, 150));
    inner->setContentSize(CCSize(300, 300));
    inner->addChild(ColorQuad::create(ccc3(0, 255, 0), 300, 300));
    outer->addChild(inner, 1);
    // A blue strip drawn after the views, across the whole window.
    ColorQuad* after = ColorQuad::create(ccc3(0, 0, 255), 960, 20);
    after->setPosition(CCPoint(0, 600));
    scene->addChild(after, 2);

    director->mainLoop();
    struct Probe {
        int x, y;
        scenetest::Pixel want;
        const char* where;
    } probes[] = {
        {105, 105, scenetest::kRed, "inside the outer view"},
        {295, 105, scenetest::kRed, "inside, right edge"},
        {400, 400, scenetest::kBlack, "container outside the outer view"},
        {150, 305, scenetest::kBlack, "above the outer view"},
        {305, 150, scenetest::kBlack, "right of the outer view"},
        {260, 260, scenetest::kGreen, "inner view inside the outer"},
        {240, 240, scenetest::kRed, "outer only"},
        {310, 310, scenetest::kBlack, "inner view outside the outer"},
        {500, 610, scenetest::kBlue, "drawn after the views, unclipped"},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(p.want, readPixel(p.x, p.y)) << p.where;
    }
    EXPECT_FALSE(view->isScissorEnabled()) << "the scissor test is off again after the views";

    // Without clipping the container shows whole.
    outer->setClippingToBounds(false);
    director->mainLoop();
    EXPECT_EQ(scenetest::kRed, readPixel(400, 400));
    EXPECT_EQ(scenetest::kRed, readPixel(150, 305));
}

} // namespace

} // namespace extension_scroll_view_test
