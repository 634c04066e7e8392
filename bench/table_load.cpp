// The full table load of a generated sample set scaled to a real game's
// size (20,000 item rows), beside a bare read-and-split of the same files:
// read each file whole, then split it into lines and TAB-separated cells
// (cell pointers into one array sized beforehand). The ratio
// load/split is the figure to watch; it should stay below 2.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Classes/TemplateData.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "tools/tables/SampleTables.h"

namespace {

constexpr unsigned int kItemRows = 20000;

struct Bundle {
    std::string root;
    std::vector<std::string> files;
    size_t bytes = 0;

    Bundle()
    {
        root = (std::filesystem::temp_directory_path() / ("table_load_bench_" + std::to_string(::getpid()))).string();
        tables::SampleOptions options;
        options.extraItems = kItemRows - 200;  // the base set has 200 items
        tables::writeSampleTables(root + "/bundle/config", options, false);
        for (const auto& entry : std::filesystem::directory_iterator(root + "/bundle/config")) {
            files.push_back(entry.path().string());
            bytes += static_cast<size_t>(entry.file_size());
        }
        engine::CCFileUtilsLinux::setResourceDirectory(root + "/bundle");
        engine::CCFileUtilsLinux::setDataDirectory(root + "/data");
    }
    ~Bundle() { std::filesystem::remove_all(root); }
};

Bundle& bundle()
{
    static Bundle b;
    return b;
}

size_t readAndSplit(const std::vector<std::string>& files, std::vector<char>& buffer, std::vector<char*>& cells)
{
    size_t count = 0;
    for (const std::string& path : files) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) continue;
        std::fseek(f, 0, SEEK_END);
        const long size = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        buffer.resize(static_cast<size_t>(size) + 1);
        const size_t got = std::fread(buffer.data(), 1, static_cast<size_t>(size), f);
        std::fclose(f);
        buffer[got] = '\0';
        char* p = buffer.data();
        char* end = p + got;
        char** out = cells.data();
        char** outEnd = out + cells.size();
        while (p < end) {
            char* nl = static_cast<char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            char* e = nl ? nl : end;
            *e = '\0';
            if (*p != '#' && *p != '$') {
                char* cell = p;
                while (out < outEnd) {
                    *out++ = cell;
                    char* tab = static_cast<char*>(std::memchr(cell, '\t', static_cast<size_t>(e - cell)));
                    if (!tab) break;
                    *tab = '\0';
                    cell = tab + 1;
                }
            }
            p = e + 1;
        }
        count += static_cast<size_t>(out - cells.data());
    }
    return count;
}

void quietLog(const char*) {}

void BM_FullLoadVsReadAndSplit(benchmark::State& state)
{
    Bundle& b = bundle();
    std::vector<char> buffer;
    std::vector<char*> cells(static_cast<size_t>(kItemRows) * 30);
    using Clock = std::chrono::steady_clock;
    double splitSeconds = 0, loadSeconds = 0;
    // The loaders log one line per table; keep the standard error quiet.
    FILE* quiet = std::freopen("/dev/null", "w", stderr);
    (void)quiet;
    engine::CCLogSetHook(quietLog);
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        benchmark::DoNotOptimize(readAndSplit(b.files, buffer, cells));
        const Clock::time_point t1 = Clock::now();
        {
            ConfigSearchPathScope paths;
            TemplateData::Instance()->LoadTemplateDatas();
        }
        const Clock::time_point t2 = Clock::now();
        if (!TemplateData::Instance()->GetItemData(tables::sample::kExtraBase + kItemRows - 201)) {
            state.SkipWithError("the item table did not load");
            return;
        }
        TemplateData::purge();
        splitSeconds += std::chrono::duration<double>(t1 - t0).count();
        loadSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["MB"] = static_cast<double>(b.bytes) / 1e6;
    if (splitSeconds > 0 && loadSeconds > 0) {
        state.counters["split_ms"] = splitSeconds * 1e3 / static_cast<double>(state.iterations());
        state.counters["load_ms"] = loadSeconds * 1e3 / static_cast<double>(state.iterations());
        state.counters["load_per_split"] = loadSeconds / splitSeconds;
    }
}
BENCHMARK(BM_FullLoadVsReadAndSplit)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
