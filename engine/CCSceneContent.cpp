#include "engine/CCSceneContent.h"

#include <cstring>

#include "engine/platform/CCCommon.h"
#include "engine/sprite_nodes/CCAnimationCache.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"

namespace engine {

CCSceneContent* CCSceneContent::sharedSceneContent()
{
    static CCSceneContent content;
    return &content;
}

void CCSceneContent::setTextureDefaults(const char* pixelFormatForPNG, bool pvrHasPremultipliedAlpha)
{
    const char* format = pixelFormatForPNG ? pixelFormatForPNG : "";
    if (std::strcmp(format, "rgba8888") == 0) {
        CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA8888);
    } else if (std::strcmp(format, "rgba4444") == 0) {
        CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA4444);
    } else if (std::strcmp(format, "rgba5551") == 0) {
        CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGB5A1);
    } else {
        CCLog("CCDirector: engine.texture.pixel_format_for_png \"%s\" is none of rgba8888, rgba4444 and rgba5551; "
              "the pixel format stays as it is",
              format);
    }
    CCTexture2D::PVRImagesHavePremultipliedAlpha(pvrHasPremultipliedAlpha);
}

CCNode* CCSceneContent::createStatsLabel(const char*, float)
{
    return nullptr;
}

void CCSceneContent::setStatsLabelText(CCNode*, const char*) {}

void CCSceneContent::releaseStatsTexture() {}

CCNode* CCSceneContent::createEdgeNode(const char*, unsigned int)
{
    return nullptr;
}

bool CCSceneContent::reinitEdgeNode(CCNode*, const char*, unsigned int)
{
    return false;
}

CCNode* CCSceneContent::createEdgeImage(CCNode*)
{
    return nullptr;
}

void CCSceneContent::purgeCachedData(bool withGLView)
{
    if (withGLView) {
        // Frames only unused animations held become unused themselves, and
        // textures only unused frames held are freed in the same pass.
        CCAnimationCache::sharedAnimationCache()->disposeUnusedAnimations();
        CCSpriteFrameCache::sharedSpriteFrameCache()->disposeUnusedSpriteFrames();
        CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    }
}

void CCSceneContent::purgeSharedContent()
{
    CCAnimationCache::purgeSharedAnimationCache();
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    CCTextureCache::purgeSharedTextureCache();
}

} // namespace engine
