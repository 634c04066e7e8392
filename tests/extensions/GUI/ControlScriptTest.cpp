// Scripts build controls and an edit box through the engine binding, see the
// named constants, and their handlers hear the controls' events and the edit
// box's steps when touches and typing come in.
#include "engine/platform/linux/CCDesktopInput.h"
#include "scripting/lua/engine_support/CCLuaEngine.h"
#include "tests/extensions/GUI/ControlTestSupport.h"

namespace control_script_test {

using namespace engine;
using namespace controltest;

namespace {

// A fixture that makes the Lua engine the script engine and publishes the running scene to scripts
// as the global `scene`, so Lua snippets can put controls on the scene these tests touch.
class ControlScriptTest : public ControlSceneTest {
protected:
    void SetUp() override
    {
        ControlSceneTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The engine is installed on the manager before any script runs, so handlers registered
        // from Lua go through this engine; `L` must be set before `global` below, which uses both
        // `lua` and `L`.
        lua = CCLuaEngine::defaultEngine();
        CCScriptEngineManager::sharedManager()->setScriptEngine(lua);
        L = lua->getLuaStack()->getLuaState();
        global(scene, "CCScene", "scene");
    }
    void TearDown() override
    {
        // The edit box test opens the desktop keyboard by tapping the box, so it is hidden here
        // before the base scene is torn down.
        CCDesktopInput::setKeyboardShown(false);
        ControlSceneTest::TearDown();
    }
    // Pushes the object as userdata of the given type and pops it into a Lua global, so scripts
    // can pass it back to bound functions.
    void global(CCObject* object, const char* type, const char* name)
    {
        lua->getLuaStack()->pushCCObject(object, type);
        lua_setglobal(L, name);
    }
    // A failing chunk becomes a non-fatal failure carrying the Lua error text; either way the
    // stack is emptied so the next call starts from zero.
    void run(const std::string& code)
    {
        if (luaL_dostring(L, code.c_str()) != 0) {
            ADD_FAILURE() << lua_tostring(L, -1);
        }
        lua_settop(L, 0);
    }
    // Wrapping the expression in `tostring` makes every result a string; an error comes back as
    // "error: " plus the message, so a string comparison shows it instead of aborting.
    std::string eval(const std::string& expression)
    {
        std::string result;
        if (luaL_dostring(L, ("return tostring(" + expression + ")").c_str()) != 0) {
            result = std::string("error: ") + lua_tostring(L, -1);
        } else {
            result = lua_tostring(L, -1);
        }
        lua_settop(L, 0);
        return result;
    }

    CCLuaEngine* lua = nullptr;
    lua_State* L = nullptr;
};

TEST_F(ControlScriptTest, ScriptsSeeTheNamedConstants)
{
    // Values are strings because `eval` returns `tostring` of each constant.
    const std::pair<const char*, const char*> constants[] = {
        {"CCControlStateDisabled", "4"},        {"CCControlEventTouchUpInside", "32"},
        {"CCControlEventValueChanged", "256"},  {"kCCControlStepperPartNone", "2"},
        {"kEditBoxInputModeSingleLine", "6"},   {"kEditBoxInputFlagInitialCapsAllCharacters", "4"},
        {"kKeyboardReturnTypeGo", "4"},
    };
    for (const auto& c : constants) {
        EXPECT_EQ(c.second, eval(c.first)) << c.first;
    }
}

TEST_F(ControlScriptTest, ScriptMadeControlsSendTheirEventsToScriptHandlers)
{
    // The sprites are globals only so the script can hand them to `CCControlSlider:create`; the
    // track is 200 wide.
    global(solidSprite(200, 20), "CCSprite", "track");
    global(solidSprite(200, 20), "CCSprite", "bar");
    global(solidSprite(20, 30), "CCSprite", "thumb");
    run("events = {} "
        "slider = CCControlSlider:create(track, bar, thumb) "
        "slider:setPosition(CCPoint(480, 320)) "
        "slider:addHandleOfControlEvent(function(name, sender, event) "
        "  events[#events + 1] = string.format('slider %q %s %d %.2f', name, tolua.type(sender), event, "
        "    tolua.cast(sender, 'CCControlSlider'):getValue()) end, CCControlEventValueChanged) "
        "scene:addChild(slider) "
        "button = CCControlButton:create('Go', 'Arial', 14) "
        "button:setPosition(CCPoint(480, 100)) "
        "button:addHandleOfControlEvent(function(name, sender, event) "
        "  events[#events + 1] = 'button ' .. event end, CCControlEventTouchUpInside) "
        "scene:addChild(button)");
    // Both the press and the release land 50 points along a slider spanning 380 to 580, so each
    // reports value 50/200 = 0.25, giving two identical lines.
    down(380 + 50, 320);
    up(380 + 50, 320);
    tap(480, 100);
    // The slider reaches the handler as the script already knows it.
    EXPECT_EQ("slider \"\" CCControlSlider 256 0.25;slider \"\" CCControlSlider 256 0.25;button 32",
              eval("table.concat(events, ';')"));
}

TEST_F(ControlScriptTest, AScriptMadeEditBoxTakesTypedTextAndReportsEachStep)
{
    run("events = {} "
        "box = CCEditBox:create(CCSize(200, 40), CCScale9Sprite:create()) "
        "box:setPosition(CCPoint(480, 200)) "
        "box:setPlaceHolder('name') "
        "box:setMaxLength(4) "
        "box:registerScriptEditBoxHandler(function(event, sender) "
        "  events[#events + 1] = event .. ' ' .. tolua.cast(sender, 'CCEditBox'):getText() end) "
        "scene:addChild(box)");
    // The tap focuses the box, which reports "began" while the text is still empty.
    tap(480, 200);
    // "中文", then two letters, then one too many.
    ASSERT_TRUE(CCDesktopInput::postText("\xE4\xB8\xAD\xE6\x96\x87"));
    ASSERT_TRUE(CCDesktopInput::postText("ab"));
    // Two characters plus two letters already reach the maximum length of 4, so this one is
    // dropped and no third "changed" line appears.
    ASSERT_TRUE(CCDesktopInput::postText("c"));
    ASSERT_TRUE(CCDesktopInput::postKey(kCCDesktopKeyReturn));
    // Return reaches the box only when the window's events are polled, and it brings "ended"
    // followed by "return", both with the final text.
    window->pollEvents();
    EXPECT_EQ("began ;changed \xE4\xB8\xAD\xE6\x96\x87;changed \xE4\xB8\xAD\xE6\x96\x87"
              "ab;ended \xE4\xB8\xAD\xE6\x96\x87"
              "ab;return \xE4\xB8\xAD\xE6\x96\x87"
              "ab",
              eval("table.concat(events, ';')"));
    // Typing leaves the placeholder as set.
    EXPECT_EQ("name", eval("box:getPlaceHolder()"));
}

} // namespace

} // namespace control_script_test
