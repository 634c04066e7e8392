// The full table load of a generated sample set scaled to a real game's
// size (20,000 item rows), beside a bare read-and-split of the same files:
// read each file whole, then split it into lines and TAB-separated cells
// (cell pointers into one array sized beforehand). Measured on plain tables
// and on tables packed in the "tpk" container as the bundle ships them,
// where the bare baseline also inflates each file with zlib into one reused
// buffer before splitting. The process takes the client's allocator
// settings at start, as the client does, and the two cases alternate
// within one run (each iteration loads both, the first of the pair
// changing each time), so that neither is timed on a heap the other has
// just warmed. The ratios plain_load_per_split and packed_load_per_split
// are the figures to watch; both should stay below 2.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "Classes/TemplateData.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/platform/linux/CCHeapSettings.h"
#include "Classes/utility/TpkContainer.h"
#include "tools/tables/SampleTables.h"

namespace {

constexpr unsigned int kItemRows = 20000;

struct Bundle {
    std::string root;
    std::vector<std::string> files;
    size_t bytes = 0;

    explicit Bundle(bool packed)
    {
        root = (std::filesystem::temp_directory_path() /
                ("table_load_bench_" + std::to_string(::getpid()) + (packed ? "_packed" : "_plain")))
                   .string();
        tables::SampleOptions options;
        options.extraItems = kItemRows - 200;  // the base set has 200 items
        tables::writeSampleTables(root + "/bundle/config", options, packed);
        for (const auto& entry : std::filesystem::directory_iterator(root + "/bundle/config")) {
            files.push_back(entry.path().string());
            bytes += static_cast<size_t>(entry.file_size());
        }
    }
    ~Bundle() { std::filesystem::remove_all(root); }

    // Points the client's file utilities at this bundle.
    void use() const
    {
        engine::CCFileUtilsLinux::setResourceDirectory(root + "/bundle");
        engine::CCFileUtilsLinux::setDataDirectory(root + "/data");
    }
};

Bundle& bundle(bool packed)
{
    static Bundle plain(false);
    static Bundle packedSet(true);
    return packed ? packedSet : plain;
}

// Inflates a "tpk" file held in raw (its first stream byte unmasked in
// place) into out, resized to the stored size. Returns the unpacked size,
// or 0 when the data is not a container or does not inflate.
size_t inflateTpk(std::vector<char>& raw, size_t length, std::vector<char>& out)
{
    if (length < kTpkHeaderSize || std::memcmp(raw.data(), kTpkMagic, 4) != 0) return 0;
    const auto* head = reinterpret_cast<const unsigned char*>(raw.data());
    const uint32_t size = static_cast<uint32_t>(head[4]) | static_cast<uint32_t>(head[5]) << 8 |
                          static_cast<uint32_t>(head[6]) << 16 | static_cast<uint32_t>(head[7]) << 24;
    raw[kTpkHeaderSize] = static_cast<char>(raw[kTpkHeaderSize] ^ static_cast<char>(kTpkMaskByte));
    out.resize(static_cast<size_t>(size) + 1);
    uLongf outLength = size;
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &outLength,
                   reinterpret_cast<const Bytef*>(raw.data() + kTpkHeaderSize),
                   static_cast<uLong>(length - kTpkHeaderSize)) != Z_OK ||
        outLength != size)
        return 0;
    return size;
}

size_t readAndSplit(const std::vector<std::string>& files, bool packed, std::vector<char>& raw,
                    std::vector<char>& unpacked, std::vector<char*>& cells)
{
    size_t count = 0;
    for (const std::string& path : files) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) continue;
        std::fseek(f, 0, SEEK_END);
        const long size = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        raw.resize(static_cast<size_t>(size) + 1);
        size_t got = std::fread(raw.data(), 1, static_cast<size_t>(size), f);
        std::fclose(f);
        std::vector<char>* text = &raw;
        if (packed) {
            got = inflateTpk(raw, got, unpacked);
            if (got == 0) continue;
            text = &unpacked;
        }
        std::vector<char>& buffer = *text;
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

// The time of one case's baseline and of its full load, summed over the run.
struct CaseTimes {
    double splitSeconds = 0;
    double loadSeconds = 0;
};

// Times one read-and-split and one full load of a set; false when the
// load did not take.
bool timeCase(bool packed, std::vector<char>& buffer, std::vector<char>& unpacked, std::vector<char*>& cells,
              CaseTimes& times)
{
    using Clock = std::chrono::steady_clock;
    const Bundle& b = bundle(packed);
    b.use();
    const Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(readAndSplit(b.files, packed, buffer, unpacked, cells));
    const Clock::time_point t1 = Clock::now();
    {
        ConfigSearchPathScope paths;
        TemplateData::Instance()->LoadTemplateDatas();
    }
    const Clock::time_point t2 = Clock::now();
    const bool loaded = TemplateData::Instance()->GetItemData(tables::sample::kExtraBase + kItemRows - 201) != nullptr;
    TemplateData::purge();
    times.splitSeconds += std::chrono::duration<double>(t1 - t0).count();
    times.loadSeconds += std::chrono::duration<double>(t2 - t1).count();
    return loaded;
}

void report(benchmark::State& state, const char* name, const CaseTimes& times)
{
    const double iterations = static_cast<double>(state.iterations());
    const std::string prefix(name);
    state.counters[prefix + "_MB"] = static_cast<double>(bundle(prefix == "packed").bytes) / 1e6;
    if (times.splitSeconds > 0 && times.loadSeconds > 0) {
        state.counters[prefix + "_split_ms"] = times.splitSeconds * 1e3 / iterations;
        state.counters[prefix + "_load_ms"] = times.loadSeconds * 1e3 / iterations;
        state.counters[prefix + "_load_per_split"] = times.loadSeconds / times.splitSeconds;
    }
}

// One iteration loads the plain set and the packed set, in turn, the first
// of the two alternating from one iteration to the next. The time per
// iteration is that of both; the counters give each case apart.
void BM_FullLoadVsReadAndSplit(benchmark::State& state)
{
    bundle(false);
    bundle(true);
    std::vector<char> buffer, unpacked;
    std::vector<char*> cells(static_cast<size_t>(kItemRows) * 30);
    CaseTimes plain, packed;
    // The loaders log one line per table; keep the standard error quiet.
    FILE* quiet = std::freopen("/dev/null", "w", stderr);
    (void)quiet;
    engine::CCLogSetHook(quietLog);
    bool packedFirst = false;
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            const bool packedCase = (i == 0) == packedFirst;
            if (!timeCase(packedCase, buffer, unpacked, cells, packedCase ? packed : plain)) {
                state.SkipWithError(packedCase ? "the packed item table did not load"
                                               : "the plain item table did not load");
                return;
            }
        }
        packedFirst = !packedFirst;
    }
    report(state, "plain", plain);
    report(state, "packed", packed);
}
BENCHMARK(BM_FullLoadVsReadAndSplit)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The client's first act, before anything is allocated.
    engine::keepHeapBetweenFrames();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
