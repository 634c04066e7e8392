// The platform bridge's plain functions over the local channel, push and
// device-identifier layers.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/AppDelegate.h"
#include "Classes/network/NetServices.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "proj.linux/LocalPackages.h"
#include "proj.linux/PlatformBridge.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryFolders.h"

namespace platform_bridge_test {

namespace {

class PlatformBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = testsupport::makeTemporaryFolder("rpgclient-bridge-");
        ASSERT_FALSE(dir.empty());
        engine::CCFileUtilsLinux::setDataDirectory(dir);
        platformSDK::resetForTesting();
        LocalChannel::reset();
        LocalPush::reset();
    }
    void TearDown() override
    {
        LocalChannel::reset();
        platformSDK::resetForTesting();
        EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
    }
    std::string dir;
};

} // namespace

TEST_F(PlatformBridgeTest, AChannelLoginIsKeptUntilTheGameServerHasTheAccount)
{
    LocalChannel::setLoginHook([] { return std::string("alice"); });
    int code = 9;
    const char* user = nullptr;
    const char* sign = nullptr;
    loginUseSdk();
    ASSERT_TRUE(getLoginSdkResult(&code, &user, &sign));
    EXPECT_EQ(0, code);
    EXPECT_EQ(32u, std::string(user).size()); // the device identifier
    EXPECT_EQ("vexal&2&local-alice", std::string(sign));
    const std::string firstUser = user;

    // A second request reuses the valid result without asking the channel.
    LocalChannel::setLoginHook([] { return std::string(); });
    loginUseSdk();
    ASSERT_TRUE(getLoginSdkResult(&code, &user, &sign));
    EXPECT_EQ(0, code);
    EXPECT_EQ(firstUser, user); // the same device, the same id

    // Once the server has the player, the next request asks the channel
    // again; here its login page is closed without a login.
    submitGameInfo(0, 3, "east", 7, 0, "hero", 10);
    ASSERT_TRUE(getLoginSdkResult(&code, &user, &sign));
    EXPECT_EQ(-1, code);
    loginUseSdk();
    ASSERT_TRUE(getLoginSdkResult(&code, &user, &sign));
    EXPECT_EQ(-1, code);

    // While the channel's page is open, there is no result yet.
    LocalChannel::setManual(true);
    loginUseSdk();
    EXPECT_FALSE(getLoginSdkResult(&code, &user, &sign));
    platformSDK::shareSDK()->onLoginPageClosed(0);
    ASSERT_TRUE(getLoginSdkResult(&code, &user, &sign));
    EXPECT_EQ(-1, code);

    // A sign string too long for its buffer is refused, never cut.
    LocalChannel::setManual(false);
    LocalChannel::setLoginHook([] { return std::string(300, 'x'); });
    loginUseSdk();
    ASSERT_TRUE(getLoginSdkResult(&code, &user, &sign));
    EXPECT_EQ(-1, code);
    EXPECT_EQ("", std::string(sign));
}

TEST_F(PlatformBridgeTest, ALogOutClearsTheLoginAndReturnsToTheLoginScene)
{
    resetNetServices();
    int entered = 0;
    netServices().enterLoginScene = [&] { ++entered; };
    LocalChannel::setLoginHook([] { return std::string("bob"); });
    loginUseSdk();
    platformSDK::shareSDK()->onLogout();
    int code = 0;
    const char* user = nullptr;
    const char* sign = nullptr;
    ASSERT_TRUE(getLoginSdkResult(&code, &user, &sign));
    EXPECT_EQ(-1, code);
    EXPECT_EQ("", std::string(user));
    EXPECT_EQ("", std::string(sign));
    EXPECT_EQ(1, entered);
    resetNetServices();
}

TEST_F(PlatformBridgeTest, ConstantsTagsTokenAndClipboard)
{
    EXPECT_EQ(1, getVersionCode());
    EXPECT_STREQ("2", getPlatformStr());
    EXPECT_TRUE(isWifiConnected());
    EXPECT_FALSE(isAppStoreVersion());
    EXPECT_EQ(nullptr, getCurrentDllData());
    ASSERT_NE(nullptr, getClipboardText());
    EXPECT_STREQ("", getToken());

    replacePushlineTag("", "3");
    replacePushlineTag("3", "5");
    replacePushlineTag(nullptr, "");
    EXPECT_EQ((std::vector<std::string>{"5"}), LocalPush::tags());

    // A token text longer than its 256-byte buffer is refused, never cut.
    testsupport::LogCapture log;
    const std::string token(64, 'a');
    EXPECT_TRUE(setPushToken(token.c_str()));
    EXPECT_FALSE(setPushToken(std::string(300, 'b').c_str()));
    EXPECT_EQ(token, getToken());
    EXPECT_EQ(1, log.count("does not fit"));
}

} // namespace platform_bridge_test
