#pragma once

// The one implementation of the overlay: a layer above every scene (z-order
// 1000) that lives for the whole run and is the default owner of message
// boxes. Its per-frame update restores released textures after a return to
// the foreground, sends the heartbeat, sweeps the object pools and the
// layout cache, carries out a requested rotation and refreshes the texture
// statistics. It answers the back and menu keys and is the first handler
// of the JSON side channel (recharge notices), server prompts, recharge
// queries and currency changes.
//
// Main thread only.
#include <ctime>
#include <functional>

#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/scene/hoverlayer/UILayerEx.h"
#include "Classes/scene/hoverlayer/UIUtility.h"

class ImplHelperOverlayer : public UILayerEx, public UIHelperOverlayer, public MsgDispatcher::MsgDelegate {
public:
    // The heartbeat goes out when this many whole seconds of wall-clock time
    // passed since the last one (or the clock went back).
    static constexpr unsigned long long kPingInterval = 15;

    ImplHelperOverlayer() = default;
    // Forgets itself in the global state, leaves the dispatcher, disconnects
    // and tears down the UI singletons.
    ~ImplHelperOverlayer() override;

    // The overlay or null, without creating it.
    static ImplHelperOverlayer* sharedImplOverlayer();
    static bool TutorialIsRunning() { return false; }

    // The application comes back to the foreground: the next update restores
    // released textures.
    static void markNeedRestore();
    // Whether the node's box, in world space, meets the visible area.
    static bool inViewPort(engine::CCNode* node);

    // The wall clock the heartbeat reads (seconds, as time() gives them);
    // tests step their own.
    static std::function<long long()>& wallClock();

    bool init() override;
    void update(float dt) override;

    bool ccTouchBegan(engine::CCTouch* touch, engine::CCEvent* event) override;
    void ccTouchMoved(engine::CCTouch* touch, engine::CCEvent* event) override;
    void ccTouchEnded(engine::CCTouch* touch, engine::CCEvent* event) override;
    void ccTouchCancelled(engine::CCTouch*, engine::CCEvent*) override {}
    void didAccelerate(engine::CCAcceleration*) override {}
    void keyBackClicked() override;
    void keyMenuClicked() override;

    virtual void OnChangeDeviceOrientation(ScreenOrientation orientation) override;
    ScreenOrientation GetCurDeviceOrientation() override;
    void OnUIActiveNotify(engine::CCNode* node, bool active) override;
    void OnUISpecialNotify(const std::string& key, const std::string& value) override;

    // Server messages.
    void OnRecvMsgJson(MsgDispatcher::MsgData& msg);
    void OnRecvMsgPromptMessage(MsgDispatcher::MsgData& msg);
    void OnRecvQueryCharge(MsgDispatcher::MsgData& msg);
    void OnRecvCurrencyChange(MsgDispatcher::MsgData& msg);

    // Handlers of the back-key boxes.
    void BackToLogin();
    void Quit();
    void QuitCancel();

    float getRunningTime() const { return m_runningTime; }

private:
    // Carries out the rotation from the current to the requested
    // orientation.
    void rotate();
    void refreshStatistics();

    float m_runningTime = 0;
    bool m_ownTouch = false;
    bool m_registered = false;
};

// Walks a subtree telling every screen that is a RotatableProtocol about a
// new orientation: entered screens at once, the others when they enter.
class OrientChangeFunctor : public TraverseFunctor {
public:
    explicit OrientChangeFunctor(ScreenOrientation orientation) : m_orientation(orientation) {}
    void operator()(engine::CCCopying* node) override;

private:
    ScreenOrientation m_orientation;
};

// The client's own reading of a side-channel text: a "ChargeNotify" is
// reported to analytics (and, for platform orders, to the platform) and
// true is returned (the message is handled); any other text, valid JSON or
// not, gives false. Values of the wrong type read as absent.
bool HandleChargeNotifyText(const std::string& text);

// Connects the overlay to the parts that call it: the server link's game
// clock and disconnect popup, and the application's font-texture reload and
// rotation requests.
void InstallOverlayServices();
// The text of the open disconnect popup; empty without one.
std::string OverlayDisconnectPopupText();
