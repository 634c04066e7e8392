// PNG loading through the texture cache (read, decode, convert, upload to
// the GPU) beside libpng's bare low-level decode of the same file into RGBA
// pixels.
// Throughput is in decoded pixel bytes per second; the ratio benchmark
// reports how many times longer a load-and-upload takes than the decode
// alone ("load_per_decode").
// BM_OversizedRefusalVsLoad: a file of a few bytes whose header asks for a
// picture of 207 MB (a lossless WebP of 16383 x 3160) is refused from its
// header, without an allocation or a decode: its "refusal_per_load" is the
// refusal's time over a load of the 512 x 512 picture, far below 1 (a
// decode of the asked size would take hundreds of loads' time).
//
// Runs headless on SDL's offscreen driver unless SDL_VIDEODRIVER says
// otherwise.
#include <benchmark/benchmark.h>

#include <png.h>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

#include "engine/CCConfiguration.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCGL.h"
#include "engine/platform/linux/CCGLWindow.h"
#include "engine/platform/linux/CCHeapSettings.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"
#include "tests/support/PictureHeaders.h"

using namespace engine;

namespace {

const int kSide = 512;

// A 512 x 512 RGBA PNG of smooth ramps with a varying alpha, written once
// per run into the temporary folder.
const std::string& pngPath()
{
    static std::string path;
    if (!path.empty()) {
        return path;
    }
    path = "/tmp/bench_texture_load_" + std::to_string(static_cast<long>(getpid())) + ".png";
    std::vector<unsigned char> pixels(size_t(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            unsigned char* p = &pixels[(size_t(y) * kSide + x) * 4];
            p[0] = static_cast<unsigned char>(x * 37 + y * 11);
            p[1] = static_cast<unsigned char>(x * 5 + y * 47 + 80);
            p[2] = static_cast<unsigned char>(x * x * 3 + y * 19 + 160);
            p[3] = static_cast<unsigned char>(((x + y) % 4) * 85);
        }
    }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = kSide;
    image.height = kSide;
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "bench_texture_load: can not write %s\n", path.c_str());
        std::exit(1);
    }
    std::atexit([] { std::remove(pngPath().c_str()); });
    return path;
}

// libpng's low-level reader: file to RGBA pixels through png_read_image
// with row pointers into one buffer, nothing else. Transforms expand
// palette, grey and 16-bit images to 8-bit RGBA, as the engine would need.
bool decodeWithLibpng(const std::string& path, std::vector<unsigned char>* pixels,
                      std::vector<png_bytep>* rows)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::fclose(file);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colorType = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA)) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    const size_t stride = size_t(width) * 4;
    pixels->resize(stride * height);
    rows->resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        (*rows)[y] = pixels->data() + stride * y;
    }
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

// The engine with a GL context, set up once for the whole run.
bool engineReady()
{
    static bool ready = [] {
        engine::keepHeapBetweenFrames();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (!CCGLWindow::create("texture load benchmark", 64, 64, false)) {
            return false;
        }
        ccGLInvalidateStateCache();
        CCConfiguration::sharedConfiguration()->gatherGPUInfo();
        CCShaderCache::sharedShaderCache();
        return true;
    }();
    return ready;
}

// One load through the cache, finished on the GPU, then dropped again so
// that the next load does the whole work.
bool loadAndUpload(const std::string& path)
{
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    const bool ok = cache->addImage(path.c_str()) != nullptr;
    CC_GL(Finish)();
    cache->removeAllTextures();
    return ok;
}

void BM_LibpngDecode(benchmark::State& state)
{
    const std::string& path = pngPath();
    std::vector<unsigned char> pixels;
    std::vector<png_bytep> rows;
    for (auto _ : state) {
        if (!decodeWithLibpng(path, &pixels, &rows)) {
            state.SkipWithError("libpng could not decode the file");
            return;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK(BM_LibpngDecode)->Unit(benchmark::kMillisecond);

void BM_TextureCacheLoadAndUpload(benchmark::State& state)
{
    if (!engineReady()) {
        state.SkipWithError("no GLES2 context");
        return;
    }
    const std::string& path = pngPath();
    for (auto _ : state) {
        if (!loadAndUpload(path)) {
            state.SkipWithError("the texture cache could not load the file");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK(BM_TextureCacheLoadAndUpload)->Unit(benchmark::kMillisecond);

// Both in turns within one run, so that the ratio compares like with like.
void BM_LoadVsDecodeRatio(benchmark::State& state)
{
    if (!engineReady()) {
        state.SkipWithError("no GLES2 context");
        return;
    }
    using Clock = std::chrono::steady_clock;
    const std::string& path = pngPath();
    std::vector<unsigned char> pixels;
    std::vector<png_bytep> rows;
    double decodeSeconds = 0;
    double loadSeconds = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        if (!decodeWithLibpng(path, &pixels, &rows)) {
            state.SkipWithError("libpng could not decode the file");
            return;
        }
        const Clock::time_point t1 = Clock::now();
        if (!loadAndUpload(path)) {
            state.SkipWithError("the texture cache could not load the file");
            return;
        }
        const Clock::time_point t2 = Clock::now();
        decodeSeconds += std::chrono::duration<double>(t1 - t0).count();
        loadSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double bytes = static_cast<double>(state.iterations()) * kSide * kSide * 4;
    if (decodeSeconds > 0 && loadSeconds > 0) {
        state.counters["decode_MBps"] = bytes / decodeSeconds / 1e6;
        state.counters["load_MBps"] = bytes / loadSeconds / 1e6;
        state.counters["load_per_decode"] = loadSeconds / decodeSeconds;
    }
}
BENCHMARK(BM_LoadVsDecodeRatio)->Unit(benchmark::kMillisecond);

void BM_OversizedRefusalVsLoad(benchmark::State& state)
{
    if (!engineReady()) {
        state.SkipWithError("no GLES2 context");
        return;
    }
    const std::string bomb = "/tmp/bench_texture_bomb_" + std::to_string(static_cast<long>(getpid())) + ".webp";
    {
        const std::string bytes = picturetest::webpHeader(16383, 3160);
        FILE* f = std::fopen(bomb.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
            if (f) {
                std::fclose(f);
            }
            state.SkipWithError("could not write the header file");
            return;
        }
        std::fclose(f);
    }
    // Each refusal logs its line, as in the client: that is part of its cost.
    using Clock = std::chrono::steady_clock;
    const std::string& path = pngPath();
    double refuseSeconds = 0;
    double loadSeconds = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        if (CCTextureCache::sharedTextureCache()->addImage(bomb.c_str()) != nullptr) {
            state.SkipWithError("the oversized picture was taken");
            break;
        }
        const Clock::time_point t1 = Clock::now();
        if (!loadAndUpload(path)) {
            state.SkipWithError("the texture cache could not load the file");
            break;
        }
        const Clock::time_point t2 = Clock::now();
        refuseSeconds += std::chrono::duration<double>(t1 - t0).count();
        loadSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    std::remove(bomb.c_str());
    if (refuseSeconds > 0 && loadSeconds > 0) {
        state.counters["refusal_us"] = refuseSeconds / static_cast<double>(state.iterations()) * 1e6;
        state.counters["refusal_per_load"] = refuseSeconds / loadSeconds;
    }
}
BENCHMARK(BM_OversizedRefusalVsLoad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CCTextureCache::purgeSharedTextureCache();
    CCShaderCache::purgeSharedShaderCache();
    CCConfiguration::purgeConfiguration();
    CCGLWindow::destroy();
    return 0;
}
