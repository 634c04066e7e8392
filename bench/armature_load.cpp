// Loading a large armature (200 bones in a tree, 50 movements animating
// every bone with 4 key frames: 40,000 frames) through the data manager, in
// both file forms, synchronously and on the loader thread. The baselines are
// the bare parsers on the same text: RapidJSON into a document and tinyxml2
// into a DOM, with no records built. BM_LoadRatios' "per_parse" counters
// say how many times
// longer a load takes than the bare parse of the same file (the synchronous
// load also reads the file and builds and registers every record); the
// "async_per_sync" counters compare the asynchronous load, timed until the
// tick has registered it while frames run 0.25 ms apart, with the
// synchronous one. The asynchronous benchmarks also say how much main-thread
// time the load took (the tick builds and registers the records there) and
// the longest frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include <rapidjson/document.h>
#include <tinyxml2.h>

#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/base/CCAutoreleasePool.h"
#include "extensions/studio/armature/utils/CCArmatureDataManager.h"
#include "extensions/studio/armature/utils/CCDataReaderHelper.h"
#include "extensions/studio/armature/utils/CCSpriteFrameCacheHelper.h"
#include "tools/armature/ArmatureFileWriter.h"

using namespace engine;
using namespace engine::extension;

namespace {

// Sizes of the generated armature: 200 bones, 50 movements and 4 frames per bone and movement, so
// 50 × 200 × 4 = 40,000 frames; checkLoaded compares the loaded movement count with kMovements.
const int kBones = 200;
const int kMovements = 50;
const int kFramesPerTrack = 4;

// Sheet loader whose calls do nothing, installed before every load so that adding or removing
// sprite frames for a file costs nothing in the timed work.
class NoSheets : public CCSpriteSheetLoader {
public:
    void addSpriteFramesWithFile(const char*, const char*) override {}
    void removeSpriteFramesFromFile(const char*) override {}
};

// Builds the description that both files are written from, so the JSON and XML forms carry the
// same bones, movements and textures.
armaturegen::Description bigArmature()
{
    armaturegen::Description d;
    d.name = "big";
    d.version = 1.1f;
    for (int i = 0; i < kBones; ++i) {
        armaturegen::Bone bone;
        bone.name = "bone" + std::to_string(i);
        if (i > 0) {
            // Heap-shaped tree: bone i hangs under bone (i - 1) / 2, so bones 1 and 2 are under
            // bone 0, bone 5 under bone 2 and bone 199 under bone 99, about eight levels deep.
            bone.parent = "bone" + std::to_string((i - 1) / 2);
        }
        bone.node.x = static_cast<float>(i % 7);
        bone.node.y = static_cast<float>(i % 5) * 2;
        bone.node.z = i;
        armaturegen::Display display;
        display.kind = "sprite";
        // Display names cycle through part0.png to part19.png, the same 20 names the texture loop
        // below declares.
        display.name = "part" + std::to_string(i % 20) + ".png";
        bone.displays.push_back(display);
        d.bones.push_back(bone);
    }
    for (int m = 0; m < kMovements; ++m) {
        armaturegen::Movement movement;
        movement.name = "move" + std::to_string(m);
        // The movement's duration, 4 × 4 = 16, equals the sum of its four frames of duration 4
        // each.
        movement.dr = 4 * kFramesPerTrack;
        for (int b = 0; b < kBones; ++b) {
            armaturegen::Track& track = movement.track("bone" + std::to_string(b));
            for (int f = 0; f < kFramesPerTrack; ++f) {
                armaturegen::Frame frame;
                frame.dr = 4;
                frame.node.x = static_cast<float>((b + f) % 9);
                frame.node.y = static_cast<float>((m + f) % 11);
                // The frame values vary with bone, movement and frame index so that frames differ;
                // kx takes 13 steps from 0 to 0.6, and ky mirrors it.
                frame.node.kx = 0.05f * static_cast<float>((b + m + f) % 13);
                frame.node.ky = -frame.node.kx;
                track.frames.push_back(frame);
            }
        }
        d.movements.push_back(movement);
    }
    for (int t = 0; t < 20; ++t) {
        armaturegen::Texture texture;
        texture.name = "part" + std::to_string(t) + ".png";
        texture.w = 32;
        texture.h = 16;
        d.textures.push_back(texture);
    }
    return d;
}

// The two file paths, and the exact texts written to them: the parse baselines read the texts from
// memory and the loads read the paths, so both handle the same content.
struct Files {
    std::string json;
    std::string xml;
    std::string jsonText;
    std::string xmlText;

    // Runs at program exit for the static instance in files(); an empty json path means the files
    // were never written, so there is nothing to remove.
    ~Files()
    {
        if (!json.empty()) {
            std::remove(json.c_str());
            std::remove(xml.c_str());
        }
    }
};

// Writes both files once per process; a non-empty json path marks that this is done. The process
// id keeps runs started side by side apart, e.g. pid 4242 gives
// /tmp/bench_armature_load_4242.ExportJson.
const Files& files()
{
    static Files f;
    if (!f.json.empty()) {
        return f;
    }
    const armaturegen::Description d = bigArmature();
    const std::string base = "/tmp/bench_armature_load_" + std::to_string(static_cast<long>(getpid()));
    f.json = base + ".ExportJson";
    f.xml = base + ".xml";
    f.jsonText = armaturegen::writeJson(d);
    f.xmlText = armaturegen::writeXml(d);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before any load reads it.
    std::ofstream(f.json, std::ios::binary) << f.jsonText;
    std::ofstream(f.xml, std::ios::binary) << f.xmlText;
    return f;
}

// Called with timing paused; it fails the benchmark unless "big", the description's name, is
// registered with all 50 movements.
void checkLoaded(benchmark::State& state)
{
    CCAnimationData* animation = CCArmatureDataManager::sharedArmatureDataManager()->getAnimationData("big");
    if (!animation || animation->getMovementCount() != kMovements) {
        state.SkipWithError("the armature did not load");
    }
}

// Both in seconds: the sum of all tick durations of one load, and the longest of them.
struct AsyncTimes {
    double mainThread = 0;
    double longestFrame = 0;
};

// Queues the file and runs frames, 0.25 ms apart, until it is registered.
AsyncTimes loadAsyncOnce(const std::string& path)
{
    CCScheduler* scheduler = CCDirector::sharedDirector()->getScheduler();
    AsyncTimes times;
    // Both callback arguments are null, so completion is detected by polling the reader's pending
    // count rather than by a callback.
    CCArmatureDataManager::sharedArmatureDataManager()->addArmatureFileInfoAsync(path.c_str(), nullptr, nullptr);
    while (CCDataReaderHelper::pendingCount() > 0) {
        const auto t0 = std::chrono::steady_clock::now();
        // Each tick uses a 1/60 s delta, and the pool pop then drains what the tick autoreleased,
        // as the end of a frame does.
        scheduler->update(1.0f / 60);
        CCPoolManager::sharedPoolManager()->pop();
        const double frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        times.mainThread += frame;
        times.longestFrame = std::max(times.longestFrame, frame);
        // The sleep lies outside the measured tick, so mainThread counts only work on this thread
        // while the loader thread gets time to parse.
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    return times;
}

// Times only addArmatureFileInfo; the check and the purge run paused, and the purge makes the next
// iteration load from scratch instead of finding "big" already registered.
void loadSync(benchmark::State& state, const std::string& path)
{
    // Static so that the loader outlives this call for as long as the helper may keep its pointer.
    static NoSheets sheets;
    CCSpriteFrameCacheHelper::setSheetLoader(&sheets);
    for (auto _ : state) {
        CCArmatureDataManager::sharedArmatureDataManager()->addArmatureFileInfo(path.c_str());
        state.PauseTiming();
        checkLoaded(state);
        CCArmatureDataManager::purge();
        state.ResumeTiming();
    }
}

// Sums the main-thread time over all iterations; kAvgIterations divides it by the iteration count,
// so 3 loads costing 12, 10 and 14 ms report 12 ms.
void loadAsync(benchmark::State& state, const std::string& path)
{
    static NoSheets sheets;
    CCSpriteFrameCacheHelper::setSheetLoader(&sheets);
    double mainThreadSeconds = 0;
    double longestFrame = 0;
    for (auto _ : state) {
        const AsyncTimes times = loadAsyncOnce(path);
        mainThreadSeconds += times.mainThread;
        longestFrame = std::max(longestFrame, times.longestFrame);
        state.PauseTiming();
        checkLoaded(state);
        CCArmatureDataManager::purge();
        state.ResumeTiming();
    }
    // What the load costs the main thread: all its ticks, and the longest.
    state.counters["main_thread_ms"] =
        benchmark::Counter(mainThreadSeconds * 1e3, benchmark::Counter::kAvgIterations);
    // Not averaged: the longest single tick seen in any iteration.
    state.counters["longest_frame_ms"] = longestFrame * 1e3;
}

// A fresh document per iteration, so allocation is part of the parse cost; DoNotOptimize on the
// result keeps the parse from being dropped.
void BM_JsonParseOnly(benchmark::State& state)
{
    const std::string& text = files().jsonText;
    for (auto _ : state) {
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(document.IsObject());
    }
    // Bytes per iteration are the text's size, giving a throughput comparable with the loads of
    // the same text.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_XmlParseOnly(benchmark::State& state)
{
    const std::string& text = files().xmlText;
    for (auto _ : state) {
        tinyxml2::XMLDocument document;
        document.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(document.FirstChildElement());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_JsonLoadSync(benchmark::State& state)
{
    loadSync(state, files().json);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files().jsonText.size()));
}

void BM_JsonLoadAsync(benchmark::State& state)
{
    loadAsync(state, files().json);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files().jsonText.size()));
}

void BM_XmlLoadSync(benchmark::State& state)
{
    loadSync(state, files().xml);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files().xmlText.size()));
}

void BM_XmlLoadAsync(benchmark::State& state)
{
    loadAsync(state, files().xml);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files().xmlText.size()));
}

// The three in turns within one run, per form, so the ratios compare like
// with like.
double seconds(const std::function<void()>& work)
{
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Each iteration times, per form (0 JSON, 1 XML), the bare parse, the synchronous load and the
// asynchronous load in turn; the purges after each load lie outside the timed lambdas.
void BM_LoadRatios(benchmark::State& state)
{
    static NoSheets sheets;
    CCSpriteFrameCacheHelper::setSheetLoader(&sheets);
    double parse[2] = {0, 0}, sync[2] = {0, 0}, async[2] = {0, 0};
    for (auto _ : state) {
        for (int form = 0; form < 2; ++form) {
            const std::string& path = form == 0 ? files().json : files().xml;
            const std::string& text = form == 0 ? files().jsonText : files().xmlText;
            parse[form] += seconds([&] {
                if (form == 0) {
                    rapidjson::Document document;
                    document.Parse(text.data(), text.size());
                    benchmark::DoNotOptimize(document.IsObject());
                } else {
                    tinyxml2::XMLDocument document;
                    document.Parse(text.data(), text.size());
                    benchmark::DoNotOptimize(document.FirstChildElement());
                }
            });
            sync[form] += seconds([&] {
                CCArmatureDataManager::sharedArmatureDataManager()->addArmatureFileInfo(path.c_str());
            });
            CCArmatureDataManager::purge();
            async[form] += seconds([&] { loadAsyncOnce(path); });
            CCArmatureDataManager::purge();
        }
    }
    // Ratios of totals over all iterations, so a parse total of 20 ms against a load total of 60
    // ms reports 3.
    state.counters["json_sync_per_parse"] = sync[0] / parse[0];
    state.counters["json_async_per_sync"] = async[0] / sync[0];
    state.counters["xml_sync_per_parse"] = sync[1] / parse[1];
    state.counters["xml_async_per_sync"] = async[1] / sync[1];
}

BENCHMARK(BM_JsonParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonLoadSync)->Unit(benchmark::kMillisecond);
// Real time, since the load runs on the loader thread and across the sleeps, which this thread's
// CPU time would not show.
BENCHMARK(BM_JsonLoadAsync)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_XmlParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlLoadSync)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlLoadAsync)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadRatios)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
