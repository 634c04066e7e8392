/*
 * Tests ccWriteFileAtomically against real files in a temporary folder: creating and replacing a
 * file, failing when the target folder is missing or a folder sits at the target path, and
 * surviving a writer killed just before its rename. Files are read and listed through the filetest
 * helpers, and LogCapture counts the log lines each failure produces. The crash test forks a child
 * that installs ccAtomicWriteSetHook, so the child stops after the temporary file is complete; it
 * sends that file's path back to the parent through a pipe, and the parent then kills it.
 */
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/platform/CCAtomicFile.h"
#include "tests/engine/platform/FileTestSupport.h"
#include "tests/support/LogCapture.h"

namespace atomic_file_test {

using namespace engine;
using filetest::TempDir;

TEST(AtomicFile, CreatesAndReplacesFilesLeavingNoTemporaryBehind)
{
    TempDir dir;
    std::string path = dir.path() + "settings.plist";

    ASSERT_TRUE(ccWriteFileAtomically(path, std::string("first")));
    EXPECT_EQ(filetest::readFile(path), "first");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Masking with 0777 drops the file-type bits; a newly created file is expected to get 0644.
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    // A replaced file keeps its mode; an empty write gives an empty file.
    ::chmod(path.c_str(), 0600);
    ASSERT_TRUE(ccWriteFileAtomically(path, std::string()));
    EXPECT_EQ(filetest::readFile(path), "");
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // listFolder gives the names in the folder, so a single name means no temporary file was left
    // beside the target.
    EXPECT_EQ(filetest::listFolder(dir.path()), "settings.plist");
}

TEST(AtomicFile, FailureIsReportedLoggedAndLeavesNothing)
{
    TempDir dir;
    testsupport::LogCapture log;
    // The parent folders do not exist, so nothing can be written and exactly one "can not write
    // file" line is logged.
    EXPECT_FALSE(ccWriteFileAtomically(dir.path() + "missing/folder/file.txt", std::string("x")));
    EXPECT_EQ(log.count("can not write file"), 1);
    EXPECT_EQ(filetest::listFolder(dir.path()), "");

    // A folder in the way of the rename: the write fails, the folder stays.
    std::string blocked = dir.path() + "blocked";
    ::mkdir(blocked.c_str(), 0755);
    filetest::writeFile(blocked + "/inside", "keep");
    log.clear();
    // A rename cannot replace a non-empty folder, so the failure is logged under "rename" and the
    // folder and its content survive.
    EXPECT_FALSE(ccWriteFileAtomically(blocked, std::string("x")));
    EXPECT_EQ(log.count("rename"), 1);
    EXPECT_EQ(filetest::listFolder(dir.path()), "blocked");
    EXPECT_EQ(filetest::readFile(blocked + "/inside"), "keep");
}

TEST(AtomicFile, WriterKilledBeforeRenameLeavesOldFileWhole)
{
    TempDir dir;
    std::string path = dir.path() + "UserDefaults.plist";
    const std::string oldContent = "<plist version=\"1.0\"><dict><key>a</key><string>old</string></dict></plist>\n";
    filetest::writeFile(path, oldContent);

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Only the forked child runs this branch; it writes a 1 MiB file and the hook stops it before
    // the rename.
    if (child == 0) {
        ::close(fds[0]);
        filetest::reportFd = fds[1];
        ccAtomicWriteSetHook(filetest::stopBeforeRename);
        ccWriteFileAtomically(path, std::string(1 << 20, 'n'));
        ::_exit(3);  // not reached: the hook never returns
    }
    ::close(fds[1]);
    char tempPath[4096] = {};
    // This read blocks until the child's hook sends the temporary path, so the checks below run
    // while the child is still stopped.
    ssize_t got = ::read(fds[0], tempPath, sizeof tempPath - 1);
    ::close(fds[0]);
    ASSERT_GT(got, 0) << "the writer never reached the rename";

    // The new content is complete in the temporary file, the old file untouched.
    EXPECT_EQ(filetest::readFile(tempPath).size(), size_t(1) << 20);
    EXPECT_EQ(filetest::readFile(path), oldContent);

    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    EXPECT_EQ(filetest::readFile(path), oldContent);

    // The next writer is not disturbed by the stale temporary file.
    ASSERT_TRUE(ccWriteFileAtomically(path, std::string("new")));
    EXPECT_EQ(filetest::readFile(path), "new");
}

} // namespace atomic_file_test
