#pragma once

// The updater's test rig: a running scene with the overlay and a layer the
// dialog opens on, the dialog's and the message box's layouts from their
// sample descriptions, a bundle and a data folder in a fresh temporary
// folder, update servers' document roots built by the updpack tool from
// trees of files, services that stand in for the platform, and a frame
// loop: the director's frames, which deliver the HTTP answers, run the
// dialog and its actions.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

#include <gtest/gtest.h>

#include "Classes/scene/login/PopupGameUpdater.h"
#include "Classes/scene/login/SceneLogin.h"
#include "Classes/scene/hoverlayer/Crc32AndDirectories.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "extensions/network/HttpClient.h"
#include "extensions/studio/GUI/UIWidgets/UILoadingBar.h"
#include "proj.linux/LocalPackages.h"
#include "proj.linux/PlatformBridge.h"
#include "tests/Classes/scene/hoverlayer/UIFrameworkTestSupport.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/PollUntil.h"
#include "tests/support/TemporaryFolders.h"

namespace updatertest {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

inline void writeFile(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeTree(const std::string& root, const Tree& tree)
{
    for (const auto& [path, bytes] : tree)
        writeFile(root + "/" + path, bytes);
}

// The files below root, without the updater's own (the version mark and
// the download folder).
inline Tree readTree(const std::string& root)
{
    Tree tree;
    std::error_code ec;
    if (!fs::exists(root, ec)) return tree;
    for (fs::recursive_directory_iterator it(root, ec), end; it != end && !ec; it.increment(ec)) {
        if (!it->is_regular_file() && !it->is_symlink()) continue;
        const std::string rel = fs::relative(it->path(), root).generic_string();
        if (rel == "pkgVersion" || rel.rfind("downloadCache/", 0) == 0) continue;
        tree[rel] = readFile(it->path().string());
    }
    return tree;
}

inline std::string randomBytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng());
    return s;
}

// A message box open on the overlay.
struct Message {
    PopupMessageBox* box = nullptr;
    std::string text;
    MessageBoxType type = MBT_OK;
};

class UpdaterRig : public uifwtest::UIFrameworkTest {
protected:
    void SetUp() override
    {
        env.set("no_proxy", "*");
        env.set("NO_PROXY", "*");
        // An update run in a program of its own (spawnUpdate) works in the
        // folders of the test that started it.
        if (const char* parentRoot = std::getenv(kChildRoot)) {
            m_root = parentRoot;
            m_ownsRoot = false;
        } else {
            m_root = testsupport::makeTemporaryFolder("updater-test-");
        }
        ASSERT_FALSE(m_root.empty());
        fs::create_directories(m_root + "/Resources");
        fs::create_directories(m_root + "/www");
        engine::CCFileUtils::purgeFileUtils();
        engine::CCFileUtilsLinux::setResourceDirectory(m_root + "/Resources/");
        engine::CCFileUtilsLinux::setDataDirectory(m_root + "/data");
        m_writable = engine::CCFileUtils::sharedFileUtils()->getWritablePath();
        m_assets = m_writable + "assets/";
        fs::create_directories(m_assets);
        mkdirExForget();
        resetUpdaterServices();
        LocalAnalytics::reset();
        UpdaterServices& s = updaterServices();
        s.getString = [this](const char* key) {
            auto it = strings.find(key);
            return it != strings.end() ? it->second : std::string(key);
        };
        s.isWifiConnected = [this] { return wifi; };
        s.currentModule = [this](std::vector<unsigned char>* bytes) {
            if (module.empty()) return false;
            bytes->assign(module.begin(), module.end());
            return true;
        };
        s.appRestart = [this] { ++restarts; };
        N_SceneLogin::globals()->pkgVersion = -1;

        uifwtest::UIFrameworkTest::SetUp();
        if (HasFatalFailure()) return;
        // The dialog's layout, from the description the bundle's file is
        // made of.
        std::ifstream in(std::string(TEST_SOURCE_DIR) + "/tools/layout/samples/UILayerLoading.txt");
        std::stringstream description;
        description << in.rdbuf();
        ASSERT_FALSE(description.str().empty());
        layout(description.str(), layoutgen::Generation::Newer);
        owner = UILayerEx::create();
        ASSERT_NE(nullptr, owner);
        scene->addChild(owner);
    }

    void TearDown() override
    {
        if (m_updater) m_updater->release();
        m_updater = nullptr;
        if (owner) owner->ClearPopup();
        engine::extension::CCHttpClient::destroyInstance();
        uifwtest::UIFrameworkTest::TearDown();
        resetUpdaterServices();
        LocalAnalytics::reset();
        engine::CCFileUtils::purgeFileUtils();
        mkdirExForget();
        std::error_code ec;
        if (m_ownsRoot) fs::remove_all(m_root, ec);
    }

    // Builds the served files of a version from the trees before and after.
    void buildVersion(const Tree& before, const Tree& after, unsigned version, bool pack,
                      const std::string& www = std::string())
    {
        const std::string stamp = std::to_string(version) + "-" + std::to_string(m_builds++);
        const std::string a = m_root + "/trees/" + stamp + "-old", b = m_root + "/trees/" + stamp + "-new";
        fs::create_directories(a);
        fs::create_directories(b);
        writeTree(a, before);
        writeTree(b, after);
        std::string command = std::string(UPDPACK_BINARY) + " " + a + " " + b + " " + (www.empty() ? m_root + "/www" : www) +
                              " " + std::to_string(version) + (pack ? " --pack" : "") + " >/dev/null";
        ASSERT_EQ(0, std::system(command.c_str())) << command;
    }

    // The local tree the client should hold for a server tree: platform
    // files of this platform under their short names, others left out.
    static Tree localTreeOf(const Tree& served, const std::string& platform = getPlatformStr())
    {
        Tree local;
        const std::string own = "platforms/" + platform + "/";
        for (const auto& [path, bytes] : served) {
            if (path.rfind(own, 0) == 0)
                local[path.substr(own.size())] = bytes;
            else if (path.rfind("platforms/", 0) != 0 || path.find('/', 10) == std::string::npos)
                local[path] = bytes;
        }
        return local;
    }

    void setLocal(const Tree& tree, unsigned version)
    {
        std::error_code ec;
        fs::remove_all(m_assets, ec);
        fs::create_directories(m_assets);
        writeTree(m_assets, tree);
        writeFile(m_assets + "pkgVersion", std::to_string(version));
        mkdirExForget();
        // The game reads its local versions again, as at a start.
        engine::CCFileUtils::sharedFileUtils()->purgeCachedEntries();
        loadLocalVersion();
    }

    std::string versionMark() const { return readFile(m_assets + "pkgVersion"); }

    // Opens the updater on the owner layer, after closing what an earlier
    // opening left there and on the overlay. The rig keeps a reference, so
    // the dialog can be looked at after it has gone.
    PopupGameUpdater* open(const std::string& url, unsigned target)
    {
        if (m_updater) m_updater->release();
        owner->ClearPopup();
        overlay->ClearPopup();
        m_updater = PopupGameUpdater::PopupUpgrade(url, target, 0, owner);
        if (m_updater) {
            m_updater->retain();
            m_updater->setRetryPolicy(4, 0.02f);
        }
        return m_updater;
    }

    // Frames until the updater waits on nobody (done, failed, asking) or
    // the time is up.
    bool settle(double timeoutSeconds = 60, const std::function<void()>& perFrame = {})
    {
        auto* client = engine::extension::CCHttpClient::getInstance();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
        for (;;) {
            director->mainLoop();
            if (perFrame) perFrame();
            if (!m_updater->busy() && client->getPendingCount() == 0) return true;
            if (std::chrono::steady_clock::now() > deadline) {
                std::printf("the updater did not settle in %g s: it waits for%s; %d HTTP request(s) pending; "
                            "state %d, step %s\n",
                            timeoutSeconds, m_updater->busyWith().c_str(), client->getPendingCount(),
                            static_cast<int>(m_updater->state()), m_updater->step().c_str());
                return false;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    // Runs an update to its end in this process; true when it closed.
    bool runUpdate(const std::string& url, unsigned target)
    {
        loadLocalVersion(); // a fresh start reads the local versions
        if (!open(url, target) || !settle()) return false;
        return m_updater->state() == PopupGameUpdater::State::Closed;
    }

    // Runs an update in a test program of its own, this program started
    // afresh on this rig's folders (UpdaterChildRun): a fork of this
    // program would take only the forking thread along, and a lock that
    // another thread (the HTTP client's, the file store's, the log's) held
    // at that moment would stay held in the child for ever. The child
    // opens the updater with the address and target given and runs frames
    // until the updater settles or `seconds` pass; it ends with 0 when the
    // update closed, 3 when it did not. Given closeAt, it closes the dialog
    // instead, as the player does, once the part of that file holds from
    // closeAt.from up to (not including) closeAt.below bytes or the version
    // mark reads the target, and ends with 0. Its output goes to childLog().
    struct CloseAt {
        std::string file;
        uintmax_t from = 0, below = 0;
    };
    pid_t spawnUpdate(const std::string& url, unsigned target, double seconds)
    {
        return spawnUpdate(url, target, seconds, CloseAt());
    }
    pid_t spawnUpdate(const std::string& url, unsigned target, double seconds, const CloseAt& closeAt)
    {
        std::vector<std::string> vars;
        for (char** e = environ; *e; ++e) {
            const std::string var = *e;
            // The child runs its one test whatever shard this program is.
            if (var.rfind("GTEST_", 0) == 0 || var.rfind(kChildPrefix, 0) == 0) continue;
            vars.push_back(var);
        }
        vars.push_back(std::string(kChildRoot) + "=" + m_root);
        vars.push_back(std::string(kChildUrl) + "=" + url);
        vars.push_back(std::string(kChildTarget) + "=" + std::to_string(target));
        vars.push_back(std::string(kChildSeconds) + "=" + std::to_string(seconds));
        if (!closeAt.file.empty())
            vars.push_back(std::string(kChildCloseAt) + "=" + std::to_string(closeAt.from) + " " +
                           std::to_string(closeAt.below) + " " + closeAt.file);
        std::vector<char*> envp;
        for (std::string& var : vars)
            envp.push_back(var.data());
        envp.push_back(nullptr);
        std::string program = "/proc/self/exe", filter = "--gtest_filter=UpdaterChildRun.*",
                    disabled = "--gtest_also_run_disabled_tests";
        char* argv[] = {program.data(), filter.data(), disabled.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, childLog().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = -1;
        const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(0, error) << "the update's program could not be started: " << std::strerror(error);
        return error == 0 ? pid : -1;
    }
    // Waits until done() holds or the child has ended (it ends by itself
    // once its own bound has passed), at most `seconds`: a program that
    // starts slowly on a busy machine still gets there. Whether done() holds.
    static bool untilOrEnded(pid_t pid, const std::function<bool()>& done, double seconds = 300)
    {
        testsupport::pollUntil(
            [&] {
                if (done()) return true;
                siginfo_t info{};
                return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                       info.si_pid == pid;
            },
            {}, seconds);
        return done();
    }
    // What the programs started by spawnUpdate printed, the last lines.
    std::string childLog() const { return m_root + "/child.log"; }
    std::string childLogTail(size_t lines = 40) const
    {
        const std::string all = readFile(childLog());
        size_t at = all.size(); // where the lines kept begin, or a line break before them
        for (size_t n = 0; n <= lines && at != std::string::npos && at > 0; ++n)
            at = all.rfind('\n', at - 1);
        return at == std::string::npos ? all : all.substr(at + 1);
    }

    // Whether the dialog has left its layer's popup chain.
    bool dialogClosed() const
    {
        for (UILayerEx::UIPopupLayer* p = owner->GetPopupStack(); p; p = p->GetParent())
            if (p == m_updater) return false;
        return true;
    }

    std::string statusText() const { return m_updater->statusText()->getString(); }
    int percent() const { return m_updater->progressBar()->getPercent(); }
    bool loadingBackgroundShown()
    {
        return seek(m_updater->GetRootWidget(), "imgLoadingBG")->isVisible();
    }
    // Runs the actions for that long, frame by frame (without drawing).
    void play(float seconds)
    {
        for (float t = 0; t < seconds; t += 1.0f / 60)
            step(1.0f / 60);
    }
    // How far the dialog's root stands above its place, once its moves
    // have ended.
    float raisedBy()
    {
        play(0.6f);
        return m_updater->GetRootWidget()->getPositionY() - m_updater->rootPosition().y;
    }

    // The message boxes open on the overlay, oldest first.
    std::vector<Message> boxes()
    {
        std::vector<Message> out;
        for (UILayerEx::UIPopupLayer* p = overlay->GetPopupStack(); p; p = p->GetParent()) {
            auto* box = dynamic_cast<PopupMessageBox*>(p);
            if (!box) continue;
            Message m;
            m.box = box;
            m.type = box->getType();
            const std::vector<engine::gui::Widget*> found = richTexts(seek(box->GetRootWidget(), "pnl_message"));
            if (!found.empty()) m.text = static_cast<UIStaticRichText*>(found.front())->getStringValue();
            out.insert(out.begin(), m);
        }
        return out;
    }
    // A touch that ends on the box's button of that name.
    static void press(const Message& m, const char* button)
    {
        engine::gui::Widget* widget = seek(m.box->GetRootWidget(), button);
        ASSERT_NE(nullptr, widget) << button;
        ASSERT_TRUE(widget->isEnabled()) << button << " is not on this box";
        m.box->OnTouchEvent(widget, engine::gui::TOUCH_EVENT_ENDED);
    }

    static std::vector<engine::gui::Widget*> richTexts(engine::gui::Widget* w)
    {
        std::vector<engine::gui::Widget*> out;
        if (!w) return out;
        if (dynamic_cast<UIStaticRichText*>(w)) out.push_back(w);
        engine::CCObject* obj = nullptr;
        CCARRAY_FOREACH(w->getChildren(), obj)
        {
            const auto more = richTexts(dynamic_cast<engine::gui::Widget*>(obj));
            out.insert(out.end(), more.begin(), more.end());
        }
        return out;
    }

    // The analytics events "updateReport" sent so far, as key-value maps.
    static std::vector<std::map<std::string, std::string>> reports()
    {
        std::vector<std::map<std::string, std::string>> out;
        for (const std::string& event : LocalAnalytics::events()) {
            const std::string head = "updateReport|";
            if (event.compare(0, head.size(), head) != 0) continue;
            std::map<std::string, std::string> values;
            std::stringstream label(event.substr(head.size()));
            std::string pair;
            while (std::getline(label, pair, ';')) {
                const size_t eq = pair.find('=');
                if (eq != std::string::npos) values[pair.substr(0, eq)] = pair.substr(eq + 1);
            }
            out.push_back(values);
        }
        return out;
    }

    static constexpr const char* kChildPrefix = "UPDATER_CHILD_";
    static constexpr const char* kChildRoot = "UPDATER_CHILD_ROOT";
    static constexpr const char* kChildUrl = "UPDATER_CHILD_URL";
    static constexpr const char* kChildTarget = "UPDATER_CHILD_TARGET";
    static constexpr const char* kChildSeconds = "UPDATER_CHILD_SECONDS";
    static constexpr const char* kChildCloseAt = "UPDATER_CHILD_CLOSE_AT";

    std::string m_root, m_writable, m_assets;
    bool m_ownsRoot = true;
    PopupGameUpdater* m_updater = nullptr;
    UILayerEx* owner = nullptr;
    std::map<std::string, std::string> strings;
    std::string module;
    bool wifi = true;
    int restarts = 0;
    int m_builds = 0;
    testsupport::EnvironmentGuard env;
};

} // namespace updatertest
