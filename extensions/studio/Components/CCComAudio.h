#pragma once

// A component that describes a sound (a file and whether it loops). It plays
// nothing: the playing operations are accepted and do nothing.

#include <string>

#include "engine/support/component/CCComponent.h"
#include "extensions/studio/Trigger/ObjectFactory.h"

namespace engine {
namespace extension {

class CCComAudio : public CCComponent {
public:
    CCComAudio();
    ~CCComAudio() override;

    static CCComAudio* create();
    static CCObject* createInstance();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    bool isEnabled() const override;
    void setEnabled(bool b) override;
    // A "CCBackgroundAudio" entry (looping when its "loop" is non-zero) or a
    // "CCComAudio" entry, each with "fileData" of resource type 0 and a
    // "path"; false for anything else.
    bool serialize(void* r) override;

    void end();
    void preloadBackgroundMusic(const char* pszFilePath);
    void playBackgroundMusic(const char* pszFilePath, bool bLoop);
    void playBackgroundMusic(const char* pszFilePath);
    void playBackgroundMusic();
    void stopBackgroundMusic(bool bReleaseData);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool willPlayBackgroundMusic();
    bool isBackgroundMusicPlaying();
    float getBackgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);
    float getEffectsVolume();
    void setEffectsVolume(float volume);
    unsigned int playEffect(const char* pszFilePath, bool bLoop);
    unsigned int playEffect(const char* pszFilePath);
    unsigned int playEffect();
    void pauseEffect(unsigned int nSoundId);
    void pauseAllEffects();
    void resumeEffect(unsigned int nSoundId);
    void resumeAllEffects();
    void stopEffect(unsigned int nSoundId);
    void stopAllEffects();
    void preloadEffect(const char* pszFilePath);
    void unloadEffect(const char* pszFilePath);
    void setFile(const char* pszFilePath);
    const char* getFile();
    void setLoop(bool bLoop);
    bool isLoop();

    static ObjectFactory::TInfo Type;

private:
    std::string m_strFilePath;
    bool m_bLoop;
};

} // namespace extension
} // namespace engine
