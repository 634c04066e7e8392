/*
 * Implements the local channel, push, analytics and device-id layers on process-wide state held in
 * function-local statics, each kept until its reset call. The channel's login view answers through
 * platformSDK's onLoginToken or onLoginPageClosed, taking the account from a test hook or from the
 * first line of channel_account.txt in the data directory. A payment is recorded by its title,
 * checked, then reported by an HTTP GET to the payment address set beforehand. The shared
 * PaymentReport turns the server's answer into onPayResult(0), or into a refusal that calls
 * onPayResult(1) and shows an alert. Push tags and analytics events are plain in-memory lists, and
 * the device id is read from the device_id file or created and written to it atomically.
 */
#include "proj.linux/LocalPackages.h"

#include <fstream>
#include <random>

#include "engine/platform/CCAtomicFile.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "extensions/network/HttpClient.h"
#include "extensions/network/HttpRequest.h"
#include "extensions/network/HttpResponse.h"
#include "proj.linux/PlatformBridge.h"

namespace {

// All channel state sits in one struct so reset can replace it with a default value in a single
// assignment; manual stops showLoginView from answering, and payments lists bill titles in call
// order.
struct ChannelState {
    std::function<std::string()> loginHook;
    bool manual = false;
    bool loggedIn = false;
    std::vector<std::string> payments;
    std::string paymentAddress;
};
// The function-local static is built on first call, so the state exists whatever order other
// files' static objects are set up in.
ChannelState& channel()
{
    static ChannelState state;
    return state;
}

std::vector<std::string>& pushTags()
{
    static std::vector<std::string> tags;
    return tags;
}

std::vector<std::string>& analyticsEvents()
{
    static std::vector<std::string> events;
    return events;
}

// Returns the first line with trailing carriage returns and spaces dropped, e.g. "alice \r" gives
// "alice"; leading spaces are kept, and a missing, unreadable or empty file gives an empty string.
std::string readFirstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    if (in)
        std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

// Each digit takes the low four bits of one 64-bit draw, so randomHex(32) gives 32 lowercase hex
// characters; the generator is seeded from two random_device words, one shifted into the high
// half.
std::string randomHex(size_t digits)
{
    std::random_device device;
    std::mt19937_64 generator((static_cast<uint64_t>(device()) << 32) ^ device());
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < digits; ++i)
        out += kHex[generator() & 15];
    return out;
}

} // namespace

void LocalChannel::setLoginHook(std::function<std::string()> hook)
{
    channel().loginHook = std::move(hook);
}

void LocalChannel::setManual(bool manual)
{
    channel().manual = manual;
}

// Puts every channel field back to its default, hook and payment address included, which also logs
// the channel out.
void LocalChannel::reset()
{
    channel() = ChannelState();
}

void LocalChannel::setUp(int appId, const char* appKey)
{
    engine::CCLog("LocalChannel: set up for application %d (key %s)", appId, appKey ? appKey : "");
}

bool LocalChannel::isLoggedIn()
{
    return channel().loggedIn;
}

void LocalChannel::showLoginView()
{
    ChannelState& c = channel();
    // In manual mode nothing answers, so platformSDK keeps its login handler until a test calls
    // onLoginToken or onLoginPageClosed itself.
    if (c.manual)
        return;
    std::string account;
    // A hook takes precedence over the file, and an empty answer from either one counts as closing
    // the view.
    if (c.loginHook) {
        account = c.loginHook();
    } else {
        const std::string file = engine::CCFileUtilsLinux::getDataDirectory() + "channel_account.txt";
        account = readFirstLine(file);
        if (account.empty())
            engine::CCLog("LocalChannel: no account in \"%s\"; write an account name on its first line to log in "
                          "through the channel",
                          file.c_str());
    }
    // With no account, the login handler is called with nulls through onLoginPageClosed with code
    // 0.
    if (account.empty()) {
        platformSDK::shareSDK()->onLoginPageClosed(0);
        return;
    }
    // The token passed on is the account with "local-" in front, e.g. alice gives local-alice;
    // platformSDK builds the sign text from it.
    c.loggedIn = true;
    platformSDK::shareSDK()->onLoginToken("local-" + account, true);
}

void LocalChannel::showUserCenter()
{
    engine::CCLog("LocalChannel: the user centre has nothing to show on this desktop");
}

namespace {

// What the player is told when a payment is not taken.
const char kPaymentFailed[] = "\xE5\x85\x85\xE5\x80\xBC\xE5\xA4\xB1\xE8\xB4\xA5\xEF\xBC\x8C"
                              "\xE6\x9C\xAA\xE6\x89\xA3\xE6\xAC\xBE\xEF\xBC\x9A";  // 充值失败，未扣款：

// Every refusal logs the reason, reports code 1 through onPayResult and shows an alert whose
// message is the fixed prefix followed by the reason.
void refusePayment(const std::string& why)
{
    engine::CCLog("LocalChannel: payment not taken: %s", why.c_str());
    platformSDK::shareSDK()->onPayResult(1);
    platformSDK::shareSDK()->alert((std::string(kPaymentFailed) + why).c_str(), nullptr);
}

// Receives the game server's answer to a reported order.
class PaymentReport : public engine::CCObject {
public:
    void onAnswer(engine::extension::CCHttpClient*, engine::extension::CCHttpResponse* response)
    {
        std::string body;
        if (response && response->getResponseData())
            body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
        // A missing response counts as status 0, which selects the first refusal text below.
        const int code = response ? response->getResponseCode() : 0;
        // The server answers "ok" and a line end when it takes the order;
        // anything else, "okay" included, is no acceptance.
        if (response && response->isSucceed() && code == 200 && (body == "ok" || body == "ok\n" || body == "ok\r\n")) {
            engine::CCLog("LocalChannel: the game server took the order");
            platformSDK::shareSDK()->onPayResult(0);
            return;
        }
        // Code 0 covers both no response and a response without a status; any other code, 200
        // included when the body differs, takes the second text.
        refusePayment(code == 0 ? "\xE6\x97\xA0\xE6\xB3\x95\xE8\xBF\x9E\xE6\x8E\xA5\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8"  // 无法连接服务器
                                : "\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8\xE6\x8B\x92\xE7\xBB\x9D\xE4\xBA\x86\xE8\xAE\xA2\xE5\x8D\x95");  // 服务器拒绝了订单
    }
};

PaymentReport& paymentReport()
{
    // The static pointer is built once by an immediately called lambda, so every payment request
    // uses this same object as its callback target.
    static PaymentReport* report = [] {
        auto* r = new PaymentReport;
        r->retain(); // lives as long as the process, as the channel does
        return r;
    }();
    return *report;
}

// True only for a non-empty text made of ASCII letters, digits, underscore and hyphen, so it can
// go into the query string unescaped; e.g. "A1_b-2" passes, while "a b" and "" fail.
bool urlSafe(const std::string& text)
{
    return !text.empty() &&
           text.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_-") ==
               std::string::npos;
}

} // namespace

void LocalChannel::setPaymentAddress(const std::string& url)
{
    channel().paymentAddress = url;
}

void LocalChannel::exchangeGoods(int amount, const std::string& billNo, const std::string& billTitle,
                                 const std::string& roleId, unsigned int zoneId)
{
    engine::CCLog("LocalChannel: payment of %d for \"%s\" (bill %s, role %s, zone %u)", amount, billTitle.c_str(),
                  billNo.c_str(), roleId.c_str(), zoneId);
    // The title is recorded before any check, so payments() also lists payments that are then
    // refused.
    channel().payments.push_back(billTitle);
    const std::string& address = channel().paymentAddress;
    // compare on a shorter string compares only what is there, so an empty or non-web address
    // matches neither prefix and is refused.
    if (address.compare(0, 7, "http://") != 0 && address.compare(0, 8, "https://") != 0) {
        refusePayment("\xE6\xB2\xA1\xE6\x9C\x89\xE5\x85\x85\xE5\x80\xBC\xE5\x9C\xB0\xE5\x9D\x80");  // 没有充值地址
        return;
    }
    // The amount must be positive, and the bill number and role id must pass urlSafe because they
    // go into the URL unescaped.
    if (amount <= 0 || !urlSafe(billNo) || !urlSafe(roleId)) {
        refusePayment("\xE8\xAE\xA2\xE5\x8D\x95\xE6\x97\xA0\xE6\x95\x88");  // 订单无效
        return;
    }
    const std::string url = address + (address.find('?') == std::string::npos ? "?" : "&") + "order=" + billNo +
                            "&role=" + roleId + "&zone=" + std::to_string(zoneId) + "&amount=" + std::to_string(amount);
    auto* request = new engine::extension::CCHttpRequest();
    request->setUrl(url.c_str());
    request->setRequestType(engine::extension::CCHttpRequest::kHttpGet);
    request->setResponseCallback(&paymentReport(), httpresponse_selector(PaymentReport::onAnswer));
    // Caps the answer at 4096 bytes, which is enough for the short acceptance text onAnswer looks
    // for.
    request->setMaxResponseSize(4096);
    engine::extension::CCHttpClient::getInstance()->send(request);
    request->release();
}

const std::vector<std::string>& LocalChannel::payments()
{
    return channel().payments;
}

void LocalPush::start(unsigned int appId, const char* appKey)
{
    engine::CCLog("LocalPush: started for application %u (key %s); this desktop gets no device token", appId,
                  appKey ? appKey : "");
}

void LocalPush::setTag(const std::string& tag)
{
    // Appends without a duplicate check, so a tag set twice is kept twice.
    pushTags().push_back(tag);
}

// Removes only the first matching entry; returning right after erase avoids using the invalidated
// iterator.
void LocalPush::deleteTag(const std::string& tag)
{
    auto& tags = pushTags();
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        if (*it == tag) {
            tags.erase(it);
            return;
        }
    }
}

const std::vector<std::string>& LocalPush::tags()
{
    return pushTags();
}

void LocalPush::reset()
{
    pushTags().clear();
}

void LocalAnalytics::start(const char* appKey, const char* channelId)
{
    // The label is appKey/channelId with null pointers taken as empty, e.g. key K and channel 2
    // give the event start|K/2.
    record("start", std::string(appKey ? appKey : "") + "/" + (channelId ? channelId : ""));
}

void LocalAnalytics::record(const std::string& event, const std::string& label)
{
    // Each entry is event|label; a label that itself contains | is stored as it is.
    analyticsEvents().push_back(event + "|" + label);
    engine::CCLog("analytics: %s %s", event.c_str(), label.c_str());
}

void LocalAnalytics::setAccount(const std::string& accountId)
{
    record("setAccount", accountId);
}

void LocalAnalytics::setAccountType(int type)
{
    record("setAccountType", std::to_string(type));
}

void LocalAnalytics::setAccountName(const std::string& name)
{
    record("setAccountName", name);
}

void LocalAnalytics::setGameServer(const std::string& server)
{
    record("setGameServer", server);
}

void LocalAnalytics::setLevel(int level)
{
    record("setLevel", std::to_string(level));
}

const std::vector<std::string>& LocalAnalytics::events()
{
    return analyticsEvents();
}

void LocalAnalytics::reset()
{
    analyticsEvents().clear();
}

// A stored id is reused only if its first line is exactly 32 characters; any other length, or a
// missing file, makes a new id that overwrites the file.
std::string DeviceIdentifier::get()
{
    const std::string folder = engine::CCFileUtilsLinux::getDataDirectory();
    const std::string file = folder + "device_id";
    std::string id = readFirstLine(file);
    if (id.size() == 32)
        return id;
    id = randomHex(32);
    // The folder is created first; if either step fails, the new id is not returned, so callers
    // never use an id that would change on the next run.
    if (!engine::ccCreateDirectories(folder) || !engine::ccWriteFileAtomically(file, id + "\n")) {
        engine::CCLog("DeviceIdentifier: the device id can not be kept in \"%s\"", file.c_str());
        return std::string();
    }
    return id;
}
