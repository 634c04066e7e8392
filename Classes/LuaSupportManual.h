#pragma once

// The game's hand-written script functions and its module loader.
//
// Scripts are data files found through the engine's search paths and the
// writable asset overlay: plain UTF-8 (a leading byte-order mark is skipped),
// inside a "tpk" container, or precompiled. Precompiled chunks load only from
// the read-only bundle: Lua 5.1 runs a malformed one unchecked, and updates
// ship scripts as source. Script file names are taken relative to the search
// paths only: absolute names and names with a ".." part are refused.
//
// tolua_Game_open_manual registers into _G: dofile, print, getString,
// getFileData, SendJsonMsg, getPlayerData, mp_pack_raw_buffer and
// mp_unpack_raw_buffer. game_lua_loader is the searcher that
// CCLuaEngine::addLuaLoader puts into package.loaders.

#include <string>

#include <boost/shared_ptr.hpp>
#include <tolua++.h>

#include "Classes/item/ItemBase.h"

// require's searcher: module a.b (or a.b.lua) is the file a/b.lua. Returns
// the compiled chunk or an error text when the file exists, nothing when not.
int game_lua_loader(lua_State* L);

// Registers the game's script functions into the state, and the collectors
// of the item reference types ("ItemEquipLua", "ItemSuppleLua",
// "ItemMiscLua" and their const forms) where those types exist.
int tolua_Game_open_manual(lua_State* L);

// Pushes an item reference as a userdata of the item's script type, owned by
// scripts (its collector frees it); nil when the item is gone. The reference
// never keeps the item alive. Pushes one value, returns 1.
int toluafix_pushusertype_item(lua_State* L, protocol::game_server::LuaVersion<protocol::game_server::ItemBase> item);

// Stores the collector under ".collector" in the metatable of the type, when
// the type exists (nothing for a null collector).
void push_collector(lua_State* L, const char* typeName, lua_CFunction collector);

// Asks the server to use the item (C2S_UseItem: its unique id and whether the
// whole stack is used); nothing for a null item.
void UseItemConfirm(boost::shared_ptr<protocol::game_server::ItemBase> item, bool all);

// The outcome of reading a script file.
enum class ScriptReadResult {
    Ok,
    NotFound,
    // An absolute name, or one with a ".." part.
    PathRefused,
    // A container that does not unpack.
    UnpackFailed,
    // A precompiled chunk outside the read-only bundle.
    PrecompiledRefused
};

// Reads the script file the way the loader, dofile and getFileData do: found
// through the search paths, unpacked, without a byte-order mark. A refused
// precompiled chunk is logged here, with its path; the other outcomes are
// the caller's to report. *fromBundle (when given) tells whether the file
// lies in the read-only bundle; any other file runs without trust.
ScriptReadResult readScriptFile(const char* name, std::string* bytes, bool* fromBundle = nullptr);

// The message buffer scripts may read with mp_unpack_raw_buffer: the one
// being delivered to onMsgComing, for the length of that call only.
void setScriptMessageBuffer(const void* buffer, unsigned long length);
void getScriptMessageBuffer(const void** buffer, unsigned long* length);
