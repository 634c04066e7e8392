// Update throughput against nginx on 127.0.0.1: the updater bringing an
// empty "assets/" to a version of 2,000 small files, and to a version of
// one large file (100 MB; 8 MB in quick runs), each beside a bare libcurl
// download of the same files to disk over one reused connection, which is
// the floor. The updater runs as in the client: its dialog (and, at its
// end, the closing message box) on a running scene that the director draws
// into a hidden GL window at the client's frame rate, the application
// loop's display link calling the director every second refresh of a 60 Hz
// screen (the client's animation interval of 1/24 s) and sleeping between
// refreshes. So its figure includes what the bare download leaves out: the
// frames drawn, the answers reaching the main thread at frames, the CRC
// checks and the atomic, synced store of every file. Skips when nginx is
// not installed or will not start.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "Classes/scene/login/PopupGameUpdater.h"
#include "Classes/scene/login/SceneLogin.h"
#include "Classes/scene/hoverlayer/Crc32AndDirectories.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "engine/CCDirector.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCDirectorCaller.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/platform/linux/CCGLWindow.h"
#include "extensions/network/HttpClient.h"
#include "tests/support/NginxServer.h"
#include "tools/layout/LayoutFileWriter.h"

namespace fs = std::filesystem;

namespace {

bool g_quick = false;
constexpr int kSmallFiles = 2000;
constexpr size_t kSmallFileSize = 1024;
// The client's animation interval (the application delegate's).
constexpr double kAnimationInterval = 1.0 / 24;

void quietLog(const char*) {}

// The served versions, made once per process: version 1 holds the small
// files, version 2 the large one (each reached from an empty local folder).
struct Fixture {
    std::string root;
    std::string error;
    testsupport::NginxServer nginx;
    std::vector<std::string> smallUrls;
    std::string largeUrl;
    size_t largeSize = 0;
    UILayerEx* owner = nullptr;
    engine::CCScene* scene = nullptr;

    Fixture()
    {
        char pattern[] = "/tmp/bench-updater-XXXXXX";
        if (!mkdtemp(pattern)) {
            error = "no temporary folder";
            return;
        }
        root = pattern;
        const std::string www = root + "/www/";
        std::mt19937 rng(5);
        std::string list;
        char line[128];
        for (int i = 0; i < kSmallFiles; ++i) {
            std::string bytes(kSmallFileSize, '\0');
            for (auto& c : bytes)
                c = static_cast<char>(rng());
            const std::string path = "s" + std::to_string(i % 20) + "/f" + std::to_string(i) + ".bin";
            write(www + "assets_v000001/" + path, bytes);
            const unsigned crc = Crc32Append(0, bytes.data(), bytes.size());
            std::snprintf(line, sizeof line, "%08x\t%08x\t%08x\t", crc, crc, static_cast<unsigned>(bytes.size()));
            list += line + path + "\n";
            smallUrls.push_back("/assets_v000001/" + path);
        }
        write(www + "assets_v000001/modify.lst", list);

        largeSize = (g_quick ? 8u : 100u) * 1024 * 1024;
        std::string large(largeSize, '\0');
        uint64_t x = 88172645463325252ull;
        for (size_t i = 0; i + 8 <= large.size(); i += 8) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            std::memcpy(&large[i], &x, 8);
        }
        write(www + "assets_v000002/large.bin", large);
        const unsigned crc = Crc32Append(0, large.data(), large.size());
        std::snprintf(line, sizeof line, "%08x\t%08x\t%08x\t", crc, crc, static_cast<unsigned>(large.size()));
        write(www + "assets_v000002/modify.lst", std::string(line) + "large.bin\n");
        largeUrl = "/assets_v000002/large.bin";

        error = nginx.start(www);
        if (!error.empty()) return;
        setenv("no_proxy", "*", 1);
        engine::CCLogSetHook(quietLog);
        engine::CCFileUtilsLinux::setResourceDirectory(root + "/Resources/");
        engine::CCFileUtilsLinux::setDataDirectory(root + "/data");
        resetUpdaterServices();
        updaterServices().isWifiConnected = [] { return true; };
        updaterServices().getString = [](const char* key) { return std::string(key); };

        // The real dialog: a hidden GL window for its texts and images, its
        // layout and the message box's written from the sample descriptions
        // into the bundle, and a layer to open on, on a running scene with
        // the overlay that holds the message boxes, as on the login screen.
        if (!engine::CCGLWindow::create("bench updater", 960, 640, false)) {
            error = "no GL ES 2.0 context";
            return;
        }
        engine::CCEGLView* view = engine::CCEGLView::sharedOpenGLView();
        view->setFrameSize(960, 640);
        view->setDesignResolutionSize(960, 640, engine::kResolutionShowAll);
        engine::CCDirector* director = engine::CCDirector::sharedDirector();
        director->setOpenGLView(view);
        director->setAnimationInterval(kAnimationInterval);
        for (const char* layout : {"UILayerLoading.txt", "alert-yesnook.txt"}) {
            error = writeLayout(root + "/Resources/", layout);
            if (!error.empty()) return;
        }
        owner = UILayerEx::create();
        owner->retain();
        scene = engine::CCScene::create();
        scene->retain();
        scene->addChild(owner);
        UIHelperOverlayer::attachToScene(scene);
        director->runWithScene(scene);
        director->mainLoop();
    }
    ~Fixture()
    {
        if (UIHelperOverlayer::isInitialized()) UIHelperOverlayer::sharedLayerEx()->ClearPopup();
        if (owner) owner->release();
        if (scene) scene->release();
        nginx.stop();
        std::error_code ec;
        if (!root.empty()) fs::remove_all(root, ec);
    }

    static std::string writeLayout(const std::string& dir, const char* description)
    {
        const fs::path source = fs::path(__FILE__).parent_path().parent_path() / "tools/layout/samples" / description;
        std::ifstream in(source);
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().empty()) return "can not read " + source.string();
        const layoutgen::Description d = layoutgen::parseDescription(text.str());
        write(dir + d.name + ".json", layoutgen::writeLayout(d, layoutgen::Generation::Newer));
        for (const layoutgen::Sheet& sheet : d.sheets) {
            write(dir + sheet.name + ".plist", layoutgen::writeSheetPlist(sheet, sheet.name + ".png"));
            std::vector<unsigned char> pixels = layoutgen::sheetPixels(sheet.layout);
            engine::CCImage* image = new engine::CCImage();
            const bool ok = image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()),
                                                     engine::CCImage::kFmtRawData, std::max(1, sheet.layout.width),
                                                     std::max(1, sheet.layout.height), 8) &&
                            image->saveToFile((dir + sheet.name + ".png").c_str(), false);
            image->release();
            if (!ok) return "can not write " + sheet.name + ".png";
        }
        return std::string();
    }

    static void write(const std::string& path, const std::string& bytes)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string assets() const { return engine::CCFileUtils::sharedFileUtils()->getWritablePath() + "assets/"; }

    void resetAssets(unsigned version = 0) const
    {
        std::error_code ec;
        fs::remove_all(assets(), ec);
        fs::create_directories(assets());
        std::ofstream(assets() + "pkgVersion") << version;
        mkdirExForget();
        // The game reads its local versions again, as at a start.
        engine::CCFileUtils::sharedFileUtils()->purgeCachedEntries();
        loadLocalVersion();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Runs one update from version 0 to the target, the director drawing
// frames as the client's application loop calls it; false when it did not
// end with the dialog closed and the closing message box up. longestFrame gets the longest frame's work in
// milliseconds (the sleep left out).
bool runUpdate(const Fixture& f, unsigned target, double* longestFrame = nullptr)
{
    PopupGameUpdater* u = PopupGameUpdater::PopupUpgrade(f.nginx.url("/"), target, 0, f.owner);
    if (!u) return false;
    u->retain();
    auto* client = engine::extension::CCHttpClient::getInstance();
    engine::CCDirectorCaller* caller = engine::CCDirectorCaller::sharedDirectorCaller();
    // The application loop: sleeps to the next refresh of the 60 Hz screen
    // and reports the refreshes passed to the display link, which calls the
    // director at its interval.
    using Clock = std::chrono::steady_clock;
    const std::chrono::duration<double> period(1.0 / engine::CCDirectorCaller::kRefreshRate);
    const Clock::time_point start = Clock::now();
    long long refresh = 0;
    double longest = 0;
    while (u->busy() || client->getPendingCount() > 0) {
        std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(period * (refresh + 1)));
        const long long now = static_cast<long long>((Clock::now() - start) / period);
        if (now <= refresh) continue;
        const unsigned elapsed = static_cast<unsigned>(now - refresh);
        refresh = now;
        const Clock::time_point work = Clock::now();
        if (caller->onRefresh(elapsed)) {
            const std::chrono::duration<double, std::milli> took = Clock::now() - work;
            longest = std::max(longest, took.count());
        }
    }
    // The dialog closed, and the message box that says so is up (built from
    // its layout in the last frame of the update).
    const bool closed = u->state() == PopupGameUpdater::State::Closed &&
                        UIHelperOverlayer::sharedLayerEx()->GetPopupStack() != nullptr;
    if (longestFrame) *longestFrame = longest;
    // The player's tap on the closing message box, and the dialog's closing
    // fade, are left out: both go at once.
    UIHelperOverlayer::sharedLayerEx()->ClearPopup();
    f.owner->ClearPopup();
    u->release();
    return closed;
}

size_t toFile(char* data, size_t size, size_t count, void* file)
{
    return std::fwrite(data, size, count, static_cast<FILE*>(file)) * size;
}

// GETs every path with one easy handle, each into a file of its own under
// the bench's "bare/" folder (as curl -o does).
bool bareDownload(const Fixture& f, const std::vector<std::string>& paths, size_t* bytes)
{
    CURL* curl = curl_easy_init();
    bool ok = true;
    *bytes = 0;
    const std::string folder = f.root + "/bare/";
    fs::create_directories(folder);
    for (size_t i = 0; i < paths.size() && ok; ++i) {
        const std::string url = f.nginx.url(paths[i]);
        FILE* out = std::fopen((folder + std::to_string(i)).c_str(), "wb");
        if (!out) return false;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, toFile);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, out);
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
        long code = 0;
        ok = curl_easy_perform(curl) == CURLE_OK;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        ok = ok && code == 200;
        *bytes += static_cast<size_t>(std::ftell(out));
        ok = std::fclose(out) == 0 && ok;
    }
    curl_easy_cleanup(curl);
    return ok;
}

bool ready(benchmark::State& state)
{
    if (fixture().error.empty()) return true;
    state.SkipWithError(("nginx can not run here: " + fixture().error).c_str());
    return false;
}

void BM_UpdateSmallFiles(benchmark::State& state)
{
    if (!ready(state)) return;
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.resetAssets();
        state.ResumeTiming();
        if (!runUpdate(f, 1)) {
            state.SkipWithError("the update did not finish with its closing message box");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * kSmallFiles * static_cast<int64_t>(kSmallFileSize));
    state.counters["files"] = kSmallFiles;
}

void BM_BareCurlSmallFiles(benchmark::State& state)
{
    if (!ready(state)) return;
    Fixture& f = fixture();
    size_t bytes = 0;
    for (auto _ : state) {
        if (!bareDownload(f, f.smallUrls, &bytes)) {
            state.SkipWithError("a download failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
    state.counters["files"] = kSmallFiles;
}

void BM_UpdateLargeFile(benchmark::State& state)
{
    if (!ready(state)) return;
    Fixture& f = fixture();
    // The frame that takes the finished file is the longest: it checks and
    // hands the file on.
    double longestFrames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Version 1's small files stand as if already fetched: only the
        // large file moves.
        f.resetAssets(1);
        state.ResumeTiming();
        double longest = 0;
        if (!runUpdate(f, 2, &longest)) {
            state.SkipWithError("the update did not finish with its closing message box");
            return;
        }
        longestFrames += longest;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.largeSize));
    state.counters["MiB"] = static_cast<double>(f.largeSize >> 20);
    state.counters["longest_frame_ms"] = benchmark::Counter(longestFrames, benchmark::Counter::kAvgIterations);
}

void BM_BareCurlLargeFile(benchmark::State& state)
{
    if (!ready(state)) return;
    Fixture& f = fixture();
    size_t bytes = 0;
    for (auto _ : state) {
        if (!bareDownload(f, {f.largeUrl}, &bytes)) {
            state.SkipWithError("the download failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
    state.counters["MiB"] = static_cast<double>(f.largeSize >> 20);
}

BENCHMARK(BM_UpdateSmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareCurlSmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UpdateLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareCurlLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // A short minimum time (scripts/bench.sh --quick) asks for a quick run:
    // the large file shrinks so that it does not dominate.
    for (int i = 1; i < argc; ++i) {
        const char* flag = "--benchmark_min_time=";
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0 && std::atof(argv[i] + std::strlen(flag)) < 0.1)
            g_quick = true;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // The updater logs every request; those lines would drown the figures.
    std::fflush(stderr);
    if (FILE* null = std::fopen("/dev/null", "w")) {
        dup2(fileno(null), fileno(stderr));
        std::fclose(null);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    engine::extension::CCHttpClient::destroyInstance();
    if (engine::CCDirector* d = engine::CCDirector::existingDirector()) d->purgeDirector();
    engine::CCGLWindow::destroy();
    return 0;
}
