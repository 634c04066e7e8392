// The edit box on the desktop: a tap opens the keyboard, Latin and Chinese
// text typed through SDL events reaches the box, Backspace deletes and
// Return ends the edit; a script handler hears "began", "changed", "ended"
// and "return" in order; passwords are masked, the maximum length refuses
// what does not fit, and the labels show the text or the placeholder.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/platform/linux/CCDesktopInput.h"
#include "engine/text_input_node/CCIMEDispatcher.h"
#include "extensions/GUI/CCControlExtension/CCScale9Sprite.h"
#include "extensions/GUI/CCEditBox/CCEditBox.h"
#include "scripting/lua/engine_support/CCLuaEngine.h"
#include "scripting/lua/tolua/tolua_fix.h"
#include "tests/extensions/GUI/ControlTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingScriptEngine.h"

namespace edit_box_test {

using namespace engine;
using namespace engine::extension;
using namespace controltest;

namespace {

// "中文" and "世界" (three bytes a character), "é" (two bytes).
const std::string kChinese = "\xE4\xB8\xAD\xE6\x96\x87";
const std::string kWorld = "\xE4\xB8\x96\xE7\x95\x8C";
const std::string kAcute = "\xC3\xA9";
// The mark the password tests expect for each byte of the text: "abc" gives three marks, and the
// two-byte kAcute gives two.
const std::string kDot = "\xE2\x97\x8F";

class EditBoxTest : public ControlSceneTest {
protected:
    // Hides the keyboard before the base teardown because CCDesktopInput keeps that flag outside
    // the scene, so a test that stops mid-edit would otherwise leave it shown for the next test.
    void TearDown() override
    {
        CCDesktopInput::setKeyboardShown(false);
        ControlSceneTest::TearDown();
    }
    // A 200 x 40 box centred at (x, y).
    CCEditBox* box(float x = 480, float y = 320)
    {
        // create can return null, as the test without a background shows, so position and parent
        // are set only on a made box and the caller checks for null.
        CCEditBox* b = CCEditBox::create(CCSize(200, 40), CCScale9Sprite::create());
        if (b) {
            b->setPosition(CCPoint(x, y));
            scene->addChild(b);
        }
        return b;
    }
    // Types text and keys through SDL's event queue, as the window would
    // deliver them.
    void type(const std::string& text)
    {
        // Posting only queues the event; pollEvents delivers it, so the box has the text by the
        // time the helper returns.
        ASSERT_TRUE(CCDesktopInput::postText(text.c_str()));
        window->pollEvents();
    }
    void key(CCDesktopKey k)
    {
        ASSERT_TRUE(CCDesktopInput::postKey(k));
        window->pollEvents();
    }
    // The labels are the box's children at the top z-order, in the order
    // text, placeholder, field.
    std::vector<CCLabelTTF*> labels(CCEditBox* b)
    {
        std::vector<CCLabelTTF*> out;
        CCArray* children = b->getChildren();
        // Children are kept in the order they were added, so filtering on z-order 9999 yields
        // text, placeholder and field in that order; the accessors below rely on it, and at()
        // throws if fewer than three are found.
        for (unsigned int i = 0; i < children->count(); ++i) {
            CCNode* child = static_cast<CCNode*>(children->objectAtIndex(i));
            if (child->getZOrder() == 9999) {
                out.push_back(dynamic_cast<CCLabelTTF*>(child));
            }
        }
        return out;
    }
    CCLabelTTF* textLabel(CCEditBox* b) { return labels(b).at(0); }
    CCLabelTTF* placeholderLabel(CCEditBox* b) { return labels(b).at(1); }
    CCLabelTTF* fieldLabel(CCEditBox* b) { return labels(b).at(2); }
};

TEST_F(EditBoxTest, TypedTextReachesTheBoxAndTheScriptHearsEachStep)
{
    CCLuaEngine* lua = CCLuaEngine::defaultEngine();
    CCScriptEngineManager::sharedManager()->setScriptEngine(lua);
    lua_State* L = lua->getLuaStack()->getLuaState();
    CCEditBox* b = box();
    ASSERT_NE(nullptr, b);
    // The chunk returns the handler, which stays on top of the stack; each call appends
    // "event:type of sender" to the global got.
    ASSERT_EQ(0, luaL_dostring(L, "got = {} return function(event, sender) "
                                  "got[#got + 1] = event .. ':' .. tolua.type(sender) end"));
    // toluafix_ref_function takes the function at stack index -1 and gives the reference the box
    // keeps; lua_settop then empties the stack.
    b->registerScriptEditBoxHandler(toluafix_ref_function(L, -1, 0));
    lua_settop(L, 0);
    b->setPlaceHolder("name");
    EXPECT_TRUE(placeholderLabel(b)->isVisible());

    tap(480, 320);
    EXPECT_TRUE(CCDesktopInput::isKeyboardShown());
    EXPECT_FALSE(placeholderLabel(b)->isVisible());
    EXPECT_TRUE(fieldLabel(b)->isVisible());
    type("ab");
    type(kChinese);
    EXPECT_EQ("ab" + kChinese, b->getText());
    EXPECT_EQ("ab" + kChinese, std::string(fieldLabel(b)->getString()));
    // kChinese is six bytes, two characters; Backspace drops its last three bytes, leaving "ab"
    // and the first character.
    key(kCCDesktopKeyBackspace);
    EXPECT_EQ("ab" + kChinese.substr(0, 3), b->getText()) << "one whole character goes";
    key(kCCDesktopKeyReturn);
    EXPECT_FALSE(CCDesktopInput::isKeyboardShown());
    type("x");
    EXPECT_EQ("ab" + kChinese.substr(0, 3), b->getText()) << "no typing after the edit";

    ASSERT_EQ(0, luaL_dostring(L, "return table.concat(got, ' ')"));
    // One began for the tap, three changed for "ab", kChinese and Backspace, then ended and return
    // from the Return key; the "x" typed after the edit adds nothing.
    EXPECT_STREQ("began:CCObject changed:CCObject changed:CCObject changed:CCObject ended:CCObject "
                 "return:CCObject",
                 lua_tostring(L, -1));
    lua_settop(L, 0);
    // Once the edit ends, the text label shows the result and the field label used while typing is
    // hidden.
    EXPECT_TRUE(textLabel(b)->isVisible());
    EXPECT_FALSE(fieldLabel(b)->isVisible());
    EXPECT_EQ("ab" + kChinese.substr(0, 3), std::string(textLabel(b)->getString()));
}

TEST_F(EditBoxTest, TappingAnotherBoxEndsTheFirstEditBeforeTheSecondBegins)
{
    std::shared_ptr<testsupport::ScriptRecord> record = testsupport::RecordingScriptEngine::install();
    CCEditBox* first = box(480, 320);
    CCEditBox* second = box(480, 200);
    // 11 and 22 are bare numbers that the recording engine logs with each call, so the loop can
    // tell which box an event came from.
    first->registerScriptEditBoxHandler(11);
    second->registerScriptEditBoxHandler(22);
    tap(480, 320);
    type("a");
    tap(480, 200);
    type("b");
    std::vector<std::string> events;
    for (const testsupport::ScriptCall& call : record->callsOf("event")) {
        events.push_back(std::to_string(call.handler) + " " + call.name);
        EXPECT_EQ(call.handler == 11 ? static_cast<const void*>(first) : second, call.subject);
    }
    // Tapping the second box sends the first box's ended and return before the second box's began.
    EXPECT_EQ((std::vector<std::string>{"11 began", "11 changed", "11 ended", "11 return", "22 began",
                                        "22 changed"}),
              events);
    EXPECT_EQ("a", std::string(first->getText()));
    EXPECT_EQ("b", std::string(second->getText()));
    // The keyboard stays shown because the second box is now editing.
    EXPECT_TRUE(CCDesktopInput::isKeyboardShown());

    // Leaving the stage ends the edit.
    second->removeFromParent();
    const testsupport::ScriptCall last = record->callsOf("event").back();
    EXPECT_EQ("22 return", std::to_string(last.handler) + " " + last.name);
    EXPECT_FALSE(CCDesktopInput::isKeyboardShown());

    // A second handler gives the first back.
    first->registerScriptEditBoxHandler(33);
    // Only the replaced handler 11 has been released at this point.
    EXPECT_EQ((std::vector<int>{11}), record->removedHandlers);
}

TEST_F(EditBoxTest, AHandlerThatTakesItsBoxAwayLetsTheEditEndWhole)
{
    // The handler of one event removes the box, its last owner, while the
    // box is still working through the typed text or the end of the edit.
    struct Case {
        const char* event;
        std::function<void(CCEditBox*)> type;
    };
    // The "changed" case inserts "a\n" in one dispatch, so one insertion both changes the text and
    // ends the edit; the "ended" case types first and ends with Return.
    const Case cases[] = {
        {"changed", [](CCEditBox*) { CCIMEDispatcher::sharedDispatcher()->dispatchInsertText("a\n", 2); }},
        {"ended",
         [this](CCEditBox*) {
             type("a");
             key(kCCDesktopKeyReturn);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        std::shared_ptr<testsupport::ScriptRecord> record = testsupport::RecordingScriptEngine::install();
        CCEditBox* b = box();
        ASSERT_NE(nullptr, b);
        b->registerScriptEditBoxHandler(5);
        tap(480, 320);
        // Draining the autorelease pool leaves the scene's reference as the box's last one, so
        // removeFromParent in the handler frees the box during its own event.
        CCPoolManager::sharedPoolManager()->pop();
        bool removed = false;
        const std::string event = c.event;
        record->onCall = [&](const testsupport::ScriptCall& call) {
            // The flag makes the removal happen once, at the first call for the chosen event.
            if (call.op == "event" && call.name == event && !removed) {
                removed = true;
                b->removeFromParent();
            }
        };
        c.type(b);
        EXPECT_TRUE(removed);
        std::vector<std::string> events;
        for (const testsupport::ScriptCall& call : record->callsOf("event")) {
            events.push_back(call.name);
        }
        // Even with the box freed mid-sequence, all four events still arrive in order.
        EXPECT_EQ((std::vector<std::string>{"began", "changed", "ended", "return"}), events);
        EXPECT_FALSE(CCDesktopInput::isKeyboardShown());
        EXPECT_EQ(0u, scene->getChildrenCount());
        // The callback captures b and removed by reference, and both end with this iteration, so
        // it is cleared before the next case.
        record->onCall = nullptr;
    }
}

TEST_F(EditBoxTest, PasswordsShowOneMarkPerByte)
{
    CCEditBox* b = box();
    ASSERT_NE(nullptr, b);
    b->setInputFlag(kEditBoxInputFlagPassword);
    tap(480, 320);
    type("abc");
    // The field label is masked during typing as well, not only in the text label after the edit.
    EXPECT_EQ(kDot + kDot + kDot, std::string(fieldLabel(b)->getString())) << "masked while typing too";
    key(kCCDesktopKeyReturn);
    EXPECT_EQ("abc", std::string(b->getText()));
    EXPECT_EQ(kDot + kDot + kDot, std::string(textLabel(b)->getString()));
    b->setText(kAcute.c_str());
    // kAcute is one character of two bytes, so it shows two marks.
    EXPECT_EQ(kDot + kDot, std::string(textLabel(b)->getString()));
}

TEST_F(EditBoxTest, TheMaximumLengthRefusesWhatDoesNotFitAsAWhole)
{
    CCEditBox* b = box();
    ASSERT_NE(nullptr, b);
    tap(480, 320);
    // 60 characters in two inserts of 30 are all kept while no maximum is set.
    const std::string longText(60, 'x');
    type(longText.substr(0, 30));
    type(longText.substr(30));
    EXPECT_EQ(longText, std::string(b->getText())) << "no limit until one is set";
    key(kCCDesktopKeyReturn);

    struct Case {
        int max;
        std::vector<std::string> typed;
        std::string kept;
    };
    // An insert that would pass the maximum is refused whole: "e" would make 5 of 4, and "abcdef"
    // keeps nothing. Length counts characters, not bytes, so "ab" plus the six-byte kChinese is 4
    // and fits, while "c" is refused. Under a maximum of 0, "a" is refused.
    const Case cases[] = {
        {4, {"abcd", "e"}, "abcd"},
        {4, {"abcdef"}, ""},
        {4, {"ab", kChinese, "c"}, "ab" + kChinese},
        // A character beyond the basic plane counts twice.
        {3, {"ab", "\xF0\x9F\x98\x80"}, "ab"},
        {0, {"a"}, ""},
    };
    for (const Case& c : cases) {
        // Each case starts from empty text, and the tap after setMaxLength opens a new edit under
        // the new limit.
        b->setText("");
        b->setMaxLength(c.max);
        EXPECT_EQ(c.max, b->getMaxLength());
        tap(480, 320);
        for (const std::string& t : c.typed) {
            type(t);
        }
        key(kCCDesktopKeyReturn);
        EXPECT_EQ(c.kept, std::string(b->getText())) << "max " << c.max;
    }
}

TEST_F(EditBoxTest, LabelsShowTheTextOrThePlaceholderClippedToTheBox)
{
    CCEditBox* b = box();
    ASSERT_NE(nullptr, b);
    ASSERT_EQ(3u, labels(b).size());
    // 40 * 2/3 is 26.67; the expected 26 is that value with the fraction dropped.
    EXPECT_FLOAT_EQ(26, textLabel(b)->getFontSize()) << "two thirds of the height";
    // x 5 is the left inset; y 20 is half the 40-point height.
    EXPECT_TRUE(textLabel(b)->getPosition().equals(CCPoint(5, 20)));
    EXPECT_TRUE(placeholderLabel(b)->getPosition().equals(CCPoint(5, 20)));
    EXPECT_TRUE(b->getContentSize().equals(CCSize(200, 40)));

    b->setText("hello");
    EXPECT_TRUE(textLabel(b)->isVisible());
    EXPECT_FALSE(placeholderLabel(b)->isVisible());
    b->setText("");
    EXPECT_FALSE(textLabel(b)->isVisible());
    EXPECT_TRUE(placeholderLabel(b)->isVisible());
    // Null text reads back as an empty string.
    b->setText(nullptr);
    EXPECT_STREQ("", b->getText());

    // Six copies of kWorld are twelve characters, wider than the box; 190 is 200 minus an inset of
    // 5 on each side.
    b->setText((kWorld + kWorld + kWorld + kWorld + kWorld + kWorld).c_str());
    EXPECT_FLOAT_EQ(190, textLabel(b)->getTextureRect().size.width) << "clipped at the width less the insets";

    b->setFontColor(ccc3(1, 2, 3));
    EXPECT_TRUE(ccc3BEqual(ccc3(1, 2, 3), textLabel(b)->getColor()));
    b->setPlaceholderFontColor(ccc3(4, 5, 6));
    EXPECT_TRUE(ccc3BEqual(ccc3(4, 5, 6), placeholderLabel(b)->getColor()));
    b->setFont("Arial", 18);
    EXPECT_FLOAT_EQ(18, textLabel(b)->getFontSize());
    EXPECT_STREQ("Arial", textLabel(b)->getFontName());
}

TEST_F(EditBoxTest, ABoxWithoutBackgroundIsNotMade)
{
    testsupport::LogCapture log;
    // A null background makes create return null and log the message exactly once.
    EXPECT_EQ(nullptr, CCEditBox::create(CCSize(100, 30), nullptr));
    EXPECT_EQ(1, log.count("the background sprite is missing"));
}

TEST_F(EditBoxTest, PressedAndDisabledBackgroundsServeTheirStates)
{
    CCScale9Sprite* normal = CCScale9Sprite::create();
    CCScale9Sprite* pressed = CCScale9Sprite::create();
    CCScale9Sprite* disabled = CCScale9Sprite::create();
    CCEditBox* b = CCEditBox::create(CCSize(200, 40), normal, pressed, disabled);
    ASSERT_NE(nullptr, b);
    // The pressed sprite serves the highlighted state, and the disabled sprite serves the disabled
    // state.
    EXPECT_EQ(pressed, b->getBackgroundSpriteForState(CCControlStateHighlighted));
    EXPECT_EQ(disabled, b->getBackgroundSpriteForState(CCControlStateDisabled));
    EXPECT_FALSE(b->getZoomOnTouchDown());
    // The preferred size is the size given to create.
    EXPECT_TRUE(b->getPreferredSize().equals(CCSize(200, 40)));
}

} // namespace

} // namespace edit_box_test
