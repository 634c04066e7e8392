/*
 * Drives the disconnect popup's reconnection. Show creates at most one instance, kept in g_open,
 * which opens the view. startWindow then arms a 10 s window through g_ReConnect, with
 * OnReconnectResult as the callback, and schedules update on the network scheduler to show the
 * countdown. A result of 0 marks the popup as awaiting login and sends the saved login at once in
 * fast mode, or 0.5 s later through onLoginDelayDone. A failure shows the retry box, whose
 * handlers hold a reference to the popup. m_closed makes every handler return after close, and
 * takeAway disarms the reconnection, stops the timers and clears g_open.
 */
#include "Classes/network/PopupDisconnectNotify.h"

#include <memory>
#include <string>

#include "Classes/AppState.h"
#include "Classes/network/NetServices.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "engine/CCScheduler.h"
#include "engine/platform/CCCommon.h"
#include "extensions/network/NetworkScheduler.h"

namespace {

// The one open popup: set in Show, cleared by takeAway or the destructor.
PopupDisconnectNotify* g_open = nullptr;

const unsigned int kReconnectWindowSeconds = 10;
const float kLoginDelay = 0.5f;

void showText(const std::string& text)
{
    if (netServices().setDisconnectPopupText)
        netServices().setDisconnectPopupText(text);
}

// A reference to the popup held by a pending button handler.
std::shared_ptr<PopupDisconnectNotify> holdPopup(PopupDisconnectNotify* popup)
{
    // The retain is balanced by the deleter's release when the last copy of the handlers goes, so
    // the popup outlives close's autorelease while the retry box still holds them.
    popup->retain();
    return std::shared_ptr<PopupDisconnectNotify>(popup, [](PopupDisconnectNotify* p) { p->release(); });
}

} // namespace

// Example: "%s. Reconnecting..." with "Cannot connect" gives "Cannot connect. Reconnecting...",
// and "%d s left" with "7" gives "7 s left". A trailing lone '%' is copied as written, because it
// has no following character.
std::string formatNetText(const std::string& format, const std::string& argument)
{
    std::string out;
    bool used = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            const char c = format[i + 1];
            if (c == '%') {
                out += '%';
                ++i;
                continue;
            }
            // Only the first conversion takes the argument. A later "%s" fails this test and is
            // copied character by character as written.
            if (!used && (c == 's' || c == 'd' || c == 'i' || c == 'u')) {
                out += argument;
                used = true;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

PopupDisconnectNotify* PopupDisconnectNotify::current()
{
    return g_open;
}

void PopupDisconnectNotify::Show(bool connectError)
{
    // A second Show while a popup is open does nothing, and the open popup's window goes on.
    if (g_open)
        return;
    PopupDisconnectNotify* popup = new PopupDisconnectNotify;
    // Without a saved login, the popup is deleted before anything is shown or armed.
    if (!popup->init(connectError)) {
        delete popup;
        return;
    }
    // The open popup keeps the creation reference until it closes.
    g_open = popup;
    popup->onShow();
    popup->startWindow();
}

PopupDisconnectNotify::~PopupDisconnectNotify()
{
    if (g_open == this)
        g_open = nullptr;
}

bool PopupDisconnectNotify::init(bool connectError)
{
    if (!loginMsgValidate()) {
        engine::CCLog("PopupDisconnectNotify: no saved login to reconnect with; the popup is not shown");
        return false;
    }
    // The cause text becomes the argument of "SD_NetError00".
    const std::string cause = netString(connectError ? "SD_ConnectToServer_Error" : "SD_Disconnected");
    if (netServices().openDisconnectPopup)
        netServices().openDisconnectPopup(formatNetText(netString("SD_NetError00"), cause));
    return true;
}

void PopupDisconnectNotify::startCountdown()
{
    // Reset to -1 so that the first update always shows its text, even when its seconds equal the
    // last value of the previous window.
    m_lastCountdown = -1;
    // The scheduler's reference keeps the popup alive while it counts down.
    if (engine::CCScheduler* scheduler = engine::extension::getNetworkScheduler())
        scheduler->scheduleUpdateForTarget(this, 0, false);
}

void PopupDisconnectNotify::startWindow()
{
    m_awaitingLogin = false;
    startCountdown();
    // With a target and a callback, g_ReConnect sets the deadline to now + 10 s and arms this
    // popup. m_awaitingLogin is cleared first, so a drop during the window is not taken as a drop
    // before the login.
    g_ReConnect(kReconnectWindowSeconds, this, reconnect_selector(PopupDisconnectNotify::OnReconnectResult));
}

void PopupDisconnectNotify::update(float)
{
    // Example: with the deadline at 105.3 and the clock at 100.0, 5.3 s are left and "5" is shown;
    // past the deadline "0" is shown. The text changes only when the whole seconds do.
    double left = g_appState->reconnectDeadline - netGameTime();
    const int remaining = left > 0 ? static_cast<int>(left) : 0;
    if (remaining != m_lastCountdown) {
        m_lastCountdown = remaining;
        showText(formatNetText(netString("SD_NetError03"), std::to_string(remaining)));
    }
}

void PopupDisconnectNotify::OnReconnectResult(int result)
{
    // The countdown stops on any result; takeDropBeforeLogin starts it again if the new connection
    // drops.
    if (engine::CCScheduler* scheduler = engine::extension::getNetworkScheduler())
        scheduler->unscheduleUpdateForTarget(this);
    // 0 means reconnected. The login goes out at once in fast mode or when there is no scheduler,
    // and otherwise after the 0.5 s one-shot timer.
    if (result == 0) {
        m_awaitingLogin = true;
        showText(netString("SD_NetError04"));
        if (g_appState->fastReconnect) {
            OnConnectSucceeded();
        } else if (engine::CCScheduler* scheduler = engine::extension::getNetworkScheduler()) {
            scheduler->scheduleSelector(schedule_selector(PopupDisconnectNotify::onLoginDelayDone), this, 0, 0,
                                        kLoginDelay, false);
        } else {
            OnConnectSucceeded();
        }
        return;
    }
    // -1 and -2 (a window that ran out) lead to the retry box; the shared holder keeps the popup
    // alive until the box lets go of both handlers.
    std::shared_ptr<PopupDisconnectNotify> self = holdPopup(this);
    auto onSure = [self] { self->OnbtnSure(); };
    auto onCancel = [self] { self->OnbtnCancel(); };
    const std::string text = netString("SD_NetError01");
    if (netServices().showRetryBox)
        netServices().showRetryBox(text, onSure, onCancel);
    else
        engine::CCLog("PopupDisconnectNotify: %s", text.c_str());
}

void PopupDisconnectNotify::onLoginDelayDone(float)
{
    if (engine::CCScheduler* scheduler = engine::extension::getNetworkScheduler())
        scheduler->unscheduleSelector(schedule_selector(PopupDisconnectNotify::onLoginDelayDone), this);
    OnConnectSucceeded();
}

bool PopupDisconnectNotify::takeDropBeforeLogin()
{
    // Only a popup that is open and has a pending login takes the drop; during the countdown phase
    // the link handles the drop itself.
    if (m_closed || !m_awaitingLogin)
        return false;
    m_awaitingLogin = false;
    if (engine::CCScheduler* scheduler = engine::extension::getNetworkScheduler())
        scheduler->unscheduleSelector(schedule_selector(PopupDisconnectNotify::onLoginDelayDone), this);
    // The popup is re-armed directly instead of through g_ReConnect, so the deadline set when the
    // window opened stays.
    g_appState->reconnectTarget = this;
    g_appState->reconnectCallback = reconnect_selector(PopupDisconnectNotify::OnReconnectResult);
    startCountdown();
    return true;
}

void PopupDisconnectNotify::OnbtnSure()
{
    // After close, a late press of a retry-box button does nothing.
    if (m_closed)
        return;
    startWindow();
}

void PopupDisconnectNotify::OnbtnCancel()
{
    if (m_closed)
        return;
    // Closing first disarms this popup's reconnection before the return to the login scene
    // disconnects.
    close();
    if (netServices().returnToLogin) {
        netServices().returnToLogin();
    } else {
        // The link's own part of returning to the login scene.
        g_appState->fastReconnect = false;
        g_Disconnect();
    }
}

void PopupDisconnectNotify::OnConnectSucceeded()
{
    if (m_closed)
        return;
    m_awaitingLogin = false;
    if (!g_IsConnected()) {
        // The connection went away unseen (no close reached the link): the
        // login would go nowhere. Reconnect within what is left of the
        // window, or offer the retry box when it is over.
        engine::CCLog("PopupDisconnectNotify: the connection is gone before the login; reconnecting again");
        // Example: with the deadline at 105.0 and the clock at 104.4, 0.6 s truncates to 0, so the
        // window counts as over and the retry box follows.
        if (static_cast<int>(g_appState->reconnectDeadline - netGameTime()) < 1) {
            OnReconnectResult(-1);
            return;
        }
        // Setting the flag lets takeDropBeforeLogin re-arm this popup. The target-less g_ReConnect
        // then makes the next attempt at once in fast mode, or after the retry delay otherwise.
        m_awaitingLogin = true;
        takeDropBeforeLogin();
        g_ReConnect(0, nullptr, nullptr);
        return;
    }
    NetServices& s = netServices();
    const bool loginScene = s.loginSceneExists && s.loginSceneExists();
    protocol::game_server::C2S_Login* login = netSavedLogin();
    // With a valid saved login, the link sends it itself after closing the login scene's popup or
    // entering the scene. Without one, only an existing login scene can build and send its own.
    if (login && !login->account.empty()) {
        if (loginScene) {
            if (s.closeLoginScenePopup)
                s.closeLoginScenePopup();
        } else if (s.enterLoginScene) {
            s.enterLoginScene();
        }
        g_SendMsg(login);
        if (s.markPlayerReconnected)
            s.markPlayerReconnected();
    } else if (loginScene && s.sendLoginMessage) {
        s.sendLoginMessage();
    }
    // Reached after the login went out, or after none could be sent; either way the popup ends
    // here.
    close();
}

void PopupDisconnectNotify::close()
{
    if (m_closed)
        return;
    takeAway();
    // The open popup's reference goes at the end of the frame: close may run
    // inside one of the popup's own callbacks.
    autorelease();
}

void PopupDisconnectNotify::CloseOpenAtEnd()
{
    // Used at shutdown: the reference is released at once instead of through autorelease.
    PopupDisconnectNotify* popup = g_open;
    if (!popup || popup->m_closed)
        return;
    engine::CCLog("PopupDisconnectNotify: the client ends with the popup open; it closes");
    popup->takeAway();
    popup->release();
}

void PopupDisconnectNotify::takeAway()
{
    // m_closed is set first so that handlers reached during teardown return early.
    m_closed = true;
    onClose();
    if (engine::CCScheduler* scheduler = engine::extension::getNetworkScheduler())
        scheduler->unscheduleAllForTarget(this);
    if (netServices().closeDisconnectPopup)
        netServices().closeDisconnectPopup();
    if (g_open == this)
        g_open = nullptr;
}

void PopupDisconnectNotify::onClose()
{
    // Disarm only a reconnection this popup drives.
    if (g_appState->reconnectTarget == this) {
        // Through the link, the pending retry timer is cancelled too; without a link only the
        // shared fields are reset.
        if (ServerLink* link = ServerLink::instance())
            link->clearReconnectTarget();
        else {
            g_appState->reconnectTarget = nullptr;
            g_appState->reconnectCallback = nullptr;
        }
    }
}
