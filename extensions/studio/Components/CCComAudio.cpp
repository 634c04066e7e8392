/*
 * Keeps a file path and a loop flag for a sound described in a scene file; serialize fills both
 * from the entry and picks the loop rule by class name. Playback, volume and effect calls ignore
 * their arguments, while preloadBackgroundMusic and preloadEffect only record the path and turn
 * looping off. The queries return fixed values: playing and will-play report true, both volumes
 * report 0, and effect ids are 0.
 */
#include "extensions/studio/Components/CCComAudio.h"

#include <cstring>

#include "extensions/studio/Components/ComponentEntry.h"
#include "extensions/studio/Json/DictionaryHelper.h"

namespace engine {
namespace extension {

// Pairs the name "CCComAudio" with createInstance in a static type record for ObjectFactory.
ObjectFactory::TInfo CCComAudio::Type("CCComAudio", &CCComAudio::createInstance);

CCComAudio::CCComAudio() : m_bLoop(false)
{
    m_strName = "CCComAudio";
}

CCComAudio::~CCComAudio() {}

CCComAudio* CCComAudio::create()
{
    CCComAudio* audio = new CCComAudio();
    audio->init();
    audio->autorelease();
    return audio;
}

CCObject* CCComAudio::createInstance()
{
    return create();
}

bool CCComAudio::init()
{
    return true;
}

void CCComAudio::onEnter() {}

void CCComAudio::onExit() {}

bool CCComAudio::isEnabled() const
{
    return m_bEnabled;
}

void CCComAudio::setEnabled(bool b)
{
    m_bEnabled = b;
}

bool CCComAudio::serialize(void* r)
{
    if (!r) {
        return false;
    }
    const JsonValue& entry = *static_cast<const JsonValue*>(r);
    DictionaryHelper* helper = DictionaryHelper::shareHelper();
    const char* className = readComponentClass(this, entry);
    std::string fullPath;
    // The class name is checked first, so the local file is not read for an entry without one.
    if (!className || !readComponentLocalFile(entry, fullPath)) {
        return false;
    }
    // Any non-zero "loop" turns looping on; for example, 2 gives true.
    if (std::strcmp(className, "CCBackgroundAudio") == 0) {
        setFile(fullPath.c_str());
        setLoop(helper->getIntValue_json(entry, "loop") != 0);
        return true;
    }
    if (std::strcmp(className, "CCComAudio") == 0) {
        setFile(fullPath.c_str());
        // Looping is cleared here, so a component that serializes a second entry loses an earlier
        // loop setting.
        setLoop(false);
        return true;
    }
    // Other class names return before setFile, so the path and the loop flag keep their earlier
    // values.
    return false;
}

void CCComAudio::end() {}

void CCComAudio::preloadBackgroundMusic(const char* pszFilePath)
{
    setFile(pszFilePath);
    setLoop(false);
}

void CCComAudio::playBackgroundMusic(const char* pszFilePath, bool bLoop)
{
    (void)pszFilePath;
    (void)bLoop;
}

void CCComAudio::playBackgroundMusic(const char* pszFilePath)
{
    (void)pszFilePath;
}

void CCComAudio::playBackgroundMusic() {}

void CCComAudio::stopBackgroundMusic(bool bReleaseData)
{
    (void)bReleaseData;
}

void CCComAudio::stopBackgroundMusic() {}

void CCComAudio::pauseBackgroundMusic() {}

void CCComAudio::resumeBackgroundMusic() {}

void CCComAudio::rewindBackgroundMusic() {}

bool CCComAudio::willPlayBackgroundMusic()
{
    // Constant; it does not depend on the path or on any earlier call.
    return true;
}

bool CCComAudio::isBackgroundMusicPlaying()
{
    // Constant true, even though nothing ever plays.
    return true;
}

float CCComAudio::getBackgroundMusicVolume()
{
    return 0;
}

void CCComAudio::setBackgroundMusicVolume(float volume)
{
    (void)volume;
}

float CCComAudio::getEffectsVolume()
{
    return 0;
}

void CCComAudio::setEffectsVolume(float volume)
{
    (void)volume;
}

unsigned int CCComAudio::playEffect(const char* pszFilePath, bool bLoop)
{
    (void)pszFilePath;
    (void)bLoop;
    // Each playEffect overload returns 0, so pause, resume and stop calls given its id have no
    // effect.
    return 0;
}

unsigned int CCComAudio::playEffect(const char* pszFilePath)
{
    (void)pszFilePath;
    return 0;
}

unsigned int CCComAudio::playEffect()
{
    return 0;
}

void CCComAudio::pauseEffect(unsigned int nSoundId)
{
    (void)nSoundId;
}

void CCComAudio::pauseAllEffects() {}

void CCComAudio::resumeEffect(unsigned int nSoundId)
{
    (void)nSoundId;
}

void CCComAudio::resumeAllEffects() {}

void CCComAudio::stopEffect(unsigned int nSoundId)
{
    (void)nSoundId;
}

void CCComAudio::stopAllEffects() {}

void CCComAudio::preloadEffect(const char* pszFilePath)
{
    // Same as preloadBackgroundMusic: the effect path replaces the single stored file.
    setFile(pszFilePath);
    setLoop(false);
}

void CCComAudio::unloadEffect(const char* pszFilePath)
{
    (void)pszFilePath;
}

void CCComAudio::setFile(const char* pszFilePath)
{
    // Null becomes an empty string, so getFile never returns null.
    m_strFilePath = pszFilePath ? pszFilePath : "";
}

const char* CCComAudio::getFile()
{
    // The pointer stays valid only until the next setFile replaces the string.
    return m_strFilePath.c_str();
}

void CCComAudio::setLoop(bool bLoop)
{
    // Plain flag; nothing plays, so a change has no effect until the flag is read again.
    m_bLoop = bLoop;
}

bool CCComAudio::isLoop()
{
    return m_bLoop;
}

} // namespace extension
} // namespace engine
