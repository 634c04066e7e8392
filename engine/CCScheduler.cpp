#include "engine/CCScheduler.h"

#include <vector>

#include <uthash.h>
#include <utlist.h>

#include "engine/base/CCArray.h"
#include "engine/platform/CCCommon.h"
#include "engine/script_support/CCScriptSupport.h"
#include "engine/support/data_support/ccCArray.h"

namespace engine {

// One registration of a per-frame update, linked into the list of its
// priority class (the head's prev points to the tail).
struct _listEntry {
    _listEntry* prev;
    _listEntry* next;
    CCObject* target;
    int priority;
    bool paused;
    bool markedForDeletion;
};

// Update index: target -> its list and list entry. Holds a reference on the
// target.
struct _hashUpdateEntry {
    _listEntry** list;
    _listEntry* entry;
    CCObject* target;
    UT_hash_handle hh;
};

// Timer index: target -> its timers. Holds a reference on the target. The
// index is walked in the order in which targets were added.
struct _hashSelectorEntry {
    ccArray* timers;
    CCObject* target;
    unsigned int timerIndex;
    CCTimer* currentTimer;
    bool currentTimerSalvaged;
    bool paused;
    UT_hash_handle hh;
};

// ---------------------------------------------------------------------------
// CCTimer

CCTimer::CCTimer()
    : m_pTarget(nullptr)
    , m_fElapsed(-1)
    , m_bRunForever(false)
    , m_bUseDelay(false)
    , m_uTimesExecuted(0)
    , m_uRepeat(0)
    , m_fDelay(0)
    , m_fInterval(0)
    , m_pfnSelector(nullptr)
    , m_nScriptHandler(0)
    , m_pScheduler(nullptr)
{
}

CCTimer* CCTimer::timerWithScriptHandler(int nHandler, float fSeconds)
{
    CCTimer* timer = new CCTimer();
    timer->initWithScriptHandler(nHandler, fSeconds);
    timer->autorelease();
    return timer;
}

bool CCTimer::initWithScriptHandler(int nHandler, float fSeconds)
{
    m_nScriptHandler = nHandler;
    m_fElapsed = -1;
    m_fInterval = fSeconds;
    return true;
}

bool CCTimer::initWithTarget(CCObject* pTarget, SEL_SCHEDULE pfnSelector, float fSeconds, unsigned int nRepeat,
                             float fDelay)
{
    m_pTarget = pTarget;
    m_pfnSelector = pfnSelector;
    m_fElapsed = -1;
    m_fInterval = fSeconds;
    m_fDelay = fDelay;
    m_bUseDelay = fDelay > 0.0f;
    m_uRepeat = nRepeat;
    m_bRunForever = nRepeat == kCCRepeatForever;
    return true;
}

void CCTimer::fire()
{
    if (m_pTarget && m_pfnSelector) {
        (m_pTarget->*m_pfnSelector)(m_fElapsed);
    }
    if (m_nScriptHandler) {
        CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
        if (engine) {
            engine->executeSchedule(m_nScriptHandler, m_fElapsed, nullptr);
        }
    }
}

void CCTimer::update(float dt)
{
    if (m_fElapsed == -1) {
        // The first update only starts the timer.
        m_fElapsed = 0;
        m_uTimesExecuted = 0;
        return;
    }

    m_fElapsed += dt;
    if (m_bRunForever && !m_bUseDelay) {
        if (m_fElapsed >= m_fInterval) {
            fire();
            m_fElapsed = 0;
        }
        return;
    }

    if (m_bUseDelay) {
        if (m_fElapsed >= m_fDelay) {
            fire();
            // Time beyond the delay counts towards the first interval.
            m_fElapsed = m_fElapsed - m_fDelay;
            m_uTimesExecuted += 1;
            m_bUseDelay = false;
        }
    } else if (m_fElapsed >= m_fInterval) {
        fire();
        m_fElapsed = 0;
        m_uTimesExecuted += 1;
    }

    if (!m_bRunForever && m_uTimesExecuted > m_uRepeat && m_pScheduler) {
        // Only this timer goes: if the callback replaced it with a new timer
        // for the same selector, the new one stays.
        m_pScheduler->removeFinishedTimer(this);
    }
}

// ---------------------------------------------------------------------------
// CCScheduler

CCScheduler::CCScheduler()
    : m_fTimeScale(1.0f)
    , m_pUpdatesNegList(nullptr)
    , m_pUpdates0List(nullptr)
    , m_pUpdatesPosList(nullptr)
    , m_pHashForUpdates(nullptr)
    , m_pHashForTimers(nullptr)
    , m_pCurrentTarget(nullptr)
    , m_bCurrentTargetSalvaged(false)
    , m_bUpdateHashLocked(false)
    , m_pScriptHandlerEntries(nullptr)
{
}

CCScheduler::~CCScheduler()
{
    unscheduleAll();
    CC_SAFE_RELEASE_NULL(m_pScriptHandlerEntries);
}

void CCScheduler::removeHashElement(_hashSelectorEntry* pElement)
{
    ccArrayFree(pElement->timers);
    HASH_DEL(m_pHashForTimers, pElement);
    CCObject* target = pElement->target;
    delete pElement;
    // Last, so that whatever the target's destruction does finds the
    // scheduler consistent.
    target->release();
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE pfnSelector, CCObject* pTarget, float fInterval, bool bPaused)
{
    scheduleSelector(pfnSelector, pTarget, fInterval, kCCRepeatForever, 0.0f, bPaused);
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE pfnSelector, CCObject* pTarget, float fInterval,
                                   unsigned int repeat, float delay, bool bPaused)
{
    if (!pfnSelector || !pTarget) {
        CCLog("CCScheduler::scheduleSelector: %s is null; nothing scheduled", pTarget ? "selector" : "target");
        return;
    }

    _hashSelectorEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForTimers, &pTarget, element);
    if (!element) {
        element = new _hashSelectorEntry();
        element->target = pTarget;
        pTarget->retain();
        HASH_ADD_PTR(m_pHashForTimers, target, element);
        // A target that has an entry already keeps its own paused state.
        element->paused = bPaused;
    }

    if (!element->timers) {
        element->timers = ccArrayNew(10);
    } else {
        for (unsigned int i = 0; i < element->timers->num; ++i) {
            CCTimer* timer = static_cast<CCTimer*>(element->timers->arr[i]);
            if (timer->m_pfnSelector == pfnSelector) {
                timer->setInterval(fInterval);
                return;
            }
        }
    }

    CCTimer* timer = new CCTimer();
    timer->initWithTarget(pTarget, pfnSelector, fInterval, repeat, delay);
    timer->m_pScheduler = this;
    ccArrayAppendObjectWithResize(element->timers, timer);
    timer->release();
}

void CCScheduler::removeTimerAt(_hashSelectorEntry* pElement, unsigned int index)
{
    CCTimer* timer = static_cast<CCTimer*>(pElement->timers->arr[index]);
    if (timer == pElement->currentTimer && !pElement->currentTimerSalvaged) {
        // It is being updated right now and must outlive this call; the
        // update loop releases it when its update returns.
        timer->retain();
        pElement->currentTimerSalvaged = true;
    }
    ccArrayRemoveObjectAtIndex(pElement->timers, index, true);

    // Keep the walk in step: the timer that moved into the freed slot must
    // not be skipped. Unsigned wrap-around from 0 is undone by the loop's
    // increment.
    if (pElement->timerIndex >= index) {
        pElement->timerIndex--;
    }

    if (pElement->timers->num == 0) {
        if (m_pCurrentTarget == pElement) {
            m_bCurrentTargetSalvaged = true;
        } else {
            removeHashElement(pElement);
        }
    }
}

void CCScheduler::unscheduleSelector(SEL_SCHEDULE pfnSelector, CCObject* pTarget)
{
    if (!pfnSelector || !pTarget) {
        return;
    }
    _hashSelectorEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForTimers, &pTarget, element);
    if (!element) {
        return;
    }
    for (unsigned int i = 0; i < element->timers->num; ++i) {
        CCTimer* timer = static_cast<CCTimer*>(element->timers->arr[i]);
        if (timer->m_pfnSelector == pfnSelector) {
            removeTimerAt(element, i);
            return;
        }
    }
}

void CCScheduler::removeFinishedTimer(CCTimer* pTimer)
{
    CCObject* target = pTimer->m_pTarget;
    _hashSelectorEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForTimers, &target, element);
    if (!element) {
        return;
    }
    unsigned int index = ccArrayGetIndexOfObject(element->timers, pTimer);
    if (index != CC_INVALID_INDEX) {
        removeTimerAt(element, index);
    }
}

void CCScheduler::addUpdateIndexEntry(_listEntry** ppList, _listEntry* listElement)
{
    _hashUpdateEntry* hashElement = new _hashUpdateEntry();
    hashElement->target = listElement->target;
    hashElement->list = ppList;
    hashElement->entry = listElement;
    listElement->target->retain();
    HASH_ADD_PTR(m_pHashForUpdates, target, hashElement);
}

void CCScheduler::priorityIn(_listEntry** ppList, CCObject* pTarget, int nPriority, bool bPaused)
{
    _listEntry* listElement = new _listEntry();
    listElement->target = pTarget;
    listElement->priority = nPriority;
    listElement->paused = bPaused;
    listElement->markedForDeletion = false;

    // Before the first entry of a greater priority, else at the end; equal
    // priorities keep their registration order. The common case (not lower
    // than the tail) appends without a walk.
    _listEntry* head = *ppList;
    if (!head || head->prev->priority <= nPriority) {
        DL_APPEND(*ppList, listElement);
    } else {
        _listEntry* element = head;
        while (element && element->priority <= nPriority) {
            element = element->next;
        }
        DL_PREPEND_ELEM(*ppList, element, listElement);
    }
    addUpdateIndexEntry(ppList, listElement);
}

void CCScheduler::appendIn(_listEntry** ppList, CCObject* pTarget, bool bPaused)
{
    _listEntry* listElement = new _listEntry();
    listElement->target = pTarget;
    listElement->priority = 0;
    listElement->paused = bPaused;
    listElement->markedForDeletion = false;
    DL_APPEND(*ppList, listElement);
    addUpdateIndexEntry(ppList, listElement);
}

void CCScheduler::scheduleUpdateForTarget(CCObject* pTarget, int nPriority, bool bPaused)
{
    if (!pTarget) {
        CCLog("CCScheduler::scheduleUpdateForTarget: target is null; nothing scheduled");
        return;
    }
    _hashUpdateEntry* hashElement = nullptr;
    HASH_FIND_PTR(m_pHashForUpdates, &pTarget, hashElement);
    if (hashElement) {
        // Registered already (maybe marked for removal during this pass): it
        // stays, with its first priority and paused state.
        hashElement->entry->markedForDeletion = false;
        return;
    }

    if (nPriority == 0) {
        appendIn(&m_pUpdates0List, pTarget, bPaused);
    } else if (nPriority < 0) {
        priorityIn(&m_pUpdatesNegList, pTarget, nPriority, bPaused);
    } else {
        priorityIn(&m_pUpdatesPosList, pTarget, nPriority, bPaused);
    }
}

void CCScheduler::removeUpdateFromHash(_listEntry* entry)
{
    _hashUpdateEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForUpdates, &entry->target, element);
    if (!element) {
        return;
    }
    DL_DELETE(*element->list, element->entry);
    delete element->entry;

    CCObject* target = element->target;
    HASH_DEL(m_pHashForUpdates, element);
    delete element;
    target->release();
}

void CCScheduler::unscheduleUpdateForTarget(const CCObject* pTarget)
{
    if (!pTarget) {
        return;
    }
    _hashUpdateEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForUpdates, &pTarget, element);
    if (!element) {
        return;
    }
    if (m_bUpdateHashLocked) {
        // The lists are being walked: skip it now, take it out after the pass.
        element->entry->markedForDeletion = true;
    } else {
        removeUpdateFromHash(element->entry);
    }
}

void CCScheduler::removeAllTimersOfTarget(CCObject* pTarget)
{
    _hashSelectorEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForTimers, &pTarget, element);
    if (!element) {
        return;
    }
    if (element->currentTimer && !element->currentTimerSalvaged &&
        ccArrayContainsObject(element->timers, element->currentTimer)) {
        element->currentTimer->retain();
        element->currentTimerSalvaged = true;
    }
    ccArrayRemoveAllObjects(element->timers);
    if (m_pCurrentTarget == element) {
        m_bCurrentTargetSalvaged = true;
    } else {
        removeHashElement(element);
    }
}

void CCScheduler::unscheduleAllForTarget(CCObject* pTarget)
{
    if (!pTarget) {
        return;
    }
    // Whatever is released below, the target itself stays valid until this
    // call is done with it.
    pTarget->retain();
    removeAllTimersOfTarget(pTarget);
    unscheduleUpdateForTarget(pTarget);
    pTarget->release();
}

void CCScheduler::unscheduleAll()
{
    unscheduleAllWithMinPriority(kCCPrioritySystem);
}

void CCScheduler::unscheduleAllWithMinPriority(int nMinPriority)
{
    // The targets are gathered first and held until every entry is gone:
    // removing an entry releases its target, and a target's destructor may
    // unschedule other targets, entries a walk of the lists would step on.
    std::vector<CCObject*> timerTargets;
    std::vector<CCObject*> updateTargets;
    // Timers have no priority: all of them go. Only the timers: a target's
    // update is removed below by its own priority.
    for (_hashSelectorEntry* element = m_pHashForTimers; element != nullptr;
         element = static_cast<_hashSelectorEntry*>(element->hh.next)) {
        timerTargets.push_back(element->target);
    }
    _listEntry* entry;
    if (nMinPriority < 0) {
        DL_FOREACH(m_pUpdatesNegList, entry)
        {
            if (entry->priority >= nMinPriority) {
                updateTargets.push_back(entry->target);
            }
        }
    }
    if (nMinPriority <= 0) {
        DL_FOREACH(m_pUpdates0List, entry)
        {
            updateTargets.push_back(entry->target);
        }
    }
    DL_FOREACH(m_pUpdatesPosList, entry)
    {
        if (entry->priority >= nMinPriority) {
            updateTargets.push_back(entry->target);
        }
    }
    for (CCObject* target : timerTargets) {
        target->retain();
    }
    for (CCObject* target : updateTargets) {
        target->retain();
    }
    for (CCObject* target : timerTargets) {
        removeAllTimersOfTarget(target);
    }
    for (CCObject* target : updateTargets) {
        unscheduleUpdateForTarget(target);
    }
    for (CCObject* target : timerTargets) {
        target->release();
    }
    for (CCObject* target : updateTargets) {
        target->release();
    }

    if (m_pScriptHandlerEntries) {
        if (m_bUpdateHashLocked) {
            // A script timer may be running right now (this call can come
            // from its handler): mark them all; they leave the array at the
            // script-timer step of a pass and never fire again.
            CCObject* object = nullptr;
            CCARRAY_FOREACH(m_pScriptHandlerEntries, object)
            {
                static_cast<CCSchedulerScriptHandlerEntry*>(object)->markedForDeletion();
            }
        } else {
            m_pScriptHandlerEntries->removeAllObjects();
        }
    }
}

unsigned int CCScheduler::scheduleScriptFunc(unsigned int nHandler, float fInterval, bool bPaused)
{
    CCSchedulerScriptHandlerEntry* entry =
        CCSchedulerScriptHandlerEntry::create(static_cast<int>(nHandler), fInterval, bPaused);
    if (!m_pScriptHandlerEntries) {
        m_pScriptHandlerEntries = CCArray::createWithCapacity(20);
        m_pScriptHandlerEntries->retain();
    }
    m_pScriptHandlerEntries->addObject(entry);
    return static_cast<unsigned int>(entry->getEntryId());
}

void CCScheduler::unscheduleScriptEntry(unsigned int uScheduleScriptEntryID)
{
    if (!m_pScriptHandlerEntries) {
        return;
    }
    for (int i = static_cast<int>(m_pScriptHandlerEntries->count()) - 1; i >= 0; i--) {
        CCSchedulerScriptHandlerEntry* entry =
            static_cast<CCSchedulerScriptHandlerEntry*>(m_pScriptHandlerEntries->objectAtIndex(i));
        if (static_cast<unsigned int>(entry->getEntryId()) == uScheduleScriptEntryID) {
            entry->markedForDeletion();
            break;
        }
    }
}

namespace {

// Pauses or resumes the target's timers and its per-frame update, whichever
// of them it has.
void setTargetPaused(_hashSelectorEntry* timers, _hashUpdateEntry* updates, CCObject* pTarget, bool paused)
{
    if (!pTarget) {
        return;
    }
    _hashSelectorEntry* element = nullptr;
    HASH_FIND_PTR(timers, &pTarget, element);
    if (element) {
        element->paused = paused;
    }
    _hashUpdateEntry* elementUpdate = nullptr;
    HASH_FIND_PTR(updates, &pTarget, elementUpdate);
    if (elementUpdate) {
        elementUpdate->entry->paused = paused;
    }
}

} // namespace

void CCScheduler::pauseTarget(CCObject* pTarget)
{
    setTargetPaused(m_pHashForTimers, m_pHashForUpdates, pTarget, true);
}

void CCScheduler::resumeTarget(CCObject* pTarget)
{
    setTargetPaused(m_pHashForTimers, m_pHashForUpdates, pTarget, false);
}

void CCScheduler::update(float dt)
{
    m_bUpdateHashLocked = true;
    if (m_fTimeScale != 1.0f) {
        dt *= m_fTimeScale;
    }

    // 1. Per-frame updates. The next entry is taken before each call; entries
    //    removed during the pass are only marked, so it stays valid.
    _listEntry* entry;
    _listEntry* tmp;
    DL_FOREACH_SAFE(m_pUpdatesNegList, entry, tmp)
    {
        if (!entry->paused && !entry->markedForDeletion) {
            entry->target->update(dt);
        }
    }
    DL_FOREACH_SAFE(m_pUpdates0List, entry, tmp)
    {
        if (!entry->paused && !entry->markedForDeletion) {
            entry->target->update(dt);
        }
    }
    DL_FOREACH_SAFE(m_pUpdatesPosList, entry, tmp)
    {
        if (!entry->paused && !entry->markedForDeletion) {
            entry->target->update(dt);
        }
    }

    // 2. Selector timers, targets in the order they were added. The entry
    //    being run is never freed during its run (removeTimerAt defers that),
    //    and the timer count is re-read on every step.
    for (_hashSelectorEntry* elt = m_pHashForTimers; elt != nullptr;) {
        m_pCurrentTarget = elt;
        m_bCurrentTargetSalvaged = false;

        if (!elt->paused) {
            for (elt->timerIndex = 0; elt->timerIndex < elt->timers->num; ++elt->timerIndex) {
                elt->currentTimer = static_cast<CCTimer*>(elt->timers->arr[elt->timerIndex]);
                elt->currentTimerSalvaged = false;

                elt->currentTimer->update(dt);

                if (elt->currentTimerSalvaged) {
                    // Removed during its own update: it has done its last work.
                    elt->currentTimer->release();
                }
                elt->currentTimer = nullptr;
            }
        }

        _hashSelectorEntry* next = static_cast<_hashSelectorEntry*>(elt->hh.next);
        if (m_bCurrentTargetSalvaged && elt->timers->num == 0) {
            m_pCurrentTarget = nullptr;
            removeHashElement(elt);
        }
        elt = next;
    }
    m_pCurrentTarget = nullptr;

    // 3. Script timers, from the last to the first; entries appended during
    //    the pass wait for the next one. Marked entries leave here.
    if (m_pScriptHandlerEntries) {
        for (int i = static_cast<int>(m_pScriptHandlerEntries->count()) - 1; i >= 0; i--) {
            if (static_cast<unsigned int>(i) >= m_pScriptHandlerEntries->count()) {
                continue;
            }
            CCSchedulerScriptHandlerEntry* scriptEntry =
                static_cast<CCSchedulerScriptHandlerEntry*>(m_pScriptHandlerEntries->objectAtIndex(i));
            if (scriptEntry->isMarkedForDeletion()) {
                m_pScriptHandlerEntries->removeObjectAtIndex(i);
            } else if (!scriptEntry->isPaused()) {
                scriptEntry->getTimer()->update(dt);
            }
        }
    }

    // 4. Deferred removal of updates unscheduled during the pass.
    DL_FOREACH_SAFE(m_pUpdatesNegList, entry, tmp)
    {
        if (entry->markedForDeletion) {
            removeUpdateFromHash(entry);
        }
    }
    DL_FOREACH_SAFE(m_pUpdates0List, entry, tmp)
    {
        if (entry->markedForDeletion) {
            removeUpdateFromHash(entry);
        }
    }
    DL_FOREACH_SAFE(m_pUpdatesPosList, entry, tmp)
    {
        if (entry->markedForDeletion) {
            removeUpdateFromHash(entry);
        }
    }

    m_bUpdateHashLocked = false;
    m_pCurrentTarget = nullptr;
}

} // namespace engine
