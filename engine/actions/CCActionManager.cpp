/*
 * Keeps one uthash record per target, keyed by the target pointer, each holding a ccArray of that
 * target's actions, and steps those arrays from update(). addAction creates a record when needed
 * and appends the action. The remove functions end in removeActionAtIndex or
 * removeAllActionsFromTarget, and both hand the final freeing of a record to deleteHashElement.
 * update() shares m_pCurrentTarget, m_bCurrentTargetSalvaged, m_pNextTarget and each record's
 * actionIndex, currentAction and salvage flag with those paths. That way a removal made during a
 * step defers deleting the record being walked and keeps the walk's position valid. The retain a
 * remover takes on a salvaged action is paired with the release update() makes once the step
 * returns.
 */
#include "engine/actions/CCActionManager.h"

#include <cstdlib>

#include <uthash.h>

#include "engine/actions/CCAction.h"
#include "engine/base/CCSet.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/support/data_support/ccCArray.h"

namespace engine {

// Created zeroed by calloc in addAction and freed only by deleteHashElement; the walk fields are
// meaningful only while update() is inside this record.
struct _hashElement {
    // Allocated with room for 4 on the first add and doubled when full; emptied arrays stay
    // allocated until the record itself goes.
    ccArray* actions;
    // The key: the target's whole address.
    CCObject* target;
    // Unsigned: a removal before the first action wraps it to the maximum,
    // and the walk's increment brings it back to 0.
    unsigned int actionIndex;
    // The action whose step() is running, null between steps; the removal paths compare against it
    // to decide whether to salvage.
    CCAction* currentAction;
    // Set when the running action was removed and retained by the remover; update() then releases
    // it instead of asking isDone().
    bool currentActionSalvaged;
    // Read only by update(); a paused target's actions stay registered, keep their place and still
    // count.
    bool paused;
    UT_hash_handle hh;
};

CCActionManager::CCActionManager()
    : m_pTargets(nullptr)
    , m_pCurrentTarget(nullptr)
    , m_bCurrentTargetSalvaged(false)
    , m_pNextTarget(nullptr)
{
}

CCActionManager::~CCActionManager()
{
    // Goes through removeAllActionsFromTarget for each target, so every record's target retain is
    // dropped and its memory freed.
    removeAllActions();
}

// HASH_FIND_PTR compares the pointer stored at &pTarget with each record's target field; an
// unknown or null target yields null.
_hashElement* CCActionManager::find(CCObject* pTarget) const
{
    _hashElement* pElement = nullptr;
    HASH_FIND_PTR(m_pTargets, &pTarget, pElement);
    return pElement;
}

void CCActionManager::deleteHashElement(_hashElement* pElement)
{
    // If update() was going to visit this record next, its successor in insertion order is taken
    // instead, so the walk never reaches freed memory.
    if (pElement == m_pNextTarget) {
        m_pNextTarget = static_cast<_hashElement*>(pElement->hh.next);
    }
    HASH_DEL(m_pTargets, pElement);
    // Out of the table before anything is released: a release can destroy
    // objects whose destructors call back into the manager.
    ccArray* actions = pElement->actions;
    CCObject* target = pElement->target;
    // Matches the calloc in addAction; the fields needed afterwards were copied out just above.
    free(pElement);
    if (actions) {
        // Every caller empties the array before calling here (removeAllActionsFromTarget clears
        // it, the others call only at zero entries), so only the storage goes.
        ccArrayFree(actions);
    }
    // Last, because this release may destroy the target; it balances the retain taken when the
    // record was created.
    target->release();
}

void CCActionManager::addAction(CCAction* pAction, CCNode* pTarget, bool paused)
{
    // When both are null the message names the action.
    if (!pAction || !pTarget) {
        CCLog("CCActionManager::addAction: ignoring a null %s", pAction ? "target" : "action");
        return;
    }
    _hashElement* pElement = find(pTarget);
    if (!pElement) {
        // calloc zeroes the record, so actions, actionIndex, currentAction and both flags start as
        // null, 0 and false.
        pElement = static_cast<_hashElement*>(calloc(1, sizeof(*pElement)));
        pElement->paused = paused;
        pTarget->retain();
        pElement->target = pTarget;
        // HASH_ADD_PTR keys on the target field, which must be set before the add.
        HASH_ADD_PTR(m_pTargets, target, pElement);
    }
    if (!pElement->actions) {
        pElement->actions = ccArrayNew(4);
    } else if (pElement->actions->num == pElement->actions->max) {
        // Grows before appending: a record already holding 4 actions gets room for 8 before the
        // fifth goes in.
        ccArrayDoubleCapacity(pElement->actions);
    }
    ccArrayAppendObject(pElement->actions, pAction);
    // Started right away, whether or not the record is paused; pausing only stops update() from
    // stepping it.
    pAction->startWithTarget(pTarget);
}

void CCActionManager::removeAllActions()
{
    for (_hashElement* pElement = m_pTargets; pElement;) {
        CCObject* pTarget = pElement->target;
        // The successor is read before the removal, because removeAllActionsFromTarget may free
        // the current record.
        pElement = static_cast<_hashElement*>(pElement->hh.next);
        removeAllActionsFromTarget(pTarget);
    }
}

void CCActionManager::removeAllActionsFromTarget(CCObject* pTarget)
{
    if (!pTarget) {
        return;
    }
    _hashElement* pElement = find(pTarget);
    if (!pElement) {
        return;
    }
    // Only an action that is running and still registered is salvaged, and one already salvaged is
    // not retained a second time.
    if (pElement->currentAction && !pElement->currentActionSalvaged &&
        ccArrayContainsObject(pElement->actions, pElement->currentAction)) {
        // The running action finishes its step before it goes.
        pElement->currentAction->retain();
        pElement->currentActionSalvaged = true;
    }
    // Empties the array but keeps it allocated; the record itself goes now, or later if update()
    // is inside it.
    ccArrayRemoveAllObjects(pElement->actions);
    if (m_pCurrentTarget == pElement) {
        // update() deletes the record when it leaves it, and only if no action was added to it in
        // the meantime.
        m_bCurrentTargetSalvaged = true;
    } else {
        deleteHashElement(pElement);
    }
}

void CCActionManager::removeActionAtIndex(unsigned int uIndex, _hashElement* pElement)
{
    // uIndex must be below actions->num; both callers pass an index they have just found in this
    // array.
    CCAction* pAction = static_cast<CCAction*>(pElement->actions->arr[uIndex]);
    if (pAction == pElement->currentAction && !pElement->currentActionSalvaged) {
        pElement->currentAction->retain();
        pElement->currentActionSalvaged = true;
    }
    // The true argument releases the action; later entries shift down by one.
    ccArrayRemoveObjectAtIndex(pElement->actions, uIndex, true);
    // Keep the walk over this target's actions on the next one.
    if (pElement->actionIndex >= uIndex) {
        // Example: the walk is at index 2 and index 1 is removed; actionIndex becomes 1 and the
        // loop's increment lands on 2, the entry that moved down from 3. Removing the running
        // entry itself works the same way.
        pElement->actionIndex--;
    }
    // An emptied record is dropped at once, or after update() leaves it.
    if (pElement->actions->num == 0) {
        if (m_pCurrentTarget == pElement) {
            m_bCurrentTargetSalvaged = true;
        } else {
            deleteHashElement(pElement);
        }
    }
}

void CCActionManager::removeAction(CCAction* pAction)
{
    if (!pAction) {
        return;
    }
    // Only the record of the action's original target is searched.
    _hashElement* pElement = find(pAction->getOriginalTarget());
    if (!pElement || !pElement->actions) {
        return;
    }
    // A linear search by identity; CC_INVALID_INDEX when the action is not in this target's array.
    unsigned int i = ccArrayGetIndexOfObject(pElement->actions, pAction);
    if (i != CC_INVALID_INDEX) {
        removeActionAtIndex(i, pElement);
    }
}

void CCActionManager::removeActionByTag(unsigned int tag, CCObject* pTarget)
{
    _hashElement* pElement = find(pTarget);
    if (!pElement || !pElement->actions) {
        return;
    }
    for (unsigned int i = 0; i < pElement->actions->num; ++i) {
        CCAction* pAction = static_cast<CCAction*>(pElement->actions->arr[i]);
        // Stops after the first match, because the removal shifts the array and may free the
        // record that the loop is reading.
        if (static_cast<unsigned int>(pAction->getTag()) == tag && pAction->getOriginalTarget() == pTarget) {
            removeActionAtIndex(i, pElement);
            return;
        }
    }
}

CCAction* CCActionManager::getActionByTag(unsigned int tag, CCObject* pTarget)
{
    _hashElement* pElement = find(pTarget);
    if (!pElement || !pElement->actions) {
        return nullptr;
    }
    for (unsigned int i = 0; i < pElement->actions->num; ++i) {
        CCAction* pAction = static_cast<CCAction*>(pElement->actions->arr[i]);
        // Unlike removeActionByTag, the action's original target is not compared here.
        if (static_cast<unsigned int>(pAction->getTag()) == tag) {
            return pAction;
        }
    }
    return nullptr;
}

unsigned int CCActionManager::numberOfRunningActionsInTarget(CCObject* pTarget)
{
    _hashElement* pElement = find(pTarget);
    // A record left empty while update() is inside it still exists and gives 0.
    return pElement && pElement->actions ? pElement->actions->num : 0;
}

void CCActionManager::pauseTarget(CCObject* pTarget)
{
    if (_hashElement* pElement = find(pTarget)) {
        pElement->paused = true;
    }
}

void CCActionManager::resumeTarget(CCObject* pTarget)
{
    if (_hashElement* pElement = find(pTarget)) {
        pElement->paused = false;
    }
}

CCSet* CCActionManager::pauseAllRunningActions()
{
    CCSet* idsWithActions = CCSet::create();
    // Targets already paused are left out, so resumeTargets on the returned set does not resume
    // what was paused before this call.
    for (_hashElement* pElement = m_pTargets; pElement; pElement = static_cast<_hashElement*>(pElement->hh.next)) {
        if (!pElement->paused) {
            pElement->paused = true;
            idsWithActions->addObject(pElement->target);
        }
    }
    return idsWithActions;
}

void CCActionManager::resumeTargets(CCSet* targetsToResume)
{
    if (!targetsToResume) {
        return;
    }
    for (CCSetIterator it = targetsToResume->begin(); it != targetsToResume->end(); ++it) {
        // A target in the set that has no record is passed over by resumeTarget.
        resumeTarget(*it);
    }
}

void CCActionManager::update(float dt)
{
    // A walk started from inside an action's step (an action that ticks
    // the manager) would lose the outer walk's place; it is refused.
    if (m_pCurrentTarget) {
        CCLog("CCActionManager::update: called again from inside an action's step; ignored");
        return;
    }
    // The next record comes from m_pNextTarget, set near the end of each pass and moved on by
    // deleteHashElement when that record goes.
    for (_hashElement* pElement = m_pTargets; pElement; pElement = m_pNextTarget) {
        m_pCurrentTarget = pElement;
        // Cleared for each target; a removal that empties this record during its walk sets it
        // instead of deleting the record.
        m_bCurrentTargetSalvaged = false;

        // A paused record still becomes the current target, and can still be deleted below if it
        // was emptied meanwhile.
        if (!pElement->paused && pElement->actions) {
            // actions->num is read again on each pass, so actions appended during a step are
            // stepped in the same frame.
            for (pElement->actionIndex = 0; pElement->actionIndex < pElement->actions->num;
                 pElement->actionIndex++) {
                pElement->currentAction = static_cast<CCAction*>(pElement->actions->arr[pElement->actionIndex]);
                if (!pElement->currentAction) {
                    continue;
                }
                // Reset before each step, so only a removal made during this step counts.
                pElement->currentActionSalvaged = false;

                // The step may add or remove actions or targets, this action and this record
                // included.
                pElement->currentAction->step(dt);

                if (pElement->currentActionSalvaged) {
                    // Removed during its own step: its last reference goes now.
                    pElement->currentAction->release();
                } else if (pElement->currentAction->isDone()) {
                    // Only an action that ended by itself is stopped; the remove functions never
                    // call stop().
                    pElement->currentAction->stop();
                    CCAction* pAction = pElement->currentAction;
                    // Not the current action any more, so no salvage.
                    pElement->currentAction = nullptr;
                    // Found again by identity, so an entry that moved during the step is still
                    // removed.
                    removeAction(pAction);
                }
                // Between steps there is no current action, so a removal made outside a step never
                // salvages.
                pElement->currentAction = nullptr;
            }
        }

        // Read after the walk of this target: records deleted meanwhile
        // have moved it on.
        m_pNextTarget = static_cast<_hashElement*>(pElement->hh.next);
        // Cleared before the deferred delete, so the removal paths stop treating this record as
        // the one being walked.
        m_pCurrentTarget = nullptr;
        // Deleted only if still empty: actions added to this target after it was emptied keep the
        // record alive.
        if (m_bCurrentTargetSalvaged && (!pElement->actions || pElement->actions->num == 0)) {
            deleteHashElement(pElement);
        }
    }
    // Leaves no stale pointer for deleteHashElement to compare against once the walk is over.
    m_pNextTarget = nullptr;
}

} // namespace engine
