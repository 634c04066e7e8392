/*
 * Tests of the game's script loading and script-facing functions on the host fixture. Each test
 * writes scripts into the bundle or the writable overlay as plain source, source behind a byte
 * order mark, tpk containers or precompiled chunks, then loads them through require, dofile,
 * getFileData or the engine's executeScriptFile. SetUp installs a traceback handler that appends
 * each error message to the Lua table "errors", and lastError and requireError read failures back
 * as text. Other tests check how getString, getPlayerData, print and the raw buffer functions
 * treat their arguments, and that script-held item references leave the item's shared count
 * unchanged.
 */
#include <zlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/DPlayerData.h"
#include "Classes/LuaSupportManual.h"
#include "Classes/utility/TpkContainer.h"
#include "tests/scripting/ScriptHostTestSupport.h"
#include "tests/support/LogCapture.h"

namespace script_loader_test {

namespace {

using testsupport::LogCapture;

// A "tpk" container of the bytes: the magic, the size, then a zlib stream
// whose first byte is masked.
std::string tpkOf(const std::string& bytes)
{
    // compressBound gives the worst-case size so the buffer is large enough; compress2 then lowers
    // packedSize to the real length, and the resize drops the unused tail.
    uLongf packedSize = compressBound(bytes.size());
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(bytes.data()),
              bytes.size(), 9);
    packed.resize(packedSize);
    // Only the stream's first byte is XORed with kTpkMaskByte; XORing it again with the same byte
    // restores it.
    packed[0] = static_cast<char>(packed[0] ^ kTpkMaskByte);
    uint32_t size = static_cast<uint32_t>(bytes.size());
    std::string header("tpk\0", 4);
    // The unpacked size is stored least significant byte first: 300 bytes give 0x2C 0x01 0x00
    // 0x00.
    for (int i = 0; i < 4; ++i)
        header += static_cast<char>((size >> (8 * i)) & 0xFF);
    return header + packed;
}

// The UTF-8 byte order mark. getFileData returns 3 for this mark plus three bytes, so readers drop
// it.
const std::string kBom = "\xEF\xBB\xBF";

class ScriptLoaderTest : public testsupport::ScriptHostTest {
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        // Failed runs leave their message in "errors" through this handler, which is how lastError
        // sees the latest one.
        run("errors = {}; __G__TRACKBACK__ = function(msg) errors[#errors + 1] = tostring(msg) end");
    }
    // The compiled form of the source, as a precompiling tool writes it.
    std::string precompiled(const std::string& source)
    {
        // The compiled chunk is left on the stack top for lua_dump, whose writer appends each
        // block to out; returning 0 lets the dump go on.
        luaL_loadstring(L, source.c_str());
        std::string out;
        lua_dump(
            L,
            [](lua_State*, const void* p, size_t size, void* ud) -> int {
                static_cast<std::string*>(ud)->append(static_cast<const char*>(p), size);
                return 0;
            },
            &out);
        lua_settop(L, 0);
        return out;
    }
    std::string lastError() { return eval("errors[#errors]"); }
    // The error text of require for the module name, or "" when it loads.
    std::string requireError(const std::string& name)
    {
        // select(2, ...) keeps pcall's second result: the message on failure, the module's value
        // on success, so only a module that returns nothing yields ''.
        return eval("select(2, pcall(require, '" + name + "')) or ''");
    }
};

TEST_F(ScriptLoaderTest, StartUpRegistersTheGamesFunctions)
{
    // The expression gives "false" for a global that is not a function, so the expected text shows
    // only for functions.
    for (const char* name : {"dofile", "print", "getString", "getFileData", "SendJsonMsg", "getPlayerData",
                             "mp_pack_raw_buffer", "mp_unpack_raw_buffer"})
        EXPECT_EQ("cfunction", eval(std::string("type(") + name + ") == 'function' and 'cfunction'")) << name;
    // The dispatcher's script hook leads to the script global.
    run("function onMsgComing(id) lastId = id end");
    // The C++ dispatcher entry is called directly with message id 7 and a two-byte buffer.
    onMsgComing(7, "\x07\xC0", 2, 1);
    EXPECT_EQ("7", eval("lastId"));
}

TEST_F(ScriptLoaderTest, ModulesAreFoundThroughTheSearchPathsInEveryForm)
{
    bundleScript("ui/bag.lua", "return 'plain bag'");
    bundleScript("ui/marked.lua", kBom + "return 'marked'");
    bundleScript("ui/packed.lua", tpkOf(kBom + "return 'packed'"));
    bundleScript("ui/compiled.lua", precompiled("return 'compiled'"));
    // The source starts with the letters "tpk" but has no container magic, so it must load as
    // plain source.
    bundleScript("tpkfirst.lua", "tpkname = 'not a container'; return tpkname");

    struct Case {
        const char* module;
        const char* expected;
    } cases[] = {{"ui.bag", "plain bag"},      {"ui.bag.lua", "plain bag"},  {"ui.marked", "marked"},
                 {"ui.packed", "packed"},      {"ui.compiled", "compiled"},  {"tpkfirst", "not a container"}};
    // "ui.bag.lua" reaches the same file as "ui.bag", so a trailing .lua in the module name is
    // accepted.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, eval("require '" + std::string(c.module) + "'")) << c.module;

    // The loader stands right after the preload searcher.
    EXPECT_EQ("true", eval("package.loaders[2] ~= nil and #package.loaders == 3"));
}

TEST_F(ScriptLoaderTest, LoaderFailuresNameTheFile)
{
    bundleScript("broken.lua", "return = 1");
    // The header's size field says 16, but the eight bytes after it do not inflate.
    bundleScript("badbox.lua", std::string("tpk\0\x10\0\0\0garbage!", 16));
    run("require 'broken'");
    // Syntax errors carry the chunk name, which ends in the file name and a closing bracket, then
    // the line.
    EXPECT_NE(std::string::npos, lastError().find("broken.lua\"]:1:"));
    run("require 'badbox'");
    EXPECT_NE(std::string::npos, lastError().find("can`t unpack file 'badbox.lua'"));
    run("require 'missing.module'");
    EXPECT_NE(std::string::npos, lastError().find("module 'missing.module' not found"));
    // The dots turn into slashes, giving the absolute path /etc/passwd.lua, which is refused
    // instead of searched for.
    run("require '.etc.passwd'");
    EXPECT_NE(std::string::npos, lastError().find("'/etc/passwd.lua' refused"));
}

TEST_F(ScriptLoaderTest, InitScriptRunsThroughTheGamesDofile)
{
    bundleScript("init.lua", kBom + "require 'ui.setup'; initialised = (initialised or 0) + 1; return 1, 2");
    bundleScript("ui/setup.lua", "setupRuns = (setupRuns or 0) + 1");
    runInitScript();
    EXPECT_EQ("1", eval("initialised"));
    // dofile runs init.lua again and returns both of its results; setupRuns stays 1 because
    // require keeps loaded modules.
    EXPECT_EQ("1 2", eval("table.concat({dofile('init.lua')}, ' ')"));
    EXPECT_EQ("2", eval("initialised"));
    EXPECT_EQ("1", eval("setupRuns")); // modules load once
}

TEST_F(ScriptLoaderTest, DofileAndGetFileDataReadOnlyThroughTheSearchPaths)
{
    // A byte order mark and three bytes with an embedded NUL; a length of 3 shows the mark is
    // dropped and the NUL kept.
    bundleScript("data.bin", kBom + std::string("a\0b", 3));
    // Three bytes are shorter than the container magic, so the text comes back unchanged.
    bundleScript("short.txt", "tpk");
    bundleScript("bad.lua", "x = = 1");
    bundleScript("fails.lua", "error('inside')");
    LogCapture log;

    EXPECT_EQ("3", eval("#getFileData('data.bin')"));
    EXPECT_EQ("tpk", eval("getFileData('short.txt')"));
    // Missing files and names that are not strings give no values at all, not nil.
    EXPECT_EQ("0", eval("select('#', getFileData('nothing.txt'))"));
    EXPECT_EQ("0", eval("select('#', getFileData({}))"));
    EXPECT_EQ("0", eval("select('#', dofile('nothing.lua'))"));

    run("dofile('bad.lua')");
    EXPECT_NE(std::string::npos, lastError().find("bad.lua\"]:1: unexpected symbol"));
    run("dofile('fails.lua')");
    EXPECT_NE(std::string::npos, lastError().find("inside"));

    // Absolute names and any ".." segment are refused, even "a/../b", which would stay inside the
    // folder.
    const char* refused[] = {"/etc/passwd", "../x", "script/../../x", "a/../b"};
    for (const char* name : refused) {
        run(std::string("dofile('") + name + "')");
        EXPECT_NE(std::string::npos, lastError().find("refused")) << name;
        run(std::string("getFileData('") + name + "')");
        EXPECT_NE(std::string::npos, lastError().find("refused")) << name;
    }
    // A name the search paths do not find is not looked for in the current
    // folder either.
    write(std::filesystem::current_path().string() + "/cwd-only.lua", "cwdRan = true");
    EXPECT_EQ("0", eval("select('#', dofile('cwd-only.lua'))"));
    EXPECT_EQ("nil", eval("cwdRan"));
    std::filesystem::remove(std::filesystem::current_path().string() + "/cwd-only.lua");
}

TEST_F(ScriptLoaderTest, PrecompiledScriptsLoadOnlyFromTheBundle)
{
    bundleScript("fromupdate.lua", "return 'source'");
    // The overlay copy shadows the bundle's source, so require finds the compiled file and must
    // refuse it rather than fall back.
    overlayScript("fromupdate.lua", precompiled("return 'compiled'"));
    overlayScript("patched.lua", "return 'patched source'");
    bundleScript("patched.lua", "return 'old'");
    LogCapture log;
    run("require 'fromupdate'");
    EXPECT_NE(std::string::npos, lastError().find("precompiled module 'fromupdate.lua' refused"));
    // The refusal is logged once, with the overlay file's full path.
    EXPECT_EQ(1, log.count("Script file 'fromupdate.lua' refused"));
    EXPECT_TRUE(log.contains(m_overlay + "script/fromupdate.lua"));
    run("dofile('fromupdate.lua')");
    EXPECT_NE(std::string::npos, lastError().find("refused"));
    EXPECT_EQ("patched source", eval("require 'patched'"));

    // The engine's own file runner follows the same rule.
    bundleScript("bundled.lua", precompiled("bundledRan = true"));
    // executeScriptFile returns 0 when the bundle's compiled file runs and 1 when the overlay's is
    // refused.
    EXPECT_EQ(0, m_stack->executeScriptFile("bundled.lua"));
    EXPECT_EQ("true", eval("bundledRan"));
    log.clear();
    EXPECT_EQ(1, m_stack->executeScriptFile("fromupdate.lua"));
    EXPECT_EQ(1, log.count("fromupdate.lua refused"));
}

TEST_F(ScriptLoaderTest, GameFunctions)
{
    netServices().getString = [](const char* key) { return std::string("text of ") + key; };
    protocol::game_server::SPlayerBaseData& base = DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData;
    base.cristal = 11;
    // 4000000000 is above the signed 32-bit range; getPlayerData(2.7) must return it whole, and
    // 2.7 picks index 2.
    base.money = 4000000000u;
    base.level = 30;
    base.race = 2;
    base.sex = 1;
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"getString('SD_Hello')", "text of SD_Hello"},
        {"getString(12)", "text of 12"},
        {"select('#', getString({}))", "0"},
        {"getPlayerData(1)", "11"},
        {"getPlayerData(2.7)", "4000000000"},
        {"getPlayerData(3)", "30"},
        {"getPlayerData(4)", "2"},
        {"getPlayerData(5)", "1"},
        {"getPlayerData(6)", "5"},
        {"getPlayerData(0)", "-1"},
        {"getPlayerData(7)", "-1"},
        {"getPlayerData(-1e300)", "-1"},
        {"select('#', getPlayerData('a'))", "0"},
    };
    // Indices outside 1 to 6 give -1, while a non-number argument gives no values.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, eval(c.expression)) << c.expression;

    LogCapture log;
    // Arguments are joined with tabs and nil prints as "nil"; neither call adds the "[LUA-print]"
    // prefix.
    run("print(1, nil, 'x')");
    run("print()");
    EXPECT_TRUE(log.contains("1\tnil\tx"));
    EXPECT_EQ(0, log.count("[LUA-print]"));
    // A __tostring that returns a table raises Lua's standard print error.
    run("print(string.rep('long text ', 20), setmetatable({}, {__tostring = function() return {} end}))");
    EXPECT_NE(std::string::npos, lastError().find("'tostring' must return a string to 'print'"));
}

TEST_F(ScriptLoaderTest, RawBufferFunctionsCheckTheirArguments)
{
    run("mp_pack_raw_buffer(1, 'x')");
    EXPECT_NE(std::string::npos, lastError().find("error in function 'mp_pack_raw_buffer'"));
    run("mp_unpack_raw_buffer(1, 2, 3)");
    EXPECT_NE(std::string::npos, lastError().find("error in function 'mp_unpack_raw_buffer'"));
    // A buffer that is not the message being delivered is never read.
    static const char other[] = "\xA3" "abc";
    // The pointer is pushed as a light value, not the message's own buffer, so unpacking it must
    // fail before reading.
    m_stack->pushPointer(other);
    lua_setglobal(L, "foreign");
    run("mp_unpack_raw_buffer(foreign, 4, 0)");
    EXPECT_NE(std::string::npos, lastError().find("not the buffer of the message being delivered"));
}

} // namespace

namespace {

using protocol::game_server::ItemBase;
using protocol::game_server::ItemPtr;
using protocol::game_server::LuaVersion;

TEST_F(ScriptLoaderTest, ItemReferencesNeverKeepItemsAlive)
{
    // The item types as the game binding declares them.
    for (const char* type : {"ItemEquipLua", "ItemSuppleLua", "ItemMiscLua"})
        tolua_usertype(L, type);
    // The three type names must exist before the manual bindings open, so pushed items get them as
    // their types.
    tolua_Game_open_manual(L);

    ItemPtr equipment(new protocol::game_server::ItemEquipment());
    ItemPtr misc(new protocol::game_server::ItemMisc());
    toluafix_pushusertype_item(L, LuaVersion<ItemBase>(equipment));
    lua_setglobal(L, "equip");
    toluafix_pushusertype_item(L, LuaVersion<ItemBase>(misc));
    lua_setglobal(L, "misc");
    EXPECT_EQ("ItemEquipLua ItemMiscLua", eval("tolua.type(equip) .. ' ' .. tolua.type(misc)"));
    // The script's reference leaves the shared count at 1, so the item is not kept alive by Lua.
    EXPECT_EQ(1, equipment.use_count());

    equipment.reset();
    // Pushing an empty item pointer gives nil rather than a userdata.
    toluafix_pushusertype_item(L, LuaVersion<ItemBase>(equipment));
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);
    // Dropped references are freed by their collector (the leak check of the
    // sanitizer build sees it).
    run("equip = nil; misc = nil; collectgarbage('collect')");
    EXPECT_EQ(1, misc.use_count());
}

} // namespace

TEST_F(ScriptLoaderTest, RequireLooksOnlyInTheFoldersTheHostAdded)
{
    // Scripts may rewrite package.path, but modules are still looked up only
    // in the folders the host added: nothing else on the machine is read.
    write(m_root + "elsewhere/secret.lua", "secretRan = true");
    run("package.path = '" + m_root + "elsewhere/?.lua;/etc/?'");
    EXPECT_NE(std::string::npos, requireError("secret").find("module 'secret' not found"));
    EXPECT_EQ("nil", eval("secretRan"));
    // The error must not contain the contents of /etc/passwd.
    EXPECT_EQ(std::string::npos, requireError("passwd").find("root:"));
    // Leading dots, absolute names and empty segments from "a..b" are each refused.
    for (const char* name : {"..secret", "/etc/passwd", "a..b"})
        EXPECT_NE(std::string::npos, requireError(name).find("refused")) << name;

    // A folder the host adds serves require; a precompiled file in the
    // writable folder is refused there too.
    m_stack->addSearchPath((m_overlay + "script").c_str());
    overlayScript("added.lua", "return 'from an added folder'");
    overlayScript("compiledmod.lua", precompiled("return 'compiled'"));
    EXPECT_EQ("from an added folder", eval("require 'added'"));
    LogCapture log;
    EXPECT_NE(std::string::npos, requireError("compiledmod").find("refused"));
    // The refusal in an added writable folder is logged once, as in the bundle's overlay.
    EXPECT_EQ(1, log.count("compiledmod.lua' refused"));
}

} // namespace script_loader_test
