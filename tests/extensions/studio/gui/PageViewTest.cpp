// The page view: horizontal drags that turn to the next or previous page
// past half the view's width and spring back short of it, never past the
// first or last page; drags that begin on a widget in a page; adding,
// inserting and removing pages; and clones.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/extensions/studio/gui/ScrollTestSupport.h"
#include "tests/support/LogCapture.h"

namespace page_view_test {

using namespace engine;
using namespace engine::gui;
using namespace scrolltest;

namespace {

typedef std::vector<std::string> Events;

class PageViewTest : public ScrollSceneTest {
protected:
    // A 200 x 100 page view at (300, 200) on the group with pages p0, p1, ...
    PageView* makePages(int count)
    {
        PageView* pv = PageView::create();
        pv->setSize(CCSize(200, 100));
        pv->setPosition(CCPoint(300, 200));
        for (int i = 0; i < count; ++i) {
            pv->addPage(page(("p" + std::to_string(i)).c_str()));
        }
        group->addWidget(pv);
        pv->addEventListenerPageView(&events, pagevieweventselector(EventRecorder::onPage));
        return pv;
    }

    static Layout* page(const char* name)
    {
        Layout* layout = Layout::create();
        layout->setName(name);
        return layout;
    }

    // The x of every page, in order.
    static std::vector<float> xs(PageView* pv)
    {
        std::vector<float> out;
        for (unsigned int i = 0; i < pv->getPages()->count(); ++i) {
            out.push_back(pv->getPage(static_cast<int>(i))->getPosition().x);
        }
        return out;
    }

    static std::vector<std::string> names(PageView* pv)
    {
        std::vector<std::string> out;
        for (unsigned int i = 0; i < pv->getPages()->count(); ++i) {
            out.push_back(pv->getPage(static_cast<int>(i))->getName());
        }
        return out;
    }

    static void expectXs(PageView* pv, const std::vector<float>& want)
    {
        const std::vector<float> got = xs(pv);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i], want[i], 0.5f) << "page " << i;
        }
    }
};

} // namespace

TEST_F(PageViewTest, DragsPastHalfTheWidthTurnThePageAndShorterOnesSpringBack)
{
    struct Case {
        const char* name;
        int start;
        float drag;
        std::vector<float> dragged;  // page x positions before the release
        int want;
        bool moves;  // whether the pages have a way to glide back
    };
    const Case cases[] = {
        {"left past half: the next", 0, -120, {-120, 80, 280}, 1, true},
        {"left short of half: back", 0, -80, {-80, 120, 320}, 0, true},
        {"right past half: the previous", 1, 120, {-80, 120, 320}, 0, true},
        {"right short of half: back", 2, 60, {-340, -140, 60}, 2, true},
        // The row of pages never leaves the view's edges; the release
        // still reports the page.
        {"left on the last page: nowhere", 2, -120, {-400, -200, 0}, 2, false},
        {"right on the first page: nowhere", 0, 150, {0, 200, 400}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageView* pv = makePages(3);
        EXPECT_EQ(pv->getPage(1)->getSize().width, 200) << "pages take the view's size";
        pv->scrollToPage(c.start);
        step(6);
        events.take();
        down(400, 250);
        move(400 + c.drag, 250);
        expectXs(pv, c.dragged);
        up(400 + c.drag, 250);
        // The glide takes 0.2 s: on the way after four frames, there after
        // five.
        if (c.moves) {
            step(4);
            EXPECT_TRUE(pv->isAutoScrolling());
            EXPECT_TRUE(events.take().empty());
            step(1);
        } else {
            step(5);
        }
        EXPECT_FALSE(pv->isAutoScrolling());
        EXPECT_EQ(pv->getCurPageIndex(), c.want);
        EXPECT_EQ(events.take(), (Events{"turned " + std::to_string(c.want)}));
        std::vector<float> rest;
        for (int i = 0; i < 3; ++i) {
            rest.push_back(200.0f * static_cast<float>(i - c.want));
        }
        expectXs(pv, rest);
        group->removeWidget(pv);
    }
}

TEST_F(PageViewTest, ADragFromAWidgetInAPageTurnsOnlyBySidewaysTravel)
{
    PageView* pv = makePages(2);
    // (350, 225) to (450, 275) on the screen.
    Widget* button = item("button", 100, 50);
    button->setTouchEnabled(true);
    button->setPosition(CCPoint(50, 25));
    button->addTouchEventListener(&touches, toucheventselector(widgettest::TouchRecorder::onTouch));
    pv->addWidgetToPage(button, 0, false);
    ASSERT_EQ(button->getParent(), pv->getPage(0));

    // Up and down only: the button keeps the press and nothing moves.
    down(400, 240);
    move(402, 270);
    EXPECT_TRUE(button->isFocused());
    expectXs(pv, {0, 200});
    up(402, 270);
    EXPECT_EQ(touches.take(), (Events{"button began", "button moved", "button ended"}));
    step(5);
    EXPECT_EQ(pv->getCurPageIndex(), 0);

    // Sideways beyond five points: the pages follow and the button lets go.
    down(400, 240);
    move(380, 240);
    EXPECT_FALSE(button->isFocused());
    expectXs(pv, {-20, 180});
    move(250, 240);
    expectXs(pv, {-150, 50});
    up(250, 240);
    EXPECT_EQ(touches.take(), (Events{"button began", "button moved", "button moved", "button canceled"}));
    step(5);
    EXPECT_EQ(pv->getCurPageIndex(), 1);
    expectXs(pv, {-200, 0});
}

TEST_F(PageViewTest, PagesAreAddedInsertedAndRemoved)
{
    testsupport::LogCapture log;
    PageView* pv = makePages(3);
    // A page already there, or one that lives elsewhere, is not added.
    pv->addPage(pv->getPage(1));
    Layout* elsewhere = page("elsewhere");
    scene->addChild(elsewhere);
    pv->addPage(elsewhere);
    pv->insertPage(elsewhere, 0);
    EXPECT_EQ(log.count("already has a parent"), 2);
    pv->addPage(nullptr);
    EXPECT_EQ(names(pv), (std::vector<std::string>{"p0", "p1", "p2"}));

    // Inserting moves the later pages one width to the right; a negative
    // index is ignored and one past the end appends.
    pv->insertPage(page("new"), 1);
    pv->insertPage(page("neg"), -1);
    pv->insertPage(page("last"), 99);
    EXPECT_EQ(names(pv), (std::vector<std::string>{"p0", "new", "p1", "p2", "last"}));
    expectXs(pv, {0, 200, 400, 600, 800});
    EXPECT_FLOAT_EQ(pv->getPage(1)->getSize().height, 100);

    // Widgets go into existing pages, or into a new last page when forced.
    Widget* a = item("a", 10, 10);
    Widget* b = item("b", 10, 10);
    Widget* c = item("c", 10, 10);
    pv->addWidgetToPage(a, 2, false);
    pv->addWidgetToPage(b, 7, false);
    pv->addWidgetToPage(c, 7, true);
    pv->addWidgetToPage(item("d", 10, 10), -1, true);
    EXPECT_EQ(a->getParent(), pv->getPage(2));
    EXPECT_EQ(b->getParent(), nullptr);
    ASSERT_EQ(pv->getPages()->count(), 6u);
    EXPECT_EQ(c->getParent(), pv->getPage(5));
    EXPECT_FLOAT_EQ(pv->getPage(5)->getSize().width, 200);

    // Removing closes the gap; out of range is ignored.
    pv->removePageAtIndex(6);
    pv->removePageAtIndex(-1);
    pv->removePage(pv->getPage(0));
    EXPECT_EQ(names(pv), (std::vector<std::string>{"new", "p1", "p2", "last", "default"}));
    expectXs(pv, {0, 200, 400, 600, 800});

    // On the last page, removing it as a child goes back a page, and the
    // new last page is the one that stops a drag to the left.
    pv->scrollToPage(4);
    step(5);
    pv->removeChild(pv->getPage(4), true);
    EXPECT_EQ(pv->getCurPageIndex(), 3);
    expectXs(pv, {-600, -400, -200, 0});
    drag(400, 250, -150, 0);
    expectXs(pv, {-600, -400, -200, 0});

    pv->removeAllPages();
    EXPECT_EQ(pv->getPages()->count(), 0u);
    EXPECT_EQ(pv->getChildrenCount(), 0u);
    EXPECT_EQ(pv->getCurPageIndex(), 0);
    EXPECT_EQ(pv->getPage(0), nullptr);
    drag(400, 250, -150, 0);
    step(5);
    EXPECT_EQ(pv->getPages()->count(), 0u);
    // Emptied from the fourth page, it starts over from the first: a new
    // page shows in the view.
    pv->addPage(page("again"));
    expectXs(pv, {0});
}

TEST_F(PageViewTest, ClonesCarryThePages)
{
    PageView* pv = makePages(3);
    pv->getPage(2)->addChild(item("inside", 10, 10));
    PageView* copy = dynamic_cast<PageView*>(pv->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDescription(), "PageView");
    EXPECT_TRUE(copy->isClippingEnabled());
    EXPECT_EQ(names(copy), (std::vector<std::string>{"p0", "p1", "p2"}));
    EXPECT_NE(copy->getPage(0), pv->getPage(0));
    EXPECT_NE(copy->getPage(2)->getChildByName("inside"), nullptr);
    expectXs(copy, {0, 200, 400});
    EXPECT_EQ(copy->getLayoutType(), LAYOUT_ABSOLUTE);
}

} // namespace page_view_test
