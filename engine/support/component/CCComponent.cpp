/*
 * Default behaviour for node components: each hook does nothing or answers true, so a subclass
 * overrides only the hooks it needs, while the owner pointer stays null until a container sets it.
 */
#include "engine/support/component/CCComponent.h"

namespace engine {

CCComponent::CCComponent()
    : m_pOwner(nullptr)
    , m_bEnabled(true)
{
}

CCComponent::~CCComponent() {}

bool CCComponent::init()
{
    return true;
}

void CCComponent::onEnter() {}

void CCComponent::onExit() {}

bool CCComponent::serialize(void* r)
{
    CC_UNUSED_PARAM(r);
    return true;
}

bool CCComponent::isEnabled() const
{
    return m_bEnabled;
}

void CCComponent::setEnabled(bool b)
{
    m_bEnabled = b;
}

void CCComponent::update(float delta)
{
    CC_UNUSED_PARAM(delta);
}

void CCComponent::setName(const char* pName)
{
    m_strName = pName ? pName : "";
}

} // namespace engine
