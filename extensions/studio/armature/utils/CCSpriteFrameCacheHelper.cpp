/*
 * Sends every sprite-sheet load and unload through one replaceable loader. The helper's methods
 * forward to the loader installed with setSheetLoader, or, when none is installed, to a built-in
 * one that calls the engine's sprite frame cache. The helper instance holds no state of its own;
 * the installed loader is a file-level static, so it stays in place across purge().
 */
#include "extensions/studio/armature/utils/CCSpriteFrameCacheHelper.h"

#include "engine/sprite_nodes/CCSpriteFrameCache.h"

namespace engine {
namespace extension {

namespace {

// The engine's sprite frame cache: the image becomes a texture, the
// property list's frames join the cache.
class SpriteFrameCacheLoader : public CCSpriteSheetLoader {
public:
    void addSpriteFramesWithFile(const char* plistPath, const char* imagePath) override
    {
        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(plistPath, imagePath);
    }
    void removeSpriteFramesFromFile(const char* plistPath) override
    {
        CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFramesFromFile(plistPath);
    }
};

// Lives for the whole program, so the pointer handed out for it never dangles.
SpriteFrameCacheLoader s_defaultLoader;
CCSpriteSheetLoader* s_sheetLoader = nullptr;
CCSpriteFrameCacheHelper* s_SpriteFrameCacheHelper = nullptr;

CCSpriteSheetLoader* loader()
{
    // Null means nothing is installed and the default answers, which is how
    // setSheetLoader(nullptr) puts the default back.
    return s_sheetLoader ? s_sheetLoader : &s_defaultLoader;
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
    // Deleting null does nothing, so calling purge twice is harmless.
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
    // Stored as given; the helper never deletes it.
    s_sheetLoader = sheetLoader;
}

CCSpriteSheetLoader* CCSpriteFrameCacheHelper::getSheetLoader()
{
    // Never null: the default is returned when nothing is installed.
    return loader();
}

} // namespace extension
} // namespace engine
