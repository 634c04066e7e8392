#pragma once

// The scheduler on which the network code runs its main-thread work: every
// WebSocket's delivery of events (a per-frame update of priority 0), the HTTP
// client's response dispatch and the server link's timers. It is the director's scheduler, unless one was set
// here (a test sets its own and steps it). With neither, no WebSocket can
// connect (init fails with a log).

namespace engine {
class CCScheduler;

namespace extension {

// Keeps a reference to the scheduler; null goes back to the director's.
// Work already scheduled stays on the scheduler it was put on.
void setNetworkScheduler(CCScheduler* scheduler);
// The scheduler set here, else the existing director's, else null (the
// director is not created by asking).
CCScheduler* getNetworkScheduler();

} // namespace extension
} // namespace engine
