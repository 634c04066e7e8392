#include "proj.linux/LocalPackages.h"

#include <fstream>
#include <random>

#include "engine/platform/CCAtomicFile.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "proj.linux/PlatformBridge.h"

namespace {

struct ChannelState {
    std::function<std::string()> loginHook;
    bool manual = false;
    bool loggedIn = false;
    std::vector<std::string> payments;
};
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
    if (c.manual)
        return;
    std::string account;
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
    if (account.empty()) {
        platformSDK::shareSDK()->onLoginPageClosed(0);
        return;
    }
    c.loggedIn = true;
    platformSDK::shareSDK()->onLoginToken("local-" + account, true);
}

void LocalChannel::showUserCenter()
{
    engine::CCLog("LocalChannel: the user centre has nothing to show on this desktop");
}

void LocalChannel::exchangeGoods(int amount, const std::string& billNo, const std::string& billTitle,
                                 const std::string& roleId, unsigned int zoneId)
{
    engine::CCLog("LocalChannel: payment of %d for \"%s\" (bill %s, role %s, zone %u)", amount, billTitle.c_str(),
                  billNo.c_str(), roleId.c_str(), zoneId);
    channel().payments.push_back(billTitle);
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
    pushTags().push_back(tag);
}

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
    record("start", std::string(appKey ? appKey : "") + "/" + (channelId ? channelId : ""));
}

void LocalAnalytics::record(const std::string& event, const std::string& label)
{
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

std::string DeviceIdentifier::get()
{
    const std::string folder = engine::CCFileUtilsLinux::getDataDirectory();
    const std::string file = folder + "device_id";
    std::string id = readFirstLine(file);
    if (id.size() == 32)
        return id;
    id = randomHex(32);
    if (!engine::ccCreateDirectories(folder) || !engine::ccWriteFileAtomically(file, id + "\n")) {
        engine::CCLog("DeviceIdentifier: the device id can not be kept in \"%s\"", file.c_str());
        return std::string();
    }
    return id;
}
