// The guide's steps and the item marks reach the disk with nobody calling
// flush: a player process sets them and ends the way a player ends it, and
// a new process reads them back.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData/TemplateGuideManager.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/platform/linux/CCGLWindow.h"
#include "engine/support/user_default/CCUserDefault.h"

#include "tests/support/AddressSanitizerBuild.h"
#include "tests/support/TemporaryFolders.h"

namespace player_settings_on_disk_test {

namespace {

namespace fs = std::filesystem;

const uint64_t kSeenItem = 7001;
const uint64_t kProtectedItem = 7002;

enum class End {
    Exit,          // returns from its work and exits
    WindowClosed,  // the window's quit event ends its loop
    Terminated,    // SIGTERM ends its loop
    Interrupted,   // SIGINT (Ctrl+C) ends its loop
    KilledLater,   // SIGKILL once a new process reads the changes: nothing runs at the end
};

// A child that changes the settings as the game does (no flush), then ends
// as told. Writes one byte to readyFd once its changes are made (and its
// window is open, for the ends that need one).
pid_t startPlayer(const std::string& data, End end, int readyFd)
{
    const pid_t pid = fork();
    if (pid != 0) return pid;
    engine::CCFileUtilsLinux::setDataDirectory(data);
    TemplateGuideManager guides;
    guides.SetBtnStep("guide_bag", "btn_bag");
    DPlayerData::GetInstance()->SetItemIsNew(kSeenItem, false);
    DPlayerData::GetInstance()->SetItemIsProtect(kProtectedItem, true);
    engine::CCGLWindow* window = nullptr;
    if (end == End::WindowClosed || end == End::Terminated || end == End::Interrupted) {
        window = engine::CCGLWindow::create("settings", 64, 64, false);
        if (!window) _exit(4);
        if (end == End::WindowClosed && !window->postQuit()) _exit(5);
    }
    if (::write(readyFd, "r", 1) != 1) _exit(6);
    if (window) {
        while (window->pollEvents())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        engine::CCGLWindow::destroy();
    } else if (end == End::KilledLater) {
        for (;;)
            ::pause();
    }
    std::exit(0);
}

// What a new process reads: the step, the seen item's "new" mark and the
// protected item's mark.
std::string readBack(const std::string& data)
{
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(fds[0]);
        engine::CCFileUtilsLinux::setDataDirectory(data);
        auto* defaults = engine::CCUserDefault::sharedUserDefault();
        std::string seen;
        seen += defaults->getBoolForKey(TemplateGuideManager::StepKey("guide_bag", "btn_bag").c_str()) ? "step " : "- ";
        seen += DPlayerData::GetInstance()->GetItemIsNew(kSeenItem) ? "new " : "seen ";
        seen += DPlayerData::GetInstance()->GetItemIsProtect(kProtectedItem) ? "protected" : "-";
        const bool written = ::write(fds[1], seen.data(), seen.size()) == static_cast<ssize_t>(seen.size());
        _exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return out;
}

TEST(PlayerSettingsOnDisk, SurviveEveryWayThePlayerEndsTheGame)
{
    const struct {
        const char* name;
        End end;
        int signal;        // sent once the player is ready; 0 for none
        bool exitsCleanly; // by its own exit
    } cases[] = {
        {"exit", End::Exit, 0, true},
        {"window closed", End::WindowClosed, 0, true},
        {"SIGTERM", End::Terminated, SIGTERM, true},
        {"SIGINT", End::Interrupted, SIGINT, true},
        {"killed once the change is on disk", End::KilledLater, SIGKILL, false},
    };
    const std::string root = testsupport::makeTemporaryFolder("settings-on-disk-");
    ASSERT_FALSE(root.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = root + "/" + std::to_string(static_cast<int>(c.end)) + "/";
        fs::create_directories(data);
        int fds[2];
        ASSERT_EQ(0, ::pipe(fds));
        const pid_t pid = startPlayer(data, c.end, fds[1]);
        ::close(fds[1]);
        char ready = 0;
        const bool wasReady = ::read(fds[0], &ready, 1) == 1;
        ::close(fds[0]);
        EXPECT_TRUE(wasReady) << "the player process did not get ready";
        if (wasReady && c.end == End::KilledLater) {
            // Nothing runs at the end of a killed process: the writer
            // thread has saved by itself, or nothing is saved. A new
            // process reads the changes before the kill.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (readBack(data) != "step seen protected" && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (wasReady && c.signal != 0)
            ::kill(pid, c.signal);
        int status = 0;
        ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
#if !TEST_UNDER_ASAN
        // Ended by its own exit, not by the signal. (Under the sanitizers the
        // leak checker judges the end of the process too, and may abort it
        // after the settings are saved.)
        if (c.exitsCleanly) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        }
#endif
        EXPECT_EQ("step seen protected", readBack(data));
        for (const auto& e : fs::directory_iterator(data))
            EXPECT_EQ(std::string::npos, e.path().filename().string().find(".tmp.")) << "a temporary file is left";
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}

} // namespace

} // namespace player_settings_on_disk_test
