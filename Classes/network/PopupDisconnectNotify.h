#pragma once

// The popup that tells the player the connection dropped and reconnects.
//
// Show() opens it (unless one is open already, or there is no saved login
// to reconnect with) with the text "SD_NetError00" carrying the cause
// ("SD_ConnectToServer_Error" or "SD_Disconnected"), and arms a 10 s
// reconnection window driven by the popup: the first attempt is at once
// after a background drop (fast-reconnect flag), otherwise 2 s later, and
// further attempts follow 2 s apart. Every frame the popup shows the whole
// seconds left ("SD_NetError03"). The result:
//   0   "SD_NetError04"; then (at once in fast mode, else 0.5 s later) the
//       saved login message is sent again (the login scene being shown or
//       entered first) and the popup closes;
//   -1/-2  a retry box ("SD_NetError01"): confirming opens a new 10 s
//       window, cancelling closes the popup and returns to the login scene.
// Closing the popup disarms the reconnection and ends pending attempts.
// A drop of the new connection before the login went out (while the 0.5 s
// pause runs) counts as a failed attempt of the same window: the popup stays
// and the next attempt follows 2 s later, or the retry box shows when the
// window is over. The login is only ever sent into an open connection.
//
// This class is the popup's logic; what it looks like is drawn by the game
// UI through the NetServices slots openDisconnectPopup,
// setDisconnectPopupText, closeDisconnectPopup and showRetryBox. Its timers
// run on the network scheduler.

#include <string>

#include "engine/base/CCObject.h"

class PopupDisconnectNotify : public engine::CCObject {
public:
    static void Show(bool connectError);
    // The open popup, or null.
    static PopupDisconnectNotify* current();

    // Fails (false, logged) when there is no valid saved login message.
    bool init(bool connectError);

    // Shows the countdown when its whole seconds change.
    void update(float dt) override;

    void OnReconnectResult(int result);
    void OnbtnSure();
    void OnbtnCancel();
    void OnConnectSucceeded();

    // The connection this popup reconnected dropped before the login went
    // out: cancel the pending login and arm the popup's window again (its
    // deadline stays). False when the popup was not waiting to log in.
    bool takeDropBeforeLogin();

    // Takes the popup away; onClose disarms the reconnection.
    void close();
    // The client's end: closes the open popup (and its view) and lets its
    // reference go at once, since no frame follows to release it.
    static void CloseOpenAtEnd();
    void onShow() {}
    void onClose();

    // The last countdown value shown (-1 before the first).
    int lastCountdown() const { return m_lastCountdown; }

private:
    PopupDisconnectNotify() = default;
    ~PopupDisconnectNotify() override;

    // close() but for the open popup's reference, which the caller lets go.
    void takeAway();
    void startWindow();
    void onLoginDelayDone(float dt);
    void startCountdown();

    int m_lastCountdown = -1;
    bool m_closed = false;
    bool m_awaitingLogin = false; // reconnected; the login has not gone out yet
};

// Formats a text of the string table with one argument: the first "%s" (or
// "%d") takes it and "%%" gives "%"; anything else stays as written. The
// table's texts are data, so they never reach printf.
std::string formatNetText(const std::string& format, const std::string& argument);
