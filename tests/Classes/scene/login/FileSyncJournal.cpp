#include "tests/Classes/scene/login/FileSyncJournal.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <mutex>

namespace testsupport {

namespace {

std::atomic<bool> g_recording{false};

std::mutex& journalMutex()
{
    static std::mutex m;
    return m;
}

std::vector<FileSyncEvent>& journal()
{
    static std::vector<FileSyncEvent> events;
    return events;
}

std::string normal(const char* path)
{
    return std::filesystem::path(path).lexically_normal().string();
}

void record(FileSyncEvent::Kind kind, std::string path, std::string from = std::string())
{
    std::lock_guard<std::mutex> lock(journalMutex());
    journal().push_back({kind, std::move(path), std::move(from)});
}

} // namespace

void FileSyncJournal::start()
{
    std::lock_guard<std::mutex> lock(journalMutex());
    journal().clear();
    g_recording = true;
}

std::vector<FileSyncEvent> FileSyncJournal::stop()
{
    g_recording = false;
    std::lock_guard<std::mutex> lock(journalMutex());
    std::vector<FileSyncEvent> out;
    out.swap(journal());
    return out;
}

} // namespace testsupport

using testsupport::FileSyncEvent;

extern "C" int fsync(int fd)
{
    const long r = ::syscall(SYS_fsync, fd);
    if (r == 0 && testsupport::g_recording) {
        char link[64];
        char target[PATH_MAX];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = ::readlink(link, target, sizeof target - 1);
        if (n > 0) {
            target[n] = '\0';
            testsupport::record(FileSyncEvent::kSync, testsupport::normal(target));
        }
    }
    return static_cast<int>(r);
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    const long r = ::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to);
    if (r == 0 && testsupport::g_recording)
        testsupport::record(FileSyncEvent::kRename, testsupport::normal(to), testsupport::normal(from));
    return static_cast<int>(r);
}

extern "C" int unlink(const char* path) noexcept
{
    const long r = ::syscall(SYS_unlinkat, AT_FDCWD, path, 0);
    if (r == 0 && testsupport::g_recording)
        testsupport::record(FileSyncEvent::kUnlink, testsupport::normal(path));
    return static_cast<int>(r);
}
