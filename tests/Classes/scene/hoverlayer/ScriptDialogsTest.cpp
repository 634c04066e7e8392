// Dialogs built and driven from scripts through the game's binding: a
// dialog made, given its layout and a script handler by widget name, opened
// on the overlay's layer; widgets found in it come as their own class; the
// handlers run on a tap with the widget; the layer's popup chain is read
// and cleared from the script.

#include <string>

#include <gtest/gtest.h>

#include "Classes/LuaSupport.h"
#include "Classes/LuaSupportManual.h"
#include "tests/Classes/scene/hoverlayer/UIFrameworkTestSupport.h"
#include "tests/support/LogCapture.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace script_dialogs_test {

using namespace engine;

namespace {

// Opens the game's bindings on the engine's Lua state, writes the test dialog layout, and hands
// its path to scripts as the global file.
class ScriptDialogsTest : public uifwtest::UIFrameworkTest {
protected:
    void SetUp() override
    {
        uifwtest::UIFrameworkTest::SetUp();
        if (HasFatalFailure()) return;
        L = CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
        tolua_Game_open(L);
        tolua_Game_open_manual(L);
        // Clears whatever opening the bindings left on the Lua stack.
        lua_settop(L, 0);
        file = layout(uifwtest::dialogDescription(), layoutgen::Generation::Newer);
        lua_pushstring(L, file.c_str());
        lua_setglobal(L, "file");
    }
    // Wraps the expression in tostring, so every result compares as a string. A Lua error comes
    // back as "error: " plus its message, so it shows in the failed comparison. The stack is
    // emptied either way.
    std::string eval(const std::string& expression)
    {
        const std::string code = "return tostring(" + expression + ")";
        std::string result;
        if (luaL_dostring(L, code.c_str()) != 0)
            result = std::string("error: ") + lua_tostring(L, -1);
        else
            result = lua_tostring(L, -1);
        lua_settop(L, 0);
        return result;
    }
    // A failing chunk is reported but the test goes on, so later checks still run.
    void run(const std::string& code)
    {
        if (luaL_dostring(L, code.c_str()) != 0)
            ADD_FAILURE() << lua_tostring(L, -1);
        lua_settop(L, 0);
    }

    lua_State* L = nullptr;
    std::string file;
};

TEST_F(ScriptDialogsTest, ScriptsOpenDialogsHandleTheirButtonsAndCloseThem)
{
    // Handlers are attached once by widget name and once by a widget object found through
    // seekWidgetByName.
    run("layer = UIHelperOverlayer:sharedLayerEx(); hits = {} "
        "d = UIPopupLayer:create(); loaded = d:initRootWidget(file, true) "
        "d:addLuaHandler('btnClose', function(w) hits[#hits + 1] = tolua.type(w) .. ' ' .. w:getName() end) "
        "d:doModle(layer) "
        "help = d:seekWidgetByName('btn_help') ok = d:seekWidgetByName('chk') "
        "d:addLuaHandler(ok, function(w) hits[#hits + 1] = tolua.type(w) .. ' ' .. w:getName() end)");
    // Shows each widget typed as its own class (Button, Layout, Label), and the stack top and root
    // layer as the very objects the script holds.
    EXPECT_EQ("true UILayerEx UIPopupLayer true Button Layout Label true",
              eval("table.concat({tostring(loaded), tolua.type(layer), tolua.type(layer:GetPopupStack()), "
                   "tostring(rawequal(layer:GetPopupStack(), d)), tolua.type(help), "
                   "tolua.type(d:GetRootWidget()), tolua.type(UIHelperOverlayer:seekWidgetByName(d:GetRootWidget(), "
                   "'note')), tostring(rawequal(d:GetRootLayer(), layer))}, ' ')"));

    lua_getglobal(L, "d");
    // The dialog as a C++ pointer, so the native tap helper can press its widgets.
    auto* dialog = static_cast<UILayerEx::UIPopupLayer*>(tolua_tousertype(L, -1, nullptr));
    lua_settop(L, 0);
    ASSERT_NE(nullptr, dialog);
    // The check box is tapped first, so hits must list its handler first; each handler gets the
    // tapped widget typed as its own class.
    tap(overlay, dialog->seekWidgetByName("chk"));
    tap(overlay, dialog->seekWidgetByName("btnClose"));
    EXPECT_EQ("CheckBox chk;Button btnClose", eval("table.concat(hits, ';')"));

    // The overlay's own functions.
    EXPECT_EQ("true true true ImplHelperOverlayer true",
              eval("table.concat({tostring(UIHelperOverlayer:isInitialized()), "
                   "tostring(UIHelperOverlayer:IsScreenLandscape()), tostring(UIHelperOverlayer:GetGameTime() >= 0), "
                   "tolua.type(ImplHelperOverlayer:sharedImplOverlayer()), "
                   "tostring(type(UIHelperOverlayer:sharedOverlayer():GetCurDeviceOrientation()) == 'number')}, ' ')"));

    // Clearing the chain from the script leaves no top popup, so it reads as nil.
    run("layer:ClearPopup()");
    EXPECT_EQ("nil", eval("layer:GetPopupStack()"));
}

TEST_F(ScriptDialogsTest, ScriptsReadLayoutsThemselves)
{
    // Loads the layout file directly, with no dialog around it.
    run("tree = GUIReader:shareReader():widgetFromJsonFile(file)");
    // Playing an action from a file that is not there gives nil rather than an error.
    EXPECT_EQ("Layout Button CheckBox hello nil",
              eval("table.concat({tolua.type(tree), tolua.type(UIHelper:seekWidgetByName(tree, 'btnClose')), "
                   "tolua.type(tree:getChildByName('chk')), tree:getChildByName('note'):getStringValue(), "
                   "tostring(ActionManager:shareManager():playActionByName('none.json', 'fly'))}, ' ')"));
}

TEST_F(ScriptDialogsTest, MessageBoxesCallTheScriptsFunctions)
{
    // Cancel must call the second function, which sets answer to "no".
    run("LShowMessage('Go?', nil, nil, MBT_OKCANCEL, function() answer = 'yes' end, function() answer = 'no' end) "
        "box = UIHelperOverlayer:sharedLayerEx():GetPopupStack()");
    ASSERT_EQ("UIPopupLayer", eval("tolua.type(box)"));
    lua_getglobal(L, "box");
    auto* box = static_cast<UILayerEx::UIPopupLayer*>(tolua_tousertype(L, -1, nullptr));
    lua_settop(L, 0);
    ASSERT_NE(nullptr, box);
    tap(overlay, box->seekWidgetByName("btn_cancel"));
    EXPECT_EQ("no", eval("answer"));
    // Optional arguments may be left out.
    EXPECT_EQ("true", eval("pcall(LShowMessage, 'Note')"));
    // A box type the script made up opens nothing and says so once.
    testsupport::LogCapture log;
    run("before = UIHelperOverlayer:sharedLayerEx():GetPopupStack() "
        "LShowMessage('Odd', nil, nil, 99, function() answer = 'odd' end) "
        "LShowMessage('Odd', nil, nil, -1) "
        "same = rawequal(before, UIHelperOverlayer:sharedLayerEx():GetPopupStack())");
    // A box type outside 0 to 11 opens nothing, so the top of the stack is the same object as
    // before.
    EXPECT_EQ("true", eval("same"));
    EXPECT_EQ(log.count("box type 99 is none of 0 to 11; no box for \"Odd\""), 1);
    EXPECT_EQ(log.count("box type -1 is none of 0 to 11"), 1);
}

} // namespace

} // namespace script_dialogs_test
