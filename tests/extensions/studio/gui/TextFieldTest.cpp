// The text field: Latin and Chinese text typed on the desktop keyboard
// through SDL events, events a frame later, the weighted maximum length
// while typing and the character maximum of setText, cuts that never split
// a character, refused surrogates, password masks, and clones.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/platform/linux/CCDesktopInput.h"
#include "engine/text_input_node/CCIMEDispatcher.h"
#include "extensions/studio/GUI/UIWidgets/UITextField.h"
#include "tests/extensions/studio/gui/LeafWidgetTestSupport.h"

namespace text_field_test {

using namespace engine;
using namespace engine::gui;
using namespace widgettest;

namespace {

const std::string kZhong = "\xE4\xB8\xAD";  // U+4E2D
const std::string kWen = "\xE6\x96\x87";    // U+6587

class FieldEvents : public EventList {
public:
    void onEvent(CCObject*, TextFiledEventType type)
    {
        // The event type's value indexes this array, so the names must follow the order of
        // TextFiledEventType's values.
        static const char* const names[] = {"attach", "detach", "insert", "delete"};
        events.push_back(names[type]);
    }
};

typedef std::vector<std::string> Events;

class WidgetTextFieldTest : public LeafWidgetTest {
protected:
    void SetUp() override
    {
        LeafWidgetTest::SetUp();
        // If the base setup failed fatally there may be no usable scene, so the field is not built
        // and the test body sees the failure instead.
        if (HasFatalFailure()) {
            return;
        }
        field = TextField::create();
        field->setTouchEnabled(true);
        field->addEventListenerTextField(&events, textfieldeventselector(FieldEvents::onEvent));
        place(field, 100, 100);
        // The label behind the widget; tests compare g_activeTextField against it to tell whether
        // this field holds the keyboard.
        renderer = static_cast<UICCTextField*>(field->getVirtualRenderer());
    }
    void TearDown() override
    {
        // Whether the keyboard is shown is global state in CCDesktopInput, so it is reset here and
        // a field left open cannot carry over into the next test.
        CCDesktopInput::setKeyboardShown(false);
        LeafWidgetTest::TearDown();
    }

    // Types each piece as one keyboard event and lets a frame pass.
    void type(const std::vector<std::string>& pieces)
    {
        // Every piece is posted before a single poll, so all of them reach the field within one
        // frame.
        for (const std::string& piece : pieces) {
            ASSERT_TRUE(CCDesktopInput::postText(piece.c_str()));
        }
        window->pollEvents();
        // Field events are delivered a frame late, so the frame is drawn before any test reads
        // them.
        drawFrame();
    }
    void key(CCDesktopKey k)
    {
        ASSERT_TRUE(CCDesktopInput::postKey(k));
        window->pollEvents();
        drawFrame();
    }
    // What the label shows (the mask in password mode).
    std::string shown() { return renderer->CCLabelTTF::getString(); }
    // The real string, which stays unmasked in password mode, unlike shown().
    std::string text() { return field->getStringValue(); }
    void openKeyboard()
    {
        // The field sits at (100, 100), so (105, 105) lands inside it; a failed assert ends only
        // this helper, not the calling test.
        tap(105, 105);
        ASSERT_EQ(g_activeTextField, renderer);
        drawFrame();
        // The attach event arrives with that frame and is thrown away here, so each case sees only
        // the events its own typing causes.
        events.take();
    }

    TextField* field = nullptr;
    UICCTextField* renderer = nullptr;
    FieldEvents events;
};

TEST_F(WidgetTextFieldTest, TakesLatinAndChineseTypedOnTheKeyboard)
{
    EXPECT_EQ(shown(), "input words here") << "the placeholder while empty";
    EXPECT_EQ(g_activeTextField, nullptr);
    tap(105, 105);
    EXPECT_EQ(g_activeTextField, renderer);
    EXPECT_TRUE(CCDesktopInput::isKeyboardShown());
    EXPECT_TRUE(events.take().empty()) << "events wait for the next frame";
    drawFrame();
    EXPECT_EQ(events.take(), (Events{"attach"}));

    // Two insertions in one frame make one event.
    type({"Hi", kZhong + kWen});
    EXPECT_EQ(text(), "Hi" + kZhong + kWen);
    EXPECT_EQ(shown(), text());
    // The count is weighted: two ASCII letters at 1 each plus two Chinese characters at 2 each
    // gives 6.
    EXPECT_EQ(renderer->getCharCount(), 6);
    EXPECT_EQ(events.take(), (Events{"insert"}));
    EXPECT_TRUE(field->getSize().equals(renderer->getContentSize())) << "the size follows the text";

    key(kCCDesktopKeyBackspace);
    EXPECT_EQ(text(), "Hi" + kZhong);
    EXPECT_EQ(events.take(), (Events{"delete"}));

    // Return closes the keyboard; later typing goes nowhere.
    key(kCCDesktopKeyReturn);
    EXPECT_EQ(g_activeTextField, nullptr);
    EXPECT_FALSE(CCDesktopInput::isKeyboardShown());
    EXPECT_EQ(events.take(), (Events{"detach"}));
    // The keyboard is closed, so these characters have no active field to reach.
    type({"late"});
    EXPECT_EQ(text(), "Hi" + kZhong);

    // Closing from code.
    field->attachWithIME();
    field->didNotSelectSelf();
    drawFrame();
    // Attach and detach made in the same frame both arrive on the next frame, in the order they
    // happened.
    EXPECT_EQ(events.take(), (Events{"attach", "detach"}));
}

TEST_F(WidgetTextFieldTest, TypingKeepsTheWeightedMaximumLength)
{
    struct Case {
        const char* what;
        int maxLength;
        std::vector<std::string> typed;
        std::string want;
    };
    const std::string ten = "abcdefghij";
    std::vector<std::string> tenLetters;
    for (char c : ten) {
        tenLetters.push_back(std::string(1, c));
    }
    std::vector<std::string> elevenLetters = tenLetters;
    elevenLetters.push_back("k");
    // Chinese characters weigh 2 and ASCII weighs 1. Four Chinese plus "x" and "y" make 10, so "z"
    // would make 11. With a limit of 5, "abc" weighs 3 and "def" would push it to 6, so "def" is
    // dropped whole.
    const Case cases[] = {
        {"ten ASCII letters fit in 10", 10, tenLetters, ten},
        {"an eleventh is refused", 10, elevenLetters, ten},
        {"five Chinese characters fit in 10, a sixth does not", 10,
         {kZhong, kWen, kZhong, kWen, kZhong, kWen}, kZhong + kWen + kZhong + kWen + kZhong},
        {"four Chinese and two ASCII fit, a third ASCII does not", 10,
         {kZhong, kWen, kZhong, kWen, "x", "y", "z"}, kZhong + kWen + kZhong + kWen + "xy"},
        {"an insertion that would pass the limit is refused whole", 5, {"abc", "def"}, "abc"},
        {"a negative maximum refuses every insertion", -1, {"a", kZhong}, ""},
    };
    for (const Case& c : cases) {
        // Each case starts from empty text and reopens the keyboard, because the previous case
        // closed it.
        field->setText("");
        field->setMaxLengthEnabled(true);
        field->setMaxLength(c.maxLength);
        openKeyboard();
        for (const std::string& piece : c.typed) {
            type({piece});
            // A refused insertion still produces an "insert" event, so exactly one event is
            // expected for every piece typed.
            EXPECT_EQ(events.take(), (Events{"insert"})) << c.what << ": refused ones report too";
        }
        EXPECT_EQ(text(), c.want) << c.what;
        field->didNotSelectSelf();
        drawFrame();
    }
}

// Text put in by the program is the player's to change: a touch on the
// field, keys that erase it, and typing that shows what was typed.
TEST_F(WidgetTextFieldTest, TextSetByTheProgramIsErasedAndTypedOver)
{
    struct Case {
        const char* what;
        const char* set;
        int erased;
        std::vector<std::string> typed;
        std::string want;
    };
    // "Offered" with three letters erased is "Offe"; typing "r" then gives "Offer".
    const Case cases[] = {
        {"typed after the words", "Offered", 0, {"X"}, "OfferedX"},
        {"erased whole, then typed", "Offered", 7, {"Quill"}, "Quill"},
        {"erased whole, then typed a letter at a time", "Offered", 7, {"Q", "u"}, "Qu"},
        {"erased in part, then typed", "Offered", 3, {"r"}, "Offer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        field->setMaxLengthEnabled(true);
        field->setMaxLength(10);
        field->setText(c.set);
        drawFrame();
        openKeyboard();
        for (int i = 0; i < c.erased; ++i) key(kCCDesktopKeyBackspace);
        for (const std::string& piece : c.typed) type({piece});
        EXPECT_EQ(text(), c.want);
        EXPECT_EQ(shown(), c.want);
        // Every expected string here is ASCII, so its byte size equals its weighted character
        // count.
        EXPECT_EQ(renderer->getCharCount(), static_cast<int>(c.want.size()));
        field->didNotSelectSelf();
        drawFrame();
    }
}

TEST_F(WidgetTextFieldTest, CuttingToTheByteBudgetNeverSplitsACharacter)
{
    struct Case {
        const char* what;
        int maxLength;
        std::string before;
        std::string typed;
        std::string want;
    };
    // "ab" plus one Chinese character is 5 bytes, so the budget of 5 ends exactly on a character
    // boundary. In the last case the total weight is 1 + 2 + 2 = 5, which is within 6, so nothing
    // is cut.
    const Case cases[] = {
        // An ASCII start gives a budget of 4 bytes, which ends inside the
        // Chinese character: the cut backs off to "ab".
        {"cut between characters", 4, "", "ab" + kZhong + kWen, "ab"},
        {"cut right after a character", 5, "", "ab" + kZhong + kWen, "ab" + kZhong},
        {"a cut that still passes the limit is refused", 2, "", kZhong + "a" + kWen, ""},
        {"no cut within the budget", 6, "a", kZhong + kWen, "a" + kZhong + kWen},
    };
    for (const Case& c : cases) {
        // The limit is off while the starting text is set, so setText cannot trim it before the
        // typing under test.
        field->setMaxLengthEnabled(false);
        field->setText(c.before);
        field->setMaxLengthEnabled(true);
        field->setMaxLength(c.maxLength);
        openKeyboard();
        type({c.typed});
        EXPECT_EQ(text(), c.want) << c.what;
        // The kept text and the count the label holds must agree, because the count is what later
        // insertions are checked against.
        EXPECT_EQ(renderer->getCharCount(), UICCTextField::weightedLength(c.want.c_str(), 100)) << c.what;
        field->didNotSelectSelf();
        drawFrame();
    }
}

TEST_F(WidgetTextFieldTest, SetTextKeepsTheFirstCharactersAndRefusesNothingElse)
{
    const std::string five = kZhong + kWen + kZhong + kWen + kZhong;
    struct Case {
        bool maxEnabled;
        int maxLength;
        std::string given;
        std::string want;
    };
    // setText counts characters, not weights: four Chinese characters fit a maximum of 4. Stray
    // continuation bytes are dropped without being counted. A negative maximum, or the limit
    // turned off, keeps the whole string.
    const Case cases[] = {
        {true, 4, five, kZhong + kWen + kZhong + kWen},
        {true, 0, "abc", ""},
        {true, 2, "\x80\x80" + std::string("abc"), "ab"},
        {true, -1, five + "abc", five + "abc"},
        {false, 1, five, five},
    };
    for (const Case& c : cases) {
        field->setMaxLengthEnabled(c.maxEnabled);
        field->setMaxLength(c.maxLength);
        field->setText(c.given);
        EXPECT_EQ(text(), c.want) << c.maxLength;
    }
}

TEST_F(WidgetTextFieldTest, SurrogatesAreRefusedAndLineFeedsAllowed)
{
    openKeyboard();
    // insertText is called directly, without SDL events or a frame. The first two sequences lie in
    // the surrogate range and are refused, and the trailing "z" in the second is dropped with its
    // sequence.
    renderer->insertText("\xED\xA0\x80", 3);
    renderer->insertText("\xED\xBF\xBFz", 4);
    EXPECT_EQ(text(), "");
    renderer->insertText("\xED\x9F\xBF", 3);  // U+D7FF, just below
    EXPECT_EQ(text(), "\xED\x9F\xBF");

    field->setMaxLengthEnabled(true);
    // With a maximum of 0, no text could be added, yet the line feed below is still acted on.
    field->setMaxLength(0);
    renderer->insertText("\n", 1);
    EXPECT_EQ(g_activeTextField, nullptr) << "a line feed always closes the keyboard";
}

TEST_F(WidgetTextFieldTest, PasswordModeShowsOneMaskPerByte)
{
    field->setPasswordEnabled(true);
    openKeyboard();
    type({"a" + kZhong});
    EXPECT_EQ(text(), "a" + kZhong);
    // "a" plus one Chinese character is 4 bytes, so four masks are shown; Backspace removes the
    // whole three-byte character and leaves one mask.
    EXPECT_EQ(shown(), "****");
    key(kCCDesktopKeyBackspace);
    EXPECT_EQ(shown(), "*");

    struct Style {
        const char* given;
        const char* mask;
    };
    // Each refused style leaves the mask as it was, which is "#" from the first entry; only "~"
    // replaces it.
    const Style styles[] = {{"#", "#"}, {"ab", "#"}, {" ", "#"}, {"\xC3\xA9", "#"}, {"", "#"}, {"~", "~"}};
    for (const Style& s : styles) {
        field->setPasswordStyleText(s.given);
        EXPECT_STREQ(renderer->getPasswordStyleText(), s.mask) << s.given;
    }
    field->setText("pw" + kWen);
    // "pw" plus a three-byte character is 5 bytes, so five masks are shown.
    EXPECT_EQ(shown(), "~~~~~") << "setText masks at once";
    EXPECT_EQ(text(), "pw" + kWen);

    // Switching the mode redraws nothing until the text changes.
    field->setPasswordEnabled(false);
    EXPECT_EQ(shown(), "~~~~~");
    field->setText("pw");
    EXPECT_EQ(shown(), "pw");
}

TEST_F(WidgetTextFieldTest, DestroyedFieldLeavesNoActiveField)
{
    openKeyboard();
    field->removeFromParent();
    // Popping the pool releases the removed field; its teardown must clear both the active field
    // and the IME delegate, and the typing after that must reach neither.
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(g_activeTextField, nullptr);
    EXPECT_EQ(CCIMEDispatcher::sharedDispatcher()->getAttachedDelegate(), nullptr);
    type({"after"});
}

TEST_F(WidgetTextFieldTest, ClonesTakeTheTextUnderTheirOwnSettings)
{
    field->setMaxLengthEnabled(true);
    field->setMaxLength(3);
    field->setPasswordEnabled(true);
    field->setPasswordStyleText("#");
    field->setPlaceHolder("name");
    field->setFontSize(24);
    field->setText("abc");
    TextField* copy = static_cast<TextField*>(field->clone());
    auto* copyRenderer = static_cast<UICCTextField*>(copy->getVirtualRenderer());
    EXPECT_STREQ(copy->getStringValue(), "abc");
    EXPECT_STREQ(copy->getPlaceHolder(), "name");
    EXPECT_FLOAT_EQ(copyRenderer->getFontSize(), 24.0f);
    EXPECT_TRUE(copy->isMaxLengthEnabled());
    EXPECT_EQ(copy->getMaxLength(), 3);
    EXPECT_TRUE(copy->isPasswordEnabled());
    EXPECT_STREQ(copyRenderer->getPasswordStyleText(), "#");
    // The copy took its text before the model's password setting.
    EXPECT_STREQ(copyRenderer->CCLabelTTF::getString(), "abc");
    copy->setText("xyz");
    EXPECT_STREQ(copyRenderer->CCLabelTTF::getString(), "###");
    EXPECT_STREQ(field->getStringValue(), "abc");
}

} // namespace

} // namespace text_field_test
