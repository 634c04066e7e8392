/*
 * Connects the extension scroll and table views to script handlers in both directions. From C++ to
 * script, the delegate and data-source objects forward each view event to the handler registered
 * under that event's kind, and they read the handler's answers from a result array. From script to
 * C++, the functions here check their arguments the way tolua++ does, create the glue objects when
 * they are needed and hand ownership of them to the view. Registering a handler on a view that has
 * no delegate installs one first, so the events reach the handler. A table built with create gets
 * its data source before its data is loaded.
 */
#include "scripting/lua/engine_support/LuaEngineExtensionManual.h"

#include <cmath>

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCDouble.h"
#include "engine/script_support/CCScriptSupport.h"
#include "scripting/lua/engine_support/CCLuaEngine.h"
#include "scripting/lua/engine_support/LuaManualSupport.h"
#include "scripting/lua/tolua/tolua_fix.h"
#include "engine/support/WholeNumber.h"

namespace engine {

using extension::CCScrollView;
using extension::CCTableView;
using extension::CCTableViewCell;

namespace {

// Keys in the table view's glue dictionary. Storing a new object under an existing key replaces
// the old one there.
const char* const kDelegateKey = "TableViewDelegate";
const char* const kDataSourceKey = "TableViewDataSource";

CCLuaEngine* luaEngine()
{
    // This is null when there is no script engine or when the engine is not the Lua one. Each
    // caller then skips the call.
    return dynamic_cast<CCLuaEngine*>(CCScriptEngineManager::sharedManager()->getScriptEngine());
}

void callScrollHandler(CCScrollView* view, int kind)
{
    if (!view) {
        return;
    }
    // A handler of 0 means that no handler is registered for this kind, so nothing is called.
    const int handler = view->getScriptHandler(kind);
    CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
    if (handler && engine) {
        engine->executeEvent(handler, "", nullptr, nullptr);
    }
}

void callTableHandler(int kind, CCTableView* table, void* value)
{
    // Delegate events pass the cell, or null, and no result array, because the handler's return
    // values are not read.
    if (CCLuaEngine* engine = luaEngine()) {
        engine->executeTableViewEvent(kind, table, value, nullptr);
    }
}

// The table view's dictionary of glue objects, made its user object when it
// has none (or something else).
CCDictionary* glueDictionary(CCTableView* table)
{
    CCDictionary* dict = dynamic_cast<CCDictionary*>(table->getUserObject());
    if (!dict) {
        // Held by the view alone (not by the frame's pool), so that it goes
        // when the view lets it go.
        dict = new CCDictionary();
        table->setUserObject(dict);
        // The reference count goes from 1 (new) to 2 (held as user object) and back to 1, so the
        // view holds the only reference.
        dict->release();
    }
    return dict;
}

// The object as the binding stores it (its own type), with its script id.
template <class T>
void pushObject(lua_State* L, T* object, const char* type)
{
    if (!object) {
        lua_pushnil(L);
        return;
    }
    tolua_pushccobject(L, static_cast<void*>(object), object, type);
}

} // namespace

// ---- Delegates and data source ---------------------------------------------------

LuaScrollViewDelegate::~LuaScrollViewDelegate()
{
    // The delegate clears the view only if it is still that view's delegate. A delegate the view
    // has already replaced leaves the view's current delegate alone.
    if (m_pView && m_pView->getDelegate() == this) {
        m_pView->setDelegate(nullptr);
    }
}

LUA_TableViewDelegate::~LUA_TableViewDelegate()
{
    if (m_pTable && m_pTable->getDelegate() == this) {
        m_pTable->setDelegate(nullptr);
    }
}

LUA_TableViewDataSource::~LUA_TableViewDataSource()
{
    // m_pTable is null for a source whose table could not be created in create, and then the check
    // is skipped.
    if (m_pTable && m_pTable->getDataSource() == this) {
        m_pTable->setDataSource(nullptr);
    }
}

void LuaScrollViewDelegate::scrollViewDidScroll(CCScrollView* view)
{
    callScrollHandler(view, extension::kScrollViewScroll);
}

void LuaScrollViewDelegate::scrollViewDidZoom(CCScrollView* view)
{
    callScrollHandler(view, extension::kScrollViewZoom);
}

void LUA_TableViewDelegate::scrollViewDidScroll(CCScrollView* view)
{
    // When the view is not a table view, the cast gives null and the handler receives a null
    // table.
    callTableHandler(CCTableView::kTableViewScroll, dynamic_cast<CCTableView*>(view), nullptr);
}

void LUA_TableViewDelegate::scrollViewDidZoom(CCScrollView* view)
{
    callTableHandler(CCTableView::kTableViewZoom, dynamic_cast<CCTableView*>(view), nullptr);
}

void LUA_TableViewDelegate::tableCellTouched(CCTableView* table, CCTableViewCell* cell)
{
    callTableHandler(CCTableView::kTableCellTouched, table, cell);
}

void LUA_TableViewDelegate::tableCellHighlight(CCTableView* table, CCTableViewCell* cell)
{
    callTableHandler(CCTableView::kTableCellHighLight, table, cell);
}

void LUA_TableViewDelegate::tableCellUnhighlight(CCTableView* table, CCTableViewCell* cell)
{
    callTableHandler(CCTableView::kTableCellUnhighLight, table, cell);
}

void LUA_TableViewDelegate::tableCellWillRecycle(CCTableView* table, CCTableViewCell* cell)
{
    callTableHandler(CCTableView::kTableCellWillRecycle, table, cell);
}

CCSize LUA_TableViewDataSource::tableCellSizeForIndex(CCTableView* table, unsigned int idx)
{
    CCLuaEngine* engine = luaEngine();
    if (!engine || !table || !table->getScriptHandler(CCTableView::kTableCellSizeForIndex)) {
        return CCSize(0, 0);
    }
    CCArray* results = CCArray::createWithCapacity(2);
    // The index is passed by address, and the engine appends the handler's return values to
    // results.
    engine->executeTableViewEvent(CCTableView::kTableCellSizeForIndex, table, &idx, results);
    // Any answer count other than two, including no answer, gives a 0 x 0 size.
    if (results->count() != 2) {
        return CCSize(0, 0);
    }
    // The answers come last first: the handler returns height, then width.
    CCDouble* width = dynamic_cast<CCDouble*>(results->objectAtIndex(0));
    CCDouble* height = dynamic_cast<CCDouble*>(results->objectAtIndex(1));
    if (!width || !height) {
        return CCSize(0, 0);
    }
    // The script numbers are doubles and are narrowed to float for the size.
    return CCSize(static_cast<float>(width->getValue()), static_cast<float>(height->getValue()));
}

CCTableViewCell* LUA_TableViewDataSource::tableCellAtIndex(CCTableView* table, unsigned int idx)
{
    CCLuaEngine* engine = luaEngine();
    // A missing handler gives no cell, and the engine is not called.
    if (!engine || !table || !table->getScriptHandler(CCTableView::kTableCellSizeAtIndex)) {
        return nullptr;
    }
    CCArray* results = CCArray::createWithCapacity(1);
    engine->executeTableViewEvent(CCTableView::kTableCellSizeAtIndex, table, &idx, results);
    // Anything but a cell is no cell; the table refuses it with a log line.
    return results->count() == 1 ? dynamic_cast<CCTableViewCell*>(results->objectAtIndex(0)) : nullptr;
}

unsigned int LUA_TableViewDataSource::numberOfCellsInTableView(CCTableView* table)
{
    CCLuaEngine* engine = luaEngine();
    if (!engine || !table || !table->getScriptHandler(CCTableView::kNumberOfCellsInTableView)) {
        return 0;
    }
    CCArray* results = CCArray::createWithCapacity(1);
    engine->executeTableViewEvent(CCTableView::kNumberOfCellsInTableView, table, nullptr, results);
    // The count must be the only return value and must be a number.
    CCDouble* count = results->count() == 1 ? dynamic_cast<CCDouble*>(results->objectAtIndex(0)) : nullptr;
    if (!count) {
        return 0;
    }
    // A negative, fractional-only or not-a-number count is no count; one
    // beyond the table's bound is refused there.
    const double value = count->getValue();
    // A NaN count fails value > 0, and so does -2, so both give 0 cells.
    return value > 0 ? clampedWhole<unsigned int>(value) : 0;
}

} // namespace engine

using namespace engine;

namespace {

// ---- CCScrollView ---------------------------------------------------------------------

int lua_CCScrollView_setDelegate(lua_State* L)
{
    (void)L;
    return 0;
}

int lua_CCScrollView_registerScriptHandler(lua_State* L)
{
    tolua_Error err;
    // The accepted call is self, a function and a numeric kind, with nothing after them.
    if (!tolua_isusertype(L, 1, "CCScrollView", 0, &err) || !toluafix_isfunction(L, 2, "LUA_FUNCTION", 0, &err) ||
        !tolua_isnumber(L, 3, 0, &err) || !tolua_isnoobj(L, 4, &err)) {
        tolua_error(L, "#ferror in function 'registerScriptHandler'.", &err);
        return 0;
    }
    CCScrollView* view = static_cast<CCScrollView*>(tolua_tousertype(L, 1, 0));
    if (!view) {
        tolua_error(L, "invalid 'self' in function 'registerScriptHandler'", nullptr);
        return 0;
    }
    // An existing delegate is kept. Without one, the new delegate becomes the view's user object
    // and replaces whatever that object was before.
    if (!view->getDelegate()) {
        LuaScrollViewDelegate* delegate = new LuaScrollViewDelegate(view);
        view->setUserObject(delegate);
        delegate->release();
        view->setDelegate(delegate);
    }
    // The function is stored as a reference id. The kind is clamped to an int before the handler
    // is registered under it.
    const int handler = toluafix_ref_function(L, 2, 0);
    view->registerScriptHandler(handler, clampedWhole<int>(tolua_tonumber(L, 3, 0)));
    return 0;
}

// ---- CCTableView -----------------------------------------------------------------------

int lua_CCTableView_setDelegate(lua_State* L)
{
    (void)L;
    return 0;
}

int lua_CCTableView_setDataSource(lua_State* L)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "CCTableView", 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, "#ferror in function 'setDataSource'.", &err);
        return 0;
    }
    CCTableView* table = static_cast<CCTableView*>(tolua_tousertype(L, 1, 0));
    if (!table) {
        tolua_error(L, "invalid 'self' in function 'setDataSource'", nullptr);
        return 0;
    }
    // Each call installs a fresh source, even when the table already has one.
    LUA_TableViewDataSource* source = new LUA_TableViewDataSource(table);
    glueDictionary(table)->setObject(source, kDataSourceKey);
    source->release();
    // This runs after the dictionary takes the new source. If an earlier source under the same key
    // is let go, its destructor clears the table's data source, and this line then installs the
    // new one.
    table->setDataSource(source);
    return 0;
}

int lua_CCTableView_registerScriptHandler(lua_State* L)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "CCTableView", 0, &err) || !toluafix_isfunction(L, 2, "LUA_FUNCTION", 0, &err) ||
        !tolua_isnumber(L, 3, 0, &err) || !tolua_isnoobj(L, 4, &err)) {
        tolua_error(L, "#ferror in function 'registerScriptHandler'.", &err);
        return 0;
    }
    CCTableView* table = static_cast<CCTableView*>(tolua_tousertype(L, 1, 0));
    if (!table) {
        tolua_error(L, "invalid 'self' in function 'registerScriptHandler'", nullptr);
        return 0;
    }
    // The delegate is created only when the table has none, so later registrations reuse it.
    if (!table->getDelegate()) {
        LUA_TableViewDelegate* delegate = new LUA_TableViewDelegate(table);
        // A table view keeps its glue in the dictionary, so the delegate and the data source live
        // side by side as its user object.
        glueDictionary(table)->setObject(delegate, kDelegateKey);
        delegate->release();
        table->setDelegate(delegate);
    }
    const int handler = toluafix_ref_function(L, 2, 0);
    table->registerScriptHandler(handler, clampedWhole<int>(tolua_tonumber(L, 3, 0)));
    return 0;
}

// CCTableView:create(size [, container]): a table on a script data source,
// its data loaded.
int lua_CCTableView_create(lua_State* L)
{
    tolua_Error err;
    // Two argument shapes are accepted: (class, size, container) is tried first, then (class,
    // size).
    const bool withContainer = tolua_isusertable(L, 1, "CCTableView", 0, &err) &&
                               !tolua_isvaluenil(L, 2, &err) && tolua_isusertype(L, 2, "CCSize", 0, &err) &&
                               tolua_isusertype(L, 3, "CCNode", 0, &err) && tolua_isnoobj(L, 4, &err);
    if (!withContainer && !(tolua_isusertable(L, 1, "CCTableView", 0, &err) && !tolua_isvaluenil(L, 2, &err) &&
                            tolua_isusertype(L, 2, "CCSize", 0, &err) && tolua_isnoobj(L, 3, &err))) {
        tolua_error(L, "#ferror in function 'create'.", &err);
        return 0;
    }
    CCSize* size = static_cast<CCSize*>(tolua_tousertype(L, 2, 0));
    CCNode* container = withContainer ? static_cast<CCNode*>(tolua_tousertype(L, 3, 0)) : nullptr;
    // The source has no table yet because the table does not exist. setTable gives it the table
    // afterwards, so its destructor can check the right view.
    LUA_TableViewDataSource* source = new LUA_TableViewDataSource(nullptr);
    CCTableView* table = CCTableView::create(source, *size, container);
    source->setTable(table);
    // Creation failed, so the source is released. Its null table makes its destructor touch
    // nothing.
    if (!table) {
        source->release();
        lua_pushnil(L);
        return 1;
    }
    // Loading the data asks the data source for the count, the sizes and the cells through the
    // handlers.
    table->reloadData();
    // This dictionary becomes the table's user object directly. It holds the source with a count
    // of 1 after the source's own reference is released.
    CCDictionary* dict = new CCDictionary();
    dict->setObject(source, kDataSourceKey);
    source->release();
    table->setUserObject(dict);
    // The view now holds the dictionary's only reference, so the dictionary and the source go when
    // the view lets them go.
    dict->release();
    pushObject(L, table, "CCTableView");
    return 1;
}

// ---- CCTableViewCell -------------------------------------------------------------------

int lua_CCTableViewCell_new(lua_State* L)
{
    tolua_Error err;
    if (!tolua_isusertable(L, 1, "CCTableViewCell", 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, "#ferror in function 'new'.", &err);
        return 0;
    }
    // A cell that could not be created is pushed as nil.
    pushObject(L, CCTableViewCell::create(), "CCTableViewCell");
    return 1;
}

} // namespace

int register_all_engine_extension_manual(lua_State* L)
{
    // A null state registers nothing and still returns 0.
    if (!L) {
        return 0;
    }
    // Each luaL_Reg list ends with a {nullptr, nullptr} entry, which marks its end for the
    // registration.
    static const luaL_Reg scrollView[] = {
        {"setDelegate", lua_CCScrollView_setDelegate},
        {"registerScriptHandler", lua_CCScrollView_registerScriptHandler},
        {nullptr, nullptr},
    };
    static const luaL_Reg tableView[] = {
        {"setDelegate", lua_CCTableView_setDelegate},
        {"setDataSource", lua_CCTableView_setDataSource},
        {"create", lua_CCTableView_create},
        {"registerScriptHandler", lua_CCTableView_registerScriptHandler},
        {nullptr, nullptr},
    };
    static const luaL_Reg tableViewCell[] = {
        {"new", lua_CCTableViewCell_new},
        {nullptr, nullptr},
    };
    // These lists add to the class tables of the generated binding, or replace entries that have
    // the same names.
    luamanual::registerInto(L, "CCScrollView", scrollView);
    luamanual::registerInto(L, "CCTableView", tableView);
    luamanual::registerInto(L, "CCTableViewCell", tableViewCell);
    return 0;
}
