// Scripts drive the extension scroll and table views through the hand-written
// glue: handlers per kind on a scroll view, a table view whose data source
// and delegate are script functions (one cell call per new cell, answers of
// the wrong type taken as nothing, null cells refused), and the handler ids
// a view gives back when it drops them.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/CCAutoreleasePool.h"
#include "extensions/GUI/CCScrollView/CCTableView.h"
#include "scripting/lua/engine_support/CCLuaEngine.h"
#include "tests/extensions/GUI/ControlTestSupport.h"
#include "tests/scripting/LuaTestSupport.h"
#include "tests/support/LogCapture.h"

namespace scroll_table_script_test {

using namespace engine;
using namespace engine::extension;

namespace {

std::vector<unsigned int> used(CCTableView* table)
{
    std::vector<unsigned int> out;
    for (unsigned int i = 0; i < table->getCellsUsed()->count(); ++i) {
        out.push_back(static_cast<CCTableViewCell*>(table->getCellsUsed()->objectAtIndex(i))->getIdx());
    }
    return out;
}

class ScrollTableScriptTest : public testsupport::LuaTestOn<controltest::ControlSceneTest> {
protected:
    void SetUp() override
    {
        LuaTestOn<controltest::ControlSceneTest>::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        m_stack->pushCCObject(scene, "CCScene");
        lua_setglobal(L, "scene");
    }
    // The table view the script left in the global "t".
    CCTableView* table()
    {
        lua_getglobal(L, "t");
        CCTableView* t = static_cast<CCTableView*>(tolua_tousertype(L, -1, nullptr));
        lua_settop(L, 0);
        return t;
    }
    bool handlerAlive(int id)
    {
        toluafix_get_function_by_refid(L, id);
        const bool alive = lua_isfunction(L, -1);
        lua_settop(L, 0);
        return alive;
    }
};

// A table of 100 rows 40 high in a 200 x 200 view at (100, 100), counting
// the cell calls and writing the delegate's events into "events".
const char* const kTableScript = R"(
    events = {}
    cellCalls = 0
    t = CCTableView:create(CCSize(200, 200))
    t:setPosition(CCPoint(100, 100))
    t:registerScriptHandler(function(view) return 100 end, CCTableView.kNumberOfCellsInTableView)
    t:registerScriptHandler(function(view, idx) return 40, 300 end, CCTableView.kTableCellSizeForIndex)
    t:registerScriptHandler(function(view, idx)
        cellCalls = cellCalls + 1
        local cell = view:dequeueCell()
        if cell == nil then cell = CCTableViewCell:new() end
        return cell
    end, CCTableView.kTableCellSizeAtIndex)
    local function note(name)
        return function(view, cell)
            assert(view == t, "the view comes first")
            events[#events + 1] = name .. " " .. cell:getIdx()
        end
    end
    t:registerScriptHandler(note("touched"), CCTableView.kTableCellTouched)
    t:registerScriptHandler(note("highlight"), CCTableView.kTableCellHighLight)
    t:registerScriptHandler(note("unhighlight"), CCTableView.kTableCellUnhighLight)
    t:registerScriptHandler(note("recycle"), CCTableView.kTableCellWillRecycle)
    scene:addChild(t)
    t:reloadData()
)";

TEST_F(ScrollTableScriptTest, ScriptsSeeTheNamedConstants)
{
    EXPECT_EQ("-1 0 1 2", eval("kCCScrollViewDirectionNone .. ' ' .. kCCScrollViewDirectionHorizontal .. ' ' .. "
                               "kCCScrollViewDirectionVertical .. ' ' .. kCCScrollViewDirectionBoth"));
    EXPECT_EQ("0 1 0 1", eval("kScrollViewScroll .. ' ' .. kScrollViewZoom .. ' ' .. kCCTableViewFillTopDown .. ' ' "
                              ".. kCCTableViewFillBottomUp"));
    EXPECT_EQ("0 2 5 6 7 8",
              eval("CCTableView.kTableViewScroll .. ' ' .. CCTableView.kTableCellTouched .. ' ' .. "
                   "CCTableView.kTableCellWillRecycle .. ' ' .. CCTableView.kTableCellSizeForIndex .. ' ' .. "
                   "CCTableView.kTableCellSizeAtIndex .. ' ' .. CCTableView.kNumberOfCellsInTableView"));
}

TEST_F(ScrollTableScriptTest, ScrollViewHandlersHearScrollsAndZoomsWithOneEmptyArgument)
{
    testsupport::LogCapture log;
    run(R"(
        calls = {}
        v = CCScrollView:create(CCSize(200, 200))
        v:setContentSize(CCSize(400, 400))
        v:setDelegate("anything")
        v:registerScriptHandler(function(...)
            calls[#calls + 1] = select('#', ...) .. ":" .. tostring((...))
        end, kScrollViewScroll)
        scene:addChild(v)
        v:setContentOffset(CCPoint(-10, -20))
        v:setZoomScale(2)
    )");
    EXPECT_EQ("2", eval("#calls")) << "the zoom moves the offset too, which is a scroll";
    EXPECT_EQ("1:", eval("calls[1]"));
    EXPECT_EQ("1", eval("v:getZoomScale()"));
    EXPECT_TRUE(log.lines().empty()) << "a zoom without its handler calls nothing and logs nothing";
    EXPECT_EQ("-20", eval("v:getContentOffset().y"));

    // A second registration of the kind replaces the first and gives its id
    // back; unregistering gives back the second.
    lua_getglobal(L, "v");
    CCScrollView* view = static_cast<CCScrollView*>(tolua_tousertype(L, -1, nullptr));
    lua_settop(L, 0);
    const int first = view->getScriptHandler(kScrollViewScroll);
    run("v:registerScriptHandler(function() zoomed = true end, kScrollViewZoom)");
    run("v:registerScriptHandler(function() end, kScrollViewScroll)");
    const int second = view->getScriptHandler(kScrollViewScroll);
    EXPECT_NE(first, second);
    EXPECT_FALSE(handlerAlive(first));
    EXPECT_TRUE(handlerAlive(second));
    run("v:setZoomScale(3)");
    EXPECT_EQ("true", eval("zoomed"));
    run("v:unregisterScriptHandler(kScrollViewScroll)");
    EXPECT_FALSE(handlerAlive(second));
    const int zoom = view->getScriptHandler(kScrollViewZoom);
    run("v:removeFromParentAndCleanup(true); v = nil");
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_FALSE(handlerAlive(zoom)) << "a view that goes gives its ids back";

    // A handler that is no function is an argument error.
    for (const char* call : {"CCScrollView:create(CCSize(1, 1)):registerScriptHandler(5, kScrollViewScroll)",
                             "CCTableView:create(CCSize(1, 1)):registerScriptHandler(nil, 0)"}) {
        EXPECT_NE(std::string::npos, errorOf(call).find("error in function 'registerScriptHandler'")) << call;
    }
}

TEST_F(ScrollTableScriptTest, ATableViewIsFilledByScriptsWithOneCallPerNewCell)
{
    run(kTableScript);
    CCTableView* t = table();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(4000, t->getContentSize().height) << "the size handler's first answer is the height";
    const std::vector<unsigned int> before = used(t);
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(99u, before.back());
    EXPECT_EQ(std::to_string(before.size()), eval("cellCalls")) << "one call per new cell";

    // Scrolling asks only for the rows that come into sight and recycles the
    // rows that leave: rows 92 to 97 show at offset -3700.
    run("events = {}; cellCalls = 0; t:setContentOffset(CCPoint(0, -3700))");
    const std::vector<unsigned int> after = used(t);
    EXPECT_EQ((std::vector<unsigned int>{92, 93, 94, 95, 96, 97}), after);
    int entered = 0;
    for (unsigned int i : after) {
        entered += std::find(before.begin(), before.end(), i) == before.end();
    }
    EXPECT_EQ(std::to_string(entered), eval("cellCalls"));
    EXPECT_EQ("recycle 99,recycle 98", eval("table.concat(events, ',')"));

    // The second answer of the size handler is the width.
    run("t:setDirection(kCCScrollViewDirectionHorizontal); t:reloadData()");
    EXPECT_EQ(30000, t->getContentSize().width);

    // A new script data source starts with the handlers the view holds.
    run("t:setDirection(kCCScrollViewDirectionVertical); t:setDataSource(); t:reloadData()");
    EXPECT_EQ(4000, t->getContentSize().height);
}

TEST_F(ScrollTableScriptTest, AnswersOfTheWrongTypeAreTakenAsNothing)
{
    testsupport::LogCapture log;
    run(kTableScript);
    struct Case {
        const char* count;
        unsigned int rows;
        int logs; // counts past the table's bound are refused with a line
    } cases[] = {
        {"return", 0, 0}, {"return 'many'", 0, 0}, {"return -3", 0, 0}, {"return 0/0", 0, 0},
        // Each cell keeps a position and a size: a count of billions (or one
        // that wraps to 0 when a position is added) is no table.
        {"return 4294967295", 0, 1}, {"return 1000001", 0, 1}, {"return 1e300", 0, 1},
        {"return 7", 7, 0},
    };
    for (const Case& c : cases) {
        log.clear();
        run(std::string("t:registerScriptHandler(function(view) ") + c.count +
            " end, CCTableView.kNumberOfCellsInTableView); t:reloadData()");
        EXPECT_EQ(c.rows == 0, used(table()).empty()) << c.count;
        EXPECT_EQ(40.0f * c.rows, table()->getContentSize().height) << c.count;
        EXPECT_EQ(c.logs, log.count("more than")) << c.count;
    }

    // Sizes that are not two numbers give 0 x 0.
    run("t:registerScriptHandler(function(view, idx) return 40 end, CCTableView.kTableCellSizeForIndex); "
        "t:reloadData()");
    EXPECT_EQ(0, table()->getContentSize().height);

    // Cells that are nil or not cells are refused, each with a log line.
    log.clear();
    run(R"(
        t:registerScriptHandler(function(view, idx) return 40, 300 end, CCTableView.kTableCellSizeForIndex)
        t:registerScriptHandler(function(view, idx)
            if idx == 6 then return nil end
            if idx == 5 then return CCNode:create() end
            return CCTableViewCell:new()
        end, CCTableView.kTableCellSizeAtIndex)
        t:reloadData()
    )");
    CCTableView* view = table();
    EXPECT_EQ(nullptr, view->cellAtIndex(5));
    EXPECT_EQ(nullptr, view->cellAtIndex(6));
    EXPECT_NE(nullptr, view->cellAtIndex(4));
    EXPECT_EQ(1, log.count("no cell for index 5"));
    EXPECT_EQ(1, log.count("no cell for index 6"));
    EXPECT_EQ(view->getCellsUsed()->count(), view->getContainer()->getChildrenCount());
}

TEST_F(ScrollTableScriptTest, AViewWhoseUserObjectAScriptReplacesLosesItsGlueSafely)
{
    run(kTableScript);
    run(R"(
        scrolls = 0
        v = CCScrollView:create(CCSize(200, 200))
        v:setContentSize(CCSize(400, 400))
        v:registerScriptHandler(function() scrolls = scrolls + 1 end, kScrollViewScroll)
        scene:addChild(v)
        v:setUserObject(CCNode:create())
        t:setUserObject(CCNode:create())
    )");
    CCPoolManager::sharedPoolManager()->pop();
    // The glue went with the old user objects: the views carry on without it.
    run("v:setContentOffset(CCPoint(-10, -10)); t:setContentOffset(CCPoint(0, -100)); t:reloadData()");
    EXPECT_EQ("0", eval("scrolls"));
    EXPECT_EQ(nullptr, table()->getDataSource());
    EXPECT_EQ(nullptr, table()->getDelegate());
    EXPECT_TRUE(used(table()).empty());
    // A new script data source brings the rows back.
    run("t:setDataSource(); t:reloadData()");
    EXPECT_EQ(4000, table()->getContentSize().height);
}

TEST_F(ScrollTableScriptTest, TouchesOnCellsReachTheScriptHandlers)
{
    run(kTableScript);
    // Offset -3800: row 99 spans the view's 160..200, scene y 260..300.
    tap(150, 280);
    EXPECT_EQ("highlight 99,unhighlight 99,touched 99", eval("table.concat(events, ',')"));
}

} // namespace

} // namespace scroll_table_script_test
