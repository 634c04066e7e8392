/*
 * Implements the bridge's plain functions over one process-wide BridgeState and a lazily created
 * platformSDK singleton. Login is asynchronous: loginUseSdk marks the bridge as waiting and hands
 * platformSDK two lambdas. The channel's answer lands in onLoginToken or onLoginPageClosed, which
 * call the stored login handler once and clear it. The login lambda copies the user id and sign
 * into fixed buffers, and only after it has run does getLoginSdkResult stop returning false.
 * Payments go to the store helper when the store-version flag is set, and otherwise through
 * platformSDK::showPayView to the local channel.
 */
#include "proj.linux/PlatformBridge.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#include "Classes/AppDelegate.h"
#include "Classes/utility/AudioDevice.h"
#include "engine/CCDirector.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCDevice.h"
#include "proj.linux/IAPHelper.h"
#include "proj.linux/LocalPackages.h"
#include "proj.linux/RootViewController.h"

namespace {

const size_t kTextBuffer = 256;

// retCode reads inverted: false means the buffers hold a usable login result; loginSdkWaiting
// stays true from loginUseSdk until the login lambda runs.
struct BridgeState {
    bool loginSdkWaiting = false;
    bool retCode = false; // false: the stored result is valid
    char userId[kTextBuffer] = {};
    char signStr[kTextBuffer] = {};
    std::string clipboard;
    char pushToken[kTextBuffer] = {};
    bool appstoreVersion = false;
    std::function<void(const char*)> chargeWaitPopup;
};
BridgeState& bridge()
{
    static BridgeState state;
    return state;
}

// The recording callback: set on the main thread, read on the capture
// thread.
std::atomic<AudioRecodeCallback> g_audioRecodeCallBack{nullptr};

// The instance is held in a unique_ptr so resetForTesting can destroy it and shareSDK can then
// build a fresh one.
std::unique_ptr<platformSDK>& sharedSDK()
{
    static std::unique_ptr<platformSDK> instance;
    return instance;
}

// Copies text into a 256-byte buffer. Text that does not fit is refused
// (logged, the buffer emptied): a cut id or signature would only be refused
// later by the server, far from the cause.
void copyText(char (&buffer)[kTextBuffer], const std::string& text, const char* what)
{
    // The terminating NUL also needs a byte, so 255 bytes of text fit and 256 are refused.
    if (text.size() >= kTextBuffer) {
        engine::CCLog("platform bridge: the %s of %zu bytes does not fit its %zu-byte buffer; it is dropped", what,
                      text.size(), kTextBuffer);
        buffer[0] = '\0';
        return;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
}

// The channel's application id and keys, and the push application's.
const int kChannelAppId = 27;
const char kChannelAppKey[] = "5f7372f0a996a87dbf012a2c2fe57fee";
const unsigned int kPushAppId = 300045;
const char kPushAppKey[] = "R7PQ2M9XK4TD";
const char kAnalyticsKey[] = "9E41C07B2DA84F6EB35D1C80F2A7E6B9";

// Produces 32 uppercase hex digits, each from the low four bits of one random_device draw, so the
// bill number always passes the channel's URL character check.
std::string newBillNumber()
{
    std::random_device device;
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < 32; ++i)
        out += kHex[device() & 15];
    return out;
}

} // namespace

// --- Plain functions ---------------------------------------------------------------------

int beginAudioRecode(int seconds)
{
    return AC_BeginRecode(seconds);
}

int endAudioRecode()
{
    return AC_EndRecode();
}

void regAudioRecodeCallback(AudioRecodeCallback callback)
{
    // The callback is stored before the sink is installed, so the first recording already finds
    // it.
    g_audioRecodeCallBack.store(callback);
    // Recordings of the audio device reach the callback through this bridge.
    AC_SetRecordSink(&DoAudioRecodeCallback);
}

void DoAudioRecodeCallback(unsigned char* data, unsigned int byteCount, int sampleRate, int channels,
                           unsigned int format)
{
    // A null callback, before registration or after resetForTesting, drops the recording.
    if (AudioRecodeCallback callback = g_audioRecodeCallBack.load())
        callback(data, byteCount, sampleRate, channels, format);
}

bool isWifiConnected()
{
    return true;
}

void setScreenRotationEnabled(bool enabled)
{
    RootViewController::setAutorotate(enabled);
}

void logToStatlog(const char*, const char*)
{
}

bool isAppStoreVersion()
{
    return platformSDK::isAppstoreVersion();
}

void showPayView(int amount, unsigned int roleWord, unsigned int zoneWord, const char* text1, const char* productId,
                 const char* text3)
{
    (void)text3; // not passed on
    // Store builds skip the channel: the wait popup opens and the product id goes to the store
    // helper, and endTransaction later closes the popup.
    if (platformSDK::isAppstoreVersion()) {
        showChargeWaitPopup("请等待IOS充值服务器响应");
        ZededuRUDOzedar::sharedInstance()->buy(productId ? productId : "");
        return;
    }
    platformSDK::showPayView(amount, roleWord, zoneWord, text1, productId);
}

void showUserCenter()
{
    platformSDK::showUserCenter();
}

void changeAccount()
{
    platformSDK::showUserCenter();
}

void appRestart()
{
}

void loginUseSdk()
{
    BridgeState& b = bridge();
    b.loginSdkWaiting = true;
    // A stored result is reused only while retCode is false and both buffers are non-empty; in
    // that case no login view opens and waiting is cleared at once.
    if (!b.retCode && b.signStr[0] && b.userId[0]) {
        b.loginSdkWaiting = false; // the last result is still valid
        return;
    }
    // A null pair (view closed) or a text too long for its buffer leaves retCode true, so
    // getLoginSdkResult then reports -1.
    platformSDK::loginUseSdk(
        [](const std::string* userId, const std::string* signStr) {
            BridgeState& s = bridge();
            s.retCode = true;
            if (userId && signStr) {
                s.retCode = false;
                copyText(s.signStr, *signStr, "channel sign string");
                copyText(s.userId, *userId, "channel user id");
                if (!s.signStr[0] || !s.userId[0])
                    s.retCode = true;
            }
            s.loginSdkWaiting = false;
        },
        [] {
            // Logging out clears the stored result, so the next loginUseSdk asks the channel
            // again, and returns the game to its login screen.
            BridgeState& s = bridge();
            s.retCode = true;
            std::memset(s.userId, 0, sizeof s.userId);
            std::memset(s.signStr, 0, sizeof s.signStr);
            AppDelegate::ReturnToLogin();
        });
}

bool getLoginSdkResult(int* code, const char** userId, const char** signStr)
{
    BridgeState& b = bridge();
    // While a login is waiting, the out parameters are left untouched; afterwards each non-null
    // one is filled, and the texts point at the bridge's own buffers, which the next login
    // overwrites.
    if (b.loginSdkWaiting)
        return false;
    if (code)
        *code = b.retCode ? -1 : 0;
    if (userId)
        *userId = b.userId;
    if (signStr)
        *signStr = b.signStr;
    return true;
}

const char* getPlatformStr()
{
    return platformSDK::platformId();
}

int getVersionCode()
{
    return 1;
}

void showUrl(const char* url)
{
    // Scripts, which the server may send, pass the address; the device
    // layer opens only web pages, never files or other programs' schemes.
    RootViewController::showURL(url);
}

void submitGameInfo(int, int, const char*, unsigned int, unsigned int, const char*, int)
{
    // Marks the stored login result as used, so the next loginUseSdk asks the channel again
    // instead of reusing it.
    bridge().retCode = true;
    platformSDK::submitGameInfo();
}

void endTransaction(const char* transactionId)
{
    showChargeWaitPopup(nullptr);
    ZededuRUDOzedar::sharedInstance()->endTransaction(transactionId ? transactionId : "");
}

void lockScreenOrientation(int index)
{
    RootViewController::lockScreenOrientation(index);
}

void showExitView()
{
    engine::CCDirector::sharedDirector()->end();
}

void replacePushlineTag(const char* oldTag, const char* newTag)
{
    // Null or empty tags are skipped, so either half can be used alone, as only a removal or only
    // an addition.
    if (oldTag && *oldTag)
        LocalPush::deleteTag(oldTag);
    if (newTag && *newTag)
        LocalPush::setTag(newTag);
}

const char* getToken()
{
    return bridge().pushToken;
}

void* getCurrentDllData()
{
    return nullptr;
}

const char* getClipboardText()
{
    BridgeState& b = bridge();
    // The text is kept in the bridge so the returned pointer stays valid until the next call.
    b.clipboard = engine::CCDevice::getClipboardText();
    return b.clipboard.c_str();
}

void onOrderSucceeded(const char*, int, int, int)
{
    platformSDK::onOrderSucceeded();
}

bool setPushToken(const char* text)
{
    const std::string token = text ? text : "";
    // Unlike copyText, a token that is too long leaves the old token in place instead of emptying
    // the buffer.
    if (token.size() >= kTextBuffer) {
        engine::CCLog("platform bridge: a push token of %zu characters does not fit its %zu-byte buffer; the token "
                      "stays as it was",
                      token.size(), kTextBuffer);
        return false;
    }
    engine::CCLog("deviceTonkenStr is %s", token.c_str());
    std::memcpy(bridge().pushToken, token.c_str(), token.size() + 1);
    return true;
}

void showChargeWaitPopup(const char* text)
{
    // With no handler installed, a close request (null) does nothing and only texts are logged.
    if (bridge().chargeWaitPopup)
        bridge().chargeWaitPopup(text);
    else if (text)
        engine::CCLog("charge: %s", text);
}

void setChargeWaitPopupHandler(std::function<void(const char*)> handler)
{
    bridge().chargeWaitPopup = std::move(handler);
}

// --- platformSDK --------------------------------------------------------------------------

platformSDK* platformSDK::shareSDK()
{
    // Created on first call; after resetForTesting destroys it, the next call creates a new one.
    std::unique_ptr<platformSDK>& slot = sharedSDK();
    if (!slot)
        slot.reset(new platformSDK());
    return slot.get();
}

void platformSDK::resetForTesting()
{
    sharedSDK().reset();
    // Assigning a default BridgeState clears the login result, push token, clipboard copy, store
    // flag and popup handler together.
    bridge() = BridgeState();
    g_audioRecodeCallBack.store(nullptr);
}

unsigned int platformSDK::getPL_AppId()
{
    return kPushAppId;
}

const char* platformSDK::getPL_AppKey()
{
    return kPushAppKey;
}

const char* platformSDK::platformId()
{
    return "2";
}

bool platformSDK::isAppstoreVersion()
{
    return bridge().appstoreVersion;
}

void platformSDK::setAppstoreVersion(bool store)
{
    bridge().appstoreVersion = store;
}

void platformSDK::preInit()
{
    LocalAnalytics::start(kAnalyticsKey, "2");
}

void platformSDK::init()
{
    LocalChannel::setUp(kChannelAppId, kChannelAppKey);
}

bool platformSDK::openURL(const char* url)
{
    engine::CCLog("url:%s", url ? url : "");
    return true;
}

void platformSDK::loginUseSdk(std::function<void(const std::string*, const std::string*)> onLogin,
                              std::function<void()> onLogout)
{
    platformSDK* sdk = shareSDK();
    sdk->m_loginFinishHandler = std::move(onLogin);
    sdk->m_logoutCallbackHandler = std::move(onLogout);
    LocalChannel::showLoginView();
}

void platformSDK::showPayView(int amount, unsigned int roleWord, unsigned int zoneWord, const char* callbackInfo,
                              const char* chargeUrl)
{
    (void)chargeUrl;
    // The first text the game hands over is its server's charge address,
    // where the channel reports the paid order.
    LocalChannel::setPaymentAddress(callbackInfo ? callbackInfo : "");
    char title[64];
    // The title counts ten units per amount, e.g. amount 6 puts 60 in the title; snprintf cuts it
    // to 63 bytes.
    std::snprintf(title, sizeof title, "钻石%d个", amount * 10);
    char roleId[32];
    // roleWord is printed as a signed int, so 4294967295 becomes -1; the 32-byte buffer holds any
    // int.
    std::snprintf(roleId, sizeof roleId, "%d", static_cast<int>(roleWord));
    LocalChannel::exchangeGoods(amount, newBillNumber(), title, roleId, zoneWord);
}

void platformSDK::showUserCenter()
{
    LocalChannel::showUserCenter();
}

void platformSDK::onLoginToken(const std::string& token, bool loggedIn)
{
    if (!loggedIn) {
        // A failed login only shows an alert, and the stored login handler is kept without being
        // called.
        alert("登陆失败", nullptr);
        return;
    }
    const std::string userId = DeviceIdentifier::get();
    // The sign is vexal&, the platform id and the token, e.g. token local-alice gives
    // vexal&2&local-alice; the user id is the device id, not the account.
    const std::string sign = std::string("vexal&") + platformId() + "&" + token;
    LocalAnalytics::record("login", userId);
    // The handler is moved out and cleared before it runs, so each request is answered at most
    // once, and a handler that starts a new login keeps its new handler.
    if (auto handler = std::move(m_loginFinishHandler)) {
        m_loginFinishHandler = nullptr;
        handler(&userId, &sign);
    }
}

void platformSDK::onLoginPageClosed(int code)
{
    engine::CCLog("当前关闭的VIEW页面回调是%d", code);
    if (auto handler = std::move(m_loginFinishHandler)) {
        m_loginFinishHandler = nullptr;
        handler(nullptr, nullptr);
    }
}

void platformSDK::onLogout()
{
    engine::CCLog("注销的回调");
    // The logout handler is likewise taken out and cleared first, so it runs once per loginUseSdk.
    if (auto handler = std::move(m_logoutCallbackHandler)) {
        m_logoutCallbackHandler = nullptr;
        handler();
    }
}

void platformSDK::onWebPageClosed(int code)
{
    engine::CCLog("当前关闭的WEB页面回调是%d", code);
}

void platformSDK::onPayResult(int code)
{
    engine::CCLog("兑换回调返回编码%d", code);
}

void platformSDK::onVersionChecked()
{
    engine::CCLog("验证游戏版本完毕回调");
    // A finished version check opens the login view, which answers through the same callbacks as
    // loginUseSdk.
    LocalChannel::showLoginView();
}

void platformSDK::alert(const char* message, const char* title)
{
    // A null title is replaced by a fixed default title.
    engine::CCMessageBox(message, title ? title : "警告");
}
