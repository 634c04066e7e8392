// The updater opened on the login screen: it sits on the screen's popup
// chain while it works, and when it is done the screen's version label
// shows the new data version.
#include "tests/Classes/scene/login/UpdaterTestSupport.h"

#include "Classes/AppState.h"
#include "Classes/network/NetServices.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "tests/Classes/scene/login/LoginSceneTestSupport.h"
#include "tests/support/NginxServer.h"

namespace updater_login_test {

using namespace updatertest;

namespace {

using logintest::sample;

// Runs the updater against nginx on a real login scene built from the sample layouts, retaining
// the framework's scene so TearDown can give it back.
class UpdaterLoginTest : public UpdaterRig {
protected:
    void SetUp() override
    {
        UpdaterRig::SetUp();
        if (HasFatalFailure()) return;
        const std::string why = nginx.start(m_root + "/www");
        if (!why.empty()) GTEST_SKIP() << "nginx can not run here, so the updater is not tested against it: " << why;
        for (const char* name : {"login.txt", "login_H.txt"}) layout(sample(name), layoutgen::Generation::Newer);
        installLoginScene();
        g_appState->screenOrientation = 1; // landscape, as the test window
        scene->retain(); // the framework's scene comes back for its tear-down
        // Set only once SetUp gets this far; a skip at the nginx check returns before it, and
        // TearDown then restores nothing.
        retained = true;
    }
    void TearDown() override
    {
        if (retained) {
            // Drops the retain the test took on the updater before the old scene returns.
            if (m_updater) m_updater->release();
            m_updater = nullptr;
            UIHelperOverlayer::attachToScene(scene);
            // The framework's scene is made current again and run for one frame, and only then is
            // the extra retain handed to the autorelease pool.
            director->replaceScene(scene);
            director->mainLoop();
            scene->autorelease();
        }
        resetNetServices();
        UpdaterRig::TearDown();
    }

    std::string versionLabel(SceneLogin* login)
    {
        auto* label = dynamic_cast<engine::gui::Label*>(seek(login->rootWidget(), "lbl_ver"));
        return label && label->getStringValue() ? label->getStringValue() : "<none>";
    }

    testsupport::NginxServer nginx;
    bool retained = false;
};

TEST_F(UpdaterLoginTest, TheLoginScreensVersionFollowsTheUpdate)
{
    buildVersion({}, {{"a.txt", "one"}}, 1, false);
    buildVersion({{"a.txt", "one"}}, {{"a.txt", "two"}}, 2, false);
    setLocal({}, 0);
    engine::CCScene* loginScene = SceneLogin::scene(true);
    ASSERT_NE(nullptr, loginScene);
    UIHelperOverlayer::attachToScene(loginScene);
    // One main loop pass makes the login scene current before SceneLogin::sharedSceneLogin is
    // asked for it.
    director->replaceScene(loginScene);
    director->mainLoop();
    SceneLogin* login = SceneLogin::sharedSceneLogin();
    ASSERT_NE(nullptr, login);
    EXPECT_EQ("VER: 1.000", versionLabel(login));

    ShowPopupGameUpdater(nginx.url("/"), 2, 0, login);
    // The updater is taken from the head of the screen's popup chain and retained so that it
    // outlives its own close; TearDown releases it.
    m_updater = dynamic_cast<PopupGameUpdater*>(login->GetPopupStack());
    ASSERT_NE(nullptr, m_updater) << "the updater is the head of the screen's chain";
    m_updater->retain();
    ASSERT_TRUE(settle());
    EXPECT_EQ(PopupGameUpdater::State::Closed, m_updater->state());
    EXPECT_EQ(nullptr, login->GetPopupStack());
    // Both versions are applied in turn, so a.txt ends with version 2's content.
    EXPECT_EQ((Tree{{"a.txt", "two"}}), readTree(m_assets));
    EXPECT_EQ("VER: 1.002", versionLabel(login));
    const std::vector<Message> shown = boxes();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("SD_UpdateCompleted", shown[0].text);
}

} // namespace

} // namespace updater_login_test
