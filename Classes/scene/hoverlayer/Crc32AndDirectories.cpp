#include "Classes/scene/hoverlayer/Crc32AndDirectories.h"

#include <dirent.h>
#include <sys/stat.h>

#include <map>

namespace {

struct Crc32Table {
    uint32_t entries[256];
    Crc32Table()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            entries[i] = c;
        }
    }
};

// The created-directory cache: directory path -> whether it exists.
std::map<std::string, bool>& directoryCache()
{
    static std::map<std::string, bool> cache;
    return cache;
}

bool ensureDirectory(const std::string& dir)
{
    std::map<std::string, bool>& cache = directoryCache();
    auto it = cache.find(dir);
    if (it != cache.end()) return it->second;
    bool exists;
    if (DIR* d = opendir(dir.c_str())) {
        closedir(d);
        exists = true;
    } else {
        exists = mkdir(dir.c_str(), 0775) == 0;
    }
    cache[dir] = exists;
    return exists;
}

} // namespace

const uint32_t* getCrc32Table()
{
    static const Crc32Table table;
    return table.entries;
}

unsigned int Crc32Append(unsigned int crc, void const* data, size_t length)
{
    const uint32_t* table = getCrc32Table();
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < length; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

unsigned int GetCrc32(void const* data, int length)
{
    if (!data || length <= 0) return 0;
    return Crc32Append(0, data, static_cast<size_t>(length));
}

bool mkdirEx(std::string const& path, unsigned long start, bool isFile)
{
    bool handled = false;
    bool answer = false;
    for (size_t p = start + 1; p < path.size(); ++p) {
        if (path[p] != '/' && path[p] != '\\') continue;
        answer = ensureDirectory(path.substr(0, p));
        handled = true;
    }
    if (!isFile && !path.empty()) {
        answer = ensureDirectory(path);
        handled = true;
    }
    return handled && answer;
}

void mkdirExForget()
{
    directoryCache().clear();
}
