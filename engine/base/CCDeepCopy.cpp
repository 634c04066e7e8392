/*
 * Keeps per-thread counters for the copy under way. Each CCDeepCopy raises the depth when built
 * and lowers it when destroyed, and the outermost scope resets the counters. Once the failure flag
 * is set it stays set for the rest of that copy, so every nested copyWithZone sees it through
 * holds().
 */
#include "engine/base/CCDeepCopy.h"

#include "engine/platform/CCCommon.h"

namespace engine {

namespace {

// The copy under way on this thread.
thread_local int t_copyDepth = 0;
thread_local size_t t_copiedObjects = 0;
thread_local bool t_copyFailed = false;
thread_local bool t_copyTooDeep = false;

} // namespace

CCDeepCopy::CCDeepCopy(const char* who)
    : m_who(who)
    , m_outermost(t_copyDepth == 0)
{
    if (m_outermost) {
        t_copiedObjects = 0;
        t_copyFailed = false;
        t_copyTooDeep = false;
    }
    // With kMaxDepth 64, the 65th nested scope marks the copy as failed and too deep.
    if (++t_copyDepth > kMaxDepth && !t_copyFailed) {
        t_copyFailed = true;
        t_copyTooDeep = true;
    }
}

CCDeepCopy::~CCDeepCopy()
{
    --t_copyDepth;
}

bool CCDeepCopy::holds() const
{
    return !t_copyFailed;
}

bool CCDeepCopy::countElement()
{
    if (!t_copyFailed && ++t_copiedObjects > kMaxObjects) {
        t_copyFailed = true;
    }
    return !t_copyFailed;
}

void CCDeepCopy::giveUp()
{
    // Only the outermost scope logs, so a failed copy produces a single line.
    if (!m_outermost) {
        return;
    }
    if (t_copyTooDeep) {
        CCLog("%s: not copied: its containers nest deeper than %d (a container that holds itself nests without end)",
              m_who, kMaxDepth);
    } else {
        CCLog("%s: not copied: a copy would make more than %zu objects", m_who, kMaxObjects);
    }
}

} // namespace engine
