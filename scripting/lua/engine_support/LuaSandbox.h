#pragma once

// The environment in which code without trust runs: code the server sends
// and script files from the writable folder (which updates fill). The
// bundle's own scripts keep the whole state.
//
// Such code is compiled as a chunk whose environment is one shared table:
// its reads see the game's globals less the debug, io and package libraries,
// getfenv, setfenv, newproxy, module, collectgarbage and loadfile, with os
// cut to time, clock, date and difftime, tolua to type, isnull and cast,
// coroutine, load, loadstring and require in versions that keep their code
// inside the same environment, and a platform bridge without the clipboard;
// its global writes go to the game's globals (so it can define the globals
// the client calls), except to those names.
//
// Every function that such code defines carries that environment, so while
// one of them is on the running thread's stack (or on the stack of a thread
// that resumed it), the guarded calls refuse what the code may not do:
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
    static bool isPrecompiled(const char* bytes, size_t length);
};

} // namespace engine
