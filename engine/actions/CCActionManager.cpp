#include "engine/actions/CCActionManager.h"

#include "engine/actions/CCAction.h"
#include "engine/base/CCArray.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformMacros.h"

namespace engine {

CCActionManager::CCActionManager()
    : m_pCurrentTarget(nullptr)
    , m_bLocked(false)
{
}

CCActionManager::~CCActionManager()
{
    removeAllActions();
    purgeDeadElements();
}

CCActionManager::Element* CCActionManager::find(CCObject* pTarget) const
{
    auto it = m_index.find(pTarget);
    return it == m_index.end() ? nullptr : it->second;
}

void CCActionManager::dropElement(Element* pElement)
{
    // Out of the lookup at once, so that a new action on the same target
    // gets a fresh entry; the memory waits until no walk can reach it.
    m_index.erase(pElement->target);
    pElement->dead = true;
    if (!m_bLocked) {
        purgeDeadElements();
    }
}

void CCActionManager::purgeDeadElements()
{
    // Releasing a target can destroy it, and a dying node removes its actions
    // here again: compact the list first and keep new drops waiting while the
    // releases run.
    const bool bWasLocked = m_bLocked;
    m_bLocked = true;
    bool bMore = true;
    while (bMore) {
        std::vector<Element*> dead;
        size_t kept = 0;
        for (size_t i = 0; i < m_elements.size(); ++i) {
            Element* e = m_elements[i];
            if (e->dead) {
                dead.push_back(e);
            } else {
                m_elements[kept++] = e;
            }
        }
        m_elements.resize(kept);
        for (Element* e : dead) {
            e->actions->release();
            e->target->release();
            delete e;
        }
        bMore = !bWasLocked && !dead.empty();
    }
    m_bLocked = bWasLocked;
}

void CCActionManager::deleteElementIfEmpty(Element* pElement)
{
    if (pElement->actions->count() == 0 && !pElement->dead) {
        if (m_pCurrentTarget == pElement) {
            // The walk is inside this target: it drops it on the way out.
            return;
        }
        dropElement(pElement);
    }
}

void CCActionManager::addAction(CCAction* pAction, CCNode* pTarget, bool paused)
{
    if (!pAction || !pTarget) {
        CCLog("CCActionManager::addAction: ignoring a null %s", pAction ? "target" : "action");
        return;
    }
    Element* pElement = find(pTarget);
    if (!pElement) {
        pElement = new Element{pTarget, new CCArray(4), -1, nullptr, false, paused, false};
        pTarget->retain();
        m_elements.push_back(pElement);
        m_index[pTarget] = pElement;
    }
    if (pElement->actions->containsObject(pAction)) {
        CCLog("CCActionManager::addAction: the action is already running on this target");
        return;
    }
    pElement->actions->addObject(pAction);
    pAction->startWithTarget(pTarget);
}

void CCActionManager::removeAllActions()
{
    std::vector<CCObject*> targets;
    targets.reserve(m_elements.size());
    for (Element* e : m_elements) {
        if (!e->dead) {
            targets.push_back(e->target);
        }
    }
    for (CCObject* pTarget : targets) {
        removeAllActionsFromTarget(pTarget);
    }
}

void CCActionManager::removeAllActionsFromTarget(CCObject* pTarget)
{
    if (!pTarget) {
        return;
    }
    Element* pElement = find(pTarget);
    if (!pElement) {
        return;
    }
    if (pElement->currentAction && pElement->actions->containsObject(pElement->currentAction) &&
        !pElement->currentActionSalvaged) {
        // The running action finishes its step before it goes.
        pElement->currentAction->retain();
        pElement->currentActionSalvaged = true;
    }
    pElement->actions->removeAllObjects();
    pElement->actionIndex = -1;
    deleteElementIfEmpty(pElement);
}

void CCActionManager::removeActionAtIndex(unsigned int uIndex, Element* pElement)
{
    CCAction* pAction = static_cast<CCAction*>(pElement->actions->objectAtIndex(uIndex));
    if (pAction == pElement->currentAction && !pElement->currentActionSalvaged) {
        pElement->currentAction->retain();
        pElement->currentActionSalvaged = true;
    }
    pElement->actions->removeObjectAtIndex(uIndex);
    // Keep the walk over this target's actions on the next one.
    if (static_cast<int>(uIndex) <= pElement->actionIndex) {
        pElement->actionIndex--;
    }
    deleteElementIfEmpty(pElement);
}

void CCActionManager::removeAction(CCAction* pAction)
{
    if (!pAction) {
        return;
    }
    Element* pElement = find(pAction->getOriginalTarget());
    if (!pElement) {
        return;
    }
    unsigned int i = pElement->actions->indexOfObject(pAction);
    if (i != CC_INVALID_INDEX) {
        removeActionAtIndex(i, pElement);
    }
}

void CCActionManager::removeActionByTag(unsigned int tag, CCObject* pTarget)
{
    Element* pElement = find(pTarget);
    if (!pElement) {
        return;
    }
    unsigned int count = pElement->actions->count();
    for (unsigned int i = 0; i < count; ++i) {
        CCAction* pAction = static_cast<CCAction*>(pElement->actions->objectAtIndex(i));
        if (pAction->getTag() == static_cast<int>(tag)) {
            removeActionAtIndex(i, pElement);
            return;
        }
    }
}

CCAction* CCActionManager::getActionByTag(unsigned int tag, CCObject* pTarget)
{
    Element* pElement = find(pTarget);
    if (!pElement) {
        return nullptr;
    }
    CCObject* pObj = nullptr;
    CCARRAY_FOREACH(pElement->actions, pObj)
    {
        CCAction* pAction = static_cast<CCAction*>(pObj);
        if (pAction->getTag() == static_cast<int>(tag)) {
            return pAction;
        }
    }
    return nullptr;
}

unsigned int CCActionManager::numberOfRunningActionsInTarget(CCObject* pTarget)
{
    Element* pElement = find(pTarget);
    return pElement ? pElement->actions->count() : 0;
}

void CCActionManager::pauseTarget(CCObject* pTarget)
{
    Element* pElement = find(pTarget);
    if (pElement) {
        pElement->paused = true;
    }
}

void CCActionManager::resumeTarget(CCObject* pTarget)
{
    Element* pElement = find(pTarget);
    if (pElement) {
        pElement->paused = false;
    }
}

void CCActionManager::update(float dt)
{
    const bool bOuter = !m_bLocked;
    m_bLocked = true;

    // Targets added during the walk are appended and reached in this frame.
    for (size_t i = 0; i < m_elements.size(); ++i) {
        Element* pElement = m_elements[i];
        if (pElement->dead) {
            continue;
        }
        m_pCurrentTarget = pElement;

        if (!pElement->paused) {
            for (pElement->actionIndex = 0; pElement->actionIndex < static_cast<int>(pElement->actions->count());
                 pElement->actionIndex++) {
                pElement->currentAction =
                    static_cast<CCAction*>(pElement->actions->objectAtIndex(pElement->actionIndex));
                if (!pElement->currentAction) {
                    continue;
                }
                pElement->currentActionSalvaged = false;

                pElement->currentAction->step(dt);

                if (pElement->currentActionSalvaged) {
                    // Removed during its own step: its last reference goes now.
                    pElement->currentAction->release();
                } else if (pElement->currentAction->isDone()) {
                    pElement->currentAction->stop();
                    CCAction* pAction = pElement->currentAction;
                    // Not the current action any more, so no salvage.
                    pElement->currentAction = nullptr;
                    removeAction(pAction);
                }
                pElement->currentAction = nullptr;
            }
        }

        m_pCurrentTarget = nullptr;
        if (pElement->actions->count() == 0 && !pElement->dead) {
            dropElement(pElement);
        }
    }

    if (bOuter) {
        m_bLocked = false;
        purgeDeadElements();
    }
}

} // namespace engine
