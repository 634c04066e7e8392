#pragma once

// The environment in which code without trust runs: code the server sends
// (kind 1) and script files from the writable folder ("assets/", which
// updates fill). The bundle's own scripts run with the state's globals.
//
// It is met by an allow-list. Such code is compiled as a chunk whose
// environment is one table shared by all of it, holding only:
// - plain Lua: assert, error, ipairs, next, pairs, pcall, xpcall, select,
//   tonumber, tostring, type, unpack, rawequal, rawget, rawset,
//   setmetatable, getmetatable and _VERSION; string (without dump), table
//   (concat, insert, maxn, remove, sort), math, os.time, os.clock, os.date
//   and os.difftime; coroutine, loadstring and load (their code stays in
//   the environment; precompiled chunks are refused). The string and table
//   functions are the bounded ones (LuaBoundedLibraries), pcall and xpcall
//   pass a spent budget on, rawset refuses sealed tables (LuaBindingSeal);
// - the bundle's table: the global named kApiTable ("ServerApi") that the
//   bundle's scripts define. A name the code does not define itself is
//   looked up in that table, and the table itself is there under its own
//   name. Both, and every table reached through them, are read-only views
//   (bound classes are read-only stand-ins already). Engine and game
//   classes reach such code only through what the bundle put there.
// The code's own global writes stay in the environment. It defines the
// globals that the client calls (onMsgComing and the like) only through a
// function of the bundle's table: the bundle's init.lua offers
// ServerApi.setHook(name, f) for the hooks whose arguments are plain values.
//
// Every function that such code defines carries the environment, so while
// one of them is on the running thread's stack (or on the stack of a thread
// that resumed it), the guarded calls refuse what it may not do, whatever
// the bundle handed it:
// - file names: absolute names outside the bundle and the writable
//   "assets/" folder, and names with a ".." part, find no file;
// - the search paths and the file name lookup cannot be changed;
// - tolua.cast makes only objects of related types out of real objects;
// - retain, release and autorelease: an object may be released only as
//   often as such code retained it;
// - the stored login secret ("account", "signstr") is neither read nor
//   written through CCUserDefault;
// - a C function handed to the engine as a handler is first given that
//   environment, so it runs as such code when the engine calls it.
// Precompiled chunks are refused for such code, by their first byte.

#include <string>

#include <tolua++.h>

namespace engine {

class LuaSandbox {
public:
    // The global that holds the bundle's table for server code.
    static constexpr const char* kApiTable = "ServerApi";

    // Builds the environment and installs the guards; once, after the
    // bindings are open.
    static void open(lua_State* L);
    // Forgets the state (its stack closes it).
    static void close(lua_State* L);

    static void pushEnvironment(lua_State* L);
    // Compiles source without trust into a function of the environment;
    // returns 0, or the status of lua_load with the message on the stack.
    // A precompiled chunk is refused with LUA_ERRSYNTAX.
    static int loadUntrusted(lua_State* L, const char* bytes, size_t length, const char* chunkName);
    // Gives the function on top the environment.
    static void setEnvironmentOfTop(lua_State* L);
    // Pushes a function that calls the one at the index from inside the
    // environment.
    static void pushAdopted(lua_State* L, int index);

    // True while code without trust runs (main thread only).
    static bool untrustedCodeRunning();

    // True when the file lies inside the read-only bundle, judged on the
    // resolved path (so extra slashes or links change nothing).
    static bool isBundleFile(const std::string& fullPath);
    // True when a script may learn whether the file exists: a name without
    // a ".." part that lies inside the bundle or the writable folder
    // (relative names are the bundle's), judged on the resolved path when
    // the file exists.
    static bool mayScriptsProbe(const std::string& name);
    static bool isPrecompiled(const char* bytes, size_t length);
};

} // namespace engine
