// The desktop keyboard: text events, Backspace and Return reach the attached
// input-method delegate only while the engine has asked for the keyboard;
// asking for it and letting it go send the keyboard notices; Escape and F1
// are the back and menu keys.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CCDirector.h"
#include "engine/keypad_dispatcher/CCKeypadDelegate.h"
#include "engine/keypad_dispatcher/CCKeypadDispatcher.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/linux/CCDesktopInput.h"
#include "engine/platform/linux/CCGLWindow.h"
#include "engine/text_input_node/CCIMEDispatcher.h"

namespace desktop_input_test {

using namespace engine;

namespace {

// Records each IME callback as a string in trace so tests can compare the whole sequence;
// attaching and detaching are always allowed.
class ImeRecorder : public CCIMEDelegate {
public:
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    void insertText(const char* text, int len) override { trace.push_back("insert " + std::string(text, len)); }
    void deleteBackward() override { trace.push_back("delete"); }
    void keyboardWillShow(CCIMEKeyboardNotificationInfo& i) override { notice("willShow", i); }
    void keyboardDidShow(CCIMEKeyboardNotificationInfo& i) override { notice("didShow", i); }
    void keyboardWillHide(CCIMEKeyboardNotificationInfo& i) override { notice("willHide", i); }
    void keyboardDidHide(CCIMEKeyboardNotificationInfo& i) override { notice("didHide", i); }

    std::vector<std::string> trace;

private:
    void notice(const char* what, const CCIMEKeyboardNotificationInfo& i)
    {
        // Each notice carries two rectangles and a duration; unless all are zero, the entry gets a
        // marker that makes the expected trace fail.
        const bool zero = i.begin.equals(CCRect()) && i.end.equals(CCRect()) && i.duration == 0.0f;
        trace.push_back(std::string(what) + (zero ? "" : " (not zero)"));
    }
};

class DesktopInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh 32x32 window is made for each test; TearDown hides the keyboard and destroys the
        // window, so keyboard state does not carry over into the next test.
        window = CCGLWindow::create("input test", 32, 32, false);
        ASSERT_NE(window, nullptr);
        // Attaching makes the recorder the delegate that receives typing once the keyboard is
        // shown.
        ASSERT_TRUE(recorder.attachWithIME());
    }
    void TearDown() override
    {
        CCDesktopInput::setKeyboardShown(false);
        CCGLWindow::destroy();
    }
    CCGLWindow* window = nullptr;
    ImeRecorder recorder;
};

TEST_F(DesktopInputTest, KeyboardRequestsSendNoticesOnceWithZeroRectangles)
{
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    // A repeated request in the same state must send nothing, so two shows and two hides give one
    // pair of notices each.
    view->setIMEKeyboardState(true);
    view->setIMEKeyboardState(true);
    EXPECT_TRUE(CCDesktopInput::isKeyboardShown());
    view->setIMEKeyboardState(false);
    view->setIMEKeyboardState(false);
    EXPECT_EQ(recorder.trace, (std::vector<std::string>{"willShow", "didShow", "willHide", "didHide"}));
}

TEST_F(DesktopInputTest, TypedTextAndEditingKeysReachTheAttachedDelegate)
{
    CCEGLView::sharedOpenGLView()->setIMEKeyboardState(true);
    // Drop the show notices so that the trace holds only what typing produced.
    recorder.trace.clear();

    // Latin, then Chinese long enough to need several SDL text events (each
    // cut between characters), then the editing keys.
    const std::string chinese = "\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C\xE4\xBD\xA0\xE5\xA5\xBD"
                                "\xE4\xB8\x96\xE7\x95\x8C\xE4\xBD\xA0\xE5\xA5\xBD"; // 10 characters, 30 bytes
    // These calls only queue events; nothing reaches the delegate until pollEvents.
    ASSERT_TRUE(CCDesktopInput::postText("ab"));
    ASSERT_TRUE(CCDesktopInput::postText((chinese + chinese).c_str()));
    ASSERT_TRUE(CCDesktopInput::postKey(kCCDesktopKeyBackspace));
    ASSERT_TRUE(CCDesktopInput::postKey(kCCDesktopKeyBackspace, true)); // held down: repeats
    ASSERT_TRUE(CCDesktopInput::postKey(kCCDesktopKeyReturn));
    ASSERT_TRUE(CCDesktopInput::postKey(kCCDesktopKeyReturn, true)); // a held Return inserts once
    window->pollEvents();

    std::string inserted;
    std::vector<std::string> rest;
    ASSERT_FALSE(recorder.trace.empty());
    EXPECT_EQ(recorder.trace[0], "insert ab");
    size_t i = 1;
    // Collect every insert after the first, up to the newline, because the long text arrives in an
    // unknown number of pieces.
    for (; i < recorder.trace.size() && recorder.trace[i].rfind("insert ", 0) == 0 && recorder.trace[i] != "insert \n";
         ++i) {
        inserted += recorder.trace[i].substr(7);
    }
    EXPECT_EQ(inserted, chinese + chinese);
    EXPECT_GT(i, 2u); // it took more than one event
    rest.assign(recorder.trace.begin() + static_cast<long>(i), recorder.trace.end());
    EXPECT_EQ(rest, (std::vector<std::string>{"delete", "delete", "insert \n"}));
}

TEST_F(DesktopInputTest, WithoutTheKeyboardTypingIsIgnored)
{
    // The keyboard is never requested here, so the attached delegate must receive nothing.
    ASSERT_TRUE(CCDesktopInput::postText("x"));
    ASSERT_TRUE(CCDesktopInput::postKey(kCCDesktopKeyBackspace));
    ASSERT_TRUE(CCDesktopInput::postKey(kCCDesktopKeyReturn));
    window->pollEvents();
    EXPECT_TRUE(recorder.trace.empty());
}

} // namespace

// ---- back and menu keys ------------------------------------------------------

namespace {

// Derives from CCObject so the dispatcher can hold it; both delegates share one trace, which shows
// the order across them.
class KeyRecorder : public CCObject, public CCKeypadDelegate {
public:
    KeyRecorder(std::vector<std::string>& trace, const char* name) : m_trace(trace), m_name(name) {}
    void keyBackClicked() override { m_trace.push_back(m_name + " back"); }
    void keyMenuClicked() override { m_trace.push_back(m_name + " menu"); }

private:
    std::vector<std::string>& m_trace;
    std::string m_name;
};

TEST_F(DesktopInputTest, EscapeAndF1ReachTheKeypadDelegatesInOrder)
{
    CCDirector* director = CCDirector::sharedDirector();
    std::vector<std::string> trace;
    KeyRecorder* first = new KeyRecorder(trace, "first");
    KeyRecorder* second = new KeyRecorder(trace, "second");
    // Each key goes to the delegates in the order they were added.
    director->getKeypadDispatcher()->addDelegate(first);
    director->getKeypadDispatcher()->addDelegate(second);

    ASSERT_TRUE(CCDesktopInput::postKey(kCCDesktopKeyEscape));
    // Unlike Backspace, a held Escape must not repeat.
    ASSERT_TRUE(CCDesktopInput::postKey(kCCDesktopKeyEscape, true)); // held: no repeat
    ASSERT_TRUE(CCDesktopInput::postKey(kCCDesktopKeyF1));
    window->pollEvents();
    EXPECT_EQ(trace, (std::vector<std::string>{"first back", "second back", "first menu", "second menu"}));
    // Keypad keys are not text.
    EXPECT_TRUE(recorder.trace.empty());

    // Delegates are removed before the test drops its references with release.
    director->getKeypadDispatcher()->removeDelegate(first);
    director->getKeypadDispatcher()->removeDelegate(second);
    first->release();
    second->release();
    director->purgeDirector();
}

} // namespace

} // namespace desktop_input_test
