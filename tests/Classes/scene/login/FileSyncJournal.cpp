/*
 * Keeps a list of the process's successful fsync, rename and unlink calls, guarded by a mutex. It
 * does this by defining those C functions itself and issuing the system call directly. start
 * clears the list and turns recording on, and stop turns recording off and hands the list over.
 * onSync installs a hook that fsync consults before flushing. Two atomic flags let the wrappers
 * skip the path lookup and locking when neither recording nor a hook is active.
 */
#include "tests/Classes/scene/login/FileSyncJournal.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <mutex>

namespace testsupport {

namespace {

std::atomic<bool> g_recording{false};

// Function-local statics are built on first use, so a wrapper called during another file's static
// initialisation still finds them constructed.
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

// Lexical only: no disk access and no symlink resolution, so "a/./b" and "a/b" record alike.
std::string normal(const char* path)
{
    return std::filesystem::path(path).lexically_normal().string();
}

std::function<int(const std::string&)>& syncAnswer()
{
    static std::function<int(const std::string&)> answer;
    return answer;
}

// Mirrors whether syncAnswer() holds a function; onSync sets both under the mutex.
std::atomic<bool> g_answering{false};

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
    // The swap leaves the journal empty and moves the events out without copying them.
    out.swap(journal());
    return out;
}

void FileSyncJournal::onSync(std::function<int(const std::string& path)> answer)
{
    std::lock_guard<std::mutex> lock(journalMutex());
    // Read before the move below, which leaves answer empty.
    g_answering = static_cast<bool>(answer);
    syncAnswer() = std::move(answer);
}

} // namespace testsupport

using testsupport::FileSyncEvent;

extern "C" int fsync(int fd)
{
    std::string path;
    if (testsupport::g_recording || testsupport::g_answering) {
        char link[64];
        char target[PATH_MAX];
        // /proc/self/fd/N links to the file or folder behind the descriptor; if readlink fails,
        // path stays empty.
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        // readlink writes no terminator, hence the size minus one and the '\0' set after it.
        const ssize_t n = ::readlink(link, target, sizeof target - 1);
        if (n > 0) {
            target[n] = '\0';
            path = testsupport::normal(target);
        }
    }
    if (testsupport::g_answering) {
        // Copied under the lock but called outside it, so a hook that holds the flush back does
        // not block record() or onSync on other threads.
        std::function<int(const std::string&)> answer;
        {
            std::lock_guard<std::mutex> lock(testsupport::journalMutex());
            answer = testsupport::syncAnswer();
        }
        // A nonzero answer fails the call like a real fsync, with -1 and that errno, and no flush
        // is made.
        if (const int error = answer ? answer(path) : 0) {
            errno = error;
            return -1;
        }
    }
    // The raw system call, since calling fsync here would re-enter this function; it sets errno
    // itself on failure.
    const long r = ::syscall(SYS_fsync, fd);
    if (r == 0 && testsupport::g_recording && !path.empty())
        testsupport::record(FileSyncEvent::kSync, path);
    return static_cast<int>(r);
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    // renameat with AT_FDCWD resolves relative paths against the working directory, as rename
    // does.
    const long r = ::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to);
    if (r == 0 && testsupport::g_recording)
        testsupport::record(FileSyncEvent::kRename, testsupport::normal(to), testsupport::normal(from));
    return static_cast<int>(r);
}

extern "C" int unlink(const char* path) noexcept
{
    // Flags 0 make unlinkat remove a non-directory, matching unlink.
    const long r = ::syscall(SYS_unlinkat, AT_FDCWD, path, 0);
    if (r == 0 && testsupport::g_recording)
        testsupport::record(FileSyncEvent::kUnlink, testsupport::normal(path));
    return static_cast<int>(r);
}
