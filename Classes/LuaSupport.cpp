/*
 * Hand-written parts of the game's tolua++ binding: array views with a length operator,
 * item-reference conversion, collectors for mercenary-data copies, and bounds-checked message
 * unpacking. wrapArrays rewrites each listed class's ".get" table so that reading an array field
 * returns a fresh view userdata whose environment keeps the owning object. tolua_game_arrayself
 * later recovers that object for the accessors and the __len functions. The script_unpack_*
 * functions accept only the buffer getScriptMessageBuffer reports, with integral length and
 * position inside it. They then call the mp_unpack_* reader and write the new position back only
 * when it returns 0.
 */
#include "Classes/LuaSupport.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Classes/LuaSupportManual.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/PlayerRecords.h"
#include "engine/platform/CCCommon.h"
#include "libmp/mp_packer.h"
#include "scripting/lua/tolua/tolua_ext.h"

using protocol::game_server::ItemPtr;

namespace {

using ItemReference = protocol::game_server::LuaVersion<protocol::game_server::ItemBase>;

// The item reference types, most derived first.
const char* const kItemTypes[] = {"ItemEquipLua", "ItemSuppleLua", "ItemMiscLua", "ItemBaseLua"};

// Classes whose arrays scripts index.
const char* const kClassesWithArrays[] = {"ItemEquipLua", "DPlayerData", "SPlayerStatus", "SPlayerBaseData",
                                          "SPlayerPackage", "SMercenaryDataList", "SMercenary"};

using protocol::game_server::SMercenaryDataList;
using protocol::game_server::SPlayerPackage;

// The object an array view belongs to.
void* arrayOwner(lua_State* L)
{
    // Leaves the owner's address on the stack; lua_touserdata gives null when .self is missing,
    // which the length functions turn into 0.
    tolua_game_arrayself(L);
    void* owner = lua_touserdata(L, -1);
    lua_pop(L, 1);
    return owner;
}

// Instantiated once per vector member, so one body serves backpack, inventory, warehouse and
// mercenaryEuqip; the length is the vector's size when # is evaluated.
template <std::vector<ItemPtr> SPlayerPackage::*Member>
int packageLength(lua_State* L)
{
    auto* package = static_cast<SPlayerPackage*>(arrayOwner(L));
    lua_pushinteger(L, package ? static_cast<lua_Integer>((package->*Member).size()) : 0);
    return 1;
}

int mercenariesLength(lua_State* L)
{
    auto* list = static_cast<SMercenaryDataList*>(arrayOwner(L));
    lua_pushinteger(L, list ? static_cast<lua_Integer>(list->mercenaries.size()) : 0);
    return 1;
}

// Fixed arrays report their declared length N whatever the owner, e.g. fixedLength<27> for
// abilityData.
template <int N>
int fixedLength(lua_State* L)
{
    lua_pushinteger(L, N);
    return 1;
}

// The length of every array, by class and array.
struct ArrayLength {
    const char* className;
    const char* array;
    lua_CFunction length;
};
// Looked up by lengthOf with both names; an array not listed here still gets a view, but without
// __len.
const ArrayLength kArrayLengths[] = {
    {"ItemEquipLua", "m_jewelProperty", fixedLength<4>},
    {"ItemEquipLua", "m_randomProperty", fixedLength<4>},
    {"DPlayerData", "m_ability4Fix", fixedLength<4>},
    {"DPlayerData", "sq2AbilityValues", fixedLength<10>},
    {"SPlayerStatus", "abilityData", fixedLength<27>},
    {"SPlayerBaseData", "skillSet", fixedLength<4>},
    {"SPlayerBaseData", "mallItems", fixedLength<6>},
    {"SPlayerBaseData", "achievementCount", fixedLength<1>},
    {"SPlayerBaseData", "achievementFlag", fixedLength<1>},
    {"SPlayerBaseData", "achievementAward", fixedLength<4>},
    {"SPlayerBaseData", "honorShopItemIds", fixedLength<6>},
    {"SPlayerPackage", "backpack", packageLength<&SPlayerPackage::backpack>},
    {"SPlayerPackage", "inventory", packageLength<&SPlayerPackage::inventory>},
    {"SPlayerPackage", "warehouse", packageLength<&SPlayerPackage::warehouse>},
    {"SPlayerPackage", "mercenaryEuqip", packageLength<&SPlayerPackage::mercenaryEuqip>},
    {"SMercenaryDataList", "mercenaries", mercenariesLength},
    {"SMercenary", "property4", fixedLength<4>},
    {"SMercenary", "inventory", fixedLength<4>},
};

// record.array: a view of the array, a userdata whose environment holds
// ".self" (the object's address, as the accessors read it) and ".owner"
// (the object's userdata, so the object lives as long as the view; the
// runtime's own view holds only the address). Upvalue 1 is the array's
// accessor table, the view's metatable.
int arrayView(lua_State* L)
{
    // Argument 1 is the object's userdata, whose block holds the object's address; argument 2 is
    // the field name, used only in the error.
    void** holder = static_cast<void**>(lua_touserdata(L, 1));
    if (!holder || !*holder)
        return luaL_error(L, "invalid 'self' in accessing array '%s'", lua_tostring(L, 2));
    // One byte is enough: the view stores nothing in its block, only an environment table, which
    // Lua 5.1 attaches to full userdata but not to light userdata.
    lua_newuserdata(L, 1);
    lua_newtable(L);
    lua_pushliteral(L, ".self");
    lua_pushlightuserdata(L, *holder);
    lua_rawset(L, -3);
    lua_pushliteral(L, ".owner");
    // Storing the object's own userdata keeps it reachable while the view exists, so the collector
    // cannot free the object under a live view.
    lua_pushvalue(L, 1);
    lua_rawset(L, -3);
    lua_setfenv(L, -2);
    // The accessor table that wrapArrays captured as upvalue 1 becomes the view's metatable, so
    // indexing the view reaches the generated accessors.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_setmetatable(L, -2);
    return 1;
}

// Linear scan comparing both names with strcmp; returns null when the pair is not listed.
lua_CFunction lengthOf(const char* className, const char* array)
{
    for (const ArrayLength& entry : kArrayLengths) {
        if (std::strcmp(entry.className, className) == 0 && std::strcmp(entry.array, array) == 0)
            return entry.length;
    }
    return nullptr;
}

void wrapArrays(lua_State* L, const char* className)
{
    luaL_getmetatable(L, className);
    // A class that was never registered has no metatable, so there is nothing to wrap.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushliteral(L, ".get");
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
        // The absolute index of .get stays fixed while keys and values are pushed above it.
        int getters = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, getters) != 0) {
            // Only table values are array accessor tables; plain getter functions are left alone.
            // The closure replaces the table as the getter, so each read of record.array builds a
            // new view.
            if (lua_istable(L, -1)) {
                lua_CFunction length =
                    lua_type(L, -2) == LUA_TSTRING ? lengthOf(className, lua_tostring(L, -2)) : nullptr;
                if (length) {
                    lua_pushliteral(L, "__len");
                    lua_pushcfunction(L, length);
                    lua_rawset(L, -3);
                }
                // Replacing the value of an existing key keeps the walk valid.
                lua_pushvalue(L, -2);
                lua_pushvalue(L, -2);
                // Stack: key, accessor table, key copy, table copy; the closure consumes the table
                // copy, then rawset consumes the key copy and the closure.
                lua_pushcclosure(L, arrayView, 1);
                lua_rawset(L, getters);
            }
            // Popping the value leaves the key, which lua_next continues from.
            lua_pop(L, 1);
        }
    }
    // Pops .get (or whatever non-table stood in its place) and the metatable.
    lua_pop(L, 2);
}

int collectMercenaryData(lua_State* L)
{
    // The record reached the script as a heap copy, so its collector deletes it; it is registered
    // under both the const and the non-const name so either typing is freed.
    delete static_cast<protocol::game_server::SMercenaryData*>(tolua_tousertype(L, 1, nullptr));
    return 0;
}

// The message a script may read: the one being delivered to onMsgComing,
// and no further than its end.
bool messageRange(void* buffer, double length, double position, uint32_t* outLength, uint32_t* outPosition)
{
    const void* delivered = nullptr;
    unsigned long deliveredLength = 0;
    getScriptMessageBuffer(&delivered, &deliveredLength);
    // Only the exact buffer being delivered is readable; any other pointer, null included, is
    // refused.
    if (!buffer || buffer != delivered) {
        engine::CCLog("Script unpack refused: the buffer is not the message being delivered to onMsgComing");
        return false;
    }
    // Only integral values in range pass: with a 20-byte message, length 20 and position 20 pass
    // (reading at the end), while position 20.5 or 21 fails. NaN fails every comparison and is
    // refused too.
    if (!(length >= 0 && length <= static_cast<double>(deliveredLength) && position >= 0 && position <= length) ||
        std::floor(length) != length || std::floor(position) != position) {
        engine::CCLog("Script unpack refused: length %g and position %g do not lie within the %lu-byte message",
                      length, position, deliveredLength);
        return false;
    }
    *outLength = static_cast<uint32_t>(length);
    *outPosition = static_cast<uint32_t>(position);
    return true;
}

} // namespace

void tolua_game_arrayself(lua_State* L)
{
    // For an array view, .self is read from its environment table, and the table is then removed
    // so only the address remains.
    if (lua_type(L, 1) == LUA_TUSERDATA) {
        lua_getfenv(L, 1);
        lua_pushliteral(L, ".self");
        lua_rawget(L, -2);
        lua_remove(L, -2);
        return;
    }
    // Otherwise argument 1 is taken as a table that carries .self directly.
    lua_pushliteral(L, ".self");
    lua_rawget(L, 1);
}

ItemPtr tolua_itemof(void* reference)
{
    if (!reference)
        return ItemPtr();
    // lock gives an empty pointer once the item has been dropped, so callers must check the result
    // before use.
    return static_cast<ItemReference*>(reference)->lock();
}

ItemPtr tolua_toitem(lua_State* L, int index)
{
    // nil, numbers and strings give an empty pointer at once, before any type test.
    if (lua_type(L, index) != LUA_TUSERDATA)
        return ItemPtr();
    tolua_Error err;
    // Each listed item type is tried in turn and the first match returns, so a userdata of any of
    // the four is accepted.
    for (const char* type : kItemTypes) {
        if (tolua_isusertype(L, index, type, 0, &err))
            return tolua_itemof(tolua_tousertype(L, index, nullptr));
    }
    return ItemPtr();
}

void tolua_Game_open_records(lua_State* L)
{
    // Each class's .get table is rewritten before the collectors are installed and before
    // tolua_ext_guard_events runs.
    for (const char* className : kClassesWithArrays)
        wrapArrays(L, className);
    push_collector(L, "SMercenaryData", collectMercenaryData);
    push_collector(L, "const SMercenaryData", collectMercenaryData);
    tolua_ext_guard_events(L);
}

int script_unpack_nil(void* buffer, double length, double& position)
{
    uint32_t len = 0, pos = 0;
    if (!messageRange(buffer, length, position, &len, &pos))
        return -1;
    // The unpacker works on a local copy of the position, so position only advances when rc is 0.
    int rc = mp_unpack_nil(buffer, len, &pos);
    if (rc == 0)
        position = pos;
    return rc;
}

namespace {

// One value read from the message at the script's position: on success the
// position moves past it and the value is stored; otherwise both stay.
template <typename Value, typename Out>
int unpackValue(int (*unpack)(const void*, uint32_t, uint32_t*, Value*), void* buffer, double length,
                double& position, Out* value)
{
    uint32_t len = 0, pos = 0;
    if (!messageRange(buffer, length, position, &len, &pos))
        return -1;
    // Out may differ from the unpacker's type; the value is converted and stored only on success,
    // so *value keeps its old contents on failure.
    Value out = 0;
    int rc = unpack(buffer, len, &pos, &out);
    if (rc == 0) {
        position = pos;
        *value = static_cast<Out>(out);
    }
    return rc;
}

} // namespace

int script_unpack_bool(void* buffer, double length, double& position, int* value)
{
    const int rc = unpackValue(mp_unpack_bool, buffer, length, position, value);
    // Whatever non-zero value the unpacker stored becomes exactly 1.
    if (rc == 0)
        *value = *value ? 1 : 0;
    return rc;
}

int script_unpack_uint64(void* buffer, double length, double& position, uint64_t* value)
{
    return unpackValue(mp_unpack_uint64, buffer, length, position, value);
}

int script_unpack_int64(void* buffer, double length, double& position, int64_t* value)
{
    return unpackValue(mp_unpack_int64, buffer, length, position, value);
}

int script_unpack_double(void* buffer, double length, double& position, double* value)
{
    return unpackValue(mp_unpack_double, buffer, length, position, value);
}

// position is taken by value: peeking reads the type without advancing.
int script_unpack_peek_type(void* buffer, double length, double position, int* type)
{
    uint32_t len = 0, pos = 0;
    if (!messageRange(buffer, length, position, &len, &pos))
        return -1;
    uint8_t out = 0;
    int rc = mp_unpack_peek_type(buffer, len, pos, &out);
    if (rc == 0)
        *type = out;
    return rc;
}
