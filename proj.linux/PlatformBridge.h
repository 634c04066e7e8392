#pragma once

// The plain functions through which the game's portable code reaches the
// platform: voice recording, the channel account and payment, push tags,
// analytics, the store, the web page, the clipboard and orientation. Texts
// are NUL-terminated UTF-8; results that come later are polled every frame;
// returned texts live in fixed 256-byte buffers or in storage the bridge
// keeps until the next call. Main thread only.
//
// platformSDK is the bridge's object behind them; it talks to the vendor
// packages, which here are local layers (LocalPackages.h): the channel
// account answers from a local account file, the push token stays empty,
// analytics go to a recording sink, the device identifier is a random id
// kept in the writable folder.

#include <functional>
#include <string>

typedef void (*AudioRecodeCallback)(unsigned char* data, unsigned int byteCount, int sampleRate, int channels,
                                    unsigned int format);

int beginAudioRecode(int seconds);
int endAudioRecode();
void regAudioRecodeCallback(AudioRecodeCallback callback);
void DoAudioRecodeCallback(unsigned char* data, unsigned int byteCount, int sampleRate, int channels,
                           unsigned int format);
bool isWifiConnected();
void setScreenRotationEnabled(bool enabled);
void logToStatlog(const char* eventId, const char* label);
bool isAppStoreVersion();
// amount, the role id's two 32-bit halves, and the charge answer's texts.
void showPayView(int amount, unsigned int roleWord, unsigned int zoneWord, const char* text1, const char* productId,
                 const char* text3);
void showUserCenter();
void changeAccount();
void appRestart();
void loginUseSdk();
// False while a channel login is in progress; otherwise code 0 (valid) or -1
// (failed, logged out or already used) and the user id and sign texts.
bool getLoginSdkResult(int* code, const char** userId, const char** signStr);
const char* getPlatformStr();
int getVersionCode();
void showUrl(const char* url);
void submitGameInfo(int kind, int serverId, const char* serverName, unsigned int roleLow, unsigned int roleHigh,
                    const char* roleName, int roleLevel);
// The server verified a purchase: close the wait popup, finish the
// transaction.
void endTransaction(const char* transactionId);
void lockScreenOrientation(int index);
void showExitView();
void replacePushlineTag(const char* oldTag, const char* newTag);
// The push token text; empty until the push package registered the device.
const char* getToken();
void* getCurrentDllData();
const char* getClipboardText();
void onOrderSucceeded(const char* orderId, int amount, int currencyAmount, int currentCurrency);

// The device token text from the push registration. A text that does not fit
// the 256-byte buffer is refused (logged) and the token stays as it was.
bool setPushToken(const char* text);

// The charge-wait popup of the main scene's HUD: with a text it shows or
// updates the popup, with null it closes it. Until the game installs it,
// the text is logged.
void showChargeWaitPopup(const char* text);
void setChargeWaitPopupHandler(std::function<void(const char* text)> handler);

class platformSDK {
public:
    static platformSDK* shareSDK();
    // Forgets the shared instance and every stored result (tests).
    static void resetForTesting();

    static unsigned int getPL_AppId();
    static const char* getPL_AppKey();
    static const char* platformId();
    static bool isAppstoreVersion();
    // Payments go through the store instead of the channel (tests, builds
    // for the store).
    static void setAppstoreVersion(bool store);

    // Analytics start; channel package set-up.
    static void preInit();
    static void init();
    static void onPause() {}
    static bool openURL(const char* url);

    static void loginUseSdk(std::function<void(const std::string* userId, const std::string* signStr)> onLogin,
                            std::function<void()> onLogout);
    static void showPayView(int amount, unsigned int roleWord, unsigned int zoneWord, const char* callbackInfo,
                            const char* chargeUrl);
    static void showUserCenter();
    static void submitGameInfo() {}
    static void onOrderSucceeded() {}

    // The channel package's callbacks.
    void onLoginToken(const std::string& token, bool loggedIn);
    void onLoginPageClosed(int code);
    void onLogout();
    void onWebPageClosed(int code);
    void onPayResult(int code);
    void onVersionChecked();

    void alert(const char* message, const char* title);

private:
    std::function<void(const std::string*, const std::string*)> m_loginFinishHandler;
    std::function<void()> m_logoutCallbackHandler;
};
