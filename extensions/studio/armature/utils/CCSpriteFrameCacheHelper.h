#pragma once

// The one door through which armature data loads and unloads sprite sheets:
// by default the engine's sprite frame cache. A caller may put another
// CCSpriteSheetLoader in its place (tests record the calls; a tool that
// only reads data may load nothing).

namespace engine {
namespace extension {

class CCSpriteSheetLoader {
public:
    virtual ~CCSpriteSheetLoader() {}
    // Loads the image as a texture and adds the frames the property list
    // describes.
    virtual void addSpriteFramesWithFile(const char* plistPath, const char* imagePath) = 0;
    // Removes the frames the property list names.
    virtual void removeSpriteFramesFromFile(const char* plistPath) = 0;
};

class CCSpriteFrameCacheHelper {
public:
    static CCSpriteFrameCacheHelper* sharedSpriteFrameCacheHelper();
    static void purge();

    // Main thread only, like every texture load.
    void addSpriteFrameFromFile(const char* plistPath, const char* imagePath);
    void removeSpriteFrameFromFile(const char* plistPath);

    // Installs the loader sheets go to (not owned; it must outlive its use).
    // Null puts back the default.
    static void setSheetLoader(CCSpriteSheetLoader* loader);
    static CCSpriteSheetLoader* getSheetLoader();

private:
    CCSpriteFrameCacheHelper() = default;
};

} // namespace extension
} // namespace engine
