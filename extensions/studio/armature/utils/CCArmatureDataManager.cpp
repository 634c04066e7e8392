/*
 * Holds the process-wide registry of armature, animation and texture records keyed by name. For
 * each configuration file path it also keeps the names and sprite-sheet property lists that file
 * registered. The add*FileInfo calls create the file's entry, set the sprite-loading flag and hand
 * the file to the data reader, either at once or queued. removeArmatureFileInfo walks that entry
 * to unregister each name and sheet, then makes both the manager and the reader forget the file.
 * Null ids and paths count as empty strings, so records added without a file all land in the entry
 * for the empty path.
 */
#include "extensions/studio/armature/utils/CCArmatureDataManager.h"

#include "extensions/studio/armature/utils/CCDataReaderHelper.h"
#include "extensions/studio/armature/utils/CCSpriteFrameCacheHelper.h"

namespace engine {
namespace extension {

namespace {

// Created on first use by sharedArmatureDataManager; purge releases it and sets it back to null.
CCArmatureDataManager* s_sharedArmatureDataManager = nullptr;

std::string text(const char* s)
{
    return s ? std::string(s) : std::string();
}

} // namespace

CCArmatureDataManager* CCArmatureDataManager::sharedArmatureDataManager()
{
    if (!s_sharedArmatureDataManager) {
        s_sharedArmatureDataManager = new CCArmatureDataManager();
        s_sharedArmatureDataManager->init();
    }
    return s_sharedArmatureDataManager;
}

void CCArmatureDataManager::purge()
{
    CCSpriteFrameCacheHelper::purge();
    CCDataReaderHelper::purge();
    if (s_sharedArmatureDataManager) {
        // Releasing the manager runs its destructor, which empties and releases the three
        // dictionaries.
        s_sharedArmatureDataManager->release();
        s_sharedArmatureDataManager = nullptr;
    }
}

CCArmatureDataManager::~CCArmatureDataManager()
{
    // A dictionary is null only when init never ran, hence the check.
    for (CCDictionary* registry : {m_animationDatas, m_armatureDatas, m_textureDatas}) {
        if (registry) {
            registry->removeAllObjects();
            registry->release();
        }
    }
    m_relativeDatas.clear();
}

bool CCArmatureDataManager::init()
{
    m_armatureDatas = new CCDictionary();
    m_animationDatas = new CCDictionary();
    m_textureDatas = new CCDictionary();
    return true;
}

void CCArmatureDataManager::addArmatureFileInfo(const char* configFilePath)
{
    addRelativeData(text(configFilePath));
    // The flag is a single value for the whole manager, so it reflects the most recent
    // addArmatureFileInfo or addArmatureFileInfoAsync call, not any particular file.
    m_autoLoadSpriteFile = true;
    CCDataReaderHelper::sharedDataReaderHelper()->addDataFromFile(configFilePath);
}

void CCArmatureDataManager::addArmatureFileInfo(const char* imagePath, const char* plistPath,
                                                const char* configFilePath)
{
    addRelativeData(text(configFilePath));
    m_autoLoadSpriteFile = false;
    CCDataReaderHelper::sharedDataReaderHelper()->addDataFromFile(configFilePath);
    // The sheet is recorded under the file after the read, so removeArmatureFileInfo unloads it
    // along with the file's records.
    addSpriteFrameFromFile(plistPath, imagePath, configFilePath);
}

void CCArmatureDataManager::addArmatureFileInfoAsync(const char* configFilePath, CCObject* target,
                                                     SEL_SCHEDULE selector)
{
    addRelativeData(text(configFilePath));
    m_autoLoadSpriteFile = true;
    // Empty image and property-list paths are passed because this overload names no sprite sheet.
    CCDataReaderHelper::sharedDataReaderHelper()->addDataFromFileAsync("", "", configFilePath, target, selector);
}

void CCArmatureDataManager::addArmatureFileInfoAsync(const char* imagePath, const char* plistPath,
                                                     const char* configFilePath, CCObject* target,
                                                     SEL_SCHEDULE selector)
{
    addRelativeData(text(configFilePath));
    m_autoLoadSpriteFile = false;
    CCDataReaderHelper::sharedDataReaderHelper()->addDataFromFileAsync(imagePath, plistPath, configFilePath, target,
                                                                      selector);
}

void CCArmatureDataManager::removeArmatureFileInfo(const char* configFilePath)
{
    const std::string path = text(configFilePath);
    // An unknown path gets an empty entry here, so nothing is removed and the entry is erased
    // again below.
    CCRelativeData* data = getRelativeData(path);
    for (const std::string& name : data->armatures) {
        removeArmatureData(name.c_str());
    }
    for (const std::string& name : data->animations) {
        removeAnimationData(name.c_str());
    }
    for (const std::string& name : data->textures) {
        removeTextureData(name.c_str());
    }
    for (const std::string& plist : data->plistFiles) {
        CCSpriteFrameCacheHelper::sharedSpriteFrameCacheHelper()->removeSpriteFrameFromFile(plist.c_str());
    }
    // The entry goes before the reader forgets the file, and a later read of the same path starts
    // from a fresh entry.
    m_relativeDatas.erase(path);
    CCDataReaderHelper::removeConfigFile(path.c_str());
}

void CCArmatureDataManager::addArmatureData(const char* id, CCArmatureData* armatureData, const char* configFilePath)
{
    getRelativeData(text(configFilePath))->armatures.push_back(text(id));
    // Registering a name again replaces the previous record under it and appends the name to the
    // file's list once more.
    m_armatureDatas->setObject(armatureData, text(id));
}

CCArmatureData* CCArmatureDataManager::getArmatureData(const char* id)
{
    return static_cast<CCArmatureData*>(m_armatureDatas->objectForKey(text(id)));
}

void CCArmatureDataManager::removeArmatureData(const char* id)
{
    m_armatureDatas->removeObjectForKey(text(id));
}

void CCArmatureDataManager::addAnimationData(const char* id, CCAnimationData* animationData,
                                             const char* configFilePath)
{
    getRelativeData(text(configFilePath))->animations.push_back(text(id));
    m_animationDatas->setObject(animationData, text(id));
}

CCAnimationData* CCArmatureDataManager::getAnimationData(const char* id)
{
    return static_cast<CCAnimationData*>(m_animationDatas->objectForKey(text(id)));
}

void CCArmatureDataManager::removeAnimationData(const char* id)
{
    m_animationDatas->removeObjectForKey(text(id));
}

void CCArmatureDataManager::addTextureData(const char* id, CCTextureData* textureData, const char* configFilePath)
{
    getRelativeData(text(configFilePath))->textures.push_back(text(id));
    m_textureDatas->setObject(textureData, text(id));
}

CCTextureData* CCArmatureDataManager::getTextureData(const char* id)
{
    return static_cast<CCTextureData*>(m_textureDatas->objectForKey(text(id)));
}

void CCArmatureDataManager::removeTextureData(const char* id)
{
    m_textureDatas->removeObjectForKey(text(id));
}

void CCArmatureDataManager::addSpriteFrameFromFile(const char* plistPath, const char* imagePath,
                                                   const char* configFilePath)
{
    getRelativeData(text(configFilePath))->plistFiles.push_back(text(plistPath));
    CCSpriteFrameCacheHelper::sharedSpriteFrameCacheHelper()->addSpriteFrameFromFile(plistPath, imagePath);
}

void CCArmatureDataManager::addRelativeData(const std::string& configFilePath)
{
    m_relativeDatas.emplace(configFilePath, CCRelativeData());
}

CCRelativeData* CCArmatureDataManager::getRelativeData(const std::string& configFilePath)
{
    // Returns a pointer into the map; std::map elements do not move on insertion, so it stays
    // usable until that path is erased.
    return &m_relativeDatas[configFilePath];
}

} // namespace extension
} // namespace engine
