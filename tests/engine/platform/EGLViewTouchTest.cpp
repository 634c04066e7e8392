// Platform touches become engine touches with ids 0 to 4 and positions in
// design points; the window turns mouse and finger events into them.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/CCSet.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/CCEGLViewProtocol.h"
#include "engine/platform/linux/CCGLWindow.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "engine/touch_dispatcher/CCTouchDispatcher.h"

namespace egl_view_touch_test {

using namespace engine;

namespace {

// Engine id and location in the view for one touch, compared exactly.
struct SeenTouch {
    int id;
    float x;
    float y;
    bool operator==(const SeenTouch& o) const { return id == o.id && x == o.x && y == o.y; }
};

struct Delivery {
    std::string phase;
    std::vector<SeenTouch> touches; // by engine id
};

// Turns each delivery into a Delivery with its phase name; the touches are sorted by id, so the
// order of CCSet iteration does not matter.
class RecordingDelegate : public EGLTouchDelegate {
public:
    void touchesBegan(CCSet* touches, CCEvent* event) override { record("began", touches, event); }
    void touchesMoved(CCSet* touches, CCEvent* event) override { record("moved", touches, event); }
    void touchesEnded(CCSet* touches, CCEvent* event) override { record("ended", touches, event); }
    void touchesCancelled(CCSet* touches, CCEvent* event) override { record("cancelled", touches, event); }

    // The ids of each delivery, in order.
    std::vector<std::vector<int>> ids() const
    {
        std::vector<std::vector<int>> result;
        for (const Delivery& d : deliveries) {
            std::vector<int> list;
            for (const SeenTouch& t : d.touches) {
                list.push_back(t.id);
            }
            result.push_back(list);
        }
        return result;
    }
    std::vector<Delivery> deliveries;

private:
    void record(const char* phase, CCSet* touches, CCEvent* event)
    {
        // The view delivers touches without an event object.
        EXPECT_EQ(event, nullptr);
        Delivery d{phase, {}};
        for (CCSetIterator it = touches->begin(); it != touches->end(); ++it) {
            CCTouch* touch = static_cast<CCTouch*>(*it);
            const CCPoint p = touch->getLocationInView();
            d.touches.push_back({touch->getID(), p.x, p.y});
        }
        std::sort(d.touches.begin(), d.touches.end(),
                  [](const SeenTouch& a, const SeenTouch& b) { return a.id < b.id; });
        deliveries.push_back(d);
    }
};

// Frame 1136x640 with no GL; the helpers wrap the handleTouches calls for one touch at one point.
class TestView : public CCEGLViewProtocol {
public:
    TestView() { setFrameSize(1136, 640); }
    void end() override {}
    bool isOpenGLReady() override { return false; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}

    // Positions default to 0, since tests about ids don't care where a touch is.
    void begin(int id, float x = 0, float y = 0) { handleTouchesBegin(1, &id, &x, &y); }
    void move(int id, float x, float y) { handleTouchesMove(1, &id, &x, &y); }
    void finish(int id, float x = 0, float y = 0) { handleTouchesEnd(1, &id, &x, &y); }
    void cancel(int id) { float x = 0, y = 0; handleTouchesCancel(1, &id, &x, &y); }
};

class EGLViewTouchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Scale is 1, so frame x maps to design x - 88 and y is unchanged.
        view.setDesignResolutionSize(960, 640, kResolutionShowAll); // 88-pixel bars left and right
        view.setTouchDelegate(&delegate);
    }
    TestView view;
    RecordingDelegate delegate;
};

TEST_F(EGLViewTouchTest, SixFingersGetFiveIdsAndAFreedIdIsReused)
{
    // Platform ids are arbitrary numbers; engine ids come from a pool of five.
    const int platformIds[] = {1001, 1002, 1003, 1004, 1005, 1006};
    for (int id : platformIds) {
        view.begin(id);
    }
    // Five deliveries, ids 0 to 4; the sixth finger is not followed.
    EXPECT_EQ(delegate.ids(), (std::vector<std::vector<int>>{{0}, {1}, {2}, {3}, {4}}));

    delegate.deliveries.clear();
    view.move(1006, 10, 10);
    EXPECT_TRUE(delegate.deliveries.empty());
    view.finish(1006);
    EXPECT_EQ(delegate.ids(), (std::vector<std::vector<int>>{{}})); // an empty end still goes out

    delegate.deliveries.clear();
    // Freeing engine id 2 lets the next new finger take it.
    view.finish(1003); // engine id 2
    view.begin(1007);
    EXPECT_EQ(delegate.ids(), (std::vector<std::vector<int>>{{2}, {2}}));
    EXPECT_EQ(delegate.deliveries[1].phase, "began");

    // The ignored sixth finger stays ignored even now that an id is free.
    delegate.deliveries.clear();
    view.move(1006, 5, 5);
    EXPECT_TRUE(delegate.deliveries.empty());

    const int all[] = {1001, 1002, 1004, 1005, 1007};
    const float xs[5] = {}, ys[5] = {};
    // A single cancel for all five followed fingers delivers them together in one set.
    view.handleTouchesCancel(5, all, xs, ys);
    EXPECT_EQ(delegate.ids(), (std::vector<std::vector<int>>{{0, 1, 2, 3, 4}}));
    EXPECT_EQ(delegate.deliveries[0].phase, "cancelled");
}

TEST_F(EGLViewTouchTest, PositionsArriveInDesignPoints)
{
    // Frame x 88 is the left bar's edge and design x 0; 1048 = 88 + 960 is the right edge; 600 -
    // 88 gives 512.
    view.begin(7, 88, 100);
    view.move(7, 1048, 640);
    view.finish(7, 600, 320);
    ASSERT_EQ(delegate.deliveries.size(), 3u);
    EXPECT_EQ(delegate.deliveries[0].touches[0], (SeenTouch{0, 0, 100}));
    EXPECT_EQ(delegate.deliveries[1].touches[0], (SeenTouch{0, 960, 640}));
    EXPECT_EQ(delegate.deliveries[2].touches[0], (SeenTouch{0, 512, 320}));

    // With no border the design area is cut top and bottom.
    TestView cut;
    cut.setDesignResolutionSize(960, 640, kResolutionNoBorder);
    cut.setTouchDelegate(&delegate);
    delegate.deliveries.clear();
    // With no border, scale k is 1.1833 and the viewport starts at y -58.67, so frame y 0 maps to
    // 58.67/k = 49.58 and frame x 1136 maps to 960.
    const float k = 1136.0f / 960.0f;
    cut.begin(8, 1136, 0);
    ASSERT_EQ(delegate.deliveries.size(), 1u);
    EXPECT_NEAR(delegate.deliveries[0].touches[0].x, 960, 0.01);
    EXPECT_NEAR(delegate.deliveries[0].touches[0].y, (640 * k - 640) / 2 / k, 0.01);
    // Ends the touch so this second view follows no finger when the test finishes.
    cut.cancel(8);
}

TEST_F(EGLViewTouchTest, UnknownIdsAreSkippedButEndsAlwaysGoOut)
{
    view.move(55, 1, 1);
    EXPECT_TRUE(delegate.deliveries.empty());
    // Ends and cancels go out even when none of their ids is followed, as an empty set.
    view.finish(55);
    view.cancel(56);
    ASSERT_EQ(delegate.deliveries.size(), 2u);
    EXPECT_EQ(delegate.deliveries[0].phase, "ended");
    EXPECT_TRUE(delegate.deliveries[0].touches.empty());
    EXPECT_EQ(delegate.deliveries[1].phase, "cancelled");

    // A finger reported down twice is followed once; one event with a new and
    // a known id delivers only the new one.
    delegate.deliveries.clear();
    view.begin(60);
    // The second begin for id 60 is ignored, and in the pair below only 61 is new.
    view.begin(60);
    const int ids[] = {60, 61};
    const float xs[] = {100, 200}, ys[] = {0, 0};
    view.handleTouchesBegin(2, ids, xs, ys);
    EXPECT_EQ(delegate.ids(), (std::vector<std::vector<int>>{{0}, {1}}));
    view.handleTouchesEnd(2, ids, xs, ys);
    // The end carries both touches, ordered by id.
    EXPECT_EQ(delegate.ids().back(), (std::vector<int>{0, 1}));
}

TEST_F(EGLViewTouchTest, WithoutADelegateTheIdsAreStillKept)
{
    // Ids are still handed out while there is no delegate.
    view.setTouchDelegate(nullptr);
    view.begin(1);
    view.begin(2);
    view.finish(1);
    view.setTouchDelegate(&delegate);
    // Finger 2 holds id 1 and finger 1 freed id 0, so finger 3 gets 0.
    view.begin(3); // takes the id that finger 1 freed
    EXPECT_EQ(delegate.ids(), (std::vector<std::vector<int>>{{0}}));
    view.cancel(2);
    view.cancel(3);
}

TEST(GLWindowTouchTest, MouseAndFingersBecomeTouchesOfTheView)
{
    // A 200x100 window with a 100x50 show-all design gives scale 2 and no bars.
    CCGLWindow* window = CCGLWindow::create("touch test", 200, 100, false);
    ASSERT_NE(window, nullptr);
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    ASSERT_EQ(view->getFrameSize().width, 200);
    view->setDesignResolutionSize(100, 50, kResolutionShowAll); // two pixels per point
    RecordingDelegate delegate;
    view->setTouchDelegate(&delegate);

    ASSERT_TRUE(window->postMouseEvent(CCGLWindow::kPointerMove, 10, 10)); // no button: no touch
    ASSERT_TRUE(window->postMouseEvent(CCGLWindow::kPointerDown, 20, 40));
    ASSERT_TRUE(window->postMouseEvent(CCGLWindow::kPointerMove, 30, 50));
    // Finger positions are fractions of the window: (0.5, 0.5) is pixel (100, 50), which is design
    // (50, 25).
    ASSERT_TRUE(window->postFingerEvent(CCGLWindow::kPointerDown, 1, 9, 0.5f, 0.5f));
    ASSERT_TRUE(window->postMouseEvent(CCGLWindow::kPointerUp, 40, 60));
    ASSERT_TRUE(window->postFingerEvent(CCGLWindow::kPointerMove, 1, 9, 1.0f, 1.0f));
    ASSERT_TRUE(window->postFingerEvent(CCGLWindow::kPointerUp, 1, 9, 1.0f, 1.0f));
    // The mouse press that follows is still down when focus is lost, which cancels it.
    ASSERT_TRUE(window->postMouseEvent(CCGLWindow::kPointerDown, 0, 0));
    ASSERT_TRUE(window->postFocusLost());
    // One pollEvents handles all the queued events in order.
    EXPECT_TRUE(window->pollEvents());

    std::vector<std::string> seen;
    for (const Delivery& d : delegate.deliveries) {
        std::string text = d.phase;
        for (const SeenTouch& t : d.touches) {
            text += " " + std::to_string(t.id) + "@" + std::to_string(static_cast<int>(t.x)) + "," +
                    std::to_string(static_cast<int>(t.y));
        }
        seen.push_back(text);
    }
    // The mouse takes engine id 0 and the finger id 1; once both end, the next mouse press reuses
    // 0.
    EXPECT_EQ(seen, (std::vector<std::string>{"began 0@10,20", "moved 0@15,25", "began 1@50,25", "ended 0@20,30",
                                              "moved 1@100,50", "ended 1@100,50", "began 0@0,0", "cancelled 0@0,0"}));
    // Detach the delegate on the stack before the window and view are destroyed.
    view->setTouchDelegate(nullptr);
    CCGLWindow::destroy();
}

} // namespace

} // namespace egl_view_touch_test
