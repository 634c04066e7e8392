// The inbound dispatcher on frames fed directly (no network): frame decoding
// and its refusals, handler order and the handled flag, the script hook,
// deferred unregistering, the pause queue, decode failures inside handlers,
// and the JSON side channel.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/network/JsonMsgDispatcher.h"
#include "Classes/network/MsgDispatcher.h"
#include "Classes/network/NetServices.h"
#include "Classes/protocol/AccountMessages.h"
#include "engine/base/CCObject.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/LogCapture.h"

namespace msg_dispatcher_test {

using namespace protocol::game_server;
using MsgData = MsgDispatcher::MsgData;
using testsupport::frameOf;
using testsupport::frameOfPayload;

namespace {

// Shared by every Receiver and by the script hook, so one vector shows how handler calls and hook
// calls interleave across a dispatch.
struct Trace {
    std::vector<std::string> lines;
    void add(const std::string& s) { lines.push_back(s); }
};

// Handlers that write "<name>.<handler>:<id>" to the trace, then run a hook.
class Receiver : public engine::CCObject {
public:
    // The optional flag is set by the destructor, which lets a test see when the last reference to
    // a reference-counted receiver goes away.
    Receiver(Trace& trace, std::string name, bool* destroyed = nullptr)
        : m_trace(trace), m_name(std::move(name)), m_destroyed(destroyed) {}
    ~Receiver() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }

    // Two distinct members let one object register twice for the same id under different
    // selectors; each traces its own letter.
    void OnRecvMsgA(MsgData& d) { call("A", d, onA); }
    void OnRecvMsgB(MsgData& d) { call("B", d, onB); }

    // These hooks run after the trace line is written; when a hook is left empty, the handler only
    // traces.
    std::function<void(MsgData&)> onA, onB;

private:
    // For example, name "r", handler "A" and message id 5 give the trace line "r.A:5".
    void call(const char* which, MsgData& d, const std::function<void(MsgData&)>& hook)
    {
        m_trace.add(m_name + "." + which + ":" + std::to_string(d.GetMsgId()));
        if (hook)
            hook(d);
    }

    Trace& m_trace;
    std::string m_name;
    bool* m_destroyed;
};

// The dispatcher receives a heap buffer and this helper never frees it; the leak test below
// expects the dispatcher to release the frames it holds. An empty frame still gets a one-byte
// allocation, while the length passed stays 0.
char* heapCopy(const std::string& bytes)
{
    char* frame = new char[bytes.size() ? bytes.size() : 1];
    std::memcpy(frame, bytes.data(), bytes.size());
    return frame;
}

class MsgDispatcherTest : public ::testing::Test {
protected:
    // The services are reset before the hook is installed so that no callback from an earlier test
    // is left in place. TearDown resets them again because the hook captures this fixture, which
    // dies after the test.
    void SetUp() override
    {
        resetNetServices();
        netServices().scriptMsgComing = [this](unsigned int id, const void* data, unsigned long length,
                                               unsigned long bodyStart) {
            // The same call is recorded twice: in the trace to check its order against the
            // handlers, and in hookCalls to check its arguments.
            trace.add("script:" + std::to_string(id));
            hookCalls.push_back({id, data, length, bodyStart});
        };
    }
    void TearDown() override { resetNetServices(); }

    // The length is the frame's size, not the allocation's, so an empty frame is fed with length
    // 0.
    void feed(const std::string& frame) { dispatcher.OnMessage(heapCopy(frame), frame.size()); }

    // The decode table checks length and bodyStart; for example, frame 00 05 gives length 1 and
    // bodyStart 1.
    struct HookCall {
        unsigned int id;
        const void* data;
        unsigned long length;
        unsigned long bodyStart;
    };

    Trace trace;
    std::vector<HookCall> hookCalls;
    MsgDispatcher dispatcher;
};

S2C_Login loginReply(uint32_t result, const std::string& url)
{
    S2C_Login m;
    m.result = result;
    m.updateUrl = url;
    return m;
}

} // namespace

TEST_F(MsgDispatcherTest, FramesAreDecodedOrRefusedWithALog)
{
    struct Case {
        const char* name;
        std::string frame;
        int id;              // -1: dropped
        unsigned long length; // payload length when dispatched
        unsigned long bodyStart;
        const char* log;     // expected log fragment when dropped
    };
    // A 3000-byte URL gives a large packed login; after decompression the hook must see exactly
    // bigPayload.size() bytes with the body at offset 1.
    std::string bigPayload = testsupport::packedOf(loginReply(0, std::string(3000, 'u')));
    // The first byte is a flag: 0x00 and 0x07 both carry a plain payload, and 0x01 carries a
    // snappy block. Length and bodyStart count from after the flag, so the one-byte payload of id
    // 5 has length 1 and a body at offset 1. Ids 105 and 300 are refused while the frame is read,
    // so neither a handler nor the hook sees them.
    const Case cases[] = {
        {"plain id 5, empty body", std::string("\x00\x05", 2), 5, 1, 1, nullptr},
        {"other flag bytes store the payload", std::string("\x07\x05", 2), 5, 1, 1, nullptr},
        {"snappy block", frameOfPayload(bigPayload, true), 2, bigPayload.size(), 1, nullptr},
        {"id 105", std::string("\x00\x69", 2), -1, 0, 0, "id 105"},
        {"id 300", std::string("\x00\xCD\x2C\x01", 4), -1, 0, 0, "id 300"},
        {"byte string instead of an id", std::string("\x00\xA3" "abc", 5), -1, 0, 0, "cannot be read"},
        {"flag byte only", std::string("\x00", 1), -1, 0, 0, "no message"},
        {"invalid snappy header", std::string("\x01\xFF\xFF\xFF\xFF\xFF\xFF", 7), -1, 0, 0, "snappy header"},
        {"snappy body shorter than its header says", std::string("\x01\x0A\x00\x05", 4), -1, 0, 0, "corrupt"},
        // A varint of 0x7FFFFFFF: 2 GiB claimed by a 6-byte block.
        {"snappy claiming 2 GiB", std::string("\x01\xFF\xFF\xFF\xFF\x07\x00", 7), -1, 0, 0, "limit"},
    };
    // Each case registers a fresh receiver for ids 2 and 5, clears the records after registering,
    // and unregisters at the end, so the dispatcher never keeps a pointer to a receiver that has
    // left scope.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Receiver r(trace, "r");
        for (unsigned id : {2u, 5u})
            dispatcher.RegMsgDelegate(id, &r, msgdispatch_selector(Receiver::OnRecvMsgA));
        trace.lines.clear();
        hookCalls.clear();
        // The capture is created per case so that its counts cover only this frame.
        testsupport::LogCapture log;

        feed(c.frame);

        if (c.id < 0) {
            EXPECT_TRUE(trace.lines.empty());
            EXPECT_TRUE(hookCalls.empty());
            EXPECT_EQ(1, log.count(c.log)) << "log: " << (log.lines().empty() ? "" : log.lines()[0]);
        } else {
            std::string id = std::to_string(c.id);
            // Handlers run before the script hook.
            EXPECT_EQ((std::vector<std::string>{"r.A:" + id, "script:" + id}), trace.lines);
            ASSERT_EQ(1u, hookCalls.size());
            EXPECT_EQ(c.length, hookCalls[0].length);
            EXPECT_EQ(c.bodyStart, hookCalls[0].bodyStart);
            EXPECT_TRUE(log.lines().empty());
        }
        dispatcher.UnregAllMsgDelegate(&r);
    }
}

TEST_F(MsgDispatcherTest, SnappyAndPlainFramesDecodeToTheSameMessage)
{
    // The same reply sent plain and snappy must decode through GetMsg to identical fields.
    Receiver r(trace, "r");
    std::vector<S2C_Login> got;
    r.onA = [&](MsgData& d) {
        S2C_Login m;
        d.GetMsg(m);
        got.push_back(m);
    };
    dispatcher.RegMsgDelegate(2, &r, msgdispatch_selector(Receiver::OnRecvMsgA));
    feed(frameOf(loginReply(1, "http://a/plain"), false));
    feed(frameOf(loginReply(2, "http://a/snappy"), true));
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ(1u, got[0].result);
    EXPECT_EQ("http://a/plain", got[0].updateUrl);
    EXPECT_EQ(2u, got[1].result);
    EXPECT_EQ("http://a/snappy", got[1].updateUrl);
}

TEST_F(MsgDispatcherTest, CloseNoticeIsIdZeroWithoutPayload)
{
    // A null buffer with length 0 is the close notice: it dispatches as id 0 with null data and
    // zero length and bodyStart, and both handlers and the hook run.
    Receiver r(trace, "r");
    dispatcher.RegMsgDelegate(0, &r, msgdispatch_selector(Receiver::OnRecvMsgA));
    dispatcher.OnMessage(nullptr, 0);
    EXPECT_EQ((std::vector<std::string>{"r.A:0", "script:0"}), trace.lines);
    ASSERT_EQ(1u, hookCalls.size());
    EXPECT_EQ(nullptr, hookCalls[0].data);
    EXPECT_EQ(0u, hookCalls[0].length);
    EXPECT_EQ(0u, hookCalls[0].bodyStart);
}

// Registrations append by default; passing false as the fourth argument puts c at the front. A
// second identical object and selector pair is kept once, while the same object with another
// selector gets its own entry.
TEST_F(MsgDispatcherTest, HandlersRunInOrderUntilOneMarksTheMessageHandled)
{
    Receiver a(trace, "a"), b(trace, "b"), c(trace, "c");
    dispatcher.RegMsgDelegate(5, &a, msgdispatch_selector(Receiver::OnRecvMsgA));
    dispatcher.RegMsgDelegate(5, &b, msgdispatch_selector(Receiver::OnRecvMsgA));
    dispatcher.RegMsgDelegate(5, &b, msgdispatch_selector(Receiver::OnRecvMsgA)); // duplicate: one entry
    dispatcher.RegMsgDelegate(5, &b, msgdispatch_selector(Receiver::OnRecvMsgB)); // another handler: kept
    dispatcher.RegMsgDelegate(5, &c, msgdispatch_selector(Receiver::OnRecvMsgA), false); // front
    dispatcher.RegMsgDelegate(105, &c, msgdispatch_selector(Receiver::OnRecvMsgA));     // ignored

    feed(std::string("\x00\x05", 2));
    EXPECT_EQ((std::vector<std::string>{"c.A:5", "a.A:5", "b.A:5", "b.B:5", "script:5"}), trace.lines);

    trace.lines.clear();
    // Once a marks the message handled, b's two handlers are skipped, but the script hook still
    // runs.
    a.onA = [](MsgData& d) { d.SetHandled(); };
    feed(std::string("\x00\x05", 2));
    EXPECT_EQ((std::vector<std::string>{"c.A:5", "a.A:5", "script:5"}), trace.lines);

    MsgDispatcher::HandlerList::iterator pos;
    EXPECT_EQ(nullptr, dispatcher.FindMsgDelegate(105, &c, msgdispatch_selector(Receiver::OnRecvMsgA), pos));
    MsgDispatcher::HandlerList* list =
        dispatcher.FindMsgDelegate(5, &b, msgdispatch_selector(Receiver::OnRecvMsgB), pos);
    ASSERT_NE(nullptr, list);
    // The list is c.A, a.A, b.A, b.B, so b.B sits at distance 3 from the start.
    EXPECT_EQ(3, std::distance(list->begin(), pos));
}

// leaving unregisters everything from inside its own handler, yet its B handler still runs in the
// same dispatch. The dispatch's reference keeps leaving alive until after the hook, and later
// frames for ids 5 and 7 no longer reach it.
TEST_F(MsgDispatcherTest, UnregisteringInsideAHandlerIsDeferredAndKeepsTheObjectAlive)
{
    bool destroyed = false;
    // The receiver is heap-allocated because its release inside the handler ends its life; the
    // test must not delete it.
    Receiver* leaving = new Receiver(trace, "leaving", &destroyed);
    Receiver other(trace, "other");
    dispatcher.RegMsgDelegate(5, leaving, msgdispatch_selector(Receiver::OnRecvMsgA));
    dispatcher.RegMsgDelegate(5, &other, msgdispatch_selector(Receiver::OnRecvMsgA));
    dispatcher.RegMsgDelegate(5, leaving, msgdispatch_selector(Receiver::OnRecvMsgB));
    dispatcher.RegMsgDelegate(7, leaving, msgdispatch_selector(Receiver::OnRecvMsgA));

    leaving->onA = [&](MsgData&) {
        dispatcher.UnregAllMsgDelegate(leaving);
        leaving->release(); // the owner lets go; the dispatch still holds it
        EXPECT_FALSE(destroyed);
    };
    leaving->onB = [&](MsgData&) { EXPECT_FALSE(destroyed); };
    // The handler other registers during the walk is appended, so it runs later in the same
    // dispatch, as other.B:5.
    other.onA = [&](MsgData&) {
        // Registering during the dispatch appends to the list being walked.
        dispatcher.RegMsgDelegate(5, &other, msgdispatch_selector(Receiver::OnRecvMsgB));
    };

    feed(std::string("\x00\x05", 2));
    EXPECT_EQ((std::vector<std::string>{"leaving.A:5", "other.A:5", "leaving.B:5", "other.B:5", "script:5"}),
              trace.lines);
    EXPECT_TRUE(destroyed); // released once, after the script hook

    trace.lines.clear();
    other.onA = nullptr;
    feed(std::string("\x00\x05", 2));
    feed(std::string("\x00\x07", 2));
    EXPECT_EQ((std::vector<std::string>{"other.A:5", "other.B:5", "script:5", "script:7"}), trace.lines);
}

// While paused, frames and the close notice are queued. Resume replays them in arrival order, and
// a frame fed during the replay (id 3, from id 4's handler) joins the end.
TEST_F(MsgDispatcherTest, PausedMessagesReplayInArrivalOrderOnResume)
{
    Receiver r(trace, "r");
    for (unsigned id : {0u, 3u, 4u, 5u})
        dispatcher.RegMsgDelegate(id, &r, msgdispatch_selector(Receiver::OnRecvMsgA));
    std::vector<unsigned long> bodies;
    r.onA = [&](MsgData& d) {
        bodies.push_back(d.GetLength());
        // A message arriving during the replay joins the end of the queue.
        if (d.GetMsgId() == 4)
            feed(std::string("\x00\x03\xC3", 3));
    };

    dispatcher.Pause();
    feed(std::string("\x00\x05\xC2", 3));
    feed(frameOfPayload(std::string("\x04\xC3\xC3", 3), true));
    dispatcher.OnMessage(nullptr, 0);
    EXPECT_TRUE(trace.lines.empty());
    EXPECT_EQ(3u, dispatcher.GetQueuedCount());

    dispatcher.Resume();
    EXPECT_FALSE(dispatcher.IsPaused());
    EXPECT_EQ((std::vector<std::string>{"r.A:5", "script:5", "r.A:4", "script:4", "r.A:0", "script:0", "r.A:3",
                                        "script:3"}),
              trace.lines);
    // GetLength is the payload length after the flag: 05 C2 gives 2, the decompressed 04 C3 C3
    // gives 3, the close notice gives 0, and 03 C3 gives 2.
    EXPECT_EQ((std::vector<unsigned long>{2, 3, 0, 2}), bodies);
    EXPECT_EQ(0u, dispatcher.GetQueuedCount());
}

TEST_F(MsgDispatcherTest, MessagesStillQueuedAreFreedWithTheDispatcher)
{
    // Run under the sanitizer build: a leak here fails it.
    auto* d = new MsgDispatcher;
    d->Pause();
    std::string f = frameOf(loginReply(0, "x"), true);
    // Both the heap frame and the close-notice entry remain queued; deleting the paused dispatcher
    // must free them.
    d->OnMessage(heapCopy(f), f.size());
    d->OnMessage(nullptr, 0);
    EXPECT_EQ(2u, d->GetQueuedCount());
    delete d;
}

// One handler decodes to the wrong class, and another reads a truncated body. Each failure is
// logged once, and the next handler and the hook still run.
TEST_F(MsgDispatcherTest, AHandlerThatFailsToDecodeIsLoggedAndTheDispatchGoesOn)
{
    Receiver wrongClass(trace, "wrong"), truncated(trace, "truncated"), after(trace, "after");
    wrongClass.onA = [](MsgData& d) {
        S2C_CreateChar m; // id 5, not 2
        d.GetMsg(m);
    };
    truncated.onA = [](MsgData& d) {
        S2C_Login m;
        d.GetMsg(m);
    };
    dispatcher.RegMsgDelegate(2, &wrongClass, msgdispatch_selector(Receiver::OnRecvMsgA));
    dispatcher.RegMsgDelegate(2, &truncated, msgdispatch_selector(Receiver::OnRecvMsgA));
    dispatcher.RegMsgDelegate(2, &after, msgdispatch_selector(Receiver::OnRecvMsgA));

    testsupport::LogCapture log;
    std::string packed = testsupport::packedOf(loginReply(0, "http://cut/short"));
    // Cutting three bytes from the end keeps id 2 readable but leaves the body short.
    feed(frameOfPayload(packed.substr(0, packed.size() - 3), false));

    EXPECT_EQ((std::vector<std::string>{"wrong.A:2", "truncated.A:2", "after.A:2", "script:2"}), trace.lines);
    EXPECT_EQ(1, log.count("find error msg type in msg decoding"));
    EXPECT_EQ(1, log.count("unpack msg fail"));
    // After the dispatch, -1 shows that no message is being dispatched.
    EXPECT_EQ(-1, dispatcher.GetCurrentId());

    // The dispatcher is in a clean state afterwards: unregistering is immediate.
    dispatcher.UnregAllMsgDelegate(&after);
    trace.lines.clear();
    feed(frameOf(loginReply(0, "again")));
    EXPECT_EQ((std::vector<std::string>{"wrong.A:2", "truncated.A:2", "script:2"}), trace.lines);
}

TEST_F(MsgDispatcherTest, ANestedDispatchLeavesTheOuterMessageIntact)
{
    // Closing the connection from a handler dispatches the close notice
    // while the outer message is still being handled.
    Receiver r(trace, "r");
    std::vector<std::string> urls;
    // The nested close notice runs completely, handler and hook, before the outer message's hook,
    // and the outer d still decodes "outer" afterwards.
    r.onA = [&](MsgData& d) {
        if (d.GetMsgId() == 2) {
            dispatcher.OnMessage(nullptr, 0);
            S2C_Login m;
            d.GetMsg(m);
            urls.push_back(m.updateUrl);
        }
    };
    dispatcher.RegMsgDelegate(2, &r, msgdispatch_selector(Receiver::OnRecvMsgA));
    dispatcher.RegMsgDelegate(0, &r, msgdispatch_selector(Receiver::OnRecvMsgA));
    feed(frameOf(loginReply(0, "outer")));
    EXPECT_EQ((std::vector<std::string>{"outer"}), urls);
    EXPECT_EQ((std::vector<std::string>{"r.A:2", "r.A:0", "script:0", "script:2"}), trace.lines);
}

// --- JSON side channel -------------------------------------------------------------------

namespace {

class JsonReceiver : public engine::CCObject {
public:
    // A call records the member n, or -1 when data is not an object with an integer n.
    void OnNotice(const rapidjson::Value& data)
    {
        calls.push_back(data.IsObject() && data.HasMember("n") && data["n"].IsInt() ? data["n"].GetInt() : -1);
    }
    std::vector<int> calls;
};

} // namespace

// Only a text whose ptype is a string with a handler and that has a data member is handled. An
// unknown ptype is refused without a log, and each malformed text logs one line.
TEST(JsonMsgDispatcherTest, RoutesByPtypeAndRefusesMalformedTexts)
{
    struct Case {
        const char* text;
        bool handled;
        int logs; // lines logged
    };
    const Case cases[] = {
        {R"({"ptype":"notice","data":{"n":7}})", true, 0},
        {R"({"ptype":"other","data":{"n":1}})", false, 0}, // no handler: quietly refused
        {R"({"ptype":"notice"})", false, 1},               // no "data"
        {R"({"ptype":5,"data":{}})", false, 1},            // ptype not a text
        {R"({"data":{}})", false, 1},                      // no ptype
        {R"(["notice"])", false, 1},                       // not an object
        {R"({"ptype":"notice","data":)", false, 1},        // not JSON
        {"", false, 1},
    };
    JsonMsgDispatcher json;
    JsonReceiver r;
    json.RegJsonMsgHander("notice", &r, jsonmsg_selector(JsonReceiver::OnNotice));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        r.calls.clear();
        testsupport::LogCapture log;
        S2C_JsonMsg m;
        m.json = c.text;
        EXPECT_EQ(c.handled, json.HandleJsonMsg(m));
        EXPECT_EQ(c.handled ? 1u : 0u, r.calls.size());
        EXPECT_EQ(c.logs, static_cast<int>(log.lines().size()));
    }

    // Nesting a million deep, closed or not, is refused with one line and
    // reaches no handler; nesting a few levels is fine.
    const std::string open(1000000, '['), close(1000000, ']');
    r.calls.clear();
    // Both the balanced million-deep text and the unclosed one are refused with a single line
    // containing "nests deeper than".
    for (const std::string& data : {open + close, open}) {
        testsupport::LogCapture log;
        EXPECT_FALSE(json.HandleJsonText("{\"ptype\":\"notice\",\"data\":" + data + "}"));
        EXPECT_EQ(1u, log.lines().size());
        EXPECT_EQ(1, log.count("nests deeper than"));
    }
    EXPECT_TRUE(r.calls.empty());
    // Eight levels are accepted; the data is an array, so the receiver records -1.
    EXPECT_TRUE(json.HandleJsonText(R"({"ptype":"notice","data":[[[[[[[[-1]]]]]]]]})"));
    EXPECT_EQ(std::vector<int>{-1}, r.calls);

    // Script code (a leading NUL) is not JSON and not an error.
    testsupport::LogCapture log;
    // A text that starts with a NUL returns false and logs nothing.
    EXPECT_FALSE(json.HandleJsonText(std::string(1, '\0') + "print(1)"));
    EXPECT_TRUE(log.lines().empty());

    // After the handler map is cleared, the same notice that was handled at the start is refused.
    json.ClearHandleMap();
    EXPECT_FALSE(json.HandleJsonText(R"({"ptype":"notice","data":{"n":7}})"));
}

} // namespace msg_dispatcher_test
