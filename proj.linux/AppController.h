#pragma once

// The application shell: the launch sequence of the client, the mapping of
// the window's lifecycle events onto the application's (focus lost and
// gained: resign and become active; minimised and restored: background and
// foreground; quit: terminate), the keyboard shift of the root view, and the
// push registration's token.
//
// Launch, in order: the push package starts; the writable "assets" folder is
// reset when the bundle's "ipaVersion" differs from "assets/versionMark" (or
// the mark is missing); the analytics package starts; the application
// delegate is made with the orientation; the window and its GL view open
// (RGB565, 24-bit depth, 8-bit stencil); the engine configuration key
// "engine.texture.pvrv2_has_alpha_premultiplied" is set; the audio output
// and the channel package start; the keyboard notices are observed; and
// run() hands over to the engine's application loop. A desktop has no icon
// badge and no status bar: those steps are left out.

#include <string>

#include "engine/base/CCGeometry.h"
#include "engine/platform/linux/CCGLWindow.h"

class AppDelegate;

struct LaunchOptions {
    int width = 960;
    int height = 640;
    bool portrait = false;
    bool stats = false; // show the director's statistics
};

class AppController : public engine::CCWindowLifecycleListener {
public:
    AppController();
    ~AppController() override;

    static AppController* sharedController();

    // Launch up to the engine's loop. False (logged) when the window can
    // not open; the rest of the launch is then skipped.
    bool didFinishLaunching(const LaunchOptions& options);
    // The engine's application loop (returns when it ends).
    int run();

    // Resets the writable "assets" folder under writablePath (with a
    // trailing slash) unless its "versionMark" holds exactly the bytes of
    // the bundle's "ipaVersion". True when it reset the folder.
    static bool resetAssetsIfVersionChanged(const std::string& writablePath);
    // Removes the temporary files of saves killed midway (user defaults,
    // account and settings files, the updater's files).
    static void removeInterruptedWrites();

    // Platform lifecycle events.
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationWillTerminate() {}

    // Window events (CCWindowLifecycleListener).
    void windowFocusLost() override { applicationWillResignActive(); }
    void windowFocusGained() override { applicationDidBecomeActive(); }
    void windowMinimized() override { applicationDidEnterBackground(); }
    void windowRestored() override { applicationWillEnterForeground(); }
    void windowQuit() override { applicationWillTerminate(); }

    // Keyboard notices: the keyboard's end frame (screen coordinates) and
    // the device orientation (3 landscape left, 4 landscape right, else
    // portrait). The root view moves so that the focused text field stays
    // above the keyboard, and back when it hides.
    void keyboardWillShow(const engine::CCRect& keyboardFrame, int deviceOrientation);
    void keyboardWillHide();
    const engine::CCPoint& rootViewCenter() const { return m_rootViewCenter; }
    void setRootViewCenter(const engine::CCPoint& centre) { m_rootViewCenter = centre; }
    int inputOffset() const { return m_inputOffset; }

    // The push registration answered with the device token's text.
    void didRegisterForRemoteNotifications(const char* tokenText);
    void didFailToRegisterForRemoteNotifications(const char* error);

    AppDelegate* delegate() const { return m_delegate; }

private:
    void registerNofitication();

    AppDelegate* m_delegate = nullptr;
    int m_inputOffset = 0;
    engine::CCPoint m_prevKBPos;
    engine::CCPoint m_rootViewCenter;
    int m_deviceOrientation = 1;
};
