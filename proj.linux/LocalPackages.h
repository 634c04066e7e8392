#pragma once

// Local stand-ins for the vendor packages behind the platform bridge, with
// the calls and callbacks the bridge uses:
//   LocalChannel   the channel account: its login view answers from the
//                  account file "channel_account.txt" in the writable data
//                  folder (the account name on its first line), or, with a
//                  test hook installed, as the hook says; payments are logged
//   LocalPush      push: started with an id and key; the token stays empty;
//                  keeps the device's tags
//   LocalAnalytics analytics: every event goes to a recording sink (kept in
//                  memory and logged)
//   DeviceIdentifier  a random id, made once and kept in "device_id" in the
//                  writable data folder
// Main thread only.

#include <functional>
#include <string>
#include <vector>

class LocalChannel {
public:
    // What the login view answers: an account name (logged in) or, when
    // empty, the view is closed without a login. Without a hook the account
    // file answers.
    static void setLoginHook(std::function<std::string()> hook);
    // Leaves the login view open until a test calls the bridge's callbacks.
    static void setManual(bool manual);
    static void reset();

    static void setUp(int appId, const char* appKey);
    static bool isLoggedIn();
    // Shows the login view: answers through platformSDK's callbacks.
    static void showLoginView();
    static void showUserCenter();
    // Where the channel reports a paid order: the game server's charge
    // address, which the game hands over with each payment.
    static void setPaymentAddress(const std::string& url);
    // Takes the payment at once (there is nothing to pay with on this
    // desktop) and reports the order to the payment address, as the
    // channel's servers report it to the game server; the game server then
    // credits the currency. A payment that cannot be reported is refused,
    // and the player told so.
    static void exchangeGoods(int amount, const std::string& billNo, const std::string& billTitle,
                              const std::string& roleId, unsigned int zoneId);
    // The payments asked for so far (bill titles), for tests.
    static const std::vector<std::string>& payments();
};

class LocalPush {
public:
    static void start(unsigned int appId, const char* appKey);
    static void setTag(const std::string& tag);
    static void deleteTag(const std::string& tag);
    static const std::vector<std::string>& tags();
    static void reset();
};

class LocalAnalytics {
public:
    static void start(const char* appKey, const char* channelId);
    static void record(const std::string& event, const std::string& label);
    // The account object: the player's account id, its type, its name, the
    // game server and the level; each call is one recorded event.
    static void setAccount(const std::string& accountId);
    static void setAccountType(int type);
    static void setAccountName(const std::string& name);
    static void setGameServer(const std::string& server);
    static void setLevel(int level);
    static const std::vector<std::string>& events(); // "event|label"
    static void reset();
};

class DeviceIdentifier {
public:
    // The device's id (32 hexadecimal digits), made on first use and kept in
    // the writable data folder; empty (logged) when it can not be kept.
    static std::string get();
};
