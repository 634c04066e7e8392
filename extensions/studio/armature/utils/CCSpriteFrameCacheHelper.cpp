#include "extensions/studio/armature/utils/CCSpriteFrameCacheHelper.h"

#include "engine/platform/CCCommon.h"

namespace engine {
namespace extension {

namespace {

// Until the engine has a sprite frame cache there is nowhere to put the
// frames: the sheet is named in the log so a missing picture can be traced.
class UnavailableSheetLoader : public CCSpriteSheetLoader {
public:
    void addSpriteFramesWithFile(const char* plistPath, const char* imagePath) override
    {
        CCLog("armature: sprite sheet %s (%s) not loaded: no sprite frame cache is available", plistPath, imagePath);
    }
    void removeSpriteFramesFromFile(const char*) override {}
};

UnavailableSheetLoader s_defaultLoader;
CCSpriteSheetLoader* s_loader = nullptr;
CCSpriteFrameCacheHelper* s_SpriteFrameCacheHelper = nullptr;

CCSpriteSheetLoader* loader()
{
    return s_loader ? s_loader : &s_defaultLoader;
}

} // namespace

CCSpriteFrameCacheHelper* CCSpriteFrameCacheHelper::sharedSpriteFrameCacheHelper()
{
    if (!s_SpriteFrameCacheHelper) {
        s_SpriteFrameCacheHelper = new CCSpriteFrameCacheHelper();
    }
    return s_SpriteFrameCacheHelper;
}

void CCSpriteFrameCacheHelper::purge()
{
    delete s_SpriteFrameCacheHelper;
    s_SpriteFrameCacheHelper = nullptr;
}

void CCSpriteFrameCacheHelper::addSpriteFrameFromFile(const char* plistPath, const char* imagePath)
{
    loader()->addSpriteFramesWithFile(plistPath, imagePath);
}

void CCSpriteFrameCacheHelper::removeSpriteFrameFromFile(const char* plistPath)
{
    loader()->removeSpriteFramesFromFile(plistPath);
}

void CCSpriteFrameCacheHelper::setSheetLoader(CCSpriteSheetLoader* sheetLoader)
{
    s_loader = sheetLoader;
}

CCSpriteSheetLoader* CCSpriteFrameCacheHelper::getSheetLoader()
{
    return loader();
}

} // namespace extension
} // namespace engine
