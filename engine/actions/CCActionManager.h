#pragma once

// Runs the actions of every node. The director registers the manager with
// its scheduler at the lowest priority, so that actions are stepped before
// any other per-frame update.
//
// One record per target, found by the target's whole address and walked in
// the order the targets were first added; each holds the target's actions
// in the order they were added, a paused flag, and the state of the walk.
// Actions and targets may be added and removed at any time, also from
// inside an action's step: an action removed during its own step finishes
// that step before it is released (and is not stopped); a target whose last
// action goes away while the walk is inside it is dropped when the walk
// leaves it; a record deleted while the walk is elsewhere is never reached
// again. Only actions that end by themselves are stopped; the remove
// functions release without stopping.
//
// Main thread only.

#include "engine/base/CCObject.h"

namespace engine {

class CCAction;
class CCNode;
class CCSet;
struct _hashElement;

class CCActionManager : public CCObject {
public:
    CCActionManager();
    // Releases every action and target.
    ~CCActionManager() override;

    // Registers pAction on pTarget (both retained while registered; the
    // target's record is created with the given paused state when it has
    // none, an existing record keeps its own) and starts the action on the
    // target. A null action or target is refused with a log line.
    void addAction(CCAction* pAction, CCNode* pTarget, bool paused);
    void removeAllActions();
    // Nothing for a target without actions.
    void removeAllActionsFromTarget(CCObject* pTarget);
    // Found through the action's original target; nothing when absent.
    void removeAction(CCAction* pAction);
    // The first action of the target with that tag (the tag is compared bit
    // for bit, so -1 and 4294967295 are the same).
    void removeActionByTag(unsigned int tag, CCObject* pTarget);
    // Null when absent.
    CCAction* getActionByTag(unsigned int tag, CCObject* pTarget);
    // Paused actions count; 0 for a target without actions.
    unsigned int numberOfRunningActionsInTarget(CCObject* pTarget);

    // Set / clear the paused flag of the target's record, when it has one.
    void pauseTarget(CCObject* pTarget);
    void resumeTarget(CCObject* pTarget);
    // Pauses every target not yet paused; an autoreleased set of them.
    CCSet* pauseAllRunningActions();
    void resumeTargets(CCSet* targetsToResume);

    // Steps the actions of every target that is not paused.
    void update(float dt) override;

private:
    CCActionManager(const CCActionManager&) = delete;
    CCActionManager& operator=(const CCActionManager&) = delete;

    _hashElement* find(CCObject* pTarget) const;
    void removeActionAtIndex(unsigned int uIndex, _hashElement* pElement);
    void deleteHashElement(_hashElement* pElement);

    _hashElement* m_pTargets;
    _hashElement* m_pCurrentTarget;
    bool m_bCurrentTargetSalvaged;
    // The record the walk of update() goes to next; moved on when that
    // record is deleted meanwhile.
    _hashElement* m_pNextTarget;
};

} // namespace engine
