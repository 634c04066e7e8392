// Default services of the audio player.
//
// They stand in for the sound table, the player data and the director
// until the game installs those (InstallGameDataServices):
//   - sound lookup: the sound table has no rows, so no key is known;
//   - sound switch: on;  statistics display: off.
// Files are read through the file utilities, and the search path of a
// playback call is added to theirs for the length of the call.
// Each default is one small function below; wiring a service to its real
// owner means replacing that function's body.
#include "Classes/utility/AudioServices.h"

#include "engine/platform/CCFileUtils.h"

namespace {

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

bool defaultReadFile(const char* path, std::vector<unsigned char>& data)
{
    if (!path || !*path)
        return false;
    unsigned long size = 0;
    unsigned char* bytes = engine::CCFileUtils::sharedFileUtils()->getFileData(path, "rb", &size);
    if (!bytes)
        return false;
    data.assign(bytes, bytes + size);
    delete[] bytes;
    return true;
}

void defaultPushSearchPath(const char* path)
{
    engine::CCFileUtils::sharedFileUtils()->addSearchPath(path);
}

void defaultPopSearchPath(const char* path)
{
    engine::CCFileUtils::sharedFileUtils()->removeSearchPath(path);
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
}

AudioSearchPathScope::AudioSearchPathScope(const char* path) : m_path(path ? path : "")
{
    getAudioServices().pushSearchPath(m_path.c_str());
}

AudioSearchPathScope::~AudioSearchPathScope()
{
    getAudioServices().popSearchPath(m_path.c_str());
}
