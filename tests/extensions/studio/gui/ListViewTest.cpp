// The list view: items in a column or a row with the gap between them and
// the gravity across, the content sized to hold them, adding, inserting
// and removing items (an insert index outside the list is refused), the
// selection reported by touches on items, and clones.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/extensions/studio/gui/ScrollTestSupport.h"
#include "tests/support/LogCapture.h"

namespace list_view_test {

using namespace engine;
using namespace engine::gui;
using namespace scrolltest;

namespace {

typedef std::vector<std::string> Events;

class ListViewTest : public ScrollSceneTest {
protected:
    // A 200 x 100 list at (300, 200) on the group.
    ListView* makeList(SCROLLVIEW_DIR dir = SCROLLVIEW_DIR_VERTICAL)
    {
        ListView* list = ListView::create();
        list->setSize(CCSize(200, 100));
        list->setPosition(CCPoint(300, 200));
        list->setDirection(dir);
        group->addWidget(list);
        list->addEventListenerListView(&events, listvieweventselector(EventRecorder::onList));
        return list;
    }

    static float topMargin(Widget* item)
    {
        LayoutParameter* parameter = item->getLayoutParameter(LAYOUT_PARAMETER_LINEAR);
        return parameter ? parameter->getMargin().top : -1.0f;
    }

    static std::vector<std::string> names(ListView* list)
    {
        std::vector<std::string> out;
        for (unsigned int i = 0; i < list->getItems()->count(); ++i) {
            out.push_back(list->getItem(i)->getName());
        }
        return out;
    }
};

} // namespace

TEST_F(ListViewTest, ItemsStandInAColumnOrRowWithTheGapBetweenAndTheGravityAcross)
{
    struct Case {
        const char* name;
        SCROLLVIEW_DIR dir;
        ListViewGravity gravity;
        int count;
        CCSize wantInner;
        std::vector<CCPoint> want;  // left and bottom of each item in the content
    };
    // Items 80 x 40 (anchored at their centre), 10 apart, in a 200 x 100 list.
    const Case cases[] = {
        {"column, left", SCROLLVIEW_DIR_VERTICAL, LISTVIEW_GRAVITY_LEFT, 3, CCSize(200, 140),
         {CCPoint(0, 100), CCPoint(0, 50), CCPoint(0, 0)}},
        {"column, right", SCROLLVIEW_DIR_VERTICAL, LISTVIEW_GRAVITY_RIGHT, 3, CCSize(200, 140),
         {CCPoint(120, 100), CCPoint(120, 50), CCPoint(120, 0)}},
        {"column, centred", SCROLLVIEW_DIR_VERTICAL, LISTVIEW_GRAVITY_CENTER_HORIZONTAL, 3, CCSize(200, 140),
         {CCPoint(60, 100), CCPoint(60, 50), CCPoint(60, 0)}},
        // A gravity of the other axis sets none.
        {"column, gravity of a row", SCROLLVIEW_DIR_VERTICAL, LISTVIEW_GRAVITY_BOTTOM, 2, CCSize(200, 100),
         {CCPoint(0, 60), CCPoint(0, 10)}},
        {"short column fills the view", SCROLLVIEW_DIR_VERTICAL, LISTVIEW_GRAVITY_CENTER_HORIZONTAL, 1,
         CCSize(200, 100), {CCPoint(60, 60)}},
        {"row, top", SCROLLVIEW_DIR_HORIZONTAL, LISTVIEW_GRAVITY_TOP, 3, CCSize(260, 100),
         {CCPoint(0, 60), CCPoint(90, 60), CCPoint(180, 60)}},
        {"row, bottom", SCROLLVIEW_DIR_HORIZONTAL, LISTVIEW_GRAVITY_BOTTOM, 3, CCSize(260, 100),
         {CCPoint(0, 0), CCPoint(90, 0), CCPoint(180, 0)}},
        {"row, centred", SCROLLVIEW_DIR_HORIZONTAL, LISTVIEW_GRAVITY_CENTER_VERTICAL, 2, CCSize(200, 100),
         {CCPoint(0, 30), CCPoint(90, 30)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListView* list = makeList(c.dir);
        list->setGravity(c.gravity);
        list->setItemsMargin(10);
        std::vector<Widget*> items;
        for (int i = 0; i < c.count; ++i) {
            items.push_back(sized(("item" + std::to_string(i)).c_str(), 80, 40));
            list->pushBackCustomItem(items.back());
        }
        director->mainLoop();  // refreshed and placed before drawing
        EXPECT_FLOAT_EQ(list->getInnerContainerSize().width, c.wantInner.width);
        EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, c.wantInner.height);
        for (size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(items[i]->getLeftInParent(), c.want[i].x, 1e-3f);
            EXPECT_NEAR(items[i]->getBottomInParent(), c.want[i].y, 1e-3f);
        }
        // A column shows its first item at the top of the view.
        if (c.dir == SCROLLVIEW_DIR_VERTICAL) {
            EXPECT_FLOAT_EQ(list->getInnerContainer()->getTopInParent(), 100);
        }
        group->removeWidget(list);
    }
}

TEST_F(ListViewTest, ItemsAreAddedInsertedRemovedAndLookedUp)
{
    testsupport::LogCapture log;
    ListView* list = makeList();
    list->setItemsMargin(10);
    // Default items need a model, and are clones of it.
    list->pushBackDefaultItem();
    list->insertDefaultItem(0);
    EXPECT_EQ(list->getItems()->count(), 0u);
    Widget* model = sized("row", 80, 40);
    list->setItemModel(model);
    list->pushBackDefaultItem();
    list->pushBackCustomItem(sized("b", 80, 40));
    list->insertDefaultItem(2);
    ASSERT_EQ(names(list), (std::vector<std::string>{"row", "b", "row"}));
    EXPECT_NE(list->getItem(0), model);
    EXPECT_EQ(list->getItem(0)->getParent(), list->getInnerContainer());

    // A new first item takes the place without a gap; the former first
    // gets one.
    Widget* former = list->getItem(0);
    list->insertCustomItem(sized("a", 80, 40), 0);
    director->mainLoop();
    EXPECT_EQ(names(list), (std::vector<std::string>{"a", "row", "b", "row"}));
    EXPECT_FLOAT_EQ(topMargin(list->getItem(0)), 0);
    EXPECT_FLOAT_EQ(topMargin(former), 10);
    EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, 4 * 40 + 3 * 10);

    // Indexes outside 0..count are refused with a line, and nothing changes;
    // the count itself appends.
    for (int index : {-1, 5, 100}) {
        SCOPED_TRACE(index);
        log.clear();
        Widget* stray = sized("stray", 80, 40);
        list->insertCustomItem(stray, index);
        list->insertDefaultItem(index);
        EXPECT_EQ(stray->getParent(), nullptr);
        EXPECT_EQ(log.count("is outside the list of 4 items"), 2);
        EXPECT_EQ(list->getItems()->count(), 4u);
        EXPECT_EQ(list->getInnerContainer()->getChildrenCount(), 4u);
    }
    list->insertCustomItem(sized("end", 80, 40), 4);
    EXPECT_EQ(list->getItem(4)->getName(), std::string("end"));
    // So is an item that is already somewhere.
    log.clear();
    list->pushBackCustomItem(list->getItem(1));
    EXPECT_EQ(log.count("already has a parent"), 1);
    EXPECT_EQ(list->getItems()->count(), 5u);

    // Look-ups outside the list answer null or -1.
    EXPECT_EQ(list->getItem(static_cast<unsigned int>(-1)), nullptr);
    EXPECT_EQ(list->getItem(5), nullptr);
    EXPECT_EQ(list->getIndex(nullptr), -1);
    EXPECT_EQ(list->getIndex(model), -1);
    EXPECT_EQ(list->getIndex(former), 1);

    // Removing: out of range does nothing; the items and the content agree.
    list->removeItem(5);
    list->removeItem(-1);
    list->removeItem(1);
    list->removeLastItem();
    EXPECT_EQ(names(list), (std::vector<std::string>{"a", "b", "row"}));
    list->removeChild(list->getItem(0), true);
    EXPECT_EQ(names(list), (std::vector<std::string>{"b", "row"}));
    EXPECT_EQ(list->getInnerContainer()->getChildrenCount(), 2u);
    director->mainLoop();
    EXPECT_FLOAT_EQ(topMargin(list->getItem(0)), 0);
    EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, 100);

    // Removing everything keeps the content's size until the next refresh.
    list->pushBackDefaultItem();
    list->pushBackDefaultItem();
    director->mainLoop();
    EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, 4 * 40 + 3 * 10);
    list->removeAllItems();
    EXPECT_EQ(list->getItems()->count(), 0u);
    EXPECT_EQ(list->getInnerContainer()->getChildrenCount(), 0u);
    director->mainLoop();
    EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, 4 * 40 + 3 * 10);
    list->requestRefreshView();
    director->mainLoop();
    EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, 100);
    list->removeLastItem();
    EXPECT_EQ(list->getItems()->count(), 0u);

    // Only the two single directions are taken.
    list->setDirection(SCROLLVIEW_DIR_BOTH);
    list->setDirection(SCROLLVIEW_DIR_NONE);
    EXPECT_EQ(list->getDirection(), SCROLLVIEW_DIR_VERTICAL);
    EXPECT_EQ(list->getLayoutType(), LAYOUT_LINEAR_VERTICAL);
    list->setDirection(SCROLLVIEW_DIR_HORIZONTAL);
    EXPECT_EQ(list->getLayoutType(), LAYOUT_LINEAR_HORIZONTAL);
}

TEST_F(ListViewTest, TouchesOnItemsSelectThemAtThePressAndAtTheRelease)
{
    ListView* list = makeList();
    for (int i = 0; i < 5; ++i) {
        Widget* row = sized(("row" + std::to_string(i)).c_str(), 180, 40);
        row->setTouchEnabled(true);
        list->pushBackCustomItem(row);
    }
    // A widget inside an item selects the item.
    Widget* icon = item("icon", 20, 20);
    icon->setTouchEnabled(true);
    icon->setPosition(CCPoint(10, 10));
    list->getItem(3)->addChild(icon);
    director->mainLoop();
    // Showing the top: row 0 from y 260 to 300 on the screen, row 1 from
    // 220 to 260.
    ASSERT_FLOAT_EQ(list->getInnerContainer()->getPosition().y, -100);

    down(400, 240);
    EXPECT_EQ(events.take(), (Events{"selected 1"}));
    up(400, 240);
    EXPECT_EQ(events.take(), (Events{"selected 1"}));

    // A drag reports at the press and the release, not while moving.
    down(400, 280);
    move(400, 290);
    move(400, 300);
    EXPECT_EQ(events.take(), (Events{"selected 0"}));
    up(400, 300);
    EXPECT_EQ(events.take(), (Events{"selected 0"}));
    EXPECT_EQ(list->getCurSelectedIndex(), 0);

    // Bottom shown: row 3 from 240 to 280, its icon at (320, 250) to (340, 270).
    list->jumpToBottom();
    down(330, 260);
    up(330, 260);
    EXPECT_EQ(events.take(), (Events{"selected 3", "selected 3"}));
}

TEST_F(ListViewTest, ClonesCarryTheModelGapGravityAndItems)
{
    ListView* list = makeList(SCROLLVIEW_DIR_HORIZONTAL);
    list->setItemModel(sized("row", 80, 40));
    list->setItemsMargin(7);
    list->setGravity(LISTVIEW_GRAVITY_BOTTOM);
    list->pushBackDefaultItem();
    list->pushBackCustomItem(sized("b", 80, 40));
    ListView* copy = dynamic_cast<ListView*>(list->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDescription(), "ListView");
    EXPECT_EQ(copy->getDirection(), SCROLLVIEW_DIR_HORIZONTAL);
    EXPECT_EQ(copy->getLayoutType(), LAYOUT_LINEAR_HORIZONTAL);
    EXPECT_FLOAT_EQ(copy->getItemsMargin(), 7);
    EXPECT_EQ(copy->getGravity(), LISTVIEW_GRAVITY_BOTTOM);
    ASSERT_NE(copy->getItemModel(), nullptr);
    EXPECT_STREQ(copy->getItemModel()->getName(), "row");
    ASSERT_EQ(copy->getItems()->count(), 2u);
    EXPECT_STREQ(copy->getItem(1)->getName(), "b");
    EXPECT_NE(copy->getItem(1), list->getItem(1));
    EXPECT_EQ(copy->getItem(1)->getParent(), copy->getInnerContainer());
    copy->pushBackDefaultItem();
    EXPECT_EQ(copy->getItems()->count(), 3u);
}

} // namespace list_view_test
