/*
 * Keeps registry tables that tie engine objects and script functions to Lua. An object's script id
 * maps to its address and to the type it was first pushed as. A handler id maps to the function
 * itself. Pushing an object records both mappings on its first push and roots its userdata in the
 * value root. Removing by id clears each table in turn and nulls the userdata, so scripts still
 * holding it see a null object. toluafix_open must run first, since the other functions index the
 * tables it makes.
 */
#include "scripting/lua/tolua/tolua_fix.h"

#include <cstdio>

#include "engine/base/CCObject.h"
#include "engine/platform/CCCommon.h"
#include "scripting/lua/engine_support/LuaSandbox.h"

namespace {

const char* const kPtrMapping = "toluafix_refid_ptr_mapping";
const char* const kTypeMapping = "toluafix_refid_type_mapping";
const char* const kFunctionMapping = "toluafix_refid_function_mapping";
const char* const kValueRoot = "tolua_value_root";

// Handler ids come from one counter for the whole process.
int s_functionRefId = 0;

void pushRegistryTable(lua_State* L, const char* name)
{
    lua_pushstring(L, name);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

void createRegistryTable(lua_State* L, const char* name)
{
    lua_pushstring(L, name);
    lua_newtable(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

} // namespace

void toluafix_open(lua_State* L)
{
    createRegistryTable(L, kPtrMapping);
    createRegistryTable(L, kTypeMapping);
    createRegistryTable(L, kFunctionMapping);
}

int toluafix_pushusertype_ccobject(lua_State* L, int uniqueId, int* scriptId, void* object, const char* typeName)
{
    if (!object || !scriptId) {
        lua_pushnil(L);
        return -1;
    }
    // The binding runtime can not push an object under a type name it does
    // not know (it leaves the stack short and the state broken); such an
    // object goes to scripts as a plain CCObject.
    luaL_getmetatable(L, typeName ? typeName : "");
    const bool bound = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!bound) {
        engine::CCLog("Lua: no bound type \"%s\"; the object goes to scripts as a CCObject",
                      typeName ? typeName : "(none)");
        typeName = "CCObject";
    }
    // Only the first push records the mappings. A nonzero *scriptId marks an object already known,
    // so later pushes keep its id and only push the userdata again.
    if (*scriptId == 0) {
        *scriptId = uniqueId;
        pushRegistryTable(L, kPtrMapping);
        lua_pushinteger(L, uniqueId);
        lua_pushlightuserdata(L, object);
        lua_rawset(L, -3);
        lua_pop(L, 1);

        pushRegistryTable(L, kTypeMapping);
        lua_pushinteger(L, uniqueId);
        lua_pushstring(L, typeName);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }
    // The userdata also goes into the value root, so it stays alive while the engine object is
    // registered, even when no script holds it.
    tolua_pushusertype_and_addtoroot(L, object, typeName);
    return 0;
}

int toluafix_remove_ccobject_by_refid(lua_State* L, int scriptId)
{
    // Returns 0 when done, or when the type has no metatable. Returns -1 for id 0, a missing type
    // or a box entry that is no userdata, -2 for an id with no address, and -3 when no box holds
    // the address.
    if (scriptId == 0)
        return -1;
    int top = lua_gettop(L);

    // The address under the id.
    pushRegistryTable(L, kPtrMapping);
    lua_pushinteger(L, scriptId);
    lua_rawget(L, -2);
    void* address = lua_touserdata(L, -1);
    lua_pop(L, 1);
    if (!address) {
        lua_settop(L, top);
        return -2;
    }
    // The address table is on top again after the pop, so the id's entry is cleared from it here.
    lua_pushinteger(L, scriptId);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    // The type it was first pushed as.
    pushRegistryTable(L, kTypeMapping);
    lua_pushinteger(L, scriptId);
    lua_rawget(L, -2);
    if (!lua_isstring(L, -1)) {
        std::printf("[LUA ERROR] remove CCObject with NULL type, refid: %d, ptr: %p\n", scriptId, address);
        lua_settop(L, top);
        return -1;
    }
    const char* typeName = lua_tostring(L, -1);
    lua_pop(L, 1);
    lua_pushinteger(L, scriptId);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    tolua_remove_value_from_root(L, address);

    // The type name was read from the type table, which is already popped; the string stays
    // reachable through the metatable lookup by name.
    luaL_getmetatable(L, typeName);
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return 0;
    }
    // The type's userdata box, or the runtime's global one.
    lua_pushstring(L, "tolua_ubox");
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, LUA_REGISTRYINDEX);
    }
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return -3;
    }
    int ubox = lua_gettop(L);
    lua_pushlightuserdata(L, address);
    lua_rawget(L, ubox);
    if (lua_isnil(L, -1)) {
        lua_settop(L, top);
        return -3;
    }
    if (lua_type(L, -1) != LUA_TUSERDATA) {
        std::printf("[LUA ERROR] remove CCObject with NULL userdata, refid: %d, ptr: %p, type: %s\n", scriptId,
                    address, typeName);
        lua_settop(L, top);
        return -1;
    }
    // Drop the fields scripts stored on it, then make it null.
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    // With the registry as its environment the userdata has no peer of its own, as
    // tolua_ext_keep_owner also reads it; the nulled pointer is what tolua.isnull reports.
    lua_setfenv(L, -2);
    *static_cast<void**>(lua_touserdata(L, -1)) = nullptr;
    lua_pop(L, 1);

    lua_pushlightuserdata(L, address);
    lua_pushnil(L);
    lua_rawset(L, ubox);
    lua_settop(L, top);
    return 0;
}

int toluafix_ref_function(lua_State* L, int index, int def)
{
    (void)def;
    if (!lua_isfunction(L, index))
        return 0;
    // Made absolute before the function table is pushed, since that push would shift a relative
    // index: index -1 with top 5 becomes 5.
    int absIndex = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
    // A C function that code without trust hands over would otherwise run
    // with no trace of it on the stack: it is kept inside its environment.
    const bool adopt = lua_iscfunction(L, absIndex) && engine::LuaSandbox::untrustedCodeRunning();
    // Incremented before use, so the first id is 1 and the 0 returned for a non-function never
    // names a handler.
    ++s_functionRefId;
    pushRegistryTable(L, kFunctionMapping);
    lua_pushinteger(L, s_functionRefId);
    if (adopt)
        engine::LuaSandbox::pushAdopted(L, absIndex);
    else
        lua_pushvalue(L, absIndex);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return s_functionRefId;
}

void toluafix_get_function_by_refid(lua_State* L, int id)
{
    pushRegistryTable(L, kFunctionMapping);
    lua_pushinteger(L, id);
    lua_rawget(L, -2);
    // Leaves only the function, or nil for an unknown id, on top.
    lua_remove(L, -2);
}

void toluafix_remove_function_by_refid(lua_State* L, int id)
{
    pushRegistryTable(L, kFunctionMapping);
    lua_pushinteger(L, id);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

int toluafix_isfunction(lua_State* L, int index, const char* typeName, int optional, tolua_Error* err)
{
    (void)typeName;
    if (lua_gettop(L) >= index && lua_isfunction(L, index))
        return 1;
    // An optional argument may be absent or nil.
    if (optional && (lua_gettop(L) < index || lua_isnil(L, index)))
        return 1;
    err->index = index;
    err->array = 0;
    err->type = "[not function]";
    return 0;
}

void tolua_pushusertype_and_addtoroot(lua_State* L, void* object, const char* typeName)
{
    tolua_pushusertype(L, object, typeName);
    // A nil push adds nothing to the root.
    if (lua_isnil(L, -1))
        return;
    // tolua_add_value_to_root consumes the value on top, so it is given a copy and the userdata
    // stays on the stack for the caller.
    lua_pushvalue(L, -1);
    tolua_add_value_to_root(L, object);
}

void tolua_add_value_to_root(lua_State* L, void* address)
{
    pushRegistryTable(L, kValueRoot);
    if (!lua_istable(L, -1)) {
        // Pops the missing table and the value, so the value is consumed on every path.
        lua_pop(L, 2);
        return;
    }
    lua_pushlightuserdata(L, address);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
}

void tolua_remove_value_from_root(lua_State* L, void* address)
{
    pushRegistryTable(L, kValueRoot);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushlightuserdata(L, address);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void tolua_pushccobject(lua_State* L, void* address, const engine::CCObject* object, const char* typeName)
{
    if (!object || !address) {
        lua_pushnil(L);
        return;
    }
    engine::CCObject* mutableObject = const_cast<engine::CCObject*>(object);
    // The object supplies both ids: m_uID keys the tables and m_nLuaID is set on its first push,
    // while the userdata holds the given address.
    toluafix_pushusertype_ccobject(L, static_cast<int>(mutableObject->m_uID), &mutableObject->m_nLuaID, address,
                                   typeName);
}
