/*
 * Moves fetched files onto the disk on a small pool of worker threads. write, place and syncFolder
 * each build a Job, and handOver queues it with a turn number taken in the order of handing over.
 * Workers take jobs and do the slow write or flush in parallel, then wait in awaitTurn before
 * renaming, and call passTurn afterwards, so renames and folder flushes happen one at a time in
 * hand-over order. Outcomes collect under m_mutex until the main thread calls takeOutcomes, and
 * cancel and the destructor drop queued jobs and wait for the running ones.
 */
#include "Classes/scene/login/UpdateFileStore.h"

#include "engine/platform/CCAtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

// Asking for zero threads still gives one worker, so handed-over jobs are always run.
UpdateFileStore::UpdateFileStore(unsigned threads) : m_threadCount(threads > 0 ? threads : 1) {}

UpdateFileStore::~UpdateFileStore()
{
    // cancel empties the queue first, so setting m_quit only has to wake idle workers blocked on
    // m_wake before they are joined.
    cancel();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

bool UpdateFileStore::writeNewFile(const std::string& path, const void* data, size_t length, std::string* failure,
                                   std::string* detail, int* errorNumber)
{
    // O_TRUNC makes a leftover file at the temporary name start again from empty instead of
    // keeping stale bytes.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        if (errorNumber) *errorNumber = error;
        *failure = "fopen";
        *detail = "can not make " + path + ": " + std::strerror(error);
        return false;
    }
    const char* p = static_cast<const char*>(data);
    size_t left = length;
    const char* step = nullptr;
    int error = 0;
    // A single write may store fewer bytes than asked, so the loop goes on from where it stopped
    // and retries on EINTR. A write that returns 0 counts as ENOSPC, so there is still an errno to
    // report.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            step = "write";
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Only the first failure is reported: fsync runs only when every byte was written, and a close
    // error counts only when nothing failed before it.
    if (!step && ::fsync(fd) != 0) {
        step = "flush to the disk";
        error = errno;
    }
    if (::close(fd) != 0 && !step) {
        step = "write";
        error = errno;
    }
    // On failure the partial file is removed, so a later place or rename never picks up bytes that
    // were cut short.
    if (!step) return true;
    ::unlink(path.c_str());
    if (errorNumber) *errorNumber = error;
    *failure = "fwrite";
    *detail = std::string("can not ") + step + " " + path + ": " + std::strerror(error);
    return false;
}

void UpdateFileStore::write(const std::string& key, const std::string& temp, const std::string& path,
                            std::vector<char> bytes)
{
    Job job;
    job.kind = Job::kWrite;
    job.key = key;
    job.temp = temp;
    job.path = path;
    job.bytes = std::move(bytes);
    handOver(std::move(job));
}

void UpdateFileStore::place(const std::string& key, const std::string& temp, const std::string& path)
{
    Job job;
    job.kind = Job::kPlace;
    job.key = key;
    job.temp = temp;
    job.path = path;
    handOver(std::move(job));
}

void UpdateFileStore::syncFolder(const std::string& folder)
{
    Job job;
    job.kind = Job::kSyncFolder;
    job.key = folder;
    job.path = folder;
    handOver(std::move(job));
}

void UpdateFileStore::handOver(Job job)
{
    // The atomic counter is raised outside the lock because heldBytes reads it without taking
    // m_mutex.
    m_heldBytes += job.bytes.size();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Turns are numbered under the same lock as the push, so queue order and turn order are
        // always the same.
        job.turn = m_nextTurn++;
        m_queue.push_back(std::move(job));
        // The threads start with the first job: an update with nothing to
        // store never has them.
        if (m_threads.size() < m_threadCount && m_threads.size() < m_queue.size() + m_running)
            m_threads.emplace_back(&UpdateFileStore::work, this);
    }
    m_wake.notify_one();
}

size_t UpdateFileStore::outstanding() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Finished outcomes that have not been taken yet also count, so zero means the caller has seen
    // everything.
    return m_queue.size() + m_running + m_outcomes.size();
}

std::vector<UpdateFileStore::Outcome> UpdateFileStore::takeOutcomes()
{
    std::vector<Outcome> out;
    std::lock_guard<std::mutex> lock(m_mutex);
    out.swap(m_outcomes);
    return out;
}

bool UpdateFileStore::waitFinished(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Outcomes waiting to be taken do not block this, and false means the limit ran out first.
    return m_finished.wait_for(lock, limit, [this] { return m_queue.empty() && m_running == 0; });
}

void UpdateFileStore::cancel()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (const Job& job : m_queue) {
        // A place job's temporary file already exists on the disk, so it is removed here. A write
        // job has not made its file yet and only holds bytes.
        if (job.kind == Job::kPlace) ::unlink(job.temp.c_str());
        m_heldBytes -= job.bytes.size();
    }
    m_queue.clear();
    // Those under way hold earlier turns than any dropped: they finish.
    m_finished.wait(lock, [this] { return m_running == 0; });
    m_outcomes.clear();
    // The turn counter jumps past every dropped turn. Otherwise the next job handed over would
    // wait forever in awaitTurn for turns that no dropped job will take.
    std::lock_guard<std::mutex> turnLock(m_turnMutex);
    m_turn = m_nextTurn;
}

void UpdateFileStore::work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // m_quit is checked before the queue, so a quitting worker leaves even if jobs remain.
            m_wake.wait(lock, [this] { return m_quit || !m_queue.empty(); });
            if (m_quit) return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
            ++m_running;
        }
        // The job runs outside m_mutex, so other workers can take jobs and the main thread can
        // hand over jobs meanwhile.
        Outcome outcome = perform(job);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_outcomes.push_back(std::move(outcome));
            --m_running;
        }
        // notify_all wakes both waitFinished and cancel, which wait on the same condition with
        // different predicates.
        m_finished.notify_all();
    }
}

UpdateFileStore::Outcome UpdateFileStore::perform(Job& job)
{
    Outcome outcome;
    outcome.key = job.key;
    outcome.folder = job.kind == Job::kSyncFolder;
    if (job.kind == Job::kSyncFolder) {
        // After the renames before it: their names are among those flushed.
        awaitTurn(job.turn);
        // The turn is passed before the flush, so later jobs do not wait for the folder flush to
        // finish.
        passTurn();
        if (!engine::ccSyncFolder(job.path)) {
            const int error = errno;
            outcome.failure = "sync";
            outcome.detail = "can not flush the folder " + job.path + " to the disk: " + std::strerror(error);
        }
        return outcome;
    }

    bool written = true;
    if (job.kind == Job::kWrite) {
        written = writeNewFile(job.temp, job.bytes.data(), job.bytes.size(), &outcome.failure, &outcome.detail,
                               &outcome.error);
        // The held bytes are released whether the write succeeded or not, and the swap frees the
        // buffer's capacity straight away.
        m_heldBytes -= job.bytes.size();
        std::vector<char>().swap(job.bytes);
    } else {
        const int fd = ::open(job.temp.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) {
            const int error = errno;
            outcome.error = error;
            written = false;
            outcome.failure = "fwrite";
            outcome.detail = "can not flush " + job.temp + " to the disk: " + std::strerror(error);
            ::unlink(job.temp.c_str());
        }
        if (fd >= 0) ::close(fd);
    }
    // Even a failed job waits for its turn and passes it on. Skipping this would leave every later
    // job blocked in awaitTurn.
    awaitTurn(job.turn);
    if (written && ::rename(job.temp.c_str(), job.path.c_str()) != 0) {
        const int error = errno;
        outcome.error = error;
        outcome.failure = "rename";
        outcome.detail = "can not rename " + job.temp + " to " + job.path + ": " + std::strerror(error);
        ::unlink(job.temp.c_str());
    }
    passTurn();
    return outcome;
}

void UpdateFileStore::awaitTurn(uint64_t turn)
{
    std::unique_lock<std::mutex> lock(m_turnMutex);
    // The turn must be exactly equal; each job's turn comes up only after passTurn has been called
    // once for every turn before it.
    m_turnPassed.wait(lock, [&] { return m_turn == turn; });
}

void UpdateFileStore::passTurn()
{
    {
        std::lock_guard<std::mutex> lock(m_turnMutex);
        ++m_turn;
    }
    m_turnPassed.notify_all();
}
