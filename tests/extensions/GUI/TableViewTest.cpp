// The table view: cells placed in either fill order, recycled while
// scrolling with the data source asked only for the rows that come into
// sight, inserts and removals that renumber the cells in use (their indices
// set and the content size following), null cells from the data source
// refused, and touches on cells.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "extensions/GUI/CCScrollView/CCTableView.h"
#include "tests/extensions/GUI/ControlTestSupport.h"
#include "tests/support/LogCapture.h"

namespace table_view_test {

using namespace engine;
using namespace engine::extension;

namespace {

// Rows of one height; new cells only when none waits for reuse. Writes the
// delegate's events as "<event> <index>".
class Rows : public CCTableViewDataSource, public CCTableViewDelegate {
public:
    // Every row is 200 wide and `height` high (50 unless a test changes it). So row i of 100 rows
    // spans 50*i to 50*i+50 in the container, and the content totals 5000.
    CCSize tableCellSizeForIndex(CCTableView*, unsigned int) override { return CCSize(200, height); }
    CCTableViewCell* tableCellAtIndex(CCTableView* table, unsigned int idx) override
    {
        // The index is logged before the null check, so a row answered with null still counts as
        // asked for.
        asked.push_back(idx);
        if (nullAt.count(idx)) {
            return nullptr;
        }
        // A cell waiting in the table's reuse queue is taken first. `made` counts only the fresh
        // ones, so it bounds how many cells the table held at once; the scrolling test allows 7.
        CCTableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = CCTableViewCell::create();
            ++made;
        }
        return cell;
    }
    unsigned int numberOfCellsInTableView(CCTableView*) override { return count; }

    void scrollViewDidScroll(CCScrollView*) override { ++scrolls; }
    void scrollViewDidZoom(CCScrollView*) override {}
    void tableCellTouched(CCTableView*, CCTableViewCell* cell) override { note("touched", cell); }
    void tableCellHighlight(CCTableView*, CCTableViewCell* cell) override { note("highlight", cell); }
    void tableCellUnhighlight(CCTableView*, CCTableViewCell* cell) override { note("unhighlight", cell); }
    void tableCellWillRecycle(CCTableView*, CCTableViewCell* cell) override { note("recycle", cell); }
    // Events read "<event> <index>", such as "recycle 5", with the index the cell had when the
    // delegate was called. Tests pick them out by prefix with rfind(…, 0).
    void note(const char* what, CCTableViewCell* cell) { events.push_back(what + (" " + std::to_string(cell->getIdx()))); }

    // Tests change this before each insert or removal so that the data source agrees with the row
    // count the table is about to use.
    unsigned int count = 100;
    float height = 50;
    // Rows listed here get a null cell from tableCellAtIndex.
    std::set<unsigned int> nullAt;
    std::vector<unsigned int> asked;
    std::vector<std::string> events;
    int made = 0;
    int scrolls = 0;
};

// Indices are returned in the order getCellsUsed holds the cells. Comparing the result with
// range(...) therefore also checks that the order is ascending.
std::vector<unsigned int> used(CCTableView* table)
{
    std::vector<unsigned int> out;
    for (unsigned int i = 0; i < table->getCellsUsed()->count(); ++i) {
        out.push_back(static_cast<CCTableViewCell*>(table->getCellsUsed()->objectAtIndex(i))->getIdx());
    }
    return out;
}

// Both ends are included: range(96, 99) is {96, 97, 98, 99}.
std::vector<unsigned int> range(unsigned int first, unsigned int last)
{
    std::vector<unsigned int> out;
    for (unsigned int i = first; i <= last; ++i) {
        out.push_back(i);
    }
    return out;
}

// Where a cell of index i belongs in the container, rows of 50.
float rowY(CCTableView* table, unsigned int i)
{
    const float h = table->getContainer()->getContentSize().height;
    // Bottom-up puts row 0 at y 0. Top-down counts from the top: in a 5000-high container, row 0
    // sits at 4950 and row 99 at 0.
    return table->getVerticalFillOrder() == kCCTableViewFillBottomUp ? 50.0f * i : h - 50.0f * i - 50.0f;
}

// Every used cell sits where its index says, is the container's child and is
// found by its index; every row that shows in the view is in use.
void expectConsistent(CCTableView* table, const Rows& rows)
{
    const std::vector<unsigned int> idx = used(table);
    for (unsigned int i = 0; i < idx.size(); ++i) {
        CCTableViewCell* cell = static_cast<CCTableViewCell*>(table->getCellsUsed()->objectAtIndex(i));
        EXPECT_EQ(rowY(table, idx[i]), cell->getPositionY()) << "cell " << idx[i];
        EXPECT_EQ(table->getContainer(), cell->getParent());
        EXPECT_EQ(cell, table->cellAtIndex(idx[i]));
    }
    // The offset is negative when the container is moved down, so -offset.y is the container y at
    // the view's bottom edge. An offset of -4800 shows container y 4800 to 5000.
    const float bottom = -table->getContentOffset().y;
    for (unsigned int i = 0; i < rows.count; ++i) {
        const float y = rowY(table, i);
        // A row must overlap the 200-high view by more than half a point to count as showing. A
        // row that only touches an edge needs no cell.
        if (y + 50 > bottom + 0.5f && y < bottom + 200 - 0.5f) {
            EXPECT_TRUE(std::find(idx.begin(), idx.end(), i) != idx.end()) << "row " << i << " shows but has no cell";
        }
    }
}

// The base supplies `scene` and the down, move and up touch helpers used below.
class TableViewTest : public controltest::ControlSceneTest {
protected:
    // A 200 x 200 table at (100, 100) on the scene.
    CCTableView* makeTable(Rows& rows, CCTableViewVerticalFillOrder order = kCCTableViewFillBottomUp)
    {
        CCTableView* table = CCTableView::create(&rows, CCSize(200, 200));
        EXPECT_NE(nullptr, table);
        // The same Rows object is passed as data source at creation and as delegate here, so one
        // record holds both kinds of call.
        table->setDelegate(&rows);
        table->setVerticalFillOrder(order);
        table->setPosition(CCPoint(100, 100));
        scene->addChild(table);
        // This clears what the table asked for and reported while being built. Later counts then
        // cover only a test's own steps, although the first cells stay in use; the scrolling test
        // keeps them as `first` for that reason.
        rows.asked.clear();
        rows.events.clear();
        return table;
    }
};

const CCTableViewVerticalFillOrder kOrders[] = {kCCTableViewFillBottomUp, kCCTableViewFillTopDown};

TEST_F(TableViewTest, EachFillOrderStartsAtTheTopOfTheContent)
{
    struct Case {
        CCTableViewVerticalFillOrder order;
        std::vector<unsigned int> shown;
        unsigned int topCell;
    } cases[] = {
        {kCCTableViewFillBottomUp, range(96, 99), 99},
        {kCCTableViewFillTopDown, range(0, 3), 0},
    };
    for (const Case& c : cases) {
        Rows rows;
        CCTableView* table = makeTable(rows, c.order);
        EXPECT_EQ(kCCScrollViewDirectionVertical, table->getDirection());
        EXPECT_EQ(5000, table->getContentSize().height);
        EXPECT_EQ(200, table->getContentSize().width);
        // 200 - 5000 = -4800 puts the view on the top 200 points of the content. That shows rows
        // 96 to 99 bottom up and rows 0 to 3 top down.
        EXPECT_EQ(-4800, table->getContentOffset().y);
        EXPECT_EQ(c.shown, used(table)) << "order " << c.order;
        // The row at the top of the content lies at 5000 - 50 = 4950 in either order.
        EXPECT_EQ(4950, table->cellAtIndex(c.topCell)->getPositionY());
        expectConsistent(table, rows);
        EXPECT_EQ(nullptr, table->cellAtIndex(50));
        EXPECT_EQ(nullptr, table->cellAtIndex(CCTableView::kInvalidIndex));

        // Reloading recycles every cell and comes back to the start.
        table->setContentOffset(CCPoint(0, -2010));
        // count_if returns a signed difference, so the size is cast to long to compare.
        const long inUse = static_cast<long>(used(table).size());
        rows.events.clear();
        table->reloadData();
        EXPECT_EQ(inUse, std::count_if(rows.events.begin(), rows.events.end(),
                                    [](const std::string& e) { return e.rfind("recycle", 0) == 0; }));
        EXPECT_EQ(-4800, table->getContentOffset().y);
        EXPECT_EQ(c.shown, used(table));
        table->removeFromParent();
    }

    // An empty data source: no cells, no size.
    Rows none;
    none.count = 0;
    CCTableView* empty = makeTable(none);
    EXPECT_EQ(0, empty->getContentSize().height);
    EXPECT_TRUE(used(empty).empty());
    // With no rows, the table never calls tableCellAtIndex.
    EXPECT_TRUE(none.asked.empty());
}

TEST_F(TableViewTest, ScrollingRecyclesCellsAndAsksOnlyForRowsComingIntoSight)
{
    for (CCTableViewVerticalFillOrder order : kOrders) {
        Rows rows;
        CCTableView* table = makeTable(rows, order);
        const std::vector<unsigned int> first = used(table);
        int recycled = 0;
        // From the top of the content to its bottom, 7 points a frame.
        for (float y = -4800; y <= 7; y += 7) {
            table->setContentOffset(CCPoint(0, std::min(y, 0.0f)));
            for (const std::string& e : rows.events) {
                // A bool adds 0 or 1.
                recycled += e.rfind("recycle", 0) == 0;
            }
            rows.events.clear();
            const std::vector<unsigned int> now = used(table);
            ASSERT_FALSE(now.empty());
            // Cells in use must be consecutive indices in ascending order.
            EXPECT_EQ(range(now.front(), now.back()), now) << "cells in use form one run";
            // Five rows at most show; a range edge on a row boundary may keep
            // one more.
            EXPECT_LE(now.size(), 6u);
        }
        expectConsistent(table, rows);

        // Each row was asked for once: when it came into sight.
        std::vector<unsigned int> asked = rows.asked;
        asked.insert(asked.end(), first.begin(), first.end());
        std::sort(asked.begin(), asked.end());
        EXPECT_EQ(range(0, 99), asked) << "order " << order;
        // Every cell handed out, the first ones included, has either been recycled or is still in
        // use. So first + asked = recycled + now, rearranged here.
        EXPECT_EQ(static_cast<int>(rows.asked.size()), recycled + static_cast<int>(used(table).size()) -
                                                           static_cast<int>(first.size()));
        EXPECT_LE(rows.made, 7) << "cells are reused";
        table->removeFromParent();
    }
}

TEST_F(TableViewTest, InsertsAndRemovalsRenumberTheCellsInUse)
{
    for (CCTableViewVerticalFillOrder order : kOrders) {
        SCOPED_TRACE(order == kCCTableViewFillTopDown ? "top down" : "bottom up");
        Rows rows;
        CCTableView* table = makeTable(rows, order);
        // Rows 3 to 7 on show.
        table->setContentOffset(CCPoint(0, order == kCCTableViewFillBottomUp ? -160 : -4640));
        ASSERT_EQ(range(3, 7), used(table));
        CCTableViewCell* c3 = table->cellAtIndex(3);
        CCTableViewCell* c4 = table->cellAtIndex(4);
        CCTableViewCell* c6 = table->cellAtIndex(6);
        CCTableViewCell* c7 = table->cellAtIndex(7);
        // Row 3's y as seen in the view, to check that the removal does not move it on screen.
        const float y3 = c3->getPositionY() + table->getContentOffset().y;
        rows.asked.clear();
        rows.events.clear();

        rows.count = 99;
        // Removing row 5 recycles its cell and moves 6 and 7 down to 5 and 6. The old row 8 comes
        // into sight as 7, which is the one ask.
        table->removeCellAtIndex(5);
        EXPECT_EQ(4950, table->getContentSize().height) << "the content shrinks with the count";
        EXPECT_EQ(range(3, 7), used(table));
        EXPECT_EQ(c3, table->cellAtIndex(3));
        EXPECT_EQ(c4, table->cellAtIndex(4));
        EXPECT_EQ(c6, table->cellAtIndex(5));
        EXPECT_EQ(c7, table->cellAtIndex(6));
        EXPECT_EQ(std::vector<unsigned int>{7}, rows.asked) << "only the row that came into sight";
        EXPECT_EQ(std::vector<std::string>{"recycle 5"}, rows.events);
        // Top down, the shrink from 5000 to 4950 lowers every row's container y by 50. This check
        // requires the offset to make up for it; bottom up, nothing moves.
        EXPECT_EQ(y3, c3->getPositionY() + table->getContentOffset().y) << "row 3 stays where it showed";
        expectConsistent(table, rows);

        rows.count = 100;
        rows.asked.clear();
        // The new row 4 is asked for, and the old 4, 5 and 6 move to 5, 6 and 7. The cell that was
        // at 7 becomes 8, out of sight.
        table->insertCellAtIndex(4);
        EXPECT_EQ(5000, table->getContentSize().height);
        EXPECT_EQ(range(3, 7), used(table));
        EXPECT_EQ(c3, table->cellAtIndex(3));
        EXPECT_EQ(c4, table->cellAtIndex(5));
        EXPECT_EQ(c6, table->cellAtIndex(6));
        EXPECT_EQ(std::vector<unsigned int>{4}, rows.asked);
        EXPECT_EQ(nullptr, table->cellAtIndex(8)) << "the row pushed out of sight is no longer in use";
        expectConsistent(table, rows);

        // Ignored: the invalid index, indices beyond the rows, rows not in use.
        rows.asked.clear();
        table->insertCellAtIndex(CCTableView::kInvalidIndex);
        table->insertCellAtIndex(100);
        table->removeCellAtIndex(CCTableView::kInvalidIndex);
        table->removeCellAtIndex(50);
        // None of these four calls changes the cells in use or asks for a row.
        EXPECT_EQ(range(3, 7), used(table));
        EXPECT_TRUE(rows.asked.empty());
        table->removeFromParent();
    }
}

TEST_F(TableViewTest, RemovingTheLastRowsEmptiesTheTable)
{
    for (CCTableViewVerticalFillOrder order : kOrders) {
        Rows rows;
        rows.count = 3;
        CCTableView* table = makeTable(rows, order);
        ASSERT_EQ(range(0, 2), used(table));
        // Three rows of 50: after each removal 2, 1 and then 0 rows remain, giving heights 100, 50
        // and 0.
        const float heights[] = {100, 50, 0};
        for (float h : heights) {
            --rows.count;
            // The count is lowered first, so it is the index of the last row the table still has.
            table->removeCellAtIndex(rows.count); // the last row
            EXPECT_EQ(h, table->getContentSize().height);
            if (rows.count == 0) {
                EXPECT_TRUE(used(table).empty());
            } else {
                EXPECT_EQ(range(0, rows.count - 1), used(table));
                expectConsistent(table, rows);
                // A short column hangs from the top of the view.
                EXPECT_EQ(200 - h, table->getContentOffset().y);
            }
        }
        EXPECT_EQ(0u, table->getContainer()->getChildrenCount());
        table->removeFromParent();
    }
}

TEST_F(TableViewTest, NullCellsFromTheDataSourceAreRefused)
{
    testsupport::LogCapture log;
    Rows rows;
    rows.nullAt = {97};
    CCTableView* table = makeTable(rows);
    // Row 97 got null, so it has no cell and nothing was added to the container for it.
    EXPECT_EQ((std::vector<unsigned int>{96, 98, 99}), used(table));
    EXPECT_EQ(3u, table->getContainer()->getChildrenCount());
    // LogCapture counts the captured log lines that contain the text.
    EXPECT_EQ(1, log.count("no cell for index 97"));

    // A 10-point move and back keeps row 97 in view, so it is asked for again.
    table->setContentOffset(CCPoint(0, -4790));
    table->setContentOffset(CCPoint(0, -4800));
    EXPECT_EQ(1, log.count("no cell for index 97")) << "asked again while in sight, logged once";

    rows.nullAt = {98};
    // Row 98 now answers null, so the update leaves no cell for it and its old cell is recycled.
    table->updateCellAtIndex(98);
    EXPECT_EQ((std::vector<unsigned int>{96, 99}), used(table)) << "the old cell of 98 is recycled";
    rows.count = 101;
    // Row 100 is added as a new last row that answers null.
    rows.nullAt = {100};
    table->insertCellAtIndex(100);
    EXPECT_EQ(1, log.count("no cell for index 100"));
    EXPECT_EQ(nullptr, table->cellAtIndex(100));
}

TEST_F(TableViewTest, TouchesHighlightAndTouchTheCellUnlessTheyDrag)
{
    struct Case {
        const char* name;
        std::vector<float> moves; // y of each move from y 220
        std::vector<std::string> events;
    } cases[] = {
        {"tap", {}, {"highlight 98", "unhighlight 98", "touched 98"}},
        {"small move", {224}, {"highlight 98", "unhighlight 98", "touched 98"}},
        {"drag", {224, 240, 260}, {"highlight 98", "unhighlight 98"}},
    };
    for (const Case& c : cases) {
        Rows rows;
        CCTableView* table = makeTable(rows);
        // Offset -4800: row 98 spans view y 100..150, scene y 200..250.
        down(150, 220);
        for (float y : c.moves) {
            // A move of 4 points still ends as a tap. Moves of 20 and 40 points make a drag, which
            // unhighlights without touching.
            move(150, y);
        }
        up(150, c.moves.empty() ? 220 : c.moves.back());
        std::vector<std::string> touches;
        for (const std::string& e : rows.events) {
            // Recycle events are dropped, since a drag scrolls the table and can recycle cells.
            // Only the touch events are compared.
            if (e.rfind("recycle", 0) != 0) {
                touches.push_back(e);
            }
        }
        EXPECT_EQ(c.events, touches) << c.name;
        table->removeFromParent();
    }
}

} // namespace

} // namespace table_view_test
