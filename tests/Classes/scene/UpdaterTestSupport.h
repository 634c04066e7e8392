/*
 * Sets up each updater test in a fresh temporary folder that holds the bundle, the data folder and
 * a web root, and points the engine's file utilities there. UpdaterRig swaps the updater's
 * services for lambdas that write messages, reports, restarts and string lookups into its own
 * fields. It also hands the updater a RecordingView that writes into a shared ViewRecord. A test
 * builds served versions with buildVersion, lays down a starting install with setLocal, then opens
 * the updater and settles it. settle plays the main thread frame by frame, and readTree and
 * localTreeOf let a test compare what landed in assets with what was served.
 */
#pragma once

// The updater's test rig: a bundle and a data folder in a fresh temporary
// folder, update servers' document roots built by the updpack tool from
// trees of files, a view and services that record what the updater shows,
// and a frame loop that plays the main thread.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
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

#include <gtest/gtest.h>

#include "Classes/scene/PopupGameUpdater.h"
#include "Classes/scene/hoverlayer/Crc32AndDirectories.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "extensions/network/HttpClient.h"

namespace updatertest {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

inline void writeFile(const std::string& path, const std::string& bytes)
{
    // Parent folders are made first so that a nested path in a tree can be written; the temporary
    // stream is flushed and closed at the end of the statement.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string readFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeTree(const std::string& root, const Tree& tree)
{
    // Tree keys are paths relative to root with / between the parts.
    for (const auto& [path, bytes] : tree)
        writeFile(root + "/" + path, bytes);
}

// The files below root, without the updater's own (the version mark and
// the download folder).
inline Tree readTree(const std::string& root)
{
    Tree tree;
    std::error_code ec;
    // A missing root gives an empty tree; the error_code overloads end the walk on an error
    // instead of throwing.
    if (!fs::exists(root, ec)) return tree;
    for (fs::recursive_directory_iterator it(root, ec), end; it != end && !ec; it.increment(ec)) {
        // Symlinks are taken as files and read through to the bytes they point to.
        if (!it->is_regular_file() && !it->is_symlink()) continue;
        // Keys use / on any platform, so they compare directly with the keys of a written tree.
        const std::string rel = fs::relative(it->path(), root).generic_string();
        if (rel == "pkgVersion" || rel.rfind("downloadCache/", 0) == 0) continue;
        tree[rel] = readFile(it->path().string());
    }
    return tree;
}

inline std::string randomBytes(size_t n, unsigned seed)
{
    // The same seed always gives the same bytes, so a test can rebuild a file it served; each byte
    // is the low eight bits of one generator output.
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng());
    return s;
}

// A shown message with both answers kept, so a test can answer it later by calling one of them.
struct Message {
    std::string text;
    std::function<void()> onOk;
    std::function<void()> onCancel;
};

// What the view was told.
struct ViewRecord {
    // texts and percents keep every call in order, while raised keeps only the last value it was
    // given.
    std::vector<std::string> texts;
    std::vector<int> percents;
    bool loadingBackground = false;
    bool raised = false;
    bool closed = false;
};

// The updater takes ownership of the view, while the test keeps the record through the shared
// pointer, so the record stays readable after the view is gone.
class RecordingView : public UpdaterView {
public:
    explicit RecordingView(std::shared_ptr<ViewRecord> r) : m_r(std::move(r)) {}
    void setStatusText(const std::string& text) override { m_r->texts.push_back(text); }
    void setPercent(int percent) override { m_r->percents.push_back(percent); }
    void showLoadingBackground() override { m_r->loadingBackground = true; }
    void raiseForQuestion(bool raised) override { m_r->raised = raised; }
    void close() override { m_r->closed = true; }

private:
    std::shared_ptr<ViewRecord> m_r;
};

class UpdaterRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both spellings are set so that requests to the local server skip any proxy taken from
        // the environment.
        setenv("no_proxy", "*", 1);
        setenv("NO_PROXY", "*", 1);
        // mkdtemp rewrites the X's in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/updater-test-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_root = pattern;
        fs::create_directories(m_root + "/Resources");
        fs::create_directories(m_root + "/www");
        // Purged before the folders are set, so the next sharedFileUtils call builds an instance
        // that reads the new folders.
        engine::CCFileUtils::purgeFileUtils();
        engine::CCFileUtilsLinux::setResourceDirectory(m_root + "/Resources/");
        engine::CCFileUtilsLinux::setDataDirectory(m_root + "/data");
        // The writable path is read only after the folders are set, from the fresh instance.
        m_writable = engine::CCFileUtils::sharedFileUtils()->getWritablePath();
        m_assets = m_writable + "assets/";
        fs::create_directories(m_assets);
        mkdirExForget();
        resetUpdaterServices();
        UpdaterServices& s = updaterServices();
        // Every hook captures this and reads or writes the rig's fields, so a test steers the
        // updater by setting strings, wifi or module before opening it.
        s.showMessage = [this](const std::string& text, std::function<void()> ok, std::function<void()> cancel) {
            messages.push_back({text, std::move(ok), std::move(cancel)});
        };
        s.getString = [this](const char* key) {
            auto it = strings.find(key);
            return it != strings.end() ? it->second : std::string(key);
        };
        s.isWifiConnected = [this] { return wifi; };
        // An empty module string means no module is available, and false is returned.
        s.currentModule = [this](std::vector<unsigned char>* bytes) {
            if (module.empty()) return false;
            bytes->assign(module.begin(), module.end());
            return true;
        };
        s.appRestart = [this] { ++restarts; };
        s.report = [this](const std::map<std::string, std::string>& values) { reports.push_back(values); };
        // The platform is linux, which matches the default of localTreeOf.
        s.platform = [] { return std::string("linux"); };
    }

    void TearDown() override
    {
        // The rig's reference to the updater is dropped before the HTTP client goes.
        if (m_updater) m_updater->release();
        engine::extension::CCHttpClient::destroyInstance();
        // The autorelease pool is drained before the services are reset.
        engine::CCPoolManager::sharedPoolManager()->pop();
        resetUpdaterServices();
        engine::CCFileUtils::purgeFileUtils();
        mkdirExForget();
        std::error_code ec;
        // The error_code overload reports a failed removal instead of throwing out of TearDown.
        fs::remove_all(m_root, ec);
    }

    // Builds the served files of a version from the trees before and after.
    void buildVersion(const Tree& before, const Tree& after, unsigned version, bool pack,
                      const std::string& www = std::string())
    {
        // Each build gets its own pair of folders: version 3 built second gives 3-1-old and
        // 3-1-new.
        const std::string stamp = std::to_string(version) + "-" + std::to_string(m_builds++);
        const std::string a = m_root + "/trees/" + stamp + "-old", b = m_root + "/trees/" + stamp + "-new";
        fs::create_directories(a);
        fs::create_directories(b);
        writeTree(a, before);
        writeTree(b, after);
        // The tool gets the old tree, the new tree, the web root, the version and optionally
        // --pack. Its output is discarded, and a non-zero exit fails the test with the command
        // shown.
        std::string command = std::string(UPDPACK_BINARY) + " " + a + " " + b + " " + (www.empty() ? m_root + "/www" : www) +
                              " " + std::to_string(version) + (pack ? " --pack" : "") + " >/dev/null";
        ASSERT_EQ(0, std::system(command.c_str())) << command;
    }

    // The local tree the client should hold for a server tree: platform
    // files of this platform under their short names, others left out.
    static Tree localTreeOf(const Tree& served, const std::string& platform = "linux")
    {
        Tree local;
        const std::string own = "platforms/" + platform + "/";
        // For example, platforms/linux/a.so becomes a.so and platforms/other/b is left out.
        // platforms/readme stays, because no / follows the ten characters of platforms/.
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
        // The assets folder is emptied first so that no file from an earlier state remains.
        fs::remove_all(m_assets, ec);
        fs::create_directories(m_assets);
        writeTree(m_assets, tree);
        // The version mark is plain decimal text without a newline, which versionMark returns as
        // is.
        writeFile(m_assets + "pkgVersion", std::to_string(version));
        mkdirExForget();
    }

    std::string versionMark() const { return readFile(m_assets + "pkgVersion"); }

    // Opens the updater on a recording view.
    PopupGameUpdater* open(const std::string& url, unsigned target)
    {
        // A second open drops the earlier updater, and a fresh record keeps what each run showed
        // apart.
        if (m_updater) m_updater->release();
        view = std::make_shared<ViewRecord>();
        m_updater = new PopupGameUpdater();
        // The retry policy is set before init.
        m_updater->setRetryPolicy(4, 0.02f);
        m_updater->init(url, target, 0, std::unique_ptr<UpdaterView>(new RecordingView(view)));
        return m_updater;
    }

    // Frames until the updater waits on nobody (done, failed, asking) or
    // the time is up. Each frame: the HTTP client's dispatch, the
    // updater's update and the autorelease pool.
    bool settle(double timeoutSeconds = 60, const std::function<void()>& perFrame = {})
    {
        // Each frame passes 1/30 of a second whatever time went by; the short sleep lets the HTTP
        // worker make progress between frames.
        auto* client = engine::extension::CCHttpClient::getInstance();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
        for (;;) {
            client->dispatchResponseCallbacks(1.0f / 30);
            m_updater->update(1.0f / 30);
            engine::CCPoolManager::sharedPoolManager()->pop();
            // perFrame runs after the pool is drained and before the idle check, so a test can
            // answer a message or change a field between frames.
            if (perFrame) perFrame();
            // Idle means the updater is not busy and no HTTP request is pending; true comes back
            // then, and false once the deadline has passed.
            if (!m_updater->busy() && client->getPendingCount() == 0) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    // Runs an update to its end in this process; true when it closed.
    bool runUpdate(const std::string& url, unsigned target)
    {
        open(url, target);
        if (!settle()) return false;
        // A timeout or any end state other than Closed gives false.
        return m_updater->state() == PopupGameUpdater::State::Closed;
    }

    std::string m_root, m_writable, m_assets;
    PopupGameUpdater* m_updater = nullptr;
    // view starts with an empty record, so it is never null before open.
    std::shared_ptr<ViewRecord> view = std::make_shared<ViewRecord>();
    std::vector<Message> messages;
    std::vector<std::map<std::string, std::string>> reports;
    std::map<std::string, std::string> strings;
    std::string module;
    bool wifi = true;
    int restarts = 0;
    int m_builds = 0;
};

} // namespace updatertest
