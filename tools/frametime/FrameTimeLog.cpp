// A measuring aid, loaded into the client with LD_PRELOAD: it writes one
// line per drawn frame to the file named by FRAMETIME_LOG,
//
//   HH:MM:SS.mmm WORK_MS
//
// the wall-clock time the frame was shown and the milliseconds the main
// thread spent on it: from the end of its last wait for the refresh (or the
// previous frame, when it did not wait) to the return of the buffer swap.
// The time the main loop sleeps between frames is left out, so a frame well
// within the refresh interval shows as short as it really is. The client
// itself is not changed; see tools/frametime/report.py for the figures per
// screen.
#include <dlfcn.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

struct SDL_Window;

namespace {

using SwapFn = void (*)(SDL_Window*);
using NanosleepFn = int (*)(const struct timespec*, struct timespec*);
using ClockNanosleepFn = int (*)(clockid_t, int, const struct timespec*, struct timespec*);

double monotonicSeconds()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

bool onMainThread()
{
    return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}

double s_lastSleepEnd = 0.0;
double s_lastSwapEnd = 0.0;
FILE* s_log = nullptr;
bool s_logTried = false;

FILE* logFile()
{
    if (!s_logTried) {
        s_logTried = true;
        const char* path = std::getenv("FRAMETIME_LOG");
        if (path && *path) {
            s_log = std::fopen(path, "w");
            if (!s_log) {
                std::fprintf(stderr, "frametime: cannot write %s; no frame times are logged\n", path);
            } else {
                setvbuf(s_log, nullptr, _IOLBF, 0);
            }
        }
    }
    return s_log;
}

} // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window)
{
    static SwapFn next = reinterpret_cast<SwapFn>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (next) {
        next(window);
    }
    const double end = monotonicSeconds();
    const double start = s_lastSleepEnd > s_lastSwapEnd ? s_lastSleepEnd : s_lastSwapEnd;
    if (FILE* log = logFile(); log && start > 0.0) {
        struct timespec wall;
        clock_gettime(CLOCK_REALTIME, &wall);
        struct tm parts;
        localtime_r(&wall.tv_sec, &parts);
        std::fprintf(log, "%02d:%02d:%02d.%03ld %.2f\n", parts.tm_hour, parts.tm_min, parts.tm_sec,
                     wall.tv_nsec / 1000000, (end - start) * 1000.0);
    }
    s_lastSwapEnd = end;
}

extern "C" int nanosleep(const struct timespec* request, struct timespec* remaining)
{
    static NanosleepFn next = reinterpret_cast<NanosleepFn>(dlsym(RTLD_NEXT, "nanosleep"));
    const int result = next ? next(request, remaining) : -1;
    if (onMainThread()) {
        s_lastSleepEnd = monotonicSeconds();
    }
    return result;
}

extern "C" int clock_nanosleep(clockid_t clock, int flags, const struct timespec* request, struct timespec* remaining)
{
    static ClockNanosleepFn next = reinterpret_cast<ClockNanosleepFn>(dlsym(RTLD_NEXT, "clock_nanosleep"));
    const int result = next ? next(clock, flags, request, remaining) : -1;
    if (onMainThread()) {
        s_lastSleepEnd = monotonicSeconds();
    }
    return result;
}
