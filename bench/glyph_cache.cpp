// The glyph cache's cost per new glyph at the rich text's 25-point size:
//  - BM_NewGlyph: a character the cache has not seen (a different Chinese
//    character every time) is rasterised, copied with its outline into a
//    free cell and then given back, so the cells are reused as in a long
//    run; beside the platform's rasterisation of the same characters alone
//    (the baseline), whose cost the cache cannot avoid: "new_per_rasterise"
//    shows what the cell copy and the outline add;
//  - BM_KnownGlyph: a character already cached (the common case while a
//    text is built), a lookup.
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

#include "Classes/ui_custom/CCTTFTextureManager.h"

namespace {

constexpr unsigned int kFontSize = 25;
constexpr uint32_t kFirst = 0x4E00, kCount = 20000;  // the common Chinese block

// The cache's code (UTF-8 bytes, big-endian) and the text of a code point.
uint32_t codeOf(uint32_t cp, std::string* text)
{
    const unsigned char bytes[3] = {static_cast<unsigned char>(0xE0 | (cp >> 12)),
                                    static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F)),
                                    static_cast<unsigned char>(0x80 | (cp & 0x3F))};
    text->assign(reinterpret_cast<const char*>(bytes), 3);
    return (uint32_t(bytes[0]) << 16) | (uint32_t(bytes[1]) << 8) | bytes[2];
}

CCTTFTextureManager* cache()
{
    CCTTFTextureManager* c = CCTTFTextureManager::sharedTTFTextureManager();
    c->init("simhei", kFontSize);
    return c;
}

void BM_NewGlyph(benchmark::State& state)
{
    CCTTFTextureManager* c = cache();
    MyImage* plain = new MyImage();
    using Clock = std::chrono::steady_clock;
    double cacheSeconds = 0, rasteriseSeconds = 0;
    uint32_t next = 0;
    std::string text;
    for (auto _ : state) {
        const uint32_t code = codeOf(kFirst + next, &text);
        next = (next + 1) % kCount;
        const Clock::time_point t0 = Clock::now();
        const TextCoord* r = c->getText(code);
        const Clock::time_point t1 = Clock::now();
        plain->initWithStringShadowStroke(text.c_str(), 0, 0, engine::CCImage::kAlignBottomRight,
                                          "\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91", int(kFontSize));
        const Clock::time_point t2 = Clock::now();
        benchmark::DoNotOptimize(r);
        if (r) {
            r->retain();
            r->release();  // the cell goes back for the next character
        }
        cacheSeconds += std::chrono::duration<double>(t1 - t0).count();
        rasteriseSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    plain->release();
    const double n = static_cast<double>(state.iterations());
    state.counters["new_glyph_us"] = cacheSeconds * 1e6 / n;
    state.counters["rasterise_us"] = rasteriseSeconds * 1e6 / n;
    if (rasteriseSeconds > 0) state.counters["new_per_rasterise"] = cacheSeconds / rasteriseSeconds;
    state.counters["atlases"] = c->atlasCount();
}
BENCHMARK(BM_NewGlyph)->Unit(benchmark::kMicrosecond);

void BM_KnownGlyph(benchmark::State& state)
{
    CCTTFTextureManager* c = cache();
    std::string text;
    uint32_t codes[64];
    for (uint32_t i = 0; i < 64; ++i) c->getText(codes[i] = codeOf(kFirst + 30000 + i, &text));
    uint32_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(c->getText(codes[i++ & 63]));
}
BENCHMARK(BM_KnownGlyph);

} // namespace

BENCHMARK_MAIN();
