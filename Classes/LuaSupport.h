#pragma once

// The game's generated script binding (built from the package files in
// Classes/lua_package/) and the pieces of it written by hand.
//
// Items reach scripts as weak references (ItemBaseLua and its three
// classes): every use locks the reference first, and a reference whose item
// the store dropped raises "invalid 'self'" instead of touching the item.
// Records inside the player data's vectors reach scripts as copies, so a
// script never holds a view into a vector that has since grown or shrunk;
// array views (record.array) keep the object they belong to alive and
// answer the length operator (#view: the vector's current size, or the
// fixed array's length).

#include <tolua++.h>

#include "Classes/item/ItemBase.h"

// Registers the game's classes, constants and functions into _G. Opened
// once per state, after the engine's binding and before
// tolua_Game_open_manual.
int tolua_Game_open(lua_State* L);

// What tolua_Game_open_manual adds to the generated classes: array views
// that keep their owner alive, and the collectors of the records scripts
// receive as copies.
void tolua_Game_open_records(lua_State* L);

// Pushes the object an array view belongs to (the view is argument 1), as
// the generated array accessors read it.
void tolua_game_arrayself(lua_State* L);

// The item an item reference at the index names, kept alive by the result
// for the length of a call; empty for nil, for anything that is no item
// reference, and for a reference whose item is gone.
protocol::game_server::ItemPtr tolua_toitem(lua_State* L, int index);
// The same for the reference object itself (the pointer a userdata holds).
protocol::game_server::ItemPtr tolua_itemof(void* reference);

// The unpack functions scripts call inside onMsgComing. Buffer, length and
// position are checked against the message being delivered; anything else
// gives -1 with the position unchanged, logged. Each returns the unpacker's
// code; position and value are updated on success only.
int script_unpack_nil(void* buffer, double length, double& position);
int script_unpack_bool(void* buffer, double length, double& position, int* value);
int script_unpack_uint64(void* buffer, double length, double& position, uint64_t* value);
int script_unpack_int64(void* buffer, double length, double& position, int64_t* value);
int script_unpack_double(void* buffer, double length, double& position, double* value);
int script_unpack_peek_type(void* buffer, double length, double position, int* type);
