// External TMX tile sets: a map names a tile set file, and the input is that
// file. Whatever it holds, the map reads with the sets the file gave (each
// with a first GID and a whole tile for every GID) or without them, and a set
// file that names another set file is not followed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/CCArray.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/platform/CCCommon.h"
#include "engine/tilemap_parallax_nodes/CCTMXXMLParser.h"

using namespace engine;

namespace {

void quietLog(const char*) {}

const std::string& folder()
{
    static const std::string path = [] {
        const std::string dir = "/tmp/fuzz-tmx-tileset-" + std::to_string(getpid());
        ::mkdir(dir.c_str(), 0700);
        return dir;
    }();
    return path;
}

const char kMap[] =
    "<map version=\"1.0\" orientation=\"orthogonal\" width=\"2\" height=\"2\" tilewidth=\"16\" tileheight=\"16\">"
    "<tileset firstgid=\"1\" source=\"set.tsx\"/>"
    "<tileset firstgid=\"200\" name=\"inline\" tilewidth=\"16\" tileheight=\"16\"/>"
    "<layer name=\"l\" width=\"2\" height=\"2\"><data encoding=\"base64\">AQAAAAIAAAADAAAAyAAAAA==</data></layer>"
    "</map>";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    CCLogSetHook(quietLog);
    FILE* file = std::fopen((folder() + "/set.tsx").c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    CCPoolManager::sharedPoolManager()->push();
    CCTMXMapInfo* info = CCTMXMapInfo::formatWithXML(kMap, folder().c_str());
    // The map itself is sound: whatever the set file did, the map reads and
    // keeps its inline set and its layer.
    if (info == nullptr || info->getTilesets() == nullptr || info->getTilesets()->count() == 0 ||
        info->getLayers() == nullptr || info->getLayers()->count() != 1)
        __builtin_trap();
    CCObject* item = nullptr;
    CCARRAY_FOREACH(info->getTilesets(), item)
    {
        CCTMXTilesetInfo* tileset = static_cast<CCTMXTilesetInfo*>(item);
        for (uint32_t gid : {1u, 2u, 3u, 200u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
            const CCRect rect = tileset->rectForGID(gid);
            if (rect.size.width != tileset->m_tTileSize.width || rect.size.height != tileset->m_tTileSize.height)
                __builtin_trap();
        }
    }
    CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
