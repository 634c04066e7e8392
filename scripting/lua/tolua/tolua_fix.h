#pragma once

// Integer ids between the engine and the script state. Engine code never
// holds a script value: it holds a handler id standing for a script
// function, and every engine object pushed to scripts gets a script id under
// which the state remembers its address and type. When the object dies the
// state is told by its script id and every userdata still referring to it is
// made null.
//
// Registry tables: "toluafix_refid_ptr_mapping" (script id -> address),
// "toluafix_refid_type_mapping" (script id -> type name) and
// "toluafix_refid_function_mapping" (handler id -> function).

#include <tolua++.h>

namespace engine {
class CCObject;
}

// Creates the three id tables (empty).
void toluafix_open(lua_State* L);

// Pushes an engine object as a userdata of the type, the same userdata every
// time while the object lives. On the first push the script id becomes the
// unique id and the address and type are recorded under it. Pushes nil and
// returns -1 for a null object or id pointer; 0 otherwise.
int toluafix_pushusertype_ccobject(lua_State* L, int uniqueId, int* scriptId, void* object, const char* typeName);

// The engine object with this script id is being destroyed: its userdata, if
// scripts still hold it, is made null and loses the fields scripts stored on
// it. 0 on success; -1 for id 0 or a broken record, -2 when scripts never saw
// the id, -3 when the userdata was already collected.
int toluafix_remove_ccobject_by_refid(lua_State* L, int scriptId);

// Stores the function at the index under a new handler id and returns the id
// (the first is 1; ids are never reused). 0 when the value is no function.
int toluafix_ref_function(lua_State* L, int index, int def);
// Pushes the function of the id (nil when none).
void toluafix_get_function_by_refid(lua_State* L, int id);
// Forgets the id.
void toluafix_remove_function_by_refid(lua_State* L, int id);
// Argument check for handler parameters of the bindings.
int toluafix_isfunction(lua_State* L, int index, const char* typeName, int optional, tolua_Error* err);

// The binding runtime's usertype push, then the pushed userdata goes into the
// value root under the address, so it lives as long as the object.
void tolua_pushusertype_and_addtoroot(lua_State* L, void* object, const char* typeName);
// Pops the value on top into "tolua_value_root" under the address.
void tolua_add_value_to_root(lua_State* L, void* address);
void tolua_remove_value_from_root(lua_State* L, void* address);

// The push the generated bindings use for engine objects: address is the
// pointer as the binding stores it, object the same object seen as CCObject.
void tolua_pushccobject(lua_State* L, void* address, const engine::CCObject* object, const char* typeName);
