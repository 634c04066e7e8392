/*
 * Connects the Lua engine to the network layer. startScriptHost builds and registers the engine
 * and points the dispatcher's script hook at scriptOnMsgComing; from then on, messages reach
 * script globals through the functions here. Each entry point finds the Lua stack through
 * installedStack, pushes the named global, and stops when that global is not a function; every
 * path that pushes ends with stack->clean. scriptOnMsgComing also publishes the delivered buffer
 * through setScriptMessageBuffer for the length of the call, and offerJsonTextToScripts splits
 * side-channel text between server code and plain JSON.
 */
#include "Classes/ScriptEntryPoints.h"

#include <cstring>

#include "Classes/LuaSupport.h"
#include "Classes/LuaSupportManual.h"
#include "Classes/network/NetServices.h"
#include "engine/platform/CCCommon.h"
#include "engine/script_support/CCScriptSupport.h"
#include "scripting/lua/engine_support/CCLuaEngine.h"
#include "scripting/lua/engine_support/LuaBindingSeal.h"
#include "scripting/lua/engine_support/LuaSandbox.h"
#include "scripting/lua/tolua/tolua_ext.h"

using engine::CCLuaEngine;
using engine::CCLuaStack;

namespace {

// The installed Lua engine's stack, or null.
CCLuaStack* installedStack()
{
    // The manager may hold no engine or a non-Lua one. Both give null, as does a failed cast.
    engine::CCScriptEngineProtocol* installed = engine::CCScriptEngineManager::sharedManager()->getScriptEngine();
    if (!installed || installed->getScriptType() != engine::kScriptTypeLua)
        return nullptr;
    CCLuaEngine* lua = dynamic_cast<CCLuaEngine*>(installed);
    return lua ? lua->getLuaStack() : nullptr;
}

// Server code kinds (the first byte after the zero).
enum ServerCodeKind { kServerCodeNothing = 0, kServerCodeSource = 1, kServerCodePrecompiled = 2 };

} // namespace

void startScriptHost()
{
    // Bindings are opened before guarding and sealing, so the seal covers the game's classes. The
    // dispatcher hook is connected last, after the engine is registered.
    CCLuaEngine* lua = CCLuaEngine::defaultEngine();
    tolua_Game_open(lua->getLuaStack()->getLuaState());
    tolua_Game_open_manual(lua->getLuaStack()->getLuaState());
    // The game's classes are guarded and sealed as the engine's are.
    tolua_ext_guard_events(lua->getLuaStack()->getLuaState());
    engine::LuaBindingSeal::seal(lua->getLuaStack()->getLuaState());
    lua->addLuaLoader(game_lua_loader);
    engine::CCScriptEngineManager::sharedManager()->setScriptEngine(lua);
    netServices().scriptMsgComing = scriptOnMsgComing;
}

void runInitScript()
{
    if (engine::CCScriptEngineProtocol* installed = engine::CCScriptEngineManager::sharedManager()->getScriptEngine())
        installed->executeString("dofile'init.lua'");
}

void scriptOnMsgComing(unsigned int id, const void* buffer, unsigned long length, unsigned long position)
{
    CCLuaStack* stack = installedStack();
    if (!stack)
        return;
    stack->pushGlobal("onMsgComing");
    lua_State* L = stack->getLuaState();
    // Before the scripts are loaded (the login, the character creation),
    // or with scripts that do not define it, there is nothing to call.
    if (!lua_isfunction(L, -1)) {
        stack->clean();
        return;
    }
    // The pointer is pushed as given. Scripts can read through it only with mp_unpack_raw_buffer,
    // which accepts it while it is the published buffer.
    lua_pushinteger(L, static_cast<lua_Integer>(id));
    stack->pushPointer(buffer);
    lua_pushnumber(L, static_cast<lua_Number>(length));
    lua_pushnumber(L, static_cast<lua_Number>(position));
    // A script may cause a nested dispatch: the outer message is readable
    // again once the inner one is done.
    const void* outerBuffer = nullptr;
    unsigned long outerLength = 0;
    getScriptMessageBuffer(&outerBuffer, &outerLength);
    setScriptMessageBuffer(buffer, length);
    stack->executeFunction(4);
    setScriptMessageBuffer(outerBuffer, outerLength);
    stack->clean();
}

void onLuaMsgComing(const char* data, unsigned long length)
{
    CCLuaStack* stack = installedStack();
    if (!stack || !data || length == 0)
        return;
    // The kind byte is the one that follows the leading zero, which offerJsonTextToScripts strips.
    switch (static_cast<unsigned char>(data[0])) {
    case kServerCodeNothing:
        return;
    case kServerCodeSource: {
        // Up to the first zero byte; it runs without trust.
        std::string source(data + 1, strnlen(data + 1, length - 1));
        lua_State* L = stack->getLuaState();
        // The source text itself serves as the chunk name.
        if (engine::LuaSandbox::loadUntrusted(L, source.data(), source.size(), source.c_str()) != 0) {
            const char* message = lua_tostring(L, -1);
            engine::CCLog("[LUA ERROR] %s", message ? message : "server code does not compile");
        } else {
            stack->executeFunction(0);
        }
        break;
    }
    case kServerCodePrecompiled:
        engine::CCLog("Server script of kind 2 refused: precompiled chunks from the server are not run "
                      "(%lu bytes dropped)",
                      length - 1);
        return;
    default:
        stack->pushGlobal("onLuaMsgComing");
        if (lua_isfunction(stack->getLuaState(), -1)) {
            // Kinds 3 and up pass the whole data to the script, kind byte included.
            stack->pushString(data, static_cast<int>(length));
            stack->executeFunction(1);
        }
        break;
    }
    stack->clean();
}

void onJsonMsgComing(const char* text, unsigned long length)
{
    CCLuaStack* stack = installedStack();
    if (!stack)
        return;
    stack->pushGlobal("onJsonMsgComing");
    if (!lua_isfunction(stack->getLuaState(), -1)) {
        stack->clean();
        return;
    }
    // A null text is passed to the script as an empty string.
    stack->pushString(text ? text : "", text ? static_cast<int>(length) : 0);
    stack->executeFunction(1);
    stack->clean();
}

bool offerJsonTextToScripts(const std::string& text)
{
    // A 10-byte text made of a zero, the byte 1 and print(1) calls onLuaMsgComing with 9 bytes,
    // starting at the kind byte. A lone zero byte is too short and goes to onJsonMsgComing.
    if (text.size() >= 2 && text[0] == '\0') {
        onLuaMsgComing(text.data() + 1, text.size() - 1);
        return true;
    }
    onJsonMsgComing(text.data(), text.size());
    return false;
}
