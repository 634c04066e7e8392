/*
 * Tests for CCScheduler. A parameterized suite gives each TraceCase to a Harness, which runs the
 * case's setup and then `run(ticks, dt)` on a fixed-step clock. It then compares the recorded
 * lines, each prefixed with its tick number, against the expected list. The fixture tests that
 * follow check retain counts, teardown while destructors unschedule other targets, null inputs,
 * and when script handlers are released. In the expected traces, a hook set with `h.at(n, …)`
 * takes effect before tick n's calls: a pause at 4 already hides tick 4's update.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CCScheduler.h"
#include "engine/base/CCAutoreleasePool.h"
#include "tests/engine/SchedulerTestSupport.h"
#include "tests/support/LogCapture.h"

namespace cc_scheduler_test {

using namespace engine;
using schedtest::Harness;
using schedtest::Probe;

namespace {

// Three distinct selectors on Probe, so one target can carry several timers and each call is told
// apart in the trace.
const SEL_SCHEDULE kTick = schedule_selector(Probe::tick);
const SEL_SCHEDULE kTock = schedule_selector(Probe::tock);
const SEL_SCHEDULE kTack = schedule_selector(Probe::tack);

// One scenario on a fixed-step clock: what is scheduled, how long it runs,
// and the exact trace of calls it must produce.
struct TraceCase {
    // Also the gtest name suffix, so it must be unique and a valid identifier.
    const char* name;
    // Seconds passed to each scheduler update.
    float dt;
    // Number of updates to run; trace lines are numbered 1 to ticks.
    int ticks;
    // Registers targets and hooks on a fresh Harness before the first tick.
    std::function<void(Harness&)> setup;
    // Lines in call order, formatted as tick, target and method with the delta the callee
    // received.
    std::vector<std::string> expected;
};

// Lets gtest print a failing case by its name rather than dumping the struct's bytes.
void PrintTo(const TraceCase& c, std::ostream* os)
{
    *os << c.name;
}

// Sets a hook that runs only on its first call.
std::function<void()> once(std::function<void()> action)
{
    // The flag sits on the heap so that every copy of the returned std::function shares it; a
    // by-value bool would need a mutable lambda, and each copy would fire once.
    auto done = std::make_shared<bool>(false);
    return [done, action] {
        if (!*done) {
            *done = true;
            action();
        }
    };
}

// Builds the case table; the first tick in each trace is 1.
std::vector<TraceCase> traceCases()
{
    return {
        // --- ordering -------------------------------------------------------
        {"UpdatesRunByPriority", 0.25f, 1,
         [](Harness& h) {
             // Lower priority runs first, and equal priorities keep registration order: Z1 before
             // Z2, P1 before P1b. kCCPrioritySystem sorts ahead of even -5.
             h.sched->scheduleUpdateForTarget(h.p("Z1"), 0, false);
             h.sched->scheduleUpdateForTarget(h.p("P5"), 5, false);
             h.sched->scheduleUpdateForTarget(h.p("N1"), -1, false);
             h.sched->scheduleUpdateForTarget(h.p("Z2"), 0, false);
             h.sched->scheduleUpdateForTarget(h.p("P1"), 1, false);
             h.sched->scheduleUpdateForTarget(h.p("SYS"), kCCPrioritySystem, false);
             h.sched->scheduleUpdateForTarget(h.p("N5"), -5, false);
             h.sched->scheduleUpdateForTarget(h.p("P1b"), 1, false);
         },
         {"1 SYS.update(0.25)", "1 N5.update(0.25)", "1 N1.update(0.25)", "1 Z1.update(0.25)", "1 Z2.update(0.25)",
          "1 P1.update(0.25)", "1 P1b.update(0.25)", "1 P5.update(0.25)"}},

        {"SecondRegistrationKeepsFirstPriorityAndPausedState", 0.25f, 1,
         [](Harness& h) {
             h.sched->scheduleUpdateForTarget(h.p("A"), 5, false);
             h.sched->scheduleUpdateForTarget(h.p("B"), 0, false);
             // The second registration of A is ignored, so A keeps priority 5 and stays unpaused;
             // it therefore runs after B.
             h.sched->scheduleUpdateForTarget(h.p("A"), -5, true);
         },
         {"1 B.update(0.25)", "1 A.update(0.25)"}},

        {"FrameRunsUpdatesThenTimersThenScriptTimers", 0.25f, 2,
         [](Harness& h) {
             // On tick 1 only updates run, because timers do nothing on their first update. From
             // tick 2 the order is updates by priority, then selector timers, then script timers.
             h.sched->scheduleSelector(kTick, h.p("A"), 0, false);
             h.sched->scheduleScriptFunc(5, 0, false);
             h.sched->scheduleUpdateForTarget(h.p("P"), 1, false);
             h.sched->scheduleUpdateForTarget(h.p("N"), -1, false);
         },
         {"1 N.update(0.25)", "1 P.update(0.25)", "2 N.update(0.25)", "2 P.update(0.25)", "2 A.tick(0.25)",
          "2 S5(0.25)"}},

        {"TimersRunInTheOrderTargetsWereAdded", 0.25f, 4,
         [](Harness& h) {
             // B's two timers share one entry, which was added first, so tick 2 runs B.tick,
             // B.tock, then A.tick.
             h.sched->scheduleSelector(kTick, h.p("B"), 0, false);
             h.sched->scheduleSelector(kTick, h.p("A"), 0, false);
             h.sched->scheduleSelector(kTock, h.p("B"), 0, false);
             // Removed and added again: B goes to the end and starts afresh.
             h.at(3, [&h] {
                 // At tick 3 B's entry is removed and a new one is appended behind A; the fresh
                 // timer spends tick 3 starting and first fires at tick 4.
                 h.sched->unscheduleAllForTarget(h.p("B"));
                 h.sched->scheduleSelector(kTick, h.p("B"), 0, false);
             });
         },
         {"2 B.tick(0.25)", "2 B.tock(0.25)", "2 A.tick(0.25)", "3 A.tick(0.25)", "4 A.tick(0.25)",
          "4 B.tick(0.25)"}},

        // --- selector timers -----------------------------------------------
        {"IntervalCountsFromTheUpdateThatStartsTheTimer", 0.25f, 9,
         [](Harness& h) { h.sched->scheduleSelector(kTick, h.p("A"), 1.0f, false); },
         {"5 A.tick(1)", "9 A.tick(1)"}},

        {"IntervalZeroFiresOnEveryUpdateFromTheSecond", 0.25f, 3,
         [](Harness& h) { h.sched->scheduleSelector(kTick, h.p("A"), 0, false); },
         {"2 A.tick(0.25)", "3 A.tick(0.25)"}},

        {"RepeatTwoGivesThreeCallsThenReleasesTheTarget", 0.25f, 12,
         [](Harness& h) {
             // Interval 0.5, repeat 2, delay 0. Tick 1 starts the timer, and ticks 2 and 3 add
             // 0.25 each, so it fires at 3, then 5, then 7. That is 1 plus 2 repeats, after which
             // the entry and its reference go.
             h.sched->scheduleSelector(kTick, h.p("A"), 0.5f, 2, 0, false);
             // The expected trace records A's destruction on the tick its last call ends, once the
             // scheduler lets go.
             h.drop("A");
         },
         {"3 A.tick(0.5)", "5 A.tick(0.5)", "7 A.tick(0.5)", "7 A destroyed"}},

        {"DelayKeepsItsExcessIntervalsDropTheirs", 0.375f, 11,
         [](Harness& h) { h.sched->scheduleSelector(kTick, h.p("A"), 1.0f, kCCRepeatForever, 0.5f, false); },
         {"3 A.tick(0.75)", "5 A.tick(1)", "8 A.tick(1.125)", "11 A.tick(1.125)"}},

        {"DelayThenOneRepeat", 0.25f, 12,
         [](Harness& h) {
             // Delay 0.5 acts as the first interval: start at 1, fire at 3 with 0.5. Then interval
             // 1 covers ticks 4 to 7, firing at 7 with 1. The single repeat is spent, so A is
             // destroyed at 7.
             h.sched->scheduleSelector(kTick, h.p("A"), 1.0f, 1, 0.5f, false);
             h.drop("A");
         },
         {"3 A.tick(0.5)", "7 A.tick(1)", "7 A destroyed"}},

        {"SchedulingAgainChangesOnlyTheInterval", 0.25f, 8,
         [](Harness& h) {
             h.sched->scheduleSelector(kTick, h.p("A"), 1.0f, 1, 0, false);
             // Only the interval becomes 0.5. Repeat stays 1, so A is destroyed after the second
             // call at 5, and the paused flag is ignored, since the timer still fires.
             h.sched->scheduleSelector(kTick, h.p("A"), 0.5f, 5, 0, true);
             h.drop("A");
         },
         {"3 A.tick(0.5)", "5 A.tick(0.5)", "5 A destroyed"}},

        {"TimeScaleScalesEveryDelta", 0.5f, 3,
         [](Harness& h) {
             // A scale of 0.5 times a dt of 0.5 gives a delta of 0.25. The 0.5 timers start at 1
             // and reach 0.25 + 0.25 at tick 3.
             h.sched->setTimeScale(0.5f);
             h.sched->scheduleUpdateForTarget(h.p("U"), 0, false);
             h.sched->scheduleSelector(kTick, h.p("A"), 0.5f, false);
             h.sched->scheduleScriptFunc(7, 0.5f, false);
         },
         {"1 U.update(0.25)", "2 U.update(0.25)", "3 U.update(0.25)", "3 A.tick(0.5)", "3 S7(0.5)"}},

        // --- script timers -------------------------------------------------
        {"ScriptTimersRunNewestFirstAndKeepFiring", 0.25f, 5,
         [](Harness& h) {
             // Handler 9 is registered paused and never fires. Handler 8, interval 0: ticks 2 to
             // 5. Handler 7, interval 0.5: ticks 3 and 5, each time after 8, because newer script
             // timers run first.
             h.sched->scheduleScriptFunc(7, 0.5f, false);
             h.sched->scheduleScriptFunc(8, 0, false);
             h.sched->scheduleScriptFunc(9, 0, true);
         },
         {"2 S8(0.25)", "3 S8(0.25)", "3 S7(0.5)", "4 S8(0.25)", "5 S8(0.25)", "5 S7(0.5)"}},

        {"UnscheduledScriptTimerStopsAtOnce", 0.25f, 4,
         [](Harness& h) {
             // The returned id is the handle that unscheduleScriptEntry takes.
             unsigned int id = h.sched->scheduleScriptFunc(7, 0, false);
             h.sched->scheduleScriptFunc(8, 0, false);
             // Removed before tick 3's pass, so S7 is already silent at 3 even though its release
             // is deferred (see UnscheduledScriptTimerReleasesItsHandlerOnce).
             h.at(3, [&h, id] { h.sched->unscheduleScriptEntry(id); });
         },
         {"2 S8(0.25)", "2 S7(0.25)", "3 S8(0.25)", "4 S8(0.25)"}},

        // --- pause and resume ----------------------------------------------
        {"PauseFreezesTimersAndUpdate", 0.25f, 9,
         [](Harness& h) {
             h.sched->scheduleUpdateForTarget(h.p("A"), 0, false);
             // The timer starts at 1 and gathers 0.5 over ticks 2 and 3. Paused ticks 4 to 6 add
             // nothing; ticks 7 and 8 bring it to 1.0, so it fires at 8.
             h.sched->scheduleSelector(kTick, h.p("A"), 1.0f, false);
             h.at(4, [&h] { h.sched->pauseTarget(h.p("A")); });
             h.at(7, [&h] { h.sched->resumeTarget(h.p("A")); });
         },
         {"1 A.update(0.25)", "2 A.update(0.25)", "3 A.update(0.25)", "7 A.update(0.25)", "8 A.update(0.25)",
          "8 A.tick(1)", "9 A.update(0.25)"}},

        {"RegisteredPausedWaitsForResume", 0.25f, 4,
         [](Harness& h) {
             // Paused at registration, A's timer does not even start until resumed: it starts at 3
             // and fires at 4. B's update runs from tick 3.
             h.sched->scheduleSelector(kTick, h.p("A"), 0, true);
             h.sched->scheduleUpdateForTarget(h.p("B"), 0, true);
             h.at(3, [&h] {
                 h.sched->resumeTarget(h.p("A"));
                 h.sched->resumeTarget(h.p("B"));
             });
         },
         {"3 B.update(0.25)", "4 B.update(0.25)", "4 A.tick(0.25)"}},

        // --- removing everything -------------------------------------------
        {"MinPriorityZeroKeepsNegativeUpdates", 0.25f, 3,
         [](Harness& h) {
             h.sched->scheduleUpdateForTarget(h.p("SYS"), kCCPrioritySystem, false);
             h.sched->scheduleUpdateForTarget(h.p("N"), -1, false);
             h.sched->scheduleSelector(kTick, h.p("N"), 0, false);
             h.sched->scheduleUpdateForTarget(h.p("Z"), 0, false);
             h.sched->scheduleUpdateForTarget(h.p("P"), 3, false);
             h.sched->scheduleSelector(kTick, h.p("A"), 0, false);
             h.sched->scheduleScriptFunc(4, 0, false);
             // Before tick 2, updates with priority 0 or more (Z, P) go, and so do all selector
             // timers, including N's, and the script timer. Only the SYS and N updates remain.
             h.at(2, [&h] { h.sched->unscheduleAllWithMinPriority(0); });
         },
         {"1 SYS.update(0.25)", "1 N.update(0.25)", "1 Z.update(0.25)", "1 P.update(0.25)", "2 SYS.update(0.25)",
          "2 N.update(0.25)", "3 SYS.update(0.25)", "3 N.update(0.25)"}},

        {"UnscheduleAllRemovesEvenTheSystemPriority", 0.25f, 3,
         [](Harness& h) {
             h.sched->scheduleUpdateForTarget(h.p("SYS"), kCCPrioritySystem, false);
             h.sched->scheduleSelector(kTick, h.p("A"), 0, false);
             h.sched->scheduleScriptFunc(4, 0, false);
             // At tick 3 even the system-priority update is removed, so tick 3 records nothing.
             h.at(3, [&h] { h.sched->unscheduleAll(); });
         },
         {"1 SYS.update(0.25)", "2 SYS.update(0.25)", "2 A.tick(0.25)", "2 S4(0.25)"}},

        // --- changes made during a pass: updates ---------------------------
        {"UpdateUnschedulingItselfIsReleasedAfterThePass", 0.25f, 3,
         [](Harness& h) {
             h.sched->scheduleUpdateForTarget(h.p("A"), 0, false);
             h.sched->scheduleUpdateForTarget(h.p("B"), 0, false);
             h.sched->scheduleSelector(kTick, h.p("T"), 0, false);
             // A's name stays in the trace; its destruction line shows when the scheduler releases
             // it.
             h.drop("A");
             h.at(2, [&h] {
                 Probe* a = h.p("A");
                 // From tick 2 A unschedules itself inside its own update. B and T still run in
                 // that pass, and A is destroyed only after T.tick.
                 a->onUpdate = [&h, a] { h.sched->unscheduleUpdateForTarget(a); };
             });
         },
         {"1 A.update(0.25)", "1 B.update(0.25)", "2 A.update(0.25)", "2 B.update(0.25)", "2 T.tick(0.25)",
          "2 A destroyed", "3 B.update(0.25)", "3 T.tick(0.25)"}},

        {"UpdateUnschedulingALaterTargetSkipsIt", 0.25f, 2,
         [](Harness& h) {
             h.sched->scheduleUpdateForTarget(h.p("A"), 0, false);
             h.sched->scheduleUpdateForTarget(h.p("B"), 0, false);
             h.sched->scheduleUpdateForTarget(h.p("C"), 0, false);
             Probe* b = h.p("B");
             // B's destruction shows when the unschedule takes effect.
             h.drop("B");
             // Runs during A's first update. B is skipped that same pass, yet it is destroyed only
             // after C's update ends the pass.
             h.p("A")->onUpdate = once([&h, b] { h.sched->unscheduleUpdateForTarget(b); });
         },
         {"1 A.update(0.25)", "1 C.update(0.25)", "1 B destroyed", "2 A.update(0.25)", "2 C.update(0.25)"}},

        {"ReRegisteringDuringThePassKeepsTheTargetAndItsPriority", 0.25f, 2,
         [](Harness& h) {
             h.sched->scheduleUpdateForTarget(h.p("A"), 0, false);
             h.sched->scheduleUpdateForTarget(h.p("B"), 0, false);
             h.sched->scheduleUpdateForTarget(h.p("C"), 1, false);
             h.p("A")->onUpdate = once([&h] {
                 h.sched->unscheduleUpdateForTarget(h.p("B"));
                 // Removing and re-adding B during the pass leaves it in place at priority 0. In
                 // both ticks B runs between A and C (priority 1); the 5 is ignored.
                 h.sched->scheduleUpdateForTarget(h.p("B"), 5, false);
             });
         },
         {"1 A.update(0.25)", "1 B.update(0.25)", "1 C.update(0.25)", "2 A.update(0.25)", "2 B.update(0.25)",
          "2 C.update(0.25)"}},

        {"UpdateRegisteredDuringThePass", 0.25f, 2,
         [](Harness& h) {
             h.sched->scheduleUpdateForTarget(h.p("A"), 0, false);
             // C lands in a later list: called in this pass. D is appended
             // behind A, the last entry: it waits for the next pass.
             h.p("A")->onUpdate = once([&h] {
                 h.sched->scheduleUpdateForTarget(h.p("C"), 1, false);
                 h.sched->scheduleUpdateForTarget(h.p("D"), 0, false);
             });
         },
         {"1 A.update(0.25)", "1 C.update(0.25)", "2 A.update(0.25)", "2 D.update(0.25)", "2 C.update(0.25)"}},

        // --- changes made during a pass: timers ----------------------------
        {"SelectorUnschedulingItselfDoesNotSkipTheNext", 0.25f, 3,
         [](Harness& h) {
             // Within one target, timers fire in the order they were scheduled.
             h.sched->scheduleSelector(kTick, h.p("A"), 0, false);
             h.sched->scheduleSelector(kTock, h.p("A"), 0, false);
             h.sched->scheduleSelector(kTack, h.p("A"), 0, false);
             // A tick that removes its own timer does not make the pass skip tock or tack; from
             // tick 3 only tock and tack remain.
             h.p("A")->onTick = once([&h] { h.sched->unscheduleSelector(kTick, h.p("A")); });
         },
         {"2 A.tick(0.25)", "2 A.tock(0.25)", "2 A.tack(0.25)", "3 A.tock(0.25)", "3 A.tack(0.25)"}},

        {"SelectorUnschedulingAnEarlierSiblingDoesNotSkipTheNext", 0.25f, 3,
         [](Harness& h) {
             h.sched->scheduleSelector(kTick, h.p("A"), 0, false);
             h.sched->scheduleSelector(kTock, h.p("A"), 0, false);
             h.sched->scheduleSelector(kTack, h.p("A"), 0, false);
             // Here tock removes the earlier tick timer; tack still runs at 2, and tick is gone
             // from 3 on.
             h.p("A")->onTock = once([&h] { h.sched->unscheduleSelector(kTick, h.p("A")); });
         },
         {"2 A.tick(0.25)", "2 A.tock(0.25)", "2 A.tack(0.25)", "3 A.tock(0.25)", "3 A.tack(0.25)"}},

        {"TimerAddedToTheRunningTargetStartsInTheSamePass", 0.25f, 3,
         [](Harness& h) {
             h.sched->scheduleSelector(kTick, h.p("A"), 0, false);
             // The added tock takes its starting update during tick 2's pass, so it first fires at
             // 3 like any zero-interval timer.
             h.p("A")->onTick = once([&h] { h.sched->scheduleSelector(kTock, h.p("A"), 0, false); });
         },
         {"2 A.tick(0.25)", "3 A.tick(0.25)", "3 A.tock(0.25)"}},

        {"TargetAddedDuringThePassIsVisitedInTheSamePass", 0.25f, 3,
         [](Harness& h) {
             h.sched->scheduleSelector(kTick, h.p("A"), 0, false);
             // B's entry is reached in the same pass and started there, so B first fires at 3.
             h.p("A")->onTick = once([&h] { h.sched->scheduleSelector(kTick, h.p("B"), 0, false); });
         },
         {"2 A.tick(0.25)", "3 A.tick(0.25)", "3 B.tick(0.25)"}},

        {"TargetLosingItsLastTimerInItsOwnRunGoesAfterTheRun", 0.25f, 3,
         [](Harness& h) {
             h.sched->scheduleSelector(kTick, h.p("A"), 0, false);
             h.sched->scheduleSelector(kTick, h.p("B"), 0, false);
             Probe* a = h.p("A");
             h.drop("A");
             // A removes all of its own timers while its tick runs; the release happens right
             // after A's run, before B is visited.
             a->onTick = [&h, a] { h.sched->unscheduleAllForTarget(a); };
         },
         {"2 A.tick(0.25)", "2 A destroyed", "2 B.tick(0.25)", "3 B.tick(0.25)"}},

        {"UnschedulingAnotherTargetRemovesItAtOnce", 0.25f, 3,
         [](Harness& h) {
             h.sched->scheduleSelector(kTick, h.p("A"), 0, false);
             h.sched->scheduleSelector(kTick, h.p("B"), 0, false);
             Probe* b = h.p("B");
             h.drop("B");
             // Removing B while A runs releases B at once, so B never ticks at 2.
             h.p("A")->onTick = once([&h, b] { h.sched->unscheduleAllForTarget(b); });
         },
         {"2 A.tick(0.25)", "2 B destroyed", "3 A.tick(0.25)"}},

        {"TimerReplacedByItsOwnLastCallStays", 0.25f, 6,
         [](Harness& h) {
             // A one-shot timer that re-arms itself with a new interval: the
             // finished timer goes, the new one stays.
             h.sched->scheduleSelector(kTick, h.p("A"), 0.5f, 0, 0, false);
             // The one-shot 0.5 timer fires at 3. Its handler removes it and adds a 0.25 one-shot,
             // which fires once at 4 and then ends.
             h.p("A")->onTick = once([&h] {
                 h.sched->unscheduleSelector(kTick, h.p("A"));
                 h.sched->scheduleSelector(kTick, h.p("A"), 0.25f, 0, 0, false);
             });
         },
         {"3 A.tick(0.5)", "4 A.tick(0.25)"}},

        {"UnscheduleAllInsideASelector", 0.25f, 3,
         [](Harness& h) {
             h.sched->scheduleUpdateForTarget(h.p("U"), 0, false);
             h.sched->scheduleSelector(kTick, h.p("A"), 0, false);
             h.sched->scheduleSelector(kTock, h.p("A"), 0, false);
             h.sched->scheduleSelector(kTick, h.p("B"), 0, false);
             h.sched->scheduleScriptFunc(3, 0, false);
             // Inside A.tick at tick 2: A.tock, B.tick and S3 never run, and U is gone from tick
             // 3.
             h.p("A")->onTick = once([&h] { h.sched->unscheduleAll(); });
         },
         {"1 U.update(0.25)", "2 U.update(0.25)", "2 A.tick(0.25)"}},

        {"UnscheduleAllInsideAScriptTimer", 0.25f, 3,
         [](Harness& h) {
             h.sched->scheduleUpdateForTarget(h.p("U"), 0, false);
             h.sched->scheduleScriptFunc(7, 0, false);
             h.sched->scheduleScriptFunc(8, 0, false);
             // Handler 8 is newer than 7, so it runs first and clears everything; 7 never runs.
             h.onScript = [&h](const testsupport::ScriptCall& call) {
                 if (call.handler == 8) {
                     h.sched->unscheduleAll();
                 }
             };
         },
         {"1 U.update(0.25)", "2 U.update(0.25)", "2 S8(0.25)"}},
    };
}

// Parameter-only fixture; each case gets a fresh Harness.
class SchedulerTrace : public testing::TestWithParam<TraceCase> {};

TEST_P(SchedulerTrace, ExactCallTimes)
{
    const TraceCase& c = GetParam();
    std::vector<std::string> trace;
    {
        // The harness is scoped so that it is torn down before the comparison.
        Harness h;
        c.setup(h);
        h.run(c.ticks, c.dt);
        // Copied while the harness is alive, so lines written during its teardown are not
        // compared.
        trace = h.trace.lines;
    }
    EXPECT_EQ(trace, c.expected);
}

// The case name becomes the test name suffix.
INSTANTIATE_TEST_SUITE_P(Cases, SchedulerTrace, testing::ValuesIn(traceCases()),
                         [](const testing::TestParamInfo<TraceCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

class SchedulerTest : public testing::Test {
protected:
    // Each SchedulerTest ends by popping the shared pool manager.
    void TearDown() override { CCPoolManager::sharedPoolManager()->pop(); }
};

TEST_F(SchedulerTest, RetainsTargetsWhileScheduledAndReleasesThemWhenUnscheduled)
{
    // No update runs in this test, so every line carries tick 0.
    schedtest::Trace trace;
    CCScheduler* sched = new CCScheduler();
    Probe* a = new Probe(trace, "A");
    Probe* b = new Probe(trace, "B");

    sched->scheduleUpdateForTarget(a, 0, false);
    sched->scheduleSelector(kTick, a, 1.0f, false);
    sched->scheduleSelector(kTock, a, 1.0f, false);
    EXPECT_EQ(a->retainCount(), 3u); // the update index and the timer index

    // A's two timers share one timer entry and one retain, so removing tick leaves the count at 3
    // while tock remains.
    sched->unscheduleSelector(kTick, a);
    EXPECT_EQ(a->retainCount(), 3u);
    // The last timer gone, the timer entry releases A: 3 to 2.
    sched->unscheduleSelector(kTock, a);
    EXPECT_EQ(a->retainCount(), 2u);
    sched->unscheduleUpdateForTarget(a);
    EXPECT_EQ(a->retainCount(), 1u);

    // Nothing scheduled: pausing, resuming and unscheduling change nothing.
    sched->pauseTarget(b);
    sched->resumeTarget(b);
    sched->unscheduleAllForTarget(b);
    sched->unscheduleSelector(kTick, b);
    EXPECT_EQ(b->retainCount(), 1u);

    // The destructor lets go of everything still scheduled.
    sched->scheduleUpdateForTarget(b, 2, true);
    // Paused update plus a paused timer (interval 0, repeat 3, delay 1): one retain each, 1 + 2 =
    // 3.
    sched->scheduleSelector(kTick, b, 0, 3, 1.0f, true);
    EXPECT_EQ(b->retainCount(), 3u);
    // The release destroys the scheduler, whose teardown drops both of b's retains: 3 to 1.
    sched->release();
    EXPECT_EQ(b->retainCount(), 1u);

    a->release();
    b->release();
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"0 A destroyed", "0 B destroyed"}));
}

// A target whose destructor unschedules other targets, as a node does for
// the children and components it owns.
class Owner : public CCObject {
public:
    // Takes over the caller's reference to each owned object.
    Owner(CCScheduler* scheduler, std::vector<CCObject*> owned) : m_scheduler(scheduler), m_owned(std::move(owned)) {}
    ~Owner() override
    {
        // Each owned object is unscheduled before the Owner drops its reference, so the
        // scheduler's retains go first.
        for (CCObject* o : m_owned) {
            m_scheduler->unscheduleAllForTarget(o);
            o->release();
        }
    }
    void update(float) override {}
    void tick(float) {}

private:
    CCScheduler* m_scheduler;
    std::vector<CCObject*> m_owned;
};

TEST_F(SchedulerTest, UnschedulingEverythingSurvivesTargetsThatUnscheduleOthersAsTheyGo)
{
    // Only the scheduler holds the owners; when one goes, its destructor
    // removes the entries that come after it in every list.
    CCScheduler* sched = new CCScheduler();
    schedtest::Trace trace;
    // Three groups, at priorities -1, 0 and 1. In each, the owner is registered before a and b, so
    // its entries come earlier in both the update list and the timer list.
    for (int priority : {-1, 0, 1}) {
        Probe* a = new Probe(trace, "a");
        Probe* b = new Probe(trace, "b");
        Owner* owner = new Owner(sched, {a, b});
        sched->scheduleUpdateForTarget(owner, priority, false);
        sched->scheduleSelector(schedule_selector(Owner::tick), owner, 1.0f, false);
        // From here only the scheduler keeps each owner alive.
        owner->release();
        sched->scheduleUpdateForTarget(a, priority, false);
        sched->scheduleSelector(kTick, a, 1.0f, false);
        sched->scheduleUpdateForTarget(b, priority, false);
        sched->scheduleSelector(kTick, b, 1.0f, false);
    }
    // As the lowest priority in the ordering case, kCCPrioritySystem removes every entry.
    // Releasing an owner runs its destructor, which unschedules a and b while the scheduler is
    // still walking its lists.
    sched->unscheduleAllWithMinPriority(kCCPrioritySystem);
    // Two probes per group across three groups; each prints one destruction line.
    EXPECT_EQ(trace.lines.size(), 6u) << "every probe destroyed once";
    sched->update(1.0f); // nothing left to run
    sched->release();
}

TEST_F(SchedulerTest, NullTargetsAndSelectorsAreIgnored)
{
    // Captures log output so the warnings below can be counted.
    testsupport::LogCapture log;
    schedtest::Trace trace;
    CCScheduler* sched = new CCScheduler();
    Probe* a = new Probe(trace, "A");

    sched->scheduleSelector(nullptr, a, 1.0f, false);
    sched->scheduleSelector(kTick, nullptr, 1.0f, false);
    sched->scheduleUpdateForTarget(nullptr, 0, false);
    EXPECT_EQ(a->retainCount(), 1u);
    // One "nothing scheduled" message per rejected call: null selector, null timer target, null
    // update target.
    EXPECT_EQ(log.count("nothing scheduled"), 3);

    // The following calls hit nothing. They must leave the trace empty, and an id with no script
    // timers behind it is included.
    sched->unscheduleSelector(nullptr, a);
    sched->unscheduleSelector(kTick, nullptr);
    sched->unscheduleUpdateForTarget(nullptr);
    sched->unscheduleAllForTarget(nullptr);
    sched->pauseTarget(nullptr);
    sched->resumeTarget(nullptr);
    sched->unscheduleScriptEntry(42); // no script timers yet
    sched->update(0.5f);
    EXPECT_TRUE(trace.lines.empty());

    sched->release();
    a->release();
}

TEST_F(SchedulerTest, UnscheduledScriptTimerReleasesItsHandlerOnce)
{
    Harness h;
    unsigned int id7 = h.sched->scheduleScriptFunc(7, 0, false);
    h.sched->scheduleScriptFunc(8, 0, false);

    h.run(1, 0.25f);
    // After one run both handlers exist; removal only marks entry 7 here.
    h.sched->unscheduleScriptEntry(id7);
    EXPECT_TRUE(h.record->removedHandlers.empty()); // only marked
    h.run(1, 0.25f);
    // The next update releases handler 7.
    EXPECT_EQ(h.record->removedHandlers, std::vector<int>{7});
    h.run(3, 0.25f);
    // Later updates do not release it again.
    EXPECT_EQ(h.record->removedHandlers, std::vector<int>{7});
}

TEST_F(SchedulerTest, UnscheduleAllInsideAScriptTimerReleasesEveryHandlerOnce)
{
    Harness h;
    h.sched->scheduleScriptFunc(7, 0, false);
    h.sched->scheduleScriptFunc(8, 0, false);
    h.sched->scheduleScriptFunc(9, 0, false);
    // Handler 8 clears the scheduler from inside the script-timer pass.
    h.onScript = [&h](const testsupport::ScriptCall& call) {
        if (call.handler == 8) {
            h.sched->unscheduleAll();
        }
    };
    // Tick 1 only starts the timers; tick 2 runs 9 and then 8, which stops the rest.
    h.run(4, 0.25f);
    // 9 ran before 8 in the same pass; 7 never ran again.
    EXPECT_EQ(h.trace.lines, (std::vector<std::string>{"2 S9(0.25)", "2 S8(0.25)"}));
    std::vector<int> removed = h.record->removedHandlers;
    // Only the set of released handlers is checked, not their order.
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<int>{7, 8, 9}));
}

TEST_F(SchedulerTest, ScriptTimerWithoutAScriptEngineDoesNothing)
{
    // Removes the script engine, so the script timer below has nothing to call.
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
    CCScheduler* sched = new CCScheduler();
    sched->scheduleScriptFunc(5, 0, false);
    // Nothing is asserted; the test passes if these updates return.
    sched->update(0.25f);
    sched->update(0.25f);
    sched->release();
}

} // namespace

} // namespace cc_scheduler_test
