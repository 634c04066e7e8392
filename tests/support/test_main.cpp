// The main of every test program. Tests run headless: unless the caller chose
// otherwise, SDL gets its offscreen video driver (a GLES2 context on Mesa's
// software renderer) and its dummy audio driver.
//
// Each test program also gets a folder of its own in the temporary folder
// (TMPDIR, else /tmp), removed when the program ends. It holds the
// program's data folder (XDG_DATA_HOME): the user defaults and the writable
// folder of one run never reach another run running beside it, nor the
// folder of a person who plays on the same machine. And it holds the
// temporary folder of the program's tests (TMPDIR points into it): whatever
// a test leaves behind there goes with the program's folder.
//
// A test sees only its own log lines: what a thread of an earlier test logs
// must not reach a later test's log capture. Between two tests the threads
// a test may leave working are stopped and waited for (BetweenTests.h).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/AddressSanitizerBuild.h"
#include "tests/support/BetweenTests.h"
#include "tests/support/TemporaryFolders.h"

namespace {

struct PrivateFolder {
    std::string path;
    pid_t owner = 0;
};

PrivateFolder& privateFolder()
{
    static PrivateFolder* folder = new PrivateFolder; // outlives every exit handler
    return *folder;
}

void removePrivateFolder()
{
    // A forked child that exits normally runs this too; the folder is still
    // its parent's.
    if (::getpid() != privateFolder().owner)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(privateFolder().path, ignored);
}

void usePrivateFolder()
{
    const std::string folder = testsupport::makeTemporaryFolder("rpgclient-test-");
    if (folder.empty())
        std::exit(2);
    privateFolder() = {folder, ::getpid()};
    // Registered before anything the tests start, so it runs after their
    // exit handlers (the user defaults' last save among them).
    std::atexit(removePrivateFolder);
    // Others may pass through, as through /tmp: the client's permission
    // tests run it as another user on a folder in here.
    const std::string temporary = folder + "/tmp";
    if (::chmod(folder.c_str(), 0755) != 0 || ::mkdir(temporary.c_str(), 0755) != 0) {
        std::perror(("test folder " + folder).c_str());
        std::exit(2);
    }
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    ::setenv("TMPDIR", temporary.c_str(), 1);
}

class BetweenTests : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { testsupport::stopThreadsOfEndedTest(); }
};

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    usePrivateFolder();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new BetweenTests);
    const int result = RUN_ALL_TESTS();
#if TEST_UNDER_ASAN
    // The leak check runs here, while every thread is still steady, rather
    // than at exit, where the GL driver's exit handlers wind their threads
    // down under the checker (which can crash it). It ends the process with
    // a failure when something leaked, as the exit-time check does.
    __lsan_do_leak_check();
#endif
    return result;
}
