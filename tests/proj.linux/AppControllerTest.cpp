// The application shell: the asset reset at launch, the lifecycle driven by
// window events, and the keyboard shift with injected keyboard frames.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/AppDelegate.h"
#include "Classes/AppState.h"
#include "Classes/utility/AudioDevice.h"
#include "engine/CCDirector.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/platform/linux/CCGLWindow.h"
#include "engine/text_input_node/CCIMEDispatcher.h"
#include "proj.linux/AppController.h"
#include "proj.linux/RootViewController.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryFolders.h"

namespace app_controller_test {

namespace {

// Returns the file's bytes, or "<missing>" when the file cannot be opened, so an absent file can
// be told apart from an empty one.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing>";
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeAll(const std::string& path, const std::string& text)
{
    // Makes the parent folder first. ASSERT_EQ in a void helper returns only from writeAll, so a
    // failed mkdir fails the test and skips the write.
    std::string folder = path.substr(0, path.rfind('/'));
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    std::ofstream out(path, std::ios::binary);
    out << text;
}

class AppShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = testsupport::makeTemporaryFolder("rpgclient-shell-");
        ASSERT_FALSE(dir.empty());
        // The resource and data directories are pointed into a fresh temporary folder before those
        // folders exist. The writable path is read afterwards from the shared file utilities.
        engine::CCFileUtilsLinux::setResourceDirectory(dir + "/bundle");
        engine::CCFileUtilsLinux::setDataDirectory(dir + "/data");
        ASSERT_EQ(std::system(("mkdir -p '" + dir + "/bundle' '" + dir + "/data'").c_str()), 0);
        writable = engine::CCFileUtils::sharedFileUtils()->getWritablePath();
    }
    // The whole temporary folder, bundle and data alike, is removed after each test.
    void TearDown() override { EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0); }

    std::string dir;
    std::string writable;
};

} // namespace

TEST_F(AppShellTest, TheAssetsFolderIsResetWhenTheVersionMarkDiffers)
{
    const std::string mark = writable + "assets/versionMark";
    const std::string download = writable + "assets/downloadCache/part.bin";
    // The bundle's ipaVersion holds the text that the mark is compared with.
    writeAll(dir + "/bundle/ipaVersion", "1.4.2");

    // First launch: no mark; the folder is made and the mark written.
    testsupport::LogCapture log;
    // resetAssetsIfVersionChanged answers true when it resets, and each reset logs the counted
    // line.
    EXPECT_TRUE(AppController::resetAssetsIfVersionChanged(writable));
    EXPECT_EQ("1.4.2", readAll(mark));
    EXPECT_EQ(1, log.count("versionMark not match and reset assets"));

    // Second launch: what the updater wrote stays.
    writeAll(download, "downloaded");
    EXPECT_FALSE(AppController::resetAssetsIfVersionChanged(writable));
    EXPECT_EQ("downloaded", readAll(download));
    EXPECT_EQ(1, log.count("ignore reset assets"));

    // A mark that differs in one byte, or only in length, wipes everything.
    for (const char* stale : {"1.4.3", "1.4.2\n", "1.4."}) {
        // Each stale mark is compared byte for byte. A changed digit, a trailing newline and a
        // shorter prefix all cause a reset, which deletes the download and rewrites the mark.
        writeAll(mark, stale);
        writeAll(download, "downloaded");
        EXPECT_TRUE(AppController::resetAssetsIfVersionChanged(writable)) << stale;
        EXPECT_EQ("<missing>", readAll(download)) << stale;
        EXPECT_EQ("1.4.2", readAll(mark)) << stale;
    }

    // No "ipaVersion" in the bundle counts as an empty one.
    ASSERT_EQ(std::remove((dir + "/bundle/ipaVersion").c_str()), 0);
    engine::CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    // With no version file the mark is written empty, and a second check then matches it and
    // answers false.
    EXPECT_TRUE(AppController::resetAssetsIfVersionChanged(writable));
    EXPECT_EQ("", readAll(mark));
    EXPECT_FALSE(AppController::resetAssetsIfVersionChanged(writable));
}

TEST_F(AppShellTest, KeyboardShiftMovesTheViewOnlyForTheGamesTextFieldAndOnlyAsFarAsNeeded)
{
    AppController controller;
    const engine::CCPoint centre(480, 320);
    // In portrait, y moves by 216 - 50 = 166 to 154. Landscape left moves x by 162 - 50 = 112 to
    // 592, and landscape right moves it to 368. An offset of 600, a zero keyboard frame and an
    // offset of 0 each leave the view where it is.
    const struct {
        const char* name;
        int inputOffset;
        engine::CCRect keyboard;
        int orientation;
        engine::CCPoint shifted;
    } cases[] = {
        {"portrait: up by the keyboard less half the field", 100, engine::CCRect(0, 0, 320, 216), 1,
         engine::CCPoint(480, 320 - (216 - 50))},
        {"landscape left: sideways", 101, engine::CCRect(0, 0, 162, 480), 3, engine::CCPoint(480 + (162 - 50), 320)},
        {"landscape right: the other way", 100, engine::CCRect(0, 0, 162, 480), 4,
         engine::CCPoint(480 - (162 - 50), 320)},
        {"the field is already above the keyboard", 600, engine::CCRect(0, 0, 320, 216), 1, centre},
        {"a desktop keyboard notice (zero frame)", 100, engine::CCRect(), 3, centre},
        {"not the game's text field", 0, engine::CCRect(0, 0, 320, 216), 1, centre},
    };
    for (const auto& c : cases) {
        // The centre is reset for each case so every expected point is measured from (480, 320).
        controller.setRootViewCenter(centre);
        // The global is cleared right after the show, so the later inputOffset() check proves the
        // controller kept its own copy.
        imeEx_inputOffset = c.inputOffset;
        controller.keyboardWillShow(c.keyboard, c.orientation);
        imeEx_inputOffset = 0;
        EXPECT_EQ(c.shifted.x, controller.rootViewCenter().x) << c.name;
        EXPECT_EQ(c.shifted.y, controller.rootViewCenter().y) << c.name;
        EXPECT_EQ(c.inputOffset, controller.inputOffset()) << c.name;
        // A second notice while shown computes from the saved centre.
        controller.keyboardWillShow(c.keyboard, c.orientation);
        EXPECT_EQ(c.shifted.y, controller.rootViewCenter().y) << c.name;
        // Hiding restores the saved centre and clears the kept offset.
        controller.keyboardWillHide();
        EXPECT_EQ(centre.x, controller.rootViewCenter().x) << c.name;
        EXPECT_EQ(centre.y, controller.rootViewCenter().y) << c.name;
        EXPECT_EQ(0, controller.inputOffset()) << c.name;
    }
}

namespace {

// Records, at each lifecycle call of the delegate, what was already paused.
class RecordingDelegate : public AppDelegate {
public:
    RecordingDelegate() : AppDelegate(1) {}
    // Output state is recorded before the base call and director state after it, so the trace
    // shows which pause came first.
    void applicationDidEnterBackground() override
    {
        trace.push_back(std::string("background: output ") + (AC_IsOutputPaused() ? "paused" : "running"));
        AppDelegate::applicationDidEnterBackground();
        trace.push_back(std::string("director ") + (engine::CCDirector::sharedDirector()->isPaused() ? "paused" : "running"));
    }
    void applicationWillEnterForeground() override
    {
        trace.push_back(std::string("foreground: output ") + (AC_IsOutputPaused() ? "paused" : "running"));
        AppDelegate::applicationWillEnterForeground();
        trace.push_back(std::string("director ") + (engine::CCDirector::sharedDirector()->isPaused() ? "paused" : "running"));
    }
    std::vector<std::string> trace;
};

} // namespace

TEST_F(AppShellTest, MinimisingAndRestoringTheWindowPausesAndResumesDirectorAndAudioInOrder)
{
    AppController controller;
    engine::CCGLWindow* window = engine::CCGLWindow::create("shell", 320, 200, false);
    ASSERT_NE(nullptr, window);
    AC_Init();
    ASSERT_TRUE(AC_IsOutputRunning());
    RecordingDelegate* app = new RecordingDelegate;
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    engine::CCDirector* director = engine::CCDirector::sharedDirector();

    // Focus: resign and become active pause and resume the director only.
    ASSERT_TRUE(window->postWindowEvent(engine::CCGLWindow::kWindowFocusLost));
    // A posted event takes effect only when pollEvents runs.
    window->pollEvents();
    EXPECT_TRUE(director->isPaused());
    EXPECT_FALSE(AC_IsOutputPaused());
    ASSERT_TRUE(window->postWindowEvent(engine::CCGLWindow::kWindowFocusGained));
    window->pollEvents();
    EXPECT_FALSE(director->isPaused());

    // Minimised: the output pauses first, then the delegate pauses the
    // director and the mixer and drops the connection (fast reconnect).
    ASSERT_TRUE(window->postWindowEvent(engine::CCGLWindow::kWindowMinimized));
    window->pollEvents();
    EXPECT_TRUE(AC_IsOutputPaused());
    EXPECT_TRUE(g_appState->fastReconnect);
    // Restored: the delegate resumes first, the output last.
    ASSERT_TRUE(window->postWindowEvent(engine::CCGLWindow::kWindowRestored));
    window->pollEvents();
    EXPECT_FALSE(AC_IsOutputPaused());
    // On entering the background the output is already paused, and it is still paused when the
    // delegate resumes the director. So the output pauses first and resumes last.
    EXPECT_EQ((std::vector<std::string>{"background: output paused", "director paused", "foreground: output paused",
                                        "director running"}),
              app->trace);

    // Teardown runs from the director to the application, then to audio, then to the window.
    director->purgeDirector();
    delete engine::CCApplication::existingApplication();
    AC_Stop();
    engine::CCGLWindow::destroy();
}

TEST(RootViewControllerTest, OrientationLockAsksForTheIndexedOrientation)
{
    const struct {
        int index;
        int device;
    } cases[] = {{0, 1}, {1, 3}, {2, 1}, {3, 4}, {5, 1}};
    for (const auto& c : cases) {
        // Turning autorotate off clears any lock back to -1, so each case starts unlocked.
        RootViewController::setAutorotate(false);
        RootViewController::lockScreenOrientation(c.index);
        EXPECT_EQ(c.device, RootViewController::requestedDeviceOrientation()) << c.index;
        EXPECT_EQ(c.index, RootViewController::dirLockState());
        // Locking records the index as the lock state and reports rotation as allowed.
        EXPECT_TRUE(RootViewController::canAutoRotate());
    }
    RootViewController::setAutorotate(false);
    EXPECT_EQ(-1, RootViewController::dirLockState());
}

} // namespace app_controller_test
