#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Classes/ScriptEntryPoints.h"
#include "Classes/network/MsgDispatcher.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "tests/scripting/ScriptHostTestSupport.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NetTestUtil.h"

namespace {

using MsgData = MsgDispatcher::MsgData;
using testsupport::LogCapture;

// A client object with message handlers: it notes each call in the scripts'
// own list, so the order against the script hook shows.
class Receiver : public engine::CCObject {
public:
    explicit Receiver(engine::CCLuaStack* stack) : m_stack(stack) {}
    void OnRecvMsg(MsgData& d)
    {
        m_stack->executeString(("note('handler " + std::to_string(d.GetMsgId()) + "')").c_str());
        d.SetHandled();
    }
    void OnRecvJson(MsgData& d)
    {
        protocol::game_server::S2C_JsonMsg msg;
        d.GetMsg(msg);
        if (!offerJsonTextToScripts(msg.json))
            m_stack->executeString("note('ptype dispatch')");
    }

private:
    engine::CCLuaStack* m_stack;
};

class ScriptEntryPointsTest : public testsupport::ScriptHostTest {
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        run("calls = {}; function note(s) calls[#calls + 1] = s end "
            "errors = {}; __G__TRACKBACK__ = function(msg) errors[#errors + 1] = tostring(msg) end");
    }
    std::string calls()
    {
        std::string result = eval("table.concat(calls, ';')");
        run("calls = {}");
        return result;
    }
    // A frame as the server sends it: no compression, then the payload.
    static void feed(MsgDispatcher& dispatcher, const std::string& payload)
    {
        std::string frame = std::string(1, '\0') + payload;
        char* bytes = new char[frame.size()];
        std::memcpy(bytes, frame.data(), frame.size());
        dispatcher.OnMessage(bytes, frame.size());
    }
};

TEST_F(ScriptEntryPointsTest, EveryDispatchedMessageReachesTheScriptsAfterTheHandlers)
{
    run("function onMsgComing(id, buffer, length, position) "
        "  local rc, pos, text = mp_unpack_raw_buffer(buffer, length, position) "
        "  note(table.concat({'script', id, type(buffer), length, position, rc, pos, text}, ' ')) "
        "  if text == 'boom' then error('script failure') end "
        "  kept = buffer "
        "end");
    MsgDispatcher dispatcher;
    Receiver receiver(m_stack);
    dispatcher.RegMsgDelegate(5, &receiver, msgdispatch_selector(Receiver::OnRecvMsg));

    feed(dispatcher, "\x05\xA2hi");           // id 5, handled by the client
    feed(dispatcher, "\x05\xA4" "boom");       // the script fails
    feed(dispatcher, "\x66\xA3" "any");        // id 102: no handler, no message class
    feed(dispatcher, std::string("\x05\xC0", 2)); // not a raw value
    EXPECT_EQ("handler 5;script 5 userdata 4 1 0 4 hi;"
              "handler 5;script 5 userdata 6 1 0 6 boom;"
              "script 102 userdata 5 1 0 5 any;"
              "handler 5;script 5 userdata 2 1 -5 1 ",
              calls());
    EXPECT_EQ("1", eval("#errors"));
    EXPECT_NE(std::string::npos, eval("errors[1]").find("script failure"));

    // The buffer is only good during the call.
    run("mp_unpack_raw_buffer(kept, 2, 1)");
    EXPECT_NE(std::string::npos, eval("errors[2]").find("not the buffer of the message being delivered"));
    // A length beyond the message is refused, not read.
    run("function onMsgComing(id, buffer, length, position) mp_unpack_raw_buffer(buffer, length + 100, 0) end");
    feed(dispatcher, "\x05\xA2hi");
    EXPECT_NE(std::string::npos, eval("errors[3]").find("not the buffer of the message being delivered"));
    dispatcher.UnregAllMsgDelegate(&receiver);
}

TEST_F(ScriptEntryPointsTest, TheJsonSideChannelGoesWhereItsFirstBytesSay)
{
    run("function onJsonMsgComing(text) note('json ' .. #text .. ' ' .. text:gsub('%z', '0')) end "
        "function onLuaMsgComing(data) note('lua ' .. #data .. ' ' .. data:gsub('%z', '0'):gsub('\\7', '7')) end");
    LogCapture log;
    struct Case {
        std::string text;
        bool handled;
        const char* calls;
    } cases[] = {
        {R"({"ptype":"x","data":{}})", false, R"(json 23 {"ptype":"x","data":{}})"},
        {std::string(1, '\0'), false, "json 1 0"},
        {"", false, "json 0 "},
        {std::string("\0\0", 2), true, ""},
        {std::string("\0\0ignored", 9), true, ""},
        {std::string("\0\1note('kind one')", 18), true, "kind one"},
        {std::string("\0\1note('up to zero')\0note('after')", 34), true, "up to zero"},
        {std::string("\0\1note(", 7), true, ""},
        {std::string("\0\2\x1bLuaQ", 7), true, ""},
        {std::string("\0\7a\0b", 5), true, "lua 4 7a0b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.handled, offerJsonTextToScripts(c.text)) << c.calls;
        EXPECT_EQ(c.calls, calls());
    }
    // Broken source is reported with the compiler's own words; a precompiled
    // chunk is refused with one line.
    EXPECT_TRUE(log.contains("[LUA ERROR] [string \"note(\"]:1: unexpected symbol near '<eof>'"));
    EXPECT_EQ(1, log.count("Server script of kind 2 refused"));
    EXPECT_EQ(0, log.count("is not function"));

    // Without the script globals nothing fails for kinds 3 and up.
    run("onLuaMsgComing = nil");
    log.clear();
    EXPECT_TRUE(offerJsonTextToScripts(std::string("\0\x09x", 3)));
    EXPECT_EQ(0, log.count("[LUA ERROR]"));
}

TEST_F(ScriptEntryPointsTest, ServerCodeCannotReachOutsideTheState)
{
    testsupport::NetFrameLoop loop;
    ServerLink link;
    Receiver receiver(m_stack);
    link.RegMsgDelegate(99, &receiver, msgdispatch_selector(Receiver::OnRecvJson));
    const std::string marker = m_root + "reached";
    bundleScript("x.lua", "note('x ran')");

    run("function onMsgComing() end");
    testsupport::FakeGameServer server;
    const std::string attempts[] = {
        "os.execute('touch " + marker + "')",
        "io.popen('touch " + marker + "')",
        "io.open('" + marker + "', 'w'):write('x')",
        "os.remove('" + bundleScript("keep.lua", "") + "')",
        "SendJsonMsg(os.getenv('HOME'))",
        "require('socket.core')",
        "package.loadlib('libc.so.6', 'system')",
        "dofile('/etc/passwd')",
        "dofile('../x')",
        "dofile('../x.lua')",
        "getFileData('/etc/passwd')",
        "loadstring(string.dump(function() end))()",
        "os.exit(3)",
    };
    for (const std::string& code : attempts)
        server.sendScript("\x01" + code);
    server.sendScript("\x01note('still running')");
    server.sendScript(std::string("\x02\x1bLuaQ\0\1\4\x08\4\x08\0", 14));
    ASSERT_TRUE(g_Connect("127.0.0.1", server.port()));
    ASSERT_TRUE(testsupport::pollUntil([&] { return server.done() && eval("#calls") == "1"; }, loop.pump()));

    EXPECT_EQ("still running", calls());
    EXPECT_EQ(std::to_string(std::size(attempts)), eval("#errors"));
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_TRUE(std::filesystem::exists(m_bundle + "script/keep.lua"));
    g_Disconnect();
    link.UnregAllMsgDelegate(&receiver);
}

} // namespace
