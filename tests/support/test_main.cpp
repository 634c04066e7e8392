// The main of every test program. Tests run headless: unless the caller chose
// otherwise, SDL gets its offscreen video driver (a GLES2 context on Mesa's
// software renderer) and its dummy audio driver.
//
// Each test program also gets a data folder of its own (XDG_DATA_HOME in a
// fresh temporary folder, removed at exit): the user defaults and the
// writable folder of one run never reach another run running beside it, nor
// the folder of a person who plays on the same machine.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "tests/support/AddressSanitizerBuild.h"

namespace {

std::string& privateDataFolder()
{
    static std::string* folder = new std::string; // outlives every exit handler
    return *folder;
}

void removePrivateDataFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(privateDataFolder(), ignored);
}

void usePrivateDataFolder()
{
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        base = "/tmp";
    std::string pattern = (base / "rpgclient-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("test data folder");
        std::exit(2);
    }
    privateDataFolder() = pattern;
    ::setenv("XDG_DATA_HOME", pattern.c_str(), 1);
    // Registered before anything the tests start, so it runs after their
    // exit handlers (the user defaults' last save among them).
    std::atexit(removePrivateDataFolder);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    usePrivateDataFolder();
    ::testing::InitGoogleTest(&argc, argv);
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
