/*
 * Builds the table-only environment for code without trust and wraps chosen binding functions so
 * they refuse what such code may not do. open() records the main state and its thread, creates the
 * registry's retain counts and wraps tolua.cast, CCObject's retain, release and autorelease, every
 * CCUserDefault function ending in "ForKey", and coroutine.resume in guard closures. Only then
 * does it run the Lua builder, whose environment table and adopt function it stores in the
 * registry, and it installs the file checks. Each guard asks untrustedCodeRunning(), which walks
 * the main state's stack and the stack of each coroutine being resumed, looking for a Lua function
 * whose environment is that table. s_main, s_mainThread and s_resumed are shared by all of these
 * and cleared by close().
 */
#include "scripting/lua/engine_support/LuaSandbox.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <deque>
#include <memory>
#include <set>
#include <thread>
#include <typeinfo>
#include <vector>

#include "engine/base/CCObject.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "scripting/lua/engine_support/LuaBindingSeal.h"
#include "scripting/lua/engine_support/LuaScriptLimits.h"
#include "scripting/lua/tolua/tolua_ext.h"

namespace engine {

namespace {

// Registry keys: the environment table, the builder's adopt function, and a table from an object's
// m_uID to the number of retains code without trust still holds on it.
const char kEnvironment[] = "engine.sandbox.environment";
const char kAdopt[] = "engine.sandbox.adopt";
const char kRetains[] = "engine.sandbox.retains";

// untrustedCodeRunning() answers only on the thread that called open(), because these stacks
// belong to that thread.
lua_State* s_main = nullptr;
std::thread::id s_mainThread;
// The threads being resumed, innermost last.
std::vector<lua_State*> s_resumed;

// Builds the environment of code without trust; returns it and the function
// that adopts a function into it. Runs once, before any script, with the
// globals table, the name of the bundle's table and the seal's lock and
// isLocked.
const char kBuilder[] = R"lua(
local G, apiName, lock, isLocked = ...
local rawget, setfenv, setmetatable, type, error, tostring, pairs, ipairs =
    rawget, setfenv, setmetatable, type, error, tostring, pairs, ipairs
local loadstring, load = loadstring, load
local create, resume, yield, status, running =
    coroutine.create, coroutine.resume, coroutine.yield, coroutine.status, coroutine.running

local env = {}
local function adopt(f)
    local w = function(...) return f(...) end
    setfenv(w, env)
    return w
end

-- coroutine.wrap through the resume that knows which threads run.
local function pass(ok, ...)
    if ok then return ... end
    error((...), 0)
end
G.coroutine.wrap = function(f)
    local co = create(f)
    return function(...) return pass(resume(co, ...)) end
end
local wrap = G.coroutine.wrap

local function checkFunction(f, name)
    if type(f) ~= "function" then
        error("bad argument #1 to '" .. name .. "' (function expected)", 3)
    end
end
local function pick(from, names)
    local t = {}
    for _, name in ipairs(names) do t[name] = from[name] end
    return t
end

-- Plain Lua: a safe part of the base library, and copies of string, table,
-- math and the clock part of os (their functions are the bounded ones).
for _, name in ipairs({"assert", "error", "ipairs", "next", "pairs", "pcall", "xpcall", "select", "tonumber",
                       "tostring", "type", "unpack", "rawequal", "rawget", "rawset", "setmetatable",
                       "getmetatable", "_VERSION"}) do
    env[name] = G[name]
end
env.string = pick(string, {"byte", "char", "find", "format", "gmatch", "gsub", "len", "lower", "match", "rep",
                           "reverse", "sub", "upper"})
env.table = pick(table, {"concat", "insert", "maxn", "remove", "sort"})
env.math = {}
for name, value in pairs(math) do env.math[name] = value end
env.os = pick(os, {"time", "clock", "date", "difftime"})
env.coroutine = {
    create = function(f) checkFunction(f, "create") return create(adopt(f)) end,
    wrap = function(f) checkFunction(f, "wrap") return wrap(adopt(f)) end,
    resume = resume, yield = yield, status = status, running = running,
}
env.loadstring = function(text, name)
    local f, e = loadstring(text, name)
    if f then setfenv(f, env) end
    return f, e
end
env.load = function(reader, name)
    local f, e = load(reader, name)
    if f then setfenv(f, env) end
    return f, e
end
env._G = env

-- The bundle's table and every table reached through it are seen through
-- read-only views; bound classes are read-only already.
local views = setmetatable({}, {__mode = "kv"})
local function view(t)
    if type(t) ~= "table" or isLocked(t) then return t end
    local v = views[t]
    if v then return v end
    v = setmetatable({}, {
        __index = function(_, k) return view(t[k]) end,
        __newindex = function(_, k)
            error("the table handed to server code is read-only (field '" .. tostring(k) .. "')", 2)
        end,
        __metatable = false,
    })
    lock(v)
    views[t] = v
    return v
end

-- Names the code does not define are looked up in the bundle's table.
setmetatable(env, {
    __index = function(_, k)
        local api = rawget(G, apiName)
        if type(api) ~= "table" then return nil end
        if k == apiName then return view(api) end
        return view(api[k])
    end,
    __metatable = false,
})
return env, adopt
)lua";

// Handed to the builder as `lock`; seals each read-only view so that even rawset is refused on it.
int luaLock(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    LuaBindingSeal::lock(L, 1);
    return 0;
}

// The builder's `isLocked`: a table that is sealed already, such as a bound class, is handed over
// as it is, without a view.
int luaIsLocked(lua_State* L)
{
    lua_pushboolean(L, LuaBindingSeal::isLocked(L, 1));
    return 1;
}

// Pushes the function running at the record. Only a Lua function is tested, by comparing its
// environment with the stored one by identity. The pushes are popped in pairs, leaving the stack
// as it was.
bool isUntrustedFunction(lua_State* T, lua_Debug* ar)
{
    lua_getinfo(T, "f", ar);
    bool untrusted = false;
    if (lua_isfunction(T, -1) && !lua_iscfunction(T, -1)) {
        lua_getfenv(T, -1);
        lua_getfield(T, LUA_REGISTRYINDEX, kEnvironment);
        untrusted = lua_rawequal(T, -1, -2) != 0;
        lua_pop(T, 2);
    }
    lua_pop(T, 1);
    return untrusted;
}

// Walks from level 0, the running function, outward until lua_getstack runs out.
// isUntrustedFunction pushes at most three values.
bool stackHoldsUntrusted(lua_State* T)
{
    // A stack too full to look at is taken for one that holds such code.
    if (!lua_checkstack(T, 4))
        return true;
    lua_Debug ar;
    for (int level = 0; lua_getstack(T, level, &ar); ++level) {
        if (isUntrustedFunction(T, &ar))
            return true;
    }
    return false;
}

// coroutine.resume for every script: the library's own (upvalue 1), with
// the thread known while it runs, and a spent budget passed on.
int trackedResume(lua_State* L)
{
    // Puts the library's resume below the arguments. It pushes the thread onto s_resumed while it
    // runs, so the coroutine's frames are searched too. lua_pcall makes sure the pop happens
    // before any error is raised again.
    lua_State* co = lua_tothread(L, 1);
    luaL_argcheck(L, co != nullptr, 1, "coroutine expected");
    const int count = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    s_resumed.push_back(co);
    const int status = lua_pcall(L, count, LUA_MULTRET, 0);
    s_resumed.pop_back();
    if (status != 0)
        return lua_error(L);
    // When the budget is spent, a resume that returned false is turned back into an error, so the
    // coroutine cannot swallow the spent budget. For example, with (false, msg) on the stack,
    // settop(2) leaves msg on top and lua_error raises it.
    LuaScriptLimits* limits = LuaScriptLimits::of(L);
    if (limits && limits->budgetSpent() && lua_gettop(L) >= 2 && lua_isboolean(L, 1) && !lua_toboolean(L, 1)) {
        lua_settop(L, 2);
        return lua_error(L);
    }
    return lua_gettop(L);
}

// The type name of a userdata of the bindings, or null.
const char* boundTypeName(lua_State* L, int index)
{
    // tolua's registry maps a class metatable to its type name. The rawget replaces the metatable
    // with that name.
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index))
        return nullptr;
    lua_rawget(L, LUA_REGISTRYINDEX);
    const char* name = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
    lua_pop(L, 1); // the name stays alive in the registry
    return name;
}

// True when the bound type derives from the named one.
bool derivesFrom(lua_State* L, const char* type, const char* base)
{
    // registry.tolua_super maps a class metatable to a table of its base names set to true. The
    // stack ends balanced on every path: two values are pushed and two popped.
    lua_pushliteral(L, "tolua_super");
    lua_rawget(L, LUA_REGISTRYINDEX);
    luaL_getmetatable(L, type);
    bool derives = false;
    if (lua_istable(L, -2) && lua_istable(L, -1)) {
        lua_rawget(L, -2);
        if (lua_istable(L, -1)) {
            lua_getfield(L, -1, base);
            derives = lua_toboolean(L, -1) != 0;
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 2);
    return derives;
}

bool isA(lua_State* L, const char* type, const char* target)
{
    return std::strcmp(type, target) == 0 || derivesFrom(L, type, target);
}

// tolua keeps each bound class's metatable in the registry under its type name, so a table there
// means the name is bound.
bool isBoundTypeName(lua_State* L, const std::string& name)
{
    luaL_getmetatable(L, name.c_str());
    const bool bound = lua_istable(L, -1);
    lua_pop(L, 1);
    return bound;
}

// The name of the most derived bound class that the object really is: the
// object's own class or, when that is not bound, the nearest bound base.
std::string realBoundType(lua_State* L, const CCObject* object)
{
    // Breadth-first over the object's dynamic type and its bases through the Itanium ABI type_info
    // classes. The first type whose demangled name, stripped of its namespace, is bound wins. For
    // example, engine::CCSprite becomes "CCSprite". `seen` keeps a base shared along two paths
    // from being looked at twice. A type with no bound name anywhere gives an empty string.
    std::deque<const std::type_info*> open{&typeid(*object)};
    std::set<const std::type_info*> seen;
    while (!open.empty()) {
        const std::type_info* type = open.front();
        open.pop_front();
        if (!seen.insert(type).second)
            continue;
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                         std::free);
        if (status == 0 && demangled) {
            std::string name = demangled.get();
            const size_t colons = name.rfind("::");
            if (colons != std::string::npos)
                name.erase(0, colons + 2);
            if (isBoundTypeName(L, name))
                return name;
        }
        if (auto single = dynamic_cast<const abi::__si_class_type_info*>(type)) {
            open.push_back(single->__base_type);
        } else if (auto multiple = dynamic_cast<const abi::__vmi_class_type_info*>(type)) {
            for (unsigned int i = 0; i < multiple->__base_count; ++i)
                open.push_back(multiple->__base_info[i].__base_type);
        }
    }
    return std::string();
}

// tolua.cast(object, type) for every script (upvalue 1: the runtime's own).
// Only a real object of the bindings is cast; code without trust casts only
// to a type the object's own type derives from or, for engine objects, to
// one that the object really is.
int checkedCast(lua_State* L)
{
    // nil casts to nil, as with tolua's own cast.
    if (lua_isnil(L, 1)) {
        lua_pushnil(L);
        return 1;
    }
    const char* target = tolua_ext_checkname(L, 2);
    const char* type = boundTypeName(L, 1);
    if (!type)
        return luaL_error(L, "tolua.cast: argument 1 is a %s, not an object of the bindings", luaL_typename(L, 1));
    if (!isBoundTypeName(L, target))
        return luaL_error(L, "tolua.cast: '%s' is not a bound type", target);
    // tolua boxes a pointer, so the userdata's first word is the object. A null object skips the
    // checks.
    void* object = *static_cast<void**>(lua_touserdata(L, 1));
    bool refused = false;
    // Types that are related by their bound classes, and trusted code, pass unchecked. Otherwise
    // RTTI decides, for CCObject types only. For example, a CCNode that is really a CCSprite may
    // become a CCSprite, but a cast to CCLabelTTF is refused with "a CCSprite is no CCLabelTTF".
    if (object && !isA(L, type, target) && LuaSandbox::untrustedCodeRunning()) {
        const bool engineObjects = isA(L, type, "CCObject") && isA(L, target, "CCObject");
        const std::string real = engineObjects ? realBoundType(L, static_cast<CCObject*>(object)) : std::string();
        if (real.empty() || !isA(L, real.c_str(), target)) {
            // luaL_where(L, 1) prefixes the caller's position to the message.
            luaL_where(L, 1);
            lua_pushfstring(L, "tolua.cast: a %s is no %s", real.empty() ? type : real.c_str(), target);
            lua_concat(L, 2);
            refused = true;
        }
    }
    // Raised once the C++ objects above are gone: the error does not unwind
    // them.
    if (refused)
        return lua_error(L);
    // Trims the stack to the object and the type name, then slides the runtime's own cast below
    // them and calls it.
    lua_settop(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 2, 1);
    return 1;
}

// Kept as upvalue 2 of the guard closure, so the three functions share one guard.
enum CountChange { kRetain, kRelease, kAutorelease };

// CCObject's retain, release and autorelease (upvalue 1 the binding's own,
// upvalue 2 which). Code without trust releases an object only as often
// as it retained it, so the engine's own references stay.
int guardedCountChange(lua_State* L)
{
    // Values that are not bound objects, and trusted code, go straight to the binding's own
    // function.
    const char* type = boundTypeName(L, 1);
    if (!type || !LuaSandbox::untrustedCodeRunning())
        return tolua_ext_call_upvalue(L);
    CCObject* object = static_cast<CCObject*>(*static_cast<void**>(lua_touserdata(L, 1)));
    if (!object || !isA(L, type, "CCObject"))
        return tolua_ext_call_upvalue(L);
    // A missing entry reads as 0. An autorelease counts as a release. For example, retain twice
    // gives 2, and one release gives 1. A second release removes the entry, and a third is
    // refused.
    const int change = static_cast<int>(lua_tointeger(L, lua_upvalueindex(2)));
    lua_getfield(L, LUA_REGISTRYINDEX, kRetains);
    lua_pushnumber(L, static_cast<lua_Number>(object->m_uID));
    lua_rawget(L, -2);
    lua_Number retained = lua_tonumber(L, -1);
    lua_pop(L, 1);
    if (change == kRetain) {
        retained += 1;
    } else if (retained < 1) {
        return luaL_error(L, "%s refused: scripts sent by the server or downloaded release only what they retained",
                          change == kRelease ? "release" : "autorelease");
    } else {
        retained -= 1;
    }
    lua_pushnumber(L, static_cast<lua_Number>(object->m_uID));
    // A count of zero is stored as nil, so released objects leave no entry behind.
    if (retained > 0)
        lua_pushnumber(L, retained);
    else
        lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return tolua_ext_call_upvalue(L);
}

bool isSecretKey(const char* key)
{
    return std::strcmp(key, "account") == 0 || std::strcmp(key, "signstr") == 0;
}

// A CCUserDefault function of a key (upvalue 1 the binding's own): the
// login secret is out of reach of code without trust.
int guardedUserDefault(lua_State* L)
{
    // Only string keys are tested. The stack walk runs only when the key is one of the two secret
    // ones.
    if (lua_type(L, 2) == LUA_TSTRING && isSecretKey(lua_tostring(L, 2)) && LuaSandbox::untrustedCodeRunning())
        return luaL_error(L, "CCUserDefault: '%s' is not reachable from scripts sent by the server or downloaded",
                          lua_tostring(L, 2));
    return tolua_ext_call_upvalue(L);
}

// Replaces the C function table[field] with a closure of the guard over it
// (and the extra upvalue, when given).
void guard(lua_State* L, int table, const char* field, lua_CFunction guardFunction, int extra = -1)
{
    // A field that is not a C function is left alone, so a binding that is missing is skipped.
    // `table` must be an absolute index, since pushes move relative ones. The callers pass
    // lua_gettop.
    lua_getfield(L, table, field);
    if (!lua_iscfunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    int upvalues = 1;
    if (extra >= 0) {
        lua_pushinteger(L, extra);
        ++upvalues;
    }
    lua_pushcclosure(L, guardFunction, upvalues);
    lua_pushstring(L, field);
    lua_insert(L, -2);
    // The stack was holding the original, the optional extra value, the closure and then the name;
    // the insert puts the name below the closure, so rawset stores table[field] = closure.
    lua_rawset(L, table);
}

void pushGlobalTable(lua_State* L, const char* name)
{
    lua_pushstring(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
}

// Each block pops what it pushed and leaves the stack as it was.
void guardBindings(lua_State* L)
{
    pushGlobalTable(L, "tolua");
    if (lua_istable(L, -1))
        guard(L, lua_gettop(L), "cast", checkedCast);
    lua_pop(L, 1);

    luaL_getmetatable(L, "CCObject");
    if (lua_istable(L, -1)) {
        const int table = lua_gettop(L);
        guard(L, table, "retain", guardedCountChange, kRetain);
        guard(L, table, "release", guardedCountChange, kRelease);
        guard(L, table, "autorelease", guardedCountChange, kAutorelease);
    }
    lua_pop(L, 1);

    luaL_getmetatable(L, "CCUserDefault");
    if (lua_istable(L, -1)) {
        const int table = lua_gettop(L);
        // The names are collected first and wrapped after the traversal ends. The length test
        // requires more than the bare suffix, for example "getStringForKey".
        std::vector<std::string> names;
        lua_pushnil(L);
        while (lua_next(L, table)) {
            if (lua_type(L, -2) == LUA_TSTRING && lua_iscfunction(L, -1)) {
                const std::string name = lua_tostring(L, -2);
                if (name.size() > 6 && name.compare(name.size() - 6, 6, "ForKey") == 0)
                    names.push_back(name);
            }
            lua_pop(L, 1);
        }
        for (const std::string& name : names)
            guard(L, table, name.c_str(), guardedUserDefault);
    }
    lua_pop(L, 1);

    pushGlobalTable(L, "coroutine");
    if (lua_istable(L, -1))
        guard(L, lua_gettop(L), "resume", trackedResume);
    lua_pop(L, 1);
}

// Splits the name on '/' and looks for a part that is exactly "..". "a/../b" and ".." match, and
// "a..b" does not. `start <= size` also checks the empty part after a trailing slash.
bool hasParentPart(const std::string& name)
{
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// An empty prefix never matches, so an empty root path admits nothing.
bool startsWith(const std::string& text, const std::string& prefix)
{
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

// With the slash, a root of "/app" does not admit "/appdata/x".
std::string withSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// File names asked for while code without trust runs: absolute names only
// inside the bundle or the downloaded assets, no ".." anywhere.
bool mayOpenFile(const std::string& name)
{
    // Trusted code opens anything. Relative names pass when they have no ".." part.
    if (!LuaSandbox::untrustedCodeRunning())
        return true;
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const bool absolute = !name.empty() && name[0] == '/';
    if (!hasParentPart(name) &&
        (!absolute || startsWith(name, withSlash(files->getResourceRootPath())) ||
         startsWith(name, files->getWritablePath() + "assets/")))
        return true;
    CCLog("File '%s' refused: scripts sent by the server or downloaded read files of the bundle and the downloaded "
          "assets only, by names without '..'",
          name.c_str());
    return false;
}

bool mayChangeSearchPaths()
{
    if (!LuaSandbox::untrustedCodeRunning())
        return true;
    CCLog("Search paths not changed: scripts sent by the server or downloaded can not change them");
    return false;
}

} // namespace

// guardBindings must run before the builder, so that the `resume` captured by the builder, and the
// coroutine.wrap it sets, is the tracked one.
void LuaSandbox::open(lua_State* L)
{
    const int top = lua_gettop(L);
    s_main = L;
    s_mainThread = std::this_thread::get_id();
    s_resumed.clear();
    lua_newtable(L);
    lua_setfield(L, LUA_REGISTRYINDEX, kRetains);
    guardBindings(L);
    // The size leaves out the terminating zero. The builder is given four arguments and returns
    // the environment and adopt.
    bool built = luaL_loadbuffer(L, kBuilder, sizeof kBuilder - 1, "=sandbox") == 0;
    if (built) {
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        lua_pushstring(L, kApiTable);
        lua_pushcfunction(L, luaLock);
        lua_pushcfunction(L, luaIsLocked);
        built = lua_pcall(L, 4, 2, 0) == 0;
    }
    // On failure an empty environment is stored, so chunks loaded later find no globals at all.
    // The file checks are not installed in that case.
    if (!built) {
        CCLog("[LUA ERROR] the environment for server scripts could not be built: %s", lua_tostring(L, -1));
        lua_settop(L, top);
        // Without it nothing of the server may run: an empty environment.
        lua_newtable(L);
        lua_setfield(L, LUA_REGISTRYINDEX, kEnvironment);
        return;
    }
    // adopt is on top, so it is stored first; the environment follows.
    lua_setfield(L, LUA_REGISTRYINDEX, kAdopt);
    lua_setfield(L, LUA_REGISTRYINDEX, kEnvironment);
    lua_settop(L, top);
    CCFileUtils::setAccessChecks(mayOpenFile, mayChangeSearchPaths);
}

void LuaSandbox::close(lua_State* L)
{
    // Only the state that open() recorded is forgotten.
    if (s_main != L)
        return;
    CCFileUtils::setAccessChecks(nullptr, nullptr);
    s_main = nullptr;
    s_resumed.clear();
}

void LuaSandbox::pushEnvironment(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kEnvironment);
}

int LuaSandbox::loadUntrusted(lua_State* L, const char* bytes, size_t length, const char* chunkName)
{
    // The chunk is refused before it is compiled.
    if (isPrecompiled(bytes, length)) {
        lua_pushfstring(L, "%s: precompiled chunks are not accepted from the server or downloads", chunkName);
        return LUA_ERRSYNTAX;
    }
    const int status = luaL_loadbuffer(L, bytes, length, chunkName);
    if (status == 0)
        setEnvironmentOfTop(L);
    return status;
}

void LuaSandbox::setEnvironmentOfTop(lua_State* L)
{
    pushEnvironment(L);
    // lua_setfenv pops the table when it succeeds. When it returns 0, or the registry held no
    // table, the value left behind is popped here.
    if (!lua_istable(L, -1) || !lua_setfenv(L, -2))
        lua_pop(L, 1);
}

void LuaSandbox::pushAdopted(lua_State* L, int index)
{
    // A relative index is made absolute, because the two pushes below would shift it.
    // Pseudo-indices are kept. For example, -1 with a top of 5 becomes 5.
    if (index < 0 && index > LUA_REGISTRYINDEX)
        index = lua_gettop(L) + index + 1;
    lua_getfield(L, LUA_REGISTRYINDEX, kAdopt);
    lua_pushvalue(L, index);
    // The wrapper returned by adopt carries the environment, so while it is on a stack that call
    // counts as code without trust.
    lua_call(L, 1, 1);
}

bool LuaSandbox::untrustedCodeRunning()
{
    // Off the main thread, or before open(), the answer is false.
    if (!s_main || std::this_thread::get_id() != s_mainThread)
        return false;
    if (stackHoldsUntrusted(s_main))
        return true;
    for (lua_State* thread : s_resumed) {
        if (stackHoldsUntrusted(thread))
            return true;
    }
    return false;
}

bool LuaSandbox::isBundleFile(const std::string& fullPath)
{
    const std::string root = CCFileUtils::sharedFileUtils()->getResourceRootPath();
    if (root.empty() || fullPath.empty())
        return false;
    // realpath resolves links and extra slashes. A root or a file that does not exist gives false.
    std::unique_ptr<char, void (*)(void*)> realRoot(realpath(root.c_str(), nullptr), std::free);
    std::unique_ptr<char, void (*)(void*)> realFile(realpath(fullPath.c_str(), nullptr), std::free);
    if (!realRoot || !realFile)
        return false;
    return startsWith(realFile.get(), withSlash(realRoot.get()));
}

bool LuaSandbox::mayScriptsProbe(const std::string& name)
{
    if (name.empty() || hasParentPart(name))
        return false;
    // Relative names pass. Absolute ones must first lie, as text, under the bundle's root or
    // anywhere under the writable folder.
    if (name[0] != '/')
        return true;
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const std::string root = withSlash(files->getResourceRootPath());
    const std::string writable = withSlash(files->getWritablePath());
    if (!startsWith(name, root) && !startsWith(name, writable))
        return false;
    // Links are judged by where they lead.
    std::unique_ptr<char, void (*)(void*)> real(realpath(name.c_str(), nullptr), std::free);
    // A file that does not exist passes the textual check alone. An existing one must resolve
    // inside the resolved root or writable folder.
    if (!real)
        return true;
    for (const std::string& folder : {root, writable}) {
        std::unique_ptr<char, void (*)(void*)> realFolder(realpath(folder.c_str(), nullptr), std::free);
        if (realFolder && startsWith(real.get(), withSlash(realFolder.get())))
            return true;
    }
    return false;
}

bool LuaSandbox::isPrecompiled(const char* bytes, size_t length)
{
    // Only the first byte is compared, with the first byte of LUA_SIGNATURE. An empty buffer
    // counts as source.
    return length > 0 && bytes[0] == LUA_SIGNATURE[0];
}

} // namespace engine
