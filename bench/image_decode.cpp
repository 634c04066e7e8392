// Time to turn a file into pixels and a text into a label picture: PNG and
// JPEG decoding of a 256x256 picture, software ETC1 decoding of a 256x256
// texture, and rendering a short Chinese label plain and with stroke and
// shadow (a label renders again every time its text changes).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/CCImage.h"
#include "engine/textures/etc1.h"

using namespace engine;

namespace {

// Builds a 256x256 RGBA picture, saves it to a temporary file whose extension picks the encoding,
// reads the bytes back and deletes the file. If the save fails, the returned bytes are empty.
std::vector<unsigned char> encodedPicture(const char* extension)
{
    const int size = 256;
    std::vector<unsigned char> pixels(size * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            unsigned char* p = &pixels[(y * size + x) * 4];
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y);
            // The product can reach 1016 after the shift. The cast keeps only its low byte.
            p[2] = static_cast<unsigned char>((x * y) >> 6);
            // The alpha runs from 128 to 255. For example, at x = 3 and y = 5 it is 255 - 8 = 247.
            p[3] = static_cast<unsigned char>(255 - ((x + y) & 0x7F));
        }
    CCImage* image = new CCImage();
    image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()), CCImage::kFmtRawData, size, size, 8);
    std::string path = std::string("/tmp/bench_image_decode") + extension;
    image->saveToFile(path.c_str(), false);
    image->release();
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from parsing as a function declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

void decode(benchmark::State& state, const char* extension)
{
    // Encoding happens once, outside the timing. Each iteration decodes only from memory, with no
    // format given.
    std::vector<unsigned char> bytes = encodedPicture(extension);
    for (auto _ : state) {
        CCImage* image = new CCImage();
        bool ok = image->initWithImageData(bytes.data(), static_cast<int>(bytes.size()));
        benchmark::DoNotOptimize(ok);
        image->release();
    }
    state.SetItemsProcessed(state.iterations() * 256 * 256);
}

void BM_DecodePNG(benchmark::State& state) { decode(state, ".png"); }
void BM_DecodeJPEG(benchmark::State& state) { decode(state, ".jpg"); }

void BM_DecodeETC1ToRGB565(benchmark::State& state)
{
    const unsigned size = 256;
    // ETC1 stores each 4x4 block in 8 bytes, so 256x256 is 4096 blocks, or 32768 bytes.
    std::vector<unsigned char> blocks(etc1_get_encoded_data_size(size, size));
    unsigned v = 1;
    for (unsigned char& b : blocks) {
        // This linear congruential step with a fixed seed gives the same pseudo-random blocks on
        // every run. Bits 16 to 23 become each byte.
        v = v * 1103515245u + 12345u;
        b = static_cast<unsigned char>(v >> 16);
    }
    std::vector<unsigned char> out(size * size * 2);
    for (auto _ : state) {
        // A pixel size of 2 gives RGB565, and each output row is 512 bytes.
        etc1_decode_image(blocks.data(), out.data(), size, size, 2, size * 2);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * size * size);
}

void BM_RenderLabel(benchmark::State& state)
{
    // Arg 0 renders plain. Arg 1 turns on both the shadow and the stroke through the same flag.
    const bool decorated = state.range(0) != 0;
    for (auto _ : state) {
        // A fresh image each iteration means every pass renders the whole label, as a change of
        // text does.
        CCImage* image = new CCImage();
        bool ok = image->initWithStringShadowStroke("欢迎来到游戏世界，勇士！Lv.25", 240, 0, CCImage::kAlignCenter,
                                                    "simhei", 24, 1, 1, 1, decorated, 2, -2, 1, 2, decorated, 0,
                                                    0, 0, 1.5f);
        benchmark::DoNotOptimize(ok);
        image->release();
    }
}

} // namespace

BENCHMARK(BM_DecodePNG);
BENCHMARK(BM_DecodeJPEG);
BENCHMARK(BM_DecodeETC1ToRGB565);
BENCHMARK(BM_RenderLabel)->Arg(0)->Arg(1);

BENCHMARK_MAIN();
