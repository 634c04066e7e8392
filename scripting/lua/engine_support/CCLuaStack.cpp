#include "scripting/lua/engine_support/CCLuaStack.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

extern "C" {
#include <lualib.h>
}

#include "engine/base/CCArray.h"
#include "engine/base/CCBool.h"
#include "engine/base/CCDouble.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "scripting/lua/engine_support/CCLuaBridge.h"
#include "scripting/lua/engine_support/CCLuaObjcBridge.h"
#include "scripting/lua/engine_support/LuaEngineBinding.h"
#include "scripting/lua/engine_support/LuaEngineExtensionManual.h"
#include "scripting/lua/engine_support/LuaEngineManual.h"
#include "scripting/lua/engine_support/LuaEngineStudioManual.h"
#include "scripting/lua/engine_support/LuaBindingSeal.h"
#include "scripting/lua/engine_support/LuaBoundedLibraries.h"
#include "scripting/lua/engine_support/LuaSandbox.h"
#include "scripting/lua/engine_support/LuaScriptLimits.h"
#include "scripting/lua/tolua/tolua_ext.h"
#include "scripting/lua/tolua/tolua_fix.h"

namespace engine {

namespace {

// The engine's print: the arguments as text, joined by one TAB, as much of
// them as a log line holds.
int luaEnginePrint(lua_State* L)
{
    int count = lua_gettop(L);
    std::string line;
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            line += '\t';
        switch (lua_type(L, i)) {
        case LUA_TNONE:
            line += "none";
            break;
        case LUA_TNIL:
            line += "nil";
            break;
        case LUA_TBOOLEAN:
            line += lua_toboolean(L, i) ? "true" : "false";
            break;
        case LUA_TNUMBER:
        case LUA_TSTRING: {
            size_t length = 0;
            const char* text = lua_tolstring(L, i, &length);
            line.append(text, std::min(length, kCCLogMaxLength - std::min(line.size(), kCCLogMaxLength)));
            break;
        }
        case LUA_TTABLE:
            line += "table";
            break;
        case LUA_TFUNCTION:
            line += "function";
            break;
        case LUA_TLIGHTUSERDATA:
            line += "lightuserdata";
            break;
        case LUA_TTHREAD:
            line += "thread";
            break;
        default:
            line += lua_typename(L, lua_type(L, i));
            break;
        }
    }
    LuaScriptLimits* limits = LuaScriptLimits::of(L);
    if (limits && !limits->admitPrint(line.size()))
        return 0;
    CCLog("[LUA-print] %s", line.c_str());
    return 0;
}

const char kPrecompiledRefused[] = "precompiled chunks are not accepted";

bool isPrecompiled(const char* data, size_t length)
{
    return length > 0 && data[0] == LUA_SIGNATURE[0];
}

// loadstring(text [, chunkname]) without precompiled chunks.
int safeLoadstring(lua_State* L)
{
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    const char* chunkName = luaL_optstring(L, 2, text);
    if (isPrecompiled(text, length)) {
        lua_pushnil(L);
        lua_pushstring(L, kPrecompiledRefused);
        return 2;
    }
    if (luaL_loadbuffer(L, text, length, chunkName) != 0) {
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    return 1;
}

// load(reader [, chunkname]): the pieces are joined on the script stack (a
// reader may raise an error, which must not skip a C++ destructor), then
// compiled as loadstring does.
int safeLoad(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const char* chunkName = luaL_optstring(L, 2, "=(load)");
    lua_settop(L, 2);
    int pieces = 0;
    for (;;) {
        lua_pushvalue(L, 1);
        lua_call(L, 0, 1);
        if (lua_isnil(L, -1) || (lua_isstring(L, -1) && lua_objlen(L, -1) == 0)) {
            lua_pop(L, 1);
            break;
        }
        if (!lua_isstring(L, -1))
            return luaL_error(L, "reader function must return a string");
        if (++pieces == 16) {
            lua_concat(L, pieces);
            pieces = 1;
        }
    }
    if (pieces == 0)
        lua_pushliteral(L, "");
    else
        lua_concat(L, pieces);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    if (isPrecompiled(text, length)) {
        lua_pushnil(L);
        lua_pushstring(L, kPrecompiledRefused);
        return 2;
    }
    if (luaL_loadbuffer(L, text, length, chunkName) != 0) {
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    return 1;
}

// require(name) (upvalue 1 the library's own), which hands its searchers
// and package.loaded the name as a C string: a name holding a zero byte is
// refused, so no module is found under a name other than the one given.
int checkedRequire(lua_State* L)
{
    tolua_ext_checkname(L, 1);
    return tolua_ext_call_upvalue(L);
}

void setField(lua_State* L, const char* table, const char* field, lua_CFunction value)
{
    lua_getglobal(L, table);
    if (lua_istable(L, -1)) {
        if (value)
            lua_pushcfunction(L, value);
        else
            lua_pushnil(L);
        lua_setfield(L, -2, field);
    }
    lua_pop(L, 1);
}

bool isPrecompiledFile(const std::string& path);

// Registry key of the module templates ("folder/?.lua", separated by ';')
// that the host added with addSearchPath.
const char kHostSearchPath[] = "engine.hostSearchPath";

// True when a script file may be run: precompiled chunks load only from the
// read-only bundle, never from the writable folder that updates fill.
bool mayRunScriptFile(const std::string& fullPath)
{
    return LuaSandbox::isBundleFile(fullPath) || !isPrecompiledFile(fullPath);
}

// Loads a script file found on the file system. A file outside the bundle
// is read once, judged by the bytes that are compiled (a precompiled chunk
// is refused), and runs in the environment of code without trust.
int loadScriptFile(lua_State* L, const std::string& fullPath)
{
    if (LuaSandbox::isBundleFile(fullPath))
        return luaL_loadfile(L, fullPath.c_str());
    std::string bytes;
    if (FILE* file = std::fopen(fullPath.c_str(), "rb")) {
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.append(buffer, got);
        std::fclose(file);
    } else {
        lua_pushfstring(L, "cannot open %s", fullPath.c_str());
        return LUA_ERRFILE;
    }
    // The first line is skipped when it starts with '#', as the loader does
    // (its end of line stays, so line numbers hold).
    size_t start = 0;
    if (!bytes.empty() && bytes[0] == '#')
        start = std::min(bytes.find('\n'), bytes.size());
    const std::string chunkName = "@" + fullPath;
    return LuaSandbox::loadUntrusted(L, bytes.data() + start, bytes.size() - start, chunkName.c_str());
}

// The module searcher for Lua files: the name (dots become folders) is tried
// in each folder the host added. Names that climb out of a folder or start
// at the root are refused.
int hostPathSearcher(lua_State* L)
{
    size_t length = 0;
    const char* raw = luaL_checklstring(L, 1, &length);
    std::string name(raw, length);
    if (name.empty() || name.find('\0') != std::string::npos || name[0] == '/' || name.find("..") != std::string::npos) {
        lua_pushfstring(L, "\n\tmodule name '%s' refused", name.c_str());
        return 1;
    }
    for (char& c : name) {
        if (c == '.')
            c = '/';
    }
    lua_getfield(L, LUA_REGISTRYINDEX, kHostSearchPath);
    const std::string templates = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    std::string tried;
    size_t start = 0;
    while (start < templates.size()) {
        size_t end = templates.find(';', start);
        if (end == std::string::npos)
            end = templates.size();
        std::string path = templates.substr(start, end - start);
        start = end + 1;
        const size_t mark = path.find('?');
        if (mark == std::string::npos)
            continue;
        path.replace(mark, 1, name);
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) {
            tried += "\n\tno file '" + path + "'";
            continue;
        }
        std::fclose(file);
        if (!mayRunScriptFile(path)) {
            // The refusal reaches the script's error handler through require.
            lua_pushfstring(L, "\n\tprecompiled file '%s' refused: precompiled scripts load from the bundle only",
                            path.c_str());
            return 1;
        }
        if (loadScriptFile(L, path) != 0)
            return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", lua_tostring(L, 1), path.c_str(),
                              lua_tostring(L, -1));
        return 1;
    }
    lua_pushstring(L, tried.c_str());
    return 1;
}

// Takes away what lets a script reach outside the state. Scripts also come
// from the server, so the state offers no way to start programs, end the
// process, read the environment, open, write, rename or remove files, or load
// native modules; files are read only through the game's own functions,
// which stay inside the search paths. Precompiled chunks are refused too:
// Lua 5.1 runs a malformed one without checking it.
void restrictStandardLibraries(lua_State* L)
{
    for (const char* name : {"execute", "exit", "getenv", "remove", "rename", "tmpname", "setlocale"})
        setField(L, "os", name, nullptr);
    for (const char* name : {"popen", "open", "lines", "input", "output", "tmpfile", "close", "read", "stdin"})
        setField(L, "io", name, nullptr);
    setField(L, "package", "loadlib", nullptr);
    lua_pushnil(L);
    lua_setglobal(L, "loadfile");
    lua_pushnil(L);
    lua_setglobal(L, "dofile");

    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "");
        lua_setfield(L, -2, "cpath");
        // package.loaders: 1 preload, 2 Lua files, 3 C modules, 4 C roots.
        // The C searchers go; the Lua file searcher is replaced by one that
        // only looks in the folders the host added, whatever a script puts
        // into package.path.
        lua_getfield(L, -1, "loaders");
        if (lua_istable(L, -1)) {
            for (int i = static_cast<int>(lua_objlen(L, -1)); i >= 3; --i) {
                lua_pushnil(L);
                lua_rawseti(L, -2, i);
            }
            lua_pushcfunction(L, hostPathSearcher);
            lua_rawseti(L, -2, 2);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);

    lua_register(L, "loadstring", safeLoadstring);
    lua_register(L, "load", safeLoad);
    lua_getglobal(L, "require");
    lua_pushcclosure(L, checkedRequire, 1);
    lua_setglobal(L, "require");
}

// True when the file holds a precompiled chunk (after the optional first
// line starting with '#' that the loader skips).
bool isPrecompiledFile(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    int c = std::fgetc(file);
    if (c == '#') {
        while (c != EOF && c != '\n')
            c = std::fgetc(file);
        c = std::fgetc(file);
    }
    std::fclose(file);
    return c == LUA_SIGNATURE[0];
}

// A number kept in the range of int, truncated toward zero.
int numberToInt(lua_Number n)
{
    if (std::isnan(n))
        return 0;
    if (n >= 2147483647.0)
        return 2147483647;
    if (n <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(n);
}

const char kTraceback[] = "__G__TRACKBACK__";

// The global of that name without metamethods: scripts may give the globals
// table a metatable, and an error raised here, outside any protected call,
// would end the process.
void pushRawGlobal(lua_State* L, const char* name)
{
    lua_pushstring(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
}

// The text of the error value on top (which need not be a string).
const char* errorText(lua_State* L)
{
    const char* text = lua_tostring(L, -1);
    return text ? text : "(error object is not a string)";
}

// True when the failed call was stopped for its budget or refused memory
// by the cap, which the limits logged once already: the error on top is
// then theirs, and is not logged again.
bool stoppedForBudget(lua_State* L)
{
    LuaScriptLimits* limits = LuaScriptLimits::of(L);
    if (!limits)
        return false;
    if (limits->budgetSpent())
        return true;
    const char* text = lua_tostring(L, -1);
    if (!text)
        return false;
    // A stop found where memory is made is raised as a memory error.
    return (limits->stopLogged() && std::strstr(text, LuaScriptLimits::kStopMessage)) ||
           ((limits->capLogged() || limits->stopLogged()) && std::strcmp(text, "not enough memory") == 0);
}

// The message handler of the engine's calls when the scripts define
// "__G__TRACKBACK__" (the guarded handler is upvalue 1): the error is logged
// as any other script error, then handed to the scripts' handler, whose
// answer stands. A call stopped for its budget or refused memory logged its
// stop already.
int logThenHandle(lua_State* L)
{
    if (!stoppedForBudget(L))
        CCLog("[LUA ERROR] %s (handed to __G__TRACKBACK__)", errorText(L));
    lua_settop(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

// True for a userdata of a bound engine class: its metatable is a class of
// the binding runtime named CCObject or deriving from it.
bool isEngineObject(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index))
        return false;
    int top = lua_gettop(L);
    bool engineObject = false;
    lua_pushvalue(L, top);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isstring(L, -1) && std::strcmp(lua_tostring(L, -1), "CCObject") == 0)
        engineObject = true;
    lua_pushstring(L, "tolua_super");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!engineObject && lua_istable(L, -1)) {
        lua_pushvalue(L, top);
        lua_rawget(L, -2);
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, "CCObject");
            engineObject = lua_toboolean(L, -1) != 0;
        }
    }
    lua_settop(L, top - 1);
    return engineObject;
}

} // namespace

CCLuaStack* CCLuaStack::create()
{
    CCLuaStack* stack = new CCLuaStack();
    stack->init();
    stack->autorelease();
    return stack;
}

CCLuaStack::~CCLuaStack()
{
    if (m_state) {
        if (CCLuaBridge::getLuaState() == m_state)
            CCLuaBridge::setLuaState(nullptr);
        LuaSandbox::close(m_state);
        LuaScriptLimits::closeState(m_state);
        m_state = nullptr;
    }
}

bool CCLuaStack::init()
{
    m_state = LuaScriptLimits::newState();
    luaL_openlibs(m_state);
    restrictStandardLibraries(m_state);
    LuaBoundedLibraries::open(m_state);
    LuaScriptLimits::openBudgetAwareCatchers(m_state);

    tolua_Engine_open(m_state);
    register_all_engine_manual(m_state);
    register_all_engine_extension_manual(m_state);
    register_all_engine_studio_manual(m_state);
    toluafix_open(m_state);

    lua_register(m_state, "print", luaEnginePrint);
    CCLuaObjcBridge::luaopen_luaoc(m_state);
    tolua_ext_guard_events(m_state);
    LuaBindingSeal::seal(m_state);
    LuaSandbox::open(m_state);
    lua_settop(m_state, 0);
    return true;
}

void CCLuaStack::addSearchPath(const char* path)
{
    if (!path)
        return;
    pushRawGlobal(m_state, "package");
    if (lua_istable(m_state, -1)) {
        lua_pushliteral(m_state, "path");
        lua_rawget(m_state, -2);
        const char* current = lua_tostring(m_state, -1);
        lua_pushliteral(m_state, "path");
        lua_pushfstring(m_state, "%s;%s/?.lua", current ? current : "", path);
        lua_rawset(m_state, -4);
        lua_pop(m_state, 1);
    }
    lua_pop(m_state, 1);
    // The host's own copy, which is what modules are really looked up in.
    lua_getfield(m_state, LUA_REGISTRYINDEX, kHostSearchPath);
    const char* hostPaths = lua_tostring(m_state, -1);
    lua_pushfstring(m_state, "%s%s%s/?.lua", hostPaths ? hostPaths : "", hostPaths ? ";" : "", path);
    lua_setfield(m_state, LUA_REGISTRYINDEX, kHostSearchPath);
    lua_pop(m_state, 1);
}

void CCLuaStack::addLuaLoader(lua_CFunction func)
{
    if (!func)
        return;
    pushRawGlobal(m_state, "package");
    if (lua_istable(m_state, -1)) {
        lua_pushliteral(m_state, "loaders");
        lua_rawget(m_state, -2);
    } else {
        lua_pushnil(m_state);
    }
    if (lua_istable(m_state, -1)) {
        int count = static_cast<int>(lua_objlen(m_state, -1));
        for (int i = count; i >= 2; --i) {
            lua_rawgeti(m_state, -1, i);
            lua_rawseti(m_state, -2, i + 1);
        }
        lua_pushcfunction(m_state, func);
        lua_rawseti(m_state, -2, 2);
    }
    lua_pop(m_state, 2);
}

void CCLuaStack::removeScriptObjectByCCObject(CCObject* pObj)
{
    toluafix_remove_ccobject_by_refid(m_state, pObj->m_nLuaID);
}

void CCLuaStack::removeScriptHandler(int nHandler)
{
    toluafix_remove_function_by_refid(m_state, nHandler);
}

int CCLuaStack::reallocateScriptHandler(int nHandler)
{
    if (!pushFunctionByHandler(nHandler))
        return -1;
    return toluafix_ref_function(m_state, lua_gettop(m_state), 0);
}

int CCLuaStack::executeString(const char* codes)
{
    if (!codes)
        return 0;
    if (luaL_loadstring(m_state, codes) != 0) {
        CCLog("[LUA ERROR] %s", lua_tostring(m_state, -1));
        lua_pop(m_state, 1);
        return 0;
    }
    return executeFunction(0);
}

int CCLuaStack::executeScriptFile(const char* filename)
{
    if (!filename)
        return 1;
    CCFileUtils* fileUtils = CCFileUtils::sharedFileUtils();
    std::string fullPath = fileUtils->fullPathForFilename(filename);
    if (!mayRunScriptFile(fullPath)) {
        CCLog("[LUA ERROR] %s refused: precompiled scripts load from the bundle only", fullPath.c_str());
        return 1;
    }
    int status = loadScriptFile(m_state, fullPath);
    if (status == 0)
        status = protectedCall(0, LUA_MULTRET, 0);
    if (status != 0) {
        if (!stoppedForBudget(m_state))
            CCLog("[LUA ERROR] %s", errorText(m_state));
        lua_pop(m_state, 1);
        return 1;
    }
    return 0;
}

int CCLuaStack::executeGlobalFunction(const char* functionName)
{
    pushRawGlobal(m_state, functionName);
    if (!lua_isfunction(m_state, -1)) {
        CCLog("[LUA ERROR] name '%s' does not represent a Lua function", functionName);
        lua_pop(m_state, 1);
        return 0;
    }
    return executeFunction(0);
}

void CCLuaStack::clean()
{
    lua_settop(m_state, 0);
}

void CCLuaStack::pushInt(int intValue)
{
    lua_pushinteger(m_state, intValue);
}

void CCLuaStack::pushFloat(float floatValue)
{
    lua_pushnumber(m_state, floatValue);
}

void CCLuaStack::pushBoolean(bool boolValue)
{
    lua_pushboolean(m_state, boolValue);
}

void CCLuaStack::pushString(const char* stringValue)
{
    lua_pushstring(m_state, stringValue);
}

void CCLuaStack::pushString(const char* stringValue, int length)
{
    lua_pushlstring(m_state, stringValue, length > 0 ? static_cast<size_t>(length) : 0);
}

void CCLuaStack::pushNil()
{
    lua_pushnil(m_state);
}

void CCLuaStack::pushPointer(const void* pointer)
{
    lua_pushlightuserdata(m_state, const_cast<void*>(pointer));
}

void CCLuaStack::pushGlobal(const char* name)
{
    pushRawGlobal(m_state, name);
}

void CCLuaStack::pushCCObject(CCObject* object, const char* typeName)
{
    if (!object) {
        lua_pushnil(m_state);
        return;
    }
    toluafix_pushusertype_ccobject(m_state, static_cast<int>(object->m_uID), &object->m_nLuaID, object, typeName);
}

void CCLuaStack::pushCCLuaValue(const CCLuaValue& value)
{
    switch (value.getType()) {
    case CCLuaValueTypeInt:
        pushInt(value.intValue());
        break;
    case CCLuaValueTypeFloat:
        pushFloat(value.floatValue());
        break;
    case CCLuaValueTypeBoolean:
        pushBoolean(value.booleanValue());
        break;
    case CCLuaValueTypeString:
        pushString(value.stringValue().c_str(), static_cast<int>(value.stringValue().size()));
        break;
    case CCLuaValueTypeDict:
        pushCCLuaValueDict(value.dictValue());
        break;
    case CCLuaValueTypeArray:
        pushCCLuaValueArray(value.arrayValue());
        break;
    case CCLuaValueTypeCCObject:
        pushCCObject(value.ccobjectValue(), value.getObjectTypename().c_str());
        break;
    }
}

void CCLuaStack::pushCCLuaValueDict(const CCLuaValueDict& dict)
{
    lua_newtable(m_state);
    for (const auto& entry : dict) {
        lua_pushlstring(m_state, entry.first.data(), entry.first.size());
        pushCCLuaValue(entry.second);
        lua_rawset(m_state, -3);
    }
}

void CCLuaStack::pushCCLuaValueArray(const CCLuaValueArray& array)
{
    lua_newtable(m_state);
    int index = 1;
    for (const CCLuaValue& value : array) {
        pushCCLuaValue(value);
        lua_rawseti(m_state, -2, index++);
    }
}

bool CCLuaStack::pushFunctionByHandler(int nHandler)
{
    toluafix_get_function_by_refid(m_state, nHandler);
    if (!lua_isfunction(m_state, -1)) {
        CCLog("[LUA ERROR] function refid '%d' does not reference a Lua function", nHandler);
        lua_pop(m_state, 1);
        return false;
    }
    return true;
}

int CCLuaStack::executeFunction(int numArgs)
{
    int functionIndex = -(numArgs + 1);
    if (!lua_isfunction(m_state, functionIndex)) {
        CCLog("value at stack [%d] is not function", functionIndex);
        lua_pop(m_state, numArgs + 1);
        return 0;
    }

    int tracebackIndex = 0;
    pushRawGlobal(m_state, kTraceback);
    if (!lua_isfunction(m_state, -1)) {
        lua_pop(m_state, 1);
    } else {
        LuaScriptLimits::guardHandlerOnTop(m_state);
        lua_pushcclosure(m_state, logThenHandle, 1);
        lua_insert(m_state, functionIndex - 1);
        tracebackIndex = lua_gettop(m_state) - numArgs - 1;
    }

    int error = protectedCall(numArgs, 1, tracebackIndex);
    if (error) {
        if (tracebackIndex == 0) {
            if (!stoppedForBudget(m_state))
                CCLog("[LUA ERROR] %s", errorText(m_state));
            lua_pop(m_state, 1);
        } else {
            lua_pop(m_state, 2);
        }
        return 0;
    }

    int ret = 0;
    if (lua_isnumber(m_state, -1)) {
        ret = numberToInt(lua_tonumber(m_state, -1));
    } else if (lua_isboolean(m_state, -1)) {
        ret = lua_toboolean(m_state, -1);
    }
    lua_pop(m_state, 1);
    if (tracebackIndex)
        lua_pop(m_state, 1);
    return ret;
}

int CCLuaStack::executeFunctionByHandler(int nHandler, int numArgs)
{
    int ret = 0;
    if (pushFunctionByHandler(nHandler)) {
        if (numArgs > 0)
            lua_insert(m_state, -(numArgs + 1));
        ret = executeFunction(numArgs);
    }
    lua_settop(m_state, 0);
    return ret;
}

bool CCLuaStack::executeFunctionReturnArray(int nHandler, int numArgs, int numResults, CCArray* pResultArray)
{
    if (!pResultArray)
        return false;
    if (!pushFunctionByHandler(nHandler))
        return false;
    if (numArgs <= 0) {
        lua_settop(m_state, 0);
        return false;
    }
    lua_insert(m_state, -(numArgs + 1));
    int functionIndex = -(numArgs + 1);
    if (!lua_isfunction(m_state, functionIndex)) {
        CCLog("value at stack [%d] is not function", functionIndex);
        lua_settop(m_state, 0);
        return false;
    }
    int tracebackIndex = 0;
    pushRawGlobal(m_state, kTraceback);
    if (!lua_isfunction(m_state, -1)) {
        lua_pop(m_state, 1);
    } else {
        LuaScriptLimits::guardHandlerOnTop(m_state);
        lua_pushcclosure(m_state, logThenHandle, 1);
        lua_insert(m_state, functionIndex - 1);
        tracebackIndex = lua_gettop(m_state) - numArgs - 1;
    }

    int error = protectedCall(numArgs, numResults, tracebackIndex);
    if (error) {
        if (tracebackIndex == 0 && !stoppedForBudget(m_state))
            CCLog("[LUA ERROR] %s", errorText(m_state));
        lua_settop(m_state, 0);
        return false;
    }
    if (numResults <= 0) {
        lua_settop(m_state, 0);
        return false;
    }
    for (int i = 0; i < numResults; ++i) {
        switch (lua_type(m_state, -1)) {
        case LUA_TBOOLEAN:
            pResultArray->addObject(CCBool::create(lua_toboolean(m_state, -1) != 0));
            break;
        case LUA_TNUMBER:
            pResultArray->addObject(CCDouble::create(lua_tonumber(m_state, -1)));
            break;
        case LUA_TSTRING: {
            size_t length = 0;
            const char* text = lua_tolstring(m_state, -1, &length);
            pResultArray->addObject(CCString::create(std::string(text, length)));
            break;
        }
        case LUA_TUSERDATA:
            if (isEngineObject(m_state, -1)) {
                CCObject* object = static_cast<CCObject*>(*static_cast<void**>(lua_touserdata(m_state, -1)));
                if (object)
                    pResultArray->addObject(object);
            }
            break;
        default:
            break;
        }
        lua_pop(m_state, 1);
    }
    lua_settop(m_state, 0);
    return true;
}

int CCLuaStack::protectedCall(int numArgs, int numResults, int handlerIndex)
{
    LuaScriptLimits* limits = LuaScriptLimits::of(m_state);
    if (limits)
        limits->enterCall();
    ++m_callDepth;
    int status = lua_pcall(m_state, numArgs, numResults, handlerIndex);
    --m_callDepth;
    if (limits)
        limits->leaveCall(m_state);
    return status;
}

bool CCLuaStack::handleAssert(const char* msg)
{
    if (m_callDepth == 0)
        return false;
    lua_pushfstring(m_state, "ASSERT FAILED ON LUA EXECUTE: %s", msg ? msg : "unknown");
    lua_error(m_state);
    return true;
}

} // namespace engine
