#pragma once

// The registry armatures are built from: armature, animation and texture
// records by name, what each configuration file brought in (so the file can
// be unloaded), and the entry point for loading files, synchronously or on
// the loader thread. Main thread only; the loader thread never touches it
// (what it parses is registered here by the main thread).

#include <map>
#include <string>
#include <vector>

#include "engine/base/CCDictionary.h"
#include "extensions/studio/armature/datas/CCDatas.h"

namespace engine {
namespace extension {

// What one configuration file brought in. Names may repeat.
struct CCRelativeData {
    std::vector<std::string> plistFiles;
    std::vector<std::string> armatures;
    std::vector<std::string> animations;
    std::vector<std::string> textures;
};

class CCArmatureDataManager : public CCObject {
public:
    static CCArmatureDataManager* sharedArmatureDataManager();
    // Purges the sprite-sheet helper and the reader, then destroys the
    // manager; the next sharedArmatureDataManager starts empty.
    static void purge();

    CCArmatureDataManager() = default;
    ~CCArmatureDataManager() override;
    CCArmatureDataManager(const CCArmatureDataManager&) = delete;
    CCArmatureDataManager& operator=(const CCArmatureDataManager&) = delete;

    virtual bool init();

    // Reads the file once; the sprite sheets a JSON file names are loaded
    // with it.
    void addArmatureFileInfo(const char* configFilePath);
    // Reads the file once, then loads the given sprite sheet (on every call).
    void addArmatureFileInfo(const char* imagePath, const char* plistPath, const char* configFilePath);
    // Queue the file for the loader thread. The selector is called on the
    // target, on the main thread, with the fraction of the batch finished.
    void addArmatureFileInfoAsync(const char* configFilePath, CCObject* target, SEL_SCHEDULE selector);
    void addArmatureFileInfoAsync(const char* imagePath, const char* plistPath, const char* configFilePath,
                                  CCObject* target, SEL_SCHEDULE selector);

    // Unloads the file's armatures, animations, textures and sprite frames
    // (by name: a name another file registered again goes too) and lets the
    // file be read again.
    virtual void removeArmatureFileInfo(const char* configFilePath);

    void addArmatureData(const char* id, CCArmatureData* armatureData, const char* configFilePath = "");
    CCArmatureData* getArmatureData(const char* id);
    void removeArmatureData(const char* id);

    void addAnimationData(const char* id, CCAnimationData* animationData, const char* configFilePath = "");
    CCAnimationData* getAnimationData(const char* id);
    void removeAnimationData(const char* id);

    void addTextureData(const char* id, CCTextureData* textureData, const char* configFilePath = "");
    CCTextureData* getTextureData(const char* id);
    void removeTextureData(const char* id);

    // Records the property list under the file, then loads the sheet.
    void addSpriteFrameFromFile(const char* plistPath, const char* imagePath, const char* configFilePath = "");

    bool isAutoLoadSpriteFile() const { return m_autoLoadSpriteFile; }

    // An existing record keeps its lists.
    void addRelativeData(const std::string& configFilePath);
    // Created empty when missing.
    CCRelativeData* getRelativeData(const std::string& configFilePath);
    const std::map<std::string, CCRelativeData>& getAllRelativeData() const { return m_relativeDatas; }

    CCDictionary* getArmatureDatas() const { return m_armatureDatas; }
    CCDictionary* getAnimationDatas() const { return m_animationDatas; }
    CCDictionary* getTextureDatas() const { return m_textureDatas; }

private:
    CCDictionary* m_armatureDatas = nullptr;
    CCDictionary* m_animationDatas = nullptr;
    CCDictionary* m_textureDatas = nullptr;
    bool m_autoLoadSpriteFile = false;
    std::map<std::string, CCRelativeData> m_relativeDatas;
};

} // namespace extension
} // namespace engine
