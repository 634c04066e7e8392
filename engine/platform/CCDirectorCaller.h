#pragma once

// The display link: counts the refreshes of the nominal 60 Hz screen and,
// every `interval` refreshes, calls the main loop of its target (the
// director). The application loop (CCApplication::run) feeds it the
// refreshes; tests may feed them by hand. Main thread only.

namespace engine {

// What the display link drives. The director implements it and installs
// itself with CCDirectorCaller::setTarget.
class CCDisplayLinkTarget {
public:
    virtual ~CCDisplayLinkTarget() {}
    virtual void mainLoop() = 0;
};

class CCDirectorCaller {
public:
    // Refreshes per second of the nominal screen.
    static const int kRefreshRate = 60;

    // The instance, created on first use.
    static CCDirectorCaller* sharedDirectorCaller();
    // The instance when one exists, else null (creates nothing).
    static CCDirectorCaller* existingDirectorCaller();
    // Forgets the instance; the display link stops. Safe to call from inside
    // the target's main loop: the instance is then released once the call
    // returns.
    static void destroy();

    // The object whose mainLoop the display link calls; null calls nothing.
    // The target is not owned and outlives no destroy().
    static void setTarget(CCDisplayLinkTarget* target);
    static CCDisplayLinkTarget* getTarget();

    // (Re)builds the display link with the current interval.
    void startMainLoop();
    // interval = the integer part of seconds x 60, then rebuilds the link.
    void setAnimationInterval(double seconds);

    int getInterval() const { return m_interval; }
    void setInterval(int interval) { m_interval = interval; }
    // True while a display link exists.
    bool isLinked() const { return m_linked; }

    // Reports that `refreshes` screen refreshes have passed since the last
    // report (more than one when the loop came late). The target is called
    // when the link's count reaches the interval (an interval below 1 counts
    // as 1), at most once per report. True when it was called.
    bool onRefresh(unsigned int refreshes = 1);

    // Main-loop calls made since the instance was created.
    unsigned long getFrameCount() const { return m_frames; }

private:
    CCDirectorCaller() = default;
    ~CCDirectorCaller() = default;

    bool m_linked = false;
    int m_interval = 0;
    unsigned int m_refreshesSinceFrame = 0;
    unsigned long m_frames = 0;
};

} // namespace engine
