#include "scripting/lua/engine_support/LuaScriptLimits.h"

#include <cstdlib>

#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/support/data_support/ccCArray.h"
#include "engine/platform/CCCommon.h"

namespace engine {

namespace {

// pcall(f, ...) as the base library has it, except that a spent budget goes
// on to the caller.
int pcallPassingBudget(lua_State* L)
{
    luaL_checkany(L, 1);
    const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    LuaScriptLimits* limits = LuaScriptLimits::of(L);
    if (status != 0 && limits && limits->budgetSpent())
        return lua_error(L);
    lua_pushboolean(L, status == 0);
    lua_insert(L, 1);
    return lua_gettop(L);
}

// The message handler of a protected call (upvalue 1 the script's own). A
// call stopped for its budget skips it: the stop is raised from the count
// hook, where no hook runs, so the handler would run without a budget.
int handlerUnlessSpent(lua_State* L)
{
    LuaScriptLimits* limits = LuaScriptLimits::of(L);
    if (limits && limits->budgetSpent())
        return 1;
    lua_settop(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

// xpcall(f, handler), likewise.
int xpcallPassingBudget(lua_State* L)
{
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    LuaScriptLimits::guardHandlerOnTop(L);
    lua_insert(L, 1);
    const int status = lua_pcall(L, 0, LUA_MULTRET, 1);
    LuaScriptLimits* limits = LuaScriptLimits::of(L);
    if (status != 0 && limits && limits->budgetSpent())
        return lua_error(L);
    lua_pushboolean(L, status == 0);
    lua_replace(L, 1);
    return lua_gettop(L);
}

int collectEverything(lua_State* L)
{
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

} // namespace

lua_State* LuaScriptLimits::newState()
{
    LuaScriptLimits* limits = new LuaScriptLimits();
    lua_State* L = lua_newstate(allocate, limits);
    if (!L) {
        delete limits;
        CCLog("[LUA ERROR] the script state could not be created: out of memory");
        return nullptr;
    }
    lua_sethook(L, countInstructions, LUA_MASKCOUNT, kSlice);
    return L;
}

void LuaScriptLimits::closeState(lua_State* L)
{
    if (!L)
        return;
    LuaScriptLimits* limits = of(L);
    lua_close(L);
    delete limits;
}

LuaScriptLimits* LuaScriptLimits::of(lua_State* L)
{
    void* ud = nullptr;
    return lua_getallocf(L, &ud) == allocate ? static_cast<LuaScriptLimits*>(ud) : nullptr;
}

void LuaScriptLimits::openBudgetAwareCatchers(lua_State* L)
{
    lua_register(L, "pcall", pcallPassingBudget);
    lua_register(L, "xpcall", xpcallPassingBudget);
}

void LuaScriptLimits::guardHandlerOnTop(lua_State* L)
{
    lua_pushcclosure(L, handlerUnlessSpent, 1);
}

void LuaScriptLimits::chargeSteps(lua_State* L, unsigned long steps)
{
    LuaScriptLimits* limits = of(L);
    if (!limits || limits->m_depth == 0)
        return;
    limits->m_steps += steps;
    if (limits->m_steps < kStepsPerLook && !limits->m_spent)
        return;
    limits->m_steps = 0;
    limits->stopWhenOverTime(L);
}

bool LuaScriptLimits::overTime() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count() > m_timeBudget;
}

bool LuaScriptLimits::admitPrint(size_t bytes)
{
    if (m_depth == 0)
        return true;
    if (m_printed <= kPrintBytesPerCall && bytes <= kPrintBytesPerCall - m_printed) {
        m_printed += bytes;
        return true;
    }
    if (!m_printLogged) {
        m_printLogged = true;
        CCLog("[LUA ERROR] script print: more than %zu KiB printed in one call; the rest of its output is dropped",
              kPrintBytesPerCall >> 10);
    }
    return false;
}

bool LuaScriptLimits::spendWhenOverTime()
{
    if (!m_spent && overTime()) {
        m_spent = true;
        m_stopLogged = true;
        CCLog("[LUA ERROR] script stopped: it ran for more than %.1f seconds in one call", m_timeBudget);
    }
    return m_spent;
}

void LuaScriptLimits::stopWhenOverTime(lua_State* L)
{
    if (!spendWhenOverTime())
        return;
    lua_sethook(L, countInstructions, LUA_MASKCOUNT, 1);
    luaL_error(L, "%s", kStopMessage);
}

void LuaScriptLimits::enterCall()
{
    if (m_depth++ == 0) {
        m_steps = 0;
        m_stopLogged = false;
        m_used = 0;
        m_started = std::chrono::steady_clock::now();
        m_spent = false;
        m_capLogged = false;
        m_grownSinceLook = 0;
        m_printed = 0;
        m_printLogged = false;
    }
}

void LuaScriptLimits::leaveCall(lua_State* L)
{
    if (m_depth > 0 && --m_depth == 0) {
        if (m_spent) {
            m_spent = false;
            lua_sethook(L, countInstructions, LUA_MASKCOUNT, kSlice);
        }
        // A call refused by the cap leaves what it made lying up to the cap:
        // collected now, or the next call (whatever it is, however soon the
        // collector would have come) starts at the cap and is refused too.
        if (m_capLogged && lua_cpcall(L, collectEverything, nullptr) != 0)
            lua_pop(L, 1);
    }
}

void* LuaScriptLimits::allocate(void* ud, void* block, size_t oldSize, size_t newSize)
{
    LuaScriptLimits* limits = static_cast<LuaScriptLimits*>(ud);
    if (newSize == 0) {
        std::free(block);
        limits->m_inUse -= oldSize;
        return nullptr;
    }
    if (newSize > oldSize && limits->m_depth > 0) {
        if (!limits->fits(limits->m_inUse - oldSize + newSize))
            return nullptr;
        // Making a long string or table takes long for one instruction
        // (string.upper of many MiB, a concatenation): the clock is looked
        // at for every kBytesPerLook bytes made, so such instructions can
        // not run on for a whole slice.
        limits->m_grownSinceLook += newSize - oldSize;
        if (limits->m_grownSinceLook >= kBytesPerLook) {
            limits->m_grownSinceLook = 0;
            if (!limits->m_spent && limits->spendWhenOverTime())
                return nullptr;
        }
    }
    void* resized = std::realloc(block, newSize);
    if (resized)
        limits->m_inUse = limits->m_inUse - oldSize + newSize;
    return resized;
}

// What scripts may have made the engine hold: the texts of strings, the
// slots of arrays and the entries of dictionaries.
static size_t engineHeldBytes()
{
    return CCString::heldBytes() + ccArrayHeldBytes() + CCDictionary::heldBytes();
}

bool LuaScriptLimits::fits(size_t inUse)
{
    const size_t held = engineHeldBytes();
    if (inUse <= m_memoryCap && held <= m_memoryCap - inUse) {
        return true;
    }
    if (!m_capLogged) {
        m_capLogged = true;
        CCLog("[LUA ERROR] script refused memory: the scripts may hold %zu MiB and hold %zu MiB", m_memoryCap >> 20,
              (m_inUse + held) >> 20);
    }
    return false;
}

bool LuaScriptLimits::admitEngineMemory(size_t bytes)
{
    return m_depth == 0 || (bytes <= m_memoryCap && fits(m_inUse + bytes));
}

void LuaScriptLimits::countInstructions(lua_State* L, lua_Debug*)
{
    LuaScriptLimits* limits = of(L);
    if (!limits || limits->m_depth == 0)
        return;
    if (!limits->m_spent) {
        const int slice = lua_gethookcount(L);
        limits->m_used += slice;
        if (slice != kSlice)
            lua_sethook(L, countInstructions, LUA_MASKCOUNT, kSlice);
        if (limits->m_used > limits->m_budget) {
            limits->m_spent = true;
            limits->m_stopLogged = true;
            CCLog("[LUA ERROR] script stopped: it ran more than %lld instructions in one call", limits->m_budget);
        } else if (!limits->spendWhenOverTime()) {
            return;
        }
    }
    // From now on every instruction fails, in whatever function runs.
    lua_sethook(L, countInstructions, LUA_MASKCOUNT, 1);
    luaL_error(L, "%s", kStopMessage);
}

} // namespace engine
