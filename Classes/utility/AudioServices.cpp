// Default services of the audio player.
//
// Until the sound table, the player data, the director and the file
// utilities are part of the client, these stand in for them:
//   - sound lookup: the sound table has no rows, so no key is known;
//   - sound switch: on;  statistics display: off;
//   - files: read from the file system, a relative name first under the
//     search paths added through pushSearchPath (last added first), then as
//     given.
// Each default is one small function below; wiring a service to its real
// owner means replacing that function's body.
#include "Classes/utility/AudioServices.h"

#include <cstdio>
#include <iterator>

namespace {

std::vector<std::string>& searchPaths()
{
    static std::vector<std::string> paths;
    return paths;
}

bool defaultGetAudioFileName(const std::string&, const char*&, bool&)
{
    return false;
}

bool defaultIsSoundOn()
{
    return true;
}

bool defaultIsDisplayStats()
{
    return false;
}

bool readWholeFile(const std::string& path, std::vector<unsigned char>& data)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::vector<unsigned char> bytes;
    unsigned char chunk[16384];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (ok)
        data.swap(bytes);
    return ok;
}

bool defaultReadFile(const char* path, std::vector<unsigned char>& data)
{
    if (!path || !*path)
        return false;
    if (path[0] != '/') {
        const auto& paths = searchPaths();
        for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
            if (readWholeFile(*it + "/" + path, data))
                return true;
        }
    }
    return readWholeFile(path, data);
}

void defaultPushSearchPath(const char* path)
{
    searchPaths().emplace_back(path ? path : "");
}

void defaultPopSearchPath(const char* path)
{
    auto& paths = searchPaths();
    std::string p = path ? path : "";
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
        if (*it == p) {
            paths.erase(std::next(it).base());
            return;
        }
    }
}

const AudioServices kDefaults = {
    defaultGetAudioFileName, defaultIsSoundOn, defaultIsDisplayStats,
    defaultReadFile,         defaultPushSearchPath, defaultPopSearchPath,
};

AudioServices& current()
{
    static AudioServices services = kDefaults;
    return services;
}

} // namespace

const AudioServices& getAudioServices()
{
    return current();
}

void setAudioServices(const AudioServices& s)
{
    AudioServices& c = current();
    c.getAudioFileName = s.getAudioFileName ? s.getAudioFileName : kDefaults.getAudioFileName;
    c.isSoundOn = s.isSoundOn ? s.isSoundOn : kDefaults.isSoundOn;
    c.isDisplayStats = s.isDisplayStats ? s.isDisplayStats : kDefaults.isDisplayStats;
    c.readFile = s.readFile ? s.readFile : kDefaults.readFile;
    c.pushSearchPath = s.pushSearchPath ? s.pushSearchPath : kDefaults.pushSearchPath;
    c.popSearchPath = s.popSearchPath ? s.popSearchPath : kDefaults.popSearchPath;
}

void resetAudioServices()
{
    current() = kDefaults;
    searchPaths().clear();
}

AudioSearchPathScope::AudioSearchPathScope(const char* path) : m_path(path ? path : "")
{
    getAudioServices().pushSearchPath(m_path.c_str());
}

AudioSearchPathScope::~AudioSearchPathScope()
{
    getAudioServices().popSearchPath(m_path.c_str());
}
