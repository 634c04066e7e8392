#include "Classes/scene/hoverlayer/Crc32AndDirectories.h"

#include <dirent.h>
#include <sys/stat.h>
#include <zlib.h>

#include <map>

namespace {

// The byte table, and seven more that let the checksum take eight bytes a
// step (each table k gives the effect of a byte followed by k zero bytes).
struct Crc32Table {
    uint32_t entries[256];
    uint32_t wide[8][256];
    Crc32Table()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            entries[i] = c;
            wide[0][i] = c;
        }
        for (int k = 1; k < 8; ++k)
            for (uint32_t i = 0; i < 256; ++i)
                wide[k][i] = (wide[k - 1][i] >> 8) ^ entries[wide[k - 1][i] & 0xFF];
    }
};

const Crc32Table& crcTables()
{
    static const Crc32Table table;
    return table;
}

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
    return crcTables().entries;
}

unsigned int Crc32Append(unsigned int crc, void const* data, size_t length)
{
    const Crc32Table& t = crcTables();
    const unsigned char* p = static_cast<const unsigned char*>(data);
    if (!p) return crc;
    uint32_t c = crc;
    while (length >= 8) {
        const uint32_t lo = c ^ (static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                 static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
        c = t.wide[7][lo & 0xFF] ^ t.wide[6][(lo >> 8) & 0xFF] ^ t.wide[5][(lo >> 16) & 0xFF] ^ t.wide[4][lo >> 24] ^
            t.wide[3][p[4]] ^ t.wide[2][p[5]] ^ t.wide[1][p[6]] ^ t.wide[0][p[7]];
        p += 8;
        length -= 8;
    }
    while (length-- > 0)
        c = t.entries[(c ^ *p++) & 0xFF] ^ (c >> 8);
    return c;
}

unsigned int Crc32FromZlibCrc(uint32_t zlibCrc, uint64_t length)
{
    // zlib inverts the register before and after; the difference that makes
    // over length bytes does not depend on the bytes: it is zlib's CRC of
    // length zero bytes, the start value ~0 carried through them, inverted.
    // crc32_combine carries a value through zero bytes in a few steps.
    const uint32_t zeros = ~static_cast<uint32_t>(crc32_combine(0xFFFFFFFFul, 0, static_cast<z_off_t>(length)));
    return zlibCrc ^ zeros;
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
