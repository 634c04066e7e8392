/*
 * Starts and runs the desktop client and relays window and keyboard events to it. A single
 * AppController is reached through sharedController(). didFinishLaunching() prepares storage,
 * packages, the delegate and the window, and must succeed before run() passes control to the
 * delegate's loop. The window's focus and minimise events arrive as lifecycle calls that pause or
 * resume the director and application. Keyboard notices shift a stored root-view centre and
 * restore it when the keyboard hides.
 */
#include "proj.linux/AppController.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/AppDelegate.h"
#include "Classes/scene/login/PopupGameUpdater.h"
#include "Classes/utility/AudioDevice.h"
#include "engine/CCConfiguration.h"
#include "engine/CCDirector.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCAtomicFile.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCDesktopInput.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/text_input_node/CCIMEDelegate.h"
#include "engine/text_input_node/CCIMEDispatcher.h"
#include "proj.linux/LocalPackages.h"
#include "proj.linux/LocalStore.h"
#include "proj.linux/PlatformBridge.h"
#include "proj.linux/RootViewController.h"
#include "proj.linux/ScriptBridgeMethods.h"

namespace {

// Set by the most recently constructed controller and cleared only by that same controller's
// destructor.
AppController* s_controller = nullptr;

// The whole file found through the file utilities' lookup ("" when absent).
std::string readBundleFile(const char* name)
{
    // Gives an empty string when the file is missing or its data comes back null, so those cases
    // look the same as an empty file.
    unsigned long size = 0;
    engine::CCFileUtils* files = engine::CCFileUtils::sharedFileUtils();
    const std::string path = files->fullPathForFilename(name);
    if (!files->isFileExist(path))
        return std::string();
    unsigned char* data = files->getFileData(path.c_str(), "rb", &size);
    std::string text = data ? std::string(reinterpret_cast<char*>(data), size) : std::string();
    delete[] data;
    return text;
}

// The file at an absolute path, and whether it was there.
bool readAbsoluteFile(const std::string& path, std::string* text)
{
    // Unlike readBundleFile, this reports whether the file was found, so a missing file differs
    // from an empty one.
    unsigned long size = 0;
    engine::CCFileUtils* files = engine::CCFileUtils::sharedFileUtils();
    if (!files->isFileExist(path))
        return false;
    unsigned char* data = files->getFileData(path.c_str(), "rb", &size);
    if (!data)
        return false;
    text->assign(reinterpret_cast<char*>(data), size);
    delete[] data;
    return true;
}

// Receives keyboard notices from the desktop input once didFinishLaunching has registered it, and
// drops them if no controller exists.
void onKeyboardNotice(bool willShow, const engine::CCIMEKeyboardNotificationInfo& info)
{
    AppController* controller = AppController::sharedController();
    if (!controller)
        return;
    // A screen direction of 1 is passed as orientation 3, which shifts the view along x; any other
    // direction is passed as 1, which shifts it along y.
    if (willShow)
        controller->keyboardWillShow(info.end, AppDelegate::getScrdir() == 1 ? 3 : 1);
    else
        controller->keyboardWillHide();
}

} // namespace

AppController::AppController()
{
    // Only logged: the new controller still takes over the shared pointer and the lifecycle
    // listener.
    if (s_controller)
        engine::CCLog("AppController: a second controller replaces the first");
    s_controller = this;
    engine::CCGLWindow::setLifecycleListener(this);
}

// Detaches both listeners so that no window or keyboard event reaches a destroyed object.
AppController::~AppController()
{
    engine::CCGLWindow::setLifecycleListener(nullptr);
    engine::CCDesktopInput::setKeyboardNoticeObserver(nullptr);
    // The check means that destroying a replaced controller leaves the newer one reachable.
    if (s_controller == this)
        s_controller = nullptr;
}

AppController* AppController::sharedController()
{
    return s_controller;
}

void AppController::registerNofitication()
{
    // No push service reaches this desktop: the registration never answers
    // and the token stays empty.
    engine::CCLog("AppController: remote notifications are not available on this desktop");
}

bool AppController::resetAssetsIfVersionChanged(const std::string& writablePath)
{
    // The bundle's version text is compared byte for byte with the mark kept in the writable
    // folder.
    const std::string ipaVersion = readBundleFile("ipaVersion");
    const std::string markPath = writablePath + "assets/versionMark";
    std::string mark;
    const bool haveMark = readAbsoluteFile(markPath, &mark);
    engine::CCLog("check versionMark %s and %s", ipaVersion.c_str(), haveMark ? mark.c_str() : "(none)");
    // A missing mark is treated as a changed version, so the first launch always resets the
    // folder.
    if (haveMark && mark == ipaVersion) {
        engine::CCLog("ignore reset assets");
        return false;
    }
    engine::CCLog("versionMark not match and reset assets");
    // writablePath is expected to end in a slash; otherwise the folder name is joined straight
    // onto it.
    const std::filesystem::path folder = writablePath + "assets";
    std::error_code error;
    // The error_code overload reports failure instead of throwing, so the launch goes on after a
    // failed removal.
    std::filesystem::remove_all(folder, error);
    if (error)
        engine::CCLog("AppController: the old \"%s\" could not be removed (%s)", folder.c_str(),
                      error.message().c_str());
    std::filesystem::create_directories(folder, error);
    // The new mark is written atomically, so a crash cannot leave a half-written mark that would
    // trigger a reset on every launch.
    if (!engine::ccWriteFileAtomically((folder / "versionMark").string(), ipaVersion))
        engine::CCLog("AppController: the version mark could not be written in \"%s\"", folder.c_str());
    // Returns true whenever a reset was attempted, even if the removal or the mark write failed.
    return true;
}

void AppController::removeInterruptedWrites()
{
    // A save killed between its temporary file and the rename leaves the
    // temporary file behind: the folders written atomically are cleared of
    // them at each start (the files themselves are old or new, never torn).
    const std::string writable = engine::CCFileUtils::sharedFileUtils()->getWritablePath();
    // Covers the data and caches directories, the writable root and its assets subfolder.
    for (const std::string& folder : {engine::CCFileUtilsLinux::getDataDirectory(),
                                      engine::CCFileUtilsLinux::getCachesDirectory(), writable, writable + "assets/"})
        engine::ccRemoveInterruptedWrites(folder);
    // Also clears the updater's leftover partial files.
    PopupGameUpdater::removeStalePartials();
}

bool AppController::didFinishLaunching(const LaunchOptions& options)
{
    // Starting with no keyboard offset means the first keyboard notice records the root view's
    // resting centre.
    m_inputOffset = 0;
    registerNofitication();
    LocalPush::start(platformSDK::getPL_AppId(), platformSDK::getPL_AppKey());
    // (No icon badge on a desktop.)
    resetAssetsIfVersionChanged(engine::CCFileUtils::sharedFileUtils()->getWritablePath());
    removeInterruptedWrites();
    RootViewController::reset();
    // No payment exists on a desktop: the local store approves each payment
    // at once, so a purchase runs on to the game server's verification.
    LocalStore::setSettlesPayments(true);
    // preInit runs before the window opens; platformSDK::init runs only after the GL view and the
    // audio start.
    platformSDK::preInit();

    // Stores 1 for portrait and 3 for landscape, while the delegate gets 0 or 1 for the same
    // choice.
    m_deviceOrientation = options.portrait ? 1 : 3;
    m_delegate = new AppDelegate(options.portrait ? 0 : 1);
    m_delegate->setStatsAfterLaunch(options.stats);

    // The window and its GL view (RGB565, 24-bit depth with 8-bit stencil).
    engine::CCGLWindow* window = engine::CCGLWindow::create("rpgclient", options.width, options.height);
    // On failure the delegate has already been made, so a later run() still hands control to it.
    if (!window) {
        engine::CCLog("AppController: the window could not open; the client stops");
        return false;
    }
    engine::CCEGLView::sharedOpenGLView();
    // The key is set only after the GL view exists.
    engine::CCConfiguration::sharedConfiguration()->setObject("engine.texture.pvrv2_has_alpha_premultiplied",
                                                              engine::CCString::create("true"));
    // (No status bar to hide.)
    AC_Init();
    platformSDK::init();
    registerScriptBridgeMethods();
    // Keyboard notices are observed only after the script bridge is registered, at the end of a
    // successful launch.
    engine::CCDesktopInput::setKeyboardNoticeObserver(&onKeyboardNotice);
    RootViewController::setAutorotate(false);
    return true;
}

// Transfers the delegate: the member is cleared first, so a second call returns 0 without starting
// another loop.
int AppController::run()
{
    if (!m_delegate)
        return 0;
    // The director deletes the application object when it shuts down.
    AppDelegate* delegate = m_delegate;
    m_delegate = nullptr;
    return delegate->run();
}

// Both handlers do nothing until the director exists, so focus events that come early in the
// launch are ignored.
void AppController::applicationWillResignActive()
{
    if (engine::CCDirector* director = engine::CCDirector::existingDirector())
        director->pause();
}

void AppController::applicationDidBecomeActive()
{
    if (engine::CCDirector* director = engine::CCDirector::existingDirector())
        director->resume();
}

// Audio is paused before the application is told it is in the background, and resumed after it is
// told it is back in the foreground.
void AppController::applicationDidEnterBackground()
{
    AC_Pause();
    if (engine::CCApplication* app = engine::CCApplication::existingApplication())
        app->applicationDidEnterBackground();
    platformSDK::onPause();
}

void AppController::applicationWillEnterForeground()
{
    if (engine::CCApplication* app = engine::CCApplication::existingApplication())
        app->applicationWillEnterForeground();
    AC_Resume();
}

// Each shift is measured from the centre saved on the first notice, so repeated notices while the
// keyboard is shown do not add up.
void AppController::keyboardWillShow(const engine::CCRect& keyboardFrame, int deviceOrientation)
{
    if (m_inputOffset == 0) {
        m_prevKBPos = m_rootViewCenter;
        // With a global input offset of 0 nothing is saved as active, and the next notice tries
        // again.
        m_inputOffset = ::imeEx_inputOffset;
        if (m_inputOffset == 0)
            return;
    }
    // Integer halving happens before the conversion: an offset of 101 gives 50. With an offset of
    // 100 and a portrait keyboard 300 high, y drops by 300 − 50 = 250.
    const float half = static_cast<float>(m_inputOffset / 2);
    float x = m_prevKBPos.x;
    float y = m_prevKBPos.y;
    const float width = keyboardFrame.size.width;
    const float height = keyboardFrame.size.height;
    // When half the offset reaches the keyboard's width (orientations 3 and 4) or height (others),
    // the view is not moved.
    if (deviceOrientation == 3) {
        if (half >= width)
            return;
        x += width - half;
    } else if (deviceOrientation == 4) {
        if (half >= width)
            return;
        x -= width - half;
    } else {
        if (half >= height)
            return;
        y -= height - half;
    }
    m_rootViewCenter = engine::CCPoint(x, y);
    // Rotation stays off while the view is shifted; keyboardWillHide turns it back on.
    RootViewController::setAutorotate(false);
}

void AppController::keyboardWillHide()
{
    // A hide with no recorded shift changes nothing, so rotation stays as it was.
    if (m_inputOffset == 0)
        return;
    RootViewController::setAutorotate(true);
    m_rootViewCenter = m_prevKBPos;
    m_inputOffset = 0;
}

void AppController::didRegisterForRemoteNotifications(const char* tokenText)
{
    setPushToken(tokenText);
}

void AppController::didFailToRegisterForRemoteNotifications(const char* error)
{
    // A null error logs an empty line.
    engine::CCLog("%s", error ? error : "");
}
