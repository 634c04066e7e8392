// Tile maps: the load time of a 256 x 256 map with three zlib-compressed
// layers (read, decoded, inflated and built into quads) and the per-frame cost
// of drawing it, on the director of a hidden 960x640 window.
//
// Each is compared, in the same run, with the least work that gets the same
// result: for the load, tinyxml2's parse of the text with base64 decoding and
// zlib inflation of the three layers (the GIDs, without any node); for the
// frame, three bare texture atlases holding the same quads, drawn with the
// same program and blend function.
//
// One draw call holds at most 16384 quads (16-bit indices), so every layer
// fills a quarter of its 65536 cells: 16384 tiles a layer, 49152 in all.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <tinyxml2.h>
#include <zlib.h>

#include "engine/CCDirector.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/linux/CCGLWindow.h"
#include "engine/platform/linux/CCHeapSettings.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/support/base64.h"
#include "engine/textures/CCTextureAtlas.h"
#include "engine/tilemap_parallax_nodes/CCTMXLayer.h"
#include "engine/tilemap_parallax_nodes/CCTMXTiledMap.h"
#include "tests/support/TMXWriter.h"

using namespace engine;

namespace {

const int kSide = 256;
const int kLayers = 3;
const int kTilesPerLayer = kSide * kSide / 4;

// A folder for the tile image, removed at exit.
const std::string& folder()
{
    static const std::string path = [] {
        char pattern[] = "/tmp/bench_tile_map.XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) {
            std::fprintf(stderr, "bench_tile_map: no temporary folder\n");
            std::exit(1);
        }
        return std::string(made) + "/";
    }();
    return path;
}

void removeFolder()
{
    std::remove((folder() + "tiles.png").c_str());
    std::remove(folder().c_str());
}

// 256 tiles of 16 x 16 in a 256 x 256 image, each a colour of its own.
bool writeTileImage()
{
    std::vector<unsigned char> pixels(size_t(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            unsigned char* p = &pixels[(size_t(y) * kSide + x) * 4];
            const int tile = (y / 16) * 16 + x / 16;
            p[0] = static_cast<unsigned char>(tile * 37);
            p[1] = static_cast<unsigned char>(tile * 91 + x);
            p[2] = static_cast<unsigned char>(tile * 13 + y);
            p[3] = 255;
        }
    }
    CCImage* image = new CCImage();
    const bool ok = image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()), CCImage::kFmtRawData,
                                             kSide, kSide, 8) &&
                    image->saveToFile((folder() + "tiles.png").c_str(), false);
    image->release();
    std::atexit(removeFolder);
    return ok;
}

// The map text: layer l fills the cells whose index is l modulo 4, with
// varied tiles and flags.
const std::string& mapText()
{
    static const std::string text = [] {
        std::string body = "<?xml version=\"1.0\"?>\n<map version=\"1.0\" orientation=\"orthogonal\" width=\"256\" "
                           "height=\"256\" tilewidth=\"16\" tileheight=\"16\">\n"
                           " <tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" tileheight=\"16\">"
                           "<image source=\"tiles.png\" width=\"256\" height=\"256\"/></tileset>\n";
        for (int l = 0; l < kLayers; ++l) {
            std::vector<uint32_t> gids(size_t(kSide) * kSide, 0);
            for (size_t i = static_cast<size_t>(l); i < gids.size(); i += 4) {
                gids[i] = (1 + static_cast<uint32_t>((i * 7 + l) % 256)) | (i % 29 == 0 ? 0x80000000u : 0);
            }
            body += " <layer name=\"l" + std::to_string(l) + "\" width=\"256\" height=\"256\">\n  " +
                    tmxwriter::dataElement(gids, "zlib") + "\n </layer>\n";
        }
        return body + "</map>\n";
    }();
    return text;
}

bool setUpDirector()
{
    static bool ready = [] {
        engine::keepHeapBetweenFrames();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (!CCGLWindow::create("tile map benchmark", 960, 640, false)) {
            return false;
        }
        CCEGLView* view = CCEGLView::sharedOpenGLView();
        view->setDesignResolutionSize(960, 640, kResolutionShowAll);
        CCDirector::sharedDirector()->setOpenGLView(view);
        return writeTileImage();
    }();
    return ready;
}

// The baseline load: the XML parsed, each layer's text decoded and
// inflated into its GIDs.
size_t loadGidsOnly(std::vector<std::vector<uint32_t>>* layers)
{
    tinyxml2::XMLDocument document;
    const std::string& text = mapText();
    if (document.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS) {
        return 0;
    }
    size_t tiles = 0;
    layers->clear();
    for (tinyxml2::XMLElement* layer = document.RootElement()->FirstChildElement("layer"); layer;
         layer = layer->NextSiblingElement("layer")) {
        const char* data = layer->FirstChildElement("data")->GetText();
        unsigned char* decoded = nullptr;
        const int length =
            base64Decode(reinterpret_cast<unsigned char*>(const_cast<char*>(data)),
                         static_cast<unsigned int>(std::strlen(data)), &decoded);
        std::vector<uint32_t> gids(size_t(kSide) * kSide);
        uLongf size = static_cast<uLongf>(gids.size() * 4);
        if (decoded == nullptr ||
            uncompress(reinterpret_cast<Bytef*>(gids.data()), &size, decoded, static_cast<uLong>(length)) != Z_OK) {
            delete[] decoded;
            return 0;
        }
        delete[] decoded;
        for (uint32_t g : gids) {
            tiles += g != 0;
        }
        layers->push_back(std::move(gids));
    }
    return tiles;
}

void BM_MapLoad(benchmark::State& state)
{
    if (!setUpDirector()) {
        state.SkipWithError("no GL window");
        return;
    }
    size_t quads = 0;
    for (auto _ : state) {
        CCTMXTiledMap* map = CCTMXTiledMap::createWithXML(mapText().c_str(), folder().c_str());
        if (map == nullptr || map->getChildrenCount() != kLayers) {
            state.SkipWithError("the map did not load");
            return;
        }
        quads = 0;
        for (int l = 0; l < kLayers; ++l) {
            quads += static_cast<CCTMXLayer*>(map->getChildByTag(l))->getTextureAtlas()->getTotalQuads();
        }
        CCPoolManager::sharedPoolManager()->pop();
    }
    state.counters["quads"] = static_cast<double>(quads);
    state.SetItemsProcessed(state.iterations() * kLayers * kTilesPerLayer);
}
BENCHMARK(BM_MapLoad)->Unit(benchmark::kMillisecond);

void BM_MapLoadBaseline(benchmark::State& state)
{
    std::vector<std::vector<uint32_t>> layers;
    for (auto _ : state) {
        if (loadGidsOnly(&layers) != size_t(kLayers) * kTilesPerLayer) {
            state.SkipWithError("the baseline could not read the map");
            return;
        }
        benchmark::DoNotOptimize(layers.data());
    }
    state.SetItemsProcessed(state.iterations() * kLayers * kTilesPerLayer);
}
BENCHMARK(BM_MapLoadBaseline)->Unit(benchmark::kMillisecond);

// One frame: clear, draw, and wait for the GPU (Mesa's software renderer
// here), so that the drawing itself is counted.
void BM_MapDrawFrame(benchmark::State& state)
{
    if (!setUpDirector()) {
        state.SkipWithError("no GL window");
        return;
    }
    CCTMXTiledMap* map = CCTMXTiledMap::createWithXML(mapText().c_str(), folder().c_str());
    if (map == nullptr) {
        state.SkipWithError("the map did not load");
        return;
    }
    map->retain();
    CCPoolManager::sharedPoolManager()->pop();
    map->visit();  // the first frame uploads the quads
    CC_GL(Finish)();
    for (auto _ : state) {
        CC_GL(Clear)(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        map->visit();
        CC_GL(Finish)();
    }
    state.SetItemsProcessed(state.iterations() * kLayers * kTilesPerLayer);
    map->release();
}
BENCHMARK(BM_MapDrawFrame)->Unit(benchmark::kMicrosecond);

void BM_MapDrawFrameBaseline(benchmark::State& state)
{
    if (!setUpDirector()) {
        state.SkipWithError("no GL window");
        return;
    }
    CCTMXTiledMap* map = CCTMXTiledMap::createWithXML(mapText().c_str(), folder().c_str());
    if (map == nullptr) {
        state.SkipWithError("the map did not load");
        return;
    }
    // The same quads in bare atlases.
    std::vector<CCTextureAtlas*> atlases;
    CCTMXLayer* first = static_cast<CCTMXLayer*>(map->getChildByTag(0));
    CCGLProgram* program = first->getShaderProgram();
    const ccBlendFunc blend = first->getBlendFunc();
    for (int l = 0; l < kLayers; ++l) {
        CCTextureAtlas* source = static_cast<CCTMXLayer*>(map->getChildByTag(l))->getTextureAtlas();
        CCTextureAtlas* atlas = new CCTextureAtlas();
        atlas->initWithTexture(source->getTexture(), source->getTotalQuads());
        for (unsigned int i = 0; i < source->getTotalQuads(); ++i) {
            atlas->updateQuad(&source->getQuads()[i], i);
        }
        atlases.push_back(atlas);
    }
    CCPoolManager::sharedPoolManager()->pop();
    auto frame = [&] {
        for (CCTextureAtlas* atlas : atlases) {
            program->use();
            program->setUniformsForBuiltins();
            ccGLBlendFunc(blend.src, blend.dst);
            atlas->drawQuads();
        }
    };
    frame();
    CC_GL(Finish)();
    for (auto _ : state) {
        CC_GL(Clear)(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        frame();
        CC_GL(Finish)();
    }
    state.SetItemsProcessed(state.iterations() * kLayers * kTilesPerLayer);
    for (CCTextureAtlas* atlas : atlases) {
        atlas->release();
    }
}
BENCHMARK(BM_MapDrawFrameBaseline)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
