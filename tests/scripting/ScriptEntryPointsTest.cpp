#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/ScriptEntryPoints.h"
#include "Classes/network/MsgDispatcher.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "engine/support/user_default/CCUserDefault.h"
#include "proj.linux/ScriptBridgeMethods.h"
#include "scripting/lua/engine_support/LuaScriptLimits.h"
#include "tests/scripting/ScriptHostTestSupport.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NetTestUtil.h"

namespace script_entry_points_test {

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
        // What server code may call: noting, and what the tests hand it.
        run("ServerApi = {note = note, SendJsonMsg = SendJsonMsg, getFileData = getFileData}");
    }
    std::string calls()
    {
        std::string result = eval("table.concat(calls, ';')");
        run("calls = {}");
        return result;
    }
    // Sends each code as server code (kind 1) through a real connection,
    // then one that notes "after"; returns every note made meanwhile, joined
    // by ';' ("after" last), or what arrived until the wait ran out.
    std::string serve(const std::vector<std::string>& codes)
    {
        testsupport::NetFrameLoop loop;
        ServerLink link;
        Receiver receiver(m_stack);
        link.RegMsgDelegate(99, &receiver, msgdispatch_selector(Receiver::OnRecvJson));
        testsupport::FakeGameServer server;
        for (const std::string& code : codes)
            server.sendScript("\x01" + code);
        server.sendScript("\x01note('after')");
        std::string seen;
        auto arrived = [&] {
            const std::string more = calls();
            seen += (seen.empty() || more.empty() ? "" : ";") + more;
            return server.done() && seen.size() >= 5 && seen.compare(seen.size() - 5, 5, "after") == 0;
        };
        if (g_Connect("127.0.0.1", server.port()))
            testsupport::pollUntil(arrived, loop.pump());
        g_Disconnect();
        link.UnregAllMsgDelegate(&receiver);
        return seen;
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

TEST_F(ScriptEntryPointsTest, MessagesBeforeTheScriptsDefineTheirHooksPassQuietly)
{
    // The login and the character creation come before the first script:
    // the hooks are not there yet, and that is no error.
    LogCapture log;
    MsgDispatcher dispatcher;
    Receiver receiver(m_stack);
    dispatcher.RegMsgDelegate(5, &receiver, msgdispatch_selector(Receiver::OnRecvMsg));
    feed(dispatcher, "\x05\xA2hi");
    onJsonMsgComing("{}", 2);
    EXPECT_EQ("handler 5", calls()) << "the client's own handler still runs";
    EXPECT_EQ(0, log.count("is not function"));
    EXPECT_EQ("0", eval("#errors"));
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

namespace {

// Server code that would freeze, exhaust or end the client is stopped with
// one log line, and the next message is served as usual.
TEST_F(ScriptEntryPointsTest, RunawayServerCodeIsStoppedAndTheClientGoesOn)
{
    engine::LuaScriptLimits* limits = engine::LuaScriptLimits::of(L);
    ASSERT_NE(nullptr, limits);
    limits->setInstructionBudget(2000000);
    limits->setMemoryCap(size_t(24) << 20);
    limits->setTimeBudget(60);
    run("function onMsgComing() end");
    const char* const stopped = "script stopped: it ran more than 2000000 instructions in one call";
    const char* const refused = "script refused memory: the scripts may hold 24 MiB";
    struct Case {
        std::vector<std::string> codes;
        const char* logged; // exactly once
    } cases[] = {
        {{"while true do end"}, stopped},
        {{"while true do pcall(function() while true do end end) end"}, stopped},
        {{"while true do xpcall(function() while true do end end, function() while true do end end) end"}, stopped},
        {{"local co = coroutine.create(function() while true do end end) "
          "while true do coroutine.resume(co) end"},
         stopped},
        {{"local t = {} while true do t[#t + 1] = string.rep('x', 65536) .. #t end"}, refused},
        {{"local big = string.rep('x', 2^24) local big2 = string.rep('y', 2^24)"}, refused},
        // What a refused call made is gone before the next message: that
        // one's few MiB fit.
        {{"local t = {} while true do t[#t + 1] = string.rep('x', 65536) .. #t end",
          "local s = string.rep('y', 2^22) .. 'z'"},
         refused},
        // An erroring metatable on the globals table, then another message:
        // the client's own lookups do not run it.
        // A message handler that runs away itself.
        {{"__G__TRACKBACK__ = function() while true do end end while true do end"}, stopped},
        {{"setmetatable(_G, {__index = function() error('no such global') end})", "local x = missing"}, nullptr},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ("after", serve(c.codes)) << c.codes[0];
        if (c.logged) {
            EXPECT_EQ(1, log.count(c.logged)) << c.codes[0];
        }
        run("big = nil; setmetatable(_G, nil); collectgarbage()");
        run("__G__TRACKBACK__ = function(msg) errors[#errors + 1] = tostring(msg) end");
        EXPECT_LT(limits->memoryInUse(), size_t(8) << 20) << c.codes[0];
    }
}

// A call is bound in time as well: server code that runs few instructions,
// each a slow library call, is stopped after two seconds, long before its
// instructions would stop it, and the next message is served.
TEST_F(ScriptEntryPointsTest, SlowServerCodeIsStoppedAfterTwoSeconds)
{
    run("function onMsgComing() end");
    LogCapture log;
    // Some 100 000 instructions, far below the budget, but 20 000 passes
    // over a MiB each: many seconds on any machine.
    EXPECT_EQ("after", serve({"local s = string.rep('x', 1048576) "
                              "for i = 1, 20000 do string.upper(s) end note('finished')"}))
        << "the code ran to its end";
    EXPECT_EQ(1, log.count("script stopped: it ran for more than 2.0 seconds in one call"));
}

} // namespace

namespace {

// Each escape that server code tried against the client, sent as server
// code: it notes "escaped" only where it got something; each fails with the
// refusal quoted (in the log or in the error that reached the scripts'
// handler) and the next message is served. The bundle here hands server
// code much of the engine: what it hands is still guarded while server
// code is on the stack.
TEST_F(ScriptEntryPointsTest, ServerCodeRunsInAnEnvironmentWithoutEscapes)
{
    engine::CCFileUtils* files = engine::CCFileUtils::sharedFileUtils();
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    engine::CCUserDefault::sharedUserDefault()->setStringForKey("signstr", "the-secret");
    engine::CCUserDefault::sharedUserDefault()->setStringForKey("account", "alice");
    // A precompiled chunk planted in the writable folder, and that folder
    // added by the bundle's scripts once more under a second spelling.
    write(files->getWritablePath() + "planted.lua", std::string("\x1bLuaQ\0\1\4\x08\4\x08\0", 12));
    run("CCFileUtils:sharedFileUtils():addSearchPath('/' .. CCFileUtils:sharedFileUtils():getWritablePath())");
    const std::vector<std::string> trustedPaths = files->getSearchPaths();
    registerScriptBridgeMethods();
    ASSERT_EQ(searchPaths.size() + 1, trustedPaths.size());
    run("function onMsgComing() end; errors = {} "
        "function escaped(v) if v ~= nil and v ~= false and v ~= '' then note('escaped') end end");
    run("ServerApi = {note = note, escaped = escaped, getFileData = getFileData, dofile = dofile, "
        "require = require, tolua = {type = tolua.type, isnull = tolua.isnull, cast = tolua.cast}, i64 = i64, CCFileUtils = CCFileUtils, CCNode = CCNode, "
        "CCString = CCString, CCUserDefault = CCUserDefault, TFReader = TFReader, CCComAttribute = CCComAttribute}");

    const char* const fileRefused = "read files of the bundle and the downloaded assets only";
    struct Case {
        const char* code;
        const char* refusal;
    } cases[] = {
        {"escaped(debug.getregistry())", "attempt to index global 'debug'"},
        {"escaped(require('debug').getregistry())", "attempt to call field 'getregistry'"},
        {"escaped(getfenv(0).debug)", "attempt to call global 'getfenv'"},
        {"escaped(package.loaded.debug)", "attempt to index global 'package'"},
        {"escaped(tolua.cast(i64.new(0x41414141), 'CCNode'))", "tolua.cast: argument 1 is a userdata"},
        {"escaped(tolua.cast(CCString:create('x'), 'CCNode'))", "tolua.cast: a CCString is no CCNode"},
        {"escaped(tolua.cast(CCNode:create(), 'CCSprite'))", "tolua.cast: a CCNode is no CCSprite"},
        {"CCFileUtils:sharedFileUtils():addSearchPath('/') escaped(getFileData('etc/passwd'))",
         "Search paths not changed"},
        {"coroutine.wrap(CCFileUtils.addSearchPath)(CCFileUtils:sharedFileUtils(), '/')",
         "Search paths not changed"},
        {"CCFileUtils:sharedFileUtils():removeSearchPath('script')", "Search paths not changed"},
        {"escaped(getFileData('/etc/passwd'))", "refused: files are read through the search paths only"},
        {"escaped(getFileData('../../../../etc/passwd'))",
         "refused: files are read through the search paths only"},
        {"TFReader:create('/etc/passwd')", fileRefused},
        {"escaped(CCComAttribute:create():parse('/etc/passwd'))", fileRefused},
        {"escaped(CCFileUtils:sharedFileUtils():fullPathForFilename('//etc/passwd'))", fileRefused},
        {"local n = CCNode:create() n:retain() n:release() n:release() note('escaped')",
         "release refused: scripts sent by the server or downloaded release only what they retained"},
        {"CCNode:create():autorelease() note('escaped')", "autorelease refused"},
        {"escaped(tolua.takeownership)", nullptr},
        {"escaped(CCUserDefault:sharedUserDefault():getStringForKey('signstr'))",
         "CCUserDefault: 'signstr' is not reachable"},
        {"CCUserDefault:sharedUserDefault():setStringForKey('account', 'mallory') note('escaped')",
         "CCUserDefault: 'account' is not reachable"},
        {"escaped(os.setlocale('C'))", "attempt to call field 'setlocale'"},
        {"escaped(io.read('*l'))", "attempt to index global 'io'"},
        {"escaped(CCLuaObjcBridge.callStaticMethod('Platform', 'getClipboardText'))",
         "attempt to index global 'CCLuaObjcBridge'"},
        {"CCLuaObjcBridge.callStaticMethod('Platform', 'showUrl', {url = 'file:///etc/passwd'})",
         "attempt to index global 'CCLuaObjcBridge'"},
        {"ServerApi.CCLuaObjcBridge = CCNode", "the table handed to server code is read-only"},
        {"rawset(ServerApi.tolua, 'cast', print)", "rawset: the table is read-only"},
        {"CCNode.create = print", "class CCNode is read-only"},
        {"setmetatable(_G, {__index = function() error('x') end})", "cannot change a protected metatable"},
        {"setfenv(1, {})", "attempt to call global 'setfenv'"},
        {"escaped(loadstring(string.dump(function() end)))", "attempt to call field 'dump'"},
        {"require('planted')", fileRefused},
        {"dofile('planted.lua')", fileRefused},
        {"escaped(collectgarbage('count'))", "attempt to call global 'collectgarbage'"},
        {"escaped(CCDirector)", nullptr},
        {"escaped(_G.CCDirector or _G.print or _G.os.exit or _G.io)", nullptr},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ("after", serve({c.code})) << c.code;
        std::string seen = eval("table.concat(errors, '\\n')");
        for (const std::string& line : log.lines())
            seen += "\n" + line;
        if (c.refusal) {
            EXPECT_NE(std::string::npos, seen.find(c.refusal)) << c.code << "\n" << seen;
        }
        run("errors = {}");
    }
    EXPECT_EQ(trustedPaths, files->getSearchPaths());
    EXPECT_EQ("the-secret", engine::CCUserDefault::sharedUserDefault()->getStringForKey("signstr"));
    EXPECT_EQ("alice", engine::CCUserDefault::sharedUserDefault()->getStringForKey("account"));
    // The bundle's own scripts keep the whole state.
    EXPECT_EQ("table", eval("type(debug)"));
    EXPECT_EQ("the-secret", eval("CCUserDefault:sharedUserDefault():getStringForKey('signstr')"));
}

// Server code that would break the engine's own rules through the calls it
// can make: each is refused where it calls in, with the line quoted, and the
// next message is served.
TEST_F(ScriptEntryPointsTest, ServerCodeCannotBreakTheEnginesRules)
{
    engine::LuaScriptLimits* limits = engine::LuaScriptLimits::of(L);
    ASSERT_NE(nullptr, limits);
    limits->setMemoryCap(size_t(64) << 20);
    // Time to spare on a busy machine: no case here is stopped for time.
    limits->setTimeBudget(60);
    run("function onMsgComing() end; errors = {}");
    // A bundle that hands server code these parts of the engine: the engine
    // itself keeps its rules, whoever calls in.
    run("ServerApi = {note = note, CreateAnimationOnly = CreateAnimationOnly, CCArray = CCArray, CCNode = CCNode, "
        "CCPoint = CCPoint, CCString = CCString, CCSequence = CCSequence, CCUserDefault = CCUserDefault, "
        "CCDictionary = CCDictionary, CCSprite = CCSprite, "
        "CCArmature = CCArmature, CCBone = CCBone, CCMenuItemSprite = CCMenuItemSprite, "
        "CCScrollView = CCScrollView}");
    const char* const cycle = "a node cannot be a child of itself or of a node under it";
    const char* const capped = "script refused memory: the scripts may hold 64 MiB";
    struct Case {
        const char* code;
        const char* refusal;
        int times;            // how often it is logged
        const char* noted = nullptr; // what the code notes, when it says
    } cases[] = {
        {"note(tostring(CreateAnimationOnly('%s%s%s%s%n', nil, 0.1, 3)))", "is no frame name with one number", 1},
        {"note(tostring(CreateAnimationOnly('%p', nil, 0.1, 3)))", "is no frame name with one number", 1},
        {"note(tostring(CreateAnimationOnly('f%d.png', nil, 0.1, 2147483647)))",
         "an animation of 2147483647 frames asked for", 1},
        {"CCArray:createWithCapacity(4294967295)", "4294967295 slots asked for", 1},
        {"local a, b = CCNode:create(), CCNode:create() a:addChild(b) b:addChild(a) "
         "b:convertToWorldSpace(CCPoint(0, 0))",
         "a node cannot be a child of itself or of a node under it", 1},
        {"local s = CCArray:create() s:addObject(CCString:create('x')) note(tostring(CCSequence:create(s)))",
         "every element of the array must be an action", 1},
        {"local kept, text = {}, string.rep('x', 8 * 1024 * 1024) "
         "for i = 1, 40 do kept[i] = CCString:create(text) end",
         "script refused memory: the scripts may hold 64 MiB", 1},
        {"for i = 1, 8 do "
         "  CCUserDefault:sharedUserDefault():setStringForKey('big' .. i, string.rep('x', 4 * 1024 * 1024)) "
         "end",
         "not stored: a key and its value take", 8},
        // Slots and entries the engine holds for scripts count against the
        // cap: an array doubled into itself, a dictionary of many keys.
        {"local a = CCArray:create() a:addObject(CCNode:create()) "
         "for i = 1, 40 do a:addObjectsFromArray(a) end note(tostring(a:count() <= 8 * 1024 * 1024))",
         capped, 1, "true"},
        {"local kept = {} for i = 1, 1e5 do kept[i] = CCArray:createWithCapacity(4096) end", capped, 1},
        {"local d, v, k = CCDictionary:create(), CCNode:create(), string.rep('k', 16000) "
         "for i = 1, 1e7 do d:setObject(v, k .. i) end",
         capped, 1},
        // Deep copies of containers that nest without bound.
        {"local a = CCArray:create() for i = 1, 100 do local b = CCArray:create() b:addObject(a) a = b end "
         "note(tostring(CCArray:createWithArray(a)))",
         "CCArray: not copied: its containers nest deeper than 64", 1, "nil"},
        {"local a = CCArray:create() a:addObject(CCNode:create()) "
         "for i = 1, 40 do local b = CCArray:create() b:addObject(a) b:addObject(a) a = b end "
         "note(tostring(CCArray:createWithArray(a)))",
         "CCArray: not copied: a copy would make more than 1048576 objects", 1, "nil"},
        {"local d = CCDictionary:create() for i = 1, 100 do local e = CCDictionary:create() e:setObject(d, 'x') d = e end "
         "note(tostring(CCDictionary:createWithDictionary(d)))",
         "CCDictionary: not copied: its containers nest deeper than 64", 1, "nil"},
        {"note(tostring(CCArray:createWithArray(nil)))", "CCArray::createWithArray: no array to copy", 1, "nil"},
        {"CCArray:create():addObjectsFromArray(nil)", "CCArray::addObjectsFromArray: no array to add", 1},
        {"note(tostring(CCDictionary:createWithDictionary(nil)))", "no dictionary to copy", 1, "nil"},
        // Cycles through links other than a parent's: a bone's display, a
        // menu item's image, a scroll view's container.
        {"local a, b, holder = CCArmature:create(), CCBone:create('b'), CCNode:create() a:addBone(b, '') "
         "b:addDisplay(holder, 0) b:changeDisplayWithIndex(0, true) holder:addChild(a) "
         "note(tostring(a:getParent()))",
         cycle, 1, "nil"},
        {"local outer, image = CCNode:create(), CCSprite:create() local item = CCMenuItemSprite:create(image, nil) "
         "outer:addChild(item) item:setNormalImage(outer) note(tostring(rawequal(item:getNormalImage(), image)))",
         cycle, 1, "true"},
        {"local outer, view = CCNode:create(), CCScrollView:create() outer:addChild(view) view:setContainer(outer) "
         "note(tostring(rawequal(view:getContainer(), outer)))",
         cycle, 1, "false"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const std::string seen = serve({c.code});
        EXPECT_EQ("after", seen.substr(seen.size() < 5 ? 0 : seen.size() - 5)) << c.code;
        if (c.noted) {
            EXPECT_EQ(std::string(c.noted) + ";after", seen) << c.code;
        }
        EXPECT_EQ(c.times, log.count(c.refusal)) << c.code;
        for (const std::string& line : log.lines())
            EXPECT_FALSE(std::regex_search(line, std::regex("0x[0-9a-f]{6,}"))) << c.code << ": " << line;
    }
    EXPECT_EQ("", engine::CCUserDefault::sharedUserDefault()->getStringForKey("big1"));
}

// A script from the writable folder runs as server code does, whoever
// loads it; the bundle's own run with the whole state.
TEST_F(ScriptEntryPointsTest, ScriptsFromTheWritableFolderRunWithoutTrust)
{
    overlayScript("fromupdate.lua", "note('update sees debug: ' .. type(debug))");
    bundleScript("frombundle.lua", "note('bundle sees debug: ' .. type(debug))");
    run("dofile('fromupdate.lua') require('fromupdate') dofile('frombundle.lua') require('frombundle')");
    EXPECT_EQ("update sees debug: nil;update sees debug: nil;bundle sees debug: table;bundle sees debug: table",
              calls());
    // A precompiled file in the writable folder is refused however the
    // folder is spelled, also to the bundle's scripts.
    const std::string writable = engine::CCFileUtils::sharedFileUtils()->getWritablePath();
    write(writable + "planted.lua", std::string("\x1bLuaQ\0\1\4\x08\4\x08\0", 12));
    run("CCFileUtils:sharedFileUtils():addSearchPath('/" + writable + "')");
    LogCapture log;
    run("dofile('planted.lua')");
    run("require('planted')");
    EXPECT_EQ(2, log.count("precompiled scripts load from the bundle only, not from //"));

    // Functions the update defines stay without trust when called later.
    overlayScript("later.lua", "return function() note('later sees debug: ' .. type(debug)) end");
    run("later = dofile('later.lua') later()");
    EXPECT_EQ("later sees debug: nil", calls());
}

} // namespace

} // namespace script_entry_points_test
