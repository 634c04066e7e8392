// The input-method dispatcher: registration, attaching and detaching with
// both sides' consent, text and deletions to the attached delegate only,
// keyboard notices to everyone.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/text_input_node/CCIMEDispatcher.h"

namespace ccime_dispatcher_test {

using namespace engine;

namespace {

class ImeProbe : public CCIMEDelegate {
public:
    // The trace is held by reference, so it must outlive the probe. The fixture declares `trace`
    // before `a` and `b`, and members are destroyed in reverse order, so the probes go first.
    ImeProbe(std::vector<std::string>& trace, std::string name)
        : m_trace(trace)
        , m_name(std::move(name))
    {
    }
    // These two flags answer the dispatcher's consent questions. Both start true, so a fresh probe
    // can always attach and detach.
    bool canAttachWithIME() override { return canAttach; }
    bool canDetachWithIME() override { return canDetach; }
    void didAttachWithIME() override { add("didAttach"); }
    void didDetachWithIME() override { add("didDetach"); }
    void insertText(const char* text, int len) override { add("insert " + std::string(text, len)); }
    void deleteBackward() override { add("delete"); }
    // The notice is logged before `onNotice` runs. The trace therefore shows it even when the
    // handler destroys another probe in the middle of the dispatch.
    void keyboardWillShow(CCIMEKeyboardNotificationInfo&) override
    {
        add("willShow");
        if (onNotice) {
            onNotice();
        }
    }
    void keyboardDidHide(CCIMEKeyboardNotificationInfo&) override { add("didHide"); }

    bool canAttach = true;
    bool canDetach = true;
    // Empty by default. It is tested before the call because calling an empty `std::function`
    // throws `bad_function_call`.
    std::function<void()> onNotice;

private:
    // Each entry is the probe's name and the event, e.g. "a didAttach", so one trace shows which
    // probe heard what, and in what order.
    void add(const std::string& what) { m_trace.push_back(m_name + " " + what); }
    std::vector<std::string>& m_trace;
    std::string m_name;
};

class IMEDispatcherTest : public ::testing::Test {
protected:
    // The dispatcher is one shared instance across all tests. Each test still starts with only `a`
    // and `b` listed because probes leave its list when destroyed, as the first test checks.
    CCIMEDispatcher* dispatcher = CCIMEDispatcher::sharedDispatcher();
    std::vector<std::string> trace;
    // `a` is built before `b`. Since new delegates are listed newest first, `b` comes ahead of `a`
    // in the dispatcher's list and in every keyboard notice.
    std::unique_ptr<ImeProbe> a = std::make_unique<ImeProbe>(trace, "a");
    std::unique_ptr<ImeProbe> b = std::make_unique<ImeProbe>(trace, "b");
};

TEST_F(IMEDispatcherTest, DelegatesRegisterThemselvesNewestFirstAndLeaveWhenDestroyed)
{
    EXPECT_EQ(dispatcher->getDelegates(), (std::list<CCIMEDelegate*>{b.get(), a.get()}));
    dispatcher->addDelegate(a.get()); // already listed: no change
    // A null delegate is ignored, so the size stays at 2 after both of these calls.
    dispatcher->addDelegate(nullptr);
    EXPECT_EQ(dispatcher->getDelegates().size(), 2u);

    ASSERT_TRUE(a->attachWithIME());
    // Destroying the attached delegate clears the attached slot without calling `didDetachWithIME`
    // on it.
    a.reset();
    EXPECT_EQ(dispatcher->getDelegates(), (std::list<CCIMEDelegate*>{b.get()}));
    EXPECT_EQ(dispatcher->getAttachedDelegate(), nullptr);
    // Leaving while attached is not a detach.
    EXPECT_EQ(trace, (std::vector<std::string>{"a didAttach"}));
}

TEST_F(IMEDispatcherTest, TextAndDeletionsGoToTheAttachedDelegateOnly)
{
    // With nothing attached, both calls reach no delegate; the trace stays empty until `b`
    // attaches.
    dispatcher->dispatchInsertText("x", 1); // nothing attached
    dispatcher->dispatchDeleteBackward();
    ASSERT_TRUE(b->attachWithIME());
    // Only `len` bytes are passed on: "hello" with length 2 arrives as "he".
    dispatcher->dispatchInsertText("hello", 2);
    // A zero length, a negative length and a null text are each dropped before reaching `b`, so
    // none of them appears in the trace.
    dispatcher->dispatchInsertText("ignored", 0);
    dispatcher->dispatchInsertText("ignored", -3);
    dispatcher->dispatchInsertText(nullptr, 4);
    dispatcher->dispatchDeleteBackward();
    EXPECT_EQ(trace, (std::vector<std::string>{"b didAttach", "b insert he", "b delete"}));
}

TEST_F(IMEDispatcherTest, AttachNeedsBothConsents)
{
    struct Case {
        bool firstCanDetach;
        bool secondCanAttach;
        bool attached;
    };
    // Each case is {firstCanDetach, secondCanAttach, attached}. `b` takes over only when `a`
    // agrees to leave and `b` agrees to come.
    const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const Case& c : cases) {
        // The label is two digits, e.g. 10 means `a` may detach but `b` may not attach.
        SCOPED_TRACE(c.firstCanDetach * 10 + c.secondCanAttach);
        // Both probes are allowed to leave and are detached so each round starts with nothing
        // attached. The one that isn't attached just gets false back.
        a->canDetach = true;
        a->detachWithIME();
        b->canDetach = true;
        b->detachWithIME();
        trace.clear();
        ASSERT_TRUE(a->attachWithIME());
        a->canDetach = c.firstCanDetach;
        b->canAttach = c.secondCanAttach;
        EXPECT_EQ(b->attachWithIME(), c.attached);
        EXPECT_EQ(dispatcher->getAttachedDelegate(), c.attached ? b.get() : a.get());
        if (c.attached) {
            // `a` is told it has left before `b` is told it has arrived.
            EXPECT_EQ(trace, (std::vector<std::string>{"a didAttach", "a didDetach", "b didAttach"}));
        } else {
            EXPECT_EQ(trace, (std::vector<std::string>{"a didAttach"}));
        }
    }
}

TEST_F(IMEDispatcherTest, AttachAndDetachRefusals)
{
    a->canAttach = false;
    EXPECT_FALSE(a->attachWithIME());
    // Attaching null is refused outright.
    EXPECT_FALSE(dispatcher->attachDelegateWithIME(nullptr));

    // A delegate taken off the list cannot attach. Adding it back lists it again so the rest of
    // the test can attach it.
    dispatcher->removeDelegate(b.get());
    EXPECT_FALSE(b->attachWithIME()); // not listed
    dispatcher->addDelegate(b.get());

    ASSERT_TRUE(b->attachWithIME());
    // Only the attached delegate can detach. Asking as `a` returns false and triggers no callback.
    EXPECT_FALSE(a->detachWithIME()); // not the attached one
    b->canDetach = false;
    EXPECT_FALSE(b->detachWithIME());
    EXPECT_EQ(dispatcher->getAttachedDelegate(), b.get());
    b->canDetach = true;
    EXPECT_TRUE(b->detachWithIME());
    EXPECT_EQ(dispatcher->getAttachedDelegate(), nullptr);
    EXPECT_EQ(trace, (std::vector<std::string>{"b didAttach", "b didDetach"}));
}

TEST_F(IMEDispatcherTest, KeyboardNoticesReachEveryDelegateEvenOneThatLeaves)
{
    ASSERT_TRUE(a->attachWithIME());
    trace.clear();
    // Both rectangles are empty and the duration is zero; the probes ignore the contents.
    CCIMEKeyboardNotificationInfo info{CCRect(), CCRect(), 0.0f};
    // b is first; it destroys a while handling the notice: a must not be
    // called afterwards.
    b->onNotice = [&] { a.reset(); };
    // `b` is newest, so it hears first. Its handler destroys `a`, and the dispatcher must not
    // reach the freed `a` afterwards.
    dispatcher->dispatchKeyboardWillShow(info);
    EXPECT_EQ(trace, (std::vector<std::string>{"b willShow"}));

    b->onNotice = nullptr;
    // `c` is created after `a` is gone and becomes the newest, so it hears "didHide" before `b`.
    std::unique_ptr<ImeProbe> c = std::make_unique<ImeProbe>(trace, "c");
    dispatcher->dispatchKeyboardDidHide(info);
    EXPECT_EQ(trace, (std::vector<std::string>{"b willShow", "c didHide", "b didHide"}));
}

} // namespace

} // namespace ccime_dispatcher_test
