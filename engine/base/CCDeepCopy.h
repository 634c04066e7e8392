#pragma once

// Bounds on deep copies of containers. An array's copy copies each element
// and a dictionary's each value; containers may hold each other, and even
// themselves, so a copy could recurse without end or make 2^n objects out of
// n nested containers. Each container's copyWithZone opens a scope; past
// kMaxDepth nested containers or kMaxObjects copied elements the whole copy
// is abandoned (the outermost copy returns null, logged once).

#include <cstddef>

namespace engine {

class CCDeepCopy {
public:
    static constexpr int kMaxDepth = 64;
    static constexpr size_t kMaxObjects = size_t(1) << 20;

    explicit CCDeepCopy(const char* who);
    ~CCDeepCopy();
    CCDeepCopy(const CCDeepCopy&) = delete;
    CCDeepCopy& operator=(const CCDeepCopy&) = delete;

    // False once the copy under way went past a bound: stop and give up.
    bool holds() const;
    // Counts one element about to be copied; false past the bound.
    bool countElement();
    // For the container's copy when the copy went past a bound: logs once,
    // for the outermost copy.
    void giveUp();

private:
    const char* m_who;
    bool m_outermost;
};

} // namespace engine
