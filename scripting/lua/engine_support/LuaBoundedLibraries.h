#pragma once

// The library functions that can work long inside one call, replaced by
// versions whose work counts against the script budget (LuaScriptLimits):
// a call that runs out of time is stopped there with the budget's one log
// line, not after it returns.
//
// - string.find, string.match, string.gmatch, string.gsub: the patterns of
//   the language, matched by a matcher that counts its steps (every
//   position tried, every character a repetition or a balance scans) and
//   refuses patterns nested deeper than kMaxPatternDepth ("pattern too
//   complex") instead of running out of C stack; a plain find counts each
//   place it compares;
// - string.rep: the size of the result is known before it is built; a
//   count that would go past the scripts' memory cap is refused at once,
//   and an empty piece makes an empty result whatever the count;
// - table.concat: counts each element and byte it joins;
// - table.sort: a heap sort, n log n comparisons for any order of the
//   elements, each counted (and each byte of compared strings);
// - table.insert and table.remove: each element moved is counted.
// The string metatable's lookups reach the same functions, so method calls
// ("x"):rep(n) are bounded too.

#include <tolua++.h>

namespace engine {

class LuaBoundedLibraries {
public:
    static constexpr int kMaxPatternDepth = 200;

    static void open(lua_State* L);
};

} // namespace engine
