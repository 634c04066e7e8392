#pragma once

// The single application object. The game's application delegate derives from
// it; run() launches the game and then drives the frame loop.
//
// On Linux the loop stands in for the display link: it handles the window's
// events, waits for the next refresh of a nominal 60 Hz screen and reports it
// to the display link (CCDirectorCaller), which calls the director every n
// refreshes. The loop ends when the user closes the window, after the frame
// limit, or when the director's shutdown has deleted the application object.

#include <string>

#include "engine/platform/CCApplicationProtocol.h"

namespace engine {

// The time base of the application loop. The default one reads the steady
// clock and sleeps; a test installs one it steps by hand.
class CCRefreshClock {
public:
    virtual ~CCRefreshClock() {}
    // Seconds since an arbitrary start; never goes backwards.
    virtual double now() = 0;
    // Returns once now() >= seconds (at once when that is already so).
    virtual void sleepUntil(double seconds) = 0;
};

class CCApplication : public CCApplicationProtocol {
public:
    // Records the instance as the single application; a second one while
    // one exists is a fatal error.
    CCApplication();
    ~CCApplication() override;

    // The instance; a fatal error when there is none.
    static CCApplication* sharedApplication();
    // The instance, or null.
    static CCApplication* existingApplication();

    // Calls applicationDidFinishLaunching; when it answers true, starts the
    // display link and runs the loop until it ends. Returns 0 either way.
    int run();

    void setAnimationInterval(double interval) override;
    // The language of the user's locale (LANGUAGE, LC_ALL, LC_MESSAGES,
    // LANG, in that order); English when it is not one the game knows.
    ccLanguageType getCurrentLanguage() override;
    // A desktop reports no phone or tablet idiom, which counts as a phone.
    TargetPlatform getTargetPlatform() override;

    // Loop settings, read when run() starts its loop.
    // The clock to wait on; null puts back the steady clock. Not owned.
    static void setRefreshClock(CCRefreshClock* clock);
    // Stop after this many frames (0: no limit). May be set while the loop
    // runs, against getFramesDone.
    static void setFrameLimit(unsigned long frames);
    // Frames the loop has run so far (the one under way not counted).
    static unsigned long getFramesDone();
    // With a frame limit: write the last frame to this PNG file ("" for
    // none).
    static void setScreenshotFile(const std::string& pngPath);

protected:
    static CCApplication* sm_pSharedApplication;
};

// The language of a locale name such as "pt_BR.UTF-8", "zh-Hans" or "de":
// its language code mapped to the game's languages, English for the others.
ccLanguageType ccLanguageFromLocale(const char* locale);

} // namespace engine
