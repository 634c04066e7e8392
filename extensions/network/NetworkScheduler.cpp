/*
 * Keeps one process-wide scheduler override, retained while set, and otherwise falls back to the
 * scheduler of a director that already exists.
 */
#include "extensions/network/NetworkScheduler.h"

#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"

namespace engine {
namespace extension {

namespace {
// Null means no override; otherwise this holds one reference.
CCScheduler* g_scheduler = nullptr;
}

void setNetworkScheduler(CCScheduler* scheduler)
{
    // Setting the current scheduler again changes nothing.
    if (scheduler == g_scheduler)
        return;
    if (scheduler)
        scheduler->retain();
    CCScheduler* previous = g_scheduler;
    g_scheduler = scheduler;
    if (previous)
        previous->release();
}

CCScheduler* getNetworkScheduler()
{
    if (g_scheduler)
        return g_scheduler;
    // Asking does not create a director; with none, the result is null.
    CCDirector* director = CCDirector::existingDirector();
    return director ? director->getScheduler() : nullptr;
}

} // namespace extension
} // namespace engine
