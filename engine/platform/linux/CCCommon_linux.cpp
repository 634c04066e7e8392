// Log and alert on Linux: each log line goes whole to standard error (the
// system log here): a time and process header, the "Engine: " prefix and the
// message, written by one call so that lines of different threads never mix
// and standard output stays free of log fragments.
#include "engine/platform/CCCommon.h"

#include <SDL.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <sys/time.h>
#include <unistd.h>

namespace engine {

namespace {

constexpr size_t kMaxLogLength = 16 * 1024;  // bytes including the terminating zero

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
    char buffer[kMaxLogLength + 1] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, kMaxLogLength, format, args);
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
    // A window with a current GL context means the player can see an alert.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GL_GetCurrentWindow()) {
        const SDL_MessageBoxButtonData ok{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, "OK"};
        SDL_MessageBoxData box{};
        box.flags = SDL_MESSAGEBOX_INFORMATION;
        box.window = SDL_GL_GetCurrentWindow();
        box.title = title ? title : "";
        box.message = message ? message : "";
        box.numbuttons = 1;
        box.buttons = &ok;
        int pressed = 0;
        if (SDL_ShowMessageBox(&box, &pressed) == 0)
            return;
    }
    CCLog("Alert: [%s] %s [OK]", title ? title : "", message ? message : "");
}

} // namespace engine
