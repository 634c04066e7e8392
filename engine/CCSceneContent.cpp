/*
 * Connects the director's content calls to the engine's own classes. Statistics labels are made on
 * the statistics texture and retitled through the label interface. Edge nodes are sprite batches
 * that new edge sprites take their texture from. Purges clear the shared caches, either only of
 * what is unused or entirely. An edge node must come from createEdgeNode, because reinitEdgeNode
 * and createEdgeImage act only on a sprite batch.
 */
#include "engine/CCSceneContent.h"

#include <cstring>

#include "engine/CCStatsImage.h"
#include "engine/label_nodes/CCLabelAtlas.h"
#include "engine/label_nodes/CCLabelBMFont.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/sprite_nodes/CCAnimationCache.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteBatchNode.h"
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
    // A null format is replaced by an empty text rather than reaching strcmp, so it takes the
    // logged branch and leaves the default pixel format as it is.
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
    // The PVR flag is applied whatever the format text was, the logged case included.
    CCTexture2D::PVRImagesHavePremultipliedAlpha(pvrHasPremultipliedAlpha);
}

CCNode* CCSceneContent::createStatsLabel(const char* text, float scale)
{
    CCTexture2D* texture = ccStatsTexture();
    if (texture == nullptr) {
        return nullptr;
    }
    // The label comes from new rather than autorelease, so the returned node carries one reference
    // the caller must release; a failed init drops it here.
    CCLabelAtlas* label = new CCLabelAtlas();
    if (!label->initWithString(text, texture, kStatsCellWidth, kStatsCellHeight, kStatsFirstChar)) {
        label->release();
        return nullptr;
    }
    label->setScale(scale);
    return label;
}

void CCSceneContent::setStatsLabelText(CCNode* label, const char* text)
{
    // A node that is not a label, or a null node, is ignored without logging.
    if (CCLabelProtocol* shown = dynamic_cast<CCLabelProtocol*>(label)) {
        shown->setString(text);
    }
}

void CCSceneContent::releaseStatsTexture()
{
    ccStatsTextureRemove();
}

CCNode* CCSceneContent::createEdgeNode(const char* file, unsigned int capacity)
{
    CCSpriteBatchNode* batch = CCSpriteBatchNode::create(file, capacity);
    // Gives the caller its own reference, like createStatsLabel; a null batch stays null through
    // the safe retain.
    CC_SAFE_RETAIN(batch);
    return batch;
}

bool CCSceneContent::reinitEdgeNode(CCNode* edgeNode, const char* file, unsigned int capacity)
{
    (void)capacity;
    CCSpriteBatchNode* batch = dynamic_cast<CCSpriteBatchNode*>(edgeNode);
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(file);
    if (batch == nullptr || texture == nullptr) {
        return false;
    }
    // Old edge sprites are removed first, so the batch holds only sprites made afterwards on the
    // new texture.
    batch->removeAllChildrenWithCleanup(true);
    batch->setTexture(texture);
    return true;
}

CCNode* CCSceneContent::createEdgeImage(CCNode* edgeNode)
{
    CCSpriteBatchNode* batch = dynamic_cast<CCSpriteBatchNode*>(edgeNode);
    // The new sprite shares the batch's texture but is not added to the batch.
    return batch ? CCSprite::createWithTexture(batch->getTexture()) : nullptr;
}

void CCSceneContent::purgeCachedData(bool withGLView)
{
    CCLabelBMFont::purgeCachedData();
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
    // Each of these caches is freed as a whole, used entries included, unlike the unused-only pass
    // of purgeCachedData.
    CCLabelBMFont::purgeCachedData();
    CCAnimationCache::purgeSharedAnimationCache();
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    CCTextureCache::purgeSharedTextureCache();
}

} // namespace engine
