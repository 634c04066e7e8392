#pragma once

// Where the updater's fetched files reach the disk, away from the frame.
// Each file is written under a temporary name, flushed to the disk and only
// then renamed over its final name, so that a crash leaves every file
// either old or new and never a name over bytes the disk does not hold yet.
// A flush waits on the disk, not on a core: a few threads flush several
// files at once, and the renames still happen one by one, in the order the
// files were handed over. A folder handed over is flushed after every
// rename handed over before it.
//
// One thread (the main thread) hands files over, takes the outcomes back
// at its frames and cancels; the store's own threads touch no engine
// object and log nothing: what failed comes back in the outcome.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class UpdateFileStore {
public:
    // What became of a file or a folder handed over.
    struct Outcome {
        std::string key;     // the caller's name for it
        bool folder = false; // a folder flush rather than a file
        // Empty when done; else "fopen" (the temporary file could not be
        // made), "fwrite" (its bytes could not be written or flushed),
        // "rename" or "sync" (a folder's flush).
        std::string failure;
        std::string detail; // what failed and why, for the log
        int error = 0;      // the errno of the failure (ENOSPC: the disk is full)
    };

    // Files flushed at once.
    static constexpr unsigned kThreads = 8;

    explicit UpdateFileStore(unsigned threads = kThreads);
    // Drops what has not begun and waits for the rest.
    ~UpdateFileStore();
    UpdateFileStore(const UpdateFileStore&) = delete;
    UpdateFileStore& operator=(const UpdateFileStore&) = delete;

    // Writes the bytes to a new file at temp, flushes it and renames it to
    // path.
    void write(const std::string& key, const std::string& temp, const std::string& path, std::vector<char> bytes);
    // The file at temp holds the bytes already: flushes it and renames it
    // to path.
    void place(const std::string& key, const std::string& temp, const std::string& path);
    // Flushes the folder's names to the disk.
    void syncFolder(const std::string& folder);

    // Handed over and not yet taken back by takeOutcomes.
    size_t outstanding() const;
    // Bytes held in memory by files not written yet.
    uint64_t heldBytes() const { return m_heldBytes; }
    // The outcomes finished since the last call, in the order they
    // finished.
    std::vector<Outcome> takeOutcomes();
    // Waits until everything handed over has finished, at most that long;
    // true when it has.
    bool waitFinished(std::chrono::milliseconds limit);
    // Drops what has not begun (removing the temporary files of those
    // handed over by place), waits for what has, and forgets every outcome.
    void cancel();

    // Writes a new file at path and flushes it to the disk. On failure the
    // file is removed, failure says "fopen" or "fwrite", detail why and
    // error (when given) the errno.
    static bool writeNewFile(const std::string& path, const void* data, size_t length, std::string* failure,
                             std::string* detail, int* errorNumber = nullptr);

private:
    struct Job {
        enum Kind { kWrite, kPlace, kSyncFolder } kind = kWrite;
        uint64_t turn = 0; // its place in the order of handing over
        std::string key;
        std::string temp;
        std::string path;
        std::vector<char> bytes;
    };

    void handOver(Job job);
    void work();
    Outcome perform(Job& job);
    // Blocks until every job handed over before this one has taken its
    // turn.
    void awaitTurn(uint64_t turn);
    void passTurn();

    const unsigned m_threadCount;
    std::vector<std::thread> m_threads;
    mutable std::mutex m_mutex; // guards what follows, down to m_quit
    std::condition_variable m_wake;     // a job came, or quit
    std::condition_variable m_finished; // a job finished
    std::deque<Job> m_queue;
    std::vector<Outcome> m_outcomes;
    size_t m_running = 0;
    uint64_t m_nextTurn = 0;
    bool m_quit = false;

    std::mutex m_turnMutex; // guards m_turn
    std::condition_variable m_turnPassed;
    uint64_t m_turn = 0;

    std::atomic<uint64_t> m_heldBytes{0};
};
