#include "engine/platform/CCDirectorCaller.h"

#include <cmath>

namespace engine {

namespace {

CCDirectorCaller* s_sharedCaller = nullptr;
CCDisplayLinkTarget* s_target = nullptr;
// Set while the target runs; a destroy() then only detaches the instance,
// which is deleted once the call has returned.
bool s_inTargetCall = false;
CCDirectorCaller* s_detached = nullptr;

} // namespace

CCDirectorCaller* CCDirectorCaller::sharedDirectorCaller()
{
    if (!s_sharedCaller) {
        s_sharedCaller = new CCDirectorCaller();
    }
    return s_sharedCaller;
}

CCDirectorCaller* CCDirectorCaller::existingDirectorCaller()
{
    return s_sharedCaller;
}

void CCDirectorCaller::destroy()
{
    if (!s_sharedCaller) {
        return;
    }
    if (s_inTargetCall && !s_detached) {
        s_sharedCaller->m_linked = false;
        s_detached = s_sharedCaller;
        s_sharedCaller = nullptr;
        return;
    }
    delete s_sharedCaller;
    s_sharedCaller = nullptr;
}

void CCDirectorCaller::setTarget(CCDisplayLinkTarget* target)
{
    s_target = target;
}

CCDisplayLinkTarget* CCDirectorCaller::getTarget()
{
    return s_target;
}

void CCDirectorCaller::startMainLoop()
{
    // A new link starts counting afresh, as a newly attached link waits a
    // whole interval for its first call.
    m_linked = true;
    m_refreshesSinceFrame = 0;
}

void CCDirectorCaller::setAnimationInterval(double seconds)
{
    m_linked = false;
    // The small allowance keeps intervals such as 1/60 s, whose product with
    // 60 lands a rounding step below a whole number, at that number.
    m_interval = static_cast<int>(std::floor(seconds * kRefreshRate + 1e-9));
    startMainLoop();
}

bool CCDirectorCaller::onRefresh(unsigned int refreshes)
{
    if (!m_linked || refreshes == 0) {
        return false;
    }
    const unsigned int interval = m_interval < 1 ? 1u : static_cast<unsigned int>(m_interval);
    m_refreshesSinceFrame += refreshes;
    if (m_refreshesSinceFrame < interval) {
        return false;
    }
    m_refreshesSinceFrame = 0;
    ++m_frames;
    if (s_target) {
        s_inTargetCall = true;
        s_target->mainLoop();
        s_inTargetCall = false;
        if (s_detached == this) {
            // Destroyed during the call: release it now that it returned.
            s_detached = nullptr;
            delete this;
        }
    }
    return true;
}

} // namespace engine
