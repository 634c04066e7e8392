// TMX reading: any map text gives a description whose layers hold all the
// tiles their size promises (or none), or a refusal. Inputs that do not start
// with "<" are tile data: the first four bytes choose the compression, the
// layer size and the orientation, and the rest, base64-encoded, becomes the
// data of one layer, so that the base64, gzip and zlib paths are explored
// directly.
// fuzz-max-len: 262144
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/CCArray.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/tilemap_parallax_nodes/CCTMXXMLParser.h"
#include "tests/support/TMXWriter.h"

using namespace engine;

namespace {

// Reads every tile of every layer, so that a layer whose array is shorter
// than its size shows up under the sanitizers, and the tile rectangles of
// some.
uint32_t walk(CCTMXMapInfo* info)
{
    uint32_t sum = 0;
    CCObject* item = nullptr;
    CCARRAY_FOREACH(info->getLayers(), item)
    {
        CCTMXLayerInfo* layer = static_cast<CCTMXLayerInfo*>(item);
        if (layer->m_pTiles == nullptr) {
            continue;
        }
        const size_t cells = size_t(layer->m_tLayerSize.width) * size_t(layer->m_tLayerSize.height);
        for (size_t i = 0; i < cells; ++i) {
            const uint32_t gid = layer->m_pTiles[i];
            sum += gid;
            // Rectangles for the first cells and the last: a layer may hold
            // millions.
            if (i >= 4096 && i + 1 != cells) {
                continue;
            }
            CCObject* set = nullptr;
            CCARRAY_FOREACH(info->getTilesets(), set)
            {
                CCTMXTilesetInfo* tileset = static_cast<CCTMXTilesetInfo*>(set);
                tileset->m_tImageSize = CCSize(static_cast<float>(i % 97), 64);
                // Any GID gives a whole tile's rectangle; where it lies may
                // be beyond any number a coordinate converts to.
                const CCRect rect = tileset->rectForGID(gid);
                if (rect.size.width != tileset->m_tTileSize.width || rect.size.height != tileset->m_tTileSize.height)
                    __builtin_trap();
                sum += rect.origin.y > 0 ? 1 : 0;
            }
        }
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    CCPoolManager::sharedPoolManager()->push();
    if (size > 0 && data[0] == '<') {
        const std::string text(reinterpret_cast<const char*>(data), size);
        if (CCTMXMapInfo* info = CCTMXMapInfo::formatWithXML(text.c_str(), "/nonexistent-fuzz-resources")) {
            (void)walk(info);
        }
    } else if (size >= 4) {
        const char* compressions[] = {"", " compression=\"gzip\"", " compression=\"zlib\""};
        const char* orientations[] = {"orthogonal", "isometric", "hexagonal"};
        const int width = 1 + data[1] % 16;
        const int height = 1 + data[2] % 16;
        const tmxwriter::Bytes payload(data + 4, data + size);
        const std::string text =
            std::string("<map orientation=\"") + orientations[data[3] % 3] + "\" width=\"" + std::to_string(width) +
            "\" height=\"" + std::to_string(height) + "\" tilewidth=\"16\" tileheight=\"16\">" +
            "<tileset firstgid=\"1\" name=\"a\" tilewidth=\"16\" tileheight=\"16\" spacing=\"1\" margin=\"2\"/>" +
            "<tileset firstgid=\"9\" name=\"b\" tilewidth=\"16\" tileheight=\"16\"/>" + "<layer name=\"l\" width=\"" +
            std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"><data encoding=\"base64\"" +
            compressions[data[0] % 3] + ">" + tmxwriter::base64(payload) + "</data></layer></map>";
        CCTMXMapInfo* info = CCTMXMapInfo::formatWithXML(text.c_str(), "");
        if (info == nullptr)
            __builtin_trap();
        CCTMXLayerInfo* layer = static_cast<CCTMXLayerInfo*>(info->getLayers()->objectAtIndex(0));
        const size_t needed = size_t(width) * size_t(height) * 4;
        if (data[0] % 3 == 0) {
            // Uncompressed: the tiles are there exactly when the data is long
            // enough, and they are the data's little-endian words.
            if ((layer->m_pTiles != nullptr) != (payload.size() >= needed))
                __builtin_trap();
            for (size_t i = 0; layer->m_pTiles && i < needed / 4; ++i) {
                const uint32_t expected = payload[i * 4] | payload[i * 4 + 1] << 8 | payload[i * 4 + 2] << 16 |
                                          static_cast<uint32_t>(payload[i * 4 + 3]) << 24;
                if (layer->m_pTiles[i] != expected)
                    __builtin_trap();
            }
        }
        (void)walk(info);
    }
    CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
