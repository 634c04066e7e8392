#pragma once

// Login scene tests: the login scene's layouts and strings written out, the
// saved login cleared, the scene started against a version server, and the
// player's touches and typed text delivered to it frame by frame.

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "Classes/AppState.h"
#include "Classes/network/NetServices.h"
#include "Classes/network/ServerLink.h"
#include "Classes/scene/login/SceneLogin.h"
#include "engine/platform/linux/CCDesktopInput.h"
#include "engine/support/user_default/CCUserDefault.h"
#include "extensions/studio/GUI/UIWidgets/UITextField.h"
#include "tests/Classes/GameDataTestSupport.h"
#include "tests/Classes/scene/hoverlayer/UIFrameworkTestSupport.h"
#include "tests/support/NetTestUtil.h"
#include "tests/support/PollUntil.h"

namespace logintest {

// A layout description from the layout tool's samples.
inline std::string sample(const char* name)
{
    std::ifstream in(std::string(TEST_SOURCE_DIR) + "/tools/layout/samples/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LoginSceneTest : public uifwtest::UIFrameworkTest {
protected:
    void SetUp() override
    {
        uifwtest::UIFrameworkTest::SetUp();
        if (HasFatalFailure()) return;
        layout(sample("login.txt"), layoutgen::Generation::Newer);
        for (const char* name : {"login_H.txt", "login-account.txt", "UIserverTjfwq.txt", "login-serverlist_item.txt",
                                 "choose-job.txt", "choose-job_H.txt", "player-change-name.txt", "UILayerLoading.txt",
                                 "login-account-reg.txt", "main_btn.txt", "main-main.txt", "main-main_H.txt"})
            layout(sample(name), layoutgen::Generation::Newer);
        strings({{"SD_Acount_Null", "no account"}, {"SD_Acount_Invalid", "bad account"},
                 {"SD_ServerMaintain", "maintenance"}, {"NeedFullUpdate", "full update"},
                 {"SD_Login_Refused", "refused"}, {"BADREGINFO", "fill in every field"}});
        N_SceneLogin::globals()->pkgVersion = -1;
        engine::CCUserDefault* d = engine::CCUserDefault::sharedUserDefault();
        for (const char* key : {"account", "signstr", "server"}) d->setStringForKey(key, "");
        installLoginScene();
        g_appState->screenOrientation = 1; // landscape, as the test window
        scene->retain(); // the framework's scene comes back for its tear-down
    }

    void TearDown() override
    {
        g_Disconnect();
        resetNetServices();
        N_SceneLogin::globals()->serverList.clear();
        N_SceneLogin::globals()->defaultServer = nullptr;
        UIHelperOverlayer::attachToScene(scene);
        director->replaceScene(scene);
        director->mainLoop();
        scene->autorelease();
        uifwtest::UIFrameworkTest::TearDown();
    }

    // Starts the login scene with the version server at that address and
    // that local data version.
    void startLoginScene(const std::string& versionUrl, const std::string& localVersion)
    {
        write("platform.txt", "$defaultUrl\tloginBySdk\n" + versionUrl + "\tN\n");
        write("pkgVersion", localVersion);
        loginScene = SceneLogin::scene(true);
        ASSERT_NE(loginScene, nullptr);
        UIHelperOverlayer::attachToScene(loginScene);
        director->replaceScene(loginScene);
        frame();
        login = SceneLogin::sharedSceneLogin();
        ASSERT_NE(login, nullptr);
    }

    // One frame of the network and of the director.
    void frame()
    {
        net.step();
        director->mainLoop();
    }
    // Frames until the condition holds or the time is up.
    bool until(const std::function<bool()>& done, double seconds = 60.0)
    {
        return testsupport::pollUntil(done, [this] { frame(); }, seconds);
    }

    // Typed text, as the keyboard delivers it to the field attached to it.
    void type(const std::string& text)
    {
        ASSERT_TRUE(engine::CCDesktopInput::postText(text.c_str()));
        window->pollEvents();
        frame();
    }
    // A key pressed, as the keyboard delivers it to the field attached to it.
    void key(engine::CCDesktopKey k)
    {
        ASSERT_TRUE(engine::CCDesktopInput::postKey(k));
        window->pollEvents();
        frame();
    }
    // A touch at the middle of a widget (a panel's anchor is its corner).
    void tapMiddle(engine::gui::Widget* w)
    {
        ASSERT_NE(w, nullptr);
        const engine::CCSize size = w->getSize();
        const engine::CCPoint p = w->convertToWorldSpace(engine::CCPoint(size.width / 2, size.height / 2));
        tapAt(login, p.x, p.y);
    }
    // The dialog at the head of the login layer's chain, if of that class.
    template <class T>
    T* head()
    {
        return dynamic_cast<T*>(login->GetPopupStack());
    }
    static std::string fieldText(engine::gui::Widget* w)
    {
        auto* field = dynamic_cast<engine::gui::TextField*>(w);
        return field && field->getStringValue() ? field->getStringValue() : "<none>";
    }

    tabletest::SampleBundle bundle;
    testsupport::NetFrameLoop net;
    ServerLink link;
    engine::CCScene* loginScene = nullptr;
    SceneLogin* login = nullptr;
};

} // namespace logintest
