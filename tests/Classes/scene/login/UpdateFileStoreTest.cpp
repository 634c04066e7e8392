// The updater's store on its own: files written or placed by its threads,
// each flushed before its rename, the renames in the order of handing over,
// failures that come back as outcomes and leave the old file, and a cancel
// that stops what has not begun and leaves the store usable.
#include "Classes/scene/login/UpdateFileStore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/Classes/scene/login/FileSyncJournal.h"
#include "tests/support/TemporaryFolders.h"

namespace update_file_store_test {

namespace {

namespace fs = std::filesystem;
using testsupport::FileSyncEvent;
using testsupport::FileSyncJournal;
using std::chrono::milliseconds;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<char> bytesOf(const std::string& text)
{
    return std::vector<char>(text.begin(), text.end());
}

class UpdateFileStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string folder = testsupport::makeTemporaryFolder("update-store-");
        ASSERT_FALSE(folder.empty());
        m_dir = fs::path(folder).lexically_normal().string() + "/";
        fs::create_directories(m_dir + "staging");
    }
    void TearDown() override
    {
        FileSyncJournal::onSync(nullptr);
        FileSyncJournal::stop();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    // The files left in the staging folder.
    size_t staged() const
    {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(m_dir + "staging"))
            n += e.is_regular_file();
        return n;
    }
    std::string m_dir;
};

// Many files at once, written from memory or placed from a file the
// transfer wrote, across folders: every rename comes after the flush of
// its own bytes, the renames keep the order of handing over however the
// flushes overlap, and a folder handed over after them is flushed after
// every one of them.
TEST_F(UpdateFileStoreTest, EachFileIsFlushedBeforeItsRenameAndTheRenamesKeepTheirOrder)
{
    const int files = 96;
    for (int f = 0; f < 4; ++f)
        fs::create_directories(m_dir + "f" + std::to_string(f));
    std::vector<std::string> order;
    std::map<std::string, std::string> expected;
    UpdateFileStore store;
    FileSyncJournal::start();
    for (int i = 0; i < files; ++i) {
        const std::string key = "f" + std::to_string(i % 4) + "/n" + std::to_string(i);
        const std::string temp = m_dir + "staging/t" + std::to_string(i);
        const std::string bytes = "bytes of " + key + std::string(static_cast<size_t>(i) * 37, 'x');
        if (i % 3 == 0) {
            writeFile(temp, bytes);
            store.place(key, temp, m_dir + key);
        } else {
            store.write(key, temp, m_dir + key, bytesOf(bytes));
        }
        order.push_back(m_dir + key);
        expected[key] = bytes;
    }
    for (int f = 0; f < 4; ++f)
        store.syncFolder(m_dir + "f" + std::to_string(f));
    ASSERT_TRUE(store.waitFinished(milliseconds(60000))) << "the store did not finish";
    const std::vector<FileSyncEvent> events = FileSyncJournal::stop();

    std::set<std::string> keys;
    int folders = 0;
    for (const UpdateFileStore::Outcome& o : store.takeOutcomes()) {
        EXPECT_EQ("", o.failure) << o.key << ": " << o.detail;
        if (o.folder)
            ++folders;
        else
            EXPECT_TRUE(keys.insert(o.key).second) << o.key << " came back twice";
    }
    EXPECT_EQ(4, folders);
    EXPECT_EQ(static_cast<size_t>(files), keys.size());
    EXPECT_EQ(0u, store.outstanding());
    EXPECT_EQ(0u, store.heldBytes());

    // The journal holds the whole process's calls: what threads of earlier
    // tests in the same process still do is left out.
    std::vector<std::string> renamed;
    size_t lastRename = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind != FileSyncEvent::kRename || events[i].path.rfind(m_dir, 0) != 0) continue;
        renamed.push_back(events[i].path);
        lastRename = i;
        bool synced = false;
        for (size_t j = 0; j < i && !synced; ++j)
            synced = events[j].kind == FileSyncEvent::kSync && events[j].path == events[i].from;
        EXPECT_TRUE(synced) << events[i].path << " was renamed before its bytes were flushed";
    }
    EXPECT_EQ(order, renamed);
    for (int f = 0; f < 4; ++f) {
        const std::string folder = m_dir + "f" + std::to_string(f);
        bool after = false;
        for (size_t j = lastRename + 1; j < events.size() && !after; ++j)
            after = events[j].kind == FileSyncEvent::kSync && events[j].path == folder;
        EXPECT_TRUE(after) << folder << " is not flushed after the renames";
    }
    for (const auto& [key, bytes] : expected)
        EXPECT_TRUE(readFile(m_dir + key) == bytes) << key;
    EXPECT_EQ(0u, staged()) << "a temporary file is left";
}

// A file that can not be stored comes back with its failure word and why;
// the file under its name stays as it was, no temporary file stays, and
// the files handed over after it still land.
TEST_F(UpdateFileStoreTest, AFailureComesBackAndLeavesTheOldFile)
{
    const struct {
        const char* name;
        bool placed;        // placed from a written file rather than written
        const char* temp;   // under the test folder
        bool targetFolder;  // the target's name is taken by a folder
        bool refuseFlush;   // the disk refuses the flush of the bytes
        const char* failure;
        const char* because;
    } cases[] = {
        {"no folder for the temporary file", false, "missing/t", false, false, "fopen", "No such file"},
        {"the disk refuses the flush", false, "staging/t", false, true, "fwrite", "Input/output error"},
        {"the disk refuses the flush of a placed file", true, "staging/t", false, true, "fwrite", "Input/output error"},
        {"the name is taken by a folder", false, "staging/t", true, false, "rename", "directory"},
        {"the name of a placed file is taken by a folder", true, "staging/t", true, false, "rename", "directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove_all(m_dir + "out", ec);
        fs::create_directories(m_dir + "out");
        const std::string victim = m_dir + "out/victim";
        if (c.targetFolder) {
            fs::create_directories(victim);
            writeFile(victim + "/inside", "kept");
        } else {
            writeFile(victim, "old");
        }
        const std::string temp = m_dir + c.temp;
        FileSyncJournal::onSync([temp, refuse = c.refuseFlush](const std::string& path) {
            return refuse && path == temp ? EIO : 0;
        });

        UpdateFileStore store(3);
        store.write("before", m_dir + "staging/b", m_dir + "out/before", bytesOf("first"));
        if (c.placed) {
            writeFile(temp, "new bytes");
            store.place("victim", temp, victim);
        } else {
            store.write("victim", temp, victim, bytesOf("new bytes"));
        }
        store.write("after", m_dir + "staging/a", m_dir + "out/after", bytesOf("last"));
        ASSERT_TRUE(store.waitFinished(milliseconds(60000)));
        FileSyncJournal::onSync(nullptr);

        std::map<std::string, UpdateFileStore::Outcome> outcomes;
        for (const UpdateFileStore::Outcome& o : store.takeOutcomes())
            outcomes[o.key] = o;
        ASSERT_EQ(3u, outcomes.size());
        EXPECT_EQ("", outcomes["before"].failure);
        EXPECT_EQ("", outcomes["after"].failure);
        EXPECT_EQ(c.failure, outcomes["victim"].failure);
        EXPECT_NE(std::string::npos, outcomes["victim"].detail.find(c.because)) << outcomes["victim"].detail;
        EXPECT_NE(std::string::npos, outcomes["victim"].detail.find(c.targetFolder ? victim : temp))
            << outcomes["victim"].detail;
        if (c.targetFolder)
            EXPECT_EQ("kept", readFile(victim + "/inside"));
        else
            EXPECT_EQ("old", readFile(victim));
        EXPECT_EQ("first", readFile(m_dir + "out/before"));
        EXPECT_EQ("last", readFile(m_dir + "out/after"));
        EXPECT_FALSE(fs::exists(temp)) << "the temporary file stays";
        EXPECT_EQ(0u, staged());
    }
}

// A cancel while every thread waits on the disk: the files under way land
// whole, those not begun never do and their temporary files go, no outcome
// is left, and the store takes files again afterwards.
TEST_F(UpdateFileStoreTest, CancelDropsWhatHasNotBegunAndTheStoreGoesOn)
{
    const unsigned threads = 3;
    const int files = 10;
    std::mutex mutex;
    std::condition_variable changed;
    unsigned held = 0;
    bool letGo = false;
    const std::string staging = m_dir + "staging/";
    FileSyncJournal::onSync([&](const std::string& path) {
        if (path.compare(0, staging.size(), staging) != 0) return 0;
        std::unique_lock<std::mutex> lock(mutex);
        ++held;
        changed.notify_all();
        changed.wait(lock, [&] { return letGo; });
        return 0;
    });

    UpdateFileStore store(threads);
    for (int i = 0; i < files; ++i) {
        const std::string temp = staging + "t" + std::to_string(i);
        writeFile(temp, "file " + std::to_string(i));
        store.place("n" + std::to_string(i), temp, m_dir + "n" + std::to_string(i));
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return held == threads; }));
    }
    // The disk lets go once the cancel has dropped the queue: only the
    // files under way are left.
    std::thread disk([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (store.outstanding() != threads && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(milliseconds(1));
        std::lock_guard<std::mutex> lock(mutex);
        letGo = true;
        changed.notify_all();
    });
    store.cancel();
    disk.join();
    FileSyncJournal::onSync(nullptr);

    EXPECT_EQ(threads, held) << "a file not begun was flushed";
    for (int i = 0; i < files; ++i) {
        const std::string name = m_dir + "n" + std::to_string(i);
        if (i < static_cast<int>(threads))
            EXPECT_EQ("file " + std::to_string(i), readFile(name));
        else
            EXPECT_FALSE(fs::exists(name)) << name;
    }
    EXPECT_EQ(0u, staged());
    EXPECT_TRUE(store.takeOutcomes().empty());
    EXPECT_EQ(0u, store.outstanding());

    store.write("again", staging + "again", m_dir + "again", bytesOf("after the cancel"));
    ASSERT_TRUE(store.waitFinished(milliseconds(60000))) << "the store stopped after the cancel";
    const std::vector<UpdateFileStore::Outcome> outcomes = store.takeOutcomes();
    ASSERT_EQ(1u, outcomes.size());
    EXPECT_EQ("", outcomes[0].failure) << outcomes[0].detail;
    EXPECT_EQ("after the cancel", readFile(m_dir + "again"));
}

} // namespace

} // namespace update_file_store_test
