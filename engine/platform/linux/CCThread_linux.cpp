#include "engine/platform/CCThread.h"

namespace engine {

// Linux has no platform autorelease pool: engine objects made on a worker
// thread are owned explicitly. The marker keeps the calling pattern of a
// worker thread (create on the stack, make the pool, let it go at the end).
namespace {
char g_platformPoolMarker;
}

void CCThread::createAutoreleasePool()
{
    m_pAutoreleasePool = &g_platformPoolMarker;
}

CCThread::~CCThread()
{
    m_pAutoreleasePool = nullptr;
}

} // namespace engine
