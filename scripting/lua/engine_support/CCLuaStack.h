#pragma once

// The script state and the operations every other part of the script host
// rests on: pushing values, protected calls, handler calls and error
// reporting. One Lua 5.1 state, used on the main thread only.
//
// Every call into scripts is protected. When the script global
// "__G__TRACKBACK__" is a function it receives every error (and usually
// prints it with a traceback); otherwise the error is logged with
// "[LUA ERROR] %s". Script errors never reach engine code: a failed call
// yields 0 (or false).
//
// What the state offers beside the engine's bindings: Lua 5.1's base, table,
// string, math, coroutine and debug libraries; os without execute, exit,
// getenv, remove, rename, tmpname and setlocale (time, clock, date and
// difftime stay); io without popen, open, lines, input, output, tmpfile,
// close, read and stdin (write, stdout and stderr stay); package without
// loadlib and the
// two C-module searchers, with an empty cpath; no loadfile and no standard
// dofile (the game adds its own, which reads through the search paths only);
// load and loadstring refuse precompiled chunks.
//
// Code the server sends and script files from outside the bundle run in the
// environment of LuaSandbox; every call from C++ into scripts is bounded by
// LuaScriptLimits.
//
// Global lookups made from C++ (pushGlobal, the error handler) are raw: a
// metatable that a script gives the globals table is never run outside a
// protected call.

#include <tolua++.h>

#include "engine/base/CCObject.h"
#include "scripting/lua/engine_support/CCLuaValue.h"

namespace engine {

class CCArray;

class CCLuaStack : public CCObject {
public:
    static CCLuaStack* create();
    // Closes the state.
    ~CCLuaStack() override;

    lua_State* getLuaState() { return m_state; }

    // Appends dir + "/?.lua" to package.path.
    virtual void addSearchPath(const char* path);
    // Puts the searcher at index 2 of package.loaders, right after the
    // preload searcher.
    virtual void addLuaLoader(lua_CFunction func);

    virtual void removeScriptObjectByCCObject(CCObject* pObj);
    virtual void removeScriptHandler(int nHandler);
    // A new handler id for the function of nHandler, or -1. The function is
    // left on the script stack.
    virtual int reallocateScriptHandler(int nHandler);

    // Compiles and runs the text; a compile error is logged with the
    // compiler's message. Returns the chunk's result as executeFunction does.
    virtual int executeString(const char* codes);
    // Runs a file found through the file utilities; 0 on success, 1 when it
    // fails to load or run.
    virtual int executeScriptFile(const char* filename);
    virtual int executeGlobalFunction(const char* functionName);

    // Empties the script stack.
    virtual void clean();

    virtual void pushInt(int intValue);
    virtual void pushFloat(float floatValue);
    virtual void pushBoolean(bool boolValue);
    virtual void pushString(const char* stringValue);
    virtual void pushString(const char* stringValue, int length);
    virtual void pushNil();
    virtual void pushPointer(const void* pointer);
    virtual void pushGlobal(const char* name);
    // The object as a userdata of the script type, the same userdata each
    // time while the object lives.
    virtual void pushCCObject(CCObject* object, const char* typeName);
    virtual void pushCCLuaValue(const CCLuaValue& value);
    virtual void pushCCLuaValueDict(const CCLuaValueDict& dict);
    virtual void pushCCLuaValueArray(const CCLuaValueArray& array);
    // Pushes the function of the handler id; false (nothing pushed) when the
    // id holds no function.
    virtual bool pushFunctionByHandler(int nHandler);

    // Calls the function below numArgs arguments. The result: a number or
    // numeric string truncated to an integer, 0 or 1 for a boolean, 0 for
    // anything else and on failure. The function, its arguments and its
    // result are popped.
    virtual int executeFunction(int numArgs);
    // Calls the handler with the numArgs arguments on the stack; the stack is
    // empty afterwards.
    virtual int executeFunctionByHandler(int nHandler, int numArgs);
    // The same with numResults results, which go into the array last first
    // (booleans as CCBool, numbers as CCDouble, strings as CCString, engine
    // objects as themselves; other values are skipped).
    virtual bool executeFunctionReturnArray(int nHandler, int numArgs, int numResults, CCArray* pResultArray);

    // Inside a script call, raises a script error carrying the message and
    // does not return; outside any script call returns false.
    virtual bool handleAssert(const char* msg);

    // How deep the engine is inside script calls.
    int getCallDepth() const { return m_callDepth; }

    // lua_pcall counted as a call into scripts: the state's memory cap and
    // instruction budget hold inside it (LuaScriptLimits). Every call from
    // C++ into scripts goes through here.
    int protectedCall(int numArgs, int numResults, int handlerIndex);

protected:
    CCLuaStack() = default;
    bool init();

    lua_State* m_state = nullptr;
    int m_callDepth = 0;
};

} // namespace engine
