/*
 * Implements the game's hand-written Lua globals and its require searcher. Each of them reads
 * script files through readScriptFile, which resolves a name through the search paths, unpacks a
 * container, drops a byte-order mark and refuses precompiled chunks outside the bundle. dofile and
 * the searcher then compile bundle files with luaL_loadbuffer and every other file with
 * LuaSandbox::loadUntrusted. The buffer pair stored by setScriptMessageBuffer is the only memory
 * mp_unpack_raw_buffer will read. Item references pushed by toluafix_pushusertype_item are heap
 * copies, freed by the collectors that tolua_Game_open_manual installs through push_collector.
 */
#include "Classes/LuaSupportManual.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Classes/DPlayerData.h"
#include "Classes/LuaSupport.h"
#include "Classes/network/NetServices.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/utility/TpkContainer.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "libmp/mp_packer.h"
#include "scripting/lua/engine_support/LuaScriptLimits.h"
#include "scripting/lua/engine_support/LuaSandbox.h"
#include "scripting/lua/tolua/tolua_ext.h"

namespace {


// Changed only by setScriptMessageBuffer. While the pair is null and zero, mp_unpack_raw_buffer
// refuses every buffer.
const void* g_messageBuffer = nullptr;
unsigned long g_messageLength = 0;

// Splits the name on '/' and tests each part for exactly "..": "a/../b" is refused, but "..a" and
// "a..b" are not. The loop runs while start <= size, so the empty part after a trailing slash is
// checked too, and start = size + 1 ends the loop.
bool hasParentPart(const std::string& name)
{
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Only a file with the whole container header is unpacked; any other file
// that begins with "tpk" (a script whose first word starts so) is used as it
// is, not emptied.
bool isContainer(const std::string& bytes)
{
    return bytes.size() >= kTpkHeaderSize && std::memcmp(bytes.data(), kTpkMagic, sizeof kTpkMagic) == 0;
}

// Tests for the UTF-8 byte-order mark, whose three bytes readScriptFile erases.
bool startsWithBom(const std::string& bytes)
{
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
           static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF;
}

// dofile(name): runs the file with every result; errors go to the caller.
// Script errors unwind with longjmp, so no C++ object may be alive when one
// is raised: the file's bytes are gone before anything can fail.
int gameDofile(lua_State* L)
{
    const char* name = lua_tostring(L, 1);
    if (!name) {
        engine::CCLog("dofile: no file name given");
        return 0;
    }
    if (!tolua_ext_is_whole_cstring(L, 1))
        return luaL_error(L, "dofile: a file name holding a zero byte is refused");
    // base is taken before the chunk is pushed. lua_call replaces the chunk with its results, so
    // gettop - base counts exactly the results handed back to the caller.
    int base = lua_gettop(L);
    ScriptReadResult result;
    int compileStatus = 0;
    {
        std::string bytes;
        bool fromBundle = false;
        result = readScriptFile(name, &bytes, &fromBundle);
        // A bundle file compiles with the plain loader; any other file compiles through the
        // sandbox's untrusted loader.
        if (result == ScriptReadResult::Ok)
            compileStatus = fromBundle ? luaL_loadbuffer(L, bytes.data(), bytes.size(), name)
                                       : engine::LuaSandbox::loadUntrusted(L, bytes.data(), bytes.size(), name);
    }
    switch (result) {
    case ScriptReadResult::Ok:
        break;
    // A missing file returns no results and raises nothing, unlike a refused path.
    case ScriptReadResult::NotFound:
        return 0;
    case ScriptReadResult::UnpackFailed:
        engine::CCLog("File %s Error is invalid pkt", name);
        return 0;
    case ScriptReadResult::PathRefused:
        return luaL_error(L, "dofile: '%s' refused: scripts are read through the search paths only", name);
    case ScriptReadResult::PrecompiledRefused:
        return luaL_error(L, "dofile: '%s' refused: precompiled scripts load from the bundle only", name);
    }
    // The compile error message is on top of the stack and is raised as it is.
    if (compileStatus != 0)
        return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - base;
}

// print(...): tostring of each argument, joined by one TAB. The pieces are
// joined on the script stack: tostring may raise an error, which must not
// skip a C++ destructor.
int gamePrint(lua_State* L)
{
    int count = lua_gettop(L);
    // Reserves one tostring result and one TAB per argument, plus the tostring function and a
    // spare slot: 3 arguments need 8 slots.
    luaL_checkstack(L, 2 * count + 2, "too many arguments to print");
    lua_getglobal(L, "tostring");
    int tostringIndex = lua_gettop(L);
    int pieces = 0;
    for (int i = 1; i <= count; ++i) {
        if (i > 1) {
            lua_pushliteral(L, "\t");
            ++pieces;
        }
        lua_pushvalue(L, tostringIndex);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        if (!lua_isstring(L, -1))
            return luaL_error(L, "'tostring' must return a string to 'print'");
        ++pieces;
    }
    // With no arguments an empty line is logged. lua_concat joins the pieces in place and leaves
    // one string.
    if (pieces == 0)
        lua_pushliteral(L, "");
    else
        lua_concat(L, pieces);
    engine::LuaScriptLimits* limits = engine::LuaScriptLimits::of(L);
    // When the state has limits, they are charged at most the log's maximum length. If they
    // refuse, the line is dropped without an error.
    if (limits && !limits->admitPrint(std::min<size_t>(lua_objlen(L, -1), engine::kCCLogMaxLength)))
        return 0;
    engine::CCLog("%s", lua_tostring(L, -1));
    return 0;
}

// getString(key): pushes netString's text for a string or numeric key. Other types, and keys
// holding a zero byte, return nothing.
int gameGetString(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TSTRING && lua_type(L, 1) != LUA_TNUMBER)
        return 0;
    if (!tolua_ext_is_whole_cstring(L, 1)) {
        engine::CCLog("getString: a key holding a zero byte is refused");
        return 0;
    }
    std::string text = netString(lua_tostring(L, 1));
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

// getFileData(name): returns the file's bytes after unpacking and byte-order-mark removal. A
// missing or unpackable file returns nothing; a refused path raises an error.
int gameGetFileData(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TSTRING && lua_type(L, 1) != LUA_TNUMBER)
        return 0;
    if (!tolua_ext_is_whole_cstring(L, 1))
        return luaL_error(L, "getFileData: a file name holding a zero byte is refused");
    const char* name = lua_tostring(L, 1);
    ScriptReadResult result;
    {
        std::string bytes;
        result = readScriptFile(name, &bytes);
        // The bytes are data here, never run: a precompiled file is returned too.
        if (result == ScriptReadResult::Ok || result == ScriptReadResult::PrecompiledRefused) {
            lua_pushlstring(L, bytes.data(), bytes.size());
            return 1;
        }
    }
    if (result == ScriptReadResult::UnpackFailed)
        engine::CCLog("File %s Error is invalid pkt", name);
    if (result == ScriptReadResult::PathRefused)
        return luaL_error(L, "getFileData: '%s' refused: files are read through the search paths only", name);
    return 0;
}

// SendJsonMsg(text): sends a string or number as a C2S_JsonMsg. Text holding a zero byte is
// dropped with a log line.
int gameSendJsonMsg(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TSTRING && lua_type(L, 1) != LUA_TNUMBER)
        return 0;
    if (!tolua_ext_is_whole_cstring(L, 1)) {
        engine::CCLog("SendJsonMsg: a text holding a zero byte is refused; nothing is sent");
        return 0;
    }
    protocol::game_server::C2S_JsonMsg msg;
    msg.json = lua_tostring(L, 1);
    g_SendMsg(&msg);
    return 0;
}

// getPlayerData(code): codes 1 to 6 select crystal, gold, level, race, sex and race * 2 + sex. Any
// other number gives -1, and a non-number gives nothing.
int gameGetPlayerData(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TNUMBER)
        return 0;
    double code = lua_tonumber(L, 1);
    const DPlayerData* player = DPlayerData::GetInstance();
    const protocol::game_server::SPlayerBaseData& base = player->m_PlayerData.playerFullData.playerBaseData;
    lua_Number value = -1;
    // The range test comes before the cast, so a fraction inside the range truncates (2.5 reads
    // gold). A value such as 1e20 never reaches static_cast<int>.
    if (code >= 1 && code < 7) {
        switch (static_cast<int>(code)) {
        case 1:
            value = player->GetCristal();
            break;
        case 2:
            value = player->GetGold();
            break;
        case 3:
            value = base.level;
            break;
        case 4:
            value = base.race;
            break;
        case 5:
            value = base.sex;
            break;
        case 6:
            // This is the same index MakeHeroHeadIcon(race, sex) computes: race 2, sex 1 gives 5.
            value = static_cast<int>(base.race * 2 + base.sex);
            break;
        }
    }
    lua_pushnumber(L, value);
    return 1;
}

// mp_pack_raw_buffer(packer, bytes): appends the string's bytes and returns the packer's result.
// The length comes from lua_tolstring, so zero bytes are kept.
int gamePackRawBuffer(lua_State* L)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "mp_packer", 0, &err) || !tolua_isstring(L, 2, 0, &err) ||
        !tolua_isnoobj(L, 3, &err)) {
        // tolua_error raises a Lua error, so the return below is not reached.
        tolua_error(L, "#ferror in function 'mp_pack_raw_buffer'.", &err);
        return 0;
    }
    mp_packer* packer = static_cast<mp_packer*>(tolua_tousertype(L, 1, nullptr));
    if (!packer)
        return luaL_error(L, "invalid 'packer' in function 'mp_pack_raw_buffer'");
    size_t length = 0;
    const char* bytes = lua_tolstring(L, 2, &length);
    lua_pushnumber(L, mp_pack_raw_buffer(packer, bytes, static_cast<uint32_t>(length)));
    return 1;
}

// Clamps a script number to uint32_t. NaN or anything <= 0 gives 0, anything from 4294967295 up
// gives the maximum, and 12.9 truncates to 12. This keeps out-of-range doubles away from the cast.
uint32_t toUnsigned32(lua_Number n)
{
    if (std::isnan(n) || n <= 0)
        return 0;
    if (n >= 4294967295.0)
        return 4294967295u;
    return static_cast<uint32_t>(n);
}

// mp_unpack_raw_buffer(buffer, length, position): returns the unpacker's code, the advanced
// position and the raw bytes read. The bytes are an empty string when the code is nonzero or no
// bytes came back.
int gameUnpackRawBuffer(lua_State* L)
{
    tolua_Error err;
    if (!tolua_isuserdata(L, 1, 0, &err) || !tolua_isnumber(L, 2, 0, &err) || !tolua_isnumber(L, 3, 0, &err) ||
        !tolua_isnoobj(L, 4, &err)) {
        tolua_error(L, "#ferror in function 'mp_unpack_raw_buffer'.", &err);
        return 0;
    }
    const void* buffer = lua_touserdata(L, 1);
    uint32_t length = toUnsigned32(lua_tonumber(L, 2));
    uint32_t position = toUnsigned32(lua_tonumber(L, 3));
    // Only the message being delivered may be read, and no further than its
    // end: the buffer and length come from scripts, which the server may
    // have sent.
    if (!buffer || buffer != g_messageBuffer || length > g_messageLength)
        return luaL_error(L, "mp_unpack_raw_buffer: not the buffer of the message being delivered");
    const char* out = nullptr;
    uint32_t outLength = 0;
    // The unpacker reads position and advances it in place; the new value is the second result.
    int rc = mp_unpack_raw_buffer(buffer, length, &position, &out, &outLength);
    lua_pushnumber(L, rc);
    lua_pushnumber(L, position);
    if (rc == 0 && out)
        lua_pushlstring(L, out, outLength);
    else
        lua_pushstring(L, "");
    return 3;
}

using ItemReference = protocol::game_server::LuaVersion<protocol::game_server::ItemBase>;

// The collectors of the three item reference types: the heap reference the
// userdata owns goes away with it.
int collectItemReference(lua_State* L)
{
    delete static_cast<ItemReference*>(tolua_tousertype(L, 1, nullptr));
    return 0;
}

int tolua_collect_ItemEquipLua(lua_State* L)
{
    return collectItemReference(L);
}

int tolua_collect_ItemMiscLua(lua_State* L)
{
    return collectItemReference(L);
}

int tolua_collect_ItemSuppleLua(lua_State* L)
{
    return collectItemReference(L);
}

// The list ends with a null entry, as luaL_register requires. Its dofile and print replace the
// standard globals of those names.
const luaL_Reg kGlobalFunctions[] = {
    {"dofile", gameDofile},
    {"print", gamePrint},
    {"getString", gameGetString},
    {"getFileData", gameGetFileData},
    {"SendJsonMsg", gameSendJsonMsg},
    {"getPlayerData", gameGetPlayerData},
    {"mp_pack_raw_buffer", gamePackRawBuffer},
    {"mp_unpack_raw_buffer", gameUnpackRawBuffer},
    {nullptr, nullptr}};

} // namespace

// scriptOnMsgComing calls this around each delivery to onMsgComing. gameUnpackRawBuffer compares a
// script's buffer and length against this pair.
void setScriptMessageBuffer(const void* buffer, unsigned long length)
{
    g_messageBuffer = buffer;
    g_messageLength = length;
}

// Lets a nested delivery save the outer pair and restore it afterward.
void getScriptMessageBuffer(const void** buffer, unsigned long* length)
{
    *buffer = g_messageBuffer;
    *length = g_messageLength;
}

// bytes is emptied first and *fromBundle is preset to false, so no early return leaves stale
// content behind.
ScriptReadResult readScriptFile(const char* name, std::string* bytes, bool* fromBundle)
{
    bytes->clear();
    if (fromBundle)
        *fromBundle = false;
    if (!name || !*name)
        return ScriptReadResult::NotFound;
    std::string fileName(name);
    engine::CCFileUtils* fileUtils = engine::CCFileUtils::sharedFileUtils();
    // The caller raises the script error that reports it.
    if (fileName[0] == '/' || fileUtils->isAbsolutePath(fileName) || hasParentPart(fileName))
        return ScriptReadResult::PathRefused;
    // Only what the search paths find: a name that resolves to nothing is
    // not looked up in the current folder.
    std::string fullPath = fileUtils->fullPathForFilename(name);
    // A result that is not absolute means no search path resolved the name, so it is treated as
    // missing.
    if (!fileUtils->isAbsolutePath(fullPath) || !fileUtils->isFileExist(fullPath))
        return ScriptReadResult::NotFound;
    unsigned long size = 0;
    unsigned char* data = fileUtils->getFileData(fullPath.c_str(), "rb", &size);
    if (!data)
        return ScriptReadResult::NotFound;
    bytes->assign(reinterpret_cast<const char*>(data), size);
    // getFileData hands back a new[] buffer, which is released once its bytes are copied.
    delete[] data;

    // Unpacking comes before the mark and precompiled checks, so a container holding a marked or
    // precompiled script is handled like a bare one.
    if (isContainer(*bytes)) {
        std::vector<unsigned char> unpacked;
        int rc = TryUnpackData(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size(), &unpacked);
        if (rc != 0) {
            bytes->clear();
            return ScriptReadResult::UnpackFailed;
        }
        bytes->assign(unpacked.begin(), unpacked.end());
    }
    if (startsWithBom(*bytes))
        bytes->erase(0, 3);
    const bool bundled = engine::LuaSandbox::isBundleFile(fullPath);
    if (fromBundle)
        *fromBundle = bundled;
    // The test runs on the final bytes, after unpacking and mark removal.
    if (!bundled && engine::LuaSandbox::isPrecompiled(bytes->data(), bytes->size())) {
        engine::CCLog("Script file '%s' refused: precompiled scripts load from the bundle only, not from %s", name,
                      fullPath.c_str());
        return ScriptReadResult::PrecompiledRefused;
    }
    return ScriptReadResult::Ok;
}

// Turns the module name into a path: "ui.shop" and "ui.shop.lua" both become "ui/shop.lua". A
// trailing .lua is dropped, every dot becomes a slash, then .lua is appended.
int game_lua_loader(lua_State* L)
{
    luaL_checkstring(L, 1);
    if (!tolua_ext_is_whole_cstring(L, 1)) {
        // Error texts begin with a newline and TAB because require joins each searcher's text into
        // its not-found message.
        lua_pushliteral(L, "\n\tmodule name holding a zero byte refused");
        return 1;
    }
    std::string path = lua_tostring(L, 1);
    if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".lua") == 0)
        path.erase(path.size() - 4);
    for (char& c : path) {
        if (c == '.')
            c = '/';
    }
    path += ".lua";

    std::string bytes;
    bool fromBundle = false;
    switch (readScriptFile(path.c_str(), &bytes, &fromBundle)) {
    case ScriptReadResult::Ok:
        break;
    case ScriptReadResult::NotFound:
        // Returning no results lets require go on to the next searcher.
        return 0;
    case ScriptReadResult::UnpackFailed:
        lua_pushfstring(L, "can`t unpack file '%s'", path.c_str());
        return 1;
    case ScriptReadResult::PathRefused:
        lua_pushfstring(L, "\n\tmodule file '%s' refused: outside the search paths", path.c_str());
        return 1;
    case ScriptReadResult::PrecompiledRefused:
        lua_pushfstring(L, "\n\tprecompiled module '%s' refused outside the bundle", path.c_str());
        return 1;
    }
    // luaL_loadbuffer leaves either the chunk or its error message on top, and that top value is
    // what the searcher returns.
    if (fromBundle)
        luaL_loadbuffer(L, bytes.data(), bytes.size(), path.c_str());
    else
        engine::LuaSandbox::loadUntrusted(L, bytes.data(), bytes.size(), path.c_str());
    return 1;
}

int tolua_Game_open_manual(lua_State* L)
{
    // With a null library name, luaL_register adds the functions to the table on top, here the
    // globals table, which is then popped.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    luaL_register(L, nullptr, kGlobalFunctions);
    lua_pop(L, 1);

    // Both the plain and the const name of each type get the collector, since tolua++ keeps a
    // separate metatable for each.
    push_collector(L, "ItemEquipLua", tolua_collect_ItemEquipLua);
    push_collector(L, "const ItemEquipLua", tolua_collect_ItemEquipLua);
    push_collector(L, "ItemMiscLua", tolua_collect_ItemMiscLua);
    push_collector(L, "const ItemMiscLua", tolua_collect_ItemMiscLua);
    push_collector(L, "ItemSuppleLua", tolua_collect_ItemSuppleLua);
    push_collector(L, "const ItemSuppleLua", tolua_collect_ItemSuppleLua);
    tolua_Game_open_records(L);
    return 0;
}

void push_collector(lua_State* L, const char* typeName, lua_CFunction collector)
{
    if (!collector)
        return;
    // luaL_getmetatable pushes nil for an unknown type. The pop runs in both cases, so the stack
    // stays balanced.
    luaL_getmetatable(L, typeName);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, ".collector");
        lua_pushcfunction(L, collector);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

// The reference is turned into a raw pointer only to test that the item exists and to read its
// script type name.
int toluafix_pushusertype_item(lua_State* L, ItemReference item)
{
    protocol::game_server::ItemBase* live = item;
    if (!live) {
        lua_pushnil(L);
        return 1;
    }
    const char* typeName = live->GetLuaName();
    luaL_getmetatable(L, typeName);
    bool known = lua_istable(L, -1);
    lua_pop(L, 1);
    // A type name with no metatable gives nil and a log line instead of a userdata.
    if (!known) {
        engine::CCLog("Item of script type %s can not be pushed: the type is not bound", typeName);
        lua_pushnil(L);
        return 1;
    }
    // The payload is a heap copy of the reference. tolua_register_gc marks it so that the
    // .collector stored by push_collector deletes it.
    tolua_pushusertype(L, new ItemReference(item), typeName);
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

// Sends the item's unique id and the whole-stack flag through g_SendMsg.
void UseItemConfirm(boost::shared_ptr<protocol::game_server::ItemBase> item, bool all)
{
    if (!item)
        return;
    protocol::game_server::C2S_UseItem msg;
    msg.uniqueId = item->uniqueId;
    msg.useAll = all;
    g_SendMsg(&msg);
}
