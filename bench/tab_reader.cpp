// Loads a generated table of 50,000 rows by 20 columns (about 10 MB) through
// the tab-file reader, and in the same iteration splits the same bytes into
// lines and TAB-separated cells the plainest way (copy, then one memchr per
// line end and per TAB, cell pointers into one array sized beforehand): the least any table
// load must do. The ratio reader/split is the figure to watch; it should stay
// below 2.
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Classes/utility/TFReader.h"

namespace {

constexpr int kRows = 50000;
constexpr int kColumns = 20;

const std::string& tableText()
{
    static const std::string text = [] {
        std::string t = "$";
        for (int c = 0; c < kColumns; ++c) t += (c ? "\tfield" : "field") + std::to_string(c);
        t += "\n";
        unsigned seed = 12345;
        for (int r = 0; r < kRows; ++r) {
            if (r % 1000 == 0) t += "# block " + std::to_string(r / 1000) + "\n";
            for (int c = 0; c < kColumns; ++c) {
                seed = seed * 1103515245u + 12345u;
                if (c) t += '\t';
                switch (c % 4) {
                case 0: t += std::to_string(r * 100 + c); break;
                case 1: t += std::to_string(seed % 100000); break;
                case 2: t += "\xE9\x95\xBF\xE5\x89\x91\xE4\xB9\x8B" + std::to_string(seed % 977); break;  // a Chinese name
                default: t += std::to_string(seed % 5000) + "," + std::to_string(seed % 7000) + ",#{s" + std::to_string(seed % 90) + "}"; break;
                }
            }
            t += "\r\n";
        }
        return t;
    }();
    return text;
}

// The baseline: what any split of these bytes into cells costs.
size_t bareSplit(const std::string& text, std::vector<char>& buffer, std::vector<char*>& cells)
{
    buffer.resize(text.size() + 1);
    std::memcpy(buffer.data(), text.data(), text.size());
    buffer[text.size()] = '\0';
    char** out = cells.data();
    char* p = buffer.data();
    char* end = p + text.size();
    while (p < end) {
        char* nl = static_cast<char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        char* e = nl ? nl : end;
        if (e > p && e[-1] == '\r') e[-1] = '\0';
        *e = '\0';
        if (*p != '#' && *p != '$' && *p != '\0') {
            char* cell = p;
            while (true) {
                *out++ = cell;
                char* tab = static_cast<char*>(std::memchr(cell, '\t', static_cast<size_t>(e - cell)));
                if (!tab) break;
                *tab = '\0';
                cell = tab + 1;
            }
        }
        p = e + 1;
    }
    return static_cast<size_t>(out - cells.data());
}

void BM_ReaderVsBareSplit(benchmark::State& state)
{
    const std::string& text = tableText();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::vector<char> buffer;
    std::vector<char*> cells;
    cells.resize(static_cast<size_t>(kRows) * kColumns);
    using Clock = std::chrono::steady_clock;
    double splitSeconds = 0, readerSeconds = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        benchmark::DoNotOptimize(bareSplit(text, buffer, cells));
        const Clock::time_point t1 = Clock::now();
        TFReader reader;
        reader.create(bytes, text.size(), "bench.txt");
        if (reader.GetItemCount() != kRows) {
            state.SkipWithError("the reader did not load the table");
            return;
        }
        benchmark::DoNotOptimize(reader.GetItem(kRows - 1, "field19"));
        const Clock::time_point t2 = Clock::now();
        splitSeconds += std::chrono::duration<double>(t1 - t0).count();
        readerSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double megabytes = static_cast<double>(state.iterations()) * static_cast<double>(text.size()) / 1e6;
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    if (splitSeconds > 0 && readerSeconds > 0) {
        state.counters["split_MBps"] = megabytes / splitSeconds;
        state.counters["reader_MBps"] = megabytes / readerSeconds;
        state.counters["reader_per_split"] = readerSeconds / splitSeconds;
    }
}
BENCHMARK(BM_ReaderVsBareSplit)->Unit(benchmark::kMillisecond);

// Typed reads of every cell of the loaded table, by field name.
void BM_ReadEveryCell(benchmark::State& state)
{
    const std::string& text = tableText();
    TFReader reader;
    reader.create(reinterpret_cast<const unsigned char*>(text.data()), text.size(), "bench.txt");
    std::vector<std::string> names;
    for (int c = 0; c < kColumns; ++c) names.push_back("field" + std::to_string(c));
    for (auto _ : state) {
        unsigned sum = 0;
        for (unsigned r = 0; r < reader.GetItemCount(); ++r) {
            for (const std::string& n : names) {
                unsigned v = 0;
                reader.Read(r, n.c_str(), v);
                sum += v;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["cells_per_s"] = benchmark::Counter(static_cast<double>(kRows) * kColumns,
                                                        benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadEveryCell)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
