// The text field: insertion up to a line feed, deletion by whole UTF-8
// characters, the character count in display widths, placeholder and secure
// display, the delegate's vetoes, the keyboard request with the field's
// height, and typing on the desktop keyboard end to end.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/linux/CCDesktopInput.h"
#include "engine/text_input_node/CCIMEDispatcher.h"
#include "engine/text_input_node/CCTextFieldTTF.h"
#include "tests/engine/SceneTestSupport.h"

namespace cc_text_field_ttf_test {

using namespace engine;

namespace {

// Each of these constants is three bytes of UTF-8. The secure display puts one `kBullet` per byte
// of the typed text.
const std::string kZhong = "\xE4\xB8\xAD"; // 中
const std::string kWen = "\xE6\x96\x87";   // 文
const std::string kBullet = "\xE2\x80\xA2";

// Records what the field asks and vetoes what it is told to.
class FieldDelegate : public CCTextFieldDelegate {
public:
    // Each callback returns its veto flag. True means the delegate takes the event for itself, and
    // the field then does not attach, detach, insert, delete or draw.
    bool onTextFieldAttachWithIME(CCTextFieldTTF*) override { return add("attach", vetoAttach); }
    bool onTextFieldDetachWithIME(CCTextFieldTTF*) override { return add("detach", vetoDetach); }
    bool onTextFieldInsertText(CCTextFieldTTF*, const char* text, int len) override
    {
        return add("insert " + std::string(text, len), vetoInsert);
    }
    bool onTextFieldDeleteBackward(CCTextFieldTTF*, const char* text, int len) override
    {
        return add("delete " + std::string(text, len), vetoDelete);
    }
    bool onDraw(CCTextFieldTTF*) override { return add("draw", vetoDraw); }

    // All vetoes start false, so the field goes ahead unless a test sets one.
    bool vetoAttach = false, vetoDetach = false, vetoInsert = false, vetoDelete = false, vetoDraw = false;
    std::vector<std::string> trace;

private:
    bool add(const std::string& what, bool veto)
    {
        trace.push_back(what);
        return veto;
    }
};

// Notes the colours the field sets on itself.
class ColorTracingField : public CCTextFieldTTF {
public:
    // The colour is recorded before it is forwarded, so the field still changes colour while the
    // test sees the order of the calls.
    void setColor(const ccColor3B& c) override
    {
        colors.push_back(c);
        CCTextFieldTTF::setColor(c);
    }
    std::vector<ccColor3B> colors;
};

// Reads imeEx_inputOffset while the keyboard notices run.
class OffsetWatcher : public CCIMEDelegate {
public:
    // This reads the global at the moment the notice arrives. It is the only time the value is
    // set, as the height test shows.
    void keyboardWillShow(CCIMEKeyboardNotificationInfo&) override { offsets.push_back(imeEx_inputOffset); }
    std::vector<int> offsets;
};

class TextFieldTest : public scenetest::GLSceneTest {
protected:
    // The field is retained so it survives past the autorelease pool of the frame; `TearDown`
    // balances this with `release`.
    void SetUp() override
    {
        GLSceneTest::SetUp();
        field = CCTextFieldTTF::textFieldWithPlaceHolder("name", "sans", 20);
        ASSERT_NE(field, nullptr);
        field->retain();
    }
    void TearDown() override
    {
        field->release();
        // The desktop keyboard flag is global, so it is reset here to let the next test start with
        // the keyboard hidden.
        CCDesktopInput::setKeyboardShown(false);
        GLSceneTest::TearDown();
    }
    // What the label shows.
    std::string shown() { return field->CCLabelTTF::getString(); }
    // This is a pointer comparison: true only while this very field is the dispatcher's attached
    // delegate.
    bool attached() { return CCIMEDispatcher::sharedDispatcher()->getAttachedDelegate() == field; }

    CCTextFieldTTF* field = nullptr;
    FieldDelegate delegate;
};

TEST_F(TextFieldTest, CharCountInDisplayWidths)
{
    struct Case {
        std::string text;
        int count;
    };
    // The count is in display widths: ASCII counts 1, and each multi-byte sequence counts 2
    // whatever its length. So "a" plus 中 counts 1 + 2 = 3, and the four-byte case also counts 2.
    const Case cases[] = {
        {"abc", 3},
        {kZhong + kWen, 4},
        {"a" + kZhong, 3},
        {"\xC3\xA9", 2},         // é, two bytes
        {"\xF0\x9F\x98\x80", 2}, // four bytes
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // `setString` replaces the text wholesale and recounts, without asking the delegate.
        field->setString(c.text.c_str());
        EXPECT_EQ(field->getCharCount(), c.count);
        EXPECT_EQ(std::string(field->getString()), c.text);
    }
}

TEST_F(TextFieldTest, InsertingAppendsAndCountsLatinAndChinese)
{
    ASSERT_TRUE(field->attachWithIME());
    CCIMEDispatcher* ime = CCIMEDispatcher::sharedDispatcher();
    ime->dispatchInsertText("a", 1);
    // These 6 bytes are two three-byte characters, so the count becomes 1 + 2 + 2 = 5.
    ime->dispatchInsertText((kZhong + kWen).c_str(), 6);
    EXPECT_EQ(std::string(field->getString()), "a" + kZhong + kWen);
    EXPECT_EQ(shown(), "a" + kZhong + kWen);
    EXPECT_EQ(field->getCharCount(), 5);
    // Only len bytes count, even when the buffer goes on.
    ime->dispatchInsertText("xyz", 1);
    EXPECT_EQ(std::string(field->getString()), "a" + kZhong + kWen + "x");
}

TEST_F(TextFieldTest, LineFeedEndsTheTextAndClosesTheKeyboard)
{
    field->setDelegate(&delegate);
    ASSERT_TRUE(field->attachWithIME());
    EXPECT_TRUE(CCDesktopInput::isKeyboardShown());
    // Text before the line feed goes in as "ab". The delegate is then offered "\n" separately, and
    // accepting it detaches the field and hides the keyboard; "cd" is dropped.
    CCIMEDispatcher::sharedDispatcher()->dispatchInsertText("ab\ncd", 5);
    EXPECT_EQ(std::string(field->getString()), "ab");
    EXPECT_FALSE(attached());
    EXPECT_FALSE(CCDesktopInput::isKeyboardShown());
    EXPECT_EQ(delegate.trace, (std::vector<std::string>{"attach", "insert ab", "insert \n", "detach"}));
}

TEST_F(TextFieldTest, VetoedInsertKeepsTextAndKeyboard)
{
    field->setString("x");
    field->setDelegate(&delegate);
    ASSERT_TRUE(field->attachWithIME());
    delegate.vetoInsert = true;
    // With `vetoInsert` set, "ab" is not added and the line feed does not detach, so the text,
    // count and keyboard all stay.
    CCIMEDispatcher::sharedDispatcher()->dispatchInsertText("ab\ncd", 5);
    EXPECT_EQ(std::string(field->getString()), "x");
    EXPECT_EQ(field->getCharCount(), 1);
    EXPECT_TRUE(attached());
    EXPECT_TRUE(CCDesktopInput::isKeyboardShown());

    // A delegate that takes the line feed for itself keeps the keyboard too.
    delegate.trace.clear();
    // The veto is still on, so the delegate takes the lone line feed and the field stays attached.
    CCIMEDispatcher::sharedDispatcher()->dispatchInsertText("\n", 1);
    EXPECT_TRUE(attached());
    EXPECT_EQ(delegate.trace, (std::vector<std::string>{"insert \n"}));
}

TEST_F(TextFieldTest, DeleteBackwardRemovesWholeCharacters)
{
    field->setDelegate(&delegate);
    // `deleteBackward` offers the delegate the whole last character: all three bytes of 中, not one
    // byte.
    field->setString(("a" + kZhong).c_str());
    field->deleteBackward();
    EXPECT_EQ(std::string(field->getString()), "a");
    EXPECT_EQ(field->getCharCount(), 1);

    field->deleteBackward();
    EXPECT_EQ(std::string(field->getString()), "");
    EXPECT_EQ(field->getCharCount(), 0);
    // Once the input is empty, the label falls back to the placeholder "name".
    EXPECT_EQ(shown(), "name");

    // On empty input `deleteBackward` returns before asking the delegate, so the trace gains
    // nothing.
    field->deleteBackward(); // empty: nothing, not even a question
    EXPECT_EQ(delegate.trace, (std::vector<std::string>{"delete " + kZhong, "delete a"}));

    delegate.vetoDelete = true;
    field->setString("ok");
    field->deleteBackward();
    EXPECT_EQ(std::string(field->getString()), "ok");
}

TEST_F(TextFieldTest, DeleteBackwardStopsAtTheStartOfMalformedText)
{
    // Nothing but continuation bytes: the whole input is one "character".
    field->setDelegate(&delegate);
    // There is no lead byte to stop at, so the backward search runs to the start. All three bytes
    // go in one step.
    field->setString("\x80\x80\x80");
    field->deleteBackward();
    EXPECT_EQ(std::string(field->getString()), "");
    EXPECT_EQ(delegate.trace, (std::vector<std::string>{"delete \x80\x80\x80"}));
    EXPECT_EQ(shown(), "name");
}

TEST_F(TextFieldTest, PlaceholderAndSecureDisplay)
{
    EXPECT_EQ(shown(), "name");
    field->setPlaceHolder("who");
    EXPECT_EQ(shown(), "who");
    EXPECT_STREQ(field->getPlaceHolder(), "who");

    field->setString(kZhong.c_str());
    field->setPlaceHolder("ignored while there is input");
    EXPECT_EQ(shown(), kZhong);

    field->setSecureTextEntry(true);
    // 中 counts as 2 characters but is three bytes, and secure display shows one bullet per byte,
    // so three bullets appear. `getString` still returns the real text.
    EXPECT_EQ(shown(), kBullet + kBullet + kBullet); // one bullet per byte
    EXPECT_EQ(std::string(field->getString()), kZhong);
    field->setSecureTextEntry(false);
    EXPECT_EQ(shown(), kZhong);

    // A null placeholder and a null text both end as empty strings, not as a crash or stale text.
    field->setPlaceHolder(nullptr);
    field->setString(nullptr);
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(std::string(field->getString()), "");
}

TEST_F(TextFieldTest, PlaceholderDrawsInItsColourWhichIsThenPutBack)
{
    ColorTracingField* f = new ColorTracingField();
    // The placeholder is shown in the label while the typed text stays empty and counts 0.
    ASSERT_TRUE(f->initWithPlaceHolder("ph", CCSize(0, 0), kCCTextAlignmentLeft, "sans", 20));
    EXPECT_EQ(std::string(f->CCLabelTTF::getString()), "ph");
    EXPECT_EQ(std::string(f->getString()), ""); // shown, not typed
    EXPECT_EQ(f->getCharCount(), 0);
    f->setColor(ccc3(10, 20, 30));
    f->setColorSpaceHolder(ccc3(1, 2, 3));
    f->colors.clear();

    // With no input, `draw` sets the placeholder colour, draws, and then puts the field's own
    // colour back, giving exactly two `setColor` calls in that order.
    f->draw();
    ASSERT_EQ(f->colors.size(), 2u);
    EXPECT_TRUE(ccc3BEqual(f->colors[0], ccc3(1, 2, 3)));
    EXPECT_TRUE(ccc3BEqual(f->colors[1], ccc3(10, 20, 30)));
    EXPECT_TRUE(ccc3BEqual(f->getColor(), ccc3(10, 20, 30)));

    // With input the label draws as it is; a vetoing delegate stops drawing.
    f->colors.clear();
    // With input present, `draw` makes no colour change. The delegate is attached only after this
    // draw, so the trace holds a single "draw" from the vetoed call.
    f->setString("x");
    f->draw();
    f->setString("");
    f->setDelegate(&delegate);
    delegate.vetoDraw = true;
    f->draw();
    EXPECT_TRUE(f->colors.empty());
    EXPECT_EQ(delegate.trace, (std::vector<std::string>{"draw"}));
    // `f` was made with `new`, so its one reference is dropped here.
    f->release();
}

TEST_F(TextFieldTest, SecondFieldCanNotAttachWhileTheFirstRefusesToLeave)
{
    CCTextFieldTTF* second = CCTextFieldTTF::textFieldWithPlaceHolder("other", "sans", 20);
    field->setDelegate(&delegate);
    ASSERT_TRUE(field->attachWithIME());
    delegate.vetoDetach = true;
    // `second` can only attach if `field` agrees to detach, and the delegate vetoes that, so
    // `field` stays attached.
    EXPECT_FALSE(second->attachWithIME());
    EXPECT_TRUE(attached());

    delegate.vetoDetach = false;
    EXPECT_TRUE(second->attachWithIME());
    EXPECT_EQ(CCIMEDispatcher::sharedDispatcher()->getAttachedDelegate(), second);

    // A delegate that refuses the attach keeps the field off the keyboard.
    delegate.vetoAttach = true;
    // `field` is no longer attached, and its delegate now refuses the attach, so it stays off.
    EXPECT_FALSE(field->attachWithIME());
}

TEST_F(TextFieldTest, KeyboardRequestTellsTheFieldsHeight)
{
    OffsetWatcher watcher;
    scenetest::TraceScene* scene = scenetest::TraceScene::create("scene");
    // The field is placed in a scene so its position is converted through a real node tree.
    scene->addChild(field);
    // The field's bottom edge at its position (the rendered placeholder has
    // a height).
    field->setAnchorPoint(CCPoint(0, 0));

    struct Case {
        float y;
        int offset;
    };
    // Each case pairs the field's bottom y with the offset the watcher sees. Fractions are cut off
    // (123.7 gives 123), and 0 and 0.4 both give 1.
    const Case cases[] = {{0.0f, 1}, {0.4f, 1}, {123.7f, 123}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        field->setPosition(CCPoint(50, c.y));
        // Attaching asks for the keyboard, which sends `keyboardWillShow` to every delegate, the
        // watcher included. Detaching right away lets the next round attach again.
        ASSERT_TRUE(field->attachWithIME());
        ASSERT_TRUE(field->detachWithIME());
        ASSERT_FALSE(watcher.offsets.empty());
        EXPECT_EQ(watcher.offsets.back(), c.offset);
        // After the notices the global is back to 0, so it holds the height only while the
        // keyboard notice is dispatched.
        EXPECT_EQ(imeEx_inputOffset, 0);
    }
}

TEST_F(TextFieldTest, TypingOnTheDesktopKeyboard)
{
    field->setDelegate(&delegate);
    ASSERT_TRUE(field->attachWithIME());
    // Posted events are queued and delivered in order by `pollEvents`. "Hi" then 中文 are typed, and
    // the backspace then removes 文.
    ASSERT_TRUE(CCDesktopInput::postText("Hi"));
    ASSERT_TRUE(CCDesktopInput::postText((kZhong + kWen).c_str()));
    ASSERT_TRUE(CCDesktopInput::postKey(kCCDesktopKeyBackspace));
    window->pollEvents();
    EXPECT_EQ(std::string(field->getString()), "Hi" + kZhong);
    // H and i count 1 each and 中 counts 2, giving 4.
    EXPECT_EQ(field->getCharCount(), 4);

    // Return acts as a line feed: it detaches the field and hides the keyboard, so the text posted
    // after it reaches no field.
    ASSERT_TRUE(CCDesktopInput::postKey(kCCDesktopKeyReturn));
    ASSERT_TRUE(CCDesktopInput::postText("late"));
    window->pollEvents();
    EXPECT_FALSE(attached());
    EXPECT_FALSE(CCDesktopInput::isKeyboardShown());
    EXPECT_EQ(std::string(field->getString()), "Hi" + kZhong);
}

} // namespace

} // namespace cc_text_field_ttf_test
