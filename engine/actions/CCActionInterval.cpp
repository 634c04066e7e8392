/*
 * Implements the interval actions and the composites that nest them into trees.
 * CCActionInterval::step turns frame times into a normalised time and calls update(t); each
 * composite then passes a remapped time on to its children: split at m_split for a sequence,
 * scaled by the count for a repeat, unchanged for a spawn, 1 - t for a reverse, and unchanged but
 * on a fixed node for a targeted action. CCRepeatForever is the exception: it drives its inner
 * action through step. Every composite retains its children and releases them in its destructor,
 * and copies take deep copies of them. A caller must call startWithTarget before any update and
 * stop after the last one.
 */
#include "engine/actions/CCActionInterval.h"

#include <cfloat>
#include <cmath>

#include "engine/actions/CCActionInstant.h"
#include "engine/base/CCArray.h"
#include "engine/base/CCAutoreleased.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/platform/CCPlatformMacros.h"

namespace engine {

// Stands in for a zero duration so that the ratio in step is always defined.
const float kCCActionMinDuration = FLT_EPSILON;

namespace {

// An autoreleased copy, for composites that retain their children's copies.
template <class T>
T* autoreleasedCopy(T* p)
{
    return autoreleased(static_cast<T*>(p->copy()));
}

// Builds a sequence or spawn from a null-terminated list: the first action
// alone is paired with an ExtraAction, more are folded from the left.
template <class T>
T* foldList(CCFiniteTimeAction* pAction1, va_list args)
{
    // A null first action yields null, and the rest of the list is not read.
    if (!pAction1) {
        return nullptr;
    }
    CCFiniteTimeAction* pPrev = pAction1;
    bool bOneAction = true;
    // Reads until a null argument, folding from the left: (a, b, c, NULL) gives T(T(a, b), c).
    // Each autoreleased level is retained by the next one.
    while (CCFiniteTimeAction* pNow = va_arg(args, CCFiniteTimeAction*)) {
        pPrev = T::createWithTwoActions(pPrev, pNow);
        bOneAction = false;
    }
    if (bOneAction) {
        // Pairing a lone action with an ExtraAction means the result is always a T.
        pPrev = T::createWithTwoActions(pPrev, ExtraAction::create());
    }
    // The cast holds because, in both branches, pPrev was last set by T::createWithTwoActions.
    return static_cast<T*>(pPrev);
}

template <class T>
T* foldArray(CCArray* arrayOfActions, const char* caller)
{
    // A null array is treated like an empty one, and both give null.
    unsigned int count = arrayOfActions ? arrayOfActions->count() : 0;
    if (count == 0) {
        return nullptr;
    }
    // One element of the wrong type rejects the whole array, with a log.
    if (!arrayOfActions->holdsOnly<CCFiniteTimeAction>()) {
        CCLog("%s: every element of the array must be an action of a set duration; nothing made", caller);
        return nullptr;
    }
    CCFiniteTimeAction* pPrev = static_cast<CCFiniteTimeAction*>(arrayOfActions->objectAtIndex(0));
    if (count == 1) {
        return T::createWithTwoActions(pPrev, ExtraAction::create());
    }
    // Left fold, as in the list case: [a, b, c] gives T(T(a, b), c).
    for (unsigned int i = 1; i < count; ++i) {
        pPrev = T::createWithTwoActions(pPrev, static_cast<CCFiniteTimeAction*>(arrayOfActions->objectAtIndex(i)));
    }
    return static_cast<T*>(pPrev);
}

} // namespace

// ---- CCActionInterval ---------------------------------------------------

CCActionInterval* CCActionInterval::create(float d)
{
    CCActionInterval* pRet = new CCActionInterval();
    pRet->initWithDuration(d);
    return autoreleased(pRet);
}

bool CCActionInterval::initWithDuration(float d)
{
    // Only exactly 0 is replaced, and negative values are stored as given. With d = 0 the first
    // step updates with 0 and any later step with dt > 0 updates with 1.
    m_fDuration = d == 0 ? kCCActionMinDuration : d;
    m_elapsed = 0;
    m_bFirstTick = true;
    return true;
}

CCObject* CCActionInterval::copyWithZone(CCZone* pZone)
{
    // The base copy is made into pCopy through a zone that wraps it. initWithDuration then resets
    // the elapsed time and the first tick, so a copy always starts fresh.
    CCActionInterval* pCopy = actionCopyTarget<CCActionInterval>(pZone);
    CCZone zone(pCopy);
    CCFiniteTimeAction::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration);
    return pCopy;
}

bool CCActionInterval::isDone()
{
    // Once a negative duration reaches step, the guard in step already sends update(1) on the
    // first tick, and isDone is true from then on.
    return m_elapsed >= m_fDuration;
}

void CCActionInterval::step(float dt)
{
    // The first step after a start ignores dt. Example: duration 2 with frames of 0.5 gives ratios
    // 0, 0.25, 0.5, 0.75 and then 1 at elapsed 2, when isDone becomes true.
    if (m_bFirstTick) {
        m_bFirstTick = false;
        m_elapsed = 0;
    } else {
        m_elapsed += dt;
    }
    // The max also sends a negative duration to the epsilon, so the ratio is elapsed divided by
    // the epsilon.
    const float r = m_elapsed / std::max(m_fDuration, kCCActionMinDuration);
    // A ratio that is not a number ends the action too.
    if (r < 1) {
        // A negative ratio, as from a negative dt, is clamped to 0.
        update(r > 0 ? r : 0);
    } else {
        update(1);
    }
}

void CCActionInterval::startWithTarget(CCNode* pTarget)
{
    CCFiniteTimeAction::startWithTarget(pTarget);
    // Resetting here lets a restarted action replay from time 0.
    m_elapsed = 0;
    m_bFirstTick = true;
}

CCActionInterval* CCActionInterval::reverse()
{
    return nullptr;
}

void CCActionInterval::setAmplitudeRate(float amp)
{
    CC_UNUSED_PARAM(amp);
}

float CCActionInterval::getAmplitudeRate()
{
    return 0;
}

// ---- CCSequence ---------------------------------------------------------

CCSequence::~CCSequence()
{
    CC_SAFE_RELEASE(m_pActions[0]);
    CC_SAFE_RELEASE(m_pActions[1]);
}

CCSequence* CCSequence::create(CCFiniteTimeAction* pAction1, ...)
{
    va_list args;
    va_start(args, pAction1);
    // The va_list is opened and closed here so that createWithVariableList can be shared with
    // callers that already hold one.
    CCSequence* pRet = createWithVariableList(pAction1, args);
    va_end(args);
    return pRet;
}

CCSequence* CCSequence::createWithVariableList(CCFiniteTimeAction* pAction1, va_list args)
{
    return foldList<CCSequence>(pAction1, args);
}

CCSequence* CCSequence::create(CCArray* arrayOfActions)
{
    return foldArray<CCSequence>(arrayOfActions, "CCSequence::create");
}

CCSequence* CCSequence::createWithTwoActions(CCFiniteTimeAction* pActionOne, CCFiniteTimeAction* pActionTwo)
{
    CCSequence* pRet = new CCSequence();
    pRet->initWithTwoActions(pActionOne, pActionTwo);
    return autoreleased(pRet);
}

bool CCSequence::initWithTwoActions(CCFiniteTimeAction* pActionOne, CCFiniteTimeAction* pActionTwo)
{
    // The duration is the sum, e.g. 1 + 3 = 4. Both children are retained before the old ones are
    // released, so passing the current children again cannot free them.
    initWithDuration(pActionOne->getDuration() + pActionTwo->getDuration());
    pActionOne->retain();
    pActionTwo->retain();
    CC_SAFE_RELEASE(m_pActions[0]);
    CC_SAFE_RELEASE(m_pActions[1]);
    m_pActions[0] = pActionOne;
    m_pActions[1] = pActionTwo;
    return true;
}

CCObject* CCSequence::copyWithZone(CCZone* pZone)
{
    CCSequence* pCopy = actionCopyTarget<CCSequence>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    // The children are copied as well, so a copy never shares running state with the original.
    pCopy->initWithTwoActions(autoreleasedCopy(m_pActions[0]), autoreleasedCopy(m_pActions[1]));
    return pCopy;
}

void CCSequence::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    // The fraction of the whole at which the first action ends: 1 of 4 seconds gives 0.25. When
    // the first action's duration is 0 the split is 0.
    m_split = m_pActions[0]->getDuration() / m_fDuration;
    // -1 marks that no child has been started since the start.
    m_last = -1;
}

void CCSequence::stop()
{
    // Only the child last updated is stopped; after the end this is the second one, which update
    // never stops.
    if (m_last != -1) {
        m_pActions[m_last]->stop();
    }
    CCActionInterval::stop();
}

void CCSequence::update(float t)
{
    int found;
    float new_t;

    if (t < m_split) {
        found = 0;
        // Maps into the first child's own time: split 0.25 with t = 0.1 gives 0.4.
        new_t = m_split != 0 ? t / m_split : 1;
        if (m_last == 1) {
            // Back in time: the second action is rewound and stopped.
            m_pActions[1]->update(0);
            m_pActions[1]->stop();
        }
    } else {
        found = 1;
        // Maps into the second child's time: t = 0.625 with split 0.25 gives 0.5. A split of 1
        // (second duration 0) gives 1.
        new_t = m_split == 1 ? 1 : (t - m_split) / (1 - m_split);
        if (m_last == -1) {
            // The first action was jumped over: it still runs to its end.
            m_pActions[0]->startWithTarget(m_pTarget);
            m_pActions[0]->update(1);
            m_pActions[0]->stop();
        } else if (m_last == 0) {
            // The first action gets its end state before the second one starts, even if a frame
            // skipped past its end.
            m_pActions[0]->update(1);
            m_pActions[0]->stop();
        }
    }

    // A child that has already finished is not updated again, e.g. by repeated update(1) calls at
    // the end.
    if (found == m_last && m_pActions[found]->isDone()) {
        return;
    }
    if (found != m_last) {
        // A child is started only when control moves to it, so moving back restarts the first one.
        m_pActions[found]->startWithTarget(m_pTarget);
    }
    m_pActions[found]->update(new_t);
    m_last = found;
}

CCActionInterval* CCSequence::reverse()
{
    // The children are swapped as well as reversed. Each reverse is passed on as it is, so it must
    // not be null.
    return CCSequence::createWithTwoActions(m_pActions[1]->reverse(), m_pActions[0]->reverse());
}

// ---- CCRepeat -----------------------------------------------------------

CCRepeat::~CCRepeat()
{
    CC_SAFE_RELEASE(m_pInnerAction);
}

CCRepeat* CCRepeat::create(CCFiniteTimeAction* pAction, unsigned int times)
{
    CCRepeat* pRet = new CCRepeat();
    pRet->initWithAction(pAction, times);
    return autoreleased(pRet);
}

bool CCRepeat::initWithAction(CCFiniteTimeAction* pAction, unsigned int times)
{
    // e.g. 0.5 s repeated 4 times lasts 2 s.
    initWithDuration(pAction->getDuration() * times);
    m_uTimes = times;
    setInnerAction(pAction);
    // Decided once, at init, from the dynamic type of the action.
    m_bActionInstant = dynamic_cast<CCActionInstant*>(pAction) != nullptr;
    m_uTotal = 0;
    return true;
}

void CCRepeat::setInnerAction(CCFiniteTimeAction* pAction)
{
    // Retaining before releasing keeps a re-set of the same action alive; the same pointer does
    // nothing.
    if (m_pInnerAction != pAction) {
        CC_SAFE_RETAIN(pAction);
        CC_SAFE_RELEASE(m_pInnerAction);
        m_pInnerAction = pAction;
    }
}

CCObject* CCRepeat::copyWithZone(CCZone* pZone)
{
    CCRepeat* pCopy = actionCopyTarget<CCRepeat>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithAction(autoreleasedCopy(m_pInnerAction), m_uTimes);
    return pCopy;
}

void CCRepeat::startWithTarget(CCNode* pTarget)
{
    // The count is reset, and the inner action is started at once for the first cycle.
    m_uTotal = 0;
    CCActionInterval::startWithTarget(pTarget);
    m_pInnerAction->startWithTarget(pTarget);
    m_bInnerRunning = true;
}

void CCRepeat::stop()
{
    if (m_bInnerRunning) {
        m_bInnerRunning = false;
        m_pInnerAction->stop();
    }
    CCActionInterval::stop();
}

void CCRepeat::update(float dt)
{
    // With 0 times nothing runs, and isDone is true at once since 0 == 0.
    if (m_uTimes == 0) {
        return;
    }
    // Cycles that must have ended by dt; all of them at the end.
    unsigned int due = m_uTimes;
    if (dt < 1) {
        // Here dt is the normalised time. Example: 4 times at 0.6 gives 2.4 cycles, so 2 are due.
        const float cycles = dt * m_uTimes;
        // A negative or NaN product gives 0; the min caps rounding above the count.
        due = cycles > 0 ? std::min(static_cast<unsigned int>(cycles), m_uTimes) : 0;
    }
    // Catches up every cycle due, so a long frame still ends and restarts each cycle with
    // update(1). After the last cycle the inner action is not restarted.
    while (m_uTotal < due) {
        // Finish the current cycle, and start the next when there is one.
        m_pInnerAction->update(1);
        m_pInnerAction->stop();
        m_bInnerRunning = false;
        ++m_uTotal;
        if (m_uTotal < m_uTimes) {
            m_pInnerAction->startWithTarget(m_pTarget);
            m_bInnerRunning = true;
        }
    }
    if (m_uTotal < m_uTimes && !m_bActionInstant) {
        // An instant action has no time of its own: it runs only at its
        // cycle's end.
        const float local = dt * m_uTimes - static_cast<float>(m_uTotal);
        m_pInnerAction->update(std::min(std::max(local, 0.0f), 1.0f));
    }
}

bool CCRepeat::isDone()
{
    // Replaces the elapsed-time test: the action is done only when every cycle has been completed.
    return m_uTotal == m_uTimes;
}

CCActionInterval* CCRepeat::reverse()
{
    // Reverses the inner action and repeats that the same number of times.
    return CCRepeat::create(m_pInnerAction->reverse(), m_uTimes);
}

// ---- CCRepeatForever ----------------------------------------------------

CCRepeatForever::~CCRepeatForever()
{
    CC_SAFE_RELEASE(m_pInnerAction);
}

CCRepeatForever* CCRepeatForever::create(CCActionInterval* pAction)
{
    CCRepeatForever* pRet = new CCRepeatForever();
    pRet->initWithAction(pAction);
    return autoreleased(pRet);
}

bool CCRepeatForever::initWithAction(CCActionInterval* pAction)
{
    setInnerAction(pAction);
    return true;
}

void CCRepeatForever::setInnerAction(CCActionInterval* pAction)
{
    if (m_pInnerAction != pAction) {
        CC_SAFE_RETAIN(pAction);
        CC_SAFE_RELEASE(m_pInnerAction);
        m_pInnerAction = pAction;
    }
}

CCObject* CCRepeatForever::copyWithZone(CCZone* pZone)
{
    CCRepeatForever* pCopy = actionCopyTarget<CCRepeatForever>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithAction(autoreleasedCopy(m_pInnerAction));
    return pCopy;
}

void CCRepeatForever::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    m_pInnerAction->startWithTarget(pTarget);
}

void CCRepeatForever::step(float dt)
{
    // Only the inner action's time moves forward; this action's own step and elapsed time are
    // never used.
    m_pInnerAction->step(dt);
    if (m_pInnerAction->isDone()) {
        // The overshoot: with an inner duration of 1 and an elapsed time of 1.2, diff is 0.2, and
        // after the restart the inner action sits at a ratio of 0.2. An overshoot longer than a
        // whole cycle leaves it done until the next step.
        const float diff = m_pInnerAction->getElapsed() - m_pInnerAction->getDuration();
        m_pInnerAction->startWithTarget(m_pTarget);
        // The first step after a start counts no time; then the overshoot.
        m_pInnerAction->step(0.0f);
        m_pInnerAction->step(diff);
    }
}

bool CCRepeatForever::isDone()
{
    return false;
}

CCActionInterval* CCRepeatForever::reverse()
{
    return CCRepeatForever::create(m_pInnerAction->reverse());
}

// ---- CCSpawn ------------------------------------------------------------

CCSpawn::~CCSpawn()
{
    CC_SAFE_RELEASE(m_pOne);
    CC_SAFE_RELEASE(m_pTwo);
}

CCSpawn* CCSpawn::create(CCFiniteTimeAction* pAction1, ...)
{
    va_list args;
    va_start(args, pAction1);
    CCSpawn* pRet = createWithVariableList(pAction1, args);
    va_end(args);
    return pRet;
}

CCSpawn* CCSpawn::createWithVariableList(CCFiniteTimeAction* pAction1, va_list args)
{
    return foldList<CCSpawn>(pAction1, args);
}

CCSpawn* CCSpawn::create(CCArray* arrayOfActions)
{
    return foldArray<CCSpawn>(arrayOfActions, "CCSpawn::create");
}

CCSpawn* CCSpawn::createWithTwoActions(CCFiniteTimeAction* pAction1, CCFiniteTimeAction* pAction2)
{
    CCSpawn* pRet = new CCSpawn();
    pRet->initWithTwoActions(pAction1, pAction2);
    return autoreleased(pRet);
}

bool CCSpawn::initWithTwoActions(CCFiniteTimeAction* pAction1, CCFiniteTimeAction* pAction2)
{
    const float d1 = pAction1->getDuration();
    const float d2 = pAction2->getDuration();
    // The spawn lasts as long as the longer child.
    initWithDuration(std::max(d1, d2));

    CCFiniteTimeAction* pOne = pAction1;
    CCFiniteTimeAction* pTwo = pAction2;
    if (d1 > d2) {
        // Example: d1 = 2 and d2 = 0.5 give Seq(action2, Delay 1.5). Both children then have the
        // same duration, so one normalised time fits both.
        pTwo = CCSequence::createWithTwoActions(pAction2, CCDelayTime::create(d1 - d2));
    } else if (d1 < d2) {
        pOne = CCSequence::createWithTwoActions(pAction1, CCDelayTime::create(d2 - d1));
    }
    pOne->retain();
    pTwo->retain();
    CC_SAFE_RELEASE(m_pOne);
    CC_SAFE_RELEASE(m_pTwo);
    m_pOne = pOne;
    m_pTwo = pTwo;
    return true;
}

CCObject* CCSpawn::copyWithZone(CCZone* pZone)
{
    CCSpawn* pCopy = actionCopyTarget<CCSpawn>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithTwoActions(autoreleasedCopy(m_pOne), autoreleasedCopy(m_pTwo));
    return pCopy;
}

void CCSpawn::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    // Both children run on the same target.
    m_pOne->startWithTarget(pTarget);
    m_pTwo->startWithTarget(pTarget);
}

void CCSpawn::stop()
{
    m_pOne->stop();
    m_pTwo->stop();
    CCActionInterval::stop();
}

void CCSpawn::update(float time)
{
    if (m_pOne) {
        m_pOne->update(time);
    }
    if (m_pTwo) {
        m_pTwo->update(time);
    }
}

CCActionInterval* CCSpawn::reverse()
{
    // A padded child reverses to Seq(Delay, reversed action), so in the reverse the shorter action
    // plays at the end.
    return CCSpawn::createWithTwoActions(m_pOne->reverse(), m_pTwo->reverse());
}

// ---- CCDelayTime --------------------------------------------------------

CCDelayTime* CCDelayTime::create(float d)
{
    CCDelayTime* pRet = new CCDelayTime();
    pRet->initWithDuration(d);
    return autoreleased(pRet);
}

void CCDelayTime::update(float time)
{
    // Waiting needs no change to the target; only the duration matters.
    CC_UNUSED_PARAM(time);
}

CCActionInterval* CCDelayTime::reverse()
{
    // A delay reverses to a new delay of the same length.
    return CCDelayTime::create(m_fDuration);
}

CCObject* CCDelayTime::copyWithZone(CCZone* pZone)
{
    CCDelayTime* pCopy = actionCopyTarget<CCDelayTime>(pZone);
    CCZone zone(pCopy);
    // The duration is carried over by the base copy, and there is nothing else to copy.
    CCActionInterval::copyWithZone(&zone);
    return pCopy;
}

// ---- CCReverseTime ------------------------------------------------------

CCReverseTime::~CCReverseTime()
{
    CC_SAFE_RELEASE(m_pOther);
}

CCReverseTime* CCReverseTime::create(CCFiniteTimeAction* pAction)
{
    CCReverseTime* pRet = new CCReverseTime();
    pRet->initWithAction(pAction);
    return autoreleased(pRet);
}

bool CCReverseTime::initWithAction(CCFiniteTimeAction* pAction)
{
    // The duration matches the inner action, so one normalised time fits both.
    initWithDuration(pAction->getDuration());
    if (pAction != m_pOther) {
        pAction->retain();
        CC_SAFE_RELEASE(m_pOther);
        m_pOther = pAction;
    }
    return true;
}

CCObject* CCReverseTime::copyWithZone(CCZone* pZone)
{
    CCReverseTime* pCopy = actionCopyTarget<CCReverseTime>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithAction(autoreleasedCopy(m_pOther));
    return pCopy;
}

void CCReverseTime::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    m_pOther->startWithTarget(pTarget);
}

void CCReverseTime::stop()
{
    m_pOther->stop();
    CCActionInterval::stop();
}

void CCReverseTime::update(float time)
{
    if (m_pOther) {
        // Example: t = 0.3 puts the inner action at 0.7, so it runs from its end back to its
        // start.
        m_pOther->update(1 - time);
    }
}

CCActionInterval* CCReverseTime::reverse()
{
    // Reversing twice gives back a plain copy of the inner action.
    CCFiniteTimeAction* pCopy = autoreleasedCopy(m_pOther);
    if (CCActionInterval* pInterval = dynamic_cast<CCActionInterval*>(pCopy)) {
        return pInterval;
    }
    // An instant inner action is handed back inside a sequence, which
    // behaves like the action alone.
    return CCSequence::createWithTwoActions(pCopy, ExtraAction::create());
}

// ---- ExtraAction --------------------------------------------------------

ExtraAction* ExtraAction::create()
{
    return autoreleased(new ExtraAction());
}

CCObject* ExtraAction::copyWithZone(CCZone* pZone)
{
    CC_UNUSED_PARAM(pZone);
    // Ignores the zone and returns a new object that is not autoreleased, as the other copies here
    // are before autoreleasedCopy wraps them.
    return new ExtraAction();
}

ExtraAction* ExtraAction::reverse()
{
    return ExtraAction::create();
}

void ExtraAction::update(float time)
{
    CC_UNUSED_PARAM(time);
}

void ExtraAction::step(float dt)
{
    // Does nothing, so an ExtraAction's update is never reached through step.
    CC_UNUSED_PARAM(dt);
}

// ---- CCTargetedAction ---------------------------------------------------

CCTargetedAction::~CCTargetedAction()
{
    CC_SAFE_RELEASE(m_pForcedTarget);
    CC_SAFE_RELEASE(m_pAction);
}

CCTargetedAction* CCTargetedAction::create(CCNode* pTarget, CCFiniteTimeAction* pAction)
{
    CCTargetedAction* pRet = new CCTargetedAction();
    pRet->initWithTarget(pTarget, pAction);
    return autoreleased(pRet);
}

bool CCTargetedAction::initWithTarget(CCNode* pTarget, CCFiniteTimeAction* pAction)
{
    initWithDuration(pAction->getDuration());
    // The fixed node is retained, and it is released in the destructor or when it is replaced.
    setForcedTarget(pTarget);
    if (pAction != m_pAction) {
        pAction->retain();
        CC_SAFE_RELEASE(m_pAction);
        m_pAction = pAction;
    }
    return true;
}

void CCTargetedAction::setForcedTarget(CCNode* pForcedTarget)
{
    if (pForcedTarget != m_pForcedTarget) {
        CC_SAFE_RETAIN(pForcedTarget);
        CC_SAFE_RELEASE(m_pForcedTarget);
        m_pForcedTarget = pForcedTarget;
    }
}

CCObject* CCTargetedAction::copyWithZone(CCZone* pZone)
{
    CCTargetedAction* pCopy = actionCopyTarget<CCTargetedAction>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    // The copy shares the same fixed node but gets its own copy of the inner action.
    pCopy->initWithTarget(m_pForcedTarget, autoreleasedCopy(m_pAction));
    return pCopy;
}

void CCTargetedAction::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    // The base keeps the node that runs this action, while the inner action runs on the fixed
    // node.
    m_pAction->startWithTarget(m_pForcedTarget);
}

void CCTargetedAction::stop()
{
    m_pAction->stop();
}

void CCTargetedAction::update(float time)
{
    // The time is passed through unchanged, since both actions have the same duration.
    m_pAction->update(time);
}

} // namespace engine
