#pragma once

// The scheduler drives all time-based work. Once per frame its owner calls
// update(dt); the scheduler then calls, in this order:
//   1. the per-frame update(dt) of registered targets, negative priorities
//      first (ascending), then priority 0 (in registration order), then
//      positive priorities (ascending);
//   2. the selector timers of every target, targets in the order they were
//      first added;
//   3. the script timers, newest first.
// Targets, timers and script timers may be added and removed from inside the
// callbacks the scheduler is running; removals that would invalidate the walk
// in progress are deferred until it is safe.
//
// Main thread only.

#include <climits>

#include "engine/base/CCObject.h"

namespace engine {

class CCArray;
class CCScheduler;

// Repeat count of a timer that runs until it is unscheduled.
static const unsigned int kCCRepeatForever = UINT_MAX - 1;

// The lowest update priority, used by the action manager so that actions are
// stepped before any other update.
static const int kCCPrioritySystem = INT_MIN;
// The lowest priority other updates should use.
static const int kCCPriorityNonSystemMin = kCCPrioritySystem + 1;

// One selector timer (target and member function) or one script timer
// (script handler, no target).
class CCTimer : public CCObject {
public:
    // Everything zero except the elapsed time, -1 (not started).
    CCTimer();

    // A new autoreleased script timer.
    static CCTimer* timerWithScriptHandler(int nHandler, float fSeconds);

    // A selector timer: pfnSelector on pTarget (not retained) every fSeconds
    // (0: every frame), nRepeat calls after the first one (kCCRepeatForever:
    // no end), the first call fDelay seconds after the timer starts (0: no
    // delay). Returns true.
    bool initWithTarget(CCObject* pTarget, SEL_SCHEDULE pfnSelector, float fSeconds, unsigned int nRepeat,
                        float fDelay);
    // A script timer: the handler is called through the installed script
    // engine every fSeconds. Returns true.
    bool initWithScriptHandler(int nHandler, float fSeconds);

    float getInterval() const { return m_fInterval; }
    void setInterval(float fInterval) { m_fInterval = fInterval; }
    SEL_SCHEDULE getSelector() const { return m_pfnSelector; }
    CCObject* getTarget() const { return m_pTarget; }
    int getScriptHandler() const { return m_nScriptHandler; }

    // Advances the timer by dt and fires it when due. The first update only
    // starts the timer. Time beyond the interval is dropped at every call (no
    // catch-up); time beyond the initial delay is kept. A timer with a finite
    // repeat count removes itself from its scheduler after its last call.
    void update(float dt) override;

private:
    friend class CCScheduler;

    void fire();

    CCObject* m_pTarget;
    float m_fElapsed;
    bool m_bRunForever;
    bool m_bUseDelay;
    unsigned int m_uTimesExecuted;
    unsigned int m_uRepeat;
    float m_fDelay;
    float m_fInterval;
    SEL_SCHEDULE m_pfnSelector;
    int m_nScriptHandler;
    // The scheduler that holds this timer (set when it is scheduled), from
    // which the timer removes itself after its last repeat.
    CCScheduler* m_pScheduler;
};

struct _listEntry;
struct _hashSelectorEntry;
struct _hashUpdateEntry;

class CCScheduler : public CCObject {
public:
    CCScheduler();
    // Unschedules everything (releasing every target) and releases the script
    // timers.
    ~CCScheduler() override;

    // Every delta time is multiplied by the time scale (1 at construction).
    float getTimeScale() const { return m_fTimeScale; }
    void setTimeScale(float fTimeScale) { m_fTimeScale = fTimeScale; }

    // The owner's per-frame call.
    void update(float dt) override;

    // Schedules pfnSelector on pTarget (retained while it has timers). A
    // selector already scheduled on the target only gets the new interval;
    // the paused flag only applies to a target that had no timers.
    void scheduleSelector(SEL_SCHEDULE pfnSelector, CCObject* pTarget, float fInterval, unsigned int repeat,
                          float delay, bool bPaused);
    // The same, repeating forever with no delay.
    void scheduleSelector(SEL_SCHEDULE pfnSelector, CCObject* pTarget, float fInterval, bool bPaused);
    // Calls pTarget->update(dt) every frame (pTarget retained while it is
    // registered). A target registered already keeps its priority and
    // paused state.
    void scheduleUpdateForTarget(CCObject* pTarget, int nPriority, bool bPaused);

    // Null targets and selectors are ignored by every unschedule operation.
    void unscheduleSelector(SEL_SCHEDULE pfnSelector, CCObject* pTarget);
    void unscheduleUpdateForTarget(const CCObject* pTarget);
    // The target's timers and its update.
    void unscheduleAllForTarget(CCObject* pTarget);
    // Every timer, every script timer and every update, the action manager's
    // included.
    void unscheduleAll();
    // Every timer, every script timer, and the updates whose priority is at
    // or above nMinPriority.
    void unscheduleAllWithMinPriority(int nMinPriority);

    // Schedules a script timer calling nHandler every fInterval seconds until
    // it is unscheduled; returns its entry id.
    unsigned int scheduleScriptFunc(unsigned int nHandler, float fInterval, bool bPaused);
    // The script timer leaves at the next update.
    void unscheduleScriptEntry(unsigned int uScheduleScriptEntryID);

    // A paused target's update is not called and its timers are frozen.
    // Targets with nothing scheduled are left alone.
    void pauseTarget(CCObject* pTarget);
    void resumeTarget(CCObject* pTarget);

private:
    friend class CCTimer;

    CCScheduler(const CCScheduler&) = delete;
    CCScheduler& operator=(const CCScheduler&) = delete;

    void removeHashElement(_hashSelectorEntry* pElement);
    void removeUpdateFromHash(_listEntry* entry);
    void priorityIn(_listEntry** ppList, CCObject* pTarget, int nPriority, bool bPaused);
    void appendIn(_listEntry** ppList, CCObject* pTarget, bool bPaused);
    void addUpdateIndexEntry(_listEntry** ppList, _listEntry* listElement);
    // Removes one timer of an entry, keeping the timer alive when it is the
    // one being run right now and keeping the walk over the entry's timers
    // in step.
    void removeTimerAt(_hashSelectorEntry* pElement, unsigned int index);
    // Removes every timer of a target (not its update).
    void removeAllTimersOfTarget(CCObject* pTarget);
    // Called by a timer after its last repeat: removes exactly that timer.
    void removeFinishedTimer(CCTimer* pTimer);

    float m_fTimeScale;
    _listEntry* m_pUpdatesNegList;
    _listEntry* m_pUpdates0List;
    _listEntry* m_pUpdatesPosList;
    _hashUpdateEntry* m_pHashForUpdates;
    _hashSelectorEntry* m_pHashForTimers;
    _hashSelectorEntry* m_pCurrentTarget;
    bool m_bCurrentTargetSalvaged;
    bool m_bUpdateHashLocked;
    CCArray* m_pScriptHandlerEntries;
};

} // namespace engine
