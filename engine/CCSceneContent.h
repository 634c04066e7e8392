#pragma once

// The director's content from the engine's own scene content: the
// statistics labels are character-map labels on a picture made here
// (CCStatsImage), the screen-edge images are sprites of a sprite batch, the
// configuration's texture defaults go to the textures, and the purges reach
// the bitmap-font, animation, sprite-frame and texture caches. The director
// uses it whenever no other content is installed (CCDirector::setContent).

#include "engine/CCDirector.h"

namespace engine {

class CCSceneContent : public CCDirectorContent {
public:
    // The one instance the director falls back to.
    static CCSceneContent* sharedSceneContent();

    // "rgba8888", "rgba4444" or "rgba5551" set the default pixel format of
    // images with alpha; any other text leaves it as it is (logged).
    void setTextureDefaults(const char* pixelFormatForPNG, bool pvrHasPremultipliedAlpha) override;

    // A character-map label of the statistics picture; null (logged) when
    // the picture can not be made.
    CCNode* createStatsLabel(const char* text, float scale) override;
    void setStatsLabelText(CCNode* label, const char* text) override;
    void releaseStatsTexture() override;
    // A sprite batch of the image; null when it can not be loaded.
    CCNode* createEdgeNode(const char* file, unsigned int capacity) override;
    bool reinitEdgeNode(CCNode* edgeNode, const char* file, unsigned int capacity) override;
    CCNode* createEdgeImage(CCNode* edgeNode) override;

    // Drops the bitmap-font configurations; with a GL view also disposes
    // unused animations, then unused sprite frames, then removes the
    // textures nothing holds any more.
    void purgeCachedData(bool withGLView) override;
    // Frees the bitmap-font, animation, sprite-frame and texture caches.
    void purgeSharedContent() override;
};

} // namespace engine
