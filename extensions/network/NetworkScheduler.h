#pragma once

// The scheduler on which the network code runs its main-thread work: every
// WebSocket's delivery of events (a per-frame update of priority 0) and the
// server link's timers. The application gives it the director's scheduler
// at start-up; a test gives it one of its own and steps it. Until one is
// set, no WebSocket can connect (init fails with a log).

namespace engine {
class CCScheduler;

namespace extension {

// Keeps a reference to the scheduler (null to let it go). Work already
// scheduled stays on the scheduler it was put on.
void setNetworkScheduler(CCScheduler* scheduler);
CCScheduler* getNetworkScheduler();

} // namespace extension
} // namespace engine
