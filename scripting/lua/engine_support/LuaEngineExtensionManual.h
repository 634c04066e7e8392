#pragma once

// Hand-written script glue of the extension scroll and table views, added to
// their class tables after the generated binding is open:
//   CCScrollView: setDelegate (does nothing), registerScriptHandler(func, kind);
//   CCTableView: setDelegate (does nothing), setDataSource(),
//     create(size [, container]), registerScriptHandler(func, kind);
//   CCTableViewCell: new().
// The delegate and data-source objects below call the handlers a script
// registered on the view, by kind. Each is owned by the view it serves, as
// its user object (a table view's user object is a dictionary holding them
// under "TableViewDelegate" and "TableViewDataSource").

#include <tolua++.h>

#include "engine/base/CCObject.h"
#include "extensions/GUI/CCScrollView/CCTableView.h"

namespace engine {

// Each glue object knows the view it serves; when it goes while the view
// still points at it (a script replaced the view's user object), it takes
// itself off the view, which then has no delegate or no data source instead
// of a dangling one. The glue and its dictionary are held by the view alone,
// and the views let their user object go first when they are destroyed, so
// this check meets a whole view.

// Calls the scroll view's handlers of kinds 0 (scrolled) and 1 (zoomed)
// with one argument, an empty string.
class LuaScrollViewDelegate : public CCObject, public extension::CCScrollViewDelegate {
public:
    explicit LuaScrollViewDelegate(extension::CCScrollView* view) : m_pView(view) {}
    ~LuaScrollViewDelegate() override;
    void scrollViewDidScroll(extension::CCScrollView* view) override;
    void scrollViewDidZoom(extension::CCScrollView* view) override;

private:
    extension::CCScrollView* m_pView;
};

// Calls the table view's handlers of kinds 0 to 5.
class LUA_TableViewDelegate : public CCObject, public extension::CCTableViewDelegate {
public:
    explicit LUA_TableViewDelegate(extension::CCTableView* table) : m_pTable(table) {}
    ~LUA_TableViewDelegate() override;
    void scrollViewDidScroll(extension::CCScrollView* view) override;
    void scrollViewDidZoom(extension::CCScrollView* view) override;
    void tableCellTouched(extension::CCTableView* table, extension::CCTableViewCell* cell) override;
    void tableCellHighlight(extension::CCTableView* table, extension::CCTableViewCell* cell) override;
    void tableCellUnhighlight(extension::CCTableView* table, extension::CCTableViewCell* cell) override;
    void tableCellWillRecycle(extension::CCTableView* table, extension::CCTableViewCell* cell) override;

private:
    extension::CCTableView* m_pTable;
};

// Asks the table view's handlers of kinds 6 (size: the handler returns
// height, then width), 7 (the cell) and 8 (the count). Without a handler, or
// with an answer of the wrong type: a 0 x 0 size, no cell, no cells.
class LUA_TableViewDataSource : public CCObject, public extension::CCTableViewDataSource {
public:
    explicit LUA_TableViewDataSource(extension::CCTableView* table) : m_pTable(table) {}
    ~LUA_TableViewDataSource() override;
    void setTable(extension::CCTableView* table) { m_pTable = table; }
    CCSize tableCellSizeForIndex(extension::CCTableView* table, unsigned int idx) override;
    extension::CCTableViewCell* tableCellAtIndex(extension::CCTableView* table, unsigned int idx) override;
    unsigned int numberOfCellsInTableView(extension::CCTableView* table) override;

private:
    extension::CCTableView* m_pTable;
};

} // namespace engine

// Registers the functions above into the class tables; classes whose table
// is missing are left alone.
int register_all_engine_extension_manual(lua_State* L);
