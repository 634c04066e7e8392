#include "extensions/network/NetworkScheduler.h"

#include "engine/CCScheduler.h"

namespace engine {
namespace extension {

namespace {
CCScheduler* g_scheduler = nullptr;
}

void setNetworkScheduler(CCScheduler* scheduler)
{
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
    return g_scheduler;
}

} // namespace extension
} // namespace engine
