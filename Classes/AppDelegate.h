#pragma once

// The game's application object. The process entry constructs it with the
// screen orientation before the engine runs; the engine then calls its
// launch and background operations. It is also the game's server link
// (ServerLink: the WebSocket's delegate, the owner of the socket wrapper and
// the packer) and, through that, the message dispatcher.
//
// Launch (applicationDidFinishLaunching): design size by orientation with
// the show-all policy, a 1/24 s frame interval, the game's search paths, the
// screen-edge images, the game's shader programs, the string table, the
// first scene, the push token, the script host, and a once-per-frame release
// of finished sound tracks. No server connection is opened.
//
// The overlay and the login scene are reached through the hooks below and
// the NetServices slots, which those parts fill when the launch installs
// them (installLoginScene, InstallOverlayServices); a slot left empty, as
// in a test that runs the delegate alone, does nothing or logs.

#include <functional>
#include <string>
#include <vector>

#include "Classes/network/ServerLink.h"
#include "engine/platform/CCApplication.h"

class AppDelegate : public engine::CCApplication, public ServerLink {
public:
    // The game parts the delegate calls that are installed by those parts.
    struct Hooks {
        // UIHelperOverlayer::SetNewDeviceOrientation (0 portrait, 1 landscape).
        std::function<void(int)> setNewDeviceOrientation;
        // The login scene's update check after a return from the background.
        std::function<void()> showPopupCheckUpdate;
        // SceneLogin::ReturnToLogin, when the login scene exists.
        std::function<void()> loginSceneReturnToLogin;
        // reloadFontTexture of the overlay, after the programs are rebuilt.
        std::function<void()> reloadFontTexture;
    };
    static Hooks& hooks();

    // orientation: 0 and 2 portrait, 1 and 3 landscape.
    explicit AppDelegate(int orientation);
    ~AppDelegate() override;

    // The engine's application as the game's delegate, or null.
    static AppDelegate* sharedApplication();
    // Wipes the game's process-wide state as the client's end does: the
    // tables, the HTTP client, the function hub, the glyph textures, every
    // global block (player data, application state, pools, screen globals)
    // and the friend limit, the one table kept outside the blocks.
    static void WipeGameState();

    bool applicationDidFinishLaunching() override;
    // Shows the director's statistics once the launch is done (the launch
    // itself turns them off).
    void setStatsAfterLaunch(bool show) { m_statsAfterLaunch = show; }
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Builds (or, after a context loss, rebuilds in place) the game's
    // shader programs.
    void reloadByNativeInit();
    // Loads the full data tables, on the first call only; true.
    static bool LoadGameData();
    static bool LoadAI(bool, std::vector<std::string>*) { return true; }
    // The device rotated: 0 and 2 portrait, 1 and 3 landscape; others only
    // log.
    static void OnConfigurationChanged(int orientation);
    // Back to the login scene: drop the connection and the music.
    static void ReturnToLogin();

    static int getScrdir();
    static bool getShowDisplayStats();
    static void setShowDisplayStats(bool show);

private:
    class FrameTasks;
    FrameTasks* m_frameTasks = nullptr;
    bool m_statsAfterLaunch = false;
};

// Sends a completed store purchase's receipt to the game server for
// verification (C2S_VerifyIOSReceipt).
void verifyIOSReceipt(const char* transactionId, const char* receipt, unsigned int length);
