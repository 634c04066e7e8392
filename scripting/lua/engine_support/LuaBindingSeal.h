#pragma once

// Seals the bound classes against every script, the bundle's own included:
// what the bindings registered is the engine's, and a script that changed
// it (a method, a lookup event, a collector) would run its own code where
// the engine expects the runtime's, outside any protected call.
//
// After seal():
// - every global that names a bound class is a read-only stand-in for the
//   class: reads, static calls and constructor calls (CCPoint(1, 2)) reach
//   the class; writes raise an error; rawset, table.insert, table.remove,
//   table.sort and setmetatable on it are refused; the runtime's own fields
//   (".get", ".set", ".collector", "tolua_ubox", ...) read as nil;
// - the metatable of every bound type, of the 64-bit integer type, of files
//   and of strings answers getmetatable with false, so no script reaches
//   it; objects do not hand out the runtime's fields either;
// - the debug library keeps traceback only, and newproxy is gone: there is
//   no way left to give a userdata a metatable, so no finalizer of a script
//   can exist (every finalizer is one of the runtime's collectors).
// Running seal() again seals what was bound since.

#include <tolua++.h>

namespace engine {

class LuaBindingSeal {
public:
    static void seal(lua_State* L);
    // Marks the table at the index read-only for rawset and the table
    // functions (its own metatable keeps writes out).
    static void lock(lua_State* L, int index);
    static bool isLocked(lua_State* L, int index);
    // True for a field name that belongs to the binding runtime.
    static bool isRuntimeField(const char* name);
};

} // namespace engine
