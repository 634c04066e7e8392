/*
 * Keeps one node's components in a dictionary keyed by name and drives their lifecycle: add sets
 * the owner and calls onEnter, remove and removeAll call onExit and clear the owner, and visit
 * calls update on each. The dictionary is created on the first add, so every reader checks it for
 * null first. The owner's per-frame update is requested through process-wide hooks, and
 * m_bOwnerScheduled makes each container ask once until removeAll withdraws it.
 */
#include "engine/support/component/CCComponentContainer.h"

#include <vector>

#include "engine/base/CCDictionary.h"
#include "engine/platform/CCCommon.h"
#include "engine/support/component/CCComponent.h"

namespace engine {

namespace {

// Shared by all containers; both pointers are null until setOwnerHooks runs, and until then the
// two helpers below do nothing.
CCComponentOwnerHooks s_ownerHooks = {nullptr, nullptr};

void scheduleOwnerUpdate(CCNode* pOwner)
{
    if (pOwner && s_ownerHooks.scheduleUpdate) {
        s_ownerHooks.scheduleUpdate(pOwner);
    }
}

void unscheduleOwnerUpdate(CCNode* pOwner)
{
    if (pOwner && s_ownerHooks.unscheduleUpdate) {
        s_ownerHooks.unscheduleUpdate(pOwner);
    }
}

} // namespace

void CCComponentContainer::setOwnerHooks(const CCComponentOwnerHooks& hooks)
{
    s_ownerHooks = hooks;
}

CCComponentContainer::CCComponentContainer(CCNode* pNode)
    : m_pComponents(nullptr)
    , m_pOwner(pNode)
    , m_bOwnerScheduled(false)
{
}

CCComponentContainer::~CCComponentContainer()
{
    CC_SAFE_RELEASE_NULL(m_pComponents);
}

CCComponent* CCComponentContainer::get(const char* pName) const
{
    if (!pName || !m_pComponents) {
        return nullptr;
    }
    // The dictionary stores CCObject values, so the cast yields null for anything under pName that
    // is not a component.
    return dynamic_cast<CCComponent*>(m_pComponents->objectForKey(std::string(pName)));
}

bool CCComponentContainer::add(CCComponent* pCom)
{
    if (!pCom) {
        CCLog("CCComponentContainer::add: component is null; nothing added");
        return false;
    }
    if (!m_pComponents) {
        m_pComponents = new CCDictionary();
    }
    if (!m_bOwnerScheduled) {
        // From now on the owner's update visits the container: on the first
        // add, and again on the first add after removeAll stopped it.
        m_bOwnerScheduled = true;
        scheduleOwnerUpdate(m_pOwner);
    }
    if (m_pComponents->objectForKey(std::string(pCom->getName()))) {
        CCLog("CCComponentContainer::add: a component named \"%s\" is already attached; not added",
              pCom->getName());
        return false;
    }
    // The owner is set before onEnter so the component can reach its node from inside that call.
    pCom->setOwner(m_pOwner);
    m_pComponents->setObject(pCom, std::string(pCom->getName()));
    pCom->onEnter();
    return true;
}

bool CCComponentContainer::remove(const char* pName)
{
    CCComponent* com = get(pName);
    if (!com) {
        return false;
    }
    // Copy the key first: pName may be the component's own name.
    const std::string key(pName);
    // onExit runs while the owner is still set, before the dictionary drops the component.
    com->onExit();
    com->setOwner(nullptr);
    m_pComponents->removeObjectForKey(key);
    return true;
}

void CCComponentContainer::removeAll()
{
    if (!m_pComponents) {
        return;
    }
    // Takes the first element on each pass instead of iterating, because elements are removed
    // inside the loop; the retain keeps the object alive across its removal until onExit and
    // setOwner have run.
    while (CCDictElement* element = m_pComponents->firstElement()) {
        CCObject* object = element->getObject();
        object->retain();
        m_pComponents->removeObjectForElememt(element);
        if (CCComponent* com = dynamic_cast<CCComponent*>(object)) {
            com->onExit();
            com->setOwner(nullptr);
        }
        object->release();
    }
    m_bOwnerScheduled = false;
    unscheduleOwnerUpdate(m_pOwner);
}

void CCComponentContainer::visit(float fDelta)
{
    if (!m_pComponents || m_pComponents->count() == 0) {
        return;
    }
    // A component's update may remove components (its own or others'):
    // update a snapshot, skipping those detached meanwhile.
    std::vector<CCComponent*> components;
    components.reserve(m_pComponents->count());
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(m_pComponents, element)
    {
        if (CCComponent* com = dynamic_cast<CCComponent*>(element->getObject())) {
            com->retain();
            components.push_back(com);
        }
    }
    for (CCComponent* com : components) {
        if (holds(com)) {
            com->update(fDelta);
        }
        com->release();
    }
}

bool CCComponentContainer::holds(const CCComponent* pCom) const
{
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(m_pComponents, element)
    {
        if (element->getObject() == pCom) {
            return true;
        }
    }
    return false;
}

bool CCComponentContainer::isEmpty() const
{
    return !m_pComponents || m_pComponents->count() == 0;
}

} // namespace engine
