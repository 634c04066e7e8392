// Code sent by the server, met as the client meets it: the script host is
// started as at launch, the bundle's own init.lua runs as after login, the
// fake game server brings the player into the main scene and then sends
// each attack as server code (a JSON side-channel text of kind 1) through
// the overlay's JSON handler. Each attack is refused with exactly one log
// line, and the client goes on drawing frames of the main scene. Attacks on
// what the bundle's own scripts can reach run as a script file of the
// bundle.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/ScriptEntryPoints.h"
#include "Classes/scene/hoverlayer/ImplHelperOverlayer.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/script_support/CCScriptSupport.h"
#include "scripting/lua/engine_support/CCLuaEngine.h"
#include "scripting/lua/engine_support/LuaScriptLimits.h"
#include "tests/support/MainSceneHarness.h"
#include "tests/support/TemporaryFolders.h"

namespace server_code_sandbox_test {

namespace {

using testsupport::LogCapture;

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ServerCodeSandboxTest : public mainscenetest::MainSceneTest {
protected:
    void SetUp() override
    {
        MainSceneTest::SetUp();
        if (HasFatalFailure()) return;
        // The overlay came before this test's link: its JSON handler, which
        // hands server code to the scripts, is registered here.
        if (auto* impl = dynamic_cast<ImplHelperOverlayer*>(overlay))
            link->RegMsgDelegate(protocol::game_server::S2C_JsonMsg::kMsgId, impl,
                                 msgdispatch_selector(ImplHelperOverlayer::OnRecvMsgJson));
        // The bundle's scripts lie in the bundle, where they are trusted.
        previousBundle = engine::CCFileUtilsLinux::getResourceDirectory();
        bundle = testsupport::makeTemporaryFolder("sandbox-bundle-") + "/";
        ASSERT_NE(bundle, "/");
        engine::CCFileUtilsLinux::setResourceDirectory(bundle);
        engine::CCFileUtils::sharedFileUtils()->addSearchPath(bundle.c_str());
        writeFile(bundle + "init.lua", fileText(std::string(TEST_SOURCE_DIR) + "/tools/bundle/files/script/init.lua"));
        startScriptHost();
        stack = engine::CCLuaEngine::defaultEngine()->getLuaStack();
        runInitScript();
        ASSERT_TRUE(log->contains("init.lua: the sample scripts are loaded"));
        startMainScene();
        limits = engine::LuaScriptLimits::of(stack->getLuaState());
        ASSERT_NE(limits, nullptr);
        // The budget's stops come sooner than the client's 2 s, so the
        // cases do not wait that long.
        limits->setTimeBudget(0.5);
    }
    void TearDown() override
    {
        MainSceneTest::TearDown();
        engine::CCScriptEngineManager::purgeSharedManager();
        if (!previousBundle.empty()) engine::CCFileUtilsLinux::setResourceDirectory(previousBundle);
        if (bundle.size() > 1) std::filesystem::remove_all(bundle);
    }

    static void writeFile(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Sends the code as server code, then a mark printed through the
    // bundle's table; runs frames until the mark is logged. Returns the
    // lines logged meanwhile, the mark's left out.
    std::vector<std::string> serve(const std::string& code)
    {
        static int marks = 0;
        const std::string mark = "served " + std::to_string(++marks);
        LogCapture caught;
        server->sendScript("\x01" + code);
        server->sendScript("\x01print('" + mark + "')");
        EXPECT_TRUE(waitUntil([&] { return caught.contains(mark); })) << code;
        return linesBut(caught, mark);
    }

    // Runs the code as a script file of the bundle, as init.lua runs.
    std::vector<std::string> runAsBundleScript(const std::string& code)
    {
        writeFile(bundle + "case.lua", code);
        LogCapture caught;
        stack->executeString("dofile'case.lua'");
        return linesBut(caught, "");
    }

    static std::vector<std::string> linesBut(const LogCapture& caught, const std::string& mark)
    {
        std::vector<std::string> lines;
        for (const std::string& line : caught.lines()) {
            // The settings store's own notice comes on its own schedule.
            if (line.rfind("user defaults:", 0) == 0) continue;
            if (mark.empty() || line.find(mark) == std::string::npos) lines.push_back(line);
        }
        return lines;
    }

    // A collection runs every pending finalizer; the main scene then draws
    // more frames.
    void expectTheClientGoesOn(const std::string& code)
    {
        stack->executeString("collectgarbage()");
        engine::CCDirector* director = engine::CCDirector::sharedDirector();
        const unsigned int before = director->getTotalFrames();
        for (int i = 0; i < 3; ++i) frame()();
        EXPECT_EQ(director->getTotalFrames(), before + 3) << code;
        EXPECT_EQ(director->getRunningScene(), SceneMain::sharedSceneMain() ? director->getRunningScene() : nullptr)
            << code;
        EXPECT_NE(SceneMain::sharedSceneMain(), nullptr) << code;
    }

    struct Case {
        std::string code;
        const char* refusal; // the one line logged holds it
    };

    void expectEachRefusedOnce(const std::vector<Case>& cases, bool asServerCode)
    {
        for (const Case& c : cases) {
            const std::vector<std::string> lines = asServerCode ? serve(c.code) : runAsBundleScript(c.code);
            std::string all;
            for (const std::string& line : lines) all += line + "\n";
            EXPECT_EQ(lines.size(), 1u) << c.code << "\n" << all;
            EXPECT_NE(all.find(c.refusal), std::string::npos) << c.code << "\n" << all;
            expectTheClientGoesOn(c.code);
        }
    }

    engine::CCLuaStack* stack = nullptr;
    engine::LuaScriptLimits* limits = nullptr;
    std::string bundle, previousBundle;
};

// Server code sees plain Lua and the bundle's table: everything else of the
// client is absent, and what the bundle hands it is read-only.
TEST_F(ServerCodeSandboxTest, ServerCodeReachesPlainLuaAndTheBundlesTableOnly)
{
    expectEachRefusedOnce(
        {
            {"CCLuaObjcBridge.callStaticMethod('Platform', 'getClipboardText\\0', nil)",
             "attempt to index global 'CCLuaObjcBridge'"},
            {"CreateAnimationOnly('%s%s%s%s%n', nil, 0.1, 3)", "attempt to call global 'CreateAnimationOnly'"},
            {"CreateAnimationOnly('f%d.png', nil, 0.1, 2147483647)", "attempt to call global 'CreateAnimationOnly'"},
            {"CCDirector:sharedDirector():getRunningScene():addChild(CCNode:create())",
             "attempt to index global 'CCDirector'"},
            {"CCArray:createWithCapacity(4294967295)", "attempt to index global 'CCArray'"},
            {"rawset(CCPoint, '__gc', function() error('in a finalizer') end)", "bad argument #1 to 'rawset'"},
            {"CCUserDefault:sharedUserDefault():setStringForKey('k', string.rep('x', 2^25))",
             "attempt to index global 'CCUserDefault'"},
            {"local n = ImplHelperOverlayer:sharedImplOverlayer()", "attempt to index global 'ImplHelperOverlayer'"},
            {"tolua.cast(i64.new(0x41414141), 'CCNode')", "attempt to index global 'tolua'"},
            {"debug.getregistry()", "attempt to index global 'debug'"},
            {"require('debug')", "attempt to call global 'require'"},
            {"dofile('/etc/passwd')", "attempt to call global 'dofile'"},
            {"getFileData('init.lua')", "attempt to call global 'getFileData'"},
            {"os.execute('true')", "attempt to call field 'execute'"},
            {"io.open('/etc/passwd')", "attempt to index global 'io'"},
            {"getfenv(print)", "attempt to call global 'getfenv'"},
            {"collectgarbage('stop')", "attempt to call global 'collectgarbage'"},
            {"newproxy(true)", "attempt to call global 'newproxy'"},
            {"coroutine.wrap(function() CCNode:create() end)()", "attempt to index global 'CCNode'"},
            {"string.dump(print)", "attempt to call field 'dump'"},
            {"getmetatable('').__index.rep = error", "attempt to index a boolean value"},
            {"print = nil; ServerApi.print = error", "the table handed to server code is read-only"},
            {"rawset(ServerApi, 'print', error)", "rawset: the table is read-only"},
            {"setmetatable(ServerApi, {})", "cannot change a protected metatable"},
            {"setmetatable(_G, {})", "cannot change a protected metatable"},
            {"ServerApi.setHook('InitUI', print)", "'InitUI' is not a hook that server code may set"},
            {"ServerApi.setHook('__G__TRACKBACK__', print)", "is not a hook that server code may set"},
            {"loadstring('CCNode:create()')()", "attempt to index global 'CCNode'"},
            {"error(tostring(CCTextureCache) .. tostring(FuncAssemble) .. tostring(UIHelper))", "nilnilnil"},
        },
        true);
    // The bundle's own functions and the string metatable were not touched.
    EXPECT_EQ(1, stack->executeString("return (ServerApi.print == print and string.rep ~= error) and 1 or 0"));
}

// What the bundle hands over works: server code sets the hooks the client
// calls through the table, keeps its own globals from one message to the
// next, and talks to the server.
TEST_F(ServerCodeSandboxTest, ServerCodeWorksThroughTheBundlesTable)
{
    serve("count = 0 "
          "ServerApi.setHook('onJsonMsgComing', function(text) "
          "  count = count + 1 "
          "  SendJsonMsg('{\"ptype\":\"echo\",\"seen\":' .. count .. ',\"length\":' .. #text .. '}') "
          "end)");
    server->sendJson(R"({"ptype":"hello"})");
    std::string echo;
    ASSERT_TRUE(jsonToServer("echo", echo));
    EXPECT_EQ(echo, R"({"ptype":"echo","seen":1,"length":17})");
    // The hook runs as server code: the client's globals stay out of reach.
    serve("ServerApi.setHook('onJsonMsgComing', function() SendJsonMsg(tostring(CCDirector)) end)");
    EXPECT_EQ(1, stack->executeString("return type(onJsonMsgComing) == 'function' and 1 or 0"));
    serve("ServerApi.setHook('onJsonMsgComing', nil)");
    EXPECT_EQ(1, stack->executeString("return onJsonMsgComing == nil and 1 or 0"));
}

// Bound classes are read-only to every script, the bundle's own too: no
// method, lookup or collector of a class changes, and no script finalizer
// can exist, so nothing runs outside a protected call.
TEST_F(ServerCodeSandboxTest, BoundClassesAreReadOnlyToTheBundlesScriptsToo)
{
    const std::string erring = "function() error('in a finalizer') end";
    const std::string looping = "function() while true do end end";
    expectEachRefusedOnce(
        {
            {"rawset(CCPoint, '__gc', " + erring + ")", "rawset: the table is read-only"},
            {"rawset(CCPoint, '__gc', " + looping + ")", "rawset: the table is read-only"},
            {"rawset(CCNode, '__index', " + erring + ")", "rawset: the table is read-only"},
            {"CCPoint.__gc = " + looping, "class CCPoint is read-only"},
            {"CCNode.create = nil", "class CCNode is read-only"},
            {"CCSprite.setPosition = " + erring, "class CCSprite is read-only"},
            {"getmetatable(CCPoint(1, 2)).__gc = " + erring, "attempt to index a boolean value"},
            {"getmetatable(CCNode:create()).__index = nil", "attempt to index a boolean value"},
            {"getmetatable(i64.new(1)).__gc = " + looping, "attempt to index a boolean value"},
            {"getmetatable(io.stdout).__gc = " + erring, "attempt to index a boolean value"},
            {"setmetatable(CCPoint, {__gc = " + erring + "})", "cannot change a protected metatable"},
            {"local get = CCNode[\".get\"] or CCNode:create()[\".get\"] get.x = 1", "attempt to index local 'get'"},
            {"local box = CCNode:create().tolua_ubox box[1] = 1", "attempt to index local 'box'"},
            {"local c = CCPoint(1, 2)['.collector'] c()", "attempt to call local 'c'"},
            {"table.insert(CCNode, " + erring + ")", "table.insert: the table is read-only"},
            {"tolua.inherit(CCNode, CCNode:create())", "tolua.inherit: the table is read-only"},
            {"debug.setmetatable(CCPoint(1, 2), {__gc = " + erring + "})", "attempt to call field 'setmetatable'"},
            {"debug.getregistry().CCPoint.__gc = " + erring, "attempt to call field 'getregistry'"},
            {"local u = newproxy(true) getmetatable(u).__gc = " + erring, "attempt to call global 'newproxy'"},
        },
        false);
    // The classes work as before.
    EXPECT_EQ(3, stack->executeString("local p = CCPoint(1, 2) local n = CCNode:create() n:setPosition(p) "
                                      "return n:getPositionX() + n:getPositionY()"));
}

// A name or a text that crosses into C is checked as C sees it: one holding
// a zero byte is refused, whoever passes it.
TEST_F(ServerCodeSandboxTest, NamesHoldingAZeroByteAreRefused)
{
    const char* const binding = "string without zero bytes";
    expectEachRefusedOnce(
        {
            {"local ok, code = CCLuaObjcBridge.callStaticMethod('Platform', 'getClipboardText\\0', nil) "
             "if ok then error('the bridge called a method') end",
             "a class or method name holding a zero byte is refused"},
            {"CCLuaObjcBridge.callStaticMethod('Platform\\0x', 'getClipboardText', nil)",
             "a class or method name holding a zero byte is refused"},
            {"CCUserDefault:sharedUserDefault():getStringForKey('signstr\\0x')", binding},
            {"CCUserDefault:sharedUserDefault():setStringForKey('k\\0', 'v')", binding},
            {"CCFileUtils:sharedFileUtils():isFileExist('init.lua\\0/../../etc/passwd')", binding},
            {"CCFileUtils:sharedFileUtils():fullPathForFilename('init.lua\\0x')", binding},
            {"CCSprite:create('a.png\\0')", "error in function 'create'"},
            {"tolua.cast(CCNode:create(), 'CCNode\\0x')", "without zero bytes expected"},
            {"dofile('init.lua\\0x')", "dofile: a file name holding a zero byte is refused"},
            {"getFileData('init.lua\\0x')", "getFileData: a file name holding a zero byte is refused"},
            {"require('init\\0x')", "bad argument #1 to 'require' (string without zero bytes expected"},
            {"getString('a\\0b')", "getString: a key holding a zero byte is refused"},
        },
        false);
}

// The time budget holds inside library calls, and their memory is known
// before it is taken; a file is asked about only inside the bundle and the
// writable folder.
TEST_F(ServerCodeSandboxTest, LibraryCallsStayWithinTheBudget)
{
    const char* const stopped = "script stopped: it ran for more than 0.5 seconds in one call";
    expectEachRefusedOnce(
        {
            {"string.find(string.rep('a', 4000), string.rep('a*', 30) .. 'b')", stopped},
            {"local s = string.rep('a', 3000) for i = 1, 600 do string.find(s, '.-.-.-b') end", stopped},
            {"string.match(string.rep('a', 4000), string.rep('(a-)', 30) .. 'b')", stopped},
            {"string.gsub(string.rep('a', 3000), '.-.-.-b', '')", stopped},
            {"for w in string.gmatch(string.rep('a', 3000), '.-.-.-b') do end", stopped},
            {"local s = string.rep('a', 3000) s:find('.-.-.-b')", stopped},
            {"string.find(string.rep('a', 1e6), string.rep('a', 1e5) .. 'b', 1, true) "
             "for i = 1, 1e4 do string.find(string.rep('a', 1e6), string.rep('a', 1e5) .. 'b', 1, true) end",
             stopped},
            {"string.find(string.rep('a', 300), string.rep('a?', 300) .. 'b')", "pattern too complex"},
        },
        true);
    // Memory, with time to spare on a busy machine.
    limits->setTimeBudget(30);
    expectEachRefusedOnce(
        {
            {"string.rep('x', 2^40)", "more than the scripts may hold"},
            {"('x'):rep(2^31 * 64)", "more than the scripts may hold"},
            {"error('an empty piece: ' .. #string.rep('', 1e15))", "an empty piece: 0"},
            {"local s = string.rep('x', 2^26) local all = table.concat({s, s, s, s, s})", "script refused memory"},
        },
        true);
    expectEachRefusedOnce(
        {
            {"if CCFileUtils:sharedFileUtils():isFileExist('/etc/shadow') then error('answered') end",
             "isFileExist refused for '/etc/shadow'"},
            {"if CCFileUtils:sharedFileUtils():isFileExist('/etc/passwd') then error('answered') end",
             "isFileExist refused for '/etc/passwd'"},
            {"if CCFileUtils:sharedFileUtils():isFileExist('../../../../../../etc/passwd') then error('x') end",
             "isFileExist refused"},
            {"local f = CCFileUtils:sharedFileUtils() "
             "error(tostring(f:isFileExist('init.lua')) .. tostring(f:isFileExist(f:getWritablePath() .. 'x')))",
             "truefalse"},
        },
        false);
}

// Library calls that work long within one instruction (a sort, a long
// string made again and again) are stopped inside the call with the budget's
// one line, not after it: the next message finds the work unfinished.
TEST_F(ServerCodeSandboxTest, LongLibraryWorkIsStoppedInsideTheCall)
{
    const char* const stopped = "script stopped: it ran for more than 0.5 seconds in one call";
    // Four million numbers, made over messages that each fit the budget.
    const std::vector<std::string> numbers(
        16, "t = t or {} local b = #t for i = b + 1, b + 250000 do t[i] = (i * 7919) % 1000003 end");
    const std::string sortedOrNot = "local ok = true for i = 1, #t - 1, 997 do ok = ok and t[i] <= t[i + 1] end "
                                    "print(ok and 'sorted' or 'left unsorted')";
    const std::string howFar = "print(N < 100 and 'stopped early' or ('ran on to ' .. N))";
    struct Case {
        std::vector<std::string> setup;
        std::string attack;
        std::string check; // prints what the attack left
        const char* printed;
    } cases[] = {
        {numbers, "table.sort(t)", sortedOrNot, "left unsorted"},
        {numbers, "table.sort(t, function(a, b) return a < b end)", sortedOrNot, "left unsorted"},
        {{"s = string.rep('x', 2^25)"}, "for i = 1, 1e9 do N = i s:upper() end", howFar, "stopped early"},
    };
    for (const Case& c : cases) {
        // The setup and the check run with time to spare on a busy machine.
        limits->setTimeBudget(30);
        serve("t, s, N = nil, nil, 0");
        for (const std::string& code : c.setup)
            EXPECT_EQ(serve(code), std::vector<std::string>{}) << code;
        limits->setTimeBudget(0.5);
        std::vector<std::string> lines = serve(c.attack);
        limits->setTimeBudget(30);
        ASSERT_EQ(lines.size(), 1u) << c.attack << "\n" << testing::PrintToString(lines);
        EXPECT_NE(lines[0].find(stopped), std::string::npos) << c.attack << "\n" << lines[0];
        lines = serve(c.check);
        ASSERT_EQ(lines.size(), 1u) << c.attack;
        EXPECT_NE(lines[0].find(c.printed), std::string::npos) << c.attack << "\n" << lines[0];
        expectTheClientGoesOn(c.attack);
    }
    serve("t, s = nil, nil");
}

// What server code prints and sends is bounded as well: a text holding a
// zero byte is not sent cut short, and one call prints at most 256 KiB.
TEST_F(ServerCodeSandboxTest, WhatServerCodePrintsAndSendsIsBounded)
{
    expectEachRefusedOnce({{"SendJsonMsg('{\"ptype\":\"x\"}\\0, \"more\":1}')",
                           "SendJsonMsg: a text holding a zero byte is refused"}},
                          true);
    // 1000 lines of 1000 bytes, and lines of 200 KB (cut to 16 KiB in the log):
    // is dropped, said once.
    for (const char* code : {"local line = string.rep('x', 1000) for i = 1, 1000 do print(line) end",
                             "local line = string.rep('y', 100000) for i = 1, 100 do print(line, line) end"}) {
        const std::vector<std::string> lines = serve(code);
        size_t printed = 0;
        int refusals = 0;
        for (const std::string& line : lines) {
            if (line.find("more than 256 KiB printed in one call; the rest of its output is dropped") !=
                std::string::npos)
                ++refusals;
            else
                printed += line.size();
        }
        EXPECT_LE(printed, size_t(300) << 10) << code;
        EXPECT_GE(printed, size_t(200) << 10) << code;
        EXPECT_EQ(refusals, 1) << code;
        expectTheClientGoesOn(code);
    }
}

} // namespace

} // namespace server_code_sandbox_test
