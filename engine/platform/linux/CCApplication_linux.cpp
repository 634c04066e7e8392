// The Linux application loop in place of the display link's run loop.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "engine/platform/CCApplication.h"
#include "engine/CCDirector.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCDirectorCaller.h"
#include "engine/platform/linux/CCGLWindow.h"

namespace engine {

namespace {

class SteadyRefreshClock : public CCRefreshClock {
public:
    double now() override
    {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }

    void sleepUntil(double seconds) override
    {
        const double wait = seconds - now();
        if (wait > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
    }
};

SteadyRefreshClock s_steadyClock;
CCRefreshClock* s_refreshClock = nullptr;
unsigned long s_frameLimit = 0;
unsigned long s_framesDone = 0;
std::string s_screenshotFile;

// Arms the screenshot for the frame that reaches the limit.
void armScreenshotIfLastFrame(unsigned long framesDone)
{
    if (s_frameLimit == 0 || s_screenshotFile.empty() || framesDone + 1 != s_frameLimit) {
        return;
    }
    if (CCGLWindow* window = CCGLWindow::sharedGLWindow()) {
        window->captureNextSwap(s_screenshotFile);
    }
}

// Runs until the window asks to quit, the frame limit is reached, the display
// link is destroyed or the application object is gone. Touches nothing of the
// application object: the director's shutdown may delete it during a frame.
void runLoop()
{
    CCRefreshClock& clock = s_refreshClock ? *s_refreshClock : s_steadyClock;
    const double period = 1.0 / CCDirectorCaller::kRefreshRate;
    const double start = clock.now();
    long long refresh = 0; // refreshes reported so far
    unsigned long frames = 0;
    s_framesDone = 0;
    armScreenshotIfLastFrame(frames);

    for (;;) {
        CCGLWindow* window = CCGLWindow::sharedGLWindow();
        if (window && !window->pollEvents()) {
            break;
        }

        clock.sleepUntil(start + static_cast<double>(refresh + 1) * period);
        const long long now = static_cast<long long>(std::floor((clock.now() - start) / period + 1e-9));
        if (now <= refresh) {
            continue;
        }
        const unsigned int elapsed = static_cast<unsigned int>(std::min<long long>(now - refresh, 1u << 30));
        refresh = now;

        CCDirectorCaller* caller = CCDirectorCaller::existingDirectorCaller();
        if (!caller) {
            break;
        }
        if (caller->onRefresh(elapsed)) {
            s_framesDone = ++frames;
            if (s_frameLimit != 0 && frames >= s_frameLimit) {
                break;
            }
            armScreenshotIfLastFrame(frames);
        }
        if (!CCApplication::existingApplication()) {
            break;
        }
    }
}

} // namespace

void CCApplication::setRefreshClock(CCRefreshClock* clock)
{
    s_refreshClock = clock;
}

void CCApplication::setFrameLimit(unsigned long frames)
{
    s_frameLimit = frames;
}

unsigned long CCApplication::getFramesDone()
{
    return s_framesDone;
}

void CCApplication::setScreenshotFile(const std::string& pngPath)
{
    s_screenshotFile = pngPath;
}

int CCApplication::run()
{
    if (!applicationDidFinishLaunching()) {
        return 0;
    }
    // A frame that would draw what the last one drew is left out, unless
    // CC_FRAME_SKIP=0 (draw every frame, to compare the cost) or
    // CC_FRAME_CHECK=1 (draw every frame and log each one that was taken as
    // unchanged but whose pixels differ from the frame before).
    // (The launch made the director; one that made none drives the link
    // itself.)
    if (CCDirector* director = CCDirector::existingDirector()) {
        const char* skip = std::getenv("CC_FRAME_SKIP");
        const char* check = std::getenv("CC_FRAME_CHECK");
        if (check && std::strcmp(check, "1") == 0) {
            director->setChecksUnchangedFrames(true);
            CCLog("engine: CC_FRAME_CHECK=1: every frame is drawn and frames taken as unchanged are checked");
        } else if (!(skip && std::strcmp(skip, "0") == 0)) {
            director->setSkipsUnchangedFrames(true);
        }
    }
    CCDirectorCaller::sharedDirectorCaller()->startMainLoop();
    runLoop();
    return 0;
}

ccLanguageType CCApplication::getCurrentLanguage()
{
    // LANGUAGE holds a preference list ("pt_BR:pt:en"); its first entry
    // counts, as the first preferred language does on a device.
    static const char* const kVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* name : kVariables) {
        const char* value = std::getenv(name);
        if (value && *value) {
            std::string first(value);
            first = first.substr(0, first.find(':'));
            if (!first.empty() && first != "C" && first != "POSIX") {
                return ccLanguageFromLocale(first.c_str());
            }
        }
    }
    return kLanguageEnglish;
}

TargetPlatform CCApplication::getTargetPlatform()
{
    return kTargetIphone;
}

} // namespace engine
