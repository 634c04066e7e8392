#pragma once

// What the server link needs from parts of the game that sit above it: the
// script host, the overlay (game clock, message boxes, the disconnect
// popup's visuals), the string table, the login scene, the player data and
// the application delegate's return to the login scene.
//
// Each service is one function object in NetServices. The game installs the
// real ones when those parts start (netServices().gameTime = ...); tests
// install observers. Every slot has a harmless default, listed with it, so
// the link works on its own: nothing is shown, nothing is sent on the
// login scene's behalf.

#include <functional>
#include <string>

namespace protocol::game_server {
struct C2S_Login;
}

struct NetServices {
    // --- Script host --------------------------------------------------------------
    // The script global "onMsgComing" (id, payload, payload length, body
    // start), called after the handlers of every dispatched message.
    // Default: nothing.
    std::function<void(unsigned int id, const void* data, unsigned long length, unsigned long bodyStart)>
        scriptMsgComing;

    // --- Overlay --------------------------------------------------------------------
    // The game clock in seconds (UIHelperOverlayer::GetGameTime). Default: a
    // monotonic clock counted from the first call.
    std::function<double()> gameTime;
    // A message box with one button and no handler (ShowMessage, type 0).
    // Default: the text is logged.
    std::function<void(const std::string& text)> showMessage;
    // A message box whose confirming button calls onSure and whose cancelling
    // button calls onCancel (ShowMessage, type 1). Default: the text is logged
    // and neither handler runs.
    std::function<void(const std::string& text, std::function<void()> onSure, std::function<void()> onCancel)>
        showRetryBox;
    // The disconnect popup's visuals: show the popup modally on the overlay
    // with its first text, change its text, take it away. The reconnection
    // logic behind it lives in PopupDisconnectNotify. Default: nothing shown.
    std::function<void(const std::string& text)> openDisconnectPopup;
    std::function<void(const std::string& text)> setDisconnectPopupText;
    std::function<void()> closeDisconnectPopup;

    // --- String table ---------------------------------------------------------------
    // The displayed text of a key (TemplateData::GetString). Default: the key.
    std::function<std::string(const char* key)> getString;

    // --- Login scene ----------------------------------------------------------------
    // Whether the login scene exists (SceneLogin::sharedSceneLogin()).
    // Default: false.
    std::function<bool()> loginSceneExists;
    // Builds and sends the login message (SceneLogin::SendLoginMessage).
    std::function<void()> sendLoginMessage;
    // Closes the login scene's open popup, if any.
    std::function<void()> closeLoginScenePopup;
    // Creates the login scene (SceneLogin::scene(false)), attaches the
    // overlay to it and replaces the running scene with it.
    std::function<void()> enterLoginScene;
    // The saved login message of the last login (getLoginMsg()); null when
    // there is none. Default: null.
    std::function<protocol::game_server::C2S_Login*()> savedLoginMessage;
    // The saved server address (getStrIP(), getPort()). Default: empty, 0.
    std::function<std::string()> savedServerHost;
    std::function<unsigned short()> savedServerPort;

    // --- Player data ----------------------------------------------------------------
    // Marks the player data as reconnected (what DPlayerData::GetIsReconnect
    // reports). Default: nothing.
    std::function<void()> markPlayerReconnected;

    // --- Application delegate -------------------------------------------------------
    // Back to the login scene (AppDelegate::ReturnToLogin). Default: the
    // link's own part of it (clear the fast-reconnect flag, disconnect).
    std::function<void()> returnToLogin;
};

// The one set of services; slots left empty use their defaults.
NetServices& netServices();

// Restores every slot to its default (tests call it between cases).
void resetNetServices();

// --- Entry points the link calls; each uses the installed service or its default.

// The script hook after every dispatched message.
void onMsgComing(unsigned int id, const void* data, unsigned long length, unsigned long bodyStart);
double netGameTime();
// The text of a key; for the six texts of the connection popup and its boxes
// a built-in one when the table has none (or no table is installed).
std::string netString(const char* key);
// The saved login message, or null.
protocol::game_server::C2S_Login* netSavedLogin();
// True when the saved login message has a non-empty first string (the
// account) (loginMsgValidate()).
bool loginMsgValidate();
