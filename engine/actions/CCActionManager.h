#pragma once

// Runs the actions of every node. The director registers the manager with
// its scheduler at the lowest priority, so that actions are stepped before
// any other per-frame update. Targets keep their actions in the order they
// were added; a paused target's actions are not stepped.
//
// Actions and targets may be added and removed from inside an action's step:
// an action removed while it runs finishes its step before it is released,
// and a target whose last action goes away is dropped when the walk leaves
// it.
//
// Main thread only.

#include <unordered_map>
#include <vector>

#include "engine/base/CCObject.h"

namespace engine {

class CCAction;
class CCArray;
class CCNode;

class CCActionManager : public CCObject {
public:
    CCActionManager();
    // Releases every action and target.
    ~CCActionManager() override;

    // Registers pAction on pTarget (both retained while registered; the
    // target's entry is created with the given paused state when it has
    // none) and starts the action on the target. A null action or target, or
    // an action already running, is refused with a log line.
    void addAction(CCAction* pAction, CCNode* pTarget, bool paused);
    void removeAllActions();
    // Nothing for a target without actions.
    void removeAllActionsFromTarget(CCObject* pTarget);
    void removeAction(CCAction* pAction);
    // The first action of the target with that tag.
    void removeActionByTag(unsigned int tag, CCObject* pTarget);
    // Null when absent.
    CCAction* getActionByTag(unsigned int tag, CCObject* pTarget);
    // 0 for a target without actions.
    unsigned int numberOfRunningActionsInTarget(CCObject* pTarget);

    // Set / clear the paused flag of the target's entry, when it has one.
    void pauseTarget(CCObject* pTarget);
    void resumeTarget(CCObject* pTarget);

    // Steps the actions of every target that is not paused.
    void update(float dt) override;

private:
    CCActionManager(const CCActionManager&) = delete;
    CCActionManager& operator=(const CCActionManager&) = delete;

    struct Element {
        CCObject* target;
        CCArray* actions;
        int actionIndex;
        CCAction* currentAction;
        bool currentActionSalvaged;
        bool paused;
        // Dropped from the map; released when the walk is over.
        bool dead;
    };

    Element* find(CCObject* pTarget) const;
    void removeActionAtIndex(unsigned int uIndex, Element* pElement);
    void deleteElementIfEmpty(Element* pElement);
    void dropElement(Element* pElement);
    void purgeDeadElements();

    std::vector<Element*> m_elements;
    std::unordered_map<CCObject*, Element*> m_index;
    Element* m_pCurrentTarget;
    bool m_bLocked;
};

} // namespace engine
