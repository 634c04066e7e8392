#pragma once

// The public face of the overlay that lies above every scene: its static
// operations (the game clock, the screen orientation, texture release and
// restore of a subtree, widget lookup by a ":" path, the default owner of
// message boxes) and the three notices it takes from screens.
//
// The overlay's global state lives in a global block of its own (created on
// first use, outliving the overlay), so these statics work before the
// overlay exists.
//
// Main thread only.
#include <map>
#include <string>

#include "Classes/scene/hoverlayer/ExVersion.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

namespace engine {
class CCNode;
class CCScene;
}

class UILayerEx;
class ImplHelperOverlayer;

class UIHelperOverlayer {
public:
    virtual ScreenOrientation GetCurDeviceOrientation() = 0;
    virtual void OnUIActiveNotify(engine::CCNode* node, bool active) = 0;
    virtual void OnUISpecialNotify(const std::string& key, const std::string& value) = 0;

    // The overlay, created on first use (autoreleased: the scene it is
    // attached to keeps it); null when it can not be initialised, and while
    // the overlay is being destroyed.
    static UIHelperOverlayer* sharedOverlayer();
    // The overlay as a layer: the owner of message boxes and of dialogs
    // without a screen of their own. Null without an overlay.
    static UILayerEx* sharedLayerEx();
    static bool isInitialized();
    // Moves the overlay onto the scene at z-order 1000.
    static void attachToScene(engine::CCScene* scene);

    // The current orientation is odd / above 1.
    static bool IsScreenLandscape();
    static bool IsScreenInverse();
    // Seconds since the overlay's global state was first used.
    static double GetGameTime();

    // Draws the running scene once and fades that picture out over the
    // given seconds (nothing while an earlier capture still fades).
    static void CaptureAndFadeOut(float seconds);
    // Lets the platform turn the display with the device (or not).
    static bool EnableRotation(bool on);
    // Asks for a rotation; the next update carries it out. A number from
    // outside (scripts, the platform) is held to 0..3 first.
    static void SetNewDeviceOrientation(ScreenOrientation orientation);
    static void SetNewDeviceOrientation(int orientation);
    // The start of an in-game recharge: asks the server for a charge
    // (C2S_QueryCharge) unless one is outstanding (5 s of paced time at most).
    static void showPayView(unsigned int amount, const char* productId);
    // The help tip of a widget, by its layout and widget name.
    static void ShowHelpTips(engine::CCObject* sender);

    // dispose() / restore() on every descendant that can drop and reload its
    // textures.
    static void TraverseDispose(engine::CCNode* node);
    static void TraverseRestore(engine::CCNode* node);

    // A ":"-separated path of widget names, each searched (depth first)
    // under the widget found for the one before; empty for a null or empty
    // path or as soon as one name is not found.
    static engine::gui::WidgetPtr seekWidgetByName(engine::gui::Widget* root, const char* path);
    // Logs a name that a screen asked for and its layout lacks.
    static void logMissingWidget(engine::gui::Widget* root, const char* path);

protected:
    virtual ~UIHelperOverlayer() = default;
};

class SyncCallback;

// The overlay's global state (see the file comment).
struct OverlayGlobals {
    OverlayGlobals();

    ImplHelperOverlayer* overlay = nullptr;
    // The overlay's destructor is running: what its last disconnect reports
    // finds no overlay, and none is made anew under it.
    bool closing = false;
    ScreenOrientation currentOrientation = SCREENT_INIT;
    ScreenOrientation requestedOrientation = SCREENT_INIT;
    bool rotationEnabled = true;
    double pacedTime = 0;
    float menuKeyWindowStart = 0;
    int menuKeyCount = 0;
    int portraitFrameWidth = 0;
    int portraitFrameHeight = 0;
    std::map<SyncCallback*, unsigned> syncRegistry;
    bool restoreFlag = false;
    double statisticsTime = 0;
    unsigned long long lastPing = 0;
    unsigned int pingSequence = 0;
    float captureUntil = 0;
    bool purchaseBusy = false;
    float purchaseGuardUntil = 0;
    // Zero point of the game time, in seconds of the monotonic clock.
    double startTime = 0;
};

// The block, created on first access.
OverlayGlobals& overlayGlobals();
// The block when it exists (null during and after the global teardown).
OverlayGlobals* existingOverlayGlobals();
