// Log and alert on Linux: each log line goes whole to standard error (the
// system log here): a time and process header, the "Engine: " prefix and the
// message, written by one call so that lines of different threads never mix
// and standard output stays free of log fragments.
#include "engine/platform/CCCommon.h"

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <sys/time.h>
#include <unistd.h>

namespace engine {

namespace {

std::atomic<CCLogHook> g_logHook{nullptr};

void writeSystemLog(const char* message)
{
    timeval tv{};
    gettimeofday(&tv, nullptr);
    tm local{};
    localtime_r(&tv.tv_sec, &local);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    // One fprintf call per line keeps lines from different threads whole.
    std::fprintf(stderr, "%s.%03ld rpgclient[%d] Engine: %s\n", stamp, static_cast<long>(tv.tv_usec / 1000),
                 static_cast<int>(getpid()), message);
}

} // namespace

void CCLog(const char* format, ...)
{
    // No clearing of the buffer: vsnprintf always ends what it writes with a
    // zero, cutting the message to kCCLogMaxLength - 1 characters.
    char buffer[kCCLogMaxLength];
    buffer[0] = '\0';
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);

    writeSystemLog(buffer);
    if (CCLogHook hook = g_logHook.load())
        hook(buffer);
}

void CCLuaLog(const char* text)
{
    std::puts(text ? text : "");
}

CCLogHook CCLogSetHook(CCLogHook hook)
{
    return g_logHook.exchange(hook);
}

void CCMessageBox(const char* message, const char* title)
{
    // The alert always reaches the log; with a window on a real display it is
    // shown too, from a thread of its own, so that this returns at once
    // instead of waiting for the button. The box has no parent window (SDL
    // then shows it from any thread).
    CCLog("Alert: [%s] %s [OK]", title ? title : "", message ? message : "");
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    if (!driver || !SDL_GL_GetCurrentWindow() || std::strcmp(driver, "offscreen") == 0 ||
        std::strcmp(driver, "dummy") == 0)
        return;
    std::string boxTitle = title ? title : "";
    std::string boxMessage = message ? message : "";
    std::thread([boxTitle, boxMessage] {
        const SDL_MessageBoxButtonData ok{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, "OK"};
        SDL_MessageBoxData box{};
        box.flags = SDL_MESSAGEBOX_INFORMATION;
        box.title = boxTitle.c_str();
        box.message = boxMessage.c_str();
        box.numbuttons = 1;
        box.buttons = &ok;
        int pressed = 0;
        if (SDL_ShowMessageBox(&box, &pressed) != 0)
            CCLog("CCMessageBox: the alert could not be shown (%s)", SDL_GetError());
    }).detach();
}

} // namespace engine
