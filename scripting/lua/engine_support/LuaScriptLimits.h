#pragma once

// The limits of the script state: a cap on the memory that scripts may hold
// and a budget of instructions and of time for each call that the host
// makes into scripts (time too, since one instruction may be a call of a
// slow library function). Scripts also come from the server, so neither a runaway loop nor
// a growing table may freeze or exhaust the client.
//
// Both limits hold inside calls that the stack counts (enterCall and
// leaveCall around each protected call); C++ code pushing values outside a
// call is never refused memory, so no allocation can fail where nothing
// would catch the error. A call that spends its budget is stopped with one
// log line; until the outermost call returns, every further instruction
// raises the same error, and the script functions that catch errors (pcall,
// xpcall, and coroutine.resume through LuaSandbox) pass it on, so no script
// can go on running.

#include <chrono>
#include <cstddef>

#include <tolua++.h>

namespace engine {

class LuaScriptLimits {
public:
    static constexpr size_t kDefaultMemoryCap = size_t(256) << 20;
    static constexpr long long kDefaultInstructionBudget = 100000000;
    static constexpr double kDefaultTimeBudgetSeconds = 2.0;
    // Instructions between two looks at the budget: a slice may hold that
    // many calls of library functions, each of which may take a while.
    static constexpr int kSlice = 1000;
    // Steps of library work (LuaBoundedLibraries) between two looks at the
    // clock.
    static constexpr unsigned long kStepsPerLook = 1ul << 14;
    // Bytes of script memory made between two looks at the clock.
    static constexpr size_t kBytesPerLook = size_t(1) << 20;
    // What print may write to the log in one call.
    static constexpr size_t kPrintBytesPerCall = size_t(256) << 10;

    // A new state whose memory and instructions these limits count; the
    // limits live as long as the state (closeState frees both).
    static lua_State* newState();
    static void closeState(lua_State* L);
    static LuaScriptLimits* of(lua_State* L);

    // Replaces pcall and xpcall by versions that pass a spent budget on
    // instead of catching it.
    static void openBudgetAwareCatchers(lua_State* L);

    // Replaces the message handler on top by one that is skipped once the
    // budget is spent (the stop is raised where no hook runs, so a handler
    // would run unbounded).
    static void guardHandlerOnTop(lua_State* L);

    // Library functions that work long without running instructions
    // (pattern matching, building long strings) count their steps here; the
    // time budget is looked at every kStepsPerLook steps, and a spent one
    // stops the call as the instruction hook does (with one log line).
    static void chargeSteps(lua_State* L, unsigned long steps);

    void enterCall();
    // Ends a call; after an outermost call that the cap refused, collects
    // what it left, so the next call starts where this one did.
    void leaveCall(lua_State* L);
    int depth() const { return m_depth; }
    bool budgetSpent() const { return m_spent; }
    // Since the outermost call began: whether a stop, or a refusal of the
    // memory cap, was logged.
    bool stopLogged() const { return m_stopLogged; }
    bool capLogged() const { return m_capLogged; }
    // The error that a stop raises.
    static constexpr const char* kStopMessage = "script stopped: it ran too long";

    // Whether the scripts may make the engine hold bytes more (the text of
    // a string object, array slots, dictionary entries): outside a call
    // always, inside one when the cap still holds, counting what the engine
    // holds so with the scripts' own memory. When not, logs as a refused
    // allocation does.
    bool admitEngineMemory(size_t bytes);

    // Whether a call may print that many bytes more: outside a call always,
    // inside one while it has printed less than kPrintBytesPerCall. The
    // first refusal of a call is logged.
    bool admitPrint(size_t bytes);

    void setMemoryCap(size_t bytes) { m_memoryCap = bytes; }
    size_t memoryCap() const { return m_memoryCap; }
    size_t memoryInUse() const { return m_inUse; }
    void setInstructionBudget(long long instructions) { m_budget = instructions; }
    long long instructionBudget() const { return m_budget; }
    void setTimeBudget(double seconds) { m_timeBudget = seconds; }

private:
    static void* allocate(void* ud, void* block, size_t oldSize, size_t newSize);
    static void countInstructions(lua_State* L, lua_Debug* ar);
    // Marks the call stopped once it has run past its time budget, logging
    // the stop the first time; whether the call is stopped.
    bool spendWhenOverTime();
    // Raises the stop when the time budget is spent (logs it the first time).
    void stopWhenOverTime(lua_State* L);
    bool overTime() const;
    // Whether inUse bytes of scripts' memory, with the engine's held texts,
    // fit the cap; logs the first refusal of a call.
    bool fits(size_t inUse);

    size_t m_memoryCap = kDefaultMemoryCap;
    size_t m_inUse = 0;
    bool m_capLogged = false;
    long long m_budget = kDefaultInstructionBudget;
    long long m_used = 0;
    double m_timeBudget = kDefaultTimeBudgetSeconds;
    std::chrono::steady_clock::time_point m_started;
    bool m_spent = false;
    bool m_stopLogged = false;
    unsigned long m_steps = 0;
    size_t m_grownSinceLook = 0;
    size_t m_printed = 0;
    bool m_printLogged = false;
    int m_depth = 0;
};

} // namespace engine
