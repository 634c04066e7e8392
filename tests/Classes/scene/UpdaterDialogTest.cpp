// The updater's dialog in a running scene, drawn with plain nodes: it opens
// on the scene, its label and bar follow the update driven by the
// director's frames, and it leaves the scene when the update is done.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Classes/scene/PopupGameUpdater.h"
#include "Classes/scene/UpdaterPlainView.h"
#include "Classes/scene/hoverlayer/Crc32AndDirectories.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "extensions/network/HttpClient.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/support/LocalHttpServer.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a GL scene from GLSceneTest and a fresh temporary folder for the bundle and the
// data folder. The updater's services are reset, and only the string lookup and the message box
// are replaced.
class UpdaterDialogTest : public scenetest::GLSceneTest {
protected:
    void SetUp() override
    {
        scenetest::GLSceneTest::SetUp();
        // Requests to the local server must not go through a proxy taken from the environment.
        setenv("no_proxy", "*", 1);
        // mkdtemp rewrites the X's in place, so the pattern has to be a writable array rather than
        // a literal.
        char pattern[] = "/tmp/updater-dialog-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        root = pattern;
        // Purged before the folders are set, so the next sharedFileUtils call builds an instance
        // that reads the new resource and data folders.
        engine::CCFileUtils::purgeFileUtils();
        engine::CCFileUtilsLinux::setResourceDirectory(root + "/Resources/");
        engine::CCFileUtilsLinux::setDataDirectory(root + "/data");
        fs::create_directories(engine::CCFileUtils::sharedFileUtils()->getWritablePath() + "assets");
        mkdirExForget();
        resetUpdaterServices();
        // Every key but the progress one comes back as the key itself, so the label shows which
        // status key the updater chose. The progress text has a colour tag ahead of its two
        // numbers.
        updaterServices().getString = [](const char* key) {
            return std::string(key) == "SD_UpgradeNotify" ? std::string("<c=00ff00>%d/%d KB") : std::string(key);
        };
        // Messages are swallowed: neither callback is ever run.
        updaterServices().showMessage = [](const std::string&, std::function<void()>, std::function<void()>) {};
    }
    void TearDown() override
    {
        engine::extension::CCHttpClient::destroyInstance();
        scenetest::GLSceneTest::TearDown();
        resetUpdaterServices();
        engine::CCFileUtils::purgeFileUtils();
        std::error_code ec;
        // The error_code overload reports a failed removal instead of throwing out of TearDown.
        fs::remove_all(root, ec);
    }
    std::string root;
};

TEST_F(UpdaterDialogTest, FollowsTheUpdateAndLeavesTheSceneWhenDone)
{
    testsupport::LocalHttpServer server;
    const std::string body(300000, 'b');
    char head[40];
    const unsigned crc = Crc32Append(0, body.data(), body.size());
    // The list line holds the body's CRC twice and then its size, each as eight hex digits
    // followed by a tab, before the file name. The 24 digits, 3 tabs and the terminator fit in
    // head.
    std::snprintf(head, sizeof head, "%08x\t%08x\t%08x\t", crc, crc, static_cast<unsigned>(body.size()));
    testsupport::HttpRoute list;
    list.body = std::string(head) + "b.bin\n";
    // Both routes sit under a folder named for the target version 1 that is passed to PopupUpgrade
    // below.
    server.route("/assets_v000001/modify.lst", list);
    testsupport::HttpRoute file;
    file.body = body;
    // 300000 bytes in chunks of 30000, with 20 ms between them, take at least about 200 ms, so
    // several frames see the download part way.
    file.chunkSize = 30000;
    file.chunkDelayMs = 20;
    server.route("/assets_v000001/b.bin", file);

    engine::CCScene* scene = engine::CCScene::create();
    director->runWithScene(scene);
    director->drawScene(); // the scene starts running
    // The dialog is expected to attach itself to the running scene, as the next check shows.
    PopupGameUpdater* dialog = PopupGameUpdater::PopupUpgrade(server.url("/"), 1, 0, nullptr);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(scene, dialog->getParent());

    // The plain nodes: a panel holding the label and the bar.
    engine::CCNode* panel = static_cast<engine::CCNode*>(dialog->getChildren()->objectAtIndex(0));
    // If the panel held more than one label or colour layer, the last of each would be taken.
    engine::CCLabelTTF* label = nullptr;
    engine::CCLayerColor* track = nullptr;
    for (unsigned i = 0; i < panel->getChildrenCount(); ++i) {
        engine::CCNode* n = static_cast<engine::CCNode*>(panel->getChildren()->objectAtIndex(i));
        if (auto* l = dynamic_cast<engine::CCLabelTTF*>(n)) label = l;
        else if (auto* c = dynamic_cast<engine::CCLayerColor*>(n)) track = c;
    }
    ASSERT_TRUE(label && track);
    // No frame has run yet, so the label still holds the first status key.
    EXPECT_NE(std::string::npos, std::string(label->getString()).find("SD_CheckingPkgVersion"));
    EXPECT_FALSE(track->isVisible());

    bool sawProgress = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Each drawScene is one director frame, which drives the update; the loop ends once the dialog
    // has left the scene or after 20 seconds.
    while (scene->getChildrenCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        director->drawScene();
        // The label is read only while the dialog is still on the scene.
        if (scene->getChildrenCount() > 0) {
            const std::string text = label->getString();
            // 300000 bytes are 292.97 KB, so the total shows as 292 once cut to a whole number.
            if (text.find("/292 KB") != std::string::npos) {
                EXPECT_EQ(std::string::npos, text.find("<c=")) << "colour tags are not shown as text";
                EXPECT_TRUE(track->isVisible());
                // The fill is the track's first child and must never be wider than the track.
                auto* fill = static_cast<engine::CCLayerColor*>(track->getChildren()->objectAtIndex(0));
                EXPECT_LE(fill->getContentSize().width, track->getContentSize().width);
                sawProgress = true;
            }
        }
    }
    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(0u, scene->getChildrenCount()) << "the dialog leaves the scene when the update is done";
    // The file that landed in the writable assets folder must match the served body byte for byte.
    EXPECT_EQ(body, [] {
        std::ifstream in(engine::CCFileUtils::sharedFileUtils()->getWritablePath() + "assets/b.bin", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }());
}

} // namespace
